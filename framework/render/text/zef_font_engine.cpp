/*
 * Turns the glyphs of a FreeType face into integer AGG outlines and gives each set of settings a
 * name, by which a glyph cache can tell their outlines apart. Glyphs are asked for either by
 * character, from the loaded face at the set height, or by glyph index, from the face of a font
 * instance. A setter that alters something calls Changed, and the signature is rebuilt when it is
 * next asked for under a new stamp. prepare_glyph selects the size on the face, loads the glyph
 * and leaves outline, bounds, advance and glyph index in the engine's fields.
 */
#include "framework/render/text/zef_font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <charconv>
#include <cmath>
#include <cstdio>

#include "framework/render/text/zef_font_instance.h"

namespace {

// Builds the outline of a glyph from FreeType's 26.6 points: y negated when the engine
// flips, through the engine's matrix, back to 26.6 integers rounded as AGG rounds them.
struct rOutlineSink {
  agg::path_storage_integer<agg::int32, 6>& path;
  bool flip_y;
  const agg::trans_affine& affine;

  void Point(const FT_Vector* v, agg::int32& x, agg::int32& y) const {
    double px = double(v->x) / 64.0;
    double py = double(v->y) / 64.0;
    // The flip comes before the matrix, which therefore works on flipped coordinates: a y of 96 is
    // 1.5 pixels, becomes -1.5 and is then transformed.
    if (flip_y) py = -py;
    affine.transform(&px, &py);
    x = agg::int32(px * 64.0 + 0.5);
    y = agg::int32(py * 64.0 + 0.5);
  }
};

rOutlineSink& sink_of(void* user) { return *static_cast<rOutlineSink*>(user); }

int outline_move_to(const FT_Vector* to, void* user) {
  agg::int32 x, y;
  sink_of(user).Point(to, x, y);
  sink_of(user).path.move_to(x, y);
  // Zero lets FT_Outline_Decompose go on; another value would stop it and become its result.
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

void append_number(std::string& out, long long value) {
  // The longest value takes 20 characters, so the conversion cannot run out of room.
  char number[24];
  out.append(number, std::to_chars(number, number + sizeof number, value).ptr);
}

}  // namespace

// Files passed in are borrowed and have to outlive the engine. mFiles is initialised from
// mOwnFiles, so the class has to declare mOwnFiles first.
cFontEngine::cFontEngine(cFaceFiles* files)
    : mOwnFiles(files ? nullptr : std::make_unique<cFaceFiles>()), mFiles(files ? files : mOwnFiles.get()) {}

cFontEngine::~cFontEngine() = default;

bool cFontEngine::LoadFile(const rFontFile& file) { return LoadFace(mFiles->Open(file)); }

bool cFontEngine::LoadFace(rFaceFile* face) {
  // A null face leaves the one loaded before in use.
  if (!face) return false;
  if (face != mFace) {
    mFace = face;
    // A size belongs to one face, so CharSize has to ask the new face for its own at the kept
    // height.
    mSize = nullptr;
    Changed();
  }
  return true;
}

bool cFontEngine::height(double h) {
  // AGG's engine keeps heights as 26.6 numbers, cut off.
  const double scaled = h * 64.0;
  // 16.3 pixels give 1043.2, kept as 1043. Zero, negative, NaN and too large heights become 0,
  // which CharSize refuses; the range check also keeps the cast defined.
  const uint32_t height_64 = scaled > 0 && scaled < 4294967295.0 ? uint32_t(scaled) : 0;
  if (height_64 != mHeight64) {
    mHeight64 = height_64;
    mSize = nullptr;
    Changed();
  }
  // False without a face, yet the height is kept and applies once a face is loaded.
  return CharSize();
}

bool cFontEngine::CharSize() {
  if (!mFace || mHeight64 == 0) return false;
  if (!mSize) mSize = mFace->Size(mHeight64);
  return mSize != nullptr;
}

void cFontEngine::hinting(bool on) {
  if (on == mHinting) return;
  mHinting = on;
  Changed();
}

void cFontEngine::flip_y(bool flip) {
  if (flip == mFlipY) return;
  mFlipY = flip;
  Changed();
}

void cFontEngine::transform(const agg::trans_affine& affine) {
  if (affine == mAffine) return;
  mAffine = affine;
  Changed();
}

void cFontEngine::GlyphsByIndex(const cFontInstanceGDI* instance) {
  rFaceFile* face = instance ? instance->FaceFile() : nullptr;
  // Into a kept string: glyphs switch faces many times a drawing.
  if (face) {
    instance->GlyphKey(mKeyScratch);
  } else {
    mKeyScratch.clear();
  }
  if (face == mIndexFace && mKeyScratch == mIndexKey) return;
  mIndexFace = face;
  mIndexSize = face ? instance->FaceSize() : nullptr;
  // Swapping keeps both buffers allocated; the old key left in the scratch string is overwritten
  // by the next call.
  mIndexKey.swap(mKeyScratch);
  Changed();
}

void cFontEngine::SetPlane(unsigned plane) {
  if (plane == mPlane) return;
  mPlane = plane;
  Changed();
}

// By character, face 0 of a.ttf at 16 pixels, unhinted and flipped, gives "a.ttf#0@1024,-f". Plane
// and matrix are added only when they differ from 0 and the identity.
void cFontEngine::WriteSignature() const {
  // Written into the kept string in place: the cache asks for it at every change.
  mSignature.clear();
  if (ByIndex()) {
    mSignature += "index:";
    mSignature += mIndexKey;
  } else if (mFace) {
    mSignature += mFace->file.path;
    mSignature += '#';
    append_number(mSignature, mFace->file.index);
    mSignature += '@';
    append_number(mSignature, mHeight64);
  } else {
    // No face yet: the empty name, as nothing is drawn by character.
    return;
  }
  if (mPlane != 0) {
    mSignature += ",plane:";
    append_number(mSignature, mPlane);
  }
  mSignature += mHinting ? ",h" : ",-";
  mSignature += mFlipY ? "f" : "-";
  const agg::trans_affine& a = mAffine;
  if (a.sx != 1.0 || a.shy != 0.0 || a.shx != 0.0 || a.sy != 1.0 || a.tx != 0.0 || a.ty != 0.0) {
    double m[6];
    mAffine.store_to(m);
    for (double v : m) {
      char number[32];
      // 17 significant digits tell any two different doubles apart, so differing matrices get
      // differing names.
      std::snprintf(number, sizeof number, ",%.17g", v);
      mSignature += number;
    }
  }
}

const std::string& cFontEngine::Signature() const {
  if (mSignatureStamp != mStamp) {
    WriteSignature();
    mSignatureStamp = mStamp;
  }
  return mSignature;
}

// Maps the full signature to a short slot name. The returned pointer refers to mSlotName, which
// the next call overwrites.
const char* cFontEngine::font_signature() const {
  const std::string& real = Signature();
  size_t slot = 0;
  while (slot < mSlots.size() && mSlots[slot] != real) ++slot;
  if (slot == mSlots.size()) {
    if (mSlots.size() < mMaxSlots) {
      mSlots.emplace_back(real);
      // The cache compares names at every change of font: short ones, unique per slot.
      // The cache compares names at every change of font: short ones, unique per slot.
      mSlotNames.emplace_back(real.empty() ? std::string() : "slot " + std::to_string(slot));
      mSlotUsed.push_back(0);
    } else {
      // With all slots taken, the least recently used one is reused: last uses of 5, 2 and 7 pick
      // slot 1. Its name stays but now stands for another signature, which mSlotReset records.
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

bool cFontEngine::prepare_glyph(unsigned glyph_code) {
  FT_Face face = nullptr;
  unsigned index = glyph_code;
  if (ByIndex()) {
    if (!mIndexSize) return false;
    mIndexFace->Select(mIndexSize);
    face = mIndexFace->face;
  } else {
    if (!CharSize()) return false;
    // A FreeType face has one active size at a time and the face may be shared, so the size is
    // selected before each load.
    mFace->Select(mSize);
    face = mFace->face;
    // A character the face lacks gives index 0, the missing-glyph shape, and not a failure.
    index = FT_Get_Char_Index(face, glyph_code);
  }
  const FT_Int32 flags = (mHinting ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING) | FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, index, flags) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  mPath.remove_all();
  rOutlineSink sink{mPath, mFlipY, mAffine};
  static const FT_Outline_Funcs funcs = {outline_move_to, outline_line_to, outline_conic_to, outline_cubic_to, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) != 0) return false;
  const agg::rect_d box = mPath.bounding_rect();
  // Rounded outwards so that the box covers the whole outline: 0.2 to 7.6 becomes 0 to 8.
  mBounds = agg::rect_i(int(std::floor(box.x1)), int(std::floor(box.y1)), int(std::ceil(box.x2)),
                        int(std::ceil(box.y2)));
  mAdvanceX = double(slot->advance.x) / 64.0;
  mAdvanceY = double(slot->advance.y) / 64.0;
  // Only the linear part applies: an advance is a distance, which the matrix's translation must
  // not change.
  mAffine.transform_2x2(&mAdvanceX, &mAdvanceY);
  mGlyphIndex = index;
  return true;
}

bool cFontEngine::add_kerning(unsigned first, unsigned second, double* x, double* y) {
  // Takes glyph indexes, not characters. CharSize has to come before FT_HAS_KERNING, as it rules
  // out a missing face. On false, x and y stay untouched; otherwise the kerning is added to them.
  if (ByIndex() || !first || !second || !CharSize() || !FT_HAS_KERNING(mFace->face)) return false;
  mFace->Select(mSize);
  FT_Vector delta;
  if (FT_Get_Kerning(mFace->face, first, second, FT_KERNING_DEFAULT, &delta) != 0) return false;
  double dx = double(delta.x) / 64.0;
  double dy = double(delta.y) / 64.0;
  mAffine.transform_2x2(&dx, &dy);
  *x += dx;
  *y += dy;
  return true;
}
