#include "framework/render/text/zef_font_files.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace {

struct rPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct rFontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct rObjectSetFree {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using tPattern = std::unique_ptr<FcPattern, rPatternFree>;

// A pattern naming one family; null when the name is empty or holds a NUL.
tPattern family_pattern(std::string_view family) {
  if (family.empty() || family.find('\0') != std::string_view::npos) return nullptr;
  tPattern pattern(FcPatternCreate());
  const std::string name(family);
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()))) {
    return nullptr;
  }
  return pattern;
}

// Whether an installed font carries the family (fontconfig compares family names without
// letter case and blanks).
bool family_installed(const FcChar8* family) {
  tPattern pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, rObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects || !FcPatternAddString(pattern.get(), FC_FAMILY, family)) return false;
  std::unique_ptr<FcFontSet, rFontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  return fonts && fonts->nfont > 0;
}

// The product draws its headings, buttons and dialogs in "Verdana" and "Tahoma" and lays its
// forms out in "MS Sans Serif". Debian has no metric-compatible stand-in for them, so they
// are bound to DejaVu Sans, the widest common sans-serif there, as strongly as the name
// itself: they count as present and never fall to whatever the generic family prefers.
constexpr char cnProductAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Verdana</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>Tahoma</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>MS Sans Serif</family><accept><family>DejaVu Sans</family></accept></alias>
</fontconfig>
)";

// Adds the product's aliases to fontconfig's current configuration, once per process.
void add_product_aliases() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcConfig* config = FcConfigGetCurrent();
    if (config) FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(cnProductAliases), FcFalse);
  });
}

}  // namespace

bool font_file_find(std::string_view family, bool bold, bool italic, rFontFile& file) {
  add_product_aliases();
  tPattern pattern = family_pattern(family);
  if (!pattern) return false;
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  tPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* path = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path) return false;
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcChar8* name = nullptr;
  file.path = reinterpret_cast<const char*>(path);
  file.index = index;
  file.family = FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name
                    ? reinterpret_cast<const char*>(name)
                    : std::string();
  return true;
}

const void* font_configuration() {
  add_product_aliases();
  return FcConfigGetCurrent();
}

bool font_exists(std::string_view face) {
  add_product_aliases();
  tPattern pattern = family_pattern(face);
  if (!pattern) return false;
  if (family_installed(reinterpret_cast<const FcChar8*>(std::string(face).c_str()))) return true;
  // The configuration's aliases add families after the name: those bound strongly (the
  // name's own binding, which binding="same" passes on) stand for the name; the generic
  // fallback comes in weakly.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (binding == FcValueBindingStrong && value.type == FcTypeString && family_installed(value.u.s)) return true;
  }
  return false;
}
