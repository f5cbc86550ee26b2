// Link keys, reading one section of a flow, and copying a whole root through its text with
// its pictures and data blocks handed over beside it.
#include "elements/model/com_skins_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_embedded.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/vector/zef_svg.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::rTestCanvas;

// Exercises three things in turn: reading the number in a link key, reading one named section of a
// flow into a root, and copying a root by writing it as text and reading that text into a new
// instance. CopyRoot supplies the Write, Read and NewInstance that the section reader and the
// copier work through, and BrokenRoot replaces Write so that its own text cannot be read back. The
// copy test attaches pictures, an SVG source and an enciphered block to entries after they are
// read from text, then compares the copy with the source by pixels and bytes.
TEST(LinkKeys, ReadTheNumberAfterTheirOwnPrefixOnly) {
  struct Row {
    const char* text;
    std::string_view prefix;
    bool answer;
    // Only a number above zero gives a true answer, but once the prefix matches the number is
    // stored either way: "uid:0" stores 0 and "img:-4" stores -4, both with a false answer. A
    // second colon does not end the number, so "uid:1:2" gives 12.
    int32_t key;  // as stored; 99 when left unchanged
  } rows[] = {
      {"uid:12", cnLinkData, true, 12},
      {"uid:0", cnLinkData, false, 0},
      {"uid:", cnLinkData, false, 0},
      {"svg:3", cnLinkImage, false, 99},
      {"uid:1:2", cnLinkData, true, 12},
      {"UID:3", cnLinkData, false, 99},
      {"img:-4", cnLinkImage, false, -4},
      {"img 3", cnLinkImage, false, 99},
      {"svg:00007", cnLinkSvg, true, 7},
      {"", cnLinkSvg, false, 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int32_t key = 99;
    EXPECT_EQ(link_key_from_text(row.text, row.prefix, key), row.answer);
    EXPECT_EQ(key, row.key);
  }
}

// A root with one display list, written as a group block and read from the first structure
// of its section, as the tool roots do.
class CopyRoot : public zef_test::TestRoot {
public:
  // Each instance makes its own empty list here, so one fresh from NewInstance already has
  // somewhere for Read to put its entries.
  CopyRoot() { list = AddList('5'); }
  void Write(cWriteFlow& flow, std::string_view indentation, bool write_all) override {
    list->Write(flow, "", "tooltext", indentation, ROLE_NONE, write_all);
  }
  // The cursor is the caller's own, so skipping ahead to the first structure moves it there too.
  // If the section holds no structure, ReadTree is called with a null cursor.
  bool Read(const rTCToken*& cursor) override {
    ++reads;
    while (cursor && cursor->type != TCT_STRUCTURE) cursor = cursor->next;
    try {
      return ReadTree(cursor, "tooltext", list);
    } catch (const exError& error) {
      // The error is kept in this root's log and turned into a plain false, so it does not escape
      // to the code that called Read.
      log_exception(&error, this);
      return false;
    }
  }
  // Gives the same class back, which is what makes the cast of the copy to CopyRoot valid in the
  // copy test.
  std::unique_ptr<rSkinObject> NewInstance() const override { return std::make_unique<CopyRoot>(); }
  cDrawEntries* list;
  // Counts the calls of Read, so a test can tell that one section and no more was handed to the
  // root.
  int reads = 0;
};

// Callers keep the text in a named string that outlives the flow. The opening is checked with
// EXPECT because ASSERT works only in functions that return void.
std::unique_ptr<cMemoryFlow> flow_of(const std::string& text) {
  std::unique_ptr<cMemoryFlow> flow(new cMemoryFlow(cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()))));
  EXPECT_TRUE(flow->Open());
  return flow;
}

// Section names match without regard to case, so TOOLTEXT@Skin is the first match for tooltext and
// skin. The third section matches as well but would give two circles, which the count of one and
// the line kind rule out.
TEST(SectionReading, ReadsTheFirstMatchingSectionOnly) {
  const std::string text =
      "~\\other@skin\\\r\n~[tooltext<group>]~{draw_line <x1=9;y1=9;x2=9;y2=9>}~]\r\n~\\\\\r\n"
      "~\\TOOLTEXT@Skin\\\r\n~[tooltext<group>]~{draw_line <x1=1;y1=1;x2=2;y2=2>}~]\r\n~\\\\\r\n"
      "~\\tooltext@skin\\\r\n~[tooltext<group>]~{draw_circle <x=1;y=1;r=2>}"
      "~{draw_circle <x=1;y=1;r=2>}~]\r\n~\\\\\r\n";
  const std::string text_copy = text;
  CopyRoot root;
  auto flow = flow_of(text_copy);
  ASSERT_TRUE(section_read_from_flow(flow.get(), &root, "tooltext", "skin"));
  EXPECT_EQ(root.reads, 1);
  ASSERT_EQ(root.list->Count(), 1);
  EXPECT_EQ(root.list->FirstEntry()->kind, DK_LINE);

  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"no such section", "~\\tooltext@other\\\r\n~\\\\\r\n"},
      {"a flow that does not parse", "~\\tooltext@skin\\\r\n~[tooltext<group>]~{draw_line <x1=\"1>}~]"},
      {"a section the root cannot read", "~\\tooltext@skin\\\r\n~[tooltext<group>]~{draw_line <x1=1>}~]\r\n~\\\\\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CopyRoot other;
    auto bad = flow_of(row.text);
    // Nothing found, text that does not parse and a Read that fails all give the same false, so a
    // caller cannot tell them apart from the answer alone.
    EXPECT_FALSE(section_read_from_flow(bad.get(), &other, "tooltext", "skin"));
  }
}

const std::string cnGreenSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
    "<rect width=\"20\" height=\"10\" fill=\"#00a000\"/><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#a000a0\"/></svg>";

// The gradient stays in the lowest byte, since its largest value is 5 * 40 + 3 * 10 = 230, so it
// never disturbs a tint given in the higher bytes. The bitmap is released from its owner, and the
// caller has to hand it on.
cBitmap* tinted_picture(uint32_t tint) {
  return zef_test::bitmap_of(6, 4, bmf_32BGRA,
                             [tint](int32_t x, int32_t y) { return 0xFF000000u | tint | uint32_t(x * 40 + y * 10); })
      .release();
}

TEST(RootCopy, CopiesPicturesSvgTextAndAnEncipheredBlockByText) {
  CopyRoot root;
  zef_test::TestRoot reader;
  ASSERT_EQ(zef_test::read_tree(root, *root.list,
                                "~[tooltext<group>]"
                                "~{draw_image <name=\"one\";x=5;y=5;width=40;height=30;cx1=1;link=\"img:7\">}"
                                "~{draw_image <name=\"two\";x=60;y=5;width=30;height=40;href=\"b.png\">}"
                                "~[draw_svg <name=\"logo\";x=10;y=40;width=60;height=0;angle=20>]~]"
                                "~{embedded <name=\"notes\";filename=\"notes.txt\">}"
                                "~]")
                .tag,
            "");
  rDrawEntry* entries[4];
  // EntryAt counts from one while the array counts from zero.
  for (int i = 0; i < 4; ++i) entries[i] = root.list->EntryAt(i + 1);
  ASSERT_TRUE(image_of_entry(entries[0])->SetBitmap(tinted_picture(0x00FF0000)));
  image_of_entry(entries[0])->cx1 = 1;
  ASSERT_TRUE(image_of_entry(entries[1])->SetBitmap(tinted_picture(0x0000FF00)));
  image_of_entry(entries[1])->link = "b.png";
  {
    auto image = std::make_unique<cImageSVG>();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(cnGreenSvg.data(), int64_t(cnGreenSvg.size()));
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(image->Open(&flow));
    void* text = zef_test::block_of(cnGreenSvg);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(svg_of_entry(entries[2])->SetImage(std::move(image), text, true, int32_t(cnGreenSvg.size())));
  }
  auto* embedded = static_cast<rObjEmbedded*>(entries[3]->Element());
  const std::string bytes = "the attached file's bytes";
  void* block = zef_test::block_of(bytes);
  ASSERT_NE(block, nullptr);
  embedded->SetData(block, int32_t(bytes.size()));
  // Enciphered before the copy is made. The password is not passed to root_copy_by_text, so the
  // block has to travel as it is.
  ASSERT_TRUE(embedded->Encipher("pw"));
  entries[3]->show = 0;  // hidden entries are copied too

  // Starts with old text so that the empty message afterwards shows the call cleared it.
  std::string message = "old";
  std::unique_ptr<rSkinObject> copy = root_copy_by_text(root, "tooltext", "skin", message);
  ASSERT_NE(copy, nullptr) << message;
  EXPECT_EQ(message, "");
  auto* copied = static_cast<CopyRoot*>(copy.get());
  ASSERT_EQ(copied->list->Count(), 4);

  // Equal pixels for the two images and the SVG picture.
  rTestCanvas original, duplicate, blank;
  // Only the first three entries have a picture to compare; the embedded file is compared by its
  // bytes further down.
  for (int i = 0; i < 3; ++i) {
    entries[i]->Element()->Draw(&original.rs, &root);
    copied->list->EntryAt(i + 1)->Element()->Draw(&duplicate.rs, copy.get());
  }
  // Without this, two canvases on which nothing was drawn would also pass as equal.
  EXPECT_NE(original.Pixels(), blank.Pixels());
  EXPECT_EQ(duplicate.Pixels(), original.Pixels());
  // Each picture is the copy's own, and a container image keeps its source text.
  EXPECT_NE(image_of_entry(copied->list->EntryAt(1))->Bitmap(), image_of_entry(entries[0])->Bitmap());
  EXPECT_EQ(image_of_entry(copied->list->EntryAt(2))->link, "b.png");

  // An equal block, still enciphered, which the password still opens.
  auto* block_copy = static_cast<rObjEmbedded*>(copied->list->EntryAt(4)->Element());
  // The sizes must agree before the comparison below, which reads that many bytes from both
  // blocks.
  ASSERT_EQ(block_copy->Size(), embedded->Size());
  EXPECT_EQ(std::memcmp(block_copy->Data(), embedded->Data(), size_t(embedded->Size())), 0);
  EXPECT_NE(block_copy->Data(), embedded->Data());
  EXPECT_TRUE(block_copy->Enciphered());
  EXPECT_EQ(block_copy->file_name, "notes.txt");
  // Deciphering changes the copy alone: the source is expected to be enciphered still afterwards,
  // which it could not be if both used one block.
  ASSERT_TRUE(block_copy->Decipher("pw"));
  EXPECT_EQ(std::string(static_cast<const char*>(block_copy->Data()), size_t(block_copy->Size())), bytes);
  // The source is as it was.
  EXPECT_TRUE(embedded->Enciphered());
}

// A root whose copy cannot read what it wrote.
class BrokenRoot : public CopyRoot {
public:
  // Ignores the list and writes a line with x1 but no other coordinate. The text parses, so the
  // failure comes from the inherited Read and not from the parser.
  void Write(cWriteFlow& flow, std::string_view indentation, bool) override {
    flow.WriteLine(std::string(indentation) + "~[tooltext<group>]~{draw_line <x1=1>}~]");
  }
  std::unique_ptr<rSkinObject> NewInstance() const override { return std::make_unique<BrokenRoot>(); }
};

TEST(RootCopy, AFailedCopyGivesNullWithTheCopysReadingErrors) {
  BrokenRoot root;
  std::string message;
  EXPECT_EQ(root_copy_by_text(root, "tooltext", "skin", message), nullptr);
  EXPECT_EQ(message, "PE9");
  // A block the copy's element refuses (an SVG text that does not inflate) gives no copy
  // rather than one without the block.
  CopyRoot with_block;
  ASSERT_EQ(zef_test::read_tree(with_block, *with_block.list, "~[tooltext<group>]~[draw_svg <x=1;y=1;width=5;height=5>]~]~]")
                .tag,
            "");
  {
    auto image = std::make_unique<cImageSVG>();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(cnGreenSvg.data(), int64_t(cnGreenSvg.size()));
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(image->Open(&flow));
    void* garbage = nullptr;
    ASSERT_TRUE(mem_alloc(garbage, 16));
    std::memset(garbage, 7, 16);
    // The picture is good but its text is sixteen bytes of 7. SetImage accepts the pair here, so
    // the refusal comes only when the block is handed to the copy's element.
    ASSERT_TRUE(svg_of_entry(with_block.list->FirstEntry())->SetImage(std::move(image), garbage, false, 16));
  }
  EXPECT_EQ(root_copy_by_text(with_block, "tooltext", "skin", message), nullptr);
  // A root that cannot make an instance of its class gives no copy and no message.
  zef_test::TestRoot plain;
  // TestRoot on its own has no NewInstance that makes one, so the copy ends before there is a root
  // whose log could fill the message.
  EXPECT_EQ(root_copy_by_text(plain, "tooltext", "skin", message), nullptr);
  EXPECT_EQ(message, "");
}

}  // namespace
