// "Save As Image ..." offscreen, with the built-in callout tool: the picture at the canvas's
// size (twice as large at 200 %), transparent for PNG and JNG and white for JPEG and BMP, the
// crop to a focused thumbnail box (none for a box that is the whole document), the chosen
// format's extension whatever was typed, and the failures that end in "Can't Save" with the
// old image kept; then the same command from the window's canvas menu.
#include "designer/window/com_designer_image.h"

#include <QAction>
#include <QApplication>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "library/model/com_file_question.h"
#include "library/model/com_image_commands.h"
#include "tests/designer/window/com_builtin_tools.h"
#include "tests/designer/window/com_designer_boxes.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using designer_test::builtin_callout;
using tBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// Appends a thumbnail box to the tool's list; its entry.
const rDrawEntry* add_thumbnail_box(rSkinSingleRoot& root, const std::string& keys) {
  // The keys are spliced into one entry's text and parsed into the tool's existing list:
  // "x=30;y=20;dx=100;dy=80" becomes an object entry of type THUMBBOX with those four values.
  const zef_test::TreeRead read =
      zef_test::read_tree(root, *root.List(), zef_test::body("~{object <entry;type=THUMBBOX;" + keys + ">}"));
  EXPECT_TRUE(read.answer) << read.tag;
  const rDrawEntry* box = nullptr;
  // There is no early exit, so with several boxes in the list the last one wins, which is the one
  // just appended. The entry belongs to the tool's list and must not be used after the tool is
  // gone; null means no box was found.
  for (const rDrawEntry* entry = root.List()->FirstEntry(); entry; entry = entry->Next())
    if (entry->kind == DK_OBJECT && entry->role == ROLE_THUMBBOX) box = entry;
  return box;
}

rRectD layout_of(double width, double height) { return rRectD{0, 0, width, height}; }

// A written picture read back, as straight ARGB: JNG by our codec, the rest by Qt's readers.
struct rReadBack {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
  // Rows lie one after another without padding. Nothing is range-checked, so callers first make
  // sure that argb is not empty.
  uint32_t At(int32_t x, int32_t y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};
rReadBack read_back(const std::string& file) {
  rReadBack picture;
  // The length test comes first because file.size() - 4 would wrap round for a shorter name.
  if (file.size() > 4 && file.substr(file.size() - 4) == ".jng") {
    tBitmap bitmap = bitmap_load_file(file);
    // An unreadable file yields a picture of size 0 x 0 with no pixels, which is what callers test
    // for. Qt's path below ends the same way, as a null QImage stays null when converted.
    if (!bitmap) return picture;
    picture.width = bitmap->Width(), picture.height = bitmap->Height();
    // The alpha comes from its own call and takes the top byte; the mask keeps whatever the pixel
    // value carries there from mixing in.
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x)
        picture.argb.push_back(uint32_t(bitmap->GetAlpha(x, y)) << 24 | (bitmap->GetPixel(x, y) & 0xFFFFFFu));
    return picture;
  }
  const QImage image = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
  picture.width = image.width(), picture.height = image.height();
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) picture.argb.push_back(image.pixel(x, y));
  return picture;
}
// White within JPEG's rounding.
bool near_white(uint32_t argb) {
  // Alpha must be exactly 255, while each colour may be up to 10 below it: a grey of 250 still
  // passes as white, one of 240 does not.
  return (argb >> 24) == 255 && ((argb >> 16) & 0xFF) >= 245 && ((argb >> 8) & 0xFF) >= 245 && (argb & 0xFF) >= 245;
}
// Counts the pixels that differ from the background. On a transparent one any alpha above 0
// counts, however faint; on white, a pixel counts as soon as one colour falls below 245.
int32_t inked(const rReadBack& picture, bool on_white) {
  int32_t n = 0;
  for (uint32_t p : picture.argb) n += on_white ? !near_white(p) : (p >> 24) != 0;
  return n;
}

bool transparent(cBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetAlpha(x, y) == 0; }
// Exact, unlike near_white, because it looks at the rendered bitmap before any file format has
// rounded its colours.
bool opaque_white(cBitmap& bitmap, int32_t x, int32_t y) {
  return bitmap.GetAlpha(x, y) == 255 && (bitmap.GetPixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
}
// Pixels with any ink (not the background the format starts with).
int32_t inked(cBitmap& bitmap, bool on_white) {
  int32_t n = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      n += on_white ? !opaque_white(bitmap, x, y) : !transparent(bitmap, x, y);
  return n;
}

// Runs the save command with a canned file dialog and keeps every question the dialog was asked.
// The folder setting is the program's own, so what one save leaves there is what the next one
// starts from.
class DesignImage : public DesignerBoxes {
protected:
  // The command over the tool at the layout; the dialog answers name under the filter.
  bool Save(const std::shared_ptr<rSkinSingleRoot>& root, const std::string& name, int32_t filter,
            const rRectD& layout, const rDrawEntry* focused = nullptr) {
    // The dialog function captures by reference, which holds because the command asks before it
    // returns. An empty name stands for a cancelled dialog.
    return design_image_save({.root = root,
                              .focused = focused,
                              .layout = layout,
                              .last_folder = &gAppCommons->path_bimg,
                              .ask = [&](const rFileQuestion& question) {
                                asked.push_back(question);
                                // The question may come without a place for the filter, hence the
                                // test. Filters count from 1: PNG, JPEG, JNG, BMP.
                                if (question.chosen_filter) *question.chosen_filter = filter;
                                return name;
                              }});
  }

  // Grows over the whole test: front is the first question, back the latest.
  std::vector<rFileQuestion> asked;
};

// ---- the picture ----

TEST_F(DesignImage, TheDesignAtTheCanvasSizeOnTheFormatsBackground) {
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  // The sizes and crops expected in these tests are worked out from 250 x 200, so a built-in tool
  // of another size stops the test here.
  ASSERT_EQ(root->Width(), 250);
  ASSERT_EQ(root->Height(), 200);
  struct Case {
    const char* name;
    int32_t filter;
    double zoom;
    bool on_white;
  };
  const Case cases[] = {
      {"PNG at 100 %", 1, 1, false}, {"JPEG at 100 %", 2, 1, true}, {"JNG at 100 %", 3, 1, false},
      {"BMP at 100 %", 4, 1, true},  {"PNG at 200 %", 1, 2, false}, {"an unknown filter: PNG", 9, 1, false},
  };
  // Filled by the PNG row at 100 %, which must therefore stay ahead of the 200 % row that divides
  // by it.
  int32_t ink_at_100 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas's rectangle off the origin: only its size counts.
    const rRectD layout{13, 7, 7 + 250 * c.zoom + 0.6, 13 + 200 * c.zoom + 0.9};
    tBitmap image = designer_render_image(*root, TOOL_TEXT, layout, {}, c.filter);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), int32_t(250 * c.zoom));
    EXPECT_EQ(image->Height(), int32_t(200 * c.zoom));
    // Two opposite corners, which the callout leaves untouched, show the bare background.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{image->Width() - 1, image->Height() - 1}})
      EXPECT_TRUE(c.on_white ? opaque_white(*image, x, y) : transparent(*image, x, y)) << x << "," << y;
    const int32_t ink = inked(*image, c.on_white);
    // A low bar against an empty picture: 1000 of the 50000 pixels at 100 %, or 2 %.
    EXPECT_GT(ink, 1000) << "the callout is drawn";
    if (c.zoom == 1 && c.filter == 1) ink_at_100 = ink;
    // Twice the width and twice the height make four times the pixels; the tolerance leaves room
    // for the outline's edges, which do not scale exactly.
    if (c.zoom == 2) EXPECT_NEAR(double(ink) / ink_at_100, 4.0, 0.4) << "twice the size each way";
  }
  // Each picture is freed at the end of its round, so a surface pointer left in the root would
  // dangle.
  EXPECT_FALSE(root->surface) << "the root points at no picture's surface afterwards";
}

TEST_F(DesignImage, AnotherKindOrAnUnusableSizeDrawsNothing) {
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  // A kind that is not drawn still gives a bitmap, only an empty one; null is kept for sizes that
  // cannot be used.
  tBitmap blank = designer_render_image(*root, 0, layout_of(250, 200), {}, 1);
  ASSERT_TRUE(blank);
  EXPECT_EQ(inked(*blank, false), 0);
  // 0.9 and 0.5 cut down to no pixels at all, and -5 is negative. 1e300 does not fit an int32_t,
  // and converting it would be undefined behaviour, so the range has to be checked on the double.
  for (const rRectD& layout : {layout_of(0.9, 200), layout_of(250, 0.5), layout_of(-5, 10), rRectD{0, 0, 1e300, 1}}) {
    SCOPED_TRACE(layout.x2);
    EXPECT_FALSE(designer_render_image(*root, TOOL_TEXT, layout, {}, 1));
  }
}

TEST_F(DesignImage, TheCropFollowsTheFocusedThumbnailBox) {
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  // An entry of the plain tool, which never gets a box added; it serves the check after the loop
  // that only a thumbnail box crops.
  const rDrawEntry* other = root->List()->FirstEntry();
  struct Case {
    const char* name;
    std::string keys;  // of the box
    bool focus_box;
    rToolPictureCrop crop;
  };
  // Position and size are each cut on their own: x=30.9 gives 30 and dx=100.7 gives 100. Cutting
  // the far edge instead, 131.6 to 131, would make the width 101. The last row shows that starting
  // at the origin is not enough to count as the whole document.
  const Case cases[] = {
      {"nothing focused", "x=30;y=20;dx=100;dy=80", false, {}},
      {"the whole document", "x=0;y=0;dx=250;dy=200", true, {}},
      {"off the origin, cut to whole units", "x=30.9;y=20.2;dx=100.7;dy=80.99", true, {true, 30, 20, 100, 80}},
      {"at the origin, narrower", "x=0;y=0;dx=120;dy=200", true, {true, 0, 0, 120, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tool each round, so the boxes of earlier rows do not pile up in one list.
    std::shared_ptr<rSkinSingleRoot> tool = builtin_callout();
    const rDrawEntry* box = add_thumbnail_box(*tool, c.keys);
    ASSERT_NE(box, nullptr);
    const rToolPictureCrop crop = designer_image_crop(*tool, c.focus_box ? box : nullptr);
    EXPECT_EQ(crop.on, c.crop.on);
    // Without a crop the four numbers carry no meaning and are not compared.
    if (!c.crop.on) continue;
    EXPECT_EQ(crop.x, c.crop.x);
    EXPECT_EQ(crop.y, c.crop.y);
    EXPECT_EQ(crop.w, c.crop.w);
    EXPECT_EQ(crop.h, c.crop.h);
  }
  EXPECT_FALSE(designer_image_crop(*root, other).on) << "another element focused";

  // The box's part of the whole picture, pixel for pixel, at twice the size.
  std::shared_ptr<rSkinSingleRoot> tool = builtin_callout();
  const rDrawEntry* box = add_thumbnail_box(*tool, "x=30;y=20;dx=100;dy=80");
  tBitmap whole = designer_render_image(*tool, TOOL_TEXT, layout_of(500, 400), {}, 1);
  // The crop is in document units and scales with the picture: at twice the size, 30, 20, 100, 80
  // becomes a 200 x 160 part starting at pixel 60, 40.
  tBitmap part = designer_render_image(*tool, TOOL_TEXT, layout_of(500, 400), designer_image_crop(*tool, box), 1);
  ASSERT_TRUE(whole && part);
  ASSERT_EQ(part->Width(), 200);
  ASSERT_EQ(part->Height(), 160);
  int32_t differing = 0;
  // Pixel 0, 0 of the part must equal 60, 40 of the whole, and the last one, 199, 159, equals 259,
  // 199, still well inside 500 x 400. Alpha is compared as well, since it is read separately from
  // the colour.
  for (int32_t y = 0; y < part->Height(); ++y)
    for (int32_t x = 0; x < part->Width(); ++x)
      differing += part->GetPixel(x, y) != whole->GetPixel(x + 60, y + 40) ||
                   part->GetAlpha(x, y) != whole->GetAlpha(x + 60, y + 40);
  EXPECT_EQ(differing, 0);
  // Two empty pictures would match as well, so the part must also have something drawn in it.
  EXPECT_GT(inked(*part, false), 100);
}

// ---- the command ----

TEST_F(DesignImage, TheFileTakesTheChosenFormatAndReadsBack) {
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  const std::string folder = dir / "shots" + "/";
  struct Case {
    const char* name;
    std::string typed;
    int32_t filter;
    std::string written;
    bool on_white;
  };
  // The filter decides over the typed extension: "b.png" under the JPEG filter is written as
  // "b.jpg", and a missing extension is added.
  const Case cases[] = {
      {"PNG", folder + "a.png", 1, folder + "a.png", false},
      {".png typed, the JPEG filter", folder + "b.png", 2, folder + "b.jpg", true},
      {"JNG, no extension typed", folder + "c", 3, folder + "c.jng", false},
      {"BMP over a JPEG name", folder + "d.jpeg", 4, folder + "d.bmp", true},
  };
  answer = -1;  // "Show Image ?" closed: not shown
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    ASSERT_TRUE(Save(root, c.typed, c.filter, layout_of(250, 200)));
    EXPECT_EQ(shown, std::vector<std::string>{"Show Image ?"});
    EXPECT_FALSE(fs::exists(c.typed) && c.typed != c.written) << "only the format's name is written";
    const rReadBack image = read_back(c.written);
    EXPECT_EQ(image.width, 250) << c.written;
    EXPECT_EQ(image.height, 200);
    // A file that could not be read has no corner to look at; the size checks above have already
    // failed for it.
    if (image.argb.empty()) continue;
    const uint32_t corner = image.At(0, 0);
    EXPECT_TRUE(c.on_white ? near_white(corner) : (corner >> 24) == 0) << std::hex << corner;
    EXPECT_GT(inked(image, c.on_white), 1000);
  }
  EXPECT_TRUE(opened.empty()) << "anything but Yes shows nothing";
  EXPECT_EQ(gAppCommons->path_bimg, folder) << "the folder is kept";

  // The dialog: its title naming the whole design (no box focused), its filter, and the
  // kept folder next time.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().title, "Save Scene As an Image ...");
  EXPECT_EQ(asked.front().filter, std::string(cnSaveImageFilter));
  EXPECT_TRUE(asked.front().save);
  // The first question was asked before any save had kept a folder, so it starts from the default;
  // the last one, after three saves, starts from theirs.
  EXPECT_EQ(asked.front().folder, documents_folder() + "Images/");
  EXPECT_EQ(asked.back().folder, folder);

  // Yes offers the file to the desktop as the document it is; cancelling writes nothing.
  answer = DLG_YES;
  ASSERT_TRUE(Save(root, folder + "e.png", 1, layout_of(250, 200)));
  // The list holds this one file only, because the saves in the loop were answered with -1 and
  // opened nothing.
  EXPECT_EQ(opened, std::vector<std::string>{"file://" + folder + "e.png"});
  shown.clear();
  EXPECT_FALSE(Save(root, "", 1, layout_of(250, 200)));
  EXPECT_TRUE(shown.empty());
  // With no design the command fails even though the dialog would have supplied a name.
  EXPECT_FALSE(design_image_save({.root = nullptr, .ask = [](const rFileQuestion&) { return std::string("x"); }}));
}

// A write that fails (a folder the program may not write into; for root, who may, a file
// size limit) ends in "Can't Save" and keeps the image that was there; so does a picture
// that cannot be had.
TEST_F(DesignImage, AFailedSaveSaysCantSaveAndKeepsTheOldImage) {
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  const fs::path folder = dir / "kept";
  fs::create_directories(folder);
  const std::string file = (folder / "shot.png").string();
  answer = -1;
  // This first save has to succeed: it makes the old image that both failures below must leave
  // alone.
  ASSERT_TRUE(Save(root, file, 1, layout_of(250, 200)));
  const std::string before = zef_test::read_file(file);
  ASSERT_FALSE(before.empty());

  shown.clear();
  // Mode 0555 forbids creating or renaming files in the folder, but an existing file could still
  // be written over in place. The expected failure thus also shows that the save goes through a
  // new file instead of overwriting the old one.
  chmod(folder.c_str(), 0555);
  bool written = false;
  {
    std::unique_ptr<zef_test::FileSizeLimit> limit;
    // Root is not held back by the folder's mode, so the limit makes the write itself fail. It is
    // lifted at the end of the block, before anything else is written.
    if (geteuid() == 0) limit = std::make_unique<zef_test::FileSizeLimit>(64);
    // Another size than the first save, so that a picture written by mistake would not have the
    // old image's bytes.
    written = Save(root, file, 1, layout_of(500, 400));
  }
  // Given back before any check, so that the folder can be cleaned up whatever the checks say.
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(written);
  EXPECT_EQ(shown, std::vector<std::string>{"Can't Save"});
  EXPECT_EQ(zef_test::read_file(file), before) << "the old image is whole";
  EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "shot.png") << "no temporary file left";

  shown.clear();
  // The folder is writable again, so this failure comes from the picture alone: half a unit each
  // way cuts down to no pixels.
  EXPECT_FALSE(Save(root, file, 1, layout_of(0.5, 0.5)));
  EXPECT_EQ(shown, std::vector<std::string>{"Can't Save"});
  EXPECT_EQ(zef_test::read_file(file), before);
}

// ---- from the window ----

class TBoxFocusDesigner : public TFormDesigner {
public:
  // Puts a plain pointer in place of the tree's focus, so a test chooses the focused entry without
  // working the tree. The pointer is not owned, and null means that nothing is focused.
  const rDrawEntry* FocusedTreeEntry() override { return focused; }
  const rDrawEntry* focused = nullptr;
};

TEST_F(DesignImage, TheCanvasMenuSavesTheDesignAtItsSizeOnTheCanvas) {
  TBoxFocusDesigner form;
  form.resize(1100, 800);
  // Shown, with the events run, so that the canvas has its real size before the view is read from
  // it.
  form.show();
  QApplication::processEvents();
  QAction* item = form.Command("menuSaveAsImage");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  item->trigger();  // no document: nothing asked
  std::shared_ptr<rSkinSingleRoot> root = builtin_callout();
  ASSERT_TRUE(root);
  // Added before the document is handed over. The test keeps its own share of the root, so the box
  // stays valid to the end.
  const rDrawEntry* box = add_thumbnail_box(*root, "x=50;y=40;dx=100;dy=60");
  form.Document().Replace(root);
  form.Canvas()->SetDesignSize(true, root->Width(), root->Height());
  const rDesignView view = form.Canvas()->View();
  rRectD rect;
  // Fills rect with the place the design takes on the canvas; the expected picture sizes are
  // worked out from it.
  design_view_matrix(view, view.extent_width, view.extent_height, rect);
  const double scale = (rect.x2 - rect.x1) / 250;
  // At a scale of 1 a picture at the document's size would pass too, so the test needs the design
  // enlarged.
  ASSERT_GT(scale, 1) << "fitted to a canvas larger than the design";

  const std::string folder = dir / "window" + "/";
  std::vector<std::string> titles;
  TFormDesigner::SetFileAnswer([&](const rFileQuestion& question) {
    titles.push_back(question.title);
    *question.chosen_filter = 1;
    // The name follows the focus, so the two rounds write separate files and neither can read back
    // the other's picture.
    return folder + (form.focused ? "box.png" : "whole.png");
  });
  answer = -1;
  for (const bool focus : {false, true}) {
    SCOPED_TRACE(focus);
    form.focused = focus ? box : nullptr;
    item->trigger();
    const rReadBack image = read_back(folder + (focus ? "box.png" : "whole.png"));
    ASSERT_FALSE(image.argb.empty());
    if (focus) {
      // The box's 100 x 60 units are scaled and cut to whole pixels, so the result may lie a pixel
      // or so beside the exact product.
      EXPECT_NEAR(image.width, 100 * scale, 1.5);
      EXPECT_NEAR(image.height, 60 * scale, 1.5);
    } else {
      EXPECT_EQ(image.width, int32_t(rect.x2 - rect.x1));
      EXPECT_EQ(image.height, int32_t(rect.y2 - rect.y1));
      EXPECT_EQ(image.At(0, 0) >> 24, 0u) << "a transparent corner";
    }
  }
  // The title names what is saved: the design, then its thumbnail box.
  EXPECT_EQ(titles, (std::vector<std::string>{"Save Scene As an Image ...", "Save Image of Thumbnail Box As ..."}));
  EXPECT_EQ(gAppCommons->path_bimg, folder);
  // The answer is static and its function refers to locals of this test, so it is taken back
  // before they go out of scope.
  TFormDesigner::SetFileAnswer(nullptr);
  form.Document().Replace(nullptr);
  form.hide();
}

}  // namespace
