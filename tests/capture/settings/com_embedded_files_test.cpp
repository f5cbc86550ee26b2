// The files the program carries and what the start-up makes of them: every name registered
// once and in order, each one a picture that decodes or a tool that loads, names matched
// exactly; the committed icons in step with their sources; the tiles, the logo paths and
// the logo, and the tiles made all the same when the logo does not load.
#include "capture/settings/com_embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/settings/com_main_startup.h"
#include "elements/files/com_skins_jobs.h"
#include "framework/codecs/zef_png.h"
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

const fs::path cnResources = fs::path(ZEF_FIXTURES_DIR) / "../../resources";

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The root the load job makes of an embedded tool; null when it does not load.
std::unique_ptr<rSkinSingleRoot> load_embedded_tool(const rEmbeddedTool& tool) {
  const rResource* item = resource_find(tool.name);
  if (!item) return nullptr;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
  if (!flow.Open()) return nullptr;
  cLoadSkin load(tool.name, tool_file_header(tool.kind, tool.subtype), tool.kind, tool.subtype, &flow);
  if (!load.Start(false)) return nullptr;
  return load.TakeRoot();
}

TEST(EmbeddedFiles, EveryNameResolvesOnceInOrder) {
  resources_release();
  EXPECT_EQ(embedded_files_register(), cnEmbeddedNameCount);
  // A second registration adds nothing.
  EXPECT_EQ(embedded_files_register(), cnEmbeddedNameCount);
  ASSERT_NE(resource_registry(), nullptr);
  ASSERT_EQ(resource_registry()->Count(), cnEmbeddedNameCount);

  int32_t index = 0, pictures = 0, logos = 0, tools = 0;
  for (auto* item = static_cast<rResource*>(resource_registry()->First()); item; item = item->next, ++index) {
    const std::string name(item->name.View());
    SCOPED_TRACE(name);
    ASSERT_LT(index, cnEmbeddedNameCount);
    EXPECT_EQ(name, cnEmbeddedNames[index]);
    EXPECT_EQ(resource_find(name), item);
    ASSERT_EQ(name.substr(0, 3), "..\\");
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
    const rResource* item = resource_find(tool.name);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
    ASSERT_TRUE(flow.Open());
    cLoadSkin wrong(tool.name, tool_file_header(other, 0), other, 0, &flow);
    EXPECT_FALSE(wrong.Start(false));
  }
}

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
    EXPECT_EQ(embedded_file_data(row.name, data, size), row.found) << row.name;
    if (!row.found) {
      EXPECT_EQ(bitmap_load_file(row.name), nullptr) << row.name;
    }
  }
}

TEST(EmbeddedFiles, IconsAreTheirSourcesDrawn) {
  // Every icon source drawn again matches the committed picture the program carries, so a
  // changed source without a run of resources/make_embedded fails here.
  int32_t checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(cnResources / "icons")) {
    if (entry.path().extension() != ".svg") continue;
    const std::string stem = entry.path().stem().string();
    SCOPED_TRACE(stem);
    auto drawn = icon_raster(zef_test::read_file(entry.path().string()));
    ASSERT_NE(drawn, nullptr);
    const void* data = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(embedded_file_data("..\\" + stem + ".png", data, size));
    cImagePNG png;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ASSERT_TRUE(zef_test::open_bytes(png, zef_test::Bytes(bytes, bytes + size)));
    cBitmap* carried = png.CommonBitmap();
    ASSERT_NE(carried, nullptr);
    ASSERT_EQ(carried->Width(), drawn->Width());
    ASSERT_EQ(carried->Height(), drawn->Height());
    int32_t differ = 0;
    for (int32_t y = 0; y < drawn->Height(); ++y)
      for (int32_t x = 0; x < drawn->Width(); ++x) {
        const zef_test::rRGBA a = zef_test::pixel_at(*drawn, x, y), b = zef_test::pixel_at(*carried, x, y);
        // Colours of clear pixels carry no meaning.
        if (a.a == 0 && b.a == 0) continue;
        if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2 || std::abs(a.a - b.a) > 2)
          ++differ;
      }
    EXPECT_EQ(differ, 0);
    ++checked;
  }
  EXPECT_EQ(checked, 170);
}

TEST(MainStartup, TilesLogoAndPaths) {
  zef_test::FreshEncodingRegistry encodings;
  main_startup_prepare();
  // The fourteen code pages, Windows-1250 first and GBK last.
  EXPECT_GT(encoding_find("~{cp<#Windows1250>}", false), 0);
  EXPECT_GT(encoding_find("~{cp<#SimplifiedGBK>}", false), 0);

  ASSERT_NE(gStartEntries, nullptr);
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
    EXPECT_EQ(tile, row.global);
    EXPECT_EQ(tile->caption.View(), row.caption);
    EXPECT_TRUE(tile->hint.View().empty());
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
  gStartEntries->SetLogoPaths(*gLogoPaths[0], *gLogoPaths[1], *gLogoPaths[2]);
  EXPECT_TRUE(gStartEntries->LogoMeasured());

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
  ASSERT_NE(resource_add("..\\logo-pictavon.svg", broken, sizeof broken - 1), nullptr);
  main_startup_prepare();
  EXPECT_EQ(gLogoImage, nullptr);
  ASSERT_NE(gStartEntries, nullptr);
  EXPECT_EQ(gStartEntries->Count(), 9);
  EXPECT_NE(gStartTiles.onCapture, nullptr);
  main_startup_release();
  resources_release();
  embedded_files_register();
}

}  // namespace
