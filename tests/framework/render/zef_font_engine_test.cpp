#include "framework/render/zef_font_engine.h"

#include <gtest/gtest.h>

#include "framework/render/zef_font.h"
#include "framework/render/zef_font_instance.h"
#include "framework/system/zef_i18n.h"

namespace {

// The face instance that serves Latin text in a font.
const cFontInstanceGDI* latin_instance(cFont& font) {
  int32_t status = LE_NO_ERROR;
  if (!font.SubFont(script_code("Latn"), status)) return nullptr;
  return dynamic_cast<const cFontInstanceGDI*>(font.ScriptEntry(script_code("Latn"))->face->instance);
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

}  // namespace
