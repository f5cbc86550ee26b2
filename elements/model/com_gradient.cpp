// The gradient record: defaults, copies, the renderer gradient it builds, how it goes on a
// drawing context, and its block in documents.
#include "elements/model/com_gradient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_parser_zodizero_walk.h"
#include "framework/zodizero/zef_record_fields.h"

// ---- name tables ----

namespace {

// A name's place in the table is the kind's numeric value: gradient_kind_name indexes with it and
// gradient_kind_from_name returns it, so "RADIAL" at index 3 reads as kind 3. Moving or inserting
// a name changes what existing documents read as.
constexpr std::array<std::string_view, 15> cnKindNames = {
    "NONE",    "LINEAR_X", "LINEAR_Y",     "RADIAL",  "CONIC",        "CONIC_ANGLE",       "DIAMOND",
    "XY",      "XY_SQRT",  "RADIAL_FOCUS", "CONTOUR", "AUTO_CONTOUR", "BITMAP", "GOURAUD_TRIANGLES",
    "GOURAUD_RECTANGLES"};

// Indexed by the distortion value in the same way. The last name also serves as the fallback in
// both directions, so it has to stay last.
constexpr std::array<std::string_view, 4> cnDistortionNames = {"WAVE", "SWIRL", "WAVE_SWIRL", "SWIRL_WAVE"};

}  // namespace

std::string_view gradient_kind_name(uint8_t kind) {
  // A kind of 15 or more is named "NONE", so a number outside the table comes back as 0 after
  // writing and reading.
  return kind < cnKindNames.size() ? cnKindNames[kind] : cnKindNames[0];
}

// The match is exact, including case. An unknown name gives 0, the same answer as "NONE", so a
// caller cannot tell the two apart.
uint8_t gradient_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < cnKindNames.size(); ++i)
    if (cnKindNames[i] == name) return uint8_t(i);
  return 0;
}

// GRADIENT_PAD and unknown values are both called "NONE", which gradient_pattern_from_name turns
// back into GRADIENT_PAD.
std::string_view gradient_pattern_name(uint8_t pattern) {
  switch (pattern) {
    case GRADIENT_REPEAT: return "REPEAT";
    case GRADIENT_REFLECT: return "REFLECT";
    default: return "NONE";
  }
}

uint8_t gradient_pattern_from_name(std::string_view name) {
  if (name == "REPEAT") return GRADIENT_REPEAT;
  if (name == "REFLECT") return GRADIENT_REFLECT;
  return GRADIENT_PAD;
}

// Values past the table take the name of the swirl-then-wave kind, in step with the default branch
// of ApplyDistortion, which draws them that way.
std::string_view gradient_distortion_name(uint8_t distortion) {
  return distortion < cnDistortionNames.size() ? cnDistortionNames[distortion] : cnDistortionNames[3];
}

uint8_t gradient_distortion_from_name(std::string_view name) {
  // Just the first three names are searched; "SWIRL_WAVE" and unknown names share the return
  // below. A name added to the table needs this bound changed too.
  for (size_t i = 0; i < 3; ++i)
    if (cnDistortionNames[i] == name) return uint8_t(i);
  return GRADIENT_DIST_SWIRL_WAVE;
}

// ---- colour stops ----

namespace {

// A stop's keys in its entry "~{color_stop <offs=...;color=...>}"; the hit test is the
// view's and stays with its stop.
constexpr tRecordField<rColorEntry> cnStopFields[] = {
    field_decimals<&rColorEntry::offs, 6>("offs="),
    field_color<&rColorEntry::color>(";color="),
};

}  // namespace

// The stop owns its hit test through a bare pointer, so that pointer must never be shared between
// two stops.
rColorEntry::~rColorEntry() { delete hit; }

// Goes through the field table, which lists offset and colour alone. The target therefore keeps
// its own hit test, and the two destructors never delete the same one.
rColorEntry& rColorEntry::operator=(const rColorEntry& source) {
  record_copy(*this, source, cnStopFields);
  return *this;
}

// Returns the new stop so that the caller can go on filling it, or null when Add gives none;
// callers test for that.
rColorEntry* cColorEntries::AddStop(double offs, uint32_t color) {
  rColorEntry* entry = Add();
  if (entry) {
    entry->offs = offs;
    entry->color = color;
  }
  return entry;
}

// All or nothing: one stop that cannot be added drops the whole partial copy. Null comes back both
// for a null list and for a failure, so a caller who must tell them apart looks at its source as
// well, as AddSet does.
std::unique_ptr<cColorEntries> color_entries_copy(const cColorEntries* list) {
  if (!list) return nullptr;
  auto copy = std::make_unique<cColorEntries>();
  for (int32_t i = 1; i <= list->Count(); ++i) {
    const rColorEntry* entry = list->At(i);
    if (!copy->AddStop(entry->offs, entry->color)) return nullptr;
  }
  return copy;
}

// Two null lists are equal, but a null list and an empty one are not. Stops are compared by
// position, so the same stops in another order count as different.
bool color_entries_equal(const cColorEntries* a, const cColorEntries* b) {
  if (!a || !b) return a == b;
  if (a->Count() != b->Count()) return false;
  for (int32_t i = 1; i <= a->Count(); ++i)
    if (!record_equal(*a->At(i), *b->At(i), cnStopFields)) return false;
  return true;
}

// ---- the record ----

rGradient::rGradient() = default;
rGradient::~rGradient() = default;

std::unique_ptr<rGradient> rGradient::Create() { return std::make_unique<rGradient>(); }

void rGradient::FreeParts() {
  // The file name goes along with the bitmap, so RendererGradient has nothing to load the image
  // from until a new name is set.
  bmpfn.clear();
  bmpfn.shrink_to_fit();
  stops.reset();
  renderer_cache.reset();
  bitmap_cache.reset();
}

namespace {

// The stop list is an owned part: a copy has its own, two lists compare stop by stop.
struct rStopsKind {
  // The target's previous list is released, and a null source leaves the target null, so copying a
  // gradient without stops also removes stops the target had.
  static void Copy(std::unique_ptr<cColorEntries>& target, const std::unique_ptr<cColorEntries>& source) {
    target = color_entries_copy(source.get());
  }
  static bool Equal(const std::unique_ptr<cColorEntries>& a, const std::unique_ptr<cColorEntries>& b) {
    return color_entries_equal(a.get(), b.get());
  }
};

// Every value a gradient keeps: the keys of its block in their written order, then its
// stops and the running steps of its animation, which copies keep and comparisons see but
// the block does not hold. refn is set by the element model just before it writes, so two
// gradients that differ only there are the same.
constexpr tRecordField<rGradient> cnGradientFields[] = {
    field_named<&rGradient::kind, gradient_kind_name, gradient_kind_from_name>("kind="),
    field_flag<&rGradient::used>(";used="),
    field_named<&rGradient::patt, gradient_pattern_name, gradient_pattern_from_name>(";patt="),
    field_flag<&rGradient::fitto>(";fitto="),
    field_flag<&rGradient::tieto>(";tieto="),
    field_flag<&rGradient::flips>(";flips="),
    field_integer<&rGradient::alpha>(";alpha="),
    field_integer<&rGradient::steps>(";steps="),
    field_decimals<&rGradient::d1, 2>(";d1="),
    field_decimals<&rGradient::d2, 2>(";d2="),
    field_decimals<&rGradient::fx, 2>(";fx="),
    field_decimals<&rGradient::fy, 2>(";fy="),
    field_color<&rGradient::c1>(";c1="),
    field_color<&rGradient::c2>(";c2="),
    field_decimals<&rGradient::ofsx, 2>(";ofsx="),
    field_decimals<&rGradient::ofsy, 2>(";ofsy="),
    field_decimals<&rGradient::skwx, 2>(";skwx="),
    field_decimals<&rGradient::skwy, 2>(";skwy="),
    field_decimals<&rGradient::szdx, 2>(";szdx="),
    field_decimals<&rGradient::szdy, 2>(";szdy="),
    field_decimals<&rGradient::rang, 2>(";rang="),
    field_text<&rGradient::bmpfn>(";bmpfn="),
    field_flag<&rGradient::duse>(";duse="),
    field_named<&rGradient::dist, gradient_distortion_name, gradient_distortion_from_name>(";dist="),
    field_decimals<&rGradient::dscx, 2>(";dscx="),
    field_decimals<&rGradient::dscy, 2>(";dscy="),
    field_integer<&rGradient::dsms>(";dsms="),
    field_decimals<&rGradient::dspe, 4>(";dspe="),
    field_decimals<&rGradient::dipe, 4>(";dipe="),
    field_decimals<&rGradient::dsam, 4>(";dsam="),
    field_decimals<&rGradient::diam, 4>(";diam="),
    field_decimals<&rGradient::dsph, 4>(";dsph="),
    field_decimals<&rGradient::diph, 4>(";diph="),
    field_flag<&rGradient::dxpe>(";dxpe="),
    field_flag<&rGradient::dxam>(";dxam="),
    field_flag<&rGradient::dxph>(";dxph="),
    field_flag<&rGradient::stoo>(";stoo="),
    field_integer<&rGradient::maxs>(";maxs="),
    field_integer<&rGradient::refn>(";refn=").NotCompared(),
    field_unkeyed<&rGradient::stops, rStopsKind>(),
    field_unkeyed<&rGradient::step_period>(),
    field_unkeyed<&rGradient::step_amplitude>(),
    field_unkeyed<&rGradient::step_phase>(),
};

}  // namespace

uint32_t rGradient::LightestColor() const {
  // Each stop as it shows over white, at the gradient's own alpha too.
  const auto over_white = [this](uint32_t argb) {
    // The two opacities multiply. Opaque black at a gradient alpha of 128 gives a = 128/255, and
    // each channel becomes 0 + 255 * (1 - 128/255) = 127, a mid grey. The clamp is needed because
    // alpha can hold any integer.
    const double a = double((argb >> 24) & 0xFFu) / 255.0 * std::clamp(alpha, 0, 255) / 255.0;
    // The mask lets callers pass a shifted colour with higher channels still in it; just the low
    // byte counts.
    const auto mix = [a](uint32_t channel) { return uint8_t(std::lround(double(channel & 0xFFu) * a + 255.0 * (1 - a))); };
    return color_rgb(mix(argb >> 16), mix(argb >> 8), mix(argb));
  };
  uint32_t lightest = over_white(c1);
  // The comparison is strict, so of two equally light colours the one taken first is kept,
  // starting from c1.
  const auto take = [&](uint32_t argb) {
    const uint32_t shown = over_white(argb);
    if (color_luminance(shown) > color_luminance(lightest)) lightest = shown;
  };
  take(c2);
  if (stops)
    for (int32_t i = 0; i < stops->Count(); ++i)
      if (const rColorEntry* stop = stops->At(i)) take(stop->color);
  return lightest;
}

// The caller owns the returned pointer and has to delete it. The caches are not in the field
// table, so the copy builds its own renderer gradient when first asked.
rGradient* rGradient::Clone() const {
  auto copy = std::make_unique<rGradient>();
  record_copy(*copy, *this, cnGradientFields);
  // Not a value of the gradient but a limit on where it came from: a copy of a gradient
  // read from a tool document must not load files either.
  copy->file_loading = file_loading;
  return copy.release();
}

// A null gradient equals nothing. The caches and file_loading are outside the field table, so they
// do not affect the answer.
bool rGradient::Equals(const rGradient* other) const {
  return other && record_equal(*this, *other, cnGradientFields);
}

bool rGradient::Take(rGradient* source) {
  // Without a source the values stay as they are; just the cached renderer gradient is dropped.
  if (!source) {
    renderer_cache.reset();
    return false;
  }
  if (source == this) return true;
  // Stops and bitmap are moved out before the record copy, which then finds a null list in the
  // source and duplicates nothing. Afterwards the source has neither, though its plain values and
  // file name remain.
  std::unique_ptr<cColorEntries> moved_stops = std::move(source->stops);
  std::unique_ptr<cBitmap, rBitmapRelease> moved_bitmap = std::move(source->bitmap_cache);
  record_copy(*this, *source, cnGradientFields);
  stops = std::move(moved_stops);
  bitmap_cache = std::move(moved_bitmap);
  renderer_cache.reset();
  // The source's renderer gradient may have been given the bitmap that now belongs to this record,
  // so it must not be used again.
  source->renderer_cache.reset();
  return true;
}

// ---- the randomizer's history ----

rStopsDef& rStopsDef::operator=(const rStopsDef& source) {
  if (this == &source) return *this;
  c1 = source.c1;
  c2 = source.c2;
  stops = color_entries_copy(source.stops.get());
  return *this;
}

rStopsDef* cStopsDefs::AddSet(uint32_t c1, uint32_t c2, const cColorEntries* stops) {
  // Copied before Add, so a failed copy leaves no half-filled set in the history. The test below
  // tells a failure from a caller that passed no stops.
  std::unique_ptr<cColorEntries> copy = color_entries_copy(stops);
  if (stops && !copy) return nullptr;
  rStopsDef* set = Add();
  if (set) {
    set->c1 = c1;
    set->c2 = c2;
    set->stops = std::move(copy);
  }
  return set;
}

// ---- the renderer gradient ----

namespace {

// Null means there is nothing to draw with, and RendererGradient passes that on. Apart from
// GRADIENT_BITMAP, each class returned here has to be a cGradientColorRamp, because
// RendererGradient casts to it unchecked.
std::unique_ptr<cGradient> new_renderer_gradient(const rGradient& g) {
  switch (g.kind) {
    case GRADIENT_LINEAR_X: return std::make_unique<cGradientLinearX>();
    case GRADIENT_LINEAR_Y: return std::make_unique<cGradientLinearY>();
    case GRADIENT_RADIAL: return std::make_unique<cGradientRadial>();
    case GRADIENT_CONIC: return std::make_unique<cGradientConic>();
    case GRADIENT_CONIC_ANGLE: return std::make_unique<cGradientConicAngle>();
    case GRADIENT_DIAMOND: return std::make_unique<cGradientDiamond>();
    case GRADIENT_XY: return std::make_unique<cGradientXY>();
    case GRADIENT_XY_SQRT: return std::make_unique<cGradientSqrtXY>();
    // This kind takes values from the record at construction; the others get theirs through the
    // setters in RendererGradient.
    case GRADIENT_RADIAL_FOCUS: return std::make_unique<cGradientRadialFocus>(g.d2, g.fx, g.fy, 1);
    case GRADIENT_AUTO_CONTOUR: return std::make_unique<cGradientAutoContour>();
    case GRADIENT_BITMAP: return std::make_unique<cGradientBitmap>();
    default: return nullptr;  // NONE, CONTOUR, the Gouraud kinds and unknown values
  }
}

// Where a stop is drawn: clamped into 0..1 (not a number counts as 0), turned round with
// flips.
double stop_offset(double t, bool flips) {
  // Tested first because std::clamp returns not-a-number unchanged. With flips, 0.25 becomes 0.75,
  // and 1.7 is clamped to 1 and then becomes 0.
  if (std::isnan(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  return flips ? 1 - t : t;
}

}  // namespace

// Builds the gradient on first use and keeps it. Nothing here notices a later change to a field,
// so code that edits one calls DropRenderer afterwards. The record owns the result, and the
// pointer ends with the cache. A failed build is not cached, so the next call tries again.
cGradient* rGradient::RendererGradient() {
  if (renderer_cache) return renderer_cache.get();
  std::unique_ptr<cGradient> gradient = new_renderer_gradient(*this);
  if (!gradient) return nullptr;
  gradient->SetFitTo(fitto != 0);
  gradient->SetTieTo(tieto != 0);
  // Documents may hold any number: the opacity is a byte and the table has at least two
  // colours.
  gradient->SetAlpha(uint8_t(std::clamp(alpha, 0, 255)));
  gradient->SetPattern(patt);
  gradient->SetD1(d1);
  gradient->SetD2(d2);
  // The maximum is taken before the cast: a negative count would otherwise turn into a huge
  // unsigned one.
  gradient->SetColorCount(uint32_t(std::max(steps, 2)));
  // szdx and szdy are changes in size relative to 2500: 0 gives a factor of 1, 2500 gives 2 and
  // -1250 gives 0.5. The order of scale, skew, rotation and shift is part of the result, so keep
  // it.
  gradient->Scale((2500 + szdx) / 2500, (2500 + szdy) / 2500);
  gradient->Skew(skwx, skwy);
  gradient->Rotate(rang);
  gradient->Translate(ofsx, ofsy);
  if (kind == GRADIENT_BITMAP) {
    // A bitmap already held, for instance one handed over by Take, is used without touching the
    // file, even where file_loading is off.
    if (!bitmap_cache && file_loading && !bmpfn.empty()) bitmap_cache = bitmap_load_file(bmpfn);
    auto* image = static_cast<cGradientBitmap*>(gradient.get());
    if (!bitmap_cache || !image->SetBitmap(bitmap_cache.get(), patt)) return nullptr;
  } else {
    auto* ramp = static_cast<cGradientColorRamp*>(gradient.get());
    const bool flipped = flips != 0;
    // c1 and c2 are the ends at 0 and 1, and the listed stops go between them. With flips every
    // offset is mirrored: c1 lands at 1, c2 at 0 and a stop at 0.3 at 0.7.
    ramp->AddStopARGB(stop_offset(0, flipped), c1);
    if (stops)
      for (int32_t i = 1; i <= stops->Count(); ++i) {
        const rColorEntry* stop = stops->At(i);
        ramp->AddStopARGB(stop_offset(stop->offs, flipped), stop->color);
      }
    ramp->AddStopARGB(stop_offset(1, flipped), c2);
  }
  renderer_cache = std::move(gradient);
  return renderer_cache.get();
}

void rGradient::DropRenderer() { renderer_cache.reset(); }

// ---- on a drawing context ----

void rGradient::SetFill(cRendererSurface& surface) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return;
  // The renderer gradient is cached and shared by all uses, so a box left by SetTextFillInBox has
  // to be switched off here.
  gradient->SetBounds(false, 0, 0, 0, 0);
  fill_set = true;
  surface.RestoreFill();
  surface.SetFillGradient(gradient);
  ApplyDistortion(surface);
}

// Leaves the bounds last given to the cached gradient in force, and clears the surface's
// distortion before adding its own. False means the surface was not touched.
bool rGradient::SetFillKeepBox(cRendererSurface& surface) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return false;
  surface.ResetDistortion();
  fill_set = true;
  surface.RestoreFill();
  surface.SetFillGradient(gradient);
  ApplyDistortion(surface);
  return true;
}

// On false the surface is unchanged, so the caller can still draw with another pen.
bool rGradient::SetPen(cRendererSurface& surface) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return false;
  gradient->SetBounds(false, 0, 0, 0, 0);
  pen_set = true;
  surface.ForceSolidLine();
  surface.RestorePen();
  surface.SetPenGradient(gradient);
  ApplyDistortion(surface);
  surface.SetPenDistortion(true);
  return true;
}

bool rGradient::SetPenKeepBox(cRendererSurface& surface) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return false;
  surface.ResetDistortion();
  pen_set = true;
  surface.ForceSolidLine();
  surface.RestorePen();
  surface.SetPenGradient(gradient);
  ApplyDistortion(surface);
  surface.SetPenDistortion(true);
  return true;
}

bool rGradient::SetTextFill(cRendererSurface& surface) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return false;
  gradient->SetBounds(false, 0, 0, 0, 0);
  SetTextFillOn(surface, *gradient);
  return true;
}

bool rGradient::SetTextFillInBox(cRendererSurface& surface, double x, double y, double width, double height) {
  cGradient* gradient = RendererGradient();
  if (!gradient) return false;
  // The box stays on the cached gradient until another call sets the bounds; the KeepBox methods
  // would draw with it.
  gradient->SetBounds(true, x, y, width, height);
  SetTextFillOn(surface, *gradient);
  return true;
}

void rGradient::SetTextFillOn(cRendererSurface& surface, cGradient& gradient) {
  text_fill_set = true;
  // Read before NoPen, which would hide the answer. Unset uses it to bring the pen back, so call
  // Unset before setting the next text fill, or the pen is recorded as off.
  pen_was_on = surface.HasPen();
  surface.SetTextMode(TEXT_FULL);
  surface.NoPen();
  surface.RestoreFill();
  surface.SetFillGradient(&gradient);
  ApplyDistortion(surface);
}

void rGradient::ApplyDistortion(cRendererSurface& surface) const {
  // With the distortion off, whatever the surface already has stays as it is.
  if (!duse) return;
  switch (dist) {
    case GRADIENT_DIST_WAVE: surface.AddWave(); break;
    case GRADIENT_DIST_SWIRL: surface.AddSwirl(); break;
    case GRADIENT_DIST_WAVE_SWIRL:
      surface.AddWave();
      surface.AddSwirl();
      break;
    // Takes the swirl-then-wave kind and any unknown value. It differs from the case above just in
    // the order of the two calls.
    default:
      surface.AddSwirl();
      surface.AddWave();
      break;
  }
  surface.SetDistortionCenter(dscx, dscy);
  surface.SetDistortionPeriod(dspe);
  surface.SetDistortionAmplitude(dsam);
  surface.SetDistortionPhase(dsph);
}

// Call this before DropRenderer, Take or Read. It recognises its gradient on the surface by the
// cached pointer; once the cache is gone it cannot, and the surface would keep the old one.
void rGradient::Unset(cRendererSurface& surface) {
  cGradient* gradient = renderer_cache.get();
  // A fill that someone else has set since then is left alone.
  if ((fill_set || text_fill_set) && gradient && surface.GetFillGradient() == gradient) {
    surface.ResetFillGradient();
    surface.SetSolidFill();
  }
  if (pen_set && gradient && surface.State().penGradient == gradient) surface.ResetPenGradient();
  pen_set = false;
  fill_set = false;
  if (text_fill_set) {
    if (pen_was_on) surface.RestorePen();
    text_fill_set = false;
  }
  surface.SetTextMode(TEXT_FLAT);
  surface.ResetDistortion();
}

// ---- the block ----

void rGradient::Write(cWriteFlow& flow, std::string_view indentation, std::string_view name,
                      std::string_view extra) const {
  std::string line(indentation);
  line += "~[gradient";
  // With an indentation of two spaces and the name "fill", the line starts "  ~[gradient@fill <";
  // without a name the "@" goes too.
  if (!name.empty()) {
    line += '@';
    line += name;
  }
  line += " <";
  // Goes straight before "kind=", the one key without a leading ";", so text passed in extra has
  // to bring its own separator at the end.
  line += extra;
  record_write_keys(*this, cnGradientFields, line);
  line += ">]";
  flow.WriteLine(line);
  if (stops)
    for (int32_t i = 1; i <= stops->Count(); ++i) {
      std::string text(indentation);
      text += "  ~{color_stop <";
      record_write_keys(*stops->At(i), cnStopFields, text);
      text += ">}";
      flow.WriteLine(text);
    }
  std::string close(indentation);
  close += "~]";
  flow.WriteLine(close);
}

namespace {

bool is_color_stop(const rTCToken* token) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "color_stop", "", nullptr);
}

}  // namespace

bool rGradient::Read(const rTCToken*& cursor, std::string_view name) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "gradient", name, &match)) return false;
  record_read_properties(*this, cnGradientFields, tblocks_token_properties(cursor));
  // Stops in the block replace the old ones rather than adding to them.
  if (stops) stops->Clear();
  while (cursor && !tblocks_closes(cursor, &match)) {
    // Moves on before testing, which skips the opening token and leaves the cursor on the closing
    // one, or null if the tokens run out. Stops over the limit are still walked past, so the
    // cursor ends in the same place.
    cursor = cursor->next;
    if (!is_color_stop(cursor)) continue;
    // A shared file may list any number of stops; beyond the bound they only cost time.
    if (stops && stops->Count() >= cnGradientMaxStops) continue;
    // Made at the first stop found, so a block without stops leaves a null list null.
    if (!stops) stops = std::make_unique<cColorEntries>();
    rColorEntry* stop = stops->AddStop(0, 0);
    if (stop) record_read_properties(*stop, cnStopFields, tblocks_token_properties(cursor));
  }
  // The cached renderer gradient was built from the values before the read.
  renderer_cache.reset();
  return true;
}

// ---- gradient documents ----

std::string gradient_document_text(const rGradient& g) {
  rDate date{};
  rTime time{};
  // The header carries the current time, so two texts of the same gradient can differ; compare
  // gradients with Equals instead.
  datetime_now(date, time);
  cWriteFlow flow;
  flow.Rewrite();
  zodizero_write_publisher_header(flow, "Quellon Graphics Technology - Quellon Gradient", date, time);
  zodizero_write_section_start(flow, "quellon", "gradient");
  g.Write(flow, "  ", "", "");
  flow.WriteLine("");
  zodizero_write_section_end(flow);
  // The flow serves as a buffer: its byte count sizes the string, then it is set back to the start
  // and read out.
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && flow.Seek(0)) flow.Read(text.data(), int32_t(text.size()));
  return text;
}

bool gradient_document_write(std::string_view file_name, const rGradient* g) {
  if (!g) return false;
  try {
    // Never over the old file in place: a full disk would leave the user with neither.
    return file_write_whole(file_name, gradient_document_text(*g));
  } catch (const std::exception&) {
    return false;
  }
}

bool gradient_document_read_bytes(std::string_view bytes, rGradient* g) {
  // The size is checked before any parsing. After that g is filled in place, so a failure midway
  // can leave it partly changed; a caller that needs the old values reads into another gradient
  // first.
  if (!g || int64_t(bytes.size()) > cnGradientDocumentMaxBytes) return false;
  try {
    // The first block without class; the walk stops there.
    return tblocks_walk_section(bytes, "quellon", "gradient", [g](const rTCToken* token) {
      const rTCToken* cursor = token;
      // Read's answer is turned round: true for a block it took becomes false, which ends the
      // walk.
      return !g->Read(cursor, "");
    });
  } catch (const std::exception&) {
    return false;
  }
}

bool gradient_document_read(std::string_view file_name, rGradient* g) {
  if (!g) return false;
  std::string bytes;
  // The same limit is given to the file read, so an oversized file fails before it reaches the
  // parser.
  if (!file_read_whole(file_name, bytes, cnGradientDocumentMaxBytes)) return false;
  return gradient_document_read_bytes(bytes, g);
}

// ---- distortion animation ----

void gradient_animation_step(double& value, double& running, double step, double limit) {
  // The running step has the size of step and carries the direction. When the sizes differ, at the
  // start or after step was changed, the new size is taken and the direction kept: running -0.5
  // with step 0.2 becomes -0.2.
  if (!float_equal(std::fabs(running), std::fabs(step))) {
    const bool opposite = running != 0 && (running < 0) != (step < 0);
    running = opposite ? -step : step;
  }
  // The value may pass the limit by up to a step before it turns: with limit 1, 0.95 + 0.1 gives
  // 1.05, the step becomes -0.1, and the next call returns to 0.95.
  value += running;
  if (value < -limit || value > limit) running = -running;
}

// Takes copies, so ticking leaves the gradient itself unchanged. A null gradient keeps the state
// already loaded.
void rGradientAnimation::Load(const rGradient* g) {
  if (!g) return;
  on = g->duse != 0;
  interval = g->dsms;
  period = g->dspe;
  periodStep = g->dipe;
  amplitude = g->dsam;
  amplitudeStep = g->diam;
  phase = g->dsph;
  phaseStep = g->diph;
  animPeriod = g->dxpe != 0;
  animAmplitude = g->dxam != 0;
  animPhase = g->dxph != 0;
  // The running steps come along so that the movement goes on in the direction it had.
  runPeriod = g->step_period;
  runAmplitude = g->step_amplitude;
  runPhase = g->step_phase;
  lastTick = 0;
}

void rGradientAnimation::Tick(double now) {
  // With an interval of 40 and a last tick at 1000, a call at 1030 does nothing and one at 1045
  // steps once. The next interval counts from 1045, so late calls are not made up for.
  if (!on || now - lastTick < interval) return;
  lastTick = now;
  if (animPeriod) gradient_animation_step(period, runPeriod, periodStep, cnAnimPeriodLimit);
  if (animAmplitude) gradient_animation_step(amplitude, runAmplitude, amplitudeStep, cnAnimAmplitudeLimit);
  if (animPhase) gradient_animation_step(phase, runPhase, phaseStep, cnAnimPhaseLimit);
}

// Sets just the three moving values. The wave or swirl and its centre come from the gradient's
// ApplyDistortion, so set the gradient on the surface first, or these values are overwritten.
void rGradientAnimation::Apply(cRendererSurface& surface) const {
  if (!on) return;
  surface.SetDistortionPeriod(period);
  surface.SetDistortionAmplitude(amplitude);
  surface.SetDistortionPhase(phase);
}
