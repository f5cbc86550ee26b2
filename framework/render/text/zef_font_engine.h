// The glyph outlines of the renderer's fonts: a FreeType glyph engine for AGG's font cache
// manager, over the face files of a font (zef_font_faces.h), so that the outlines, the
// metrics and the script faces' shaping share one opened face per file.
//
// Glyphs are looked up by character in the engine's face, or by glyph index: script text is
// shaped into glyph indexes of the face that serves each script, so the engine also gives
// outlines by glyph index, from a face instance's face and size (cFontInstanceGDI), and keeps
// them apart in the cache: lookups by index are cached under a font signature of their own,
// never mixed with the lookups by character of the same codes. AGG's cache files a glyph
// under the low 16 bits of its code, so each plane of characters beyond the first gets a
// signature of its own too (U+10300 would otherwise be served the glyph of U+0300).
//
//   cGlyphCache& cache = *font.GlyphCache();
//   const agg::glyph_cache* a = cache.glyph('A');        // by character, the loaded face
//   {
//     rGlyphsByIndex by_index(cache.Engine(), instance);  // the instance's face and size
//     const agg::glyph_cache* g = cache.glyph(36);        // glyph 36 of that face
//   }                                                     // by character again
//
// This header is heavy (AGG and FreeType): only the renderer's sources include it, never
// a header.
#pragma once

#include <agg_font_cache_manager.h>
#include <agg_path_storage_integer.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_storage_aa.h>
#include <agg_scanline_storage_bin.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/render/text/zef_font_faces.h"

class cFontInstanceGDI;

class cFontEngine {
public:
  // The types AGG's font cache manager adapts the glyph data with: outlines of 26.6
  // integers.
  using path_adaptor_type = agg::serialized_integer_path_adaptor<agg::int32, 6>;
  using gray8_adaptor_type = agg::serialized_scanlines_adaptor_aa<agg::int8u>;
  using gray8_scanline_type = gray8_adaptor_type::embedded_scanline;
  using mono_adaptor_type = agg::serialized_scanlines_adaptor_bin;
  using mono_scanline_type = mono_adaptor_type::embedded_scanline;

  // files: the face files the engine opens its faces from (the font's, shared with its
  // instances); the engine keeps face files of its own without them.
  explicit cFontEngine(cFaceFiles* files = nullptr);
  ~cFontEngine();
  cFontEngine(const cFontEngine&) = delete;
  cFontEngine& operator=(const cFontEngine&) = delete;

  cFaceFiles& Files() { return *mFiles; }

  // Makes the face of a font file the engine's current face for lookups by character;
  // false, with the current face kept, when it cannot be opened.
  bool LoadFile(const rFontFile& file);
  // The same for a face already opened.
  bool LoadFace(rFaceFile* face);
  rFaceFile* Face() const { return mFace; }
  // The em height of the current face in pixels (fractions kept); false when the face
  // cannot be scaled to it.
  bool height(double h);
  double height() const { return double(mHeight64) / 64.0; }
  void hinting(bool on);
  bool hinting() const { return mHinting; }
  void flip_y(bool flip);
  bool flip_y() const { return mFlipY; }
  void transform(const agg::trans_affine& affine);

  // From here on glyph codes are glyph indexes of the instance's face at the instance's
  // size, drawn with this engine's flip, hinting and transformation; a null instance
  // returns to characters of the current face. The instance must outlive the time it is
  // set: rGlyphsByIndex sets and resets it around a use.
  void GlyphsByIndex(const cFontInstanceGDI* instance);
  bool ByIndex() const { return mIndexFace != nullptr; }
  // The plane (code >> 16) of the codes looked up next; cGlyphCache sets it per lookup.
  void SetPlane(unsigned plane);

  // AGG's cache, once it holds its most fonts, drops the oldest with an overlapping copy,
  // which is undefined. So the cache never gets more fonts than it holds: the engine keeps
  // count slots, each named by the signature of its first font, and names every font by
  // its slot. Once all are taken, a new font takes the slot used longest ago; TakeSlotReset
  // then answers true once, and the cache must drop that slot's glyphs.
  void SetCacheSlots(unsigned count) { mMaxSlots = count ? count : 1; }
  bool TakeSlotReset() {
    const bool reset = mSlotReset;
    mSlotReset = false;
    return reset;
  }

  // What tells the fonts the codes are looked up in apart: face file, size, flip, hinting,
  // matrix, plane and lookups by index. Unique across engines, unlike font_signature, which
  // names the cache slot that holds the font.
  const std::string& Signature() const;

  // The engine's part of the font cache manager, which calls these by name.
  const char* font_signature() const;
  int change_stamp() const { return int(mStamp); }
  bool prepare_glyph(unsigned glyph_code);
  unsigned glyph_index() const { return mGlyphIndex; }
  unsigned data_size() const { return mPath.byte_size(); }
  agg::glyph_data_type data_type() const { return agg::glyph_data_outline; }
  const agg::rect_i& bounds() const { return mBounds; }
  double advance_x() const { return mAdvanceX; }
  double advance_y() const { return mAdvanceY; }
  void write_glyph_to(agg::int8u* data) const { mPath.serialize(data); }
  // The pair kerning of two glyphs of the current face by character (glyph indexes);
  // shaped glyphs carry their kerning in their positions, so none is added by index.
  bool add_kerning(unsigned first, unsigned second, double* x, double* y);

private:
  using tPath = agg::path_storage_integer<agg::int32, 6>;

  // The face and size of the lookups by character at the engine's height; false without.
  bool CharSize();
  // The signature of the fonts the codes are looked up in now, written into mSignature.
  void WriteSignature() const;
  void Changed() { ++mStamp; }

  std::unique_ptr<cFaceFiles> mOwnFiles;
  cFaceFiles* mFiles;
  rFaceFile* mFace = nullptr;
  uint32_t mHeight64 = 0;
  FT_SizeRec_* mSize = nullptr;  // mFace at mHeight64; null until first needed
  bool mHinting = false;
  bool mFlipY = false;
  agg::trans_affine mAffine;
  rFaceFile* mIndexFace = nullptr;
  FT_SizeRec_* mIndexSize = nullptr;
  std::string mIndexKey;
  std::string mKeyScratch;  // the key asked for, before it is compared with mIndexKey
  unsigned mPlane = 0;
  unsigned mStamp = 0;  // counts every change of what the codes are looked up in
  mutable unsigned mSignatureStamp = ~0u;
  mutable std::string mSignature;
  unsigned mMaxSlots = 32;
  mutable std::vector<std::string> mSlots;  // the signature of the font each slot holds
  mutable std::vector<std::string> mSlotNames;
  mutable std::vector<uint64_t> mSlotUsed;
  mutable uint64_t mSlotClock = 0;
  mutable bool mSlotReset = false;
  mutable std::string mSlotName;
  unsigned mGlyphIndex = 0;
  tPath mPath;
  agg::rect_i mBounds{0, 0, 0, 0};
  double mAdvanceX = 0;
  double mAdvanceY = 0;
};

// AGG's font cache manager over a cFontEngine.
class cGlyphCache : public agg::font_cache_manager<cFontEngine> {
public:
  explicit cGlyphCache(cFontEngine& engine, unsigned max_fonts = 32)
      : agg::font_cache_manager<cFontEngine>(engine, max_fonts), mEngine(engine) {
    engine.SetCacheSlots(max_fonts);
  }
  cFontEngine& Engine() { return mEngine; }
  // The glyph of a code (a character, or a glyph index while the engine looks up by
  // index) from the cache of its plane; null when the face has no outline for it.
  const agg::glyph_cache* glyph(unsigned glyph_code) {
    mEngine.SetPlane(glyph_code >> 16);
    // A font that takes over a slot of the cache finds it empty.
    const int stamp = mEngine.change_stamp();
    if (!mStampSeen || stamp != mStamp) {
      mStampSeen = true;
      mStamp = stamp;
      mEngine.font_signature();
      if (mEngine.TakeSlotReset()) reset_cache();
    }
    return agg::font_cache_manager<cFontEngine>::glyph(glyph_code);
  }

private:
  cFontEngine& mEngine;
  int mStamp = 0;
  bool mStampSeen = false;
};

// Glyph codes are glyph indexes of an instance's face while the object lives.
class rGlyphsByIndex {
public:
  rGlyphsByIndex(cFontEngine& engine, const cFontInstanceGDI* instance) : mEngine(engine) {
    engine.GlyphsByIndex(instance);
  }
  ~rGlyphsByIndex() { mEngine.GlyphsByIndex(nullptr); }
  rGlyphsByIndex(const rGlyphsByIndex&) = delete;
  rGlyphsByIndex& operator=(const rGlyphsByIndex&) = delete;

private:
  cFontEngine& mEngine;
};
