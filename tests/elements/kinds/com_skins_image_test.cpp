// The image element: crop margins, clip paths fitted to each image's own rectangle, the fill
// rule it leaves, container and web images through a save and a load, the web loader's
// gate, and the tags of its reader.
#include "elements/kinds/com_skins_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::rTestCanvas;
using zef_test::TestRoot;

// 8 x 6 pixels, each column its own colour, so that a crop shows.
cBitmap* picture() {
  // No channel spills into its neighbour when shifted: x * 30 reaches 210 at column 7 and y * 40
  // reaches 200 at row 5. Pixel (1, 2), for example, is 0xFF1E50E1. release() gives up the owning
  // pointer, so a caller has to hand the result on to an image or a list item.
  return zef_test::bitmap_of(8, 6, bmf_32BGRA, [](int32_t x, int32_t y) {
           return 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40) << 8 | uint32_t(255 - x * 30);
         })
      .release();
}

// Picks the last entry of the list after the read, so the image under test has to be written last
// in the document. The checks are EXPECT because a fatal assertion needs a void function; after a
// failed read the result may be null.
rObjImage* read_image(TestRoot& root, cDrawEntries& list, const std::string& document) {
  const auto read = read_tree(root, list, body(document));
  EXPECT_EQ(read.tag, "");
  rObjImage* image = image_of_entry(static_cast<rDrawEntry*>(list.Last()));
  EXPECT_NE(image, nullptr);
  return image;
}

const std::string cnTriangle = "~[draw_path <name=\"tri\">]~{moveto <x=0;y=0>}~{lineto <x=10;y=0>}~{lineto <x=0;y="
                               "5>}~{close}~]";

TEST(ImageElement, DrawsWholeOrCroppedIntoItsRectangle) {
  struct Row {
    const char* name;
    std::string margins;
    // Draws by hand what the image must produce. A crop takes its source from the 8 x 6 bitmap
    // less the margins: cx1=1 leaves 7 x 6 from (1, 0), and the margins 1, 2, 3, 1 leave 8 - 1 - 3
    // = 4 by 6 - 2 - 1 = 3 from (1, 2). The target stays 80 x 40, so the part is stretched.
    std::function<void(cRendererSurface&, cBitmap*)> expected;
  } rows[] = {
      {"margins 0 draw the whole bitmap", ";cx1=0;cy1=0;cx2=0;cy2=0",
       [](cRendererSurface& rs, cBitmap* b) { rs.DrawBitmapXYWH(b, 10, 20, 80, 40, true, nullptr); }},
      {"a margin of 1 draws a part", ";cx1=1",
       [](cRendererSurface& rs, cBitmap* b) { rs.DrawBitmapPart(b, 1, 0, 7, 6, 10, 20, 80, 40, true, nullptr); }},
      {"all four margins", ";cx1=1;cy1=2;cx2=3;cy2=1",
       [](cRendererSurface& rs, cBitmap* b) { rs.DrawBitmapPart(b, 1, 2, 4, 3, 10, 20, 80, 40, true, nullptr); }},
      {"not pre-multiplied", ";isprem=no",
       [](cRendererSurface& rs, cBitmap* b) { rs.DrawBitmapXYWH(b, 10, 20, 80, 40, false, nullptr); }},
      {"a border strokes the rectangle", ";border=yes",
       [](cRendererSurface& rs, cBitmap* b) {
         rs.DrawBitmapXYWH(b, 10, 20, 80, 40, true, nullptr);
         // With a fill still set, the rectangle would cover the bitmap just drawn; the border is
         // the outline alone.
         rs.NoFill();
         rs.RectangleXYWH(nullptr, 10, 20, 80, 40);
         rs.RestoreFill();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    rObjImage* image = read_image(root, list, "~{draw_image <x=10;y=20;width=80;height=40" + row.margins + ">}");
    cBitmap* bitmap = picture();
    // The margins read from the document are put aside before the bitmap is given, since they
    // would be 0 afterwards and the cropped rows would draw the whole bitmap.
    const int32_t cx1 = image->cx1, cy1 = image->cy1, cx2 = image->cx2, cy2 = image->cy2;
    ASSERT_TRUE(image->SetBitmap(bitmap));
    EXPECT_EQ(image->cx1 + image->cy1 + image->cx2 + image->cy2, 0);  // SetBitmap clears them
    image->cx1 = cx1, image->cy1 = cy1, image->cx2 = cx2, image->cy2 = cy2;
    rTestCanvas drawn, expected, blank;
    image->Draw(&drawn.rs, &root);
    // The comparison is pixel for pixel and the small bitmap is scaled up to 80 x 40, so both
    // canvases need the same filter.
    expected.rs.SetImageFilter(0);
    row.expected(expected.rs, bitmap);
    EXPECT_NE(drawn.Pixels(), blank.Pixels());
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
    EXPECT_TRUE(drawn.rs.HasFill());  // the fill comes back after a border
  }
}

TEST(ImageElement, TwoImagesClippedByOnePathFitItEachToTheirOwnBoxAndLeaveEvenOdd) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  // The second image asks for "TRI" while the path is named "tri", so this also holds the clip
  // lookup to ignoring case.
  ASSERT_EQ(read_tree(root, list,
                      body(cnTriangle + "~{draw_image <x=10;y=10;width=40;height=20;clip=\"tri\">}" +
                           "~{draw_image <x=60;y=40;width=20;height=30;clip=\"TRI\">}"))
                .tag,
            "");
  rObjImage* first = image_of_entry(list.EntryAt(2));
  rObjImage* second = image_of_entry(list.EntryAt(3));
  ASSERT_NE(first->Clip(), nullptr);
  ASSERT_NE(second->Clip(), nullptr);
  cPath* a = first->BuildClipPath(false);
  cPath* b = second->BuildClipPath(false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  // The 10 x 5 triangle is mapped onto each image's rectangle: x from 10 to 10 + 40 = 50 and y
  // from 10 to 10 + 20 = 30 for the first, x from 60 to 80 and y from 40 to 70 for the second.
  EXPECT_DOUBLE_EQ(a->Bounds().x1, 10);
  EXPECT_DOUBLE_EQ(a->Bounds().y1, 10);
  EXPECT_DOUBLE_EQ(a->Bounds().x2, 50);
  EXPECT_DOUBLE_EQ(a->Bounds().y2, 30);
  EXPECT_DOUBLE_EQ(b->Bounds().x1, 60);
  EXPECT_DOUBLE_EQ(b->Bounds().y1, 40);
  EXPECT_DOUBLE_EQ(b->Bounds().x2, 80);
  EXPECT_DOUBLE_EQ(b->Bounds().y2, 70);
  EXPECT_EQ(first->BuildClipPath(false), a);  // kept until dropped
  // Telling the image that its path entry changed drops the kept outline, so a must not be used
  // from here on. Only non-null is checked next, because a rebuilt path may get the old address.
  first->ClipChanged(list.EntryAt(1));
  EXPECT_NE(first->BuildClipPath(false), nullptr);

  // Drawn clipped: the bitmap stretched over the fitted outline, cut to it, and the fill rule
  // stays even-odd for the entries after it.
  ASSERT_TRUE(first->SetBitmap(picture()));
  rTestCanvas drawn, expected;
  EXPECT_FALSE(drawn.rs.IsEvenOdd());
  first->Draw(&drawn.rs, &root);
  EXPECT_TRUE(drawn.rs.IsEvenOdd());
  expected.rs.SetImageFilter(0);
  expected.rs.SetFillRule(FILL_EVENODD);
  expected.rs.DrawWholeBitmapInPath(first->Bitmap(), first->BuildClipPath(false), nullptr, true);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());

  // A clip that names no path with commands leaves none.
  EXPECT_FALSE(first->SetClip("missing", &list));
  // A failed SetClip does not keep the earlier clip: "tri" is gone, and the path fitted from it as
  // well.
  EXPECT_EQ(first->Clip(), nullptr);
  EXPECT_EQ(first->BuildClipPath(false), nullptr);
}

// A tool file in memory: the image's bitmap stored as the save job stores it, its line
// written with the key, read back and loaded from the container.
std::string save_and_load_image(rDrawEntry& entry, cDrawEntries& back, bool& loaded) {
  auto& image = *image_of_entry(&entry);
  cWriteFlow file;
  EXPECT_TRUE(file.Rewrite());
  cXFile writer;
  EXPECT_TRUE(writer.OpenWrite(&file, "TEST"));
  // Cleared before each save so that a key from an earlier read or save cannot reach the line. It
  // stays 0 for an image that reports no bitmap to store, such as a web image.
  entry.container_key = 0;
  if (image.ImageCount() == 1) entry.container_key = uint32_t(writer.AddImage(image.ImageAt(1)));
  // The text is made after AddImage, since the key returned there is what the line shows as
  // link="img:1".
  const std::string line = line_of(entry);
  EXPECT_TRUE(writer.Close());
  TestRoot root;
  rObjImage* read = read_image(root, back, line);
  EXPECT_TRUE(file.Seek(0));
  cXFile reader;
  EXPECT_TRUE(reader.OpenRead(&file, "TEST"));
  loaded = read && read->LoadImages(&reader);
  return line;
}

TEST(ImageElement, AContainerImageKeepsItsHrefAcrossASaveAndALoad) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rObjImage* image =
      read_image(root, list, "~{draw_image <entry;x=1;y=2;width=3;height=4;link=\"img:1\";href=\"C:\\pics\\a.png\">}");
  image->SetBitmap(picture());
  EXPECT_EQ(image->link, "img:1");  // not loaded: still the link as read
  image->link = image->href;        // as a load from the container leaves it

  cDrawEntries back(nullptr, 1, ROLE_NONE);
  bool loaded = false;
  const std::string line = save_and_load_image(*list.FirstEntry(), back, loaded);
  // The written link comes from the container key, not from image->link, which holds the file path
  // by now: the first bitmap added gets key 1. The path is kept in href, and flags the document
  // left out are written with their defaults.
  EXPECT_EQ(line,
            "~{draw_image <entry;x=1;y=2;width=3;height=4;discrd=no;isprem=yes;border=no;dowimg=yes;webimg=no;"
            "link=\"img:1\";href=\"C:\\pics\\a.png\">}");
  ASSERT_TRUE(loaded);
  rObjImage* again = image_of_entry(back.FirstEntry());
  EXPECT_EQ(again->link, "C:\\pics\\a.png");
  ASSERT_NE(again->Bitmap(), nullptr);
  EXPECT_EQ(again->Bitmap()->Width(), 8);

  // Saved again, it writes the same line.
  cDrawEntries third(nullptr, 1, ROLE_NONE);
  EXPECT_EQ(save_and_load_image(*back.FirstEntry(), third, loaded), line);
}

TEST(ImageElement, AWebImageWritesNoHrefAndNoStoredBitmap) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rObjImage* image = read_image(root, list,
                                "~{draw_image <x=1;y=2;width=3;height=4;webimg=yes;dorefr=yes;refr=60;"
                                "link=\"https://example.org/a.png?q=\"\"x\"\"\";href=\"old.png\">}");
  ASSERT_TRUE(image->SetBitmap(picture()));  // as a loader would deliver it
  // A bitmap was just set, yet a web image reports none to store, so the save below adds nothing
  // to the container.
  EXPECT_EQ(image->ImageCount(), 0);
  EXPECT_EQ(image->ImageAt(1), nullptr);
  EXPECT_TRUE(image->IsLinked(&root));
  cDrawEntries back(nullptr, 1, ROLE_NONE);
  bool loaded = false;
  // The href "old.png" is dropped, and the quotes inside the link are doubled again, just as they
  // were read.
  EXPECT_EQ(save_and_load_image(*list.FirstEntry(), back, loaded),
            "~{draw_image <entry;x=1;y=2;width=3;height=4;discrd=no;isprem=yes;border=no;dowimg=yes;webimg=yes;"
            "dorefr=yes;refr=60;link=\"https://example.org/a.png?q=\"\"x\"\"\">}");
  EXPECT_TRUE(loaded);  // nothing to load for a web image
  EXPECT_EQ(image_of_entry(back.FirstEntry())->Bitmap(), nullptr);
}

TEST(ImageElement, StartsNoLoaderUnlessTheImageAndTheRootAllowDownloads) {
  struct Row {
    const char* name;
    std::string flags;
    uint8_t allowed;
    int32_t mode;
  } rows[] = {
      {"downloads not yet allowed by the designer", ";webimg=yes", 0, 0},
      {"the image does not allow them", ";webimg=yes;dowimg=no", 1, 0},
      {"a container image", "", 1, 1},
      {"a mode that only stops", ";webimg=yes", 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    root.download_allowed = row.allowed;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    rObjImage* image =
        read_image(root, list, "~{draw_image <x=1;y=2;width=3;height=4;link=\"http://127.0.0.1:9/a.png\"" + row.flags + ">}");
    // The bitmap goes in first so that its removal can be seen; otherwise the null check after
    // StartLoading would prove nothing.
    ASSERT_TRUE(image->SetBitmap(picture()));
    image->StartLoading(row.mode, &root);
    EXPECT_EQ(image->Loader(), nullptr);
    EXPECT_EQ(image->Bitmap(), nullptr);  // stopping drops the bitmap
    // Without its own loader, a delivered bitmap is refused.
    int other_loader = 0;
    EXPECT_FALSE(image->AcceptBitmap(nullptr, &other_loader));
    // The image has no loader and the sender is null too; the two being equal must not count as a
    // match.
    EXPECT_FALSE(image->AcceptBitmap(nullptr, nullptr));
  }
}

TEST(ImageElement, TakesItsBitmapFromAListAndKeepsItsSourceText) {
  cImageList images;
  rImageListItem* item = images.Add(2);
  item->image = picture();
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rObjImage* image = read_image(root, list, "~{draw_image <x=1;y=2;width=3;height=4;link=\"img:2\";href=\"a.png\">}");
  EXPECT_TRUE(image->TakeImages(nullptr));
  ASSERT_TRUE(image->TakeImages(&images));
  EXPECT_NE(image->Bitmap(), nullptr);
  // Taking moves the bitmap out of the item, leaving one holder, and the link then becomes the
  // href, as after a container load.
  EXPECT_EQ(item->image, nullptr);
  EXPECT_EQ(image->link, "a.png");
  image->link = "img:3";
  EXPECT_FALSE(image->TakeImages(&images));  // no item of that key
  // The prefix is matched with its case, so "IMG:2" is no container link and the answer is true,
  // although item 2 has no bitmap left to give.
  image->link = "IMG:2";
  EXPECT_TRUE(image->TakeImages(&images));  // no link: nothing to take
}

TEST(ImageElement, ReadsWithItsTags) {
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
  } rows[] = {
      {"everything", "~{draw_image <x=1;y=\"scdy\";width=3;height=4;angle=5;cx1=1;refr=3;discrd=yes>}", ""},
      {"no height", "~{draw_image <x=1;y=2;width=3>}", "PE86"},
      {"no x", "~{draw_image <y=2;width=3;height=4>}", "PE86"},
      {"a width of another type is not seen", "~{draw_image <x=1;y=2;width=[3];height=4>}", "PE86"},
      {"a clip that finds nothing is passed over", "~{draw_image <x=1;y=2;width=3;height=4;clip=\"none\">}", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    EXPECT_EQ(read_tree(root, list, body(row.entry)).tag, row.tag);
    // A read that fails still leaves the entry in the list with its kind set; the tag alone tells
    // of the failure.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FirstEntry()->kind, DK_IMAGE);
  }
  // The number setter fails without a root to scale by.
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  zef_test::ParsedDocument document(body("~{draw_image <x=1>}"));
  const rTCToken* token = document.FirstStructure()->next;
  rObjImage image;
  try {
    // The null argument is the root. Reading stops at x with PE77, before the absent y, width and
    // height can raise PE86.
    image_read_properties(image, *list.AppendEntry(), token, nullptr, &list);
    ADD_FAILURE() << "no tag raised";
  } catch (const exError& error) {
    EXPECT_EQ(error.Message(), "PE77");
  }
  // An entry named clock_image is the alternative image, which draws nothing while the root
  // does not show alternatives.
  TestRoot root;
  cDrawEntries clock(nullptr, 1, ROLE_NONE);
  // Capitals and a trailing blank in the name do not keep it from being recognised as clock_image.
  rObjImage* alternative = read_image(root, clock, "~{draw_image <name=\"Clock_Image \";x=1;y=2;width=30;height=40>}");
  EXPECT_EQ(alternative->alternative, 1);
  ASSERT_TRUE(alternative->SetBitmap(picture()));
  rTestCanvas drawn, blank;
  alternative->Draw(&drawn.rs, &root);
  EXPECT_EQ(drawn.Pixels(), blank.Pixels());
}

// A root that shows alternative images: text 9 names the image that stands in.
class AlternativeRoot : public TestRoot {
public:
  bool Property(int32_t id) override { return id == 14; }
  // The text is "face" while the entry sought is "face_image": the image code adds the ending
  // before it calls FindImageEntry.
  std::string TextProperty(int32_t id) override { return id == 9 ? "face" : ""; }
  rDrawEntry* FindImageEntry(std::string_view name) override {
    for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next())
      if (entry->name == name) return entry;
    return nullptr;
  }
  cDrawEntries* list = nullptr;
};

TEST(ImageElement, AnAlternativeImageDrawsTheImageTheRootNames) {
  struct Row {
    const char* name;
    std::string entries;
    bool draws_other;
  } rows[] = {
      {"the named image draws instead",
       "~{draw_image <name=\"clock_image\";x=1;y=2;width=30;height=40>}"
       "~{draw_image <name=\"face_image\";x=50;y=10;width=20;height=20>}",
       true},
      // The name found is an alternative image itself: it would find itself again and
      // again, so it draws nothing that way and the image draws its own bitmap.
      {"an alternative that finds itself", "~{draw_image <name=\"face_image\";x=1;y=2;width=30;height=40>}", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AlternativeRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    root.list = &list;
    ASSERT_EQ(read_tree(root, list, body(row.entries)).tag, "");
    rObjImage* first = image_of_entry(list.FirstEntry());
    // Set by hand because the name in the second row does not mark the image as an alternative;
    // "clock_image" in the first row already does.
    first->alternative = 1;
    ASSERT_TRUE(first->SetBitmap(picture()));
    rObjImage* last = image_of_entry(static_cast<rDrawEntry*>(list.Last()));
    if (last != first) {
      ASSERT_TRUE(last->SetBitmap(picture()));
    }
    rTestCanvas drawn, expected;
    first->Draw(&drawn.rs, &root);
    expected.rs.SetImageFilter(0);
    // The other image is drawn in its own rectangle, 50, 10, 20, 20, not in that of the image it
    // replaces.
    if (row.draws_other)
      expected.rs.DrawBitmapXYWH(last->Bitmap(), 50, 10, 20, 20, true, nullptr);
    else
      expected.rs.DrawBitmapXYWH(first->Bitmap(), 1, 2, 30, 40, true, nullptr);
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
  }
}

}  // namespace
