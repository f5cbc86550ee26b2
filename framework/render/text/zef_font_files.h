// Font files by family name, through fontconfig: which file draws a face, and whether a
// face is present at all.
//
// A face is found the way the desktop finds it: fontconfig binds the family name to the
// installed families (its metric-compatible aliases included, so "Arial" draws with
// Liberation Sans on Debian) and, failing those, to its generic default, as the platform's
// font mapper substitutes a face it lacks. font_exists tells the two apart, so that the
// user can be asked for another face when a configured one is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One face of a font file. index is FreeType's face index (a face of a collection, and for
// variable fonts a named instance in the upper 16 bits).
struct rFontFile {
  std::string path;
  int32_t index = 0;
  std::string family;  // the family the file belongs to
};

// The file fontconfig chooses for a family at a weight (700 when bold, else 400) and a
// slant; false when fontconfig chooses none (no font installed at all) or the family is
// empty.
bool font_file_find(std::string_view family, bool bold, bool italic, rFontFile& file);

// The family of an installed font with a glyph for the character, for text whose face has
// none: the first of the fonts fontconfig sorts for the family at that weight and slant (the
// family itself, its aliases, then the generic family's preferred fonts and the rest) whose
// character set holds it; empty when none does or the family is empty. The sort is made
// once per family, style and configuration and each answer is kept, so a text asks
// fontconfig once per character. Safe to call from any thread.
std::string font_family_with_character(std::string_view family, bool bold, bool italic, uint32_t character);

// Tells fontconfig's configurations apart: what font_file_find answers may change only when
// this does (another configuration made current).
const void* font_configuration();

// True when a family of that name is installed (letter case and blanks ignored), or when
// fontconfig binds the name as strongly as the name itself to an installed family: the
// metric-compatible aliases ("Arial" to Liberation Sans) and the product's own aliases of
// its default faces ("Verdana", "Tahoma" and "MS Sans Serif" to DejaVu Sans, added to
// fontconfig's configuration on first use). The generic fallback that any
// name reaches (sans-serif and its preferred families) never counts, so a made-up name is
// false.
bool font_exists(std::string_view face);
// The installed family a face stands for when font_exists holds: the family of that name as
// font_families lists it, or the family an alias binds the name to ("Arial" gives
// "Liberation Sans" on Debian); empty when the face is not present.
std::string font_family_of(std::string_view face);

// The installed families a font chooser lists: each family once (fontconfig's first name of
// each font; names differing only in letter case count as one), sorted without regard to
// letter case.
std::vector<std::string> font_families();
