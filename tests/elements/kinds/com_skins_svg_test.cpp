// The SVG element: its compressed text through a container and a list of blocks (with a
// block that fails leaving the element as it was), resources, placement by a matrix or
// sized into the rectangle, the text forms and both readers.
#include "elements/kinds/com_skins_svg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "framework/vector/zef_svg.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::read_tree;
using zef_test::rTestCanvas;
using zef_test::TestRoot;
using zef_test::text_of;
using zef_test::TurnRoot;

// 20 x 10: a red box with a blue dot.
const std::string cnSvgText =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#ff0000\"/>"
    "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#0000ff\"/></svg>";

// A compressed block of mem_alloc, as the container keeps it.
void* compressed(const std::string& text, int32_t& size) {
  // zlib_compress allocates the block and stores it here. The caller owns it until it hands it to
  // an element or a block list, or frees it with mem_free.
  void* block = nullptr;
  int64_t length = 0;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(zlib_compress(text.data(), int64_t(text.size()), block, length, 1));
  size = int32_t(length);
  return block;
}

std::unique_ptr<cImageSVG> parsed(const std::string& text) {
  auto image = std::make_unique<cImageSVG>();
  // The flow is local and ends with this function, while the image is handed on, so whatever the
  // image needs from the text must be read by Open.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  EXPECT_TRUE(flow.Open());
  EXPECT_TRUE(image->Open(&flow));
  return image;
}

// A block list holding the text compressed under key 1.
void add_block(cImageList& blocks, int32_t key, void* block, int32_t size) {
  // The item receives the pointer itself, not a copy. The tests rely on this: comparing the item's
  // data with the original pointer tells whether the list or the element holds the block.
  rImageListItem* item = blocks.Add(key);
  item->data = block;
  item->data_length = size;
}

// A root with a resource list (list id '0'), as the designer's digit glyph sets have.
class ResourceRoot : public TestRoot {
public:
  // Resources are looked up through this call. Any id other than '0' gets null, which stands for a
  // root that has no such list.
  cDrawEntries* ListById(uint8_t list_id) override { return list_id == '0' ? &resources : nullptr; }
  cDrawEntries resources{nullptr, '0', ROLE_NONE};
};

// Builds the entry and its element by hand, without a document. The element belongs to the entry
// from then on, so the returned pointer is good as long as the list lives and must not be deleted
// by a test.
rObjSVG* add_svg(cDrawEntries& list, std::string_view name, bool with_image) {
  rDrawEntry* entry = zef_test::add_entry(list, DK_SVG, name);
  auto* svg = new rObjSVG;
  entry->value.element = svg;
  entry->has_routines = 1;
  if (with_image) {
    int32_t size = 0;
    void* block = compressed(cnSvgText, size);
    // False says the block is compressed already, so the element takes it as it is instead of
    // compressing it again.
    EXPECT_TRUE(svg->SetImage(parsed(cnSvgText), block, false, size));
  }
  return svg;
}

// The block goes through a real container in memory: written, closed, rewound and read again. The
// two bad rows fail at different steps, one when inflating and one when parsing, and both must
// leave the earlier image and text in place.
TEST(SvgElement, LoadsItsTextFromTheContainerAndAFailingBlockChangesNothing) {
  struct Row {
    const char* name;
    std::string stored;  // compressed before it is stored, unless raw
    bool raw;
    bool loads;
  } rows[] = {
      {"an SVG text", cnSvgText, false, true},
      {"a block that does not inflate", "not a zlib stream at all", true, false},
      {"a text that does not parse", "<svg><rect></svg>", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cWriteFlow file;
    ASSERT_TRUE(file.Rewrite());
    cXFile writer;
    ASSERT_TRUE(writer.OpenWrite(&file, "TEST"));
    // Starts as the raw length; for a row that is not raw, compressed() overwrites it with the
    // size of the block.
    int32_t size = int32_t(row.stored.size());
    void* block = row.raw ? nullptr : compressed(row.stored, size);
    // The container numbers its blocks from 1, and this is the key the element asks for below.
    ASSERT_EQ(writer.AddData(row.raw ? row.stored.data() : block, size), 1);
    ASSERT_TRUE(writer.Close());
    // AddData leaves the block with its caller, so it is freed here. For the raw row the pointer
    // is null.
    mem_free(block);

    // The element holds an image and its text already: a failure must leave both.
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    rObjSVG* svg = add_svg(list, "", true);
    const cImageSVG* before = svg->Image();
    // The bytes are copied, not just the pointer kept, so a failed load that wrote into the old
    // block would show as well.
    const std::vector<uint8_t> data_before(static_cast<const uint8_t*>(svg->Data()),
                                           static_cast<const uint8_t*>(svg->Data()) + svg->DataSize());
    // Writing left the position at the end of the file, and the reader has to start at the front.
    ASSERT_TRUE(file.Seek(0));
    cXFile reader;
    ASSERT_TRUE(reader.OpenRead(&file, "TEST"));
    EXPECT_TRUE(svg->LoadData(&reader));  // no key yet: nothing to do
    // One block was stored, so key 2 is missing. Unlike key 0, which means there is nothing to
    // load, a key without a block is a failure.
    svg->link_key = 2;
    EXPECT_FALSE(svg->LoadData(&reader));  // no block of that key
    svg->link_key = 1;
    EXPECT_EQ(svg->LoadData(&reader), row.loads);
    if (row.loads) {
      EXPECT_NE(svg->Image(), before);
      // The element keeps the text in its compressed form, so its size is that of the stored
      // block, not of the SVG text.
      EXPECT_EQ(svg->DataSize(), size);
      continue;
    }
    EXPECT_EQ(svg->Image(), before);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(svg->Data()),
                                   static_cast<const uint8_t*>(svg->Data()) + svg->DataSize()),
              data_before);

    // The same through a list of blocks: the item keeps a block the element refused.
    cImageList blocks;
    int32_t listed_size = int32_t(row.stored.size());
    void* listed = nullptr;
    if (row.raw) {
      // The block list holds blocks of mem_alloc, so the raw text is copied into one instead of
      // pointing the item at the string's own memory.
      ASSERT_TRUE(mem_alloc(listed, listed_size));
      std::memcpy(listed, row.stored.data(), row.stored.size());
    } else {
      listed = compressed(row.stored, listed_size);
    }
    add_block(blocks, 1, listed, listed_size);
    EXPECT_FALSE(svg->TakeData(&blocks));
    // Ownership moves only on success. If the element kept or freed a block it refused, the item
    // would be left with a pointer it no longer owns.
    EXPECT_EQ(blocks.Find(1)->data, listed);
    EXPECT_EQ(svg->Image(), before);
  }
}

TEST(SvgElement, ATextBeyondTheBoundIsRefused) {
  // Blanks compress to almost nothing, so a small block would inflate beyond the bound.
  int32_t size = 0;
  // One blank more than the limit, the shortest text that lies beyond it.
  void* block = compressed(std::string(size_t(cnSvgTextLimit) + 1, ' '), size);
  // The block stays below 1,048,576 bytes, so its stored size gives no hint of how long the
  // inflated text is.
  EXPECT_LT(size, 1 << 20);
  cImageList blocks;
  add_block(blocks, 1, block, size);
  rObjSVG svg;
  svg.link_key = 1;
  EXPECT_FALSE(svg.TakeData(&blocks));
  EXPECT_EQ(blocks.Find(1)->data, block);
  // The element was empty before, and a refusal must leave it empty, with neither an image nor a
  // block.
  EXPECT_EQ(svg.Image(), nullptr);
  EXPECT_EQ(svg.DataCount(), 0);
}

TEST(SvgElement, TakesItsBlockFromAListOfBlocks) {
  cImageList blocks;
  int32_t size = 0;
  void* block = compressed(cnSvgText, size);
  add_block(blocks, 3, block, size);
  rObjSVG svg;
  // With key 0 there is nothing to take, which counts as success and leaves the list untouched.
  EXPECT_TRUE(svg.TakeData(&blocks));  // no key
  svg.link_key = 3;
  ASSERT_TRUE(svg.TakeData(&blocks));
  // The same pointer, so the block changes hands without a copy.
  EXPECT_EQ(svg.Data(), block);
  // The item lets go of the block in the same step. If it kept the pointer, the list and the
  // element would both hold one block.
  EXPECT_EQ(blocks.Find(3)->data, nullptr);
  ASSERT_NE(svg.Image(), nullptr);
  EXPECT_EQ(svg.DataCount(), 1);
}

TEST(SvgElement, SetImageCompressesOrTakesTheTextAndRefusesAnUnopenedImage) {
  rObjSVG svg;
  void* text = zef_test::block_of(cnSvgText);
  ASSERT_NE(text, nullptr);
  // True says the block is plain text that SetImage has to compress. Inflating the element's data
  // below must give the original text again.
  ASSERT_TRUE(svg.SetImage(parsed(cnSvgText), text, true, int32_t(cnSvgText.size())));
  void* inflated = nullptr;
  int64_t inflated_size = 0;
  ASSERT_TRUE(zlib_decompress(svg.Data(), svg.DataSize(), inflated, inflated_size));
  EXPECT_EQ(std::string(static_cast<const char*>(inflated), size_t(inflated_size)), cnSvgText);
  mem_free(inflated);

  const void* data = svg.Data();
  const cImageSVG* image = svg.Image();
  int32_t size = 0;
  void* other = compressed("<svg/>", size);
  // The block itself is sound; the refusal comes from the image, which was never opened. The
  // element must still hold the image and text of the first call, so both pointers are compared.
  EXPECT_FALSE(svg.SetImage(std::make_unique<cImageSVG>(), other, false, size));  // not opened
  EXPECT_EQ(svg.Data(), data);
  EXPECT_EQ(svg.Image(), image);
}

// One resource of each sort: an SVG with its own image, an SVG that uses another resource, and an
// entry that is no SVG. Only the first can be lent, so a lookup goes one step deep and cannot run
// in a circle.
TEST(SvgElement, ResourcesLendTheirImageAndRefuseChains) {
  ResourceRoot root;
  add_svg(root.resources, "digit", true);
  rObjSVG* chained = add_svg(root.resources, "chained", false);
  zef_test::add_entry(root.resources, DK_LINE, "line");
  ASSERT_TRUE(chained->SetResource("digit", &root));

  struct Row {
    const char* name;
    const char* resource;
    // The answer and the use are separate. An empty name answers true and uses nothing: it means
    // no resource is wanted, which is no failure.
    bool answer;
    bool uses;
  } rows[] = {
      {"an SVG resource", "digit", true, true},
      {"case and trailing blanks ignored", "DIGIT ", true, true},
      {"a resource that uses a resource", "chained", false, false},
      {"an entry that is no SVG", "line", false, false},
      {"a missing name", "none", false, false},
      {"an empty name", "", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    // The element starts with an image of its own, so the count below shows whether it was dropped
    // or, after a refusal, kept.
    rObjSVG* svg = add_svg(list, "", true);
    EXPECT_EQ(svg->SetResource(row.resource, &root), row.answer);
    EXPECT_EQ(svg->use_resource != 0, row.uses);
    // Using a resource drops the element's own image and text.
    EXPECT_EQ(svg->DataCount(), row.uses ? 0 : 1);
  }
  // A root without a resource list leaves the element without one.
  TestRoot plain;
  rObjSVG svg;
  // The name cannot be found here, yet the answer is true, unlike a missing name in a list that
  // exists.
  EXPECT_TRUE(svg.SetResource("digit", &plain));
  EXPECT_EQ(svg.use_resource, 0);
}

TEST(SvgElement, AnElementUsingAResourceWritesNoLinkAndDrawsTheResourcesImage) {
  ResourceRoot root;
  rObjSVG* digit = add_svg(root.resources, "digit", true);
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  ASSERT_EQ(read_tree(root, list,
                      body("~[draw_svg <entry;x=10;y=20;width=40;height=20;resource=\"digit\";link=\"svg:4\">]~]"))
                .tag,
            "");
  rDrawEntry* entry = list.FirstEntry();
  auto* svg = static_cast<rObjSVG*>(entry->Element());
  // The same pointer: the image is lent by the resource, not copied, so the resource has to
  // outlive the drawing.
  EXPECT_EQ(svg->Image(), digit->Image());
  EXPECT_EQ(svg->DataCount(), 0);
  entry->container_key = 0;  // the save job stored nothing for it
  // The link read with the entry is gone from the written text, because the element has no block
  // of its own to point to. The resource name takes its place.
  EXPECT_EQ(text_of(*entry),
            "~[draw_svg <entry;x=10;y=20;width=40;height=20;usetransf=no;resource=\"digit\">]\r\n~]\r\n");
  // The blank canvas guards the comparison: two canvases on which nothing was drawn would be equal
  // as well.
  rTestCanvas drawn, expected, blank;
  svg->Draw(&drawn.rs, &root);
  expected.rs.DrawSVGSized(digit->Image(), nullptr, 40, 20, 10, 20);
  EXPECT_NE(drawn.Pixels(), blank.Pixels());
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
}

TEST(SvgElement, DrawsSizedOrPlacedByItsMatrix) {
  const std::string matrix = "~[matrix <name=\"m\">]~{translate <x=5;y=0>}~{scale <x=2;y=2>}~]";
  struct Row {
    const char* name;
    std::string document;
    // The expected picture is drawn by direct calls to the surface. With width 0 the 20 x 10 image
    // at height 30 comes out 60 wide, since 30 * 20 / 10 is 60.
    std::function<void(cRendererSurface&, cImageSVG*)> expected;
    // The turn the root is asked for, or empty for none. Angle 30 goes with the centre of the
    // rectangle: x is 10 + 40 / 2 = 30 and y is 20 + 20 / 2 = 30.
    std::vector<double> turn;
  } rows[] = {
      {"sized into the rectangle", "~[draw_svg <x=10;y=20;width=40;height=20>]~]",
       [](cRendererSurface& rs, cImageSVG* image) { rs.DrawSVGSized(image, nullptr, 40, 20, 10, 20); }, {}},
      {"width 0 keeps the aspect from the height", "~[draw_svg <x=10;y=20;width=0;height=30>]~]",
       [](cRendererSurface& rs, cImageSVG* image) { rs.DrawSVGSized(image, nullptr, 60, 30, 10, 20); }, {}},
      {"turned about the centre", "~[draw_svg <x=10;y=20;width=40;height=20;angle=30>]~]",
       [](cRendererSurface& rs, cImageSVG* image) { rs.DrawSVGSized(image, nullptr, 40, 20, 10, 20); },
       {30, 30, 30, 1, 1}},
      {"placed by the matrix, size and angle unused",
       matrix + "~[draw_svg <x=10;y=20;width=40;height=20;angle=30;transform=\"m\";usetransf=yes>]~]",
       [](cRendererSurface& rs, cImageSVG* image) {
         rAffineMatrix m;
         // The calls run from the inside out: identity, then the move by 5, then the scale by 2,
         // the order of the entries in the matrix text above.
         matrix_scale(matrix_translate(matrix_identity(m), 5, 0), 2, 2);
         rs.DrawSVG(image, &m, nullptr, 10, 20);
       },
       {}},
      {"usetransf with an unresolved transform draws sized",
       "~[draw_svg <x=10;y=20;width=40;height=20;transform=\"m\";usetransf=yes>]~]",
       [](cRendererSurface& rs, cImageSVG* image) { rs.DrawSVGSized(image, nullptr, 40, 20, 10, 20); }, {}},
      {"a matrix while usetransf is off draws sized",
       matrix + "~[draw_svg <x=10;y=20;width=40;height=20;transform=\"m\";usetransf=no>]~]",
       [](cRendererSurface& rs, cImageSVG* image) { rs.DrawSVGSized(image, nullptr, 40, 20, 10, 20); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TurnRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    ASSERT_EQ(read_tree(root, list, body(row.document)).tag, "");
    // The last entry, because some rows put a matrix ahead of the element.
    rObjSVG* svg = svg_of_entry(static_cast<rDrawEntry*>(list.Last()));
    ASSERT_NE(svg, nullptr);
    cImageList blocks;
    int32_t size = 0;
    void* block = compressed(cnSvgText, size);
    add_block(blocks, 1, block, size);
    // The documents carry no link, so the key is set by hand to the block just listed.
    svg->link_key = 1;
    ASSERT_TRUE(svg->TakeData(&blocks));

    rTestCanvas drawn, expected, blank;
    svg->Draw(&drawn.rs, &root);
    // For the turned row the expected picture is not turned either: TurnRoot records the request
    // and leaves the canvas as it is, so the turn is checked by its numbers below.
    row.expected(expected.rs, svg->Image());
    EXPECT_NE(drawn.Pixels(), blank.Pixels());
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
    // Builds a list of no turns or of one, so an extra turn fails as surely as a missing one.
    EXPECT_EQ(root.turns, std::vector<std::vector<double>>(row.turn.empty() ? 0 : 1, row.turn));
    EXPECT_EQ(root.applied, row.turn.empty() ? 0 : 1);
  }
}

TEST(SvgElement, ThePreviewIsTranslucentBlueAndRestoresTheColour) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rObjSVG* svg = add_svg(list, "", true);
  svg->box.SetNumber(PLACE_X, &root, 10);
  svg->box.SetNumber(PLACE_Y, &root, 10);
  svg->box.SetNumber(PLACE_WIDTH, &root, 40);
  svg->box.SetNumber(PLACE_HEIGHT, &root, 20);
  rTestCanvas drawn, expected;
  // A colour override is set beforehand, so that the preview has something to restore. Without it,
  // a preview that merely cleared its own blue would pass.
  drawn.rs.SetSvgColorRGB(0x00FF00, 255);
  // The four numbers are added to the width, height, x and y for this drawing: 40 + 10 = 50, 20 +
  // 4 = 24, 10 + 5 = 15 and 10 + 6 = 16. The box itself is not changed, as the second drawing at
  // 40 x 20 shows.
  svg->DrawPreview(&drawn.rs, &root, 10, 4, 5, 6);
  expected.rs.SetSvgColorRGB(0x0000FF, 120);
  expected.rs.DrawSVGSized(svg->Image(), nullptr, 50, 24, 15, 16);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
  // The green override the surface had comes back for what is drawn next.
  svg->Draw(&drawn.rs, &root);
  expected.rs.SetSvgColorRGB(0x00FF00, 255);
  expected.rs.DrawSVGSized(svg->Image(), nullptr, 40, 20, 10, 10);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
}

TEST(SvgElement, TheLinkWrittenIsTheKeyOfTheCurrentSave) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  ASSERT_EQ(read_tree(root, list, body("~[draw_svg <entry;x=1;y=2;width=3;height=4;link=\"svg:5\">]~]")).tag, "");
  rDrawEntry* entry = list.FirstEntry();
  auto* svg = static_cast<rObjSVG*>(entry->Element());
  // Reading a link sets two keys: the one on the entry, which the writer uses, and the one on the
  // element, which finds its block when loading.
  EXPECT_EQ(entry->container_key, 5u);
  EXPECT_EQ(svg->link_key, 5);
  struct Row {
    uint32_t key;
    std::string line;
  } rows[] = {
      {2, "~[draw_svg <entry;x=1;y=2;width=3;height=4;usetransf=no;link=\"svg:2\">]\r\n~]\r\n"},
      {0, "~[draw_svg <entry;x=1;y=2;width=3;height=4;usetransf=no>]\r\n~]\r\n"},
  };
  for (const Row& row : rows) {
    entry->container_key = row.key;
    EXPECT_EQ(text_of(*entry), row.line);
    // Writing has an effect on the element: its key follows the entry's, so a later load looks for
    // the block under the number just written. Key 0 writes no link and clears the element's key.
    EXPECT_EQ(svg->link_key, int32_t(row.key));
  }
}

TEST(SvgElement, ReadsWritesAndRunsTheAnimationsOfItsSlots) {
  const std::string animation_x =
      "~{animation@anCX <used=yes;kind=LINEAR;minv=0.000000;maxv=100.000000;shft=5.000000;path=\"\";coor=X;"
      "koef=1.000000;loop=BOUNCE;head=FORTH>}";
  // This one is marked unused. It must still be read, kept and written back, but must not change
  // the height.
  const std::string animation_height =
      "~{animation@anDY <used=no;kind=LINEAR;minv=1.000000;maxv=2.000000;shft=0.000000;path=\"\";coor=X;"
      "koef=1.000000;loop=LOOP;head=BACK>}";
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  // Slots are read in any order and written in theirs; another class is skipped.
  ASSERT_EQ(read_tree(root, list,
                      body("~[draw_svg <x=10;y=20;width=40;height=20>]" + animation_height +
                           "~{animation@anSX <used=yes>}" + animation_x + "~]"))
                .tag,
            "");
  // The animations are kept inside the element and add no entries of their own to the list.
  ASSERT_EQ(list.Count(), 1);
  rObjSVG* svg = svg_of_entry(list.FirstEntry());
  // Slot 0 is anCX and slot 4 is anDY. The skipped anSX must not land in one of the slots between
  // them.
  ASSERT_NE(svg->Animation(0), nullptr);
  EXPECT_EQ(svg->Animation(1), nullptr);
  EXPECT_EQ(svg->Animation(2), nullptr);
  EXPECT_EQ(svg->Animation(3), nullptr);
  ASSERT_NE(svg->Animation(4), nullptr);
  EXPECT_EQ(svg->Animation(0)->shft, 5);
  // anCX is written first although it was read last, because the writer goes through the slots in
  // order.
  EXPECT_EQ(text_of(*list.FirstEntry()),
            "~[draw_svg <entry;x=10;y=20;width=40;height=20;usetransf=no>]\r\n"
            "  ~{animation@anCX <  used=yes  ;kind=LINEAR  ;minv=0.000000  ;maxv=100.000000  ;shft=5.000000  "
            ";path=\"\"  ;coor=X  ;koef=1.000000  ;loop=BOUNCE  ;head=FORTH>}\r\n"
            "  ~{animation@anDY <  used=no  ;kind=LINEAR  ;minv=1.000000  ;maxv=2.000000  ;shft=0.000000  "
            ";path=\"\"  ;coor=X  ;koef=1.000000  ;loop=LOOP  ;head=BACK>}\r\n~]\r\n");

  // While the root runs animations, x starts from its own number plus the shift; the unused
  // animation of the height leaves it alone. Off again, x reads its own number.
  cImageList blocks;
  int32_t size = 0;
  void* block = compressed(cnSvgText, size);
  add_block(blocks, 1, block, size);
  svg->link_key = 1;
  ASSERT_TRUE(svg->TakeData(&blocks));
  root.animation_on = 1;
  rTestCanvas drawn, expected;
  svg->Draw(&drawn.rs, &root);
  // x is 10 + 5 = 15. The height stays 20 because its animation is marked unused.
  expected.rs.DrawSVGSized(svg->Image(), nullptr, 40, 20, 15, 20);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
  root.animation_on = 0;
  // New canvases, since the earlier ones already hold the picture at x 15.
  rTestCanvas still, own;
  svg->Draw(&still.rs, &root);
  own.rs.DrawSVGSized(svg->Image(), nullptr, 40, 20, 10, 20);
  EXPECT_EQ(still.Pixels(), own.Pixels());
  // Removing an animation lets the value go.
  svg->SetAnimation(0, nullptr);
  // The box value points to the animation of its slot, so removing the animation has to clear that
  // pointer too, or the next drawing would read an object that is gone.
  EXPECT_EQ(svg->box.Value(PLACE_X).animation, nullptr);
}

// The two forms differ in how strict they are. A transform that finds no matrix is dropped
// silently in the structure form, while the entry form raises PE85s1. Both are written back as a
// structure.
TEST(SvgElement, ReadsBothFormsAndPassesOverWhatItsBodyDoesNotUse) {
  struct Row {
    const char* name;
    std::string document;
    const char* tag;
    std::string line;  // empty: not checked
  } rows[] = {
      {"an animation of another class is skipped",
       "~[draw_svg <x=1;y=2;width=3;height=4>]~{animation@anSX <used=yes>}~{draw_line <x1=0;y1=0;x2=1;y2=1>}~]",
       "", "~[draw_svg <entry;x=1;y=2;width=3;height=4;usetransf=no>]\r\n~]\r\n"},
      {"expressions, a transform that finds no matrix and a link of another prefix",
       "~[draw_svg <x=\"scdx/2\";y=2;width=3;height=4;transform=\"m\";usetransf=yes;link=\"img:1\">]~]", "",
       "~[draw_svg <entry;x=\"scdx / 2\";y=2;width=3;height=4;usetransf=yes>]\r\n~]\r\n"},
      {"the entry form", "~{draw_svg <x=1;y=2;width=3;height=4;usetransf=yes;link=\"svg:3\">}", "",
       "~[draw_svg <entry;x=1;y=2;width=3;height=4;usetransf=yes>]\r\n~]\r\n"},
      {"the entry form: a transform that is no text", "~{draw_svg <transform=5>}", "PE85s2", ""},
      {"the entry form: a transform that finds no matrix", "~{draw_svg <transform=\"m\">}", "PE85s1", ""},
      {"the entry form: usetransf that is no switch", "~{draw_svg <usetransf=[1]>}", "PE85s3", ""},
      {"the entry form: a link that is no text", "~{draw_svg <link=5>}", "PE85s4", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    // A line is added after the element to show where reading goes on. If the body were left
    // unread, its entries would turn up in the list as well.
    const auto read = read_tree(root, list, body(row.document + "~{draw_line <x1=0;y1=0;x2=5;y2=5>}"));
    EXPECT_EQ(read.tag, row.tag);
    ASSERT_GE(list.Count(), 1);
    // The element's entry is in the list even when an attribute raised a tag.
    EXPECT_EQ(list.FirstEntry()->kind, DK_SVG);
    if (*row.tag) continue;
    // The body is consumed: the line after the structure is the only other entry.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryAt(2)->kind, DK_LINE);
    // Stands for a save that stored no block, so even the row read with svg:3 is written without a
    // link.
    list.FirstEntry()->container_key = 0;
    EXPECT_EQ(text_of(*list.FirstEntry()), row.line);
  }
  EXPECT_EQ(svg_animation_slot("anDY"), 4);
  // Slot names match by exact case, and -1 means the name is no slot of this element. The reader
  // meets such a name in anSX and passes over it.
  EXPECT_EQ(svg_animation_slot("ancx"), -1);
  EXPECT_EQ(svg_animation_slot("anSX"), -1);
}

}  // namespace
