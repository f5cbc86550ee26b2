// The gradient record: defaults, copies, the renderer gradient it builds, how it goes on a
// drawing context, and its block in documents.
#include "elements/model/com_gradient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- name tables ----

namespace {

constexpr std::array<std::string_view, 15> cnKindNames = {
    "NONE",    "LINEAR_X", "LINEAR_Y",     "RADIAL",  "CONIC",        "CONIC_ANGLE",       "DIAMOND",
    "XY",      "XY_SQRT",  "RADIAL_FOCUS", "CONTOUR", "AUTO_CONTOUR", "BITMAP", "GOURAUD_TRIANGLES",
    "GOURAUD_RECTANGLES"};

constexpr std::array<std::string_view, 4> cnDistortionNames = {"WAVE", "SWIRL", "WAVE_SWIRL", "SWIRL_WAVE"};

}  // namespace

std::string_view gradient_kind_name(uint8_t kind) {
  return kind < cnKindNames.size() ? cnKindNames[kind] : cnKindNames[0];
}

uint8_t gradient_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < cnKindNames.size(); ++i)
    if (cnKindNames[i] == name) return uint8_t(i);
  return 0;
}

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

std::string_view gradient_distortion_name(uint8_t distortion) {
  return distortion < cnDistortionNames.size() ? cnDistortionNames[distortion] : cnDistortionNames[3];
}

uint8_t gradient_distortion_from_name(std::string_view name) {
  for (size_t i = 0; i < 3; ++i)
    if (cnDistortionNames[i] == name) return uint8_t(i);
  return GRADIENT_DIST_SWIRL_WAVE;
}

// ---- colour stops ----

rColorEntry::~rColorEntry() { delete hit; }

rColorEntry& rColorEntry::operator=(const rColorEntry& source) {
  offs = source.offs;
  color = source.color;
  return *this;
}

rColorEntry* cColorEntries::AddStop(double offs, uint32_t color) {
  rColorEntry* entry = Add();
  if (entry) {
    entry->offs = offs;
    entry->color = color;
  }
  return entry;
}

std::unique_ptr<cColorEntries> color_entries_copy(const cColorEntries* list) {
  if (!list) return nullptr;
  auto copy = std::make_unique<cColorEntries>();
  for (int32_t i = 1; i <= list->Count(); ++i) {
    const rColorEntry* entry = list->At(i);
    if (!copy->AddStop(entry->offs, entry->color)) return nullptr;
  }
  return copy;
}

// ---- the record ----

rGradient::rGradient() = default;
rGradient::~rGradient() = default;

std::unique_ptr<rGradient> rGradient::Create() { return std::make_unique<rGradient>(); }

void rGradient::FreeParts() {
  bmpfn.clear();
  bmpfn.shrink_to_fit();
  stops.reset();
  renderer_cache.reset();
  bitmap_cache.reset();
}

rGradient* rGradient::Clone() const {
  auto copy = std::make_unique<rGradient>();
  copy->used = used;
  copy->kind = kind;
  copy->patt = patt;
  copy->fitto = fitto;
  copy->tieto = tieto;
  copy->flips = flips;
  copy->alpha = alpha;
  copy->steps = steps;
  copy->d1 = d1;
  copy->d2 = d2;
  copy->fx = fx;
  copy->fy = fy;
  copy->c1 = c1;
  copy->c2 = c2;
  copy->ofsx = ofsx;
  copy->ofsy = ofsy;
  copy->skwx = skwx;
  copy->skwy = skwy;
  copy->szdx = szdx;
  copy->szdy = szdy;
  copy->rang = rang;
  copy->bmpfn = bmpfn;
  copy->stops = color_entries_copy(stops.get());
  copy->duse = duse;
  copy->dist = dist;
  copy->dscx = dscx;
  copy->dscy = dscy;
  copy->dsms = dsms;
  copy->dspe = dspe;
  copy->dipe = dipe;
  copy->dsam = dsam;
  copy->diam = diam;
  copy->dsph = dsph;
  copy->diph = diph;
  copy->dxpe = dxpe;
  copy->dxam = dxam;
  copy->dxph = dxph;
  copy->stoo = stoo;
  copy->maxs = maxs;
  copy->refn = refn;
  copy->step_period = step_period;
  copy->step_amplitude = step_amplitude;
  copy->step_phase = step_phase;
  copy->file_loading = file_loading;
  return copy.release();
}

// ---- the renderer gradient ----

namespace {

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
    case GRADIENT_RADIAL_FOCUS: return std::make_unique<cGradientRadialFocus>(g.d2, g.fx, g.fy, 1);
    case GRADIENT_AUTO_CONTOUR: return std::make_unique<cGradientAutoContour>();
    case GRADIENT_BITMAP: return std::make_unique<cGradientBitmap>();
    default: return nullptr;  // NONE, CONTOUR, the Gouraud kinds and unknown values
  }
}

// Where a stop is drawn: clamped into 0..1 (not a number counts as 0), turned round with
// flips.
double stop_offset(double t, bool flips) {
  if (std::isnan(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  return flips ? 1 - t : t;
}

}  // namespace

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
  gradient->SetColorCount(uint32_t(std::max(steps, 2)));
  gradient->Scale((2500 + szdx) / 2500, (2500 + szdy) / 2500);
  gradient->Skew(skwx, skwy);
  gradient->Rotate(rang);
  gradient->Translate(ofsx, ofsy);
  if (kind == GRADIENT_BITMAP) {
    if (!bitmap_cache && file_loading && !bmpfn.empty()) bitmap_cache = bitmap_load_file(bmpfn);
    auto* image = static_cast<cGradientBitmap*>(gradient.get());
    if (!bitmap_cache || !image->SetBitmap(bitmap_cache.get(), patt)) return nullptr;
  } else {
    auto* ramp = static_cast<cGradientColorRamp*>(gradient.get());
    const bool flipped = flips != 0;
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
  gradient->SetBounds(false, 0, 0, 0, 0);
  fill_set = true;
  surface.RestoreFill();
  surface.SetFillGradient(gradient);
  ApplyDistortion(surface);
}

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

void rGradient::ApplyDistortion(cRendererSurface& surface) const {
  if (!duse) return;
  switch (dist) {
    case GRADIENT_DIST_WAVE: surface.AddWave(); break;
    case GRADIENT_DIST_SWIRL: surface.AddSwirl(); break;
    case GRADIENT_DIST_WAVE_SWIRL:
      surface.AddWave();
      surface.AddSwirl();
      break;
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

void rGradient::Unset(cRendererSurface& surface) {
  cGradient* gradient = renderer_cache.get();
  if (fill_set && gradient && surface.GetFillGradient() == gradient) {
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

namespace {

std::string decimals(int32_t count, double value) { return float_to_text(count, 0, 0, value); }

}  // namespace

void rGradient::Write(cWriteFlow& flow, std::string_view indentation, std::string_view name,
                      std::string_view extra) const {
  std::string line(indentation);
  line += "~[gradient";
  if (!name.empty()) {
    line += '@';
    line += name;
  }
  line += " <";
  line += extra;
  line += "kind=";
  line += gradient_kind_name(kind);
  line += ";used=" + yes_no(used);
  line += ";patt=";
  line += gradient_pattern_name(patt);
  line += ";fitto=" + yes_no(fitto);
  line += ";tieto=" + yes_no(tieto);
  line += ";flips=" + yes_no(flips);
  line += ";alpha=" + std::to_string(alpha);
  line += ";steps=" + std::to_string(steps);
  line += ";d1=" + decimals(2, d1);
  line += ";d2=" + decimals(2, d2);
  line += ";fx=" + decimals(2, fx);
  line += ";fy=" + decimals(2, fy);
  line += ";c1=" + color_to_text(c1);
  line += ";c2=" + color_to_text(c2);
  line += ";ofsx=" + decimals(2, ofsx);
  line += ";ofsy=" + decimals(2, ofsy);
  line += ";skwx=" + decimals(2, skwx);
  line += ";skwy=" + decimals(2, skwy);
  line += ";szdx=" + decimals(2, szdx);
  line += ";szdy=" + decimals(2, szdy);
  line += ";rang=" + decimals(2, rang);
  line += ";bmpfn=" + zodizero_quoted(bmpfn);
  line += ";duse=" + yes_no(duse);
  line += ";dist=";
  line += gradient_distortion_name(dist);
  line += ";dscx=" + decimals(2, dscx);
  line += ";dscy=" + decimals(2, dscy);
  line += ";dsms=" + std::to_string(dsms);
  line += ";dspe=" + decimals(4, dspe);
  line += ";dipe=" + decimals(4, dipe);
  line += ";dsam=" + decimals(4, dsam);
  line += ";diam=" + decimals(4, diam);
  line += ";dsph=" + decimals(4, dsph);
  line += ";diph=" + decimals(4, diph);
  line += ";dxpe=" + yes_no(dxpe);
  line += ";dxam=" + yes_no(dxam);
  line += ";dxph=" + yes_no(dxph);
  line += ";stoo=" + yes_no(stoo);
  line += ";maxs=" + std::to_string(maxs);
  line += ";refn=" + std::to_string(refn);
  line += ">]";
  flow.WriteLine(line);
  if (stops)
    for (int32_t i = 1; i <= stops->Count(); ++i) {
      const rColorEntry* stop = stops->At(i);
      std::string text(indentation);
      text += "  ~{color_stop <offs=" + decimals(6, stop->offs) + ";color=" + color_to_text(stop->color) + ">}";
      flow.WriteLine(text);
    }
  std::string close(indentation);
  close += "~]";
  flow.WriteLine(close);
}

namespace {

enum class eKey : uint8_t { Flag, Int, Double, Color, Kind, Pattern, Distortion, Text };

// The keys of the block with their fields. Offsets into the record would hide the types;
// a setter per key keeps them visible and checked.
struct rGradientKey {
  std::string_view name;
  eKey type;
  uint8_t rGradient::* flag = nullptr;
  int32_t rGradient::* integer = nullptr;
  double rGradient::* number = nullptr;
  uint32_t rGradient::* color = nullptr;
};

constexpr rGradientKey flag_key(std::string_view name, uint8_t rGradient::* field) {
  return {name, eKey::Flag, field, nullptr, nullptr, nullptr};
}
constexpr rGradientKey int_key(std::string_view name, int32_t rGradient::* field) {
  return {name, eKey::Int, nullptr, field, nullptr, nullptr};
}
constexpr rGradientKey double_key(std::string_view name, double rGradient::* field) {
  return {name, eKey::Double, nullptr, nullptr, field, nullptr};
}
constexpr rGradientKey color_key(std::string_view name, uint32_t rGradient::* field) {
  return {name, eKey::Color, nullptr, nullptr, nullptr, field};
}

const rGradientKey cnGradientKeys[] = {
    {"kind", eKey::Kind},           flag_key("used", &rGradient::used),
    {"patt", eKey::Pattern},        flag_key("fitto", &rGradient::fitto),
    flag_key("tieto", &rGradient::tieto), flag_key("flips", &rGradient::flips),
    int_key("alpha", &rGradient::alpha), int_key("steps", &rGradient::steps),
    double_key("d1", &rGradient::d1), double_key("d2", &rGradient::d2),
    double_key("fx", &rGradient::fx), double_key("fy", &rGradient::fy),
    color_key("c1", &rGradient::c1), color_key("c2", &rGradient::c2),
    double_key("ofsx", &rGradient::ofsx), double_key("ofsy", &rGradient::ofsy),
    double_key("skwx", &rGradient::skwx), double_key("skwy", &rGradient::skwy),
    double_key("szdx", &rGradient::szdx), double_key("szdy", &rGradient::szdy),
    double_key("rang", &rGradient::rang), {"bmpfn", eKey::Text},
    flag_key("duse", &rGradient::duse), {"dist", eKey::Distortion},
    double_key("dscx", &rGradient::dscx), double_key("dscy", &rGradient::dscy),
    int_key("dsms", &rGradient::dsms), double_key("dspe", &rGradient::dspe),
    double_key("dipe", &rGradient::dipe), double_key("dsam", &rGradient::dsam),
    double_key("diam", &rGradient::diam), double_key("dsph", &rGradient::dsph),
    double_key("diph", &rGradient::diph), flag_key("dxpe", &rGradient::dxpe),
    flag_key("dxam", &rGradient::dxam), flag_key("dxph", &rGradient::dxph),
    flag_key("stoo", &rGradient::stoo), int_key("maxs", &rGradient::maxs),
    int_key("refn", &rGradient::refn),
};

void read_key(rGradient& g, const rGradientKey& key, const rTCProperty* property) {
  std::string text;
  bool flag = false;
  int32_t integer = 0;
  double number = 0;
  uint32_t color = 0;
  switch (key.type) {
    case eKey::Flag:
      if (tblocks_property_boolean(property, flag)) g.*key.flag = flag ? 1 : 0;
      break;
    case eKey::Int:
      if (tblocks_property_integer(property, integer)) g.*key.integer = integer;
      break;
    case eKey::Double:
      if (tblocks_property_float(property, number)) g.*key.number = number;
      break;
    case eKey::Color:
      if (tblocks_property_color(property, color)) g.*key.color = color;
      break;
    case eKey::Kind:
      if (tblocks_property_text(property, text)) g.kind = gradient_kind_from_name(text);
      break;
    case eKey::Pattern:
      if (tblocks_property_text(property, text)) g.patt = gradient_pattern_from_name(text);
      break;
    case eKey::Distortion:
      if (tblocks_property_text(property, text)) g.dist = gradient_distortion_from_name(text);
      break;
    case eKey::Text:
      g.bmpfn.clear();
      if (tblocks_property_text(property, text)) g.bmpfn = text;
      break;
  }
}

bool is_color_stop(const rTCToken* token) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), "color_stop", "", nullptr);
}

}  // namespace

bool rGradient::Read(const rTCToken*& cursor, std::string_view name) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "gradient", name, &match)) return false;
  const cTCProperties* properties = token_properties(cursor);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    for (const rGradientKey& key : cnGradientKeys)
      if (zodizero_names_same(property->name, key.name)) {
        read_key(*this, key, property);
        break;
      }
  }
  if (stops) stops->Clear();
  while (cursor && !tblocks_closes(cursor, &match)) {
    cursor = cursor->next;
    if (!is_color_stop(cursor)) continue;
    if (!stops) stops = std::make_unique<cColorEntries>();
    rColorEntry* stop = stops->AddStop(0, 0);
    if (!stop) continue;
    double offs = 0;
    uint32_t color = 0;
    const rTCProperty* property = token_property(cursor, "offs");
    if (property && tblocks_property_float(property, offs)) stop->offs = offs;
    property = token_property(cursor, "color");
    if (property && tblocks_property_color(property, color)) stop->color = color;
  }
  renderer_cache.reset();
  return true;
}
