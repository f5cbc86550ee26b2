// The page base: its rules as plain functions (names, clamp, prefix flags, the name lists),
// and through a small page over a rectangle the value-field protocol, the element-name
// rule, references, the animation button and the outline of "Convert To Curves".
#include "designer/pages/edit_obj_base.h"

#include <QComboBox>
#include <QLineEdit>

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "views/com_tool_attrs.h"

namespace {

using page_test::cRecordingPageHost;
using page_test::entry_named;
using page_test::leave;
using page_test::press_key;
using page_test::tool_from;
using page_test::type_text;

// ---- the rules ----

TEST(PageRules, ReferenceNamesByTheCharacterRule) {
  // A name starts with a letter or an underscore and goes on with letters, digits and underscores.
  // The empty name passes, since it means no name. The umlaut is tried as one byte and as the two
  // bytes of UTF-8, and both are refused. The n after the escape is no hex digit, so the escape
  // ends before it.
  const struct {
    const char* name;
    bool allowed;
  } rows[] = {
      {"", true},         {"_a1", true},     {"Path_2", true},    {"z", true},          {"2path", false},
      {"a-b", false},     {"gr\xFCn", false}, {"gr\xC3\xBCn", false}, {"name ", false}, {" name", false},
      {"a b", false},     {"~<b>", false},
  };
  for (const auto& row : rows) EXPECT_EQ(reference_name_allowed(row.name), row.allowed) << "\"" << row.name << "\"";
}

TEST(PageRules, NumbersAreClampedOnlyWithBothBoundsAndWrittenWithFourDecimals) {
  // A bound of -1 means there is none, and one missing bound turns off the other: 120 in -1..100
  // stays 120, and -5 in 0..-1 stays -5. The text is rounded to four decimals and loses its
  // trailing zeros, so 1.23456 gives "1.2346" and 100.00001 gives "100".
  const struct {
    double number, minimum, maximum;
    const char* text;
  } rows[] = {
      {120, 0, 100, "100"}, {-5, 0, 100, "0"},      {50, 0, 100, "50"},          {120, -1, 100, "120"},
      {-5, 0, -1, "-5"},    {1.23456, -1, -1, "1.2346"}, {2.5, -1, -1, "2.5"}, {-7.25, -1, -1, "-7.25"},
      {100.00001, 0, 100.00001, "100"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(value_number_text(value_number_clamped(row.number, row.minimum, row.maximum)), row.text)
        << row.number << " in " << row.minimum << ".." << row.maximum;
}

TEST(PageRules, NamePrefixesSetTheirFlags) {
  // The two flags follow different rules. A name starting with "hidden_", in either case, sets
  // hidden, and another name clears it, except that one starting with "iftrue_" leaves it alone.
  // The conditional flag is set by "iftrue_" and not cleared by the other names, so {1, 1,
  // "hidden"} ends as 0, 1: without its underscore the word is no prefix.
  const struct {
    uint8_t hidden, conditional;
    const char* name;
    uint8_t hidden_after, conditional_after;
  } rows[] = {
      {0, 0, "Hidden_logo", 1, 0}, {1, 0, "logo", 0, 0},     {0, 0, "iftrue_x", 0, 1}, {0, 1, "x", 0, 1},
      {0, 0, "IFTRUE_y", 0, 1},    {1, 0, "iftrue_z", 1, 1}, {0, 1, "hidden_q", 1, 1}, {1, 1, "hidden", 0, 1},
  };
  for (const auto& row : rows) {
    // A fresh entry for each row, because the result depends on the flags held before.
    rDrawEntry entry;
    entry.hidden = row.hidden;
    entry.conditional = row.conditional;
    entry.name = row.name;
    name_prefix_flags_apply(entry);
    EXPECT_EQ(entry.hidden, row.hidden_after) << row.name;
    EXPECT_EQ(entry.conditional, row.conditional_after) << row.name;
  }
}

// Entries of every kind the lists look at, before and after the edited one ("me").
const std::string cnListed =
    "~[draw_path <entry;name=p1>]~{moveto <x=0;y=0>}~{lineto <x=5;y=5>}~]"
    "~[gradient <name=g1>]~]"
    "~[matrix <entry;name=m1>]~{rotate <angle=45>}~]"
    "~<#v1=1>~<#ve=\"v1+1\">~<#vt:text=\"a\">~<#vr=#v1>"
    "~[draw_path <entry;name=p2>]~{moveto <x=0;y=0>}~]"
    "~[draw_path <entry>]~{moveto <x=0;y=0>}~]"
    "~{draw_rectangle <entry;name=me;x=10;y=20;dx=30;dy=40>}"
    "~[draw_path <entry;name=p3>]~{moveto <x=0;y=0>}~]~[gradient <name=g2>]~]~<#v2=2>";

TEST(PageRules, NameListsOfferNamedEntriesBeforeTheEditedOne) {
  auto tool = tool_from(cnListed);
  ASSERT_TRUE(tool);
  const cDrawEntries* list = tool->List();
  const rDrawEntry* me = entry_named(list, "me");
  // This has to stop the test, since a null entry is a valid argument that lets the walk run to
  // the end of the list; the rows would then fail for the wrong reason.
  ASSERT_NE(me, nullptr);
  using tNames = std::vector<std::string>;
  // The path p3, the gradient g2 and the variable v2 stand after "me" and are not offered, nor is
  // the path without a name. Of the four variables before it just v1 counts, as the others hold an
  // expression, a text and a reference. The name to leave out is compared with its case, so "P2"
  // removes nothing.
  const struct {
    ePageNames which;
    const char* except;
    tNames names;
  } rows[] = {
      {PAGE_NAMES_PATHS, "", {"p1", "p2"}},
      {PAGE_NAMES_PATHS, "p2", {"p1"}},
      {PAGE_NAMES_PATHS, "P2", {"p1", "p2"}},
      {PAGE_NAMES_GRADIENTS, "", {"g1"}},
      {PAGE_NAMES_MATRICES, "", {"m1"}},
      {PAGE_NAMES_VALUE_VARIABLES, "", {"v1"}},
  };
  for (const auto& row : rows) EXPECT_EQ(page_names(list, me, row.which, row.except), row.names) << int(row.which);
  // Without the edited entry in the list the walk runs to the end.
  EXPECT_EQ(page_names(list, nullptr, PAGE_NAMES_GRADIENTS), (tNames{"g1", "g2"}));
  // The tool roots have no resource list.
  EXPECT_EQ(tool->ListById('0'), nullptr);
  // A null list gives an empty result, so a page can pass on what ListById returned without asking
  // first.
  EXPECT_TRUE(page_names(nullptr, me, PAGE_NAMES_SVG_RESOURCES).empty());
}

TEST(PageRules, NamesTakenAreComparedWithoutCaseAndTrailingBlanks) {
  auto tool = tool_from("~<#arrow=1>~<#me=2>~[foreach<group;name=grp>]~<#inner=3>~]");
  ASSERT_TRUE(tool);
  const cDrawEntries* list = tool->List();
  const rDrawEntry* me = entry_named(list, "me");
  const cDrawEntries* inner = entry_named(list, "grp")->Group();
  // A name is taken when another entry of the same list has it. The edited entry does not bar its
  // own name, an empty name is free, and a group inside the list is a separate space: "ARROW" is
  // taken outside but free in grp.
  const struct {
    const cDrawEntries* list;
    const char* name;
    bool taken;
  } rows[] = {
      {list, "ARROW", true}, {list, "arrow  ", true}, {list, "me", false}, {list, "", false},
      {list, "arrows", false}, {inner, "ARROW", false}, {inner, "INNER", true},
  };
  for (const auto& row : rows) EXPECT_EQ(element_name_taken(row.list, me, row.name), row.taken) << row.name;
}

// ---- a page over a rectangle ----

// Names its fields as the pages do: the name, x and y of the box, an optional value, an
// animatable angle, a path reference; outlines its rectangle.
class TRectPage : public TEditObjBase {
public:
  explicit TRectPage(iPageHost& host) : TEditObjBase(host, PAGE_RECTANGLE) {
    resize(286, 240);
    name = &AddNameField(this, "txName", true);
    x = &AddValueField(this, "valX1", "okX1");
    // The field asks for its value when it needs it, so the constructor can run before there is a
    // rectangle. Null tells the field that it has nothing to show or write, which keeps the page
    // inert on an entry of another kind.
    x->value = [this] { return rect ? &rect->box.Value(PLACE_X) : nullptr; };
    y = &AddValueField(this, "valY1", "okY1");
    y->value = [this] { return rect ? &rect->box.Value(PLACE_Y) : nullptr; };
    // An optional value is handed over as the address of its owning pointer, so that the field can
    // make the value on first use and free it when the text is emptied.
    extra = &AddOptionalValueField(this, "valCR", "okCR", [this] { return rect ? &optional : nullptr; });
    turn = &AddValueField(this, "valAn", "okAn");
    turn->value = [this] { return rect ? &rect->box.Value(PLACE_ANGLE) : nullptr; };
    turn->animatable = true;
    // An animation is made when the caller asks with make set. Otherwise the answer is what
    // exists, which may be null, so merely showing the field creates nothing.
    turn->animation = [this](bool make) {
      if (make && !animation) animation = std::make_unique<cAnimation>();
      return animation.get();
    };
    int32_t row = 0;
    // The rows are 32 pixels apart: 40, 72, 104 and 136. The counter ends at 4, which puts the
    // path combo at 168.
    for (TPageValueField* field : {x, y, extra, turn}) field->Place(60, 40 + 32 * row++, 150);
    path = &AddReferenceCombo(this, "cbPath", "okPath");
    path->Place(60, 40 + 32 * row, 150);
    path->OnApply = [this](TPageReferenceCombo& field) {
      const std::string typed = field.Text();
      if (!CheckReferenceName(typed)) return;
      // A copy, because the name it came from is cleared below and is needed afterwards to tell
      // whether anything changed.
      const std::string before(reference.CurrentName());
      {
        // The root is locked just while the reference is taken apart and resolved. The inner block
        // ends the lock before the field is shown and the host is told.
        cToolRootLock lock(Root());
        // The old target and name go first, so a name that resolves nowhere can't leave the
        // reference on its former path.
        reference.entry = nullptr;
        reference.name.clear();
        reference.Resolve(typed, List());
      }
      ShowReference(&reference, field);
      // Applying the name already held is no change and stays silent. A new name is told even when
      // it finds no path.
      if (reference.CurrentName() != before) NotifyChanged();
    };
  }

  bool CanOutline() const override { return outline; }
  bool OutlineOffset(double& dx, double& dy) const override {
    // The offsets are written in either case; the result says whether there is a move to make.
    dx = offset_x;
    dy = offset_y;
    return dx != 0 || dy != 0;
  }
  void DrawOutline(cRendererSurface& rs, cFontWinTT&, cDrawEntries*, rDrawEntry*) override {
    // The surface takes two corners, so width and height are added to the top left one. The
    // rectangle must have been shown before, as rect is not checked here.
    const double left = rect->box.Get(PLACE_X), top = rect->box.Get(PLACE_Y);
    rs.Rectangle(nullptr, left, top, left + rect->box.Get(PLACE_WIDTH), top + rect->box.Get(PLACE_HEIGHT));
  }

  // Belongs to the document's entry and is found again in FormShow; null until then and on an
  // entry of another kind.
  rObjRectangle* rect = nullptr;
  std::unique_ptr<rAValue> optional;
  std::unique_ptr<cAnimation> animation;
  // The reference is held by the page and not by the rectangle, so the document doesn't change
  // when it does.
  rObjRefByName reference;
  TPageNameField* name = nullptr;
  TPageValueField *x = nullptr, *y = nullptr, *extra = nullptr, *turn = nullptr;
  TPageReferenceCombo* path = nullptr;
  bool outline = true;
  double offset_x = 0, offset_y = 0;
  // How often FormShow ran, which shows whether showing the page again fills it a second time.
  int32_t shows = 0;

protected:
  void FormShow() override {
    ++shows;
    rect = Entry() && Entry()->kind == DK_RECTANGLE ? dynamic_cast<rObjRectangle*>(Entry()->Element()) : nullptr;
    if (!rect) return;
    // Held to the end of the function, so that the texts set below count as the page's own filling
    // and not as edits.
    cPageUpdating updating(UpdatingCount());
    name->ShowText(Entry()->name);
    for (TPageValueField* field : {x, y, extra, turn}) ShowValue(*field);
    // The names go into the combo before the reference is shown, so its item is there to be
    // selected.
    FillPathNames(path->Combo());
    ShowReference(reference.name.empty() && !reference.entry ? nullptr : &reference, *path);
  }
};

struct PageOverRectangle : ::testing::Test {
  void Open(const std::string& before = "~[draw_path <entry;name=p1>]~{moveto <x=0;y=0>}~]"
                                        "~[draw_path <entry;name=p2>]~{moveto <x=0;y=0>}~]",
            const std::string& after = "") {
    // The four places differ on purpose: x is a plain number, y an expression whose spacing gets
    // normalised, and the angle feeds the animatable field. What stands before the rectangle
    // decides which names its lists offer.
    tool = tool_from(before + "~{draw_rectangle <entry;name=r1;x=10;y=\"scdx/2\";dx=30;dy=40;angle=5>}" + after);
    ASSERT_TRUE(tool);
    page = std::make_unique<TRectPage>(host);
    host.Attach(*page, *tool, entry_named(tool->List(), "r1"));
    page->show();
    // A failed ASSERT leaves just this function, and the calling test goes on.
    ASSERT_NE(page->rect, nullptr);
  }
  // Reads the value from the element, not from the field, so a test can tell what was stored from
  // what is shown.
  std::string Text(ePlace place) {
    std::string text;
    page->rect->box.Value(place).AsText(text);
    return text;
  }

  // Members are destroyed in reverse order, so the page goes first, then the tool whose entry it
  // shows, then the host it refers to.
  cRecordingPageHost host;
  std::unique_ptr<page_test::cCountingTool> tool;
  std::unique_ptr<TRectPage> page;
};

TEST_F(PageOverRectangle, ShowingFillsOnceAndNotifiesNobody) {
  Open();
  EXPECT_EQ(page->shows, 1);
  EXPECT_EQ(page->x->Text(), "10");
  EXPECT_EQ(page->y->Text(), "scdx / 2");
  EXPECT_EQ(page->x->Color(), CLR_GREEN);
  EXPECT_EQ(page->extra->Color(), CLR_GRAY);
  EXPECT_EQ(page->name->Text(), "r1");
  page->hide();
  page->show();
  // Hiding and showing the page again doesn't refill it; the count stays at 1.
  EXPECT_EQ(page->shows, 1);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PageOverRectangle, ATypedValueAppliesOnEnterOrLeavingAndNotifiesOnlyARealChange) {
  const struct {
    const char* name;
    bool y_field;
    const char* typed;
    bool by_enter;
    const char* shown;
    TColorIndex color;
    const char* calls;
  } rows[] = {
      {"left unchanged", false, "10", false, "10", CLR_GREEN, ""},
      {"the same, normalised", true, "scdx/2", true, "scdx / 2", CLR_GREEN, ""},
      {"blanks normalised", true, " scdx /  2 ", false, "scdx / 2", CLR_GREEN, ""},
      {"a new number", false, "20", true, "20", CLR_GREEN, "changed r1"},
      {"an expression", false, "scdy-5", false, "scdy - 5", CLR_GREEN, "changed r1"},
      {"an invalid text", false, "10$", true, "10$", CLR_RED, "changed r1"},
      {"an unknown name", true, "Width", false, "Width", CLR_RED, "changed r1"},
  };
  for (const auto& row : rows) {
    Open();
    TPageValueField& field = row.y_field ? *page->y : *page->x;
    type_text(field.Edit(), row.typed);
    // Typing turns the field orange even where the text equals the stored one; whether it is a
    // change is settled when it is applied.
    EXPECT_EQ(field.Color(), CLR_ORANGE) << row.name;
    EXPECT_TRUE(page->HasPending()) << row.name;
    if (row.by_enter)
      press_key(field.Edit(), Qt::Key_Return);
    else
      leave(field.Edit());
    EXPECT_EQ(field.Text(), row.shown) << row.name;
    EXPECT_EQ(field.Color(), row.color) << row.name;
    EXPECT_EQ(Text(row.y_field ? PLACE_Y : PLACE_X), row.shown) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
    EXPECT_FALSE(page->HasPending()) << row.name;
  }
  // An invalid text applied again is no change.
  Open();
  type_text(page->x->Edit(), "10$");
  press_key(page->x->Edit(), Qt::Key_Return);
  type_text(page->x->Edit(), "10$");
  press_key(page->x->Edit(), Qt::Key_Return);
  // Return was pressed twice, yet there is one notice: the second "10$" equals the stored text.
  EXPECT_EQ(host.Calls(), "changed r1");
}

TEST_F(PageOverRectangle, AnOptionalValueIsMadeOnFirstUseAndFreedWhenEmptied) {
  Open();
  const struct {
    const char* typed;
    bool held;
    const char* shown;
    TColorIndex color;
    const char* calls;
  } steps[] = {
      {"", false, "", CLR_GRAY, ""},
      {"5", true, "5", CLR_GREEN, "changed r1"},
      {"5$", true, "5$", CLR_RED, "changed r1"},
      {"", false, "", CLR_GRAY, "changed r1"},
  };
  // The page is opened once and each step starts from the last: nothing is made for an empty text,
  // "5" makes the value, "5$" keeps it though it is invalid, and emptying the field frees it.
  for (const auto& step : steps) {
    page->extra->Edit()->clear();
    type_text(page->extra->Edit(), step.typed);
    // Qt does not report clear() as typing, so the steps with an empty text need the mark set by
    // hand to be applied.
    page->extra->MarkPending();
    page->FlushPending();
    EXPECT_EQ(page->optional != nullptr, step.held) << step.typed;
    EXPECT_EQ(page->extra->Text(), step.shown) << step.typed;
    EXPECT_EQ(page->extra->Color(), step.color) << step.typed;
    EXPECT_EQ(host.Calls(), step.calls) << step.typed;
  }
}

TEST_F(PageOverRectangle, NumbersFromTheCanvasAreClampedWrittenAndNotNoticed) {
  const struct {
    double number, minimum, maximum;
    const char* shown;
    bool changed;
  } rows[] = {
      {120, 0, 100, "100", true},   {-5, 0, 100, "0", true},          {120, -1, 100, "120", true},
      {10, -1, -1, "10", false},    {1.23456, -1, -1, "1.2346", true}, {-0.5, -1, -1, "-0.5", true},
      {std::numeric_limits<double>::quiet_NaN(), -1, -1, "10", false},
      {std::numeric_limits<double>::infinity(), 0, 100, "10", false},
  };
  for (const auto& row : rows) {
    Open();
    TPageValueField* field = page->ValueField("valX1");
    ASSERT_NE(field, nullptr);
    // The field is made pending first, to show that a number from the canvas replaces an edit
    // still waiting.
    field->MarkPending();
    EXPECT_EQ(field->Color(), CLR_ORANGE);
    EXPECT_EQ(page->SetValueFromNumber(*field, row.number, row.minimum, row.maximum), row.changed) << row.number;
    EXPECT_EQ(field->Text(), row.shown) << row.number;
    EXPECT_EQ(Text(PLACE_X), row.shown) << row.number;
    // NaN and infinity are refused and the 10 stays. The indicator and the pending state are
    // compared just for numbers that were accepted.
    if (std::isfinite(row.number)) {
      EXPECT_EQ(field->Color(), CLR_GREEN) << row.number;
      EXPECT_FALSE(field->Pending()) << row.number;
    }
    // Even a changed number is not told to the host. The return value is how the caller learns of
    // it.
    EXPECT_EQ(host.Calls(), "") << row.number;
    EXPECT_EQ(tool->depth, 0);
  }
  EXPECT_EQ(page->ValueField("valZ9"), nullptr);
}

TEST_F(PageOverRectangle, EveryPendingFieldKeepsItsOwnTextAndIsAppliedOnceWhenThePageCloses) {
  Open();
  type_text(page->x->Edit(), "11");
  type_text(page->y->Edit(), "22");
  type_text(page->name->Edit(), "box");
  EXPECT_TRUE(page->HasPending());
  EXPECT_EQ(host.Calls(), "");
  page->close();
  EXPECT_EQ(Text(PLACE_X), "11");
  EXPECT_EQ(Text(PLACE_Y), "22");
  EXPECT_EQ(page->Entry()->name, "box");
  // Three fields give three notices, all under the new name. The flush that follows finds nothing
  // left to apply.
  EXPECT_EQ(host.Calls(), "changed box; changed box; changed box");
  EXPECT_FALSE(page->HasPending());
  page->FlushPending();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PageOverRectangle, ElementNamesFollowTheNameRule) {
  const std::string before = "~<#arrow=1>~[foreach<group;name=grp>]~<#ARROW=1>~]";
  const struct {
    const char* name;
    bool in_group;
    const char* typed;
    const char* stored;
    const char* shown;
    const char* calls;
  } rows[] = {
      {"accepted", false, "_a1", "_a1", "_a1", "changed _a1"},
      {"unchanged", false, "r1", "r1", "r1", ""},
      {"emptied", false, "", "", "", "changed "},
      {"a digit first", false, "2path", "r1", "2path", "message Can't Use Reference Name"},
      {"a dash", false, "a-b", "r1", "a-b", "message Can't Use Reference Name"},
      {"an umlaut", false, "gr\xFCn", "r1", "gr\xFCn", "message Can't Use Reference Name"},
      {"a trailing blank", false, "box ", "r1", "box ", "message Can't Use Reference Name"},
      {"taken in other case", false, "ARROW", "r1", "r1", "message Can't change"},
      {"taken in another branch only", true, "arrow", "arrow", "arrow", "changed arrow"},
      {"hidden", false, "Hidden_logo", "Hidden_logo", "Hidden_logo", "changed Hidden_logo"},
  };
  for (const auto& row : rows) {
    // The rectangle sits in the group "other", while the root has "arrow" and the group grp has
    // "ARROW". Neither is in its own list, so the name is free.
    if (row.in_group) {
      tool = tool_from(before + "~[foreach<group;name=other>]~{draw_rectangle <entry;name=r1;x=1;y=1;dx=2;dy=2>}~]");
      ASSERT_TRUE(tool);
      cDrawEntries* inner = entry_named(tool->List(), "other")->Group();
      page = std::make_unique<TRectPage>(host);
      // The entry is not in the root list here, so its own list is passed as well; names are
      // compared within that one.
      host.Attach(*page, *tool, entry_named(inner, "r1"), inner);
      page->show();
    } else {
      Open(before);
    }
    type_text(page->name->Edit(), row.typed);
    if (row.typed[0] == 0) page->name->Edit()->clear();
    press_key(page->name->Edit(), Qt::Key_Return);
    EXPECT_EQ(page->Entry()->name, row.stored) << row.name;
    // The two refusals differ in the field. A name that breaks the character rule stays as typed
    // for correction, while a taken name gives way to the stored "r1".
    EXPECT_EQ(page->name->Text(), row.shown) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
    // The hidden flag follows the accepted name. A refused name leaves it alone.
    EXPECT_EQ(page->Entry()->hidden, std::string(row.stored) == "Hidden_logo" ? 1 : 0) << row.name;
  }
  // The refused name's message shows the name as typed, as text.
  ASSERT_FALSE(host.messages.empty());
  // The messages are kept over all rows, so the first one is that of "2path", the first name
  // refused.
  EXPECT_NE(host.messages.front().find("~(\"2path\")"), std::string::npos) << host.messages.front();
}

TEST_F(PageOverRectangle, AReferencePickedFromTheListIsGreenOrRedNeverOrange) {
  Open();
  QComboBox* combo = page->path->Combo();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "p1");
  EXPECT_EQ(page->path->Color(), CLR_GRAY);
  page->path->Pick(1);
  // A pick is applied at once and has no pending state: the target is p2 and the host has been
  // told before the field is left.
  EXPECT_EQ(page->path->Color(), CLR_GREEN);
  EXPECT_TRUE(page->path->Picked());
  EXPECT_EQ(page->reference.Target(), entry_named(tool->List(), "p2"));
  EXPECT_EQ(host.Calls(), "changed r1");
  // Leaving the picked text applies nothing more.
  leave(combo->lineEdit());
  EXPECT_EQ(host.Calls(), "");
  // Typed: orange until applied; a name that resolves nowhere is red.
  type_text(combo->lineEdit(), "nowhere");
  EXPECT_EQ(page->path->Color(), CLR_ORANGE);
  EXPECT_FALSE(page->path->Picked());
  press_key(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(page->path->Color(), CLR_RED);
  // The reference moved from p2 to a name without a target, which is a change to the document
  // though the field is red.
  EXPECT_EQ(host.Calls(), "changed r1");
  // A typed name of the list is taken as a pick.
  type_text(combo->lineEdit(), "p1");
  press_key(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(page->path->Color(), CLR_GREEN);
  EXPECT_EQ(page->reference.Target(), entry_named(tool->List(), "p1"));
  // The typed name matched an item of the list, and none was added for it.
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(host.Calls(), "changed r1");
  // SelectReference: the item of the name, none without a reference.
  EXPECT_EQ(page->SelectReference(&page->reference, combo), 0);
  // Without a reference no item is selected, for which Qt's index is -1.
  EXPECT_EQ(page->SelectReference(nullptr, combo), -1);
}

TEST_F(PageOverRectangle, TheAnimationButtonRunsTheDialogOnAWorkingCopy) {
  Open();
  // The dialog hook is global, and the one set below refers to locals of this test, so the former
  // one is put back at the end.
  const tAnimationDialog kept = gPageAnimationDialog;
  // Without a dialog nothing happens.
  gPageAnimationDialog = nullptr;
  page->turn->Button()->OnClick(page->turn->Button());
  // With no dialog to run, the click doesn't even make the animation.
  EXPECT_EQ(page->animation, nullptr);
  rAnimationDialogArgs seen;
  bool answer = false;
  gPageAnimationDialog = [&](rAnimationDialogArgs& args) {
    seen = args;
    args.animation->used = 1;
    args.animation->maxv = 30;
    return answer;
  };
  page->turn->Button()->OnClick(page->turn->Button());
  ASSERT_NE(page->animation, nullptr);
  // The click made the animation, but the refused changes are not in it, because the dialog was
  // given a copy.
  EXPECT_EQ(page->animation->used, 0);
  EXPECT_EQ(seen.path_names, (std::vector<std::string>{"p1", "p2"}));
  const QPoint corner = page->turn->Button()->mapToGlobal(QPoint(0, 0));
  // The dialog is asked to open 90 pixels left of the button's corner on the screen and 250 above
  // it.
  EXPECT_EQ(seen.x, corner.x() - 90);
  EXPECT_EQ(seen.y, corner.y() - 250);
  EXPECT_EQ(host.Calls(), "");
  answer = true;
  page->turn->Button()->OnClick(page->turn->Button());
  EXPECT_EQ(page->animation->used, 1);
  EXPECT_EQ(page->animation->maxv, 30);
  EXPECT_EQ(page->turn->Color(), CLR_BLUE);
  EXPECT_EQ(host.Calls(), "changed r1");
  // A field that is not animatable keeps green with the same animation on.
  page->turn->animatable = false;
  // The colour is worked out when the value is shown, so the field has to be shown again after the
  // switch.
  page->ShowValue(*page->turn);
  EXPECT_EQ(page->turn->Color(), CLR_GREEN);
  gPageAnimationDialog = kept;
}

TEST_F(PageOverRectangle, TheOutlineIsTheRecordedRectangleMovedByTheOffset) {
  Open();
  // The zero offset makes OutlineOffset return false, which covers the path left in place; the
  // other pair covers the move.
  const struct {
    double dx, dy;
  } offsets[] = {{0, 0}, {5, -5}};
  for (const auto& offset : offsets) {
    page->offset_x = offset.dx;
    page->offset_y = offset.dy;
    std::unique_ptr<cPath> path = build_outline_path(*page, page->Entry(), page->List());
    ASSERT_TRUE(path);
    agg::path_storage& vertices = path->Vertices();
    std::vector<unsigned> commands, raw;
    for (unsigned i = 0; i < vertices.total_vertices(); ++i) {
      double x = 0, y = 0;
      // The command is kept whole as well as masked: the mask leaves the bare command for
      // comparing, but it removes the close flag that is_closed looks for.
      raw.push_back(vertices.vertex(i, &x, &y));
      commands.push_back(raw.back() & agg::path_cmd_mask);
    }
    // One sub-path: a move, the lines along the four sides, closed.
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0], unsigned(agg::path_cmd_move_to));
    // Three lines are enough for four sides, as the closing command draws the last one back to the
    // start.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(commands[i], unsigned(agg::path_cmd_line_to)) << i;
    EXPECT_TRUE(agg::is_end_poly(commands.back()));
    EXPECT_TRUE(agg::is_closed(raw.back()));
    const rRectD& box = path->Bounds();
    EXPECT_DOUBLE_EQ(box.x1, 10 + offset.dx);
    // The y of the rectangle is scdx/2, which comes to 125 here; with a height of 40 the bottom is
    // 165. The second offset moves the box to 15, 120, 45, 160.
    EXPECT_DOUBLE_EQ(box.y1, 125 + offset.dy);
    EXPECT_DOUBLE_EQ(box.x2, 40 + offset.dx);
    EXPECT_DOUBLE_EQ(box.y2, 165 + offset.dy);
  }
  page->outline = false;
  // A page that can't outline gives no path at all, not an empty one.
  EXPECT_EQ(build_outline_path(*page, page->Entry(), page->List()), nullptr);
}

TEST_F(PageOverRectangle, APageOfAnotherKindStaysInert) {
  tool = tool_from("~<#v=1>");
  ASSERT_TRUE(tool);
  page = std::make_unique<TRectPage>(host);
  host.Attach(*page, *tool, tool->List()->FirstEntry());
  page->show();
  EXPECT_EQ(page->rect, nullptr);
  // The entry is a variable, so the fields' accessors return null. The typed text then has no
  // value to go to, and closing the page changes and tells nothing.
  type_text(page->x->Edit(), "5");
  page->close();
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
