// Menu images, the painter of owner-drawn menu items and icons, and key names.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_menus.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_colors.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"

namespace {

using qln_test::pixel_at;

constexpr uint32_t kBack = 0xFFFFFFFFu;

// A folder of solid-colour PNG pictures and a list of them: 0 the check mark (red), 5 in
// variant 0 (blue) and variant 1 (green) of 6, 7 a file that is not there, 8 not a PNG.
struct rImagesFixture {
  rImagesFixture() {
    Write("check.png", 0xFF0000);
    Write("blue.png", 0x0000FF);
    Write("green.png", 0x00FF00);
    std::ofstream(dir / "broken.png") << "not a picture";
    images.Add(cnMenuImageCheck, dir / "check.png", 0);
    images.Add(5, dir / "blue.png", 0);
    images.Add(6, dir / "blue.png", 0);
    images.Add(6, dir / "green.png", 1);
    images.Add(7, dir / "missing.png", 0);
    images.Add(8, dir / "broken.png", 0);
  }
  void Write(const std::string& name, uint32_t rgb) {
    cImagePNG png;
    auto image = zef_test::image_of(23, 23, bmf_24RGB, [rgb](int32_t, int32_t) { return 0xFF000000u | rgb; });
    const std::vector<uint8_t> bytes = zef_test::saved_bytes(png, *image);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Pixels of the buffer within the image column whose colour is near rgb.
  static int32_t Count(cBitmap* b, uint32_t rgb, int32_t x1 = 0, int32_t x2 = 40) {
    int32_t n = 0;
    for (int32_t y = 0; y < b->Height(); ++y)
      for (int32_t x = x1; x < x2 && x < b->Width(); ++x) n += (pixel_at(b, x, y) & 0xFFFFFF) == rgb;
    return n;
  }

  zef_test::TempDir dir;
  cMenuImages images;
};

}  // namespace

TEST(MenuImages, GetFallsBackToAnyVariantAndSkipsBrokenImages) {
  rImagesFixture f;
  struct Case {
    int32_t id;
    uint8_t variant;
    bool found;
    uint8_t found_variant;
  } cases[] = {
      {5, 0, true, 0}, {5, 1, true, 0},  // no variant 1: variant 0
      {6, 1, true, 1}, {6, 0, true, 0},  {7, 0, false, 0},  // missing file
      {8, 0, false, 0},                                      // not a picture
      {9, 0, false, 0},                                      // no such item
  };
  for (const Case& c : cases) {
    rMenuImage* item = f.images.Get(c.id, c.variant);
    EXPECT_EQ(item != nullptr, c.found) << c.id << "/" << int(c.variant);
    if (item != nullptr) {
      EXPECT_EQ(item->variant, c.found_variant) << c.id;
    }
  }
  // Loaded once: the same image object next time.
  const cImage* first = f.images.Get(5, 0)->image.get();
  EXPECT_EQ(f.images.Get(5, 0)->image.get(), first);
  // A failed load is tried again: the file appears, the next call finds it.
  f.Write("missing.png", 0x00FF00);
  EXPECT_NE(f.images.Get(7, 0), nullptr);
}

TEST(MenuPainter, ItemSizes) {
  struct Case {
    double text_w, text_h;
    bool list;
    int32_t w, h;
  } cases[] = {
      {50, 16, true, 111, 30}, {50, 16, false, 111, 30}, {50, 8, true, 111, 25},
      {50, 8, false, 111, 22}, {49.6, 7.4, false, 111, 21}, {0, 0, true, 61, 25},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    menu_item_size(c.text_w, c.text_h, c.list, w, h);
    EXPECT_EQ(w, c.w) << c.text_w << " x " << c.text_h << " " << c.list;
    EXPECT_EQ(h, c.h) << c.text_w << " x " << c.text_h << " " << c.list;
  }
  // The painter measures with its own font: a longer caption is wider, never lower than 25
  // with a list.
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  painter.MeasureMenuItem({"Open", 5}, w1, h1);
  painter.MeasureMenuItem({"Open a much longer caption", 5}, w2, h2);
  EXPECT_GT(w1, 61);
  EXPECT_GT(w2, w1);
  EXPECT_GE(h1, 25);
}

TEST(MenuPainter, ImagesOfItems) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  struct Case {
    const char* name;
    rMenuItemInfo item;
    int32_t red, blue, green;  // whether each colour shows in the image column
    bool circle;
  } cases[] = {
      {"image 0 unchecked: the circle", {"Grid", 0, false}, 0, 0, 0, true},
      {"image 0 checked: the mark", {"Grid", 0, true}, 1, 0, 0, false},
      {"image 5", {"Save", 5}, 0, 1, 0, false},
      {"default item asks variant 1", {"Save", 6, false, true, true}, 0, 0, 1, false},
      {"default item falls back to variant 0", {"Save", 5, false, true, true}, 0, 1, 0, false},
      {"a missing image: the item without it", {"Lost", 7}, 0, 0, 0, false},
      {"a broken image: the item without it", {"Broken", 8}, 0, 0, 0, false},
      {"image number in the low 16 bits", {"High", 0x10005}, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    cBitmap* b = painter.DrawMenuItem(c.item, kBack, false, 150, 30);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(rImagesFixture::Count(b, 0xFF0000) > 0, c.red != 0) << c.name;
    EXPECT_EQ(rImagesFixture::Count(b, 0x0000FF) > 0, c.blue != 0) << c.name;
    EXPECT_EQ(rImagesFixture::Count(b, 0x00FF00) > 0, c.green != 0) << c.name;
    // The circle's left edge at 15.5: grey there, white in its middle.
    const uint32_t edge = pixel_at(b, 15, 15) & 0xFFFFFF;
    const bool grey = (edge & 0xFF) == (edge >> 8 & 0xFF) && (edge & 0xFF) == (edge >> 16 & 0xFF);
    EXPECT_EQ(edge != 0xFFFFFF && grey, c.circle) << c.name;
    if (c.circle) {
      EXPECT_EQ(pixel_at(b, 19, 15) & 0xFFFFFF, 0xFFFFFFu) << c.name;
    }
    EXPECT_EQ(painter.last_image_variant, c.item.is_default ? 1 : 0) << c.name;
  }
}

TEST(MenuPainter, DefaultItemIsBoldAndDisabledIsLight) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  const auto ink = [](cBitmap* b, int32_t& darkest) {
    int32_t n = 0;
    darkest = 255;
    for (int32_t y = 0; y < b->Height(); ++y)
      for (int32_t x = 41; x < b->Width(); ++x) {
        const int32_t g = int32_t(pixel_at(b, x, y) >> 8 & 0xFF);
        n += g < 128;
        darkest = std::min(darkest, g);
      }
    return n;
  };
  int32_t dark_regular = 0, dark_bold = 0, dark_disabled = 0;
  const int32_t regular = ink(painter.DrawMenuItem({"Settings", -1}, kBack, false, 160, 30), dark_regular);
  const int32_t bold = ink(painter.DrawMenuItem({"Settings", -1, false, true, true}, kBack, false, 160, 30), dark_bold);
  EXPECT_GT(bold, regular);
  ink(painter.DrawMenuItem({"Settings", 5, false, false}, kBack, false, 160, 30), dark_disabled);
  EXPECT_LT(dark_regular, 40);
  EXPECT_GT(dark_disabled, 150) << "lightened by 190";
  // The disabled image is lightened too: no pure blue left.
  EXPECT_EQ(rImagesFixture::Count(painter.DrawMenuItem({"S", 5, false, false}, kBack, false, 160, 30), 0x0000FF), 0);
}

TEST(MenuPainter, OneBufferPerItemSize) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  cBitmap* a = painter.DrawMenuItem({"One", 5}, kBack, false, 120, 25);
  cBitmap* b = painter.DrawMenuItem({"Two", 5}, kBack, true, 120, 25);
  EXPECT_EQ(a, b);
  EXPECT_EQ(painter.BufferCount(), 1);
  cBitmap* c = painter.DrawMenuItem({"Three", 5}, kBack, false, 120, 30);
  EXPECT_NE(c, a);
  EXPECT_EQ(painter.BufferCount(), 2);
  // Measuring uses a 10 x 10 buffer of its own, kept as well.
  int32_t w = 0, h = 0;
  painter.MeasureMenuItem({"x", 5}, w, h);
  EXPECT_EQ(painter.BufferCount(), 3);
  painter.ClearBuffers();
  EXPECT_EQ(painter.BufferCount(), 0);
  EXPECT_NE(painter.DrawMenuItem({"Again", 5}, kBack, false, 120, 25), nullptr);
  EXPECT_EQ(painter.GetBuffer(0, 10), nullptr);
}

TEST(MenuPainter, SelectionAndColoursAfterASkinChange) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  const uint32_t saved1 = gUIColorHighlight1, saved2 = gUIColorHighlight2;
  gUIColorHighlight1 = gUIColorHighlight2 = 0xFF0000C0u;
  cBitmap* b = painter.DrawMenuItem({"Pick", -1}, kBack, true, 120, 30);
  // The lower half is the selection gradient alone.
  EXPECT_EQ(pixel_at(b, 100, 28) & 0xFFFFFF, 0x0000C0u);
  EXPECT_NE(pixel_at(b, 100, 2) & 0xFFFFFF, 0x0000C0u) << "the gloss over the upper half";
  // The gradient is kept until ResetColors.
  gUIColorHighlight1 = gUIColorHighlight2 = 0xFF00C000u;
  b = painter.DrawMenuItem({"Pick", -1}, kBack, true, 120, 30);
  EXPECT_EQ(pixel_at(b, 100, 28) & 0xFFFFFF, 0x0000C0u);
  painter.ResetColors();
  b = painter.DrawMenuItem({"Pick", -1}, kBack, true, 120, 30);
  EXPECT_EQ(pixel_at(b, 100, 28) & 0xFFFFFF, 0x00C000u);
  gUIColorHighlight1 = saved1;
  gUIColorHighlight2 = saved2;
}

TEST(MenuIcons, DrawImageStretchesOverTheBackground) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  cBitmap* b = painter.DrawImage(5, false, 16, 16);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel_at(b, 8, 8) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixel_at(b, 3, 12) & 0xFFFFFF, 0x0000FFu);
  b = painter.DrawImage(5, true, 16, 16);
  EXPECT_NE(pixel_at(b, 8, 8) & 0xFFFFFF, 0x0000FFu) << "disabled: lightened";
  // A missing image leaves what was below.
  auto below = platform_bitmap_create(px32BGRA, 16, 16);
  bitmap_fill(below.get(), 0xFF123456u);
  b = painter.DrawImage(7, false, 16, 16, below.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pixel_at(b, 8, 8) & 0xFFFFFF, 0x123456u);
}

TEST(KeyNames, DescribeAndFind) {
  struct Case {
    uint8_t alt, ctrl, shift, win;
    const char* key;
    const char* text;
  } cases[] = {
      {0, 1, 1, 0, "F9", "Ctrl+Shift+F9"}, {0, 0, 0, 0, "Space", "Space"},
      {1, 1, 1, 1, "A", "Alt+Ctrl+Shift+Super+A"}, {1, 0, 0, 1, "Print", "Alt+Super+Print"},
  };
  for (const Case& c : cases) {
    rHotKey key;
    key.alt = c.alt;
    key.ctrl = c.ctrl;
    key.shift = c.shift;
    key.win_key = c.win;
    std::string text = "old";
    cHotKeys::Describe(key, c.key, text);
    EXPECT_EQ(text, c.text);
  }
  cHotKeys keys;
  rHotKey a;
  a.id = 3;
  a.name = "first";
  keys.Add(a);
  a.name = "second";
  keys.Add(a);
  ASSERT_NE(keys.FindById(3), nullptr);
  EXPECT_EQ(keys.FindById(3)->name, "first");
  EXPECT_EQ(keys.FindById(4), nullptr);
  cVirtualKeys names;
  names.Add("F1", 112);
  names.Add("F1 again", 112);
  ASSERT_NE(names.FindByCode(112), nullptr);
  EXPECT_EQ(names.FindByCode(112)->name, "F1");
  EXPECT_EQ(names.FindByCode(113), nullptr);
}

TEST(MenuStyle, MeasuresAndDrawsPopUpItems) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  std::unique_ptr<QStyle> style(menu_style_create(&painter));
  QMenu menu;
  menu.setStyle(style.get());
  QAction* open = menu.addAction("Open");
  QAction* grid = menu.addAction("Grid");
  grid->setCheckable(true);
  grid->setChecked(true);
  menu_action_set_image(open, 5);
  menu_action_set_image(grid, cnMenuImageCheck);
  menu.setDefaultAction(open);
  EXPECT_EQ(menu_action_image(open), 5);
  EXPECT_EQ(menu_action_image(menu.addSeparator()), -1);
  menu.ensurePolished();
  menu.adjustSize();
  int32_t w = 0, h = 0;
  painter.MeasureMenuItem({"Open", 5}, w, h);
  EXPECT_EQ(menu.actionGeometry(open).height(), h);
  menu.setActiveAction(grid);
  const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect g = menu.actionGeometry(grid), o = menu.actionGeometry(open);
  // The checked item shows the mark (red), the default item its image in variant 0 (blue).
  const auto has = [&shot](const QRect& r, QRgb rgb) {
    for (int32_t y = r.top(); y <= r.bottom(); ++y)
      for (int32_t x = r.left(); x < r.left() + 40; ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) return true;
    return false;
  };
  EXPECT_TRUE(has(g, 0xFF0000));
  EXPECT_TRUE(has(o, 0x0000FF));
  EXPECT_EQ(painter.BufferCount() >= 2, true) << "measure and item buffers";
}

TEST(MenuStyle, IconsDrawTheImage) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  const QIcon icon = menu_icon(&painter, 5);
  const QImage image = icon.pixmap(16, 16).toImage();
  EXPECT_EQ(image.pixel(8, 8) & 0xFFFFFF, 0x0000FFu);
  const QIcon missing = menu_icon(&painter, 7);
  EXPECT_EQ(qAlpha(missing.pixmap(16, 16).toImage().pixel(8, 8)), 0) << "nothing drawn";
}

// The owned items sit inside the platform's menu frame, which stays drawn around them (a menu
// against a window of the same grey keeps its edge), and an item that opens a submenu keeps
// the platform's arrow in its right margin.
TEST(MenuStyle, TheFrameAndTheSubmenuArrowStay) {
  cCustomDraw painter(nullptr);
  std::unique_ptr<QStyle> style(menu_style_create(&painter));
  QMenu menu;
  menu.setStyle(style.get());
  QAction* open = menu.addAction("Open Image ...");
  QMenu* recent = menu.addMenu("Recent Files");
  recent->addAction("first.Screenshot");
  QAction* sub = recent->menuAction();
  menu.addAction("Exit");
  menu.ensurePolished();
  menu.adjustSize();
  EXPECT_GE(style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu), 1);
  const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect o = menu.actionGeometry(open), s = menu.actionGeometry(sub);
  ASSERT_GE(o.left(), 1);
  ASSERT_GE(o.top(), 1);
  // The frame: the outermost pixels beside and above an item are not the item's background.
  const QRgb inside = shot.pixel(o.left() + 3, o.center().y());
  EXPECT_NE(shot.pixel(0, o.center().y()), inside);
  EXPECT_NE(shot.pixel(o.center().x(), 0), inside);
  EXPECT_NE(shot.pixel(shot.width() - 1, o.center().y()), inside);
  EXPECT_NE(shot.pixel(o.center().x(), shot.height() - 1), inside);
  // The arrow: dark pixels in the submenu item's right margin, none in the plain item's.
  const auto dark_in_margin = [&shot](const QRect& item) {
    int32_t dark = 0;
    for (int32_t y = item.top(); y <= item.bottom(); ++y)
      for (int32_t x = item.right() - 19; x <= item.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(dark_in_margin(s), 5);
  EXPECT_EQ(dark_in_margin(o), 0);
}

namespace {

// The capture key waits while any pop-up menu is shown: its submenus count once with it,
// and a hide without a show changes nothing.
TEST(MenuPopupTrack, RaisedWhileShown) {
  gMenuPopupActive = 0;
  QMenu menu;
  QMenu* sub = menu.addMenu(QStringLiteral("More"));
  sub->addAction(QStringLiteral("Item"));
  menu.addAction(QStringLiteral("Item"));
  menu_popup_track(&menu);
  menu_popup_track(sub);
  Q_EMIT menu.aboutToHide();
  EXPECT_EQ(gMenuPopupActive, 0);
  menu.popup(QPoint(10, 10));
  EXPECT_EQ(gMenuPopupActive, 1);
  sub->popup(QPoint(60, 10));
  EXPECT_EQ(gMenuPopupActive, 2);
  Q_EMIT menu.aboutToShow();
  EXPECT_EQ(gMenuPopupActive, 2);
  sub->hide();
  menu.hide();
  EXPECT_EQ(gMenuPopupActive, 0);
}

}  // namespace

// ---- the programs' menus: the platform's items with the painter's pictures ----

TEST(MenuCaption, OneAmpersandMarksTheMnemonicTwoShowOne) {
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"&File", "File"},
      {"Capture &Now", "Capture Now"},
      {"Help, Samples && Support Centre", "Help, Samples & Support Centre"},
      {"A &&& B", "A & B"},
      {"end&", "end"},
      {"&&", "&"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_caption_shown(c.caption), c.shown) << c.caption;
}

// The owner-drawn items measure the caption as it shows: "&&" as one "&", as wide as an
// item written with one "&" that the painter is given directly.
TEST(MenuStyle, MeasuresADoubledAmpersandAsOne) {
  cCustomDraw painter(nullptr);
  std::unique_ptr<QStyle> style(menu_style_create(&painter));
  QMenu menu;
  menu.setStyle(style.get());
  QAction* item = menu.addAction(QStringLiteral("Samples && Support"));
  menu.ensurePolished();
  menu.adjustSize();
  int32_t with = 0, h = 0, without = 0;
  painter.MeasureMenuItem({"Samples & Support"}, with, h);
  painter.MeasureMenuItem({"Samples  Support"}, without, h);
  ASSERT_NE(with, without);
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, nullptr, QSize(), &menu).width(), -1)
      << "no option: the base style's answer";
  QStyleOptionMenuItem option;
  option.initFrom(&menu);
  option.text = item->text();
  option.menuItemType = QStyleOptionMenuItem::Normal;
  EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(10, 10), &menu).width(), with);
}

TEST(MenuPictures, APictureIsTheIconAndTheCheckMarkThePlatformsCheck) {
  rImagesFixture f;
  cCustomDraw painter(&f.images);
  QMenu menu;
  QAction* open = menu.addAction(QStringLiteral("Open"));
  QAction* grid = menu.addAction(QStringLiteral("Grid"));
  QAction* lock = menu.addAction(QStringLiteral("Lock"));
  menu_action_picture(open, &painter, 5);
  menu_action_picture(grid, &painter, cnMenuImageCheck);
  lock->setCheckable(true);
  menu_action_picture(lock, &painter, 5);
  EXPECT_EQ(menu_action_image(open), 5);
  EXPECT_FALSE(open->icon().isNull());
  EXPECT_EQ(open->icon().pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF, 0x0000FFu) << "the painter's picture";
  EXPECT_TRUE(grid->isCheckable()) << "picture 0 makes the item checkable";
  EXPECT_TRUE(grid->icon().isNull()) << "and the platform draws its check";
  // A checkable item keeps its picture and shows a check over it while checked.
  const QImage off = lock->icon().pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
  const QImage on = lock->icon().pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
  EXPECT_EQ(off.pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NE(on, off);
  EXPECT_EQ(on.pixel(2, 2), off.pixel(2, 2)) << "the mark covers the lower right only";
  menu_action_picture(open, &painter, -1);
  EXPECT_TRUE(open->icon().isNull());
}

namespace {

// A picture registered as an embedded file once for the program, as the program's own are: a
// soft one with alpha (its greying, scaling and blend onto the icon's ground all show) or a
// coarse one to scale down.
void embed_picture(const std::string& name, int32_t side, uint32_t (*pixel)(int32_t, int32_t)) {
  static std::map<std::string, std::vector<uint8_t>> files;  // the registry keeps their address
  std::vector<uint8_t>& bytes = files[name];
  if (bytes.empty()) {
    cImagePNG png;
    bytes = zef_test::saved_bytes(png, *zef_test::image_of(side, side, bmf_32BGRA, pixel));
  }
  ASSERT_NE(resource_add(name, bytes.data(), int64_t(bytes.size())), nullptr) << name;
}

// The bytes of a picture as the renderer's buffers hold them (premultiplied BGRA), row after
// row.
std::vector<uint8_t> shown_bytes(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < image.height(); ++y)
    bytes.insert(bytes.end(), image.constScanLine(y), image.constScanLine(y) + int64_t(image.width()) * 4);
  return bytes;
}

}  // namespace

// Pictures of embedded files are kept once drawn, for every painter. Asked in turn, as one
// window's menus and then another's ask them, each is the renderer's picture of its own image
// byte for byte, whether drawn then or kept: the same number in two lists may name two files,
// one file may have two numbers, and greying and size make other pictures.
TEST(MenuPictures, KeptPicturesAreTheRenderersOwnByteForByte) {
  embed_picture("..\\test_menu_soft.png", 23, zef_test::smooth);
  embed_picture("..\\test_menu_coarse.png", 32, zef_test::noisy);
  rImagesFixture f;
  cMenuImages first_list, second_list;
  first_list.Add(5, "..\\test_menu_soft.png", 0);
  first_list.Add(6, "..\\test_menu_coarse.png", 0);
  first_list.Add(7, f.dir / "blue.png", 0);
  second_list.Add(5, "..\\test_menu_coarse.png", 0);
  second_list.Add(9, "..\\test_menu_soft.png", 0);
  cCustomDraw first(&first_list), second(&second_list);
  QPixmapCache::clear();
  struct rCase {
    const char* name;
    cCustomDraw* painter;
    int32_t index;
    QIcon::Mode mode;
    int32_t side;
  } cases[] = {
      {"drawn", &first, 5, QIcon::Normal, 16},
      {"kept", &first, 5, QIcon::Normal, 16},
      {"another file under the same number", &second, 5, QIcon::Normal, 16},
      {"the same file under another number", &second, 9, QIcon::Normal, 16},
      {"greyed", &second, 9, QIcon::Disabled, 16},
      {"greyed, kept", &first, 5, QIcon::Disabled, 16},
      {"under the pointer", &first, 5, QIcon::Active, 16},
      {"selected", &second, 9, QIcon::Selected, 16},
      {"another size", &first, 5, QIcon::Normal, 24},
      {"scaled down, kept from the other list", &first, 6, QIcon::Normal, 16},
      {"one pixel", &first, 6, QIcon::Normal, 1},
      {"larger than the file, greyed", &second, 5, QIcon::Disabled, 48},
      {"a file outside the embedded ones", &first, 7, QIcon::Normal, 16},
      {"the number in the low 16 bits", &first, 0x10005, QIcon::Normal, 16},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage shown = menu_icon(c.painter, c.index).pixmap(QSize(c.side, c.side), c.mode).toImage();
    cBitmap* drawn = c.painter->DrawImage(c.index, c.mode == QIcon::Disabled, c.side, c.side);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(shown.size(), QSize(c.side, c.side));
    EXPECT_EQ(shown_bytes(shown), zef_test::pixel_bytes(*drawn));
  }
}

// A checked item's mark is drawn over its picture each time: the picture is kept without it.
TEST(MenuPictures, TheCheckMarkGoesOverAKeptPicture) {
  embed_picture("..\\test_menu_soft.png", 23, zef_test::smooth);
  cMenuImages list;
  list.Add(5, "..\\test_menu_soft.png", 0);
  cCustomDraw painter(&list);
  QAction lock(QStringLiteral("Lock"));
  lock.setCheckable(true);
  menu_action_picture(&lock, &painter, 5);
  const auto shown = [&lock](QIcon::State state) {
    return lock.icon().pixmap(QSize(16, 16), QIcon::Normal, state).toImage();
  };
  QPixmapCache::clear();
  const QImage on_drawn = shown(QIcon::On);
  const QImage off = shown(QIcon::Off);
  EXPECT_NE(on_drawn, off);
  EXPECT_EQ(shown(QIcon::On), on_drawn) << "the mark over the kept picture";
  EXPECT_EQ(shown(QIcon::Off), off) << "kept without the mark";
}

TEST(MenuBarKeys, AltAloneHighlightsTheBarAndF10OpensItsFirstMenu) {
  QMainWindow window;
  auto* edit = new QLineEdit(&window);
  window.setCentralWidget(edit);
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("&Open"));
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("&About"));
  menu_bar_keys(window.menuBar());
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  qln_test::pump_until([&] { return edit->hasFocus(); }, 1000);
  const QRect first_item = window.menuBar()->actionGeometry(file->menuAction());
  const QImage before = window.menuBar()->grab(first_item).toImage();

  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QApplication::sendEvent(edit, &alt);
  QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(edit, &alt_up);
  qln_test::pump(10);
  EXPECT_EQ(QApplication::focusWidget(), window.menuBar());
  EXPECT_EQ(window.menuBar()->activeAction(), file->menuAction()) << "the first menu highlighted";
  EXPECT_NE(window.menuBar()->grab(first_item).toImage(), before) << "and it shows";
  qln_test::key_stroke(window.menuBar(), Qt::Key_Escape);
  qln_test::pump(10);

  window.activateWindow();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  qln_test::pump(10);
  qln_test::key_stroke(edit, Qt::Key_F10);
  qln_test::pump_until([&] { return file->isVisible(); }, 1000);
  EXPECT_TRUE(file->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), file);
  file->close();
}

// The selection under the Default skin, a grey one and a dark one: the band stands 3:1 from
// the menu's ground, its caption 4.5:1 from the band; the hue of the skin's highlight stays.
TEST(MenuSelection, TheBandIsSeenAndItsCaptionRead) {
  struct rCase {
    const char* name;
    uint32_t highlight, ground;
    bool hued;  // a colour whose hue must show (not a near-grey)
  };
  const rCase cases[] = {
      {"Default", color_rgb(211, 218, 237), color_rgb(0xEF, 0xEF, 0xEF), true},
      {"Default's light stop", color_rgb(252, 253, 254), color_rgb(0xEF, 0xEF, 0xEF), false},
      {"the grey pair", color_rgb(200, 200, 200), color_rgb(0xEF, 0xEF, 0xEF), false},
      {"the yellow shared highlight", color_rgb(255, 223, 131), color_rgb(0xEF, 0xEF, 0xEF), true},
      {"a dark skin", color_rgb(60, 64, 90), color_rgb(0x2B, 0x2B, 0x2B), true},
      {"already strong", color_rgb(20, 40, 160), color_rgb(0xFF, 0xFF, 0xFF), true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rMenuSelection s = menu_selection_colors(c.highlight, c.ground);
    EXPECT_GE(color_contrast(s.band, c.ground), 3.0);
    EXPECT_GE(color_contrast(s.text, s.band), 4.5);
    EXPECT_TRUE(s.text == 0xFF000000u || s.text == 0xFFFFFFFFu);
    const rHLS before = rgb_to_hsl({uint8_t(c.highlight >> 16), uint8_t(c.highlight >> 8), uint8_t(c.highlight)});
    const rHLS after = rgb_to_hsl({uint8_t(s.band >> 16), uint8_t(s.band >> 8), uint8_t(s.band)});
    if (c.hued) EXPECT_NEAR(after.hue, before.hue, 8.0);
  }
  EXPECT_EQ(menu_selection_colors(color_rgb(20, 40, 160), color_rgb(255, 255, 255)).band, color_rgb(20, 40, 160))
      << "a highlight that already stands out stays";
  // Default's band: a mid blue, far darker than the highlight it comes from.
  const uint32_t band = menu_selection_colors(color_rgb(211, 218, 237), color_rgb(0xEF, 0xEF, 0xEF)).band;
  EXPECT_GT(band & 0xFF, (band >> 16) & 0xFF) << std::hex << band;
  EXPECT_LT(color_luminance(band), 0.3);
}

TEST(MenuSelection, AWindowsMenusTakeIt) {
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
  auto* bar = new QMenuBar(&window);
  auto* menu = new QMenu(&window);
  for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(menu)}) w->setPalette(palette);
  const uint32_t kept = gUIColorHighlight2;
  gUIColorHighlight2 = color_rgb(211, 218, 237);
  menu_apply_selection(&window);
  gUIColorHighlight2 = kept;
  for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(menu)}) {
    const QColor band = w->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor text = w->palette().color(QPalette::Active, QPalette::HighlightedText);
    const uint32_t b = color_rgb(uint8_t(band.red()), uint8_t(band.green()), uint8_t(band.blue()));
    EXPECT_GE(color_contrast(b, color_rgb(0xEF, 0xEF, 0xEF)), 3.0);
    EXPECT_GE(color_contrast(color_rgb(uint8_t(text.red()), uint8_t(text.green()), uint8_t(text.blue())), b), 4.5);
  }
}
