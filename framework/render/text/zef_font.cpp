/*
 * Keeps the face entries that serve each script of a font, and loads the file, size and style
 * behind its glyphs and line metrics. An entry is a face name at one height and style; the scripts
 * listed under it are active or not, and mServing holds the active ones. The script table maps a
 * script code to a position in mServing, so a change of those positions needs a rebuild, while a
 * new height or style swaps entries in place. Face instances are created on first use and owned by
 * their entries. cFontWinTT moves the entries through the base class first, then reloads its own
 * face.
 */
#include "framework/render/text/zef_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "framework/core/zef_base_text.h"
#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_faces.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_i18n.h"

namespace {

// Bounds the height in either sign. Load multiplies a height by 64 into a uint32_t, and 65535 x 64
// = 4194240 fits.
constexpr double cnMaxHeight = 65535.0;
// Serves the script codes without an entry of their own when no fallback script is registered; see
// RebuildScriptTable.
constexpr std::string_view cnDefaultScript = "Latn";
// The glyphs whose boxes give the glyph rule's ascent and descent.
constexpr char cnAscentGlyph = 'H';
constexpr std::string_view cnDescentGlyphs = "Qgjpqy";

}  // namespace

// ---- face and script lists ----

rScriptFace::rScriptFace() : scripts(std::make_unique<cFontScripts>()) {}

rScriptFace::~rScriptFace() {
  // The instance was constructed with the address of this field (see CreateFaceInstance), so the
  // field is emptied before the delete and no longer points at an object being destroyed.
  cFontInstance* owned = instance;
  instance = nullptr;
  delete owned;
}

rFontScript* cFontScripts::Find(std::string_view name) const {
  for (const auto& item : mItems) {
    if (same_key(item->scriptName, name)) return item.get();
  }
  return nullptr;
}

// Appends without looking for a duplicate, so callers try Find first. The entry is held by
// unique_ptr: the returned pointer stays valid when the list grows, which mServing and
// mFallbackEntry rely on.
rFontScript* cFontScripts::Add(std::string_view name, int32_t code, rScriptFace* face) {
  auto item = std::make_unique<rFontScript>();
  item->scriptName = std::string(name);
  item->scriptCode = code;
  item->face = face;
  mItems.push_back(std::move(item));
  return mItems.back().get();
}

// The keys sort by style, then height, so the search can run past the last height of this style
// into the next one; hence the style is compared again as well as the height.
rScriptFace* cScriptFaces::FindIn(const tFaceHeights& siblings, double height, sTextStyle style) {
  // Heights of entries differ by float_equal's tolerance at least: the first at or above
  // height less the tolerance is the only one that can be equal.
  const auto found = siblings.lower_bound({style, height - 1e-14});
  return found != siblings.end() && found->first.first == style && float_equal(found->first.second, height)
             ? found->second
             : nullptr;
}

rScriptFace* cScriptFaces::Find(std::string_view face, double height, sTextStyle style) const {
  const auto by_name = mIndex.find(upper_trimmed(face));
  return by_name == mIndex.end() ? nullptr : FindIn(*by_name->second, height, style);
}

// The first spelling of a face name is kept in the entry, while the index uses the trimmed
// upper-case form. The raw pointer put into siblings stays good because only the unique_ptr moves,
// not the entry.
rScriptFace* cScriptFaces::Append(std::string_view face, tFaceHeights& siblings, double height, sTextStyle style) {
  auto item = std::make_unique<rScriptFace>();
  item->faceName = std::string(face);
  item->height = height;
  item->style = style;
  item->siblings = &siblings;
  siblings.emplace(std::make_pair(style, height), item.get());
  mItems.push_back(std::move(item));
  return mItems.back().get();
}

rScriptFace* cScriptFaces::Ensure(std::string_view face, double height, sTextStyle style) {
  // The heights sit behind a unique_ptr so that the address each entry keeps in its siblings field
  // does not depend on where the index stores its values.
  std::unique_ptr<tFaceHeights>& siblings = mIndex[upper_trimmed(face)];
  if (!siblings) siblings = std::make_unique<tFaceHeights>();
  if (rScriptFace* found = FindIn(*siblings, height, style)) return found;
  return Append(face, *siblings, height, style);
}

// Goes straight to the heights of the same face through the entry's siblings, without normalising
// the name or searching the index again.
rScriptFace* cScriptFaces::EnsureLike(const rScriptFace& like, double height, sTextStyle style) {
  if (rScriptFace* found = FindIn(*like.siblings, height, style)) return found;
  return Append(like.faceName, *like.siblings, height, style);
}

// ---- cFont ----

cFont::cFont() : mFaces(std::make_shared<cScriptFaces>()), mScriptCount(script_count()) {}

cFont::~cFont() = default;

// Zero and negative heights pass: zero stands for the default height and a negative one for
// flipped glyphs. NaN, infinity and anything beyond the limit are refused, and callers then leave
// the font's size as it was.
bool cFont::UsableHeight(double height) { return std::isfinite(height) && std::fabs(height) <= cnMaxHeight; }

double cFont::EffectiveHeight(double height) const { return height == 0 ? DefaultHeight() : std::fabs(height); }

// The face name plays no part here, as each script keeps the face it has. An unusable height also
// leaves the style unchanged.
void cFont::Select(std::string_view, sTextStyle style, double height) {
  if (UsableHeight(height)) Rehome(EffectiveHeight(height), style);
}

void cFont::SetHeight(double height) {
  if (UsableHeight(height)) Rehome(EffectiveHeight(height), -1);
}

void cFont::SetStyle(sTextStyle style) { Rehome(-1, style); }

// A negative height or style means "keep the entry's own": SetHeight passes style -1 and SetStyle
// passes height -1. Each serving script gets an entry of the same face at the new values, created
// if needed, and the old entry stays in the list, inactive, for a later return to it.
void cFont::Rehome(double height, int style) {
  // Styled text changes the style and height at every span: only the serving entries are
  // looked at, each replaced in its place, where the script table finds it.
  bool moved = false;
  bool default_moved = false;
  for (rFontScript*& serving : mServing) {
    rScriptFace* entry = serving->face;
    const double new_height = height < 0 ? entry->height : height;
    const sTextStyle new_style = style < 0 ? entry->style : sTextStyle(style);
    if (entry->style == new_style && float_equal(entry->height, new_height)) continue;
    rScriptFace* target = mFaces->EnsureLike(*entry, new_height, new_style);
    // By name: several unknown scripts share the code 0.
    rFontScript* moved_to = target->scripts->Find(serving->scriptName);
    if (!moved_to) moved_to = target->scripts->Add(serving->scriptName, serving->scriptCode, target);
    serving->active = false;
    moved_to->active = true;
    if (mFallbackEntry == serving) mFallbackEntry = moved_to;
    default_moved = default_moved || moved_to == mFallbackEntry || same_key(serving->scriptName, cnDefaultScript);
    // Replacing the pointer in its slot keeps every position in mServing, so the indices in the
    // script table still hold without a rebuild.
    serving = moved_to;
    moved = true;
  }
  if (!moved) return;
  // The default entry (the fallback, else Latin) moved in its place; without either, the
  // first active entry of the face list is the default, which only a rebuild finds.
  if (!default_moved) {
    RebuildScriptTable();
    return;
  }
  DropMetricsCache();
}

// The glyph rule: ascent is the height of the H box, descent the deepest of the descender glyphs,
// and the rest of the font height is the line gap. With H reaching 12, the deepest glyph 4 and a
// height of 20, the gap is 4; with 14, 5 and 16 it is clamped to 0.
void cFont::UpdateMetrics() {
  cGlyphCache* cache = GlyphCache();
  if (!cache) {
    SetLineMetrics(0, 0, 0);
    return;
  }
  // A glyph box's top is y1 while the glyph y axis points down, y2 while it points up.
  const auto top = [this](const agg::glyph_cache* glyph) { return mFlipY ? glyph->bounds.y2 : glyph->bounds.y1; };
  const auto bottom = [this](const agg::glyph_cache* glyph) { return mFlipY ? glyph->bounds.y1 : glyph->bounds.y2; };
  // The character lookup answers the missing glyph (index 0) for a character the face lacks.
  const auto present = [](const agg::glyph_cache* glyph) { return glyph && glyph->glyph_index != 0; };
  const agg::glyph_cache* h = cache->glyph(uint8_t(cnAscentGlyph));
  const double ascent = present(h) ? std::abs(top(h)) : 0;
  double descent = 0;
  for (char c : cnDescentGlyphs) {
    const agg::glyph_cache* glyph = cache->glyph(uint8_t(c));
    if (present(glyph)) descent = std::max(descent, double(std::abs(bottom(glyph))));
  }
  SetLineMetrics(ascent, descent, std::max(0.0, Height() - ascent - descent));
}

// Derives the other two values so that the five stay consistent: ascent 12, descent 4 and gap 4
// give a cell height of 16 and a line spacing of 20.
void cFont::SetLineMetrics(double ascent, double descent, double line_gap) {
  mAscent = ascent;
  mDescent = descent;
  mLineGap = line_gap;
  mCellHeight = ascent + descent;
  mLineSpacing = mCellHeight + line_gap;
}

void cFont::SetResolution(int32_t dpi_x, int32_t dpi_y) {
  mDpiX = dpi_x;
  mDpiY = dpi_y;
}

// Twelve points at the vertical resolution, so 96 dpi gives 96 x 12 / 72 = 16 pixels, the same as
// the value used when no resolution is set.
double cFont::DefaultHeight() const { return mDpiY == 0 ? 16.0 : mDpiY * 12.0 / 72.0; }

// At 96 dpi, 9 points become 12 pixels. Without a resolution the product is 0, which SetHeight
// takes as the default height.
void cFont::SetSizePt(double points) { SetHeight(mDpiY * points / 72.0); }

double cFont::SizePt() const { return mDpiY == 0 ? 0.0 : Height() * 72.0 / mDpiY; }

void cFont::AddScriptFace(std::string_view script, std::string_view face) {
  // The entry is filed under the current height, so a height still at zero is settled first.
  if (Height() == 0) SetHeight(DefaultHeight());
  rScriptFace* entry = mFaces->Ensure(face, Height(), Style());
  if (entry->scripts->Find(script)) return;
  int32_t code = script_code(script);
  // A code outside the table's range becomes 0. Such a script gets no slot of its own in the table
  // and is told apart by name only.
  if (code < 0 || code > mScriptCount) code = 0;
  bool served = false;
  for (const rFontScript* serving : mServing) served = served || same_key(serving->scriptName, script);
  rFontScript* added = entry->scripts->Add(script, code, entry);
  // One entry per script is active: the first face registered for a script serves it, and later
  // ones wait until SelectScriptFace picks them.
  added->active = !served;
  if (added->active) mServing.push_back(added);
  if (added->active && same_key(script, cnFallbackScript)) mFallbackEntry = added;
  RebuildScriptTable();
}

// Looks only at the current height and style, and does nothing if the face was not registered
// there for this script or already serves it.
void cFont::SelectScriptFace(std::string_view script, std::string_view face) {
  rScriptFace* entry = mFaces->Find(face, Height(), Style());
  rFontScript* chosen = entry ? entry->scripts->Find(script) : nullptr;
  if (!chosen || chosen->active) return;
  for (rFontScript*& serving : mServing) {
    if (!same_key(serving->scriptName, script)) continue;
    serving->active = false;
    if (mFallbackEntry == serving) mFallbackEntry = chosen;
    serving = nullptr;
  }
  // Removing the old entry and appending the chosen one shifts positions in mServing, so the
  // table's indices are stale until the rebuild below.
  std::erase(mServing, nullptr);
  chosen->active = true;
  mServing.push_back(chosen);
  RebuildScriptTable();
}

void cFont::ClearFaces() {
  // The script table and the fallback named the removed entries: they go with them, so
  // nothing serves a script until faces are registered again.
  mScriptTable.clear();
  mFallbackEntry = nullptr;
  mServing.clear();
  // A new set: the entries stay with the layouts that refer to them, and with nothing else.
  mFaces = std::make_shared<cScriptFaces>(mFaces->Resources());
  DropMetricsCache();
}

// Replaces the whole set of entries, so it has to run before faces are registered: mServing and
// mFallbackEntry would otherwise still point into the old set. The cFontWinTT constructor calls it
// at that point.
void cFont::SetFaceResources(std::shared_ptr<const void> resources) {
  mFaces = std::make_shared<cScriptFaces>(std::move(resources));
}

rScriptFace* cFont::InstalledFaceFor(int32_t character) {
  std::string face;
  FaceName(face);
  if (face.empty() || character <= 0) return nullptr;
  const std::string family =
      font_family_with_character(face, (Style() & TEXT_BOLD) != 0, (Style() & TEXT_ITALIC) != 0, uint32_t(character));
  if (family.empty()) return nullptr;
  // The entry is added without any script, so it never enters mServing, the script table or the
  // maxima; it is reached through the returned pointer.
  rScriptFace* entry = mFaces->Ensure(family, Height() == 0 ? DefaultHeight() : Height(), Style());
  int32_t status = LE_NO_ERROR;
  if (!entry->instance) CreateFaceInstance(*entry, status);
  // The family's file at this style may differ from the one whose character set was asked.
  return entry->instance && entry->instance->GlyphOf(uint32_t(character)) != 0 ? entry : nullptr;
}

void cFont::FaceForScript(std::string_view script, std::string& face) const {
  face.clear();
  for (const rFontScript* serving : mServing) {
    if (same_key(serving->scriptName, script)) {
      face = serving->face->faceName;
      return;
    }
  }
}

// Slot code - 1 holds the position in mServing of the first active entry with that code, in face
// list order. Slots left over take the fallback entry, else Latin, else the first active entry,
// and stay -1 when nothing is active.
void cFont::RebuildScriptTable() {
  const auto index_of = [this](const rFontScript* entry) {
    for (size_t i = 0; i < mServing.size(); ++i)
      if (mServing[i] == entry) return int32_t(i);
    return -1;
  };
  mScriptTable.assign(size_t(mScriptCount), -1);
  const rFontScript* latin = nullptr;
  const rFontScript* first = nullptr;
  for (int32_t i = 0; i < mFaces->Count(); ++i) {
    const cFontScripts& scripts = *mFaces->Item(i)->scripts;
    for (int32_t k = 0; k < scripts.Count(); ++k) {
      const rFontScript* entry = scripts.Item(k);
      if (!entry->active) continue;
      if (!first) first = entry;
      if (!latin && same_key(entry->scriptName, cnDefaultScript)) latin = entry;
      const int32_t code = entry->scriptCode;
      if (code >= 1 && code <= mScriptCount && mScriptTable[size_t(code - 1)] < 0)
        mScriptTable[size_t(code - 1)] = index_of(entry);
    }
  }
  const int32_t fallback = index_of(mFallbackEntry ? mFallbackEntry : latin ? latin : first);
  for (int32_t& slot : mScriptTable) {
    if (slot < 0) slot = fallback;
  }
  DropMetricsCache();
}

void cFont::DropMetricsCache() {
  // No filter gives "?" by being empty, so the next unfiltered query recomputes; a filter that is
  // literally "?" does too, because the maxima are zeroed.
  mMetricsKey = "?";
  mMaxLineHeight = mMaxCellHeight = mMaxAscent = mMaxDescent = mMaxLeading = 0;
}

// Code 0 bypasses the table and gives the fallback entry, which is null unless the fallback script
// was registered. Other codes are one-based, so code 3 reads slot 2.
const rFontScript* cFont::ScriptEntry(int32_t script_code) const {
  if (script_code == 0) return mFallbackEntry;
  if (script_code < 1 || script_code > int32_t(mScriptTable.size())) return nullptr;
  const int32_t serving = mScriptTable[size_t(script_code - 1)];
  return serving >= 0 ? mServing[size_t(serving)] : nullptr;
}

// Follows the status convention of a chain of calls: an error already in status makes this return
// at once. The face instance is created here on first request and reused afterwards.
hb_font_t* cFont::SubFont(int32_t script_code, int32_t& status) {
  if (status > LE_NO_ERROR) return nullptr;
  if (script_code < 0 || script_code >= mScriptCount) {
    status = LE_ILLEGAL_ARGUMENT_ERROR;
    return nullptr;
  }
  const rFontScript* entry = mScriptTable.empty() ? nullptr : ScriptEntry(script_code);
  if (!entry) {
    status = LE_FONT_FILE_NOT_FOUND_ERROR;
    return nullptr;
  }
  if (!entry->face->instance) CreateFaceInstance(*entry->face, status);
  return entry->face->instance ? font_instance_le(entry->face->instance) : nullptr;
}

// One pass fills all the maxima for a filter, and the member pointer only selects which is
// returned. An empty filter covers every active entry. Faces of 12/4/1 and 10/6/0
// (ascent/descent/leading) give 12, 6 and 1, so a line height of 19 and a cell height of 18. A
// maximum of 0 is not trusted as cached and is worked out again.
int32_t cFont::Maxima(std::string_view filter, int32_t cFont::*maximum) {
  const std::string key = upper_trimmed(filter);
  if (key == mMetricsKey && this->*maximum > 0) return this->*maximum;
  mMetricsKey = key;
  mMaxAscent = mMaxDescent = mMaxLeading = 0;
  for (int32_t i = 0; i < mFaces->Count(); ++i) {
    rScriptFace& face = *mFaces->Item(i);
    for (int32_t k = 0; k < face.scripts->Count(); ++k) {
      const rFontScript* entry = face.scripts->Item(k);
      if (!entry->active || (!key.empty() && !same_key(entry->scriptName, key))) continue;
      int32_t status = LE_NO_ERROR;
      if (!face.instance) CreateFaceInstance(face, status);
      if (!face.instance) continue;
      mMaxAscent = std::max(mMaxAscent, face.instance->Ascent());
      mMaxDescent = std::max(mMaxDescent, face.instance->Descent());
      mMaxLeading = std::max(mMaxLeading, face.instance->Leading());
    }
  }
  mMaxLineHeight = mMaxAscent + mMaxDescent + mMaxLeading;
  mMaxCellHeight = mMaxAscent + mMaxDescent;
  return this->*maximum;
}

int32_t cFont::MaxAscent(std::string_view filter) { return Maxima(filter, &cFont::mMaxAscent); }
int32_t cFont::MaxDescent(std::string_view filter) { return Maxima(filter, &cFont::mMaxDescent); }
int32_t cFont::MaxLeading(std::string_view filter) { return Maxima(filter, &cFont::mMaxLeading); }

// ---- cFontWinTT ----

cFontWinTT::cFontWinTT()
    : mFiles(std::make_shared<cFaceFiles>()),
      mEngine(std::make_unique<cFontEngine>(mFiles.get())),
      // Room for the faces, sizes and styles of a styled text (and its script faces'
      // glyphs by index) without one pushing out another's glyphs on every change.
      mCache(std::make_unique<cGlyphCache>(*mEngine, 64)) {
  // The face instances take their faces from these files.
  SetFaceResources(mFiles);
}

cFontWinTT::~cFontWinTT() = default;

void cFontWinTT::Select(std::string_view face, sTextStyle style, double height) {
  if (face.empty()) {
    SetHeight(height);
    SetStyle(style);
    return;
  }
  if (UsableHeight(height)) {
    cFont::Select(face, style, height);
    // The sign is compared apart from the size: 16 and -16 are equally high but need a reload,
    // since the glyphs' y axis turns over.
    if (!Loaded() || mForceReload || !same_key(face, mFaceName) || style != mStyle ||
        !float_equal(EffectiveHeight(height), mHeight) || (height < 0) != mFlipY) {
      Load(face, style, height);
    }
  }
  mForceReload = false;
}

void cFontWinTT::SetFaceName(std::string_view face) {
  if (!Loaded() || mForceReload || !same_key(face, mFaceName)) {
    // A height stored before any face was loaded may be zero, and takes the default here. The sign
    // is put back because Load reads the flip from it.
    const double height = mHeight == 0 ? DefaultHeight() : mHeight;
    Load(face, mStyle, mFlipY ? -height : height);
  }
  mForceReload = false;
}

void cFontWinTT::SetHeight(double height) {
  if (UsableHeight(height)) {
    cFont::SetHeight(height);
    if (!Loaded()) {
      // With no face loaded yet the height is only remembered, sign included, for the load that
      // SetFaceName starts.
      StoreHeight(height);
    } else if (mForceReload || !float_equal(EffectiveHeight(height), mHeight) || (height < 0) != mFlipY) {
      Load(mFaceName, mStyle, height);
    }
  }
  mForceReload = false;
}

void cFontWinTT::SetStyle(sTextStyle style) {
  cFont::SetStyle(style);
  if (!Loaded()) {
    mStyle = style;
  } else if (mForceReload || style != mStyle) {
    // The stored height keeps its sign: a restyled face stays flipped as it was.
    Load(mFaceName, style, mFlipY ? -mHeight : mHeight);
  }
  mForceReload = false;
}

void cFontWinTT::StoreHeight(double height) {
  mHeight = std::fabs(height);
  mFlipY = height < 0;
}

bool cFontWinTT::Load(std::string_view face, sTextStyle style, double height) {
  // The face files know each family and style once found: a tool's drawing and a styled
  // text select their faces again and again without asking fontconfig or opening a file.
  rFaceFile* file = mFiles->Find(face, (style & TEXT_BOLD) != 0, (style & TEXT_ITALIC) != 0);
  if (!file) return false;
  const double stored = EffectiveHeight(height);
  // A face that cannot be scaled to the height leaves the previous one in place.
  if (!file->Size(uint32_t(stored * 64.0))) return false;
  mEngine->LoadFace(file);
  mEngine->height(stored);
  // SetHeight and SetStyle pass a view of mFaceName itself, so the string must not be altered
  // before this point.
  mFaceName.assign(face);
  mStyle = style;
  mHeight = stored;
  mFlipY = height < 0;
  // The engine's flag is the opposite of mFlipY: a positive height sets it, giving glyphs whose y
  // axis points down.
  mEngine->flip_y(!mFlipY);
  // Comes last because it reads the engine's face and the height and flip stored above.
  UpdateMetrics();
  return true;
}

void cFontWinTT::SetHinting(bool on) { mEngine->hinting(on); }

bool cFontWinTT::Hinting() const { return mEngine->hinting(); }

void cFontWinTT::CreateFaceInstance(rScriptFace& face, int32_t& status) {
  if (face.instance) return;
  auto* instance = new (std::nothrow) cFontInstanceGDI(&face.instance);
  if (!instance) {
    status = LE_MEMORY_ALLOCATION_ERROR;
    return;
  }
  // The height loses its fraction here, 15.8 becoming 15.
  instance->Init(mFiles.get(), DpiX(), DpiY(), int32_t(face.height), (face.style & TEXT_BOLD) != 0,
                 (face.style & TEXT_ITALIC) != 0, face.faceName, status);
  if (status > LE_NO_ERROR) {
    // The entry is not given the failed instance, so the next request for this face tries again. A
    // status below LE_NO_ERROR does not count as failure.
    delete instance;
  } else {
    face.instance = instance;
  }
}

void cFontWinTT::UpdateMetrics() {
  rFaceFile* file = Loaded() ? mEngine->Face() : nullptr;
  if (file) {
    // The platform metrics are kept per whole pixel size, at least 1: heights 15.8 and 16.4 share
    // the entry for 16.
    const int32_t em = std::max(1, int32_t(std::nearbyint(mHeight)));
    auto known = file->metrics.find(em);
    if (known == file->metrics.end()) {
      rFontTextMetrics metrics;
      // -1: the face has no platform metrics, the glyph rule applies.
      const bool found = font_text_metrics(file->face, em, metrics);
      // A failed lookup is stored too, so a face without platform metrics is asked once per size.
      known = file->metrics.emplace(em, found ? std::make_tuple(metrics.ascent, metrics.descent, metrics.leading)
                                              : std::make_tuple(-1, -1, -1))
                  .first;
    }
    const auto [ascent, descent, leading] = known->second;
    if (ascent >= 0) {
      SetLineMetrics(ascent, descent, leading);
      return;
    }
  }
  cFont::UpdateMetrics();
}
