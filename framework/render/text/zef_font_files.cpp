#include "framework/render/text/zef_font_files.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <tuple>
#include <unordered_map>

#include "framework/core/zef_base_text.h"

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
using tFontSet = std::unique_ptr<FcFontSet, rFontSetFree>;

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

// The listed name (first family of the first font) of an installed font that carries the
// family (fontconfig compares family names without letter case and blanks); empty when
// none does.
std::string family_installed(const FcChar8* family) {
  tPattern pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, rObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects || !FcPatternAddString(pattern.get(), FC_FAMILY, family)) return {};
  std::unique_ptr<FcFontSet, rFontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  FcChar8* name = nullptr;
  if (!fonts || fonts->nfont <= 0 || FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &name) != FcResultMatch ||
      !name)
    return {};
  return reinterpret_cast<const char*>(name);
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

// The pattern fontconfig matches a family at a weight and slant with, its configuration's
// substitutions and the defaults applied; null when there is none.
tPattern styled_pattern(std::string_view family, bool bold, bool italic) {
  tPattern pattern = family_pattern(family);
  if (!pattern) return nullptr;
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The fonts fontconfig sorts for one family and style, and which of them draws each
// character asked so far (-1: none).
struct rFallbackFonts {
  tFontSet fonts;
  std::unordered_map<uint32_t, int32_t> answers;
};

// Every sort made, by configuration, family (as names are compared) and style. Texts are
// laid out on several threads.
struct rFallbackSorts {
  std::mutex lock;
  std::map<std::tuple<const void*, std::string, bool, bool>, rFallbackFonts> sorts;
};

rFallbackSorts& fallback_sorts() {
  static rFallbackSorts* const sorts = new rFallbackSorts;  // never destroyed: threads may ask at exit
  return *sorts;
}

// A bound on the answers kept per sort: a text of every Han character there is stays below.
constexpr size_t cnMaxAnswers = 1 << 17;

}  // namespace

bool font_file_find(std::string_view family, bool bold, bool italic, rFontFile& file) {
  add_product_aliases();
  tPattern pattern = styled_pattern(family, bold, italic);
  if (!pattern) return false;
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

std::string font_family_with_character(std::string_view family, bool bold, bool italic, uint32_t character) {
  const void* configuration = font_configuration();
  rFallbackSorts& all = fallback_sorts();
  std::lock_guard hold(all.lock);
  auto [found, made] = all.sorts.try_emplace({configuration, upper_trimmed(family), bold, italic});
  rFallbackFonts& sort = found->second;
  if (made) {
    tPattern pattern = styled_pattern(family, bold, italic);
    FcResult result = FcResultNoMatch;
    // Trimmed: a font that covers nothing the fonts before it do is never the first to hold
    // a character.
    if (pattern) sort.fonts.reset(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
  }
  auto known = sort.answers.find(character);
  if (known == sort.answers.end()) {
    int32_t index = -1;
    for (int i = 0; sort.fonts && i < sort.fonts->nfont && index < 0; ++i) {
      FcCharSet* characters = nullptr;
      if (FcPatternGetCharSet(sort.fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch && characters &&
          FcCharSetHasChar(characters, character))
        index = i;
    }
    if (sort.answers.size() >= cnMaxAnswers) sort.answers.clear();
    known = sort.answers.emplace(character, index).first;
  }
  FcChar8* name = nullptr;
  if (known->second < 0 ||
      FcPatternGetString(sort.fonts->fonts[known->second], FC_FAMILY, 0, &name) != FcResultMatch || !name)
    return {};
  return reinterpret_cast<const char*>(name);
}

const void* font_configuration() {
  add_product_aliases();
  return FcConfigGetCurrent();
}

std::string font_family_of(std::string_view face) {
  add_product_aliases();
  tPattern pattern = family_pattern(face);
  if (!pattern) return {};
  std::string family = family_installed(reinterpret_cast<const FcChar8*>(std::string(face).c_str()));
  if (!family.empty()) return family;
  // The configuration's aliases add families after the name: those bound strongly (the
  // name's own binding, which binding="same" passes on) stand for the name; the generic
  // fallback comes in weakly.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return {};
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (binding != FcValueBindingStrong || value.type != FcTypeString) continue;
    family = family_installed(value.u.s);
    if (!family.empty()) return family;
  }
  return {};
}

bool font_exists(std::string_view face) { return !font_family_of(face).empty(); }

std::vector<std::string> font_families() {
  add_product_aliases();
  std::vector<std::string> names;
  tPattern pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, rObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return names;
  std::unique_ptr<FcFontSet, rFontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name && *name)
      names.emplace_back(reinterpret_cast<const char*>(name));
  }
  // Case-insensitive order, then exact order among names that differ only in case, so the
  // one kept of each such group does not depend on fontconfig's listing order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
  const auto same = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; };
  names.erase(std::unique(names.begin(), names.end(), same), names.end());
  return names;
}
