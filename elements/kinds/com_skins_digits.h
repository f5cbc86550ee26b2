// Numbers drawn as digit shapes instead of font text.
//
// The digit element (draw entries of kind 45) shows live values of its document (count-up
// and countdown parts, date and time) in digit positions the document designs itself. Its
// mask names digit groups ("#min #sec"); each group takes its settings from the text
// variable of the same name:
//
//   ~<#min:text="#min[value=CTM, digits=2]">
//   ~{svg_digits <entry;name=clock;mask="#min">}
//
// and draws into the hidden SVG entries hidden_min_d1, hidden_min_d2 (1 leftmost) the glyph
// of each character: the root's image entries clock_digit0 .. clock_digit9, clock_digitd
// (the point), clock_digitc (the colon) and clock_digitx (anything else).
//
// The digit glyph sets are two fixed sets of SVG glyphs, "0" to "9" and the point, that
// the masked-text object draws times with (styles IDIGIT and NDIGIT). Their files are
// compiled in; the designer registers them and builds the sets once at its start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/jobs/qln_digit_glyphs.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"

class cImageSVG;
struct rTCToken;

// The most digit positions a group has.
constexpr int32_t cnDigitPositions = 15;

// One group of a digit element.
struct rDigitGroup {
  // The position elements hidden_<name>_d1 .. _d15 (1 leftmost) found by BuildGroups; not
  // owned, null when not found.
  std::array<rElementRoutines*, cnDigitPositions> positions{};
  uint8_t enabled = 0;  // the group has a value source
  uint8_t source = 0;   // eClockToken
  std::string name;
  int32_t count = 0;  // digit positions, at most cnDigitPositions
  uint8_t trunc = 0;  // drop the fraction
  uint8_t abs = 0;    // drop the sign
  uint8_t exact = 0;  // no zero padding
};

// The groups of a digit element, in mask order.
class cDigitGroups {
public:
  void Clear() { mItems.clear(); }
  rDigitGroup& Append(std::string name);
  int32_t Count() const { return int32_t(mItems.size()); }
  rDigitGroup& At(int32_t index) { return mItems[size_t(index)]; }
  const rDigitGroup& At(int32_t index) const { return mItems[size_t(index)]; }
  auto begin() { return mItems.begin(); }
  auto end() { return mItems.end(); }
  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

private:
  std::vector<rDigitGroup> mItems;
};

// Reads a group's settings from its text variable's text, "#name[key=value, ...]": the
// name before "[" becomes the group's name; keys value (the source, any case), digits (at
// most cnDigitPositions), trunc, abs and exact. A pair not ended by "," or "]" is not
// applied; any character out of place ends the reading.
void digit_group_settings_read(rDigitGroup& group, std::string_view text);

// The glyph codes of the glyph cache: 0 to 9 the digits, then these.
enum : uint8_t { DIGIT_GLYPH_OTHER = 10, DIGIT_GLYPH_POINT = 11, DIGIT_GLYPH_COLON = 12 };

class rObjDigits : public rElementRoutines {
public:
  // The element's own entry (its name starts the glyph names) and the list it stands in
  // (where the positions are looked up); neither owned.
  rObjDigits(rDrawEntry* entry, cDrawEntries* list) : mEntry(entry), mList(list) {}

  // indentation + ~{svg_digits <entry head;mask="..."> }.
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // An entry svg_digits without class: the mask from a "mask" property that is text; true.
  // False for any other token.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // The entry that owns the element now (after a swap).
  void SetOwner(rDrawEntry* entry) override { mEntry = entry; }
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  // For each enabled group: its value as text, each character drawn by its position element
  // with the glyph of the character.
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;

  // The groups the mask names, their settings from the text variables of those names
  // (through the root's FindImageEntry) and their position elements from the list.
  void BuildGroups(rSkinObject* root);

  // The text a group shows for the value: with as many decimals as needed (at most 4),
  // the integer part zero-padded to the count unless exact; points when it does not fit.
  static std::string GroupText(const rDigitGroup& group, double value);
  // The value a group's source gives on the root (0 for none).
  static double SourceValue(uint8_t source, rSkinObject* root);

  std::string mask;
  cDigitGroups groups;

  const std::array<rDrawEntry*, cnDigitPositions>& GlyphCache() const { return mGlyphs; }

private:
  // Builds the groups again and empties the glyph cache when entries were freed or moved
  // since they were found.
  void Refresh(rSkinObject* root);
  rDrawEntry* Glyph(uint8_t code, char suffix, rSkinObject* root);

  // Glyph entries by glyph code; not owned, filled on first use.
  std::array<rDrawEntry*, cnDigitPositions> mGlyphs{};
  rDrawEntry* mEntry;
  cDrawEntries* mList;
  uint64_t mBuiltAt = 0;  // draw_entries_changes() when the pointers were found
  bool mBuilt = false;
};

// The digit element of an entry, or null.
rObjDigits* digits_of_entry(const rDrawEntry* entry);

// ---- digit glyph sets (the sets themselves: controls/jobs/qln_digit_glyphs.h) ----

// The 22 glyph files as compiled in, registered as embedded files under their names.
// False when one could not be registered.
bool digit_glyph_files_register();
// The two sets of the designer, null until built.
extern rDigitGlyphSet* gDigitGlyphsI;
extern rDigitGlyphSet* gDigitGlyphsN;
// The designer's start: registers the glyph files and builds both sets (again).
void digit_glyph_sets_build();
// Frees both sets.
void digit_glyph_sets_release();
