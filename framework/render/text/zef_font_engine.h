// The glyph outlines of the renderer's fonts: AGG's FreeType font engine and AGG's font
// cache manager over it.
//
// AGG's engine looks glyphs up by character only. Script text is shaped into glyph
// indexes of the face that serves each script, so the engine here also gives outlines by
// glyph index, from a face instance's face (cFontInstanceGDI), and keeps them apart in the
// cache: lookups by index are cached under a font signature of their own, never mixed with
// the lookups by character of the same codes. AGG's cache files a glyph under the low 16
// bits of its code, so each plane of characters beyond the first gets a signature of its
// own too (U+10300 would otherwise be served the glyph of U+0300).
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
#include <agg_font_freetype.h>
#include <agg_path_storage_integer.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/render/text/zef_font_files.h"

class cFontInstanceGDI;

// Bytes of font collections that the engine opened from memory, by file path. A base
// before AGG's engine, so they outlive the faces made of them.
struct rFontCollectionBytes {
  std::map<std::string, std::string> collections;
};

class cFontEngine : private rFontCollectionBytes, public agg::font_engine_freetype_int32 {
public:
  explicit cFontEngine(unsigned max_faces = 32);

  // Loads the face of a font file with outline rendering and makes it the engine's
  // current face; false when FreeType cannot open it. AGG's engine tells its faces apart
  // by file name alone, so a face of a collection other than the first is opened from the
  // file's bytes under a name of its own.
  bool LoadFile(const rFontFile& file);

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

  // The engine's part of the font cache manager, which calls these by name: lookups by
  // character are AGG's own, lookups by index are made here.
  const char* font_signature() const;
  int change_stamp() const;
  bool prepare_glyph(unsigned glyph_code);
  unsigned glyph_index() const { return ByIndex() ? mIndexGlyph : font_engine_freetype_int32::glyph_index(); }
  unsigned data_size() const { return ByIndex() ? mPath.byte_size() : font_engine_freetype_int32::data_size(); }
  agg::glyph_data_type data_type() const {
    return ByIndex() ? agg::glyph_data_outline : font_engine_freetype_int32::data_type();
  }
  const agg::rect_i& bounds() const { return ByIndex() ? mBounds : font_engine_freetype_int32::bounds(); }
  double advance_x() const { return ByIndex() ? mAdvanceX : font_engine_freetype_int32::advance_x(); }
  double advance_y() const { return ByIndex() ? mAdvanceY : font_engine_freetype_int32::advance_y(); }
  void write_glyph_to(agg::int8u* data) const;
  // Shaped glyphs carry their kerning in their positions: none is added by index.
  bool add_kerning(unsigned first, unsigned second, double* x, double* y);
  void transform(const agg::trans_affine& affine);

private:
  using tPath = agg::path_storage_integer<agg::int32, 6>;

  bool LoadFace(const rFontFile& file);
  // The signature of the font the codes are looked up in now.
  const char* FontSignature() const;

  agg::trans_affine mAffine;
  // AGG's engine writes its signature when it loads a face; before that the signature is
  // uninitialised memory.
  bool mSignatureWritten = false;
  FT_Face mIndexFace = nullptr;
  std::string mIndexKey;
  std::string mKeyScratch;  // the key asked for, before it is compared with mIndexKey
  unsigned mPlane = 0;
  unsigned mOwnStamp = 0;  // counts the changes of index face and plane
  mutable std::string mSignature;
  unsigned mMaxSlots = 32;
  mutable std::vector<std::string> mSlots;  // the signature of the font each slot holds
  mutable std::vector<std::string> mSlotNames;
  mutable std::vector<uint64_t> mSlotUsed;
  mutable uint64_t mSlotClock = 0;
  mutable bool mSlotReset = false;
  mutable std::string mSlotName;
  unsigned mIndexGlyph = 0;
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
