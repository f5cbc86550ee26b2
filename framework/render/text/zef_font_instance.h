// Font tables for text layout: the font instance of one face at one size, through which
// script text is shaped. An instance opens the face, reads its tables (each asked of the
// font once, then kept), maps characters to glyphs through the face's Unicode character
// map (the 'cmap' table, formats 4 and 12), gives the line metrics and glyph advances, and
// owns the HarfBuzz font that the layout shapes with (font_instance_le), whose
// glyph-of-character answer is this instance's map.
//
// The font (cFont) makes one instance per face it uses for a script:
//
//   cFontInstance* slot = nullptr;
//   auto* instance = new cFontInstanceGDI(&slot);
//   int32_t status = LE_NO_ERROR;
//   instance->Init(&files, 96, 96, 16, false, false, "DejaVu Sans", status);  // the font's cFaceFiles
//   if (status > LE_NO_ERROR) delete instance;   // the font keeps nothing
//   else slot = instance;                          // deleting it later clears slot
//
// FreeType and HarfBuzz stay out of this header: their handles are declared forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/render/text/zef_font_files.h"

class cFaceFiles;
struct rFaceFile;
struct FT_FaceRec_;
struct FT_SizeRec_;
struct hb_font_t;

// Statuses of the text layout, with the values its callers test (above 0 is a failure).
enum : int32_t {
  LE_NO_ERROR = 0,
  LE_ILLEGAL_ARGUMENT_ERROR = 1,
  LE_MISSING_FONT_TABLE_ERROR = 2,
  LE_FONT_FILE_NOT_FOUND_ERROR = 4,
  LE_MEMORY_ALLOCATION_ERROR = 7,
};

// A table tag: four characters, the first in the highest byte ("cmap" is 0x636D6170).
constexpr uint32_t font_tag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint8_t(name[3]);
}

// The bytes of one font table as the font stores them (every field big-endian).
using tFontTable = std::vector<uint8_t>;

// ---- character maps ----

// A character-to-glyph map over a 'cmap' table, which it owns. Every lookup stays inside
// the table: the structure was checked against the table's length when the map was made,
// and a glyph array entry outside it answers 0.
class cCharMap {
public:
  virtual ~cCharMap() = default;
  cCharMap(const cCharMap&) = delete;
  cCharMap& operator=(const cCharMap&) = delete;

  // The glyph of a code point; 0 (the missing glyph) when the map has none.
  virtual uint32_t UnicodeToGlyph(uint32_t ch) const = 0;
  const tFontTable& Table() const { return *mTable; }

protected:
  explicit cCharMap(std::unique_ptr<tFontTable> cmap) : mTable(std::move(cmap)) {}

  std::unique_ptr<tFontTable> mTable;
};

// Format 4, segment mapping to delta values: the Basic Multilingual Plane only.
class cCharMapFormat4 : public cCharMap {
public:
  // The map over the subtable at offset; null when its segment arrays or search fields do
  // not fit the table.
  static std::unique_ptr<cCharMapFormat4> Create(std::unique_ptr<tFontTable> cmap, size_t offset);
  uint32_t UnicodeToGlyph(uint32_t ch) const override;

private:
  using cCharMap::cCharMap;

  uint32_t Read16(size_t at) const;

  uint32_t mSegments = 0;
  uint16_t mEntrySelector = 0;  // the subtable's entrySelector
  uint16_t mRangeShift = 0;     // the subtable's rangeShift / 2: segments past the first probe
  size_t mEndCode = 0;          // byte offsets of the four arrays in the table
  size_t mStartCode = 0;
  size_t mIdDelta = 0;
  size_t mIdRangeOffset = 0;
};

// Format 12, segmented coverage: groups of consecutive characters over all planes.
class cCharMapFormat12 : public cCharMap {
public:
  // The map over the subtable at offset; null when it has no group or its groups do not
  // fit the table.
  static std::unique_ptr<cCharMapFormat12> Create(std::unique_ptr<tFontTable> cmap, size_t offset);
  uint32_t UnicodeToGlyph(uint32_t ch) const override;

  int32_t Power() const { return mPower; }
  int32_t RangeOffset() const { return mRangeOffset; }

private:
  using cCharMap::cCharMap;

  int32_t StartCharCode(int32_t group) const;

  int32_t mPower = 1;        // the largest power of 2 not above the group count
  int32_t mRangeOffset = 0;  // group count - power
  size_t mGroups = 0;        // byte offset of the groups (12 bytes each) in the table
};

// The map of a 'cmap' table: its Windows Unicode full-repertoire subtable (3,10) when it
// has one, else its Unicode BMP subtable (3,1), in format 4 or 12. Null (and the table
// freed) when it has neither, when that subtable is in another format, or when it is
// malformed; the other subtable is not tried then.
std::unique_ptr<cCharMap> cmap_mapper(std::unique_ptr<tFontTable> cmap);

// ---- text metrics ----

// The line metrics the platform gives a face, in whole pixels at an em height in whole
// pixels: ascent and descent from the OS/2 table's Windows ascent and descent, the
// external leading by the OpenType rule (the horizontal header's line gap less what the
// Windows ascent and descent add to its own ascent and descent, at least 0).
struct rFontTextMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
};
// False for a face that is no scalable SFNT font or has no OS/2 or horizontal header.
bool font_text_metrics(FT_FaceRec_* face, int32_t em_pixels, rFontTextMetrics& metrics);

// ---- font instances ----

// Base of the font instance: the table cache, the size, the metrics, the character map
// and the HarfBuzz font.
class cFontInstance {
public:
  // owner_slot: the owner's own reference to this instance, cleared when it is destroyed
  // (may be null).
  explicit cFontInstance(cFontInstance** owner_slot);
  virtual ~cFontInstance();
  cFontInstance(const cFontInstance&) = delete;
  cFontInstance& operator=(const cFontInstance&) = delete;

  // Releases the tables, the map and the HarfBuzz font and clears the owner's slot; the
  // destructor runs it. by_bridge: HarfBuzz is releasing the font itself, which is left to
  // it.
  virtual void Destroy(bool by_bridge);
  // A table read from the font; null when the font has none. The caller owns it.
  virtual std::unique_ptr<tFontTable> ReadFontTable(uint32_t tag) = 0;

  // A table, read once and then served from the cache; null when the font has none (which
  // is cached too, so a missing table is asked of the font once).
  const tFontTable* FontTable(uint32_t tag);

  // The glyph of a code point through the map; 0 without a map or a glyph.
  uint32_t GlyphOf(uint32_t ch) const { return mMapper ? mMapper->UnicodeToGlyph(ch) : 0; }
  const cCharMap* Mapper() const { return mMapper.get(); }

  int32_t Size() const { return mSize; }  // the height asked for, in pixels
  // The size in points at the vertical resolution (pixels × 72 / dpi, truncated).
  int32_t PixelsPerEm() const { return mPixelsPerEm; }
  int32_t UnitsPerEm() const { return mUnitsPerEm; }
  int32_t Ascent() const { return mAscent; }
  int32_t Descent() const { return mDescent; }
  int32_t Leading() const { return mLeading; }
  float ScaleX() const { return mScaleX; }  // dpi / 72
  float ScaleY() const { return mScaleY; }

protected:
  // Makes room in the table cache; false when memory is short.
  bool InitTableCache();
  // Reads the 'cmap' table (not through the cache) and makes the map of it: the status,
  // LE_MISSING_FONT_TABLE_ERROR when there is no usable Unicode map.
  int32_t InitMapper();
  // Takes hold of the HarfBuzz font that font_instance_le answers.
  void SetBridge(hb_font_t* bridge) { mBridge = bridge; }

  int32_t mSize = 0;
  int32_t mPixelsPerEm = 0;
  int32_t mUnitsPerEm = 0;
  int32_t mAscent = 0;
  int32_t mDescent = 0;
  int32_t mLeading = 0;
  float mScaleX = 1.0f;
  float mScaleY = 1.0f;

private:
  friend hb_font_t* font_instance_le(const cFontInstance* instance);

  struct rCachedTable {
    uint32_t tag;
    std::unique_ptr<tFontTable> table;
  };

  cFontInstance** mOwnerSlot;
  std::vector<rCachedTable> mTables;
  std::unique_ptr<cCharMap> mMapper;
  hb_font_t* mBridge = nullptr;
};

// The instance of a face found by family name, weight and slant through fontconfig, taken
// from the face files of its font (zef_font_faces.h), which it shares with the font's
// glyph engine and other instances. The face files are the caller's, like the device
// context of the platform's fonts: they must outlive the instance, and only one thread
// uses both at a time.
class cFontInstanceGDI : public cFontInstance {
public:
  explicit cFontInstanceGDI(cFontInstance** owner_slot) : cFontInstance(owner_slot) {}
  ~cFontInstanceGDI() override;

  // Takes the face at size pixels (its em height) and fills the instance, or sets the
  // status: LE_MEMORY_ALLOCATION_ERROR when memory is short, LE_FONT_FILE_NOT_FOUND_ERROR
  // when no file can be opened for the face (or there are no face files),
  // LE_MISSING_FONT_TABLE_ERROR when it is no outline font with text metrics or has no
  // usable Unicode character map. Does nothing when the status already is a failure or the
  // instance was initialised before. Never raises.
  void Init(cFaceFiles* files, int32_t dpi_x, int32_t dpi_y, int32_t size, bool bold, bool italic,
            std::string_view face_name, int32_t& status);
  void Destroy(bool by_bridge) override;
  std::unique_ptr<tFontTable> ReadFontTable(uint32_t tag) override;

  // The advance of a glyph in pixels; (0, 0) for the glyph ids 0xFFFE and 0xFFFF and for a
  // glyph whose metrics cannot be had.
  void GlyphAdvance(uint32_t glyph, float& x, float& y);

  // The FreeType face (null before Init), which its other users scale to their own sizes:
  // Select makes it scale to the instance's size, as every use of it here does first.
  FT_FaceRec_* Face() const { return mFace; }
  rFaceFile* FaceFile() const { return mFaceFile; }
  FT_SizeRec_* FaceSize() const { return mFaceSize; }
  void Select() const;
  const rFontFile& File() const { return mFile; }
  // Tells this instance's glyph outlines apart from every other face's and size's. Written
  // into the caller's string, whose room a repeated call reuses.
  void GlyphKey(std::string& key) const;

private:
  rFaceFile* mFaceFile = nullptr;
  FT_FaceRec_* mFace = nullptr;
  FT_SizeRec_* mFaceSize = nullptr;
  rFontFile mFile;
};

// The HarfBuzz font of an instance (owned by the instance); null before a successful Init.
// Its glyph of a character is the instance's map; advances, positions and tables come
// from the face at the instance's size, positions in 1/64 pixel: select the instance's
// size (cFontInstanceGDI::Select) before shaping with it.
hb_font_t* font_instance_le(const cFontInstance* instance);
