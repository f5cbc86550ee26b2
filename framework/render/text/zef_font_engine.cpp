#include "framework/render/text/zef_font_engine.h"

#include FT_OUTLINE_H

#include <charconv>
#include <cmath>

#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_platform_file.h"

namespace {

// Font collections are read whole for the engine; larger files than any font collection
// are refused.
constexpr int64_t cnCollectionMaxBytes = int64_t(512) << 20;

// Builds the outline of a glyph as AGG's engine does: FreeType's 26.6 points, y negated
// when the engine flips, through the engine's matrix, back to 26.6 integers.
struct rOutlineSink {
  agg::path_storage_integer<agg::int32, 6>& path;
  bool flip_y;
  const agg::trans_affine& affine;

  void Point(const FT_Vector* v, agg::int32& x, agg::int32& y) const {
    double px = double(v->x) / 64.0;
    double py = double(v->y) / 64.0;
    if (flip_y) py = -py;
    affine.transform(&px, &py);
    // AGG's own rounding of 26.6 coordinates, so that both lookups give the same outlines.
    x = agg::int32(px * 64.0 + 0.5);
    y = agg::int32(py * 64.0 + 0.5);
  }
};

rOutlineSink& sink_of(void* user) { return *static_cast<rOutlineSink*>(user); }

int outline_move_to(const FT_Vector* to, void* user) {
  agg::int32 x, y;
  sink_of(user).Point(to, x, y);
  sink_of(user).path.move_to(x, y);
  return 0;
}

int outline_line_to(const FT_Vector* to, void* user) {
  agg::int32 x, y;
  sink_of(user).Point(to, x, y);
  sink_of(user).path.line_to(x, y);
  return 0;
}

int outline_conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  agg::int32 cx, cy, x, y;
  sink_of(user).Point(control, cx, cy);
  sink_of(user).Point(to, x, y);
  sink_of(user).path.curve3(cx, cy, x, y);
  return 0;
}

int outline_cubic_to(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  agg::int32 c1x, c1y, c2x, c2y, x, y;
  sink_of(user).Point(control1, c1x, c1y);
  sink_of(user).Point(control2, c2x, c2y);
  sink_of(user).Point(to, x, y);
  sink_of(user).path.curve4(c1x, c1y, c2x, c2y, x, y);
  return 0;
}

}  // namespace

cFontEngine::cFontEngine(unsigned max_faces) : agg::font_engine_freetype_int32(max_faces) {}

bool cFontEngine::LoadFile(const rFontFile& file) {
  const bool loaded = LoadFace(file);
  mSignatureWritten = mSignatureWritten || loaded;
  return loaded;
}

bool cFontEngine::LoadFace(const rFontFile& file) {
  if (file.index == 0) return load_font(file.path.c_str(), 0, agg::glyph_ren_outline);
  auto found = collections.find(file.path);
  if (found == collections.end()) {
    std::string bytes;
    if (!file_read_whole(file.path, bytes, cnCollectionMaxBytes)) return false;
    found = collections.emplace(file.path, std::move(bytes)).first;
  }
  const std::string name = file.path + "#" + std::to_string(file.index);
  return load_font(name.c_str(), unsigned(file.index), agg::glyph_ren_outline, found->second.data(),
                   long(found->second.size()));
}

void cFontEngine::GlyphsByIndex(const cFontInstanceGDI* instance) {
  FT_Face face = instance ? instance->Face() : nullptr;
  // Into a kept string: glyphs switch faces many times a drawing.
  if (face) {
    instance->GlyphKey(mKeyScratch);
  } else {
    mKeyScratch.clear();
  }
  if (face == mIndexFace && mKeyScratch == mIndexKey) return;
  mIndexFace = face;
  mIndexKey.swap(mKeyScratch);
  ++mOwnStamp;
}

void cFontEngine::SetPlane(unsigned plane) {
  if (plane == mPlane) return;
  mPlane = plane;
  ++mOwnStamp;
}

const char* cFontEngine::font_signature() const {
  const char* real = FontSignature();
  if (!real) real = "";
  size_t slot = 0;
  while (slot < mSlots.size() && mSlots[slot] != real) ++slot;
  if (slot == mSlots.size()) {
    if (mSlots.size() < mMaxSlots) {
      mSlots.emplace_back(real);
      mSlotNames.emplace_back(real);
      mSlotUsed.push_back(0);
    } else {
      slot = 0;
      for (size_t k = 1; k < mSlots.size(); ++k)
        if (mSlotUsed[k] < mSlotUsed[slot]) slot = k;
      mSlots[slot] = real;
      mSlotReset = true;
    }
  }
  mSlotUsed[slot] = ++mSlotClock;
  mSlotName = mSlotNames[slot];
  return mSlotName.c_str();
}

const char* cFontEngine::FontSignature() const {
  const char* own = mSignatureWritten ? font_engine_freetype_int32::font_signature() : "";
  if (!ByIndex() && mPlane == 0) return own;
  // The character face's signature carries the flip, hinting and matrix that shape the
  // outlines; the key names the face and size of the index lookups.
  // Written into the kept string in place: this runs for every glyph drawn.
  mSignature.clear();
  if (ByIndex()) {
    mSignature += "index:";
    mSignature += mIndexKey;
  }
  if (mPlane != 0) {
    char number[16];
    mSignature += "plane:";
    mSignature.append(number, std::to_chars(number, number + sizeof number, mPlane).ptr);
  }
  mSignature += "|";
  mSignature += own ? own : "";
  return mSignature.c_str();
}

int cFontEngine::change_stamp() const {
  // Both counts only grow by one at a time, so every change of either gives a value other
  // than the one the cache saw last (the sum wraps around, as unsigned numbers do).
  return int(unsigned(font_engine_freetype_int32::change_stamp()) + mOwnStamp);
}

bool cFontEngine::prepare_glyph(unsigned glyph_code) {
  if (!ByIndex()) return font_engine_freetype_int32::prepare_glyph(glyph_code);
  const FT_Int32 flags = (hinting() ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING) | FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(mIndexFace, glyph_code, flags) != 0) return false;
  const FT_GlyphSlot slot = mIndexFace->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  mPath.remove_all();
  rOutlineSink sink{mPath, flip_y(), mAffine};
  static const FT_Outline_Funcs funcs = {outline_move_to, outline_line_to, outline_conic_to, outline_cubic_to, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) != 0) return false;
  const agg::rect_d box = mPath.bounding_rect();
  mBounds = agg::rect_i(int(std::floor(box.x1)), int(std::floor(box.y1)), int(std::ceil(box.x2)),
                        int(std::ceil(box.y2)));
  mAdvanceX = double(slot->advance.x) / 64.0;
  mAdvanceY = double(slot->advance.y) / 64.0;
  mAffine.transform_2x2(&mAdvanceX, &mAdvanceY);
  mIndexGlyph = glyph_code;
  return true;
}

void cFontEngine::write_glyph_to(agg::int8u* data) const {
  if (ByIndex()) {
    mPath.serialize(data);
  } else {
    font_engine_freetype_int32::write_glyph_to(data);
  }
}

bool cFontEngine::add_kerning(unsigned first, unsigned second, double* x, double* y) {
  return ByIndex() ? false : font_engine_freetype_int32::add_kerning(first, second, x, y);
}

void cFontEngine::transform(const agg::trans_affine& affine) {
  mAffine = affine;
  font_engine_freetype_int32::transform(affine);
}
