#include "framework/render/text/zef_font_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_i18n.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

// The face instance that serves Latin text in a font.
const cFontInstanceGDI* latin_instance(cFont& font) {
  int32_t status = LE_NO_ERROR;
  if (!font.SubFont(script_code("Latn"), status)) return nullptr;
  return dynamic_cast<const cFontInstanceGDI*>(font.ScriptEntry(script_code("Latn"))->face->instance);
}

// A font that loaded no face of its own still gives its script faces' glyphs by index
// (AGG's engine has no signature before its first face).
TEST(FontEngine, GlyphsByIndexBeforeAnyFace) {
  cFontWinTT font;
  font.SetHeight(16);
  font.AddScriptFace("Latn", "DejaVu Sans");
  const cFontInstanceGDI* instance = latin_instance(font);
  ASSERT_NE(instance, nullptr);
  cGlyphCache& cache = *font.GlyphCache();
  EXPECT_STREQ(cache.Engine().font_signature(), "");
  rGlyphsByIndex by_index(cache.Engine(), instance);
  const agg::glyph_cache* a = cache.glyph(instance->GlyphOf('A'));
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->bounds.x2, a->bounds.x1);
}

// Glyph index 36 of DejaVu Sans is "A"; as a character, 36 is "$".
TEST(FontEngine, GlyphIndexesAreCachedApartFromCharacters) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "DejaVu Sans");
  const cFontInstanceGDI* instance = latin_instance(font);
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->GlyphOf('A'), 36u);
  cGlyphCache& cache = *font.GlyphCache();
  const agg::glyph_cache* dollar = cache.glyph(36);
  const agg::glyph_cache* a = cache.glyph('A');
  ASSERT_NE(dollar, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dollar->glyph_index, instance->GlyphOf('$'));
  EXPECT_EQ(a->glyph_index, 36u);
  {
    rGlyphsByIndex by_index(cache.Engine(), instance);
    EXPECT_TRUE(cache.Engine().ByIndex());
    const agg::glyph_cache* by_glyph = cache.glyph(36);
    ASSERT_NE(by_glyph, nullptr);
    EXPECT_NE(by_glyph, dollar);
    EXPECT_EQ(by_glyph->glyph_index, 36u);
    EXPECT_EQ(by_glyph->data_type, agg::glyph_data_outline);
    EXPECT_GT(by_glyph->data_size, 0u);
    // The same outline as the character's, at the same size and with the same flip.
    EXPECT_EQ(by_glyph->bounds.x1, a->bounds.x1);
    EXPECT_EQ(by_glyph->bounds.y1, a->bounds.y1);
    EXPECT_EQ(by_glyph->bounds.x2, a->bounds.x2);
    EXPECT_EQ(by_glyph->bounds.y2, a->bounds.y2);
    EXPECT_DOUBLE_EQ(by_glyph->advance_x, a->advance_x);
    EXPECT_EQ(cache.glyph(36), by_glyph);  // cached
    // An index beyond the face's glyphs has no outline.
    EXPECT_EQ(cache.glyph(60000), nullptr);
  }
  EXPECT_FALSE(cache.Engine().ByIndex());
  EXPECT_EQ(cache.glyph(36), dollar);
  EXPECT_EQ(cache.glyph(36)->glyph_index, instance->GlyphOf('$'));
}

// Each instance's glyphs are their own: the same index of another face or size is
// another outline.
TEST(FontEngine, GlyphIndexesPerInstance) {
  cFontWinTT small;
  small.Select("DejaVu Sans", 0, 16);
  small.AddScriptFace("Latn", "DejaVu Sans");
  cFontWinTT large;
  large.Select("DejaVu Sans", 0, 32);
  large.AddScriptFace("Latn", "DejaVu Sans");
  cFontWinTT other;
  other.Select("Liberation Sans", 0, 16);
  other.AddScriptFace("Latn", "Liberation Sans");
  const cFontInstanceGDI* instances[] = {latin_instance(small), latin_instance(large), latin_instance(other)};
  cGlyphCache& cache = *small.GlyphCache();
  double advances[3] = {};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(instances[i], nullptr);
    rGlyphsByIndex by_index(cache.Engine(), instances[i]);
    const agg::glyph_cache* glyph = cache.glyph(instances[i]->GlyphOf('W'));
    ASSERT_NE(glyph, nullptr);
    advances[i] = glyph->advance_x;
  }
  EXPECT_NEAR(advances[1], 2 * advances[0], 1.0);
  EXPECT_NE(advances[2], advances[0]);
}

// AGG's cache files glyphs under 16 bits of their code: U+10300 (Old Italic A) and U+0300
// (combining grave accent) must still be two glyphs.
TEST(FontEngine, PlanesAreCachedApart) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Latn", "DejaVu Sans");
  const cFontInstanceGDI* instance = latin_instance(font);
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(instance->GlyphOf(0x10300), 0u);
  ASSERT_NE(instance->GlyphOf(0x10300), instance->GlyphOf(0x300));
  cGlyphCache& cache = *font.GlyphCache();
  const agg::glyph_cache* grave = cache.glyph(0x300);
  const agg::glyph_cache* old_italic = cache.glyph(0x10300);
  ASSERT_NE(grave, nullptr);
  ASSERT_NE(old_italic, nullptr);
  EXPECT_EQ(grave->glyph_index, instance->GlyphOf(0x300));
  EXPECT_EQ(old_italic->glyph_index, instance->GlyphOf(0x10300));
  EXPECT_EQ(cache.glyph(0x300), grave);
  EXPECT_EQ(cache.glyph(0x10300), old_italic);
}

// A font collection of DejaVu Sans and Liberation Sans, the table offsets of each moved to
// where it lies in the collection.
std::string collection_of(const std::vector<std::string>& fonts) {
  const auto put32 = [](std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (24 - 8 * i));
  };
  const auto get32 = [](const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(in[at + size_t(i)]);
    return v;
  };
  std::string out = "ttcf" + std::string(8 + 4 * fonts.size(), '\0');
  put32(out, 4, 0x00010000);
  put32(out, 8, uint32_t(fonts.size()));
  for (size_t f = 0; f < fonts.size(); ++f) {
    std::string font = fonts[f];
    const size_t base = out.size();
    const uint32_t tables = get32(font, 4) >> 16;
    for (uint32_t i = 0; i < tables; ++i) put32(font, 12 + 16 * i + 8, get32(font, 12 + 16 * i + 8) + uint32_t(base));
    put32(out, 12 + 4 * f, uint32_t(base));
    out += font;
    out.resize((out.size() + 3) & ~size_t(3), '\0');
  }
  return out;
}

// AGG's engine tells faces apart by file name alone; each face of a collection is still
// its own face.
// More fonts than the cache holds: the fonts used longest ago give up their slots, and a
// font that comes back is served its own glyphs again, never another size's.
TEST(FontEngine, MoreFontsThanTheCacheHolds) {
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  cGlyphCache& cache = *font.GlyphCache();
  auto height_of_a = [&] {
    const agg::glyph_cache* a = cache.glyph('A');
    return a ? a->bounds.y2 - a->bounds.y1 : -1;
  };
  const int first = height_of_a();
  ASSERT_GT(first, 0);
  for (int round = 0; round < 2; ++round) {
    int last = 0;
    for (int size = 20; size < 100; size += 2) {
      font.SetHeight(size);
      const int height = height_of_a();
      EXPECT_GT(height, last) << size;
      last = height;
    }
    font.SetHeight(16);
    EXPECT_EQ(height_of_a(), first) << round;
  }
}

TEST(FontEngine, FacesOfACollection) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  zef_test::TempDir dir;
  const std::string pair = dir / "pair.ttc";
  zef_test::write_file(pair, collection_of({zef_test::read_file(dejavu), zef_test::read_file(liberation)}));
  const auto advance_of = [](cFontEngine& engine, const std::string& path, int32_t index) {
    rFontFile file;
    file.path = path;
    file.index = index;
    EXPECT_TRUE(engine.LoadFile(file)) << path << " " << index;
    engine.height(16);
    return engine.prepare_glyph('W') ? engine.advance_x() : -1.0;
  };
  cFontEngine reference;
  const double dejavu_w = advance_of(reference, dejavu, 0);
  const double liberation_w = advance_of(reference, liberation, 0);
  ASSERT_GT(dejavu_w, 0);
  ASSERT_GT(liberation_w, 0);
  ASSERT_NE(dejavu_w, liberation_w);
  cFontEngine engine;
  EXPECT_EQ(advance_of(engine, pair, 0), dejavu_w);
  EXPECT_EQ(advance_of(engine, pair, 1), liberation_w);
  EXPECT_EQ(advance_of(engine, pair, 0), dejavu_w);
  EXPECT_EQ(advance_of(engine, pair, 1), liberation_w);
  rFontFile missing;
  missing.path = dir / "none.ttc";
  missing.index = 1;
  EXPECT_FALSE(engine.LoadFile(missing));
}

}  // namespace
