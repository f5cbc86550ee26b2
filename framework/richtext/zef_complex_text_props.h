// The vocabulary of rich text and its formatting state.
//
// Rich text is ZodiZero mark-up: spans ("~<b;ct=Red>bold red~>"), text entries that change
// the formatting to the end of the text ("~{text <alignx=CENTER;fs=14>}"), insertables
// ("~(p)", "~(nbsp <count=3>)") and "tags" blocks of numbered rows. Reading turns every
// word it knows into a property object (cLayoutProperty) and records it in a property list
// (cPropertyEntries); laying out and drawing replay those lists in order.
//
// A property works on rFormatting, the formatting state of one rich-text object together
// with the font it measures with:
//   Preview  applies the property to the state and the font (reading, layout, pages);
//   Capture  reads the value in force back into the property (drawing: a span's restore
//            property takes the caller's own value before the span's value is applied);
//   Apply    applies the property while drawing.
//
// Words, keywords and variable names compare as zodizero_names_same does. Anything the
// vocabulary does not know, and a value of the wrong kind, makes the word absent: the
// engine never refuses mark-up that the parser accepted.
//
//   rFormatting f;  f.font = &font;  f.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
//   cPropertyEntries opening, restore;
//   span_open(f, vars, span_token, opening, restore);   // "~<b>": font now bold
//   ... text ...
//   span_close_preview(f, restore);                      // "~>": bold off again
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "framework/core/zef_base.h"
#include "framework/render/context/zef_graphics_state.h"  // eAlign
#include "framework/zodizero/zef_parser_zodizero_query.h"

class cFont;
class cHyperLinks;
struct rFormatting;
class cRendererSurface;

// Property kinds: the byte each property object holds.
enum eLayoutPropertyKind : uint8_t {
  LP_ALIGN_H = 1,       // "alignx"
  LP_ALIGN_V = 2,       // "aligny"
  LP_SPACING = 3,       // "spacing"
  LP_FACE = 4,          // "ff"
  LP_SIZE = 5,          // "fs"
  LP_BOLD = 6,          // "b"
  LP_ITALIC = 7,        // "i"
  LP_STRIKEOUT = 8,     // "s"
  LP_UNDERLINE = 9,     // "u"
  LP_WORDS_ONLY = 10,   // "jw"
  LP_FLAT = 11,         // "flat"
  LP_OUTLINE = 12,      // "outln"
  LP_TEXT_COLOR = 13,   // "ct"
  LP_BACK_COLOR = 14,   // "cb"
  LP_LINE_COLOR = 15,   // "cp"
  LP_FILL_COLOR = 16,   // "cf"
  LP_LINK = 17,         // "href"
};

// Units and forms of a font size.
enum : uint8_t {
  SIZE_ABSOLUTE = 21,
  SIZE_RELATIVE = 22,
  SIZE_PERCENT = 23,
  SIZE_PIXELS = 24,
  SIZE_POINTS = 25,
};

// Still-default flags: one bit per group of words, set while the document has not set it.
enum : uint8_t {
  SD_STRIKEOUT = 1,
  SD_UNDERLINE = 2,
  SD_WORDS_ONLY = 4,
  SD_FLAT = 8,  // "flat" and "outln" share it
  SD_TEXT_COLOR = 16,
  SD_BACK_COLOR = 32,
  SD_LINE_COLOR = 64,
  SD_FILL_COLOR = 128,
  SD_ALL = 255,
};

// Limits on values that come from outside input; no real text comes near them.
constexpr double cnRichMaxFontSize = 1000;     // "fs": points or pixels, above 0
constexpr int32_t cnRichMaxCount = 1000;       // "count" of an insertable, from 0
constexpr double cnRichMaxMeasure = 1.0e6;     // "twidth", "tpitch", "spacing": magnitude
constexpr int32_t cnRichMaxVariableChain = 256;  // references followed for one value

class cPropertyString;

// The formatting state of a rich-text object.
struct rTextFormatState {
  uint8_t alignH = ALIGN_LEFT;    // eAlign of the next pieces
  uint8_t alignV = ALIGN_BOTTOM;  // eAlign of a piece inside its line
  double lineSpacing = 0;         // extra pixels under every line
  bool strikeOut = false;
  bool underline = false;
  bool wordsOnly = false;
  bool flat = true;
  uint32_t textColor = 0xFF000000;
  uint32_t backColor = 0;           // 0: no box behind the glyphs
  uint32_t lineColor = 0xFF000000;  // 0: no outline
  uint32_t fillColor = 0xFFFFFFFF;  // 0: no fill
  uint8_t stillDefault = SD_ALL;
  const cPropertyString* link = nullptr;  // the "href" in force
};

class cLayoutProperty;

// The last property of each kind a drawing applied, in the order applied. Each kind sets its
// own part of the state whatever came before (the font's face, height and style bits, each
// decoration, colour, alignment...), so applying these again on the state a drawing starts
// from stands where the whole sequence stood: a view of rows further down starts from them
// instead of replaying every property above it.
struct rAppliedProperties {
  void Note(cLayoutProperty& property);
  // Applies them again, oldest first (a face before a later size, as they came).
  void ApplyAgain(rFormatting& f) const;

private:
  // By kind, the last kind the highest; "outln" under "flat", which it shares.
  static constexpr size_t cnKinds = size_t(LP_LINK) + 1;
  std::array<cLayoutProperty*, cnKinds> mLast{};
  std::array<uint32_t, cnKinds> mOrder{};
  uint32_t mCount = 0;
};

// What properties work on: the state, the font in use and the drawing context the text is
// measured and drawn with, and the link list that boxes inside a link span add their entries
// to (none owned).
struct rFormatting {
  rTextFormatState state;
  cFont* font = nullptr;
  cRendererSurface* surface = nullptr;
  cHyperLinks* links = nullptr;
  // Drawing: the rows a view shows, in the drawing's space; text whose cell lies wholly
  // outside them, further than its ink can reach, is left out. Every row unless narrowed.
  double rowsTop = -std::numeric_limits<double>::infinity();
  double rowsBottom = std::numeric_limits<double>::infinity();
  // Drawing: where a drawing's replays are noted, when given.
  rAppliedProperties* applied = nullptr;

  // The state as reading starts: the alignments and spacing given, everything else at its
  // initial value.
  void Reset(uint8_t align_h, uint8_t align_v, double line_spacing);
};

// A font's face, height and style at one moment, to give them back.
struct rFontMark {
  std::string face;
  double height = 0;
  uint8_t style = 0;

  void Take(const cFont* font);
  // Changes on the font only what differs (the height compared by float_equal).
  void Restore(cFont* font) const;
};

// The state and the font's face, height and style at one moment, to go back to it.
struct rFormattingMark {
  rTextFormatState state;
  rFontMark font;

  void Take(const rFormatting& formatting);
  // Puts the state (still-default flags excepted: they are reading's own bookkeeping) and
  // the font back.
  void Restore(rFormatting& formatting) const;
};

// ---- property objects ----

class cLayoutProperty : public cBase {
  ZEF_KIND(cLayoutProperty, cBase)

public:
  explicit cLayoutProperty(uint8_t kind) : mKind(kind) {}
  uint8_t Kind() const { return mKind; }

  // Applies the property to the state and the font; false stops the reading.
  virtual bool Preview(rFormatting&) { return true; }
  // Reads the value in force into the property.
  virtual void Capture(rFormatting&) {}
  // Applies the property while drawing; default_flag says the value replaces the caller's.
  virtual void Apply(rFormatting&, bool /*default_flag*/) {}
  // The word and its value as tests and logs show it: "ct=FFFF0000", "b=1", "fs=14pt".
  virtual std::string Describe() const;

protected:
  uint8_t mKind;
};

// Kinds 1 and 2.
class cPropertyAlign : public cLayoutProperty {
  ZEF_KIND(cPropertyAlign, cLayoutProperty)

public:
  cPropertyAlign(uint8_t kind, uint8_t value) : cLayoutProperty(kind), mValue(value) {}
  uint8_t Value() const { return mValue; }
  bool Preview(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override { Preview(f); }
  std::string Describe() const override;

private:
  uint8_t mValue;
};

// Kind 3.
class cPropertyValue : public cLayoutProperty {
  ZEF_KIND(cPropertyValue, cLayoutProperty)

public:
  cPropertyValue(uint8_t kind, double value) : cLayoutProperty(kind), mValue(value) {}
  double Value() const { return mValue; }
  bool Preview(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override { Preview(f); }
  std::string Describe() const override;

private:
  double mValue;
};

// Kinds 4 and 17.
class cPropertyString : public cLayoutProperty {
  ZEF_KIND(cPropertyString, cLayoutProperty)

public:
  cPropertyString(uint8_t kind, std::string text) : cLayoutProperty(kind), mText(std::move(text)) {}
  const std::string& Text() const { return mText; }
  bool Preview(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override;
  std::string Describe() const override;

private:
  std::string mText;
};

// Kind 5: a font size as written (value with its sign, form) and the size it gives.
class cPropertyUnitValue : public cLayoutProperty {
  ZEF_KIND(cPropertyUnitValue, cLayoutProperty)

public:
  cPropertyUnitValue(uint8_t kind, double written, double size, uint8_t unit, uint8_t form)
      : cLayoutProperty(kind), mWritten(written), mSize(size), mUnit(unit), mForm(form) {}
  double Written() const { return mWritten; }
  double Size() const { return mSize; }
  uint8_t Unit() const { return mUnit; }
  uint8_t Form() const { return mForm; }
  bool Preview(rFormatting& f) override;
  void Capture(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override { Preview(f); }
  std::string Describe() const override;

private:
  double mWritten;
  double mSize;
  uint8_t mUnit;
  uint8_t mForm;
};

// Kinds 6 to 12.
class cPropertyStatus : public cLayoutProperty {
  ZEF_KIND(cPropertyStatus, cLayoutProperty)

public:
  cPropertyStatus(uint8_t kind, bool value) : cLayoutProperty(kind), mValue(value) {}
  bool Value() const { return mValue; }
  bool Preview(rFormatting& f) override;
  void Capture(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override;
  std::string Describe() const override;

private:
  bool mValue;
};

// Kinds 13 to 16.
class cPropertyColor : public cLayoutProperty {
  ZEF_KIND(cPropertyColor, cLayoutProperty)

public:
  cPropertyColor(uint8_t kind, uint32_t color) : cLayoutProperty(kind), mColor(color) {}
  uint32_t Color() const { return mColor; }
  bool Preview(rFormatting& f) override;
  void Capture(rFormatting& f) override;
  void Apply(rFormatting& f, bool) override;
  std::string Describe() const override;

private:
  uint32_t mColor;
};

// ---- property lists ----

// One item of a property list: the property (owned), the item of the other list of the
// same span that handles the same word (not owned), and the default flag.
struct rPropertyItem {
  std::unique_ptr<cLayoutProperty> property;
  rPropertyItem* partner = nullptr;
  bool defaultFlag = false;
};

class cPropertyEntries {
public:
  int32_t Count() const { return int32_t(mItems.size()); }
  bool Empty() const { return mItems.empty(); }
  rPropertyItem& Item(int32_t index) const { return *mItems[size_t(index)]; }  // 0-based
  rPropertyItem& Append(std::unique_ptr<cLayoutProperty> property);
  rPropertyItem& Prepend(std::unique_ptr<cLayoutProperty> property);

  // Preview of every property in order; false at the first that fails.
  bool Preview(rFormatting& f) const;
  // The drawing replay: an item whose default flag is set and whose partner has a property
  // first lets the partner Capture, then Applies with the flag; the others Apply without.
  void Replay(rFormatting& f) const;
  // "ct=FFFF0000; b=1" (a "*" after an item whose default flag is set).
  std::string Describe() const;

private:
  // Items never move (partners point at them); lists hold a few words, so a vector,
  // whose room comes in one allocation.
  std::vector<std::unique_ptr<rPropertyItem>> mItems;
};

// ---- variables ----

// The variables of one document: name to declaring property (of a token, not owned).
class cVarDecls {
public:
  void Clear() { mItems.clear(); }
  int32_t Count() const { return int32_t(mItems.size()); }
  // A later declaration of a name replaces the earlier one.
  void Declare(const rTCProperty* property);
  const rTCProperty* Find(std::string_view name) const;
  // The property whose value is read for this one: itself unless its value is a
  // reference, else the declaration it leads to through any chain of references; null for
  // a name not declared, a chain that comes back on itself, or one longer than
  // cnRichMaxVariableChain.
  const rTCProperty* Resolve(const rTCProperty* property) const;

private:
  std::unordered_map<std::string, const rTCProperty*> mItems;  // by upper_trimmed name
};

// ---- span stack ----

struct rSpanItem {
  std::unique_ptr<cPropertyEntries> opening;  // not yet placed into the layout; null once placed
  std::unique_ptr<cPropertyEntries> restore;
  rTCMatch match;
};

class cPropertiesStack {
public:
  bool Empty() const { return mItems.empty(); }
  int32_t Count() const { return int32_t(mItems.size()); }
  rSpanItem* Current() { return mItems.empty() ? nullptr : mItems.back().get(); }
  rSpanItem* Item(int32_t index) { return mItems[size_t(index)].get(); }  // 0 at the bottom
  void Push(std::unique_ptr<rSpanItem> item) { mItems.push_back(std::move(item)); }
  std::unique_ptr<rSpanItem> Pop();
  void Clear() { mItems.clear(); }
  // The first span of the contiguous group at the top whose opening lists are still
  // pending (0-based); -1 when the current span has nothing pending.
  int32_t PendingGroup() const;

private:
  std::vector<std::unique_ptr<rSpanItem>> mItems;
};

// ---- reading words ----

// A span "~<...>": opening and restore lists for its words, their Previews run. False
// when the span is not taken (never closed, closed by name, or no word known): both
// lists are then left empty and nothing has changed.
bool span_open(rFormatting& f, const cVarDecls& vars, const rTCToken* token, cPropertyEntries& opening,
               cPropertyEntries& restore);
// A text entry "~{text <...>}": its words into list, the state stored at once, variables
// declared. Raises 287 when a Preview fails.
void text_entry_read(rFormatting& f, cVarDecls& vars, const rTCToken* token, cPropertyEntries& list);
// True for "~{text <...>}".
bool is_text_entry(const rTCToken* token);

// The "count" of a named insertable (1 when not given), held to 0..cnRichMaxCount.
int32_t insertable_count(const cVarDecls& vars, const rTCToken* token);

// Value forms, each false (the word absent) for anything it does not take.
// "fs": the size it sets from the current font; unit SIZE_PIXELS or SIZE_POINTS.
bool read_font_size(const cVarDecls& vars, const rTCProperty* property, const cFont& font, double& written,
                    double& size, uint8_t& unit, uint8_t& form);
// "twidth" and "tpitch": unit code 0 auto, 1 percent, 2 pixels, 3 points, 4 mm, 5 spaces.
bool read_measure(const cVarDecls& vars, const rTCProperty* property, uint8_t& unit, double& value);

// The counter pattern of "tstyle": prefix "{" (digits | one letter) [("+"|"-") [digits]] "}"
// suffix. style 7 numbers, 8 letters.
struct rCounterPattern {
  uint8_t style = 6;  // 6 auto
  int64_t start = 0;
  int64_t step = 1;
  std::string prefix;
  std::string suffix;
};
bool read_counter_pattern(std::string_view text, rCounterPattern& pattern);
// The tag of row n (from 0): prefix, counter, suffix.
std::string counter_tag(const rCounterPattern& pattern, int64_t row);
