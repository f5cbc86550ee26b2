// The pages' kit: the delayed apply as a tick table and on a page, the indicator buttons,
// the preview's backdrop and frame, and the page table.
#include "designer/pages/edit_obj_kit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/edit_obj_var.h"
#include "designer/pages/property_pages.h"
#include "elements/model/com_skins_variable.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/support/zef_test_render.h"

namespace {

using page_test::cRecordingPageHost;
using page_test::entry_named;
using page_test::tool_from;

// ---- the delayed apply ----

// Plays a script on two slots: "A" and "B" change their control (each change a new number),
// "t" is a tick, "eA" Enter in A's control, "f" a flush, "x" forgets. Answers what was
// applied, "A=n" for each apply of slot A with the number it applied, and each start and
// stop of the clock ("run", "stop").
std::string play(const std::string& script) {
  std::ostringstream log;
  // Counters start at zero through the map's operator[], so "eA" with no earlier change logs
  // "A=0".
  std::map<char, int> shown;
  // The callback is handed the slot's change as a callable and runs it itself, so "A=1" is logged
  // before "notify". The slot's return value decides about the notice: slot B answers false and
  // therefore leaves no "notify" behind.
  cDelayedApply delayed([&](const cDelayedApply::tChange& change) {
    if (change()) log << "notify ";
  });
  const int32_t a = delayed.AddSlot([&] {
    log << "A=" << shown['A'] << " ";
    return true;
  });
  const int32_t b = delayed.AddSlot([&] {
    log << "B=" << shown['B'] << " ";
    return false;
  });
  delayed.SetClock([&](bool run) { log << (run ? "run " : "stop "); });
  std::istringstream steps(script);
  std::string step;
  // Extraction splits on whitespace, so the script's steps must be separated by blanks: "eA" is
  // one step, "e A" would be two.
  while (steps >> step) {
    if (step == "A" || step == "B") {
      ++shown[step[0]];
      delayed.Changed(step == "A" ? a : b);
    } else if (step == "t") {
      delayed.Tick();
    } else if (step == "eA") {
      delayed.ApplyNow(a);
    } else if (step == "f") {
      delayed.Flush();
    } else if (step == "x") {
      delayed.Forget();
    }
  }
  std::string text = log.str();
  // Every logged token ends in a blank; dropping the last one lets the table's expected texts go
  // without it. An empty log must be skipped, because pop_back on an empty string is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

TEST(DelayedApply, AppliesOnTheFifthTickAfterTheLastChange) {
  // In "A t t t A t t t t" the count reaches 3, starts over at the second A and ends at 4, one
  // short of applying; "run" appears once because the clock is already going. In "A t t B t t t t
  // t" slot A applies on the third tick after B and slot B on the fifth, and the clock stops after
  // the last pending slot, not after A.
  const struct {
    const char* name;
    const char* script;
    const char* applied;
  } rows[] = {
      {"four ticks apply nothing", "A t t t t", "run"},
      {"the fifth tick applies once", "A t t t t t t t", "run A=1 notify stop"},
      {"a change restarts the count", "A t t t A t t t t", "run"},
      {"the restarted count ends", "A t t t A t t t t t", "run A=2 notify stop"},
      {"many changes apply the last once", "A A A A A A t t t t t", "run A=6 notify stop"},
      {"Enter applies at once", "A t eA t t t t t", "run A=1 notify stop"},
      {"Enter without a change applies", "eA", "A=0 notify"},
      {"a flush applies what is pending once", "A t f f t t t t t", "run A=1 notify stop"},
      {"an idle flush applies nothing", "f t t t t t", ""},
      {"two controls keep their own", "A t t B t t t t t", "run A=1 notify B=1 stop"},
      {"a flush takes both in slot order", "B A f", "run A=1 notify B=1 stop"},
      {"no notice for a change that changed nothing", "B t t t t t", "run B=1 stop"},
      {"forgotten changes are dropped", "A x t t t t t", "run stop"},
  };
  for (const auto& row : rows) EXPECT_EQ(play(row.script), row.applied) << row.name;
}

TEST(DelayedApply, CountsTicksPerSlot) {
  // Built without a notify callback, which works here because no slot reaches its fifth tick.
  cDelayedApply delayed(nullptr);
  const int32_t a = delayed.AddSlot([] { return true; });
  const int32_t b = delayed.AddSlot([] { return true; });
  // -1 marks a slot with nothing pending, which keeps it apart from 0, a change that has seen no
  // tick yet.
  EXPECT_EQ(delayed.Ticks(a), -1);
  delayed.Changed(a);
  delayed.Tick();
  // Slot b joins after a's first tick, so the next tick takes a to 2 and b to 1; a shared counter
  // would give both the same number.
  delayed.Changed(b);
  delayed.Tick();
  EXPECT_EQ(delayed.Ticks(a), 2);
  EXPECT_EQ(delayed.Ticks(b), 1);
  EXPECT_TRUE(delayed.Pending(b));
  // Slot numbers that AddSlot did not hand out are tolerated: 7 is simply not pending, and the
  // calls with -1 and 9 below leave a's count at 2.
  EXPECT_FALSE(delayed.Pending(7));
  delayed.Changed(-1);
  delayed.ApplyNow(9);
  EXPECT_EQ(delayed.Ticks(a), 2);
}

// On a page: under the root's lock, notified after it, and applied once when the page closes.
TEST(DelayedApply, OnAPageTheChangeRunsLockedAndClosingAppliesItOnce) {
  // The host is declared before the page so that it is destroyed after it; the page holds on to
  // the host it was built with.
  cRecordingPageHost host;
  auto tool = tool_from("~<#size=1>");
  ASSERT_TRUE(tool);
  rDrawEntry* entry = entry_named(tool->List(), "size");
  auto page = std::make_unique<TEditObjBase>(host, PAGE_NONE);
  host.Attach(*page, *tool, entry);
  // -1 cannot be a lock depth, so a slot that did not run is told apart from one that ran unlocked
  // at depth 0.
  int32_t shown = 1, locked_at = -1;
  const int32_t slot = page->Delayed().AddSlot([&] {
    locked_at = tool->depth;
    // The setter's result becomes the slot's answer, so the host hears of the change when the
    // variable reports one.
    return variable_of_entry(entry)->SetNumber(tool.get(), shown);
  });
  shown = 5;
  page->Delayed().Changed(slot);
  for (int32_t i = 0; i < 4; ++i) page->Delayed().Tick();
  // Reading Calls() also empties the host's log. That is why the last check expects a single
  // "changed size" again: it covers just the apply made by closing, and a second apply would show
  // up as a second entry.
  EXPECT_EQ(host.Calls(), "");
  page->Delayed().Tick();
  EXPECT_EQ(locked_at, 1);
  EXPECT_EQ(variable_of_entry(entry)->Value(), 5);
  EXPECT_EQ(host.Calls(), "changed size");
  shown = 7;
  page->Delayed().Changed(slot);
  EXPECT_TRUE(page->HasPending());
  // Takes the owning pointer by reference, applies what is pending and leaves the pointer null.
  // The slot's lambda uses tool and entry during this call, so both must still be alive.
  property_page_close(page);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(variable_of_entry(entry)->Value(), 7);
  EXPECT_EQ(host.Calls(), "changed size");
}

// The page's timer runs only while something is pending and ticks the delayed apply.
TEST(DelayedApply, ThePagesTimerRunsWhilePending) {
  cRecordingPageHost host;
  TEditObjBase page(host, PAGE_NONE);
  int32_t applied = 0;
  // The pre-increment makes the result true on every call, so the slot counts its runs and reports
  // a change at the same time.
  const int32_t slot = page.Delayed().AddSlot([&] { return ++applied > 0; });
  auto* timer = page.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), cDelayedApply::cnTickMs);
  EXPECT_FALSE(timer->isActive());
  page.Delayed().Changed(slot);
  EXPECT_TRUE(timer->isActive());
  // Flushing empties the pending slots without a single tick, and the timer has to stop on this
  // path too, not just after a fifth tick.
  page.Delayed().Flush();
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(applied, 1);
}

// ---- fields ----

TEST(PageFields, IndicatorsAreSmallNamedAndOutOfTheTabOrder) {
  QWidget parent;
  TPageValueField field(&parent, "valX1", "okX1");
  field.Place(20, 10, 100);
  EXPECT_EQ(field.Edit()->objectName(), "valX1");
  EXPECT_EQ(field.Button()->objectName(), "okX1");
  EXPECT_EQ(field.Name(), "valX1");
  EXPECT_EQ(field.Button()->size(), QSize(28, 30));
  EXPECT_EQ(field.Button()->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(field.Button()->ButtonScene().always_active);
  EXPECT_EQ(field.Button()->ButtonScene().button_type, BTN_CANDY);
  // The button follows the edit with a gap of 4: 20 + 100 + 4 = 124.
  EXPECT_EQ(field.Button()->x(), 124);
  EXPECT_NE(field.Edit()->focusPolicy() & Qt::TabFocus, 0);
  // Typing marks it pending unless the element takes no text now.
  bool takes = false;
  // The lambda captures the flag by reference, so setting takes to true later changes the answer
  // without assigning the callback again.
  field.takes_text = [&] { return takes; };
  // Green is set first so that a refused mark can be seen to leave the colour as it was.
  field.SetColor(CLR_GREEN);
  field.MarkPending();
  EXPECT_FALSE(field.Pending());
  EXPECT_EQ(field.Color(), CLR_GREEN);
  takes = true;
  field.MarkPending();
  EXPECT_TRUE(field.Pending());
  EXPECT_EQ(field.Color(), CLR_ORANGE);
}

// ---- previews ----

TEST(PagePreview, CheckerThenContentThenTheFrame) {
  zef_test::rCanvas canvas(60, 40);
  // The content starts 16 pixels in, which leaves a band of bare checker for the probes. The
  // pattern repeats every 16 pixels in squares of 8: x = 19 falls at 19 - 16 = 3 in the second
  // tile and is grey like x = 3, while x = 11 lies in the white square of the top row.
  paint_checker_preview(canvas.rs, 60, 40, [](cRendererSurface& rs, int32_t width, int32_t height) {
    rs.NoPen();
    rs.SetFillColor(0xFF0000FFu);
    rs.Rectangle(nullptr, 16, 16, width - 16, height - 16);
  });
  const struct {
    int32_t x, y;
    uint8_t r, g, b;
    const char* what;
  } probes[] = {
      {3, 3, 230, 230, 230, "checker square at the tile's top left"},
      {11, 3, 255, 255, 255, "checker white"},
      {11, 11, 230, 230, 230, "checker square at the tile's bottom right"},
      {19, 3, 230, 230, 230, "the next tile"},
      {30, 20, 0, 0, 255, "content"},
      {0, 20, 0, 0, 0, "frame, left"},
      {59, 20, 0, 0, 0, "frame, right"},
      {30, 0, 0, 0, 0, "frame, top"},
      {30, 39, 0, 0, 0, "frame, bottom"},
      {1, 20, 230, 230, 230, "inside the frame"},
  };
  for (const auto& p : probes) {
    const zef_test::rRGBA at = canvas.At(p.x, p.y);
    // A tolerance of 2 per channel absorbs rounding in the renderer while still separating the
    // checker's 230 from 255.
    EXPECT_NEAR(at.r, p.r, 2) << p.what << ": " << at;
    EXPECT_NEAR(at.g, p.g, 2) << p.what << ": " << at;
    EXPECT_NEAR(at.b, p.b, 2) << p.what << ": " << at;
  }
}

TEST(PagePreview, TheControlFillsItsPanelAndShowsTheScene) {
  QWidget panel;
  panel.resize(145, 145);
  int32_t renders = 0;
  // The size checks sit inside the callback, so they hold for every render, whether the shown
  // control or the picture below asked for it.
  TPageViewScene scene([&](cRendererSurface&, int32_t width, int32_t height) {
    ++renders;
    EXPECT_EQ(width, 145);
    EXPECT_EQ(height, 145);
  });
  auto* control = new TPageViewControl(&panel, &scene);
  panel.show();
  EXPECT_EQ(control->size(), QSize(145, 145));
  {
    // The bitmap is read while the picture object is in scope; the block ends its hold on the
    // scene before the control is deleted.
    tScenePicture picture(&scene);
    ASSERT_NE(scene.GetBitmap(), nullptr);
  }
  // A lower bound, since showing the panel may cause paints of its own and their number is not
  // fixed.
  EXPECT_GE(renders, 1);
  // The control is deleted by hand because locals go in reverse order: the scene would be
  // destroyed before the panel, whose destructor deletes its children, and the control would
  // outlive the scene it points to.
  delete control;
}

// ---- the page table ----

TEST(PageTable, TheBuiltPagesServeTheirKindsAndNothingElse) {
  // The role matters for groups, where H360 and M360 lead to a page of their own and the other
  // roles listed do not. Kind 99 stands for an unknown value, which must answer PAGE_NONE.
  const struct {
    uint8_t kind, role;
    ePageClass page;
  } rows[] = {
      {DK_GRADIENT, ROLE_NONE, PAGE_GRADIENT}, {DK_GRADIENT, ROLE_ALARM, PAGE_GRADIENT},
      {DK_VARIABLE, ROLE_NONE, PAGE_VARIABLE}, {DK_POLYGON, ROLE_NONE, PAGE_NONE},
      {DK_GROUP, ROLE_H360, PAGE_GROUP_INEX},  {DK_GROUP, ROLE_M360, PAGE_GROUP_INEX},
      {DK_GROUP, ROLE_DATE, PAGE_GROUP},       {DK_GROUP, ROLE_NONE, PAGE_GROUP},
      {DK_EMBEDDED, ROLE_NONE, PAGE_EMBEDDED}, {DK_EVENT, ROLE_NONE, PAGE_EVENT},
      {DK_SVG_DIGITS, ROLE_NONE, PAGE_SVG_DIGITS},
      {DK_PEN_OFF, ROLE_NONE, PAGE_NONE},      {DK_OBJECT, ROLE_BUTTON_BACK, PAGE_NONE},
      {DK_NONE, ROLE_NONE, PAGE_NONE},         {99, ROLE_NONE, PAGE_NONE},
  };
  for (const auto& row : rows)
    EXPECT_EQ(property_page_class(row.kind, row.role), row.page) << int(row.kind) << "/" << int(row.role);

  cRecordingPageHost host;
  auto tool = tool_from("~[gradient <name=g>]~]~<#v=1>~{draw_polygon <entry;name=q;closed=yes;points=[0,0,5,5]>}");
  ASSERT_TRUE(tool);
  const cDrawEntries* list = tool->List();
  auto gradient = property_page_create(entry_named(list, "g"), list, host);
  ASSERT_TRUE(gradient);
  EXPECT_EQ(gradient->PageClass(), PAGE_GRADIENT);
  EXPECT_NE(dynamic_cast<TEditObjGradient*>(gradient.get()), nullptr);
  EXPECT_FALSE(gradient->isVisible());
  // A new page is hidden and has no parent widget, so the unique_ptr is its sole owner and no Qt
  // parent can delete it a second time.
  EXPECT_EQ(gradient->parentWidget(), nullptr);
  auto variable = property_page_create(entry_named(list, "v"), list, host);
  ASSERT_TRUE(variable);
  EXPECT_NE(dynamic_cast<TEditObjVar*>(variable.get()), nullptr);
  // A kind without a page yields a null pointer, so callers must test the result before using it.
  EXPECT_EQ(property_page_create(entry_named(list, "q"), list, host), nullptr);
  // A branch shows the group page.
  EXPECT_EQ(property_branch_page_class(), PAGE_GROUP);
  // A null entry stands for the branch itself; the list is still passed.
  auto branch = property_page_create(nullptr, list, host);
  ASSERT_TRUE(branch);
  EXPECT_EQ(branch->PageClass(), PAGE_GROUP);
  property_page_close(branch);
  property_page_close(gradient);
  EXPECT_EQ(gradient, nullptr);
  std::unique_ptr<TEditObjBase> none;
  // Closing an empty pointer is allowed, so callers need not check whether a page is open.
  property_page_close(none);
}

}  // namespace
