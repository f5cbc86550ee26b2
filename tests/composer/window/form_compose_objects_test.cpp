// The composer window's object side offscreen: the status texts, the object menu per kind,
// the object commands on the shown entry, the Image and Object fields, Crop Image and the
// property windows (run by the test instead of the user).
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "controls/dialogs/qln_link_open.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/window/com_compose_window_fixture.h"

namespace {

// Puts entries straight into the global capture, selects them on the canvas, then triggers menu
// commands, types into named fields or calls the page updates. Results are read from two sides:
// the entry's own members, and the captions, fields and hint line the window shows. Entries come
// from Add or AddPicture, which append under the capture lock; a test that works on one opens the
// window first and selects or passes the entry before it refreshes the matching page. Property
// windows are answered by a runner function held by the TFormCompose class, which TearDown clears
// again.
class ComposeObjects : public ComposeWindow {
protected:
  void TearDown() override {
    // The runner belongs to the class, not to one window, and the tests install lambdas that hold
    // their own locals by reference. Left in place, it would let a later test's property window
    // call into a stack frame that is gone.
    TFormCompose::SetDialogRunner(nullptr);
    ComposeWindow::TearDown();
  }
  // The lock is held only until the return, so tests fill in further members without it. The box
  // is cut to whole pixels from the double dimensions: the defaults give cbox_r 100 and cbox_b 50.
  rCapEntry* Add(uint8_t kind, double dx = 100, double dy = 50) {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kind;
    e->dims_dx = dx;
    e->dims_dy = dy;
    e->cbox_r = int32_t(dx);
    e->cbox_b = int32_t(dy);
    return e;
  }
  // The same w and h serve as object size and bitmap size, so one unit of crop is one source
  // pixel. A failed allocation marks the test as failed but still returns the entry.
  rCapEntry* AddPicture(int32_t w, int32_t h) {
    rCapEntry* e = Add(CAP_IMAGE, w, h);
    e->img_source.reset(new cBitmap(w, h, bmf_32BGRA));
    EXPECT_TRUE(e->img_source->Allocate(0, 0));
    return e;
  }
  // Types a value into a field as the user would.
  static void Type(TFormCompose& w, const char* field, double value) {
    TSpinEditGauge* spin = w.Field(field);
    // A fatal assertion returns from this helper only: an unknown field name fails the test and
    // skips the typing, while the calling test runs on.
    ASSERT_NE(spin, nullptr) << field;
    spin->SetValue(value);
  }
  // Reads the action's own visible flag, so the menu does not have to be open.
  static bool Shown(TFormCompose& w, const char* name) { return w.Command(name)->isVisible(); }
  std::string Hint() { return window->findChild<QLabel*>("sbarHint")->text().toStdString(); }
};

TEST_F(ComposeObjects, DimensionsLabelAndOutputTabCaption) {
  TFormCompose& w = Open();
  {
    // The braces end the lock before UpdateDimensionsInfo runs, so the window is not called with
    // it held.
    std::lock_guard hold(gCaptureLock);
    gCapture->scene_dx = 0;  // an empty composition reads 500 x 380
    gCapture->scene_dy = 0;
    gCapture->output_dx = 640;
    gCapture->output_dy = 480;
  }
  w.UpdateDimensionsInfo();
  // A backward search from position 0 can match at index 0 only, which makes this a prefix test.
  // The View numbers that follow are left unchecked.
  EXPECT_EQ(w.DimensionsCaption().rfind("Scene: 500 x 380 px~)View: ", 0), 0u) << w.DimensionsCaption();
  EXPECT_NE(w.DimensionsCaption().find("~)Output: 640 x 480 px~)Image Crop: NA~(p) "), std::string::npos);
  EXPECT_EQ(w.MainTabs()->tabText(1).toStdString(), "Final Output Image (640 x 480 pixels)");

  rCapEntry* image = AddPicture(800, 600);
  image->crop_l = 10;
  w.Canvas()->Select(image, nullptr);
  w.UpdateDimensionsInfo();
  // The left crop of 10 takes the width from 800 to 790; no top or bottom crop is set, so the
  // height stays 600.
  EXPECT_NE(w.DimensionsCaption().find("Image Crop: 790 x 600 px"), std::string::npos);
}

TEST_F(ComposeObjects, HintLineFollowsSelectionAndDragHintKeepsItWithoutText) {
  TFormCompose& w = Open();
  w.Canvas()->SetMode(CM_EDIT);
  w.UpdateHint();
  EXPECT_EQ(Hint(), "");  // empty composition, no start tile under the mouse
  rCapEntry* text = Add(CAP_TEXT);
  w.Canvas()->Select(text, nullptr);
  w.UpdateHint();
  EXPECT_EQ(Hint(), "Double click to edit the Text ...");
  w.Canvas()->Select(nullptr, nullptr);
  w.UpdateHint();
  EXPECT_EQ(Hint(), "Image Composer - Click to Select Object ...");
  w.UpdateDragHint();  // no drag: the line stays
  EXPECT_EQ(Hint(), "Image Composer - Click to Select Object ...");
  // The drag state is set by hand instead of by mouse events, and the flag is taken back at the
  // end so the window is not closed in the middle of a drag.
  w.Canvas()->mDragging = true;
  w.Canvas()->mDragPart = HP_SCENE_LEFT;
  w.UpdateDragHint();
  EXPECT_EQ(Hint(), "Drag the margin to crop the scene ...");
  w.Canvas()->mDragging = false;
}

TEST_F(ComposeObjects, ObjectMenuPerKind) {
  struct rCase {
    const char* name;
    uint8_t kind;
    const char* properties;  // null: hidden
    const char* save;        // null: hidden
    bool reflection, perspective;
  };
  const rCase cases[] = {
      {"image", CAP_IMAGE, "Image Shadow", "Save Image As ...", true, true},
      {"magnifier", CAP_MAGN, "Magnifier Effect Properties", "Freeze Magnified Content", false, true},
      {"line", CAP_LINE, "Arrow Line Properties", nullptr, false, false},
      {"placed text", CAP_TOOL_TEXT, "Edit Annotation Text", nullptr, false, true},
      {"placed magnifier", CAP_TOOL_MAGNIF, nullptr, "Freeze Magnified Content", false, false},
  };
  TFormCompose& w = Open();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = Add(c.kind);
    w.UpdateObjectMenu(e);
    EXPECT_EQ(Shown(w, "Properties1"), c.properties != nullptr);
    // The caption is compared only where one is expected, because a null char pointer must not
    // reach a comparison with std::string.
    if (c.properties) EXPECT_EQ(w.Command("Properties1")->text().toStdString(), c.properties);
    EXPECT_EQ(Shown(w, "SaveImageAs1"), c.save != nullptr);
    if (c.save) EXPECT_EQ(w.Command("SaveImageAs1")->text().toStdString(), c.save);
    EXPECT_EQ(Shown(w, "UseReflection1"), c.reflection);
    EXPECT_EQ(Shown(w, "SetupPerspective1"), c.perspective);
    EXPECT_TRUE(Shown(w, "Remove1"));
    // The newest entry is the last: nothing lies in front of it.
    EXPECT_FALSE(w.Command("BringToFront1")->isEnabled());
  }
  rCapEntry* locked = Add(CAP_IMAGE);
  locked->locked = true;
  w.UpdateObjectMenu(locked);
  EXPECT_FALSE(Shown(w, "Remove1"));
  EXPECT_TRUE(w.Command("LockObject1")->isChecked());
  EXPECT_TRUE(w.Command("ReplaceImage1")->isEnabled());  // bound by the image commands, also when locked
}

TEST_F(ComposeObjects, ZOrderCommandsKeepTheObjectSelected) {
  TFormCompose& w = Open();
  // From back to front the stack starts as a, b, c. Bringing a to the front gives b, c, a; MoveUp1
  // has nothing to pass and leaves that; MoveDown1 then gives b, a, c.
  rCapEntry* a = Add(CAP_SHAPE);
  a->text = "a";
  Add(CAP_SHAPE)->text = "b";
  Add(CAP_SHAPE)->text = "c";
  w.Canvas()->Select(a, nullptr);
  w.Command("BringToFront1")->trigger();
  // The selection is fetched anew and recognised by its text, so the test does not depend on the
  // entry's address after a reorder. The fatal check guards the dereferences below.
  ASSERT_NE(w.Canvas()->Selected(), nullptr);
  EXPECT_EQ(w.Canvas()->Selected()->text, "a");
  EXPECT_EQ(gCapture->LastEntry()->text, "a");
  w.Command("MoveUp1")->trigger();  // no neighbour in front: nothing changes or is lost
  EXPECT_EQ(gCapture->Count(), 3);
  EXPECT_EQ(gCapture->LastEntry()->text, "a");
  w.Command("MoveDown1")->trigger();
  EXPECT_EQ(w.Canvas()->Selected()->text, "a");
  EXPECT_EQ(gCapture->EntryAt(2)->text, "a");
  EXPECT_TRUE(w.Canvas()->Modified());
}

TEST_F(ComposeObjects, LockedEntriesRefuseRemove) {
  TFormCompose& w = Open();
  rCapEntry* e = AddPicture(20, 20);
  w.Canvas()->Select(e, nullptr);
  w.Command("LockObject1")->trigger();
  EXPECT_TRUE(e->locked);
  w.Command("Remove1")->trigger();
  EXPECT_EQ(gCapture->Count(), 1);
  // The lock command is a toggle, so this second trigger unlocks. The same Remove1 now works,
  // which shows that the lock alone held it back, and the selection must not keep pointing at the
  // removed entry.
  w.Command("LockObject1")->trigger();
  w.Command("Remove1")->trigger();
  EXPECT_EQ(gCapture->Count(), 0);
  EXPECT_EQ(w.Canvas()->Selected(), nullptr);
}

TEST_F(ComposeObjects, ObjectPageShowsTheEntryAndItsFieldsWriteIt) {
  TFormCompose& w = Open();
  rCapEntry* line = Add(CAP_LINE);
  line->lnto_x = -40;
  // The entry goes in as the second argument of Select. For a line the size fields then carry its
  // end point, so objW shows the signed lnto_x and objH writes lnto_y.
  w.Canvas()->Select(nullptr, line);
  w.UpdateGeometryPanel();
  EXPECT_EQ(window->findChild<QLabel*>("objLW")->text().toStdString(), "Ending X");
  EXPECT_EQ(w.Field("objW")->Value(), -40);
  EXPECT_FALSE(w.Field("objSX")->isEnabled());
  Type(w, "objH", -25);
  EXPECT_EQ(line->lnto_y, -25);

  // An annotation selected through its pointer edits its end shift.
  rCapEntry* annot = Add(CAP_ANNOT);
  annot->tool_annot = std::make_unique<rTAnnotAttr>();
  w.Canvas()->Select(nullptr, annot);
  w.UpdateGeometryPanel();
  EXPECT_EQ(window->findChild<QLabel*>("objLW")->text().toStdString(), "Ending Shift X");
  Type(w, "objW", 33);
  Type(w, "objH", -12);
  EXPECT_EQ(annot->tool_annot->cll_toshx, 33);
  EXPECT_EQ(annot->tool_annot->cll_toshy, -12);
  // The width still being 100 proves that the 33 typed into objW went to the pointer's end shift
  // and not to the size which that field edits for a shape.
  EXPECT_EQ(annot->dims_dx, 100);

  // A star keeps its aspect; filling the page writes nothing back.
  rCapEntry* star = Add(CAP_SHAPE);
  w.Canvas()->Select(star, nullptr);
  w.UpdateGeometryPanel();
  EXPECT_EQ(star->dims_dx, 100);
  // Halving the width of the 100 by 50 star takes the height along to 25, both in the entry and in
  // the objH field.
  Type(w, "objW", 50);
  EXPECT_EQ(star->dims_dx, 50);
  EXPECT_EQ(star->dims_dy, 25);
  EXPECT_EQ(w.Field("objH")->Value(), 25);
  Type(w, "objRot", 30);
  EXPECT_EQ(star->rang, 30);
  EXPECT_TRUE(window->findChild<QCheckBox*>("objIRot")->isChecked());

  w.Canvas()->Select(nullptr, nullptr);
  w.UpdateGeometryPanel();
  EXPECT_FALSE(w.Field("objX")->isEnabled());
  // The field is emptied and not set to 0, which would read as a real position.
  EXPECT_TRUE(w.Field("objX")->Edit()->text().isEmpty());
}

TEST_F(ComposeObjects, CropFieldsAndCropImage) {
  TFormCompose& w = Open();
  rCapEntry* e = AddPicture(100, 40);
  e->crop_l = 10;
  e->crop_r = 20;
  w.Canvas()->Select(e, nullptr);
  w.UpdateImagePanel();
  // Crops are margins cut from each side: 100 - 10 - 20 leaves 70.
  EXPECT_EQ(w.Field("imgCW")->Value(), 70);
  // A left edge of 90 is more than the page accepts here: the left crop is held at 80 and the
  // right crop given up, so 100 - 80 leaves 20 pixels.
  Type(w, "imgCX", 90);
  EXPECT_EQ(e->crop_l, 80);
  EXPECT_EQ(e->crop_r, 0);
  EXPECT_EQ(w.Field("imgCX")->Value(), 80);  // the field shows what was kept
  EXPECT_EQ(w.Field("imgCW")->Value(), 20);

  answer = DLG_RESULT_NO;
  gCaptureCommons->donts_cr = false;
  w.CropImage1Click();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Image Cropping"}));
  EXPECT_EQ(e->img_source->Width(), 100);

  // With this flag set the crop goes ahead although the prepared answer is still No, and boxes
  // keeps its single title from before.
  gCaptureCommons->donts_cr = true;  // no question
  w.CropImage1Click();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(e->img_source->Width(), 20);
  // The bitmap itself has shrunk to the 20 kept pixels, so the margin has to return to 0; a left
  // crop of 80 would otherwise lie outside the new picture.
  EXPECT_EQ(e->crop_l, 0);
  EXPECT_EQ(w.Field("imgCW")->Value(), 20);
}

TEST_F(ComposeObjects, AnnotationKeepsItsRelativeScaleAfterItsWindow) {
  TFormCompose& w = Open();
  rCapEntry* e = Add(CAP_ANNOT, 100, 40);
  e->tool_annot = std::make_unique<rTAnnotAttr>();
  e->text = "A longer text than before";
  // The corrections are absolute amounts added to the size: (100 + 50) / 100 is 1.5 and (40 - 10)
  // / 40 is 0.75. A new layout changes the size, so the corrections must be recomputed for these
  // ratios to survive.
  e->dcrr_dx = 50;   // 1.5 wide
  e->dcrr_dy = -10;  // 0.75 high
  w.Canvas()->Select(e, nullptr);
  std::vector<std::string> ran;
  // Stands in for the user: nothing is shown, the window's class name is noted and the window
  // counts as confirmed.
  TFormCompose::SetDialogRunner([&](QDialog& dialog) {
    ran.push_back(dialog.metaObject()->className());
    return int32_t(QDialog::Accepted);
  });
  w.Command("Properties1")->trigger();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_NE(e->dims_dx, 100);  // laid out anew
  EXPECT_NEAR((e->dims_dx + e->dcrr_dx) / e->dims_dx, 1.5, 1e-9);
  EXPECT_NEAR((e->dims_dy + e->dcrr_dy) / e->dims_dy, 0.75, 1e-9);
  // The box is rounded to the nearest pixel here, not cut off as in Add.
  EXPECT_EQ(e->cbox_r, int32_t(std::nearbyint(e->dims_dx)));
}

TEST_F(ComposeObjects, ShadowWindowLeavesNoShadowWhenCancelledOrNone) {
  struct rCase {
    const char* name;
    int32_t result;
    uint8_t type;  // the kind the window leaves
    bool shadow;
  };
  const rCase cases[] = {
      {"cancelled", QDialog::Rejected, 1, false},
      {"confirmed with none", QDialog::Accepted, 0, false},
      {"confirmed with a drop shadow", QDialog::Accepted, 1, true},
  };
  TFormCompose& w = Open();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new picture for each case, so a shadow left by one case cannot decide the next.
    rCapEntry* e = AddPicture(10, 10);
    w.Canvas()->Select(e, nullptr);
    TFormCompose::SetDialogRunner([&](QDialog&) {
      // The entry may already carry a shadow record while the window runs. The cancelled case
      // gives it type 1 as well, so its removal must come from the result and not from the type.
      if (e->shadow) e->shadow->shd_type = c.type;  // what Apply would store
      return c.result;
    });
    w.Properties1Click();
    EXPECT_EQ(bool(e->shadow), c.shadow);
  }
}

TEST_F(ComposeObjects, ShellOpenTakesWebAndMailAddressesAndTheOfferedFile) {
  TFormCompose& w = Open();
  std::vector<std::string> opened;
  // The recorder keeps a real browser or mail program from starting. The setter hands back the
  // former opener, which is restored below before the list the recorder refers to goes out of
  // scope.
  const tLinkOpener before = link_opener_set([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(w.ShellOpen("https://example.org/a"));
  EXPECT_TRUE(w.ShellOpen("mailto:someone@example.org"));
  // The plain path is accepted as it equals the offered file in the second argument, and it
  // reaches the opener as a file URL.
  EXPECT_TRUE(w.ShellOpen("/tmp/out.png", "/tmp/out.png"));
  link_opener_set(before);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "mailto:someone@example.org",
                                              "file:///tmp/out.png"}));
}

}  // namespace
