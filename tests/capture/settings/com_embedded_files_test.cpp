// The files the program carries and what the start-up makes of them: every name registered
// once and in order, each one a picture that decodes or a tool that loads, names matched
// exactly; the committed icons and the installation's library items in step with their
// sources; the tiles, the logo paths and the logo, and the tiles made all the same when the
// logo does not load.
#include "capture/settings/com_embedded_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_main_startup.h"
#include "elements/files/com_skins_jobs.h"
#include "framework/codecs/zef_png.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_platform.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/vector/zef_svg.h"
#include "resources/icon_raster.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"
#include "support/zef_test_render.h"

namespace {

namespace fs = std::filesystem;

// Starts from the fixtures folder set at build time, so the sources are found whatever the working
// directory is.
const fs::path cnResources = fs::path(ZEF_FIXTURES_DIR) / "../../resources";

// The size is compared first because size_t has no negative values: with a tail longer than the
// text, the subtraction would wrap round and substr would throw.
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The root the load job makes of an embedded tool; null when it does not load.
std::unique_ptr<rSkinSingleRoot> load_embedded_tool(const rEmbeddedTool& tool) {
  // Finds only what is registered, so callers run embedded_files_register first; a missing name
  // ends in null, as a failed load does.
  const rResource* item = resource_find(tool.name);
  if (!item) return nullptr;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
  if (!flow.Open()) return nullptr;
  // The header is made from the tool's kind and subtype and must fit the one in the data, or Start
  // fails. The loader gets a pointer to the local flow, so both stay inside this function.
  cLoadSkin load(tool.name, tool_file_header(tool.kind, tool.subtype), tool.kind, tool.subtype, &flow);
  if (!load.Start(false)) return nullptr;
  // Moves the root out to the caller, which can keep it after the loader and the flow are gone.
  return load.TakeRoot();
}

TEST(EmbeddedFiles, EveryNameResolvesOnceInOrder) {
  // Starts from an empty registry; items left by an earlier test would upset the count and the
  // order checked below.
  resources_release();
  EXPECT_EQ(embedded_files_register(), cnEmbeddedNameCount);
  // A second registration adds nothing.
  EXPECT_EQ(embedded_files_register(), cnEmbeddedNameCount);
  ASSERT_NE(resource_registry(), nullptr);
  ASSERT_EQ(resource_registry()->Count(), cnEmbeddedNameCount);

  int32_t index = 0, pictures = 0, logos = 0, tools = 0;
  // Walks the registry's linked list in step with cnEmbeddedNames, so position as well as content
  // must agree.
  for (auto* item = static_cast<rResource*>(resource_registry()->First()); item; item = item->next, ++index) {
    const std::string name(item->name.View());
    SCOPED_TRACE(name);
    // Guards the array access on the next line: a list longer than the table stops the test here
    // and not past the table's end.
    ASSERT_LT(index, cnEmbeddedNameCount);
    EXPECT_EQ(name, cnEmbeddedNames[index]);
    // Looking the name up must give this very item. If two items shared a name, the lookup could
    // return only one of them and the other would fail here.
    EXPECT_EQ(resource_find(name), item);
    ASSERT_EQ(name.substr(0, 3), "..\\");
    // Each item falls into exactly one branch by its extension, and a name with none of the three
    // fails in the last one. Pictures and logos are decoded here, while tools are only counted,
    // since their loading has its own test.
    if (ends_with(name, ".png")) {
      auto bitmap = bitmap_load_file(name);
      ASSERT_NE(bitmap, nullptr);
      EXPECT_GE(bitmap->Width(), 16);
      EXPECT_EQ(bitmap->Width(), bitmap->Height());
      ++pictures;
    } else if (ends_with(name, ".svg")) {
      auto svg = svg_load_file(name);
      ASSERT_NE(svg, nullptr);
      EXPECT_TRUE(svg->IsOpened());
      ++logos;
    } else {
      ASSERT_TRUE(ends_with(name, ".tool"));
      ++tools;
    }
  }
  EXPECT_EQ(pictures, 139);
  EXPECT_EQ(logos, 2);
  EXPECT_EQ(tools, cnEmbeddedToolCount);
}

TEST(EmbeddedFiles, ToolsLoadIntoTheirRoots) {
  embedded_files_register();
  // The expected kind and subtype, in the order of cnEmbeddedTools. Only the TOOL_TYPE rows tell
  // tools apart by subtype; the callout and the magnifier have a kind of their own and subtype 0.
  struct Row {
    const char* name;
    uint8_t kind, subtype;
  } rows[] = {
      {"..\\embed_line1.tool", TOOL_TYPE, TYPE_TOOL_LINE},
      {"..\\embed_ellipse1.tool", TOOL_TYPE, TYPE_TOOL_ELLIPSE},
      {"..\\embed_rect1.tool", TOOL_TYPE, TYPE_TOOL_RECTANGLE},
      {"..\\embed_shape1.tool", TOOL_TYPE, TYPE_TOOL_SHAPE},
      {"..\\embed_text1.tool", TOOL_TYPE, TYPE_TOOL_TEXT},
      {"..\\embed_callout1.tool", TOOL_TEXT, 0},
      {"..\\embed_magn1.tool", TOOL_MAGNIFIER, 0},
  };
  // Must hold before the loop, which runs to cnEmbeddedToolCount and reads rows by the same index.
  ASSERT_EQ(std::size(rows), size_t(cnEmbeddedToolCount));
  for (int32_t i = 0; i < cnEmbeddedToolCount; ++i) {
    const rEmbeddedTool& tool = cnEmbeddedTools[i];
    SCOPED_TRACE(tool.name);
    EXPECT_STREQ(tool.name, rows[i].name);
    EXPECT_EQ(tool.kind, rows[i].kind);
    EXPECT_EQ(tool.subtype, rows[i].subtype);
    std::unique_ptr<rSkinSingleRoot> root = load_embedded_tool(tool);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FirstList(), nullptr);
    EXPECT_NE(root->FirstList()->FirstEntry(), nullptr) << "the tool draws something";
    // The class of the root follows from the kind. The five drawing tools share rSkinToolShape, so
    // for them the stored subtype is checked too.
    if (tool.kind == TOOL_TYPE) {
      auto* shape = dynamic_cast<rSkinToolShape*>(root.get());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->subtype, tool.subtype);
    } else if (tool.kind == TOOL_TEXT) {
      EXPECT_NE(dynamic_cast<rSkinToolText*>(root.get()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<rSkinToolMagnifier*>(root.get()), nullptr);
    }
    // Under another kind's header the container does not open.
    const uint8_t other = tool.kind == TOOL_TEXT ? TOOL_MAGNIFIER : TOOL_TEXT;
    // A new flow over the same bytes, so this attempt does not depend on how far the successful
    // load has read.
    const rResource* item = resource_find(tool.name);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
    ASSERT_TRUE(flow.Open());
    cLoadSkin wrong(tool.name, tool_file_header(other, 0), other, 0, &flow);
    EXPECT_FALSE(wrong.Start(false));
  }
}

// Each row that fails differs from the good name in one way: another stem, no prefix, no
// extension, the extension twice, or a forward slash for the backslash. No path is normalised and
// no extension is filled in.
TEST(EmbeddedFiles, NamesMatchExactlyOrFindNothing) {
  embedded_files_register();
  struct Row {
    const char* name;
    bool found;
  } rows[] = {
      {"..\\dlg_error.png", true},  {"..\\nothere.png", false},      {"dlg_error.png", false},
      {"..\\dlg_error", false},     {"..\\dlg_error.png.png", false}, {"../dlg_error.png", false},
      {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resource_find(row.name) != nullptr, row.found) << row.name;
    const void* data = nullptr;
    int64_t size = 0;
    // The two lookups must agree on each name, so a caller may use either to learn whether a file
    // is carried.
    EXPECT_EQ(embedded_file_data(row.name, data, size), row.found) << row.name;
    if (!row.found) {
      EXPECT_EQ(bitmap_load_file(row.name), nullptr) << row.name;
    }
  }
}

TEST(EmbeddedFiles, IconsAreTheirSourcesDrawn) {
  // Every icon source drawn again matches the committed picture the program carries, so a
  // changed source without a run of resources/make_embedded fails here. The shape mode's
  // picture has no source of its own: it is the shape tool drawn (the composer's tests).
  int32_t checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(cnResources / "icons")) {
    if (entry.path().extension() != ".svg") continue;
    const std::string stem = entry.path().stem().string();
    SCOPED_TRACE(stem);
    auto drawn = icon_raster(zef_test::read_file(entry.path().string()));
    ASSERT_NE(drawn, nullptr);
    const void* data = nullptr;
    int64_t size = 0;
    // The source's stem gives the carried name: a source called dlg_error.svg would be looked up
    // as ..\dlg_error.png.
    ASSERT_TRUE(embedded_file_data("..\\" + stem + ".png", data, size));
    cImagePNG png;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ASSERT_TRUE(zef_test::open_bytes(png, zef_test::Bytes(bytes, bytes + size)));
    cBitmap* carried = png.CommonBitmap();
    ASSERT_NE(carried, nullptr);
    // The sizes must be equal before the loop, which uses the drawn picture's width and height to
    // read pixels from both.
    ASSERT_EQ(carried->Width(), drawn->Width());
    ASSERT_EQ(carried->Height(), drawn->Height());
    int32_t differ = 0;
    for (int32_t y = 0; y < drawn->Height(); ++y)
      for (int32_t x = 0; x < drawn->Width(); ++x) {
        const zef_test::rRGBA a = zef_test::pixel_at(*drawn, x, y), b = zef_test::pixel_at(*carried, x, y);
        // Colours of clear pixels carry no meaning.
        if (a.a == 0 && b.a == 0) continue;
        // Each channel may be off by 2, so small rounding differences pass: 200 against 202 is
        // equal, 200 against 203 counts as one differing pixel. A pixel counts once however many
        // of its channels are off.
        if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2 || std::abs(a.a - b.a) > 2)
          ++differ;
      }
    EXPECT_EQ(differ, 0);
    ++checked;
  }
  EXPECT_EQ(checked, 224);
}

// The document a tool file holds; empty when it does not read.
std::string tool_document(const std::string& bytes, const std::string& header) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cXFile file;
  // Opening the flow comes first, and the file opens only under the header given. Each failure
  // returns an empty text, which callers must tell apart from a real document.
  if (!flow.Open() || !file.OpenRead(&flow, header)) return {};
  cWriteFlow* document = file.ReadDocument(false);
  if (!document) return {};
  std::string text(size_t(document->Size()), '\0');
  // Back to the start before reading, so that the whole document is copied and not just what
  // follows the current position. The copy is made while the file object still exists.
  document->Seek(0);
  if (!text.empty()) document->Read(text.data(), int32_t(text.size()));
  return text;
}

TEST(InstallationLibrary, EachItemIsItsSourceSavedAndLoadsAsItsKind) {
  // Every item of the installation's tools library is what resources/make_embedded makes of
  // its source today: a built-in tool under its caption, or a document of library/.
  struct rItem {
    std::string item, source;
  };
  std::vector<rItem> items = {
      {"Line.VectorLineTool", "tools/embed_line1.txt"},       {"Ellipse.VectorEllipseTool", "tools/embed_ellipse1.txt"},
      {"Rectangle.VectorRectangleTool", "tools/embed_rect1.txt"}, {"Shape.VectorShapeTool", "tools/embed_shape1.txt"},
      {"Text.VectorTextTool", "tools/embed_text1.txt"},       {"Callout.VectorCalloutTool", "tools/embed_callout1.txt"},
      {"Magnifier.VectorMagnifierTool", "tools/embed_magn1.txt"},
  };
  // Dropping the last extension of a library source gives the item's name, so a source
  // a.VectorLineTool.txt would stand for the item a.VectorLineTool. The item is relative to
  // library, the source to the resources folder, as in the table above.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(cnResources / "library"))
    if (e.is_regular_file())
      items.push_back({fs::relative(e.path(), cnResources / "library").replace_extension().string(),
                       fs::relative(e.path(), cnResources).string()});
  ASSERT_EQ(items.size(), 10u) << "the built-in tools and three arrows";
  std::vector<std::string> shipped;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(cnResources / "install/iData/Tools"))
    if (e.is_regular_file()) shipped.push_back(fs::relative(e.path(), cnResources / "install/iData/Tools").string());
  // Equal counts are enough to rule out extra items, because each expected item is opened and
  // loaded below.
  EXPECT_EQ(shipped.size(), items.size()) << "no item without a source";
  for (const rItem& c : items) {
    SCOPED_TRACE(c.item);
    const rEmbeddedTool* tool = nullptr;
    // The kind is read from the item's own extension, so library documents need no table of kinds.
    // An item whose extension fits no embedded tool stops the test at the check below.
    for (const rEmbeddedTool& t : cnEmbeddedTools)
      if (ends_with(c.item, tool_file_extension(t.kind, t.subtype))) tool = &t;
    ASSERT_NE(tool, nullptr);
    const std::string header = tool_file_header(tool->kind, tool->subtype);
    const std::string bytes = zef_test::read_file((cnResources / "install/iData/Tools" / c.item).string());
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
    ASSERT_TRUE(flow.Open());
    cLoadSkin load(c.item, header, tool->kind, tool->subtype, &flow);
    ASSERT_TRUE(load.Start(false)) << "the item loads as its kind";
    // The source saved again names the same document (the save time is the fixed one).
    const std::string text = zef_test::read_file((cnResources / c.source).string());
    // The source is a plain document without the container, so it is loaded straight into an empty
    // root of the right kind and not through cLoadSkin.
    std::unique_ptr<rSkinSingleRoot> root = tool_root_create(tool->kind, tool->subtype);
    cMemoryFlow source = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    ASSERT_TRUE(source.Open() && root->LoadFromFlow(&source));
    // A picture beside the source is its SVG element's, carried in the file.
    const fs::path picture = (cnResources / c.source).replace_extension(".svg");
    if (fs::exists(picture)) {
      const std::string svg_text = zef_test::read_file(picture.string());
      rObjSVG* svg = svg_of_entry(entry_find_deep(root->FirstList(), DK_SVG, ROLE_NONE, false));
      ASSERT_NE(svg, nullptr);
      auto image = std::make_unique<cImageSVG>();
      cMemoryFlow svg_flow = cMemoryFlow::CreateOnMemory(svg_text.data(), int64_t(svg_text.size()));
      void* block = nullptr;
      // The picture's bytes are copied into a block of their own because svg_text ends with this
      // scope, while the root that carries the picture is saved only after it.
      ASSERT_TRUE(svg_flow.Open() && image->Open(&svg_flow) && mem_alloc(block, int64_t(svg_text.size())));
      std::memcpy(block, svg_text.data(), svg_text.size());
      ASSERT_TRUE(svg->SetImage(std::move(image), block, true, int32_t(svg_text.size())));
    }
    cMemoryFlow saved;
    ASSERT_TRUE(saved.Open());
    const rDateTime fixed{.date = {.day = 1, .month = 1, .year = 2000}, .time = {}};
    cSaveSkin save(root.get(), "", header, {.kind = tool->kind, .no_thumbnail = true, .flow = &saved, .saved_at = &fixed});
    ASSERT_TRUE(save.Start(false));
    std::string again(size_t(saved.Size()), '\0');
    // Saving leaves the flow's position behind what it wrote, so it goes back to the start before
    // the bytes are read.
    saved.Seek(0);
    saved.Read(again.data(), int32_t(again.size()));
    const std::string document = tool_document(again, header);
    // tool_document answers an unreadable file with an empty text, so without this check two files
    // that both fail to read would compare as equal.
    ASSERT_FALSE(document.empty());
    // Compares the documents inside the two containers, not the files byte for byte, so a
    // difference in the wrapping alone does not fail the test.
    EXPECT_EQ(tool_document(bytes, header), document) << "run resources/make_embedded";
  }
}

TEST(MainStartup, TilesLogoAndPaths) {
  zef_test::FreshEncodingRegistry encodings;
  main_startup_prepare();
  // The fourteen code pages, Windows-1250 first and GBK last.
  EXPECT_GT(encoding_find("~{cp<#Windows1250>}", false), 0);
  EXPECT_GT(encoding_find("~{cp<#SimplifiedGBK>}", false), 0);

  ASSERT_NE(gStartEntries, nullptr);
  // The last column copies the tile pointers as the table is built, so the table must come after
  // main_startup_prepare. The tiles are 80 wide and 80 high and touch: x goes 40, 120, 200 and so
  // on to 360, and the second row starts at x 120 and at y 190 + 80 = 270.
  struct Row {
    const char* caption;
    double x, y;
    rStartTile* global;
  } rows[] = {
      {"Capture ~<b>Window~>", 40, 190, gStartTiles.captureWindow},
      {"Capture ~<b>Object~>", 120, 190, gStartTiles.captureObject},
      {"Capture ~<b>Transparent Window~>", 200, 190, gStartTiles.captureTransparent},
      {"Capture ~<b>Current Desktop~>", 280, 190, gStartTiles.captureDesktop},
      {"Capture ~<b>All Desktops~>", 360, 190, gStartTiles.captureAllDesktops},
      {"~<b>Add Image~>", 120, 270, gStartTiles.addImage},
      {"Pictavon ~<b>Tools Designer~>", 200, 270, gStartTiles.toolsDesigner},
      {"Configure ~<b>Capture Key~>", 280, 270, gStartTiles.captureKey},
      {"Configure ~<b>On Capture~>", 360, 270, gStartTiles.onCapture},
  };
  ASSERT_EQ(gStartEntries->Count(), 9);
  rStartTile* tile = gStartEntries->FirstTile();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    ASSERT_NE(tile, nullptr);
    // The list and the named globals must lead to the same objects, in the same order.
    EXPECT_EQ(tile, row.global);
    EXPECT_EQ(tile->caption.View(), row.caption);
    EXPECT_TRUE(tile->hint.View().empty());
    // The start-up makes the tiles without a click handler.
    EXPECT_EQ(tile->onClick, nullptr);
    EXPECT_EQ(tile->x, row.x);
    EXPECT_EQ(tile->y, row.y);
    EXPECT_EQ(tile->width, 80);
    EXPECT_EQ(tile->height, 80);
    EXPECT_NE(tile->bitmap, nullptr) << "the icon is carried";
    tile = tile->next;
  }

  ASSERT_NE(gLogoImage, nullptr);
  // The three outlines: the outer square, the inset one, the inset part below the curve.
  struct Box {
    double x1, y1, x2, y2;
  } boxes[] = {{0, 0, 67.6, 67.6}, {2.6, 2.6, 65, 65}, {2.6, 10, 65, 65}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(gLogoPaths[size_t(i)], nullptr) << i;
    const rRectD& box = gLogoPaths[size_t(i)]->Bounds();
    EXPECT_NEAR(box.x1, boxes[i].x1, 0.01) << i;
    EXPECT_NEAR(box.x2, boxes[i].x2, 0.01) << i;
    EXPECT_NEAR(box.y2, boxes[i].y2, 0.01) << i;
    if (i < 2) EXPECT_NEAR(box.y1, boxes[i].y1, 0.01) << i;
    else EXPECT_GT(box.y1, boxes[i].y1) << "the curve dips below the inset square's top";
  }
  // The paths are passed as references, so they may be dereferenced only after the loop above has
  // found all three present.
  gStartEntries->SetLogoPaths(*gLogoPaths[0], *gLogoPaths[1], *gLogoPaths[2]);
  EXPECT_TRUE(gStartEntries->LogoMeasured());

  // Release must also reset the globals to null, so that no later code takes an old pointer for a
  // live one.
  main_startup_release();
  EXPECT_EQ(gStartEntries, nullptr);
  EXPECT_EQ(gLogoImage, nullptr);
  EXPECT_EQ(gStartTiles.captureWindow, nullptr);
  for (cPath* path : gLogoPaths) EXPECT_EQ(path, nullptr);
}

TEST(MainStartup, ALogoThatDoesNotLoadLeavesTheTiles) {
  zef_test::FreshEncodingRegistry encodings;
  // A logo of broken bytes registered first: the program's own is then not taken.
  resources_release();
  static const char broken[] = "<svg this is not";
  // The length leaves out the closing zero of the string: 17 bytes in the array, 16 registered.
  ASSERT_NE(resource_add("..\\logo-pictavon.svg", broken, sizeof broken - 1), nullptr);
  main_startup_prepare();
  // The logo failing must stop nothing else: its pointer stays null while all nine tiles, down to
  // the last one, are made.
  EXPECT_EQ(gLogoImage, nullptr);
  ASSERT_NE(gStartEntries, nullptr);
  EXPECT_EQ(gStartEntries->Count(), 9);
  EXPECT_NE(gStartTiles.onCapture, nullptr);
  main_startup_release();
  // Registering again would not replace the broken logo, so the registry is emptied first. Later
  // tests then find the program's own files.
  resources_release();
  embedded_files_register();
}

}  // namespace
