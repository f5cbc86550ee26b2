/*
 * Builds 'cmap' tables byte by byte and checks the character maps made from them, then opens font
 * instances on installed faces and compares them with known metrics, FreeType and HarfBuzz. The
 * builders nest: format4 or format12 makes a subtable, cmap_of puts subtables behind their
 * records, and map_of hands the finished table to cmap_mapper. The instance tests need a Library
 * first, because Init takes its face files, and a status of LE_NO_ERROR on entry, because Init
 * leaves an earlier failure as it is. Expected metrics come from the design units of the fonts, so
 * another release of a font can change them.
 */
#include "framework/render/text/zef_font_instance.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <map>
#include <string>
#include <vector>

#include "framework/render/text/zef_font_faces.h"
#include "framework/render/text/zef_font_files.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_fonts.h"

namespace {

// ---- hand-built 'cmap' tables ----

void put16(std::vector<uint8_t>& out, uint32_t v) {
  // Font tables are big-endian, so the high byte goes first. Bits above the low 16 are dropped by
  // the casts, which put32 relies on when it passes the whole value for its second half.
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v);
}
// Overwrites two bytes in place and never grows the vector, so at + 1 must already lie inside it.
void set16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v >> 8);
  out[at + 1] = uint8_t(v);
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  set16(out, at, v >> 16);
  set16(out, at + 2, v);
}

// A segment maps start..end by delta alone, or through its glyphs (one per character)
// and then delta.
struct Segment {
  // Both ends are inclusive, so 0x100 to 0x103 covers four characters.
  uint16_t start;
  uint16_t end;
  // Added modulo 65536, which lets a large value act as a negative one: uint16_t(-29) is 65507,
  // and 65 + 65507 wraps to glyph 36.
  uint16_t delta;
  std::vector<uint16_t> glyphs;
};

// A format 4 subtable with the search fields a font compiler writes. The final 0xFFFF
// segment is the caller's to add.
std::vector<uint8_t> format4(const std::vector<Segment>& segments) {
  // Needs at least one segment: with none, the range shift written below would be 0 - 2 and wrap.
  // Segments must come sorted by end, as the format demands for its binary search.
  const uint32_t count = uint32_t(segments.size());
  uint32_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  // The search range is twice the largest power of two not above the segment count. Four segments
  // give selector 2, range 8 and shift 0; three give selector 1, range 4 and shift 2.
  const uint32_t search_range = 2u << selector;
  std::vector<uint8_t> out;
  put16(out, 4);
  put16(out, 0);  // length, set below
  put16(out, 0);
  put16(out, 2 * count);
  put16(out, search_range);
  put16(out, selector);
  put16(out, 2 * count - search_range);
  for (const Segment& s : segments) put16(out, s.end);
  // The format has a reserved zero word between the end codes and the start codes; without it
  // every later array would be read two bytes off.
  put16(out, 0);
  for (const Segment& s : segments) put16(out, s.start);
  for (const Segment& s : segments) put16(out, s.delta);
  // Range offsets count from each offset word to the segment's first glyph array entry.
  uint32_t glyphs_before = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Segment& s = segments[i];
    // The first term skips the offset words from this one to the end of their array, the second
    // the glyphs of earlier segments. In bmp_subtable, segment 1 of 4 gets 2 * 3 + 0 = 6 and
    // segment 2 gets 2 * 2 + 2 * 4 = 12. Zero is kept for segments that map by delta alone.
    put16(out, s.glyphs.empty() ? 0 : 2 * (count - i) + 2 * glyphs_before);
    glyphs_before += uint32_t(s.glyphs.size());
  }
  for (const Segment& s : segments) {
    for (uint16_t g : s.glyphs) put16(out, g);
  }
  // The length is known only once the glyph arrays are in, so the placeholder at byte 2 is filled
  // last.
  set16(out, 2, uint32_t(out.size()));
  return out;
}

// Both ends are inclusive and glyph belongs to start; later characters count up from it. The group
// 0x1F600 to 0x1F64F from glyph 1000 ends at 1000 + 79 = 1079.
struct Group {
  uint32_t start;
  uint32_t end;
  uint32_t glyph;
};

std::vector<uint8_t> format12(const std::vector<Group>& groups) {
  std::vector<uint8_t> out;
  put16(out, 12);
  // Unlike format 4, this format pads its format number with a reserved word and has 32-bit length
  // and count fields. The length is a 16-byte header plus 12 bytes a group, so three groups make
  // 52.
  put16(out, 0);
  put32(out, 16 + 12 * uint32_t(groups.size()));
  put32(out, 0);
  put32(out, uint32_t(groups.size()));
  for (const Group& g : groups) {
    put32(out, g.start);
    put32(out, g.end);
    put32(out, g.glyph);
  }
  return out;
}

struct Record {
  uint16_t platform;
  uint16_t encoding;
  std::vector<uint8_t> subtable;
};

tFontTable cmap_of(const std::vector<Record>& records) {
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, uint32_t(records.size()));
  // Subtable offsets count from the start of the table, past the 4-byte header and 8 bytes a
  // record: the first subtable is at 12 with one record and at 20 with two.
  uint32_t offset = 4 + 8 * uint32_t(records.size());
  for (const Record& r : records) {
    put16(out, r.platform);
    put16(out, r.encoding);
    put32(out, offset);
    offset += uint32_t(r.subtable.size());
  }
  // The subtables must follow in the order of the records, since the offsets above were summed in
  // that order.
  for (const Record& r : records) out.insert(out.end(), r.subtable.begin(), r.subtable.end());
  return out;
}

// Takes the table by value, so a caller can map the same table again; the copy's ownership passes
// to cmap_mapper.
std::unique_ptr<cCharMap> map_of(tFontTable table) { return cmap_mapper(std::make_unique<tFontTable>(std::move(table))); }

// ASCII by delta (A = 36), four characters through the glyph array (one missing), two
// through the array and a delta, the closing segment.
std::vector<uint8_t> bmp_subtable() {
  // By delta, 0x20 becomes glyph 3 and 0x7E becomes 97. Through the array, 0x401 reads 11 and adds
  // 1000 for 1011, while the 0 stored for 0x101 stays the missing glyph. The closing 0xFFFF plus 1
  // wraps to 0.
  return format4({{0x20, 0x7E, uint16_t(-29), {}},
                  {0x100, 0x103, 0, {5, 0, 7, 8}},
                  {0x400, 0x401, 1000, {10, 11}},
                  {0xFFFF, 0xFFFF, 1, {}}});
}

// The first group gives the same ASCII glyphs as bmp_subtable, so 'A' alone cannot tell which map
// was chosen. U+0100 can: it is glyph 5 in the format 4 map and absent here.
std::vector<uint8_t> full_subtable() {
  return format12({{0x20, 0x7E, 3}, {0x1F600, 0x1F64F, 1000}, {0x10FFFF, 0x10FFFF, 5}});
}

TEST(CharMaps, Lookups) {
  // The rows below hold references to these two tables, so both must live as long as the rows.
  const tFontTable bmp = cmap_of({{3, 1, bmp_subtable()}});
  const tFontTable full = cmap_of({{3, 1, bmp_subtable()}, {3, 10, full_subtable()}});
  const struct {
    const char* name;
    const tFontTable& table;
    uint32_t ch;
    uint32_t glyph;
  } rows[] = {
      {"format 4 delta", bmp, 'A', 36},
      {"format 4 delta, first of segment", bmp, 0x20, 3},
      {"format 4 delta, last of segment", bmp, 0x7E, 97},
      {"format 4 below every segment", bmp, 0x1F, 0},
      {"format 4 between segments", bmp, 0x7F, 0},
      {"format 4 range offset", bmp, 0x100, 5},
      {"format 4 range offset, missing glyph", bmp, 0x101, 0},
      {"format 4 range offset, last", bmp, 0x103, 8},
      {"format 4 range offset and delta", bmp, 0x401, 1011},
      {"format 4 closing segment", bmp, 0xFFFF, 0},
      {"format 4 U+10000", bmp, 0x10000, 0},
      {"format 4 plane 1 never wraps into the BMP", bmp, 0x10041, 0},
      {"format 12 preferred over format 4", full, 'A', 36},
      {"format 12 beyond the BMP", full, 0x1F600, 1000},
      {"format 12 end of group", full, 0x1F64F, 1079},
      {"format 12 after a group", full, 0x1F650, 0},
      {"format 12 last code point", full, 0x10FFFF, 5},
      {"format 12 beyond Unicode", full, 0x110000, 0},
      {"format 12 not in the map", full, 0x100, 0},
  };
  for (const auto& row : rows) {
    const std::unique_ptr<cCharMap> map = map_of(row.table);
    ASSERT_NE(map, nullptr) << row.name;
    EXPECT_EQ(map->UnicodeToGlyph(row.ch), row.glyph) << row.name;
  }
}

TEST(CharMaps, Format12SearchFields) {
  const struct {
    uint32_t groups;
    int32_t power;
    int32_t range_offset;
  } rows[] = {{1, 1, 0}, {2, 2, 0}, {5, 4, 1}, {8, 8, 0}, {13, 8, 5}};
  // Power is the largest power of two not above the group count and RangeOffset is what remains:
  // 13 groups give 8 and 5, and an exact power such as 8 leaves 0.
  for (const auto& row : rows) {
    std::vector<Group> groups;
    // Ten characters a group with starts 0x100 apart leave a gap after each one. Group 2 maps
    // 0x200 to 0x209 onto glyphs 21 to 30, so a search that lands in a neighbouring group gives a
    // wrong glyph.
    for (uint32_t i = 0; i < row.groups; ++i) groups.push_back({0x100 * i, 0x100 * i + 9, 1 + 10 * i});
    const std::unique_ptr<cCharMap> map = map_of(cmap_of({{3, 10, format12(groups)}}));
    const auto* format = dynamic_cast<const cCharMapFormat12*>(map.get());
    ASSERT_NE(format, nullptr) << row.groups;
    EXPECT_EQ(format->Power(), row.power) << row.groups;
    EXPECT_EQ(format->RangeOffset(), row.range_offset) << row.groups;
    // Every group is reached by the search, the first and last character of each.
    for (uint32_t i = 0; i < row.groups; ++i) {
      EXPECT_EQ(map->UnicodeToGlyph(0x100 * i), 1 + 10 * i) << row.groups << " group " << i;
      EXPECT_EQ(map->UnicodeToGlyph(0x100 * i + 9), 10 + 10 * i) << row.groups << " group " << i;
      // One past the group's last character falls in the gap and must give the missing glyph, not
      // the next group's first.
      EXPECT_EQ(map->UnicodeToGlyph(0x100 * i + 10), 0u) << row.groups << " group " << i;
    }
  }
}

TEST(CharMaps, Refused) {
  const std::vector<uint8_t> bmp = bmp_subtable();
  // These helpers take the bytes by value and return the changed copy, so one good table can serve
  // for many broken ones.
  const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const auto with16 = [](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
    set16(bytes, at, v);
    return bytes;
  };
  const auto with32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
    set32(bytes, at, v);
    return bytes;
  };
  const tFontTable good = cmap_of({{3, 1, bmp}});
  const size_t sub = 12;  // the first subtable's offset with one record
  // Offsets past sub are fields of the subtable. In format 4, sub + 6 is the doubled segment
  // count, sub + 10 the entry selector and sub + 12 the range shift; in format 12, sub + 12 is the
  // group count. The fixed arrays of four segments end at 16 + 4 * 8 = 48 bytes, so a cut at 47
  // takes the last byte of the range offsets.
  const struct {
    const char* name;
    tFontTable table;
  } rows[] = {
      {"empty", {}},
      {"shorter than its header", {0, 0, 0}},
      {"more records than bytes", with16(good, 2, 40)},
      {"subtable offset past the end", with32(good, 8, uint32_t(good.size()))},
      {"subtable offset far past the end", with32(good, 8, 0xFFFFFFF0u)},
      {"no Windows Unicode record", cmap_of({{0, 3, bmp}, {1, 0, bmp}})},
      {"symbol encoding only", cmap_of({{3, 0, bmp}})},
      {"full repertoire in another format, BMP map not tried", cmap_of({{3, 1, bmp}, {3, 10, {0, 6, 0, 0}}})},
      {"format 4 header cut", cut(good, sub + 12)},
      {"format 4 without segments", with16(good, sub + 6, 0)},
      {"format 4 odd segment count", with16(good, sub + 6, 7)},
      {"format 4 arrays cut", cut(good, sub + 16 + 4 * 8 - 1)},
      {"format 4 entry selector past its arrays", with16(good, sub + 10, 3)},
      {"format 4 entry selector far past its arrays", with16(good, sub + 10, 40)},
      {"format 4 range shift past its arrays", with16(good, sub + 12, 8)},
      {"format 12 without groups", cmap_of({{3, 10, format12({})}})},
      {"format 12 groups cut", cut(cmap_of({{3, 10, full_subtable()}}), sub + 16 + 12 * 3 - 1)},
      {"format 12 group count far past the end", with32(cmap_of({{3, 10, full_subtable()}}), sub + 12, 0xFFFFFFFFu)},
      {"format 12 header cut", cut(cmap_of({{3, 10, full_subtable()}}), sub + 15)},
  };
  // The unchanged table must map, or the refusals below would prove nothing about the bytes that
  // were altered.
  ASSERT_NE(map_of(good), nullptr);
  for (const auto& row : rows) EXPECT_EQ(map_of(row.table), nullptr) << row.name;
  EXPECT_EQ(cmap_mapper(nullptr), nullptr);
}

// A range offset that leads past the table answers the missing glyph for the characters
// it would have read there; the rest of the map works.
TEST(CharMaps, GlyphArrayOutsideTheTable) {
  // The middle segment spans 256 characters but brings one glyph. That entry is the last word of
  // the table, so U+0100 reads 9 and the entry for U+0101 would start exactly at the table's end.
  tFontTable table = cmap_of({{3, 1, format4({{0x41, 0x42, 0, {}}, {0x100, 0x1FF, 0, {9}}, {0xFFFF, 0xFFFF, 1, {}}})}});
  const std::unique_ptr<cCharMap> map = map_of(table);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->UnicodeToGlyph(0x100), 9u);
  EXPECT_EQ(map->UnicodeToGlyph(0x101), 0u);
  EXPECT_EQ(map->UnicodeToGlyph(0x1FF), 0u);
  EXPECT_EQ(map->UnicodeToGlyph(0x41), 0x41u);
}

// ---- font instances ----

// The face files of the instances of one test, as a font keeps them.
class Library {
public:
  Library() { EXPECT_NE(mFiles.Library(), nullptr); }
  // The Library keeps ownership. Each test declares it ahead of its instances, so it outlives
  // them.
  cFaceFiles* get() { return &mFiles; }

private:
  cFaceFiles mFiles;
};

// Counts the tables asked of the font.
class CountingInstance : public cFontInstanceGDI {
public:
  using cFontInstanceGDI::cFontInstanceGDI;
  // Counts before forwarding, so a request for a table the font lacks is counted as well.
  std::unique_ptr<tFontTable> ReadFontTable(uint32_t tag) override {
    ++reads[tag];
    return cFontInstanceGDI::ReadFontTable(tag);
  }
  std::map<uint32_t, int> reads;
};

// Packs the characters with the first in the highest byte, so "head" gives 0x68656164. The uint8_t
// cast keeps a negative char from setting the higher bits.
uint32_t tag_of(std::string_view name) {
  uint32_t tag = 0;
  for (char c : name) tag = tag << 8 | uint8_t(c);
  return tag;
}

std::unique_ptr<CountingInstance> open_instance(Library& library, const char* face, int32_t& status,
                                                int32_t size = 16) {
  // The null argument means that no owner's pointer has to be cleared. The instance is returned
  // even when Init fails, so callers check status before using it.
  auto instance = std::make_unique<CountingInstance>(nullptr);
  instance->Init(library.get(), 96, 96, size, false, false, face, status);
  return instance;
}

TEST(FontInstance, InitFillsTheInstance) {
  Library library;
  int32_t status = LE_NO_ERROR;
  EXPECT_EQ(font_instance_le(nullptr), nullptr);
  auto instance = std::make_unique<CountingInstance>(nullptr);
  EXPECT_EQ(font_instance_le(instance.get()), nullptr);
  // Different horizontal and vertical resolutions show a mix-up of the axes: the scales must come
  // out as 120 / 72 = 1.67 and 96 / 72 = 1.33.
  instance->Init(library.get(), 120, 96, 16, false, false, "DejaVu Sans", status);
  ASSERT_EQ(status, LE_NO_ERROR);
  EXPECT_NE(font_instance_le(instance.get()), nullptr);
  EXPECT_EQ(instance->Size(), 16);
  EXPECT_EQ(instance->PixelsPerEm(), 12);  // 16 px at 96 dpi are 12 points
  EXPECT_EQ(instance->UnitsPerEm(), 2048);
  EXPECT_FLOAT_EQ(instance->ScaleX(), 120.0f / 72.0f);
  EXPECT_FLOAT_EQ(instance->ScaleY(), 96.0f / 72.0f);
  // DejaVu Sans: Windows ascent 1901 and descent 483 units, no line gap.
  EXPECT_EQ(instance->Ascent(), 15);
  // At 16 px, 1901 units of 2048 are 14.85 px and 483 units are 3.77 px, expected as the nearest
  // whole pixels, 15 and 4.
  EXPECT_EQ(instance->Descent(), 4);
  EXPECT_EQ(instance->Leading(), 0);
  EXPECT_NE(instance->File().path.find("DejaVuSans.ttf"), std::string::npos);
  float x = 0, y = 0;
  instance->GlyphAdvance(instance->GlyphOf('M'), x, y);
  EXPECT_GT(x, 8.0f);
  EXPECT_EQ(y, 0.0f);
  // On the first pass x still holds the advance of 'M', so a zero shows that the call writes its
  // result for glyphs the font does not have, and does not just leave the old value.
  for (uint32_t glyph : {0xFFFEu, 0xFFFFu, 0x7FFFFFu}) {
    instance->GlyphAdvance(glyph, x, y);
    EXPECT_EQ(x, 0.0f) << glyph;
    EXPECT_EQ(y, 0.0f) << glyph;
  }
  // A second Init changes nothing.
  instance->Init(library.get(), 96, 96, 30, true, false, "Liberation Sans", status);
  EXPECT_EQ(instance->Size(), 16);
  EXPECT_EQ(instance->UnitsPerEm(), 2048);
  EXPECT_NE(instance->File().path.find("DejaVuSans.ttf"), std::string::npos);
}

// DejaVu Sans has a (3,1) format 4 and a (3,10) format 12 subtable: its map is the
// second, and it agrees with FreeType on every character the font maps.
TEST(FontInstance, DejaVuMapsThroughItsFullRepertoire) {
  Library library;
  int32_t status = LE_NO_ERROR;
  auto instance = open_instance(library, "DejaVu Sans", status);
  ASSERT_EQ(status, LE_NO_ERROR);
  EXPECT_NE(dynamic_cast<const cCharMapFormat12*>(instance->Mapper()), nullptr);
  FT_Face face = instance->Face();
  // FreeType's character walk reads the charmap selected on the face, so the selection has to come
  // before it.
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  int mapped = 0;
  int beyond_bmp = 0;
  FT_UInt glyph = 0;
  // FreeType sets glyph to 0 when no character is left, which ends the walk. Only characters with
  // a real glyph are visited.
  for (FT_ULong ch = FT_Get_First_Char(face, &glyph); glyph != 0; ch = FT_Get_Next_Char(face, ch, &glyph)) {
    ASSERT_EQ(instance->GlyphOf(uint32_t(ch)), glyph) << std::hex << ch;
    ++mapped;
    if (ch >= 0x10000) ++beyond_bmp;
  }
  // The counts guard against a walk that ends early: with no characters visited, the comparisons
  // inside the loop would pass unseen.
  EXPECT_GT(mapped, 5000);
  EXPECT_GT(beyond_bmp, 0);
  EXPECT_EQ(instance->GlyphOf(0x10FFFF), 0u);
  // The HarfBuzz font answers the glyph of a character from the instance's map.
  hb_font_t* font = font_instance_le(instance.get());
  hb_codepoint_t shaped = 0;
  EXPECT_TRUE(hb_font_get_nominal_glyph(font, 'A', &shaped));
  EXPECT_EQ(shaped, instance->GlyphOf('A'));
  // A character whose map entry is glyph 0 must be reported as not found, not as a successful
  // lookup of glyph 0.
  EXPECT_FALSE(hb_font_get_nominal_glyph(font, 0x10FFFF, &shaped));
  // Shaping with it: the glyphs of the map, positions in 1/64 pixel at the instance's size.
  int x_scale = 0, y_scale = 0;
  hb_font_get_scale(font, &x_scale, &y_scale);
  EXPECT_EQ(y_scale, 16 * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  // The first -1 says the text is NUL-terminated; the offset 0 and second -1 take all of it.
  hb_buffer_add_utf8(buffer, "AW", -1, 0, -1);
  // Fills in direction, script and language from the text. hb_shape needs the direction set.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(glyphs[0].codepoint, instance->GlyphOf('A'));
  EXPECT_EQ(glyphs[1].codepoint, instance->GlyphOf('W'));
  float advance = 0, y = 0;
  instance->GlyphAdvance(glyphs[1].codepoint, advance, y);
  // Dividing by 64 turns the position into pixels. W is the last glyph, so it has no following
  // glyph to be kerned against, and the tolerance of a pixel leaves room for rounding of the
  // advance.
  EXPECT_NEAR(positions[1].x_advance / 64.0, advance, 1.0);
  hb_buffer_destroy(buffer);
}

TEST(FontInstance, InitStatuses) {
  Library library;
  zef_test::TempDir dir;
  const std::string copy = zef_test::renamed_cmap_copy(dir);
  // The copy is already in the folder when the folder is added. Since dir is declared first, it is
  // destroyed after fonts.
  zef_test::ExtraFontFolder fonts(dir.path().string());
  rFontFile file;
  ASSERT_TRUE(font_file_find("DejaVu Xmap", false, false, file));
  // A successful find is not enough, because an unknown family is answered with a substitute file.
  // The path proves that the renamed copy was found.
  ASSERT_EQ(file.path, copy);

  const struct {
    const char* name;
    cFaceFiles* library;
    const char* face;
    // The status goes in as well as out: in the last row an earlier failure must come back
    // unchanged, with no usable font, although the face itself would open.
    int32_t status_before;
    int32_t status;
  } rows[] = {
      {"an installed face", library.get(), "DejaVu Sans", LE_NO_ERROR, LE_NO_ERROR},
      {"a metric alias", library.get(), "Arial", LE_NO_ERROR, LE_NO_ERROR},
      {"Unicode cmap records renamed", library.get(), "DejaVu Xmap", LE_NO_ERROR, LE_MISSING_FONT_TABLE_ERROR},
      {"no face files to open a face from", nullptr, "DejaVu Sans", LE_NO_ERROR, LE_FONT_FILE_NOT_FOUND_ERROR},
      {"no face name", library.get(), "", LE_NO_ERROR, LE_FONT_FILE_NOT_FOUND_ERROR},
      {"a failure before", library.get(), "DejaVu Sans", LE_MEMORY_ALLOCATION_ERROR, LE_MEMORY_ALLOCATION_ERROR},
  };
  for (const auto& row : rows) {
    cFontInstance* slot = nullptr;
    // The instance is given the address of its owner's pointer, which is still null here and is
    // set on the next line. Deleting the instance must set it back to null.
    auto* instance = new cFontInstanceGDI(&slot);
    slot = instance;
    int32_t status = row.status_before;
    instance->Init(row.library, 96, 96, 16, false, false, row.face, status);
    EXPECT_EQ(status, row.status) << row.name;
    EXPECT_EQ(font_instance_le(instance) != nullptr, row.status == LE_NO_ERROR) << row.name;
    // The owner destroys a failed instance; its own reference is cleared.
    delete instance;
    EXPECT_EQ(slot, nullptr) << row.name;
  }
}

TEST(FontInstance, TablesAreAskedOnce) {
  Library library;
  int32_t status = LE_NO_ERROR;
  auto instance = open_instance(library, "DejaVu Sans", status);
  ASSERT_EQ(status, LE_NO_ERROR);
  EXPECT_EQ(instance->reads[font_tag("cmap")], 1);  // the map's own copy, not cached
  const uint32_t missing = font_tag("zzzz");
  EXPECT_EQ(instance->FontTable(missing), nullptr);
  EXPECT_EQ(instance->FontTable(missing), nullptr);
  // Two requests and one read: the cache remembers that a table is missing, too.
  EXPECT_EQ(instance->reads[missing], 1);
  // More tables than the cache first holds: each is read once and stays where it is.
  const char* const tags[] = {"GSUB", "GPOS", "GDEF", "head", "hhea", "OS/2", "maxp", "cmap"};
  std::vector<const tFontTable*> first;
  // Collects the pointers for the whole list before comparing, so a cache that moved its tables
  // while growing would show up as a changed address below.
  for (const char* tag : tags) first.push_back(instance->FontTable(tag_of(tag)));
  for (size_t i = 0; i < std::size(tags); ++i) {
    const uint32_t tag = tag_of(tags[i]);
    EXPECT_NE(first[i], nullptr) << tags[i];
    EXPECT_EQ(instance->FontTable(tag), first[i]) << tags[i];
    // The 'cmap' table is read twice, once by Init for the character map and once here for the
    // cache; the others are read a single time.
    EXPECT_EQ(instance->reads[tag], tags[i] == std::string("cmap") ? 2 : 1) << tags[i];
  }
  // The head table as the font stores it: its magic number is big-endian at byte 12.
  const tFontTable* head = instance->FontTable(font_tag("head"));
  // Stops the test before the bytes up to index 15 are read from a table that is too short.
  ASSERT_GE(head->size(), 16u);
  // The first and last bytes of the magic number 0x5F0F3CF5 also pin the byte order: in a swapped
  // table 0xF5 would stand at byte 12.
  EXPECT_EQ((*head)[12], 0x5F);
  EXPECT_EQ((*head)[15], 0xF5);
}

// Liberation Sans (Windows ascent 1854, descent 434, line gap 67 units of 2048, hhea the
// same as the Windows values): at 16 px the leading is the line gap.
TEST(FontInstance, TextMetricsFollowTheOS2Table) {
  Library library;
  // Liberation Sans at 16 px works out to 14.48, 3.39 and 0.52 px, expected as 14, 3 and 1. At 100
  // px it is 90.53, 21.19 and 3.27, expected as 91, 21 and 3. The larger size shows that the
  // values are scaled from the design units and not from the 16 px results.
  const struct {
    const char* face;
    int32_t size;
    int32_t ascent;
    int32_t descent;
    int32_t leading;
  } rows[] = {
      {"Liberation Sans", 16, 14, 3, 1},
      {"Liberation Sans", 100, 91, 21, 3},
      {"DejaVu Sans", 16, 15, 4, 0},
      {"Droid Sans Fallback", 16, 17, 4, 0},
  };
  for (const auto& row : rows) {
    int32_t status = LE_NO_ERROR;
    auto instance = open_instance(library, row.face, status, row.size);
    // Metrics of an instance that failed to open mean nothing, so a failure here ends the test,
    // including the remaining rows.
    ASSERT_EQ(status, LE_NO_ERROR) << row.face;
    EXPECT_EQ(instance->Ascent(), row.ascent) << row.face << " " << row.size;
    EXPECT_EQ(instance->Descent(), row.descent) << row.face << " " << row.size;
    EXPECT_EQ(instance->Leading(), row.leading) << row.face << " " << row.size;
  }
}

}  // namespace
