// The image page and its crop dialog offscreen over the recording host: Auto Fit as a table
// and on the page (no picture, a box without width), a load resetting the margins and a
// failed one keeping them, Align on the clip path's bounds, the web address and the web
// camera switch; the crop rules (frame text, drags, keypad steps) and the dialog's Apply,
// Crop, "Nothing to Crop" and an element without a picture.
#include <QCheckBox>
#include <QApplication>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/pages/edit_obj_image.h"
#include "designer/pages/form_edit_crop.h"
#include "elements/kinds/com_skins_image.h"
#include "framework/raster/zef_bitmaps.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"

namespace {

using page_test::leave;
using page_test::press_key;
using page_test::type_text;

cBitmap* picture(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t x, int32_t y) {
           return 0xFF000000u | uint32_t(x % 256) << 16 | uint32_t(y % 256) << 8;
         })
      .release();
}

// ---- the rules ----

TEST(ImageRules, AutoFitMargins) {
  struct Row {
    const char* name;
    int32_t bw, bh;
    double ew, eh;
    bool answers;
    rCropMargins margins;
  } rows[] = {
      {"a wide picture in a square", 400, 200, 100, 100, true, {100, 0, 100, 0}},
      {"a wide picture in a wider box", 400, 200, 200, 50, true, {0, 50, 0, 50}},
      {"its own proportions", 400, 200, 40, 20, true, {0, 0, 0, 0}},
      {"its own size", 400, 200, 400, 200, true, {0, 0, 0, 0}},
      // (3 - 2) / 2 = 0.5 rounds to even: 0; (5 - 2) / 2 = 1.5 rounds to 2.
      {"a half rounds to even (down)", 3, 1, 2, 1, true, {0, 0, 0, 0}},
      {"a half rounds to even (up)", 5, 1, 2, 1, true, {2, 0, 2, 0}},
      {"width 0", 400, 200, 0, 100, false, {1, 2, 3, 4}},
      {"height below 0", 400, 200, 100, -5, false, {1, 2, 3, 4}},
      {"no picture", 0, 0, 100, 100, false, {1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    rCropMargins margins{1, 2, 3, 4};
    EXPECT_EQ(auto_fit_margins(row.bw, row.bh, row.ew, row.eh, margins), row.answers) << row.name;
    EXPECT_EQ(margins, row.margins) << row.name;
  }
}

TEST(CropRules, FrameTextAndMargins) {
  const rCropFrame frame = crop_frame_of({10, 20, 30, 40}, 200, 100);
  EXPECT_EQ(frame, (rCropFrame{10, 20, 170, 60}));
  EXPECT_EQ(crop_frame_text(frame), "Cropping (10,20,170,60) px [160 x 40 px]");
  EXPECT_EQ(crop_margins_of(frame, 200, 100), (rCropMargins{10, 20, 30, 40}));
}

TEST(CropRules, Layout) {
  // A 200 x 100 source in a 250 x 250 control: 220 wide, so 110 high, centred in 180.
  const rCropLayout wide = crop_layout(250, 250, 200, 100);
  EXPECT_DOUBLE_EQ(wide.scale, 1.1);
  EXPECT_NEAR(wide.left, 15, 1e-9);
  EXPECT_NEAR(wide.top, 35 + (180 - 110) / 2.0, 1e-9);
  // Tall: the height limits it.
  const rCropLayout tall = crop_layout(250, 250, 100, 360);
  EXPECT_DOUBLE_EQ(tall.scale, 0.5);
  EXPECT_NEAR(tall.left, 15 + (220 - 50) / 2.0, 1e-9);
  EXPECT_NEAR(tall.top, 35, 1e-9);
  EXPECT_EQ(crop_layout(250, 250, 0, 100).scale, 0);
  EXPECT_EQ(crop_layout(20, 60, 100, 100).scale, 0);
}

TEST(CropRules, Drags) {
  const rCropFrame at{10, 20, 170, 60};
  const double aspect = crop_aspect(at);  // 40 / 160
  struct Row {
    const char* name;
    uint8_t handle;
    double dx, dy;
    rCropFrame expected;
  } rows[] = {
      {"right edge out", CROP_RIGHT, 500, 3, {10, 20, 200, 60}},
      {"right edge left of x1", CROP_RIGHT, -400, 0, {10, 20, 10, 60}},
      {"right edge by 2.5, half to even", CROP_RIGHT, 2.5, 0, {10, 20, 172, 60}},
      {"right edge by 3.5, half to even", CROP_RIGHT, 3.5, 0, {10, 20, 174, 60}},
      {"bottom edge out", CROP_BOTTOM, 9, 300, {10, 20, 170, 100}},
      {"bottom edge above y1", CROP_BOTTOM, 0, -300, {10, 20, 170, 20}},
      {"corner in proportion", CROP_CORNER, 20, 0, {10, 20, 190, 65}},
      // 190 x 0.25 = 47.5 rounds to even: 48.
      {"corner stops at the width", CROP_CORNER, 100, 0, {10, 20, 200, 68}},
      {"corner whose y leaves the picture stays", CROP_CORNER, 0, 0, {10, 20, 170, 60}},
      {"body against the right and bottom", CROP_BODY, 300, 300, {40, 60, 200, 100}},
      {"body against the left and top", CROP_BODY, -300, -300, {0, 0, 160, 40}},
      {"none", CROP_NONE, 5, 5, {10, 20, 170, 60}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(crop_drag(row.handle, at, 200, 100, aspect, row.dx, row.dy), row.expected) << row.name;
  // A tall frame's corner: y would pass the bottom, so nothing moves.
  EXPECT_EQ(crop_drag(CROP_CORNER, {0, 0, 50, 90}, 200, 100, 90.0 / 50, 10, 0), (rCropFrame{0, 0, 50, 90}));
  EXPECT_DOUBLE_EQ(crop_aspect({5, 5, 5, 50}), 1.0);
}

TEST(CropRules, KeypadSteps) {
  const rCropFrame at{10, 20, 170, 60};
  struct Row {
    const char* name;
    uint8_t handle;
    int32_t step;
    rCropFrame expected;
  } rows[] = {
      // The picture's proportions: 100 / 200 of a pixel, rounded half to even, is 0 (+1) ...
      {"corner plus", CROP_CORNER, 1, {10, 20, 171, 60}},
      {"right minus", CROP_RIGHT, -1, {10, 20, 169, 60}},
      {"bottom plus", CROP_BOTTOM, 1, {10, 20, 170, 61}},
      {"body does not step", CROP_BODY, 1, {10, 20, 170, 60}},
      {"none", CROP_NONE, 1, {10, 20, 170, 60}},
  };
  for (const Row& row : rows) EXPECT_EQ(crop_step(row.handle, at, 200, 100, row.step), row.expected) << row.name;
  // ... and for a picture taller than wide the corner's y moves by the rounded ratio.
  EXPECT_EQ(crop_step(CROP_CORNER, {0, 0, 10, 10}, 100, 300, 1), (rCropFrame{0, 0, 11, 13}));
  EXPECT_EQ(crop_step(CROP_CORNER, {0, 0, 100, 300}, 100, 300, 1), (rCropFrame{0, 0, 100, 300}));
  EXPECT_EQ(crop_step(CROP_RIGHT, {0, 0, 200, 100}, 200, 100, 1), (rCropFrame{0, 0, 200, 100}));
}

TEST(CropRules, Distortion) {
  const rCropDistortion same = crop_distortion({0, 0, 160, 40}, 160, 40);
  EXPECT_DOUBLE_EQ(same.x, 1);
  EXPECT_DOUBLE_EQ(same.y, 1);
  const rCropDistortion wide = crop_distortion({0, 0, 160, 40}, 100, 100);
  EXPECT_DOUBLE_EQ(wide.x, 1);
  EXPECT_DOUBLE_EQ(wide.y, 0.25);
  const rCropDistortion tall = crop_distortion({0, 0, 40, 160}, 100, 100);
  EXPECT_DOUBLE_EQ(tall.x, 0.25);
  EXPECT_DOUBLE_EQ(tall.y, 1);
  // An empty frame divides by nothing: its ratio counts as 0.
  const rCropDistortion empty = crop_distortion({0, 0, 0, 0}, 100, 100);
  EXPECT_DOUBLE_EQ(empty.x, 0);
  EXPECT_DOUBLE_EQ(empty.y, 1);
}

// ---- the page ----

struct ImagePage : page_test::PageOnEntry {
  TEditObjImage& OpenImage(const std::string& properties, const std::string& before = "") {
    return Open<TEditObjImage>(before + "~{draw_image <entry;name=me;" + properties + ">}");
  }
  rObjImage& Image() { return *image_of_entry(entry); }
  // The element's picture (its margins then 0), and margins after it.
  void Give(int32_t width, int32_t height, rCropMargins margins = {}) {
    ASSERT_TRUE(Image().SetBitmap(picture(width, height)));
    image_set_margins(Image(), margins);
  }
  std::string WritePng(const char* name, int32_t width, int32_t height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const std::string path = dir / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }
  zef_test::TempDir dir;
};

TEST_F(ImagePage, AutoFitOnTheElement) {
  auto& page = OpenImage("x=0;y=0;width=100;height=100;angle=0");
  // No picture: nothing.
  page.AutoFitClicked();
  EXPECT_EQ(host.Calls(), "");

  Give(400, 200, {1, 2, 3, 4});
  page.AutoFitClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(image_margins(Image()), (rCropMargins{100, 0, 100, 0}));
  // Fitted already: nobody told.
  page.AutoFitClicked();
  EXPECT_EQ(host.Calls(), "");

  // A box without width keeps the margins and tells nobody.
  Field("valX2").ShowText("0");
  Field("valX2").OnApply(Field("valX2"));
  host.Calls();
  page.AutoFitClicked();
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(image_margins(Image()), (rCropMargins{100, 0, 100, 0}));
}

TEST_F(ImagePage, LoadResetsTheMarginsAndAFailureKeepsThem) {
  auto& page = OpenImage("x=0;y=0;width=100;height=100;angle=0;cx1=5;cy1=6;cx2=7;cy2=8");
  host.chosen_file = WritePng("shot.png", 40, 30);
  ::chmod(host.chosen_file.c_str(), 0444);
  page.LoadClicked();
  EXPECT_EQ(host.Calls(), "ask Load Image; wait     Loading Image ... ; changed me");
  ASSERT_NE(Image().Bitmap(), nullptr);
  EXPECT_EQ(Image().Bitmap()->Width(), 40);
  EXPECT_EQ(image_margins(Image()), rCropMargins{});
  EXPECT_EQ(host.settings.path_bimg, dir.path().string() + "/");

  image_set_margins(Image(), {1, 1, 1, 1});
  const cBitmap* loaded = Image().Bitmap();
  for (const char* name : {"broken.png", "missing.png"}) {
    if (std::string(name) == "broken.png") {
      std::ofstream(dir / name) << "\x89PNG not really";
    }
    host.chosen_file = dir / name;
    page.LoadClicked();
    EXPECT_EQ(host.Calls(), "ask Load Image; wait     Loading Image ... ; message Can't Load") << name;
    EXPECT_EQ(Image().Bitmap(), loaded) << name;
    EXPECT_EQ(image_margins(Image()), (rCropMargins{1, 1, 1, 1})) << name;
  }

  page.DiscardClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(Image().Bitmap(), nullptr);
}

TEST_F(ImagePage, AlignOnTheClipPathsBounds) {
  const std::string path =
      "~[draw_path <entry;name=\"tri\">]~{moveto <x=20;y=30>}~{lineto <x=120;y=30>}~{lineto <x=20;y=80>}~{close}~]";
  auto& page = OpenImage("x=0;y=0;width=10;height=10;angle=15;clip=\"tri\"", path);
  ASSERT_NE(Image().Clip(), nullptr);
  EXPECT_TRUE(page.BtnAlign()->isEnabled());
  page.AlignClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_DOUBLE_EQ(Image().X(), 20);
  EXPECT_DOUBLE_EQ(Image().Y(), 30);
  EXPECT_DOUBLE_EQ(Image().Width(), 100);
  EXPECT_DOUBLE_EQ(Image().Height(), 50);
  EXPECT_DOUBLE_EQ(Image().Angle(), 0);
  EXPECT_EQ(Field("valCR").Text(), "0");
  // On the bounds already: nothing, nobody told.
  page.AlignClicked();
  EXPECT_EQ(host.Calls(), "");

  // Without a clip the button is off and does nothing.
  auto& plain = OpenImage("x=0;y=0;width=10;height=10;angle=0", path);
  EXPECT_FALSE(plain.BtnAlign()->isEnabled());
  plain.AlignClicked();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(ImagePage, TheWebAddressAndTheCameraSwitch) {
  auto& page = OpenImage("x=0;y=0;width=10;height=10;angle=0;webimg=no;link=\"http://127.0.0.1:9/a.jpg\"");
  EXPECT_TRUE(page.BtnLoad()->isVisibleTo(&page));
  page.IndCR()->click();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(Image().webimg, 1);
  EXPECT_FALSE(page.BtnLoad()->isVisibleTo(&page));

  // Leaving the address unchanged starts nothing; Enter always starts a new loader.
  const TURLImageTimer* before = Image().Loader();
  leave(page.WebURL());
  EXPECT_EQ(Image().Loader(), before);
  EXPECT_EQ(host.Calls(), "");
  press_key(page.WebURL(), Qt::Key_Return);
  const TURLImageTimer* first = Image().Loader();
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, before);
  EXPECT_EQ(host.Calls(), "changed -");
  press_key(page.WebURL(), Qt::Key_Return);
  EXPECT_NE(Image().Loader(), nullptr);
  EXPECT_EQ(host.Calls(), "changed -");
  // A changed address applies on leaving.
  type_text(page.WebURL(), "http://127.0.0.1:9/b.jpg");
  leave(page.WebURL());
  EXPECT_EQ(Image().link, "http://127.0.0.1:9/b.jpg");
  EXPECT_EQ(host.Calls(), "changed -");

  page.IndCR()->click();
  EXPECT_TRUE(page.BtnLoad()->isVisibleTo(&page));
}

// ---- the crop dialog ----

struct CropDialog : ImagePage {};

TEST_F(CropDialog, TheFrameFromTheMarginsAndApply) {
  OpenImage("x=0;y=0;width=100;height=100;angle=0");
  Give(200, 100, {10, 20, 30, 40});
  TFormEditCrop crop(nullptr, false, *page);
  EXPECT_EQ(crop_frame_text(crop.CropScene().Frame()), "Cropping (10,20,170,60) px [160 x 40 px]");
  crop.show();
  EXPECT_TRUE(crop.DoCrop()->isVisible());
  EXPECT_TRUE(crop.CropSize()->isVisible());
  crop.CropSize()->setChecked(true);
  crop.ApplyClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(image_margins(Image()), (rCropMargins{10, 20, 30, 40}));
  EXPECT_DOUBLE_EQ(Image().Width(), 160);
  EXPECT_DOUBLE_EQ(Image().Height(), 40);
  EXPECT_EQ(Field("valX2").Text(), "160");
  EXPECT_FALSE(crop.isVisible());
  EXPECT_EQ(crop.result(), QDialog::Accepted);
  // Where it stood is kept for the next time.
  EXPECT_EQ(host.settings.dlg_crop_x, crop.x());
}

TEST_F(CropDialog, KeypadPlusOnTheCornerAndEscape) {
  OpenImage("x=0;y=0;width=100;height=100;angle=0");
  Give(100, 300, {0, 0, 90, 290});
  TFormEditCrop crop(nullptr, true, *page);
  crop.show();
  EXPECT_FALSE(crop.CropSize()->isVisible());
  crop.CropScene().SetActiveHandle(CROP_CORNER);
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "+");
  QApplication::sendEvent(crop.CropControl(), &plus);
  EXPECT_EQ(crop.CropScene().Frame(), (rCropFrame{0, 0, 11, 13}));
  // The plus of the main keyboard is no step.
  QKeyEvent main_plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
  QApplication::sendEvent(crop.CropControl(), &main_plus);
  EXPECT_EQ(crop.CropScene().Frame(), (rCropFrame{0, 0, 11, 13}));
  press_key(&crop, Qt::Key_Escape);
  EXPECT_EQ(crop.result(), QDialog::Rejected);
  EXPECT_EQ(image_margins(Image()), (rCropMargins{0, 0, 90, 290}));
  EXPECT_EQ(host.Calls(), "");
}

// A drag whose grab is lost (a focus-out, an ungrab) ends where the press found the frame.
TEST_F(CropDialog, ALostGrabDropsTheDrag) {
  OpenImage("x=0;y=0;width=100;height=100;angle=0");
  Give(200, 100, {10, 20, 30, 40});
  TFormEditCrop crop(nullptr, false, *page);
  crop.show();
  (void)crop.grab();  // the scene drawn: its handles placed
  TCropControl* control = crop.CropControl();
  for (QEvent::Type loss : {QEvent::UngrabMouse, QEvent::FocusOut}) {
    const QPointF from = crop.CropScene().HandlePoint(CROP_RIGHT);
    QMouseEvent press(QEvent::MouseButtonPress, from, control->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    ASSERT_TRUE(control->Dragging());
    const QPointF to = from - QPointF(30, 0);
    QMouseEvent move(QEvent::MouseMove, to, control->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
    EXPECT_LT(crop.CropScene().Frame().x2, 170);
    if (loss == QEvent::FocusOut) {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(control, &out);
    } else {
      QEvent ungrab(loss);
      QApplication::sendEvent(control, &ungrab);
    }
    EXPECT_FALSE(control->Dragging());
    EXPECT_EQ(crop.CropScene().Frame(), (rCropFrame{10, 20, 170, 60}));
    EXPECT_EQ(crop.CropScene().ActiveHandle(), CROP_RIGHT);
  }
}

TEST_F(CropDialog, CropCutsThePictureOrRemovesIt) {
  OpenImage("x=0;y=0;width=100;height=100;angle=0");
  Give(200, 100);
  {
    TFormEditCrop whole(nullptr, false, *page);
    whole.CropClicked();
    EXPECT_EQ(host.Calls(), "message Nothing to Crop");
  }
  Give(200, 100, {10, 20, 30, 40});
  {
    TFormEditCrop crop(nullptr, false, *page);
    host.message_result = DLG_RESULT_NO;
    crop.CropClicked();
    EXPECT_EQ(host.Calls(), "message Crop Image ?");
    EXPECT_EQ(Image().Bitmap()->Width(), 200);

    host.message_result = DLG_RESULT_YES;
    crop.CropSize()->setChecked(true);
    crop.CropClicked();
    EXPECT_EQ(host.Calls(), "message Crop Image ?; changed me");
    ASSERT_NE(Image().Bitmap(), nullptr);
    EXPECT_EQ(Image().Bitmap()->Width(), 160);
    EXPECT_EQ(Image().Bitmap()->Height(), 40);
    EXPECT_EQ(image_margins(Image()), rCropMargins{});
    EXPECT_DOUBLE_EQ(Image().Width(), 160);
  }
  // A frame of zero width leaves no picture.
  {
    TFormEditCrop crop(nullptr, false, *page);
    crop.CropScene().SetFrame({20, 0, 20, 40});
    crop.CropClicked();
    EXPECT_EQ(host.Calls(), "message Crop Image ?; changed me");
    EXPECT_EQ(Image().Bitmap(), nullptr);
  }
}

// At the dialog's first size the panels' captions stay whole: no ink of a caption within 5
// pixels of its panel's sides (inside the panels' frames), the frame's closing "]" and the
// distortion's last figure included.
TEST_F(CropDialog, ThePanelsCaptionsAreWholeAtTheFirstSize) {
  OpenImage("x=0;y=0;width=100;height=100;angle=0");
  Give(150, 100, {50, 0, 0, 0});
  TFormEditCrop crop(nullptr, false, *page);
  crop.show();
  QApplication::processEvents();
  ASSERT_EQ(crop_frame_text(crop.CropScene().Frame()), "Cropping (50,0,150,100) px [100 x 100 px]");
  struct rPanel {
    const char* name;
    QWidget* control;
    bool caption_at_top;
    int32_t ink_below;  // a pixel with less red is a caption's
  };
  for (const rPanel& panel :
       {rPanel{"crop", crop.CropControl(), true, 200}, rPanel{"preview", crop.PreviewControl(), false, 100}}) {
    SCOPED_TRACE(panel.name);
    const QImage shot = panel.control->grab().toImage();
    ASSERT_GT(shot.width(), 200);
    ASSERT_LT(shot.width(), 300) << "the panels as the dialog first shows them";
    const int32_t h = shot.height();
    const int32_t y1 = panel.caption_at_top ? 6 : h - 30, y2 = panel.caption_at_top ? 30 : h - 6;
    int32_t inked = 0, at_sides = 0;
    for (int32_t y = y1; y < y2; ++y)
      for (int32_t x = 2; x < shot.width() - 2; ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The crop's grey text on white; the preview's black text on its grey and white checks.
        if (c.red() >= panel.ink_below) continue;
        ++inked;
        if (x < 5 || x >= shot.width() - 5) ++at_sides;
      }
    EXPECT_GT(inked, 50) << "a caption is drawn";
    EXPECT_EQ(at_sides, 0);
  }
}

TEST_F(CropDialog, WithoutAPictureTheBoxIsTheSource) {
  OpenImage("x=0;y=0;width=120.7;height=80;angle=0");
  TFormEditCrop crop(nullptr, false, *page);
  crop.show();
  EXPECT_EQ(crop.CropScene().SourceWidth(), 120);
  EXPECT_EQ(crop.CropScene().SourceHeight(), 80);
  EXPECT_FALSE(crop.DoCrop()->isVisible());
  crop.CropScene().SetFrame({5, 5, 100, 70});
  crop.ApplyClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(image_margins(Image()), (rCropMargins{5, 5, 20, 10}));
}

}  // namespace
