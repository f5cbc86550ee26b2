// The canvas's double-click (text editors, perspective editing on and off, a callout's
// badge), its right button (the object menu for the right entry) and its size (fitted
// again or scrolled within the new window).
#include <QApplication>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_object_drawing.h"
#include "elements/files/com_skins_root.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "views/com_view_callout.h"

namespace {

class CanvasEvents : public ::testing::Test {
protected:
  void SetUp() override { h.Start(); }
  void TearDown() override { h.End(); }

  // An entry of the kind with its body recorded over its box.
  rCapEntry* add_entry(uint8_t kind, double x, double y, double w, double ht) {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kind;
    e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = ht;
    h.RecordBox(e->hit_body, x, y, x + w, y + ht);
    return e;
  }
  rCapEntry* add_text_box() {
    rCapEntry* e = add_entry(CAP_TEXT, 50, 50, 100, 40);
    e->tool_text = std::make_unique<rTTextAttr>();
    e->text = "Old";
    e->dcrr_dx = 50;  // drawn half as wide again: the scale must survive the edit
    return e;
  }
  // A placed callout of the built-in tool, laid out, its body at (200, 150).
  rCapEntry* add_callout(bool custom_number) {
    h.control->SetMode(CM_CALLOUT);
    std::string error;
    std::unique_ptr<rSkinObject> copy = h.control->Tool(CM_CALLOUT)->Clone(error);
    rCapEntry* e = add_entry(CAP_TOOL_CALLOUT, 160, 130, 80, 40);
    e->tool_root.reset(static_cast<rSkinSingleRoot*>(copy.release()));
    auto view = std::make_unique<cViewCallout>(e->tool_root.get());
    view->mCustomNumber = custom_number;
    zef_test::rCanvas scratch(64, 64);
    cFontWinTT font;
    view->Layout(&scratch.rs, &font, -1);
    e->tool_view = std::move(view);
    e->lnto_x = 200, e->lnto_y = 150, e->lnfr_x = 20, e->lnfr_y = 20;
    h.RecordBox(e->hit_number, 245, 105, 265, 125);
    h.control->SetMode(CM_EDIT);
    return e;
  }
  void double_click(double sx, double sy) { h.control->LeftDoubleClick(h.At(sx, sy)); }

  cCanvasHarness h;
};

// ---- double-click ----

TEST_F(CanvasEvents, DoubleClickEditsATextBoxsText) {
  struct rCase {
    const char* name;
    bool apply;
    std::string typed;
    bool empty;
    const char* stored;  // null: whatever shows an empty box
  };
  const rCase cases[] = {
      {"typed", true, "Hello", false, "Hello"},
      {"trailing blanks kept", true, "Hi  ", false, "Hi  "},
      {"cleared", true, "", true, nullptr},
      {"only blanks", true, "   ", true, nullptr},
      {"blanks and a NUL", true, std::string(" \0 ", 3), true, nullptr},
      {"cancelled", false, "Never", false, "Old"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add_text_box();
    h.control->SetMode(CM_EDIT);
    h.control->Select(e, nullptr);
    h.composer.edit_text = [&](std::string& text) {
      text = c.typed;
      return c.apply;
    };
    h.composer.calls.clear();
    double_click(60, 60);
    EXPECT_TRUE(h.composer.Called("edit text \"Old\""));
    EXPECT_EQ(e->empty, c.empty);
    if (c.stored) EXPECT_EQ(e->text, c.stored);
    if (!c.apply) {
      EXPECT_DOUBLE_EQ(e->dims_dx, 100);
      EXPECT_FALSE(h.control->Modified());
    } else {
      // Laid out anew, the scale kept: (dims + dcrr) / dims is still 1.5.
      EXPECT_NE(e->dims_dx, 100);
      EXPECT_NEAR((e->dims_dx + e->dcrr_dx) / e->dims_dx, 1.5, 1e-12);
      EXPECT_EQ(e->cbox_r, int32_t(std::lround(e->dims_dx)));
    }
    if (c.empty) {
      // An empty box offers the editor no text, not what it shows meanwhile.
      h.composer.calls.clear();
      h.composer.edit_text = nullptr;
      double_click(60, 60);
      EXPECT_TRUE(h.composer.Called("edit text \"\""));
    }
    h.control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

// The entry drawn as the composition scene draws it, with a scene font of its own: its
// pixels, and how many are dark (the text's ink: the box's border is red).
std::vector<uint8_t> drawn_entry(rCapEntry& e, cFont& font, int32_t* ink = nullptr) {
  zef_test::rCanvas canvas(240, 160);
  std::lock_guard hold(gCaptureLock);
  capture_draw_entry({.rs = &canvas.rs, .canvas = true, .font = &font}, e);
  if (ink) *ink = canvas.Ink();
  return canvas.Pixels();
}

TEST_F(CanvasEvents, AnAppliedTextDrawsAsTheCanvasLaysItOut) {
  // The editor's apply lays the text out on the UI thread with a font of its own, gone when
  // the layout is done; the overlay and the composition then draw that layout with theirs.
  rCapEntry* e = add_text_box();
  e->tool_text->loc_lang = "en";
  e->tool_text->loc_cntr = "US";
  e->dcrr_dx = 0;
  h.control->SetMode(CM_EDIT);
  h.control->Select(e, nullptr);
  h.composer.edit_text = [](std::string& text) {
    text = cStoredTextPage::ForLocale("en", "US", "").Write(U"caf\u00E9 \u20AC5 \u041F\u0440\u0438\u0432\u0435\u0442 "
                                                            U"\u6F22\u5B57 \u2713");
    return true;
  };
  double_click(60, 60);
  ASSERT_NE(e->text_layout, nullptr);
  h.Render();  // the selection's outline, with the overlay's font
  cFontWinTT scene_font;
  int32_t ink = 0;
  const std::vector<uint8_t> applied = drawn_entry(*e, scene_font, &ink);
  EXPECT_GT(ink, 100);
  // The same text laid out with the scene's own font draws alike.
  {
    zef_test::rCanvas scratch(16, 16);
    std::lock_guard hold(gCaptureLock);
    layout_entry_text(scratch.rs, scene_font, *e, false);
  }
  EXPECT_EQ(drawn_entry(*e, scene_font), applied);
}

TEST_F(CanvasEvents, DoubleClickTogglesPerspectiveEditingWhereTheModeAllows) {
  struct rCase {
    const char* name;
    int32_t mode;
    uint8_t kind;
    double x, y;    // where the double-clicks land
    bool toggles;
  };
  const rCase cases[] = {
      {"image, edit mode", CM_EDIT, CAP_IMAGE, 60, 60, true},
      {"image, edit mode, beside it", CM_EDIT, CAP_IMAGE, 300, 300, false},
      {"image, text mode", CM_TEXT, CAP_IMAGE, 60, 60, false},
      {"image, callout mode", CM_CALLOUT, CAP_IMAGE, 60, 60, false},
      {"placed magnifier, edit mode", CM_EDIT, CAP_TOOL_MAGNIF, 60, 60, false},
      {"shape, shape mode, hovered", CM_SHAPE, CAP_SHAPE, 60, 60, true},
      {"shape, shape mode, not hovered", CM_SHAPE, CAP_SHAPE, 300, 300, false},
      {"shape, magnifier mode", CM_MAGNIFIER, CAP_SHAPE, 60, 60, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add_entry(c.kind, 50, 50, 100, 80);
    h.control->SetMode(c.mode);
    h.control->Select(e, nullptr);
    const rCanvasPointer at = h.At(c.x, c.y);
    h.control->HoverAt(at.cx, at.cy, at.x, at.y, false, false);
    h.composer.calls.clear();
    double_click(c.x, c.y);
    EXPECT_EQ(e->pset, c.toggles);
    EXPECT_EQ(h.composer.Called("perspective set"), c.toggles);
    double_click(c.x, c.y);
    EXPECT_FALSE(e->pset);
    EXPECT_EQ(h.composer.Called("perspective plain"), c.toggles);
    h.control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasEvents, ACalloutsBadgeEditsOnlyACustomNumber) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom);
    rCapEntry* e = add_callout(custom);
    h.control->Select(e, nullptr);
    h.composer.calls.clear();
    double_click(255, 115);  // the badge
    bool number_opened = false, text_opened = false;
    for (const std::string& call : h.composer.calls) {
      number_opened = number_opened || call.rfind("edit callout number", 0) == 0;
      text_opened = text_opened || call.rfind("edit callout text", 0) == 0;
    }
    EXPECT_EQ(number_opened, custom);
    EXPECT_FALSE(text_opened);
    h.composer.calls.clear();
    double_click(170, 140);  // the body
    ASSERT_EQ(h.composer.calls.size(), 1u);
    EXPECT_EQ(h.composer.calls[0].rfind("edit callout text", 0), 0u) << h.composer.calls[0];
    h.control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasEvents, AnAppliedCalloutEditCentresTheBodyOnTheLinesEnd) {
  rCapEntry* e = add_callout(false);
  h.control->Select(e, nullptr);
  auto* view = static_cast<cViewCallout*>(e->tool_view.get());
  ASSERT_GT(view->BodyWidth(), 0);
  h.composer.edit_placed_callout = [&](cViewCallout& edited, const std::string&, bool) { return &edited == view; };
  double_click(170, 140);
  EXPECT_DOUBLE_EQ(e->dims_dx, view->BodyWidth());
  EXPECT_DOUBLE_EQ(e->offs_x, 200 - view->BodyWidth() / 2);
  EXPECT_DOUBLE_EQ(e->offs_y, 150 - view->BodyHeight() / 2);
  EXPECT_DOUBLE_EQ(e->bbox_r, e->offs_x + e->dims_dx);
  EXPECT_DOUBLE_EQ(e->rbox_b, e->bbox_b);
  EXPECT_TRUE(view->mNeedsRefresh);
}

// ---- the right button ----

TEST_F(CanvasEvents, RightClickOpensTheMenuOfTheRightEntry) {
  struct rCase {
    const char* name;
    int32_t mode;
    bool select_lower;
    double x, y;
    int32_t menu_for;  // 0 none, 1 the lower box, 2 the upper box, 3 the line
    bool pointer_selection;
  };
  const rCase cases[] = {
      {"the selection beneath another", CM_EDIT, true, 110, 110, 1, false},
      {"the topmost when none is selected", CM_EDIT, false, 110, 110, 2, false},
      {"the pointer of a line", CM_EDIT, false, 300, 40, 3, true},
      {"the selection in the ellipse mode", CM_ELLIPSE, true, 110, 110, 1, false},
      {"another in the ellipse mode", CM_ELLIPSE, false, 110, 110, 0, false},
      {"another in the add-image mode", CM_ADD_IMAGE, false, 110, 110, 0, false},
      {"empty space", CM_EDIT, false, 450, 350, 0, false},
  };
  rCapEntry* lower = add_entry(CAP_IMAGE, 50, 50, 100, 100);
  rCapEntry* upper = add_entry(CAP_SHAPE, 100, 100, 100, 100);
  rCapEntry* line = add_entry(CAP_LINE, 280, 20, 0, 0);
  line->hit_body.reset();
  h.RecordBox(line->hit_pointer, 280, 20, 320, 60);
  rCapEntry* const entries[] = {nullptr, lower, upper, line};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.control->SetMode(c.mode);
    h.control->Select(c.select_lower ? lower : nullptr, nullptr);
    h.composer.menu_entry = nullptr;
    h.composer.calls.clear();
    h.control->RightDown(h.At(c.x, c.y));
    h.control->RightUp(h.At(c.x, c.y));
    EXPECT_EQ(h.composer.menu_entry, entries[c.menu_for]);
    if (c.menu_for == 0) {
      EXPECT_FALSE(h.composer.menu_entry);
      continue;
    }
    EXPECT_EQ(h.control->Selected(), c.pointer_selection ? nullptr : entries[c.menu_for]);
    EXPECT_EQ(h.control->SelectedPointer(), c.pointer_selection ? entries[c.menu_for] : nullptr);
  }
}

// ---- the size ----

TEST_F(CanvasEvents, ResizingFitsTheZoomOrKeepsItAndClampsTheScroll) {
  h.control->AddLayer(0, 0, 1000, 800, h.overlay.get(), true, false);
  for (bool auto_fit : {true, false}) {
    SCOPED_TRACE(auto_fit);
    gCaptureCommons->auto_fit = auto_fit;
    const int32_t zoom = h.control->Zoom();
    h.control->SetScroll(500, 500);
    h.composer.calls.clear();
    QResizeEvent event(QSize(800, 600), QSize(700, 500));
    QApplication::sendEvent(h.control.get(), &event);
    EXPECT_EQ(h.composer.Called("zoom fit"), auto_fit);
    EXPECT_EQ(h.control->Zoom(), zoom);
    if (!auto_fit) {
      EXPECT_EQ(h.control->GetScrollX(), 200);
      EXPECT_EQ(h.control->GetScrollY(), 200);
    }
  }
  gCaptureCommons->auto_fit = false;
  h.control->ClearLayers(true);
}

}  // namespace
