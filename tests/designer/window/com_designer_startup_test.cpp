// What the designer prepares before its window: the code pages, the 22 digit files and
// then the pictures in their order (a picture the program does not carry left out), the
// glyph sets built "i" first and "n" second, the four tiles where the start page puts them,
// the link to the site, and the three tile shapes.
#include "designer/window/com_designer_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_shell.h"
#include "elements/kinds/com_skins_digits.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test_encoding.h"

namespace {

// Registered names in the registry's order.
std::vector<std::string> registered_names() {
  std::vector<std::string> names;
  // Without a registry, as after a release, the result is an empty list rather than a crash, so a
  // comparison simply fails.
  if (!resource_registry()) return names;
  // The walk follows the links of rResource itself, so the names come in list order and a name
  // registered twice would appear twice.
  for (auto* item = static_cast<rResource*>(resource_registry()->First()); item; item = item->next)
    names.emplace_back(item->name.View());
  return names;
}

// Each test starts with no resources registered and leaves none behind, so what it finds was put
// there by its own call of designer_startup_prepare.
class DesignerStartup : public ::testing::Test {
protected:
  void SetUp() override { resources_release(); }
  void TearDown() override {
    // The start-up objects go first, while the resources their pictures and glyphs came from are
    // still registered.
    designer_startup_release();
    resources_release();
  }
  // As a member it is constructed before SetUp and destroyed after TearDown, so it spans both
  // releases.
  zef_test::FreshEncodingRegistry encodings;
};

TEST_F(DesignerStartup, TheDigitFilesThenThePicturesRegisterInOrder) {
  // The list is built by hand in the order start-up must follow. Each set gives ten digits and
  // then its dot, 11 names, so "i" and "n" together make the 22 checked below.
  std::vector<std::string> expected;
  for (const char* set : {"i", "n"}) {
    for (int digit = 0; digit < 10; ++digit) expected.push_back("..\\digit_" + std::string(set) + std::to_string(digit) + ".svg");
    expected.push_back("..\\digit_" + std::string(set) + "dot.svg");
  }
  ASSERT_EQ(expected.size(), 22u);
  int32_t carried = 0;
  for (const char* name : cnDesignerEmbeddedNames) {
    const void* data = nullptr;
    int64_t size = 0;
    // A name without embedded data is left out here too, so the order of the rest still matches
    // the registry.
    if (embedded_file_data(name, data, size)) {
      expected.push_back(name);
      ++carried;
    }
  }
  // The image-list and tree names follow without a lookup and are not added to carried, which is
  // compared with the result of designer_startup_prepare further down.
  for (const char* name : cnDesignerImageListNames) expected.push_back(name);
  for (const char* name : cnDesignerTreeImageNames) expected.push_back(name);
  ASSERT_EQ(std::size(cnDesignerEmbeddedNames), 72u);
  EXPECT_EQ(carried, 72) << "the program carries every picture its windows ask for";
  EXPECT_EQ(std::string(cnDesignerEmbeddedNames[0]), "..\\qln.svg");
  EXPECT_EQ(std::string(cnDesignerEmbeddedNames[70]), "..\\comp_img.png");

  // The load has to fail before start-up; otherwise its success afterwards would not show that
  // start-up registered the picture.
  EXPECT_FALSE(image_load_file("..\\menu_snedit1.png"));
  EXPECT_EQ(designer_startup_prepare(), carried);
  EXPECT_TRUE(image_load_file("..\\menu_snedit1.png")) << "the heading picture of SVG Path and Image Crop";
  EXPECT_EQ(registered_names(), expected);
  for (const char* name : cnDesignerEmbeddedNames) {
    const void* data = nullptr;
    int64_t size = 0;
    EXPECT_EQ(resource_find(name) != nullptr, embedded_file_data(name, data, size)) << name;
  }
  EXPECT_GT(encoding_find("~{cp<#Windows1250>}", false), 0) << "the code pages";
  EXPECT_GT(encoding_find("~{cp<#Windows1252>}", false), 0);

  // A second start-up keeps what the first registered and makes the page anew.
  EXPECT_EQ(designer_startup_prepare(), carried);
  // Comparing the whole list also catches duplicates: a second registration of any name would make
  // it longer.
  EXPECT_EQ(registered_names(), expected);
}

// The "n" set is built second: its glyphs are the "n" files', the "i" set's the "i" files'.
TEST_F(DesignerStartup, TheISetIsBuiltFirstAndTheNSetSecond) {
  designer_startup_prepare();
  ASSERT_NE(gDigitGlyphsI, nullptr);
  ASSERT_NE(gDigitGlyphsN, nullptr);
  for (const char* set : {"i", "n"}) {
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    const rDigitGlyphSet* glyphs = std::string(set) == "i" ? gDigitGlyphsI : gDigitGlyphsN;
    for (int digit = 0; digit < 10; ++digit) {
      SCOPED_TRACE(std::string(set) + std::to_string(digit));
      auto file = svg_load_file("..\\digit_" + std::string(set) + std::to_string(digit) + ".svg");
      ASSERT_NE(file, nullptr);
      rRectD bounds{};
      file->Bounds(bounds);
      const rRectD& glyph = glyphs->glyphs[size_t(digit)].bounds;
      // Only width and height are compared, so a glyph may sit at another origin than the drawing
      // in its file.
      EXPECT_DOUBLE_EQ(glyph.x2 - glyph.x1, bounds.x2 - bounds.x1);
      EXPECT_DOUBLE_EQ(glyph.y2 - glyph.y1, bounds.y2 - bounds.y1);
    }
  }
  // If both zeros had the same size, swapped sets could pass the loop above for that digit. A
  // difference in either width or height is enough.
  rRectD i0 = gDigitGlyphsI->glyphs[0].bounds, n0 = gDigitGlyphsN->glyphs[0].bounds;
  EXPECT_FALSE(i0.x2 - i0.x1 == n0.x2 - n0.x1 && i0.y2 - i0.y1 == n0.y2 - n0.y1) << "the two sets differ";
  designer_startup_release();
  EXPECT_EQ(gDigitGlyphsI, nullptr);
  EXPECT_EQ(gDigitGlyphsN, nullptr);
}

TEST_F(DesignerStartup, TheTilesTheLinkAndTheShapes) {
  designer_startup_prepare();
  ASSERT_NE(gDesignerStartEntries, nullptr);
  struct rRow {
    rStartTile* tile;
    const char* caption;
    const char* hint;
    double x, y;
  };
  const rDesignerStartTiles& tiles = gDesignerStartTiles;
  // The rows copy the tile pointers, so they can be filled only after start-up has made the tiles.
  // With a side of 70 the first three stand edge to edge at x 160, 230 and 300, and the fourth is
  // right below the third, at y 90 + 70 = 160.
  const rRow rows[] = {
      {tiles.newCallout, "New ~<b>Callout Tool~>", "Click to create a new Text, Callout or Numbering Tool ...", 160, 90},
      {tiles.newTypeTool, "New ~<b>Type Tool~>",
       "Click to create a new Type Tool - Line, Circle, Rectangle, Star, Polygon, etc. ...", 230, 90},
      {tiles.newMagnifier, "New ~<b>Magnifier~>", "Click to create a new Magnifying Glass Tool ...", 300, 90},
      {tiles.open, "~<b>Open~>~)Tool", "Click to invoke Open Pictavon Tool Dialog ...", 300, 160},
  };
  // This pointer moves through the list in step with the rows, which checks the links as well as
  // the named pointers.
  rStartTile* tile = gDesignerStartEntries->FirstTile();
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.caption);
    ASSERT_NE(row.tile, nullptr);
    EXPECT_EQ(row.tile, tile) << "in the list's order";
    EXPECT_EQ(row.tile->kind, START_TILE_BITMAP);
    EXPECT_EQ(row.tile->caption.View(), row.caption);
    EXPECT_EQ(row.tile->hint.View(), row.hint);
    EXPECT_EQ(row.tile->x, row.x);
    EXPECT_EQ(row.tile->y, row.y);
    EXPECT_EQ(row.tile->width, 70);
    EXPECT_EQ(row.tile->height, 70);
    EXPECT_EQ(row.tile->onClick, nullptr) << "the window binds it";
    EXPECT_NE(row.tile->bitmap, nullptr) << "its icon";
    tile = tile->next;
  }
  ASSERT_NE(tiles.site, nullptr);
  // Four steps have brought the pointer to the fifth tile, so the site link must come last; its
  // empty next and the count of 5 confirm it.
  EXPECT_EQ(tiles.site, tile);
  EXPECT_EQ(tiles.site->kind, START_TILE_SVG);
  EXPECT_EQ(tiles.site->hint.View(), "Click to visit our homepage on internet ...");
  EXPECT_EQ(tiles.site->target.View(), cnProductSite);
  EXPECT_EQ(tiles.site->x, 20);
  EXPECT_EQ(tiles.site->y, 262);
  EXPECT_EQ(tiles.site->width, 75);
  EXPECT_EQ(tiles.site->height, 0);
  EXPECT_EQ(tiles.site->next, nullptr);
  EXPECT_NE(tiles.site->svg, nullptr) << "the logo";
  EXPECT_EQ(gDesignerStartEntries->Count(), 5);
  ASSERT_NE(gDesignerStartBackground, nullptr);
  EXPECT_EQ(gDesignerStartBackground->Width(), 400);
  EXPECT_EQ(gDesignerStartBackground->Height(), 340);

  // The outline, the face inset by 2.6 and its lower part below the curve.
  struct rShape {
    double x1, y1, x2, y2;
  };
  // The inset can be read from the first two rows: 2.691 - 0.075 = 2.616 on the left and 67.705 -
  // 65.087 = 2.618 on the right. The third row keeps the face's sides and bottom but starts at
  // 14.95 instead of 2.171.
  const rShape shapes[] = {{0.075, -0.446, 67.705, 67.185}, {2.691, 2.171, 65.087, 64.567}, {2.691, 14.95, 65.087, 64.568}};
  // The loop runs over the program's paths, so the table above needs a row for each of them.
  for (size_t i = 0; i < gDesignerLogoPaths.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(gDesignerLogoPaths[i], nullptr);
    const rRectD box = gDesignerLogoPaths[i]->Bounds();
    EXPECT_NEAR(box.x1, shapes[i].x1, 0.01);
    EXPECT_NEAR(box.y1, shapes[i].y1, 0.01);
    EXPECT_NEAR(box.x2, shapes[i].x2, 0.01);
    EXPECT_NEAR(box.y2, shapes[i].y2, 0.01);
  }

  // The rows and the walking pointer keep their old addresses after this call, so only the globals
  // are read from here on.
  designer_startup_release();
  EXPECT_EQ(gDesignerStartEntries, nullptr);
  EXPECT_EQ(gDesignerStartTiles.open, nullptr);
  EXPECT_EQ(gDesignerStartBackground, nullptr);
  for (cPath* path : gDesignerLogoPaths) EXPECT_EQ(path, nullptr);
}

}  // namespace
