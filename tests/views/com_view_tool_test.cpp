// The view base: boxes and points, the roots each view takes, the placed-tool blocks, the
// view's options line and the base measurement.
#include "views/com_view_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/views/zef_test_views.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

using zef_test::tool_fixture;

// Flattens every number of a box and its validity flag into one string, so a single comparison
// covers corners, sizes and halves together. %g drops trailing zeros, which is why 100 prints as
// "100" and a half of 13 as "6.5"; the expected strings in this file depend on that form.
std::string box_text(const rViewBox& box) {
  char text[200];
  std::snprintf(text, sizeof text, "%g,%g %g,%g w=%g h=%g half=%g,%g %s", box.mX1, box.mY1, box.mX2, box.mY2, box.mWidth,
                box.mHeight, box.mHalfW, box.mHalfH, box.mValid ? "valid" : "invalid");
  return text;
}

// ---- boxes ----

TEST(ViewBox, CornersSizesAndValidity) {
  // Each row runs its step on a new box. Sizes are signed differences: corners 100,10 to 20,50
  // give w = 20 - 100 = -80 and still count as valid. A rectangle lists top, left, right, bottom,
  // so {2, 1, 9, 6} becomes 1,2 9,6; with no width or a negative height it still fills in the
  // numbers but leaves the box invalid.
  struct Row {
    const char* name;
    std::function<void(rViewBox&)> make;
    const char* box;
  } rows[] = {
      {"corners", [](rViewBox& b) { b.SetCorners(10, 20, 110, 70); }, "10,20 110,70 w=100 h=50 half=50,25 valid"},
      {"corners right to left", [](rViewBox& b) { b.SetCorners(100, 10, 20, 50); },
       "100,10 20,50 w=-80 h=40 half=-40,20 valid"},
      {"position and size", [](rViewBox& b) { b.SetXYWH(5, 5, -10, 4); }, "5,5 -5,9 w=-10 h=4 half=-5,2 valid"},
      {"a rectangle", [](rViewBox& b) { b.FromRect(rRectD{2, 1, 9, 6}); }, "1,2 9,6 w=8 h=4 half=4,2 valid"},
      {"a rectangle of no width", [](rViewBox& b) { b.FromRect(rRectD{2, 5, 5, 6}); }, "5,2 5,6 w=0 h=4 half=0,2 invalid"},
      {"a rectangle upside down", [](rViewBox& b) { b.FromRect(rRectD{6, 1, 9, 2}); },
       "1,6 9,2 w=8 h=-4 half=4,-2 invalid"},
      {"corners changed, then updated",
       [](rViewBox& b) {
         // Plain writes to the corners leave the sizes, halves and flag as they were; Update
         // derives them again, here w = 4 - 0 and half = 2, and makes the new box valid.
         b.mX2 = 4;
         b.mY2 = 8;
         b.Update();
       },
       "0,0 4,8 w=4 h=8 half=2,4 valid"},
      {"united while invalid", [](rViewBox& b) { b.Unite(rRectD{-3, -2, 4, 5}); }, "-2,-3 4,5 w=6 h=8 half=3,4 valid"},
      {"united while valid",
       [](rViewBox& b) {
         b.SetCorners(0, 0, 10, 10);
         // In top, left, right, bottom order only the top of -3 lies outside 0,0 10,10, so the box
         // grows to 0,-3 10,10. The next rectangle reaches right to 20 and nowhere else outside,
         // which gives h = 10 + 3 = 13.
         b.Unite(rRectD{-3, 2, 4, 5});
         b.Unite(rRectD{5, 8, 20, 6});
       },
       "0,-3 20,10 w=20 h=13 half=10,6.5 valid"},
      {"cleared", [](rViewBox& b) {
         b.SetCorners(1, 2, 3, 4);
         b.Clear();
       },
       "0,0 0,0 w=0 h=0 half=0,0 invalid"},
  };
  for (const Row& row : rows) {
    rViewBox box;
    row.make(box);
    EXPECT_EQ(box_text(box), row.box) << row.name;
  }
  rViewPoint point{3, 4, true};
  point.Clear();
  EXPECT_EQ(point.mX, 0);
  EXPECT_EQ(point.mY, 0);
  EXPECT_FALSE(point.mValid);
}

// The box is taken from an object entry in a box role and remembers that entry. Anything else must
// leave the target exactly as it was, including its flag.
TEST(ViewBox, FromObjectTakesTheBoxOfTheThreeBoxRoles) {
  std::unique_ptr<rSkinSingleRoot> root = tool_fixture("callout_full.txt", TOOL_TEXT);
  ASSERT_NE(root, nullptr);
  rViewBox box;
  rDrawEntry* text_box = find_tool_entry(root.get(), DK_OBJECT, ROLE_TEXTBOX, false);
  box.FromObject(text_box);
  EXPECT_EQ(box_text(box), "20,20 150,80 w=130 h=60 half=65,30 valid");
  EXPECT_EQ(box.mEntry, text_box);

  // A router object, a line and no entry change nothing.
  for (rDrawEntry* other : {find_tool_entry(root.get(), DK_OBJECT, ROLE_ROUTER, false),
                            find_tool_entry(root.get(), DK_RECTANGLE, ROLE_SHAPE, false), static_cast<rDrawEntry*>(nullptr)}) {
    // Starting from a valid box makes an unwanted clear or overwrite visible; an empty box would
    // look the same after either.
    rViewBox kept;
    kept.SetCorners(1, 1, 2, 2);
    kept.FromObject(other);
    EXPECT_EQ(box_text(kept), "1,1 2,2 w=1 h=1 half=0.5,0.5 valid");
    EXPECT_EQ(kept.mEntry, nullptr);
  }

  // A shape box without dx and dy has no size.
  std::unique_ptr<rSkinSingleRoot> shape = tool_fixture("shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE);
  ASSERT_NE(shape, nullptr);
  rViewBox shape_box;
  shape_box.FromObject(find_tool_entry(shape.get(), DK_OBJECT, ROLE_SHAPEBOX, false));
  // Zero size is valid here, unlike in FromRect, where a rectangle without width leaves the box
  // invalid.
  EXPECT_EQ(box_text(shape_box), "20,20 20,20 w=0 h=0 half=0,0 valid");

  // An object entry that lost its element.
  cDrawEntries list(nullptr, TOOL_TEXT, ROLE_NONE);
  // The role matches a box role, so only the check for a present element can keep the box invalid.
  rDrawEntry* bare = zef_test::add_entry(list, DK_OBJECT, "", ROLE_TEXTBOX);
  rViewBox none;
  none.FromObject(bare);
  EXPECT_FALSE(none.mValid);
}

// ---- views and their roots ----

struct RootKind {
  // One kind of tool root. The subtype tells roots apart only under TOOL_TYPE and is 0 for the
  // callout and the magnifier.
  const char* name;
  uint8_t kind;
  uint8_t subtype;
};
// The order matters: the accepted names are joined in this order and compared as text, and the
// block test takes entry 0 (callout) and entry 1 (magnifier) as the foreign kinds.
constexpr RootKind cnRootKinds[] = {
    {"callout", TOOL_TEXT, 0},          {"magnifier", TOOL_MAGNIFIER, 0},     {"line", TOOL_TYPE, TYPE_TOOL_LINE},
    {"ellipse", TOOL_TYPE, TYPE_TOOL_ELLIPSE}, {"rectangle", TOOL_TYPE, TYPE_TOOL_RECTANGLE},
    {"shape", TOOL_TYPE, TYPE_TOOL_SHAPE}, {"text", TOOL_TYPE, TYPE_TOOL_TEXT},
};

// Any name not listed, including a misspelt one, yields the single view. The view gets a bare
// pointer, so the caller keeps the root alive and frees it.
std::unique_ptr<cViewTool> make_view(const std::string& view, rSkinSingleRoot* root) {
  if (view == "callout") return std::make_unique<cViewCallout>(root);
  if (view == "text") return std::make_unique<cViewText>(root);
  if (view == "magnifier") return std::make_unique<cViewMagnifier>(root);
  if (view == "shape") return std::make_unique<cViewShape>(root);
  return std::make_unique<cViewSingle>(root);
}

// Tries each view against each root kind and collects the names it accepts, so a kind wrongly
// taken and a kind wrongly refused both show up in the compared string.
TEST(ViewTool, EachViewTakesTheRootsOfItsKindOnly) {
  struct Row {
    const char* view;
    const char* accepted;  // the root kinds taken, by name
  } rows[] = {
      {"callout", "callout"},
      {"text", "text"},
      {"magnifier", "magnifier"},
      {"shape", "shape"},
      {"single", "line ellipse rectangle shape text"},
  };
  for (const Row& row : rows) {
    std::string accepted;
    for (const RootKind& kind : cnRootKinds) {
      std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind.kind, kind.subtype);
      std::unique_ptr<cViewTool> view = make_view(row.view, root.get());
      const bool taken = view->Tool() == root.get();
      // A view holds either the root it was offered or none. Attaching the same root again must
      // give the same verdict as the constructor did.
      EXPECT_TRUE(taken || view->Tool() == nullptr) << row.view << " " << kind.name;
      EXPECT_EQ(view->AttachTool(root.get()), taken) << row.view << " " << kind.name;
      if (taken) accepted += std::string(accepted.empty() ? "" : " ") + kind.name;
    }
    EXPECT_EQ(accepted, row.accepted) << row.view;
    EXPECT_EQ(make_view(row.view, nullptr)->Tool(), nullptr) << row.view;
  }
  // A refused root drops the one before.
  rSkinToolShape text(TYPE_TOOL_TEXT), shape(TYPE_TOOL_SHAPE);
  cViewText view(&text);
  EXPECT_EQ(view.Tool(), &text);
  // Refusal is not a no-op: the text root attached before is let go, so a caller cannot count on
  // the old root after a false answer.
  EXPECT_FALSE(view.AttachTool(&shape));
  EXPECT_EQ(view.Tool(), nullptr);
  // The base takes none, and is prepared at once.
  cViewTool base;
  EXPECT_FALSE(base.AttachTool(&text));
  EXPECT_EQ(base.Tool(), nullptr);
  EXPECT_TRUE(base.Prepare());
  // The view lost its root above, and preparing it still succeeds.
  EXPECT_TRUE(view.Prepare());
}

TEST(ViewTool, TheExtentReadsZeroWhileInvalid) {
  cViewSingle view(nullptr);
  EXPECT_EQ(view.Left(), 0);
  view.mExtent.SetCorners(200, 10, 50, 90);
  // Only the flag is cleared and the corners stay stored, so the zeros must come from the getters
  // checking the flag. Unchecked, the sum below would be 200 + 10 + 50 + 90 - 150 + 80 = 280.
  view.mExtent.mValid = false;
  EXPECT_EQ(view.Left() + view.Top() + view.Right() + view.Bottom() + view.Width() + view.Height(), 0);
  // A line drawn from right to left.
  view.mExtent.SetCorners(200, 10, 50, 90);
  EXPECT_EQ(view.Left(), 200);
  EXPECT_EQ(view.Top(), 10);
  EXPECT_EQ(view.Right(), 50);
  EXPECT_EQ(view.Bottom(), 90);
  // Left and right are not swapped into order, so the width is 50 - 200 = -150; callers have to
  // cope with a negative width.
  EXPECT_EQ(view.Width(), -150);
  EXPECT_EQ(view.Height(), 80);
}

TEST(ViewTool, TheViewLineSaysNoData) {
  // A view without options of its own (the callout writes its options instead).
  cViewText view(nullptr);
  // The indent passed in is written in front of the tag, and the line ends with a carriage return
  // and a line feed.
  const std::string line = zef_test::write_text([&](cWriteFlow& flow) { view.WriteViewData(flow, "      "); });
  EXPECT_EQ(line, "      ~{skin_view <nodata=yes>}\r\n");
  struct Row {
    // Only the name and the form of the tag decide: a curly tag named exactly skin_view in either
    // letter case, whatever values it holds. A longer name, an @ suffix, a leading # or another
    // bracket form is turned down.
    const char* text;
    bool view_data;
  } rows[] = {
      {"~{skin_view <nodata=yes>}", true}, {"~{SKIN_VIEW}", true},       {"~{skin_view [1,2]}", true},
      {"~{skin_views <nodata=yes>}", false}, {"~{skin_view@x <a=1>}", false}, {"~<skin_view=yes>", false},
      {"~{#skin_view=1}", false},            {"~[skin_view]~]", false},
  };
  for (const Row& row : rows) {
    zef_test::ParsedDocument document(row.text);
    // Makes sure the text parsed to an element, so that a false answer below is a refusal of that
    // element and not the result for null.
    ASSERT_NE(document.First(), nullptr) << row.text;
    EXPECT_EQ(view.ReadViewData(document.First()), row.view_data) << row.text;
  }
  EXPECT_FALSE(view.ReadViewData(nullptr));
}

// ---- blocks ----

std::string root_text(rSkinSingleRoot& root) {
  return zef_test::write_text([&](cWriteFlow& flow) { root.Write(flow, "  ", true); });
}

// The fixture of a root kind.
std::unique_ptr<rSkinSingleRoot> fixture_of(const RootKind& kind) {
  switch (kind.kind) {
    case TOOL_TEXT:
      return zef_test::full_callout();
    case TOOL_MAGNIFIER:
      return tool_fixture("magnifier.txt", kind.kind);
    default: {
      // Indexed by the subtype value, so the order has to follow the TYPE_TOOL_ constants and slot
      // 0 is only a filler. A new subtype needs its own slot here.
      const char* const files[] = {"", "line_tool.txt", "ellipse_tool.txt", "rectangle_tool.txt", "shape_tool.txt",
                                   "text_tool.txt"};
      return tool_fixture(files[kind.subtype], kind.kind, kind.subtype);
    }
  }
}

// Gives the view name that make_view understands. The single view would accept shape and text
// roots too, but those go to their own views; line, ellipse and rectangle fall through to it.
const char* view_of(const RootKind& kind) {
  if (kind.kind == TOOL_TEXT) return "callout";
  if (kind.kind == TOOL_MAGNIFIER) return "magnifier";
  if (kind.subtype == TYPE_TOOL_SHAPE) return "shape";
  if (kind.subtype == TYPE_TOOL_TEXT) return "text";
  return "single";
}

// Saves each kind to a block, compares it with the save job's output, then loads it into a
// rootless view and compares the written text of both roots.
TEST(ViewBlocks, EachKindsBlockIsTheToolFileAndLoadsBack) {
  for (const RootKind& kind : cnRootKinds) {
    std::unique_ptr<rSkinSingleRoot> root = fixture_of(kind);
    ASSERT_NE(root, nullptr) << kind.name;
    std::unique_ptr<cViewTool> view = make_view(view_of(kind), root.get());
    ASSERT_EQ(view->Tool(), root.get()) << kind.name;
    const std::string header = tool_file_header(kind.kind, kind.subtype);

    // The block is the byte stream of the tool file the save job writes without thumbnail
    // (a save time that ticked between the two runs makes another attempt).
    std::string block, job;
    // Both strings start empty, which forces the first pass; after that the loop stops as soon as
    // the two agree, at the latest after three passes. The comparison after the loop reports a
    // lasting difference.
    for (int attempt = 0; attempt < 3 && (block.empty() || block != job); ++attempt) {
      const void* data = nullptr;
      int32_t size = 0;
      ASSERT_TRUE(view->SaveToolToBlock(data, size)) << kind.name;
      ASSERT_EQ(data, view->Block());
      ASSERT_EQ(size, view->BlockSize());
      // Copied out at once, because the next save replaces the view's block.
      block.assign(static_cast<const char*>(data), size_t(size));
      cMemoryFlow flow;
      ASSERT_TRUE(flow.Rewrite());
      cSaveSkin save(root.get(), "", header, {.kind = kind.kind, .no_thumbnail = true, .flow = &flow});
      ASSERT_TRUE(save.Start(false)) << kind.name;
      const std::vector<uint8_t> bytes = zef_test::flow_bytes(flow);
      job.assign(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(block, job) << kind.name;

    // Read back into a view of the kind, which takes the root.
    std::unique_ptr<cViewTool> reader = make_view(view_of(kind), nullptr);
    // The caller receives ownership of the loaded root, while the view only points to it, as the
    // next check on Tool shows.
    std::unique_ptr<rSkinSingleRoot> loaded =
        reader->LoadToolFromBlock(view->Block(), view->BlockSize(), header, kind.kind, kind.subtype);
    ASSERT_NE(loaded, nullptr) << kind.name;
    EXPECT_EQ(reader->Tool(), loaded.get()) << kind.name;
    EXPECT_EQ(root_text(*loaded), root_text(*root)) << kind.name;

    // Under another header nothing loads, and the view keeps its root.
    const RootKind& other = kind.kind == TOOL_MAGNIFIER ? cnRootKinds[0] : cnRootKinds[1];
    EXPECT_EQ(reader->LoadToolFromBlock(view->Block(), view->BlockSize(), tool_file_header(other.kind, other.subtype),
                                        kind.kind, kind.subtype),
              nullptr)
        << kind.name;
    EXPECT_EQ(reader->Tool(), loaded.get()) << kind.name;
    EXPECT_EQ(reader->LoadToolFromBlock(nullptr, 10, header, kind.kind, kind.subtype), nullptr);
    EXPECT_EQ(reader->LoadToolFromBlock(view->Block(), 0, header, kind.kind, kind.subtype), nullptr);
    // One byte short must fail as a whole; no partly read root is handed out.
    EXPECT_EQ(reader->LoadToolFromBlock(view->Block(), view->BlockSize() - 1, header, kind.kind, kind.subtype), nullptr);
  }
}

TEST(ViewBlocks, ABlockCarriesTheToolsPictures) {
  std::unique_ptr<rSkinSingleRoot> root = tool_fixture("shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE);
  ASSERT_NE(root, nullptr);
  rObjGradient* element = gradient_of_entry(entry_find_by_name(root->List(), "user_Shape_Fill"));
  ASSERT_NE(element, nullptr);
  // Switches the fill to a bitmap, so that the container has exactly one picture to carry.
  element->gradient->kind = GRADIENT_BITMAP;
  // The colour grows by x + 7 * y, which gives each of the 15 pixels its own value: x = 2, y = 1
  // adds 9 and yields 0xFF102039.
  element->gradient->bitmap_cache =
      zef_test::bitmap_of(5, 3, bmf_32BGRA, [](int32_t x, int32_t y) { return 0xFF102030u + uint32_t(x + 7 * y); });
  cViewShape view(root.get());
  const void* data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(view.SaveToolToBlock(data, size));
  // Exactly the container: it reads, and a byte less does not.
  const std::string header = tool_file_header(TOOL_TYPE, TYPE_TOOL_SHAPE);
  cMemoryFlow whole = cMemoryFlow::CreateOnMemory(data, size);
  ASSERT_TRUE(whole.Open());
  cXFile file;
  ASSERT_TRUE(file.OpenRead(&whole, header));
  EXPECT_EQ(file.ImageCount(), 1);
  // The same memory with its last byte left out. That this fails shows the reported size has no
  // spare bytes at its end.
  cMemoryFlow cut = cMemoryFlow::CreateOnMemory(data, size - 1);
  ASSERT_TRUE(cut.Open());
  cXFile short_file;
  EXPECT_FALSE(short_file.OpenRead(&cut, header));

  cViewShape reader(nullptr);
  std::unique_ptr<rSkinSingleRoot> loaded = reader.LoadToolFromBlock(data, size, header, TOOL_TYPE, TYPE_TOOL_SHAPE);
  ASSERT_NE(loaded, nullptr);
  rObjGradient* back = gradient_of_entry(entry_find_by_name(loaded->List(), "user_Shape_Fill"));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->gradient->bitmap_cache, nullptr);
  EXPECT_EQ(back->gradient->bitmap_cache->Width(), 5);
  EXPECT_EQ(back->gradient->bitmap_cache->Height(), 3);
}

// The header and kind match the block here, so loading gets as far as attaching, and the callout
// view then refuses the magnifier. That costs the view its own root, whereas a wrong header leaves
// it attached. The callout itself still belongs to the test.
TEST(ViewBlocks, ARootTheViewRefusesIsFreedAndDropsTheViewsOwn) {
  std::unique_ptr<rSkinSingleRoot> magnifier = tool_fixture("magnifier.txt", TOOL_MAGNIFIER);
  ASSERT_NE(magnifier, nullptr);
  cViewMagnifier source(magnifier.get());
  const void* data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(source.SaveToolToBlock(data, size));
  std::unique_ptr<rSkinSingleRoot> callout = zef_test::full_callout();
  cViewCallout view(callout.get());
  EXPECT_EQ(view.LoadToolFromBlock(data, size, tool_file_header(TOOL_MAGNIFIER, 0), TOOL_MAGNIFIER, 0), nullptr);
  EXPECT_EQ(view.Tool(), nullptr);
}

TEST(ViewBlocks, ASecondSaveReplacesTheBlockAndClearBlockFreesIt) {
  std::unique_ptr<rSkinSingleRoot> root = tool_fixture("line_tool.txt", TOOL_TYPE, TYPE_TOOL_LINE);
  cViewSingle view(root.get());
  const void* first = nullptr;
  int32_t first_size = 0;
  ASSERT_TRUE(view.SaveToolToBlock(first, first_size));
  // The bytes are copied before the second save, since the first pointer must not be read once the
  // block has been replaced.
  const std::string first_bytes(static_cast<const char*>(first), size_t(first_size));
  // A changed value makes the second block differ from the first and can be recognised after
  // loading.
  root->List()->EntryAt(2)->value.number = 123.5;
  const void* second = nullptr;
  int32_t second_size = 0;
  ASSERT_TRUE(view.SaveToolToBlock(second, second_size));
  EXPECT_EQ(view.Block(), second);
  EXPECT_EQ(view.BlockSize(), second_size);
  EXPECT_NE(std::string(static_cast<const char*>(second), size_t(second_size)), first_bytes);
  // Reads from the view's own block into the same view: the view moves on to the loaded root, and
  // the block stays in place, as the later checks against the second pointer rely on.
  std::unique_ptr<rSkinSingleRoot> back =
      view.LoadToolFromBlock(second, second_size, tool_file_header(TOOL_TYPE, 1), TOOL_TYPE, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->List()->EntryAt(2)->value.number, 123.5);

  // Without a root of a known kind nothing is saved and the block stays.
  rSkinToolShape odd(9);
  view.mExtent.Clear();
  // The single view does accept this root with subtype 9; it is the save that turns it down.
  ASSERT_TRUE(view.AttachTool(&odd));
  const void* none = nullptr;
  int32_t none_size = -1;
  EXPECT_FALSE(view.SaveToolToBlock(none, none_size));
  EXPECT_EQ(none, nullptr);
  // The -1 set beforehand proves that a failed save leaves both output arguments untouched.
  EXPECT_EQ(none_size, -1);
  EXPECT_EQ(view.Block(), second);
  EXPECT_FALSE(cViewCallout(nullptr).SaveToolToBlock(none, none_size));

  view.ClearBlock();
  EXPECT_EQ(view.Block(), nullptr);
  EXPECT_EQ(view.BlockSize(), 0);
}

// ---- measuring ----

TEST(ViewMeasure, MeasureEntriesRecordsDrawablesAndSkipsGroupsOutsideTheRoles) {
  rSkinToolText root;
  root.NewLists();
  root.width = root.height = 400;
  const zef_test::TreeRead read = zef_test::read_tree(
      root, *root.List(),
      "~[tooltext<group>]"
      "~{draw_rectangle <entry;x=10;y=10;dx=100;dy=50>}"
      "~[foreach<group;type=TEXTSHAPE>]~{draw_circle <entry;x=150;y=100;r=20>}~]"
      "~[foreach<group;type=NUMBERING>]~{draw_line <entry;x1=300;y1=300;x2=350;y2=390>}~]"
      "~{origin <kind=CUSTOM;sx=100;sy=0>}"
      "~{draw_rectangle <entry;x=0;y=200;dx=10;dy=10>}"
      "~<fillrule=EVENODD>"
      "~]");
  ASSERT_TRUE(read.answer) << read.tag;
  cDrawEntries& list = *root.List();
  // The only children of the two groups. Whether they get outlines shows whether the measurement
  // went into their group.
  rDrawEntry* circle = list.EntryAt(2)->Group()->FirstEntry();
  rDrawEntry* line = list.EntryAt(3)->Group()->FirstEntry();

  zef_test::Canvas canvas(64, 64);
  cFontWinTT font;
  struct Row {
    const char* name;
    // A bit for each group role the measurement may enter; 0 skips both groups, while the entries
    // outside them are still measured.
    sDrawRoles roles;
    const char* box;
    bool circle, line;
  } rows[] = {
      {"no groups", 0, "10,10 110,210 w=100 h=200 half=50,100 valid", false, false},
      {"the text shape", role_bit(ROLE_TEXTSHAPE), "10,10 170,210 w=160 h=200 half=80,100 valid", true, false},
      {"both groups", role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING), "10,10 350,390 w=340 h=380 half=170,190 valid",
       true, true},
  };
  for (const Row& row : rows) {
    for (rDrawEntry* entry : {circle, line}) {
      // Outlines stay on the entries after a measurement, so those of the row before must go
      // first; otherwise the later checks for null would see old ones.
      delete entry->paths;
      entry->paths = nullptr;
    }
    root.PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
    root.ResetTransform();
    canvas.rs.ResetTransformations(true);
    // Remembered because the measurement may work with another surface in the root and has to put
    // this one back.
    cRendererSurface* const surface = root.surface;
    rViewBox box;
    cViewTool::MeasureEntries(&root, &canvas.rs, &font, &list, row.roles, box);
    // A second measure makes new outlines in place of the first (the sanitizer build finds
    // one left behind) and gives the same box.
    canvas.rs.ResetTransformations(true);
    // The tree holds an origin entry that moves coordinates, so both runs must begin with the same
    // transformation for their boxes to be comparable.
    root.ResetTransform();
    rViewBox again;
    cViewTool::MeasureEntries(&root, &canvas.rs, &font, &list, row.roles, again);
    EXPECT_EQ(box_text(again), box_text(box)) << row.name;
    // Whole numbers: the outlines are exact, the origin moved the second rectangle by 100.
    box.SetCorners(std::round(box.mX1), std::round(box.mY1), std::round(box.mX2), std::round(box.mY2));
    EXPECT_EQ(box_text(box), row.box) << row.name;
    EXPECT_EQ(circle->paths != nullptr, row.circle) << row.name;
    EXPECT_EQ(line->paths != nullptr, row.line) << row.name;
    ASSERT_NE(list.FirstEntry()->paths, nullptr);
    // Still one after two measurements: the outline is replaced, not added to.
    EXPECT_EQ(list.FirstEntry()->paths->Count(), 1);
    // The root has its own surface back, and the fill rule went to the surface.
    EXPECT_EQ(root.surface, surface) << row.name;
    EXPECT_TRUE(canvas.rs.IsEvenOdd()) << row.name;
    // Takes back the rule this row left on the surface, so that the check in the next row cannot
    // pass on an old setting.
    canvas.rs.SetFillRule(0);
  }
  // Nothing to measure without a root, a surface or a list.
  rViewBox box;
  // Each call lacks one of the three and must return without touching the box, so a single check
  // afterwards covers them all.
  cViewTool::MeasureEntries(nullptr, &canvas.rs, &font, &list, 0, box);
  cViewTool::MeasureEntries(&root, nullptr, &font, &list, 0, box);
  cViewTool::MeasureEntries(&root, &canvas.rs, &font, nullptr, 0, box);
  EXPECT_FALSE(box.mValid);
}

// A picture of 20 by 10 placed at 200,300 with a size of 40 by 20 must give 200,300 to 240,320.
// The empty second picture and the image each span 0,0 to 400,400, so counting either would show
// at once in the box.
TEST(ViewMeasure, AnSvgPictureGivesItsSizedBoundsAndImagesNothing) {
  rSkinToolShape root(TYPE_TOOL_SHAPE);
  root.NewLists();
  root.width = root.height = 400;
  const zef_test::TreeRead read = zef_test::read_tree(root, *root.List(),
                                                      "~[tooltype<group>]"
                                                      "~[draw_svg <entry;x=200;y=300;width=40;height=20>]~]"
                                                      "~[draw_svg <entry;x=0;y=0;width=400;height=400>]~]"
                                                      "~{draw_image <entry;x=0;y=0;width=400;height=400>}"
                                                      "~]",
                                                      "tooltype");
  ASSERT_TRUE(read.answer) << read.tag;
  // The first picture is loaded; the second has none and gives nothing.
  const std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
      "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>";
  zef_test::svg_picture(*svg_of_entry(root.List()->FirstEntry()), text);

  zef_test::Canvas canvas(64, 64);
  cFontWinTT font;
  root.PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
  root.ResetTransform();
  rViewBox box;
  cViewTool::MeasureEntries(&root, &canvas.rs, &font, root.List(), 0, box);
  box.SetCorners(std::round(box.mX1), std::round(box.mY1), std::round(box.mX2), std::round(box.mY2));
  EXPECT_EQ(box_text(box), "200,300 240,320 w=40 h=20 half=20,10 valid");
  // The picture contributes its bounds without an outline being stored on its entry, unlike the
  // drawn shapes in the test before.
  EXPECT_EQ(root.List()->FirstEntry()->paths, nullptr);
}

}  // namespace
