/*
 * Turns the words of rich-text spans and "text" entries into property objects, and plays those
 * objects onto a font, a formatting state and a drawing surface. A word is looked up in one table,
 * its value is resolved through the declared variables, and the object made from it goes into a
 * list that owns it. Preview is the layout side: it changes the font and the state, so that later
 * words and sizes are read against them. Replay is the drawing side: it walks the same list in
 * order and applies each property to the surface. A span builds two lists at once, one to open it
 * and one to restore what was in force, so reading must follow the order of the text. The readers
 * for sizes, measures and counter patterns leave their outputs alone when they refuse a value.
 */
#include "framework/richtext/zef_complex_text_props.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"

namespace {

// Where a word may stand.
enum : uint8_t {
  IN_SPAN = 1,
  IN_ENTRY = 2,
};

// One row ties a written name to the kind of property it makes, the places it is accepted in, and
// the still-default group it takes out of its default.
struct rWord {
  const char* name;
  uint8_t kind;
  uint8_t where;
  uint8_t stillDefault;  // the group's flag, 0 for words without one
};

// "flat" and "outln" share SD_FLAT because both write the one flat flag, with opposite senses. A
// name missing from a place, such as "href" in an entry, is skipped there like an unknown word.
constexpr rWord cnWords[] = {
    {"alignx", LP_ALIGN_H, IN_ENTRY, 0},
    {"aligny", LP_ALIGN_V, IN_ENTRY, 0},
    {"spacing", LP_SPACING, IN_ENTRY, 0},
    {"ff", LP_FACE, IN_SPAN | IN_ENTRY, 0},
    {"fs", LP_SIZE, IN_SPAN | IN_ENTRY, 0},
    {"b", LP_BOLD, IN_SPAN | IN_ENTRY, 0},
    {"i", LP_ITALIC, IN_SPAN | IN_ENTRY, 0},
    {"s", LP_STRIKEOUT, IN_SPAN | IN_ENTRY, SD_STRIKEOUT},
    {"u", LP_UNDERLINE, IN_SPAN | IN_ENTRY, SD_UNDERLINE},
    {"jw", LP_WORDS_ONLY, IN_SPAN | IN_ENTRY, SD_WORDS_ONLY},
    {"flat", LP_FLAT, IN_SPAN | IN_ENTRY, SD_FLAT},
    {"outln", LP_OUTLINE, IN_SPAN | IN_ENTRY, SD_FLAT},
    {"ct", LP_TEXT_COLOR, IN_SPAN | IN_ENTRY, SD_TEXT_COLOR},
    {"cb", LP_BACK_COLOR, IN_SPAN | IN_ENTRY, SD_BACK_COLOR},
    {"cp", LP_LINE_COLOR, IN_SPAN | IN_ENTRY, SD_LINE_COLOR},
    {"cf", LP_FILL_COLOR, IN_SPAN | IN_ENTRY, SD_FILL_COLOR},
    {"href", LP_LINK, IN_SPAN, 0},
};

// The place is a mask, so a word marked for both places is found from either. Null means that the
// caller passes the word over without an error.
const rWord* find_word(std::string_view name, uint8_t where) {
  for (const rWord& word : cnWords)
    if ((word.where & where) && zodizero_names_same(name, word.name)) return &word;
  return nullptr;
}

const char* word_name(uint8_t kind) {
  for (const rWord& word : cnWords)
    if (word.kind == kind) return word.name;
  return "?";
}

struct rKeyword {
  const char* name;
  uint8_t align;
};
constexpr rKeyword cnAlignX[] = {{"LEFT", ALIGN_LEFT},
                                 {"CENTER", ALIGN_CENTER},
                                 {"RIGHT", ALIGN_RIGHT},
                                 {"JUSTIFY", ALIGN_JUSTIFY},
                                 {"WIDTH", ALIGN_WIDTH}};
constexpr rKeyword cnAlignY[] = {{"TOP", ALIGN_TOP}, {"CENTER", ALIGN_CENTER}, {"BOTTOM", ALIGN_BOTTOM}};

// The array is indexed by the alignment value itself, so its order has to follow the ALIGN_
// constants. Values of 8 and above give "?".
const char* align_name(uint8_t align) {
  static const char* const names[] = {"NONE", "LEFT", "RIGHT", "CENTER", "TOP", "BOTTOM", "JUSTIFY", "WIDTH"};
  return align < 8 ? names[align] : "?";
}

// Leaves align untouched when the property is not text or matches no keyword of the table.
template <size_t N>
bool read_keyword(const rTCProperty* property, const rKeyword (&table)[N], uint8_t& align) {
  std::string text;
  if (!tblocks_property_text(property, text)) return false;
  for (const rKeyword& keyword : table) {
    if (!zodizero_names_same(text, keyword.name)) continue;
    align = keyword.align;
    return true;
  }
  return false;
}

// A number as tests and logs show it: whole numbers without a fraction.
std::string number_text(double value) {
  // Six significant digits are kept: 12.0 prints as 12, 12.5 as 12.5 and 1234567 as 1.23457e+06.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

bool type_is(const rTCProperty* property, std::string_view name) {
  return property && property->type && zodizero_names_same(property->type->name, name);
}

// A finite number of at most cnRichMaxMeasure in magnitude.
bool read_number(const rTCProperty* property, double& value) {
  double number = 0;
  // The magnitude is compared, so negative values pass down to the same limit. The caller's value
  // is written only after this test.
  if (!tblocks_property_float(property, number) || !std::isfinite(number) || std::fabs(number) > cnRichMaxMeasure)
    return false;
  value = number;
  return true;
}

void set_style_bit(cFont* font, uint8_t bit, bool on) {
  if (!font) return;
  const uint8_t style = font->Style();
  // The other style bits are kept, and the font is told only of a real change.
  const uint8_t wanted = on ? uint8_t(style | bit) : uint8_t(style & ~bit);
  if (wanted != style) font->SetStyle(wanted);
}

// The property a word makes from its value; null when the value is absent.
std::unique_ptr<cLayoutProperty> make_property(const rWord& word, const cVarDecls& vars, const rTCProperty* written,
                                               const cFont* font) {
  // An undeclared variable or a chain that loops resolves to null, and the word is then dropped as
  // if it had not been written.
  const rTCProperty* property = vars.Resolve(written);
  if (!property) return nullptr;
  switch (word.kind) {
    case LP_ALIGN_H:
    case LP_ALIGN_V: {
      uint8_t align = 0;
      // Each axis has its own keywords, so "TOP" is refused for alignx while "CENTER" is known to
      // both.
      const bool known = word.kind == LP_ALIGN_H ? read_keyword(property, cnAlignX, align)
                                                 : read_keyword(property, cnAlignY, align);
      if (!known) return nullptr;
      return std::make_unique<cPropertyAlign>(word.kind, align);
    }
    case LP_SPACING: {
      double value = 0;
      if (!read_number(property, value)) return nullptr;
      return std::make_unique<cPropertyValue>(word.kind, value);
    }
    case LP_FACE:
    case LP_LINK: {
      std::string text;
      if (!tblocks_property_text(property, text)) return nullptr;
      return std::make_unique<cPropertyString>(word.kind, std::move(text));
    }
    case LP_SIZE: {
      // A size may be relative to the current font, so without a font there is nothing to make.
      if (!font) return nullptr;
      double written_value = 0, size = 0;
      uint8_t unit = 0, form = 0;
      // The unresolved property is passed on purpose: read_font_size resolves it itself and also
      // looks for a px type on the word as written.
      if (!read_font_size(vars, written, *font, written_value, size, unit, form)) return nullptr;
      return std::make_unique<cPropertyUnitValue>(word.kind, written_value, size, unit, form);
    }
    case LP_TEXT_COLOR:
    case LP_BACK_COLOR:
    case LP_LINE_COLOR:
    case LP_FILL_COLOR: {
      uint32_t color = 0;
      if (!tblocks_property_color(property, color)) return nullptr;
      return std::make_unique<cPropertyColor>(word.kind, color);
    }
    // The kinds left over are the on/off words. A new kind without a case of its own would land
    // here and be read as a flag.
    default: {
      bool flag = false;
      if (!tblocks_property_flag(property, flag)) return nullptr;
      return std::make_unique<cPropertyStatus>(word.kind, flag);
    }
  }
}

// A property of the same kind as the new one holding the value in force now.
std::unique_ptr<cLayoutProperty> value_in_force(const rFormatting& f, const cLayoutProperty& taken) {
  const rTextFormatState& s = f.state;
  const uint8_t kind = taken.Kind();
  switch (kind) {
    case LP_FACE: {
      std::string face;
      if (f.font) f.font->FaceName(face);
      return std::make_unique<cPropertyString>(kind, std::move(face));
    }
    case LP_LINK:
      // No link is held as an empty text, which cPropertyString::Preview turns back into a null
      // link.
      return std::make_unique<cPropertyString>(kind, s.link ? s.link->Text() : std::string());
    case LP_SIZE: {
      const auto& size = static_cast<const cPropertyUnitValue&>(taken);
      // The current size is read in the unit of the new one and marked absolute, because the
      // restore must not be relative. With "+2" on a 12 pt font the span takes 14 pt, and this
      // gives back 12 pt.
      const double now = !f.font ? 0 : size.Unit() == SIZE_PIXELS ? f.font->Height() : f.font->SizePt();
      return std::make_unique<cPropertyUnitValue>(kind, now, now, size.Unit(), SIZE_ABSOLUTE);
    }
    case LP_BOLD:
      return std::make_unique<cPropertyStatus>(kind, f.font && (f.font->Style() & TEXT_BOLD));
    case LP_ITALIC:
      return std::make_unique<cPropertyStatus>(kind, f.font && (f.font->Style() & TEXT_ITALIC));
    case LP_STRIKEOUT:
      return std::make_unique<cPropertyStatus>(kind, s.strikeOut);
    case LP_UNDERLINE:
      return std::make_unique<cPropertyStatus>(kind, s.underline);
    case LP_WORDS_ONLY:
      return std::make_unique<cPropertyStatus>(kind, s.wordsOnly);
    case LP_FLAT:
      return std::make_unique<cPropertyStatus>(kind, s.flat);
    case LP_OUTLINE:
      // Outline is the same state flag as flat, read the other way round.
      return std::make_unique<cPropertyStatus>(kind, !s.flat);
    case LP_TEXT_COLOR:
      return std::make_unique<cPropertyColor>(kind, s.textColor);
    case LP_BACK_COLOR:
      return std::make_unique<cPropertyColor>(kind, s.backColor);
    case LP_LINE_COLOR:
      return std::make_unique<cPropertyColor>(kind, s.lineColor);
    case LP_FILL_COLOR:
      return std::make_unique<cPropertyColor>(kind, s.fillColor);
    default:
      return nullptr;  // spans have no alignment or spacing words
  }
}

// Stores the value of a status word in the state (the words whose Preview leaves it).
void store_status(rTextFormatState& s, uint8_t kind, bool value) {
  // Writes the state alone and does not touch the surface, so reading a word does not change how
  // text is drawn; that waits for Apply.
  switch (kind) {
    case LP_STRIKEOUT:
      s.strikeOut = value;
      break;
    case LP_UNDERLINE:
      s.underline = value;
      break;
    case LP_WORDS_ONLY:
      s.wordsOnly = value;
      break;
    case LP_FLAT:
      s.flat = value;
      break;
    case LP_OUTLINE:
      s.flat = !value;
      break;
    default:
      break;
  }
}

bool is_font_word(uint8_t kind) {
  return kind == LP_FACE || kind == LP_SIZE || kind == LP_BOLD || kind == LP_ITALIC;
}

// Digits of at most nine places: the counter's start or step.
bool read_digits(std::string_view text, size_t& at, int64_t& value) {
  const size_t from = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // A tenth digit fails the read, so the largest value is 999999999 and the sum cannot overflow.
    // On failure the position and value have already moved, so callers must give up on the whole
    // text.
    if (at - from >= 9) return false;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > from;
}

}  // namespace

// ---- formatting state ----

void rFormatting::Reset(uint8_t align_h, uint8_t align_v, double line_spacing) {
  // Only the formatting state is replaced; the font, the surface and the record of applied
  // properties stay as they are.
  state = rTextFormatState{};
  state.alignH = align_h;
  state.alignV = align_v;
  state.lineSpacing = line_spacing;
}

void rFontMark::Take(const cFont* font) {
  face.clear();
  height = 0;
  style = 0;
  // Without a font the mark is left empty, with no face, height 0 and no style.
  if (!font) return;
  font->FaceName(face);
  height = font->Height();
  style = font->Style();
}

// Sets only what differs from the mark. The mark has to come from a Take that had a font, because
// an empty one holds no face and a height of 0.
void rFontMark::Restore(cFont* font) const {
  if (!font) return;
  std::string now;
  font->FaceName(now);
  if (now != face) font->SetFaceName(face);
  if (!float_equal(font->Height(), height)) font->SetHeight(height);
  if (font->Style() != style) font->SetStyle(style);
}

void rFormattingMark::Take(const rFormatting& formatting) {
  // The link in the state is copied as a plain pointer, so the property it points to must still
  // exist when the mark is restored.
  state = formatting.state;
  font.Take(formatting.font);
}

void rFormattingMark::Restore(rFormatting& formatting) const {
  // The still-default flags are carried over the restore instead of going back. If underline was
  // written after Take, its flag stays cleared, while the underline value itself returns to the
  // marked one.
  const uint8_t still_default = formatting.state.stillDefault;
  formatting.state = state;
  formatting.state.stillDefault = still_default;
  font.Restore(formatting.font);
}

// ---- property objects ----

std::string cLayoutProperty::Describe() const { return word_name(mKind); }

// Any kind other than LP_ALIGN_H writes the vertical alignment.
bool cPropertyAlign::Preview(rFormatting& f) {
  (mKind == LP_ALIGN_H ? f.state.alignH : f.state.alignV) = mValue;
  return true;
}

std::string cPropertyAlign::Describe() const { return std::string(word_name(mKind)) + "=" + align_name(mValue); }

bool cPropertyValue::Preview(rFormatting& f) {
  f.state.lineSpacing = mValue;
  return true;
}

std::string cPropertyValue::Describe() const { return std::string(word_name(mKind)) + "=" + number_text(mValue); }

bool cPropertyString::Preview(rFormatting& f) {
  if (mKind == LP_LINK) {
    // The state points at this very property, not at a copy of its text. The list owning it must
    // therefore outlive every state or mark that may still hold the link.
    f.state.link = mText.empty() ? nullptr : this;
  } else if (mKind == LP_FACE && f.font) {
    std::string face;
    f.font->FaceName(face);
    if (face != mText) f.font->SetFaceName(mText);
  }
  return true;
}

// A link does nothing when replayed: the text pieces were given theirs during layout, from the
// state that Preview set.
void cPropertyString::Apply(rFormatting& f, bool) {
  if (mKind == LP_FACE) Preview(f);
}

std::string cPropertyString::Describe() const { return std::string(word_name(mKind)) + "=\"" + mText + "\""; }

bool cPropertyUnitValue::Preview(rFormatting& f) {
  if (!f.font) return true;
  if (mUnit == SIZE_PIXELS) {
    if (!float_equal(f.font->Height(), mSize)) f.font->SetHeight(mSize);
  } else {
    // Sizes in points are set each time, without the comparison made for pixel heights.
    f.font->SetSizePt(mSize);
  }
  return true;
}

// The height is read in pixels, so the unit changes with it; Preview then restores through
// SetHeight even if the word was written in points.
void cPropertyUnitValue::Capture(rFormatting& f) {
  mUnit = SIZE_PIXELS;
  mSize = f.font ? f.font->Height() : 0;
}

std::string cPropertyUnitValue::Describe() const {
  std::string text = std::string(word_name(mKind)) + "=" + number_text(mSize) + (mUnit == SIZE_PIXELS ? "px" : "pt");
  // The resulting size comes first and the written change after it: "+2" on 12 pt gives
  // "fs=14pt(+2)". Only the plus has to be added, since a negative number prints its own minus.
  if (mForm == SIZE_RELATIVE) text += "(" + std::string(mWritten > 0 ? "+" : "") + number_text(mWritten) + ")";
  if (mForm == SIZE_PERCENT) text += "(" + std::string(mWritten > 0 ? "+" : "") + number_text(mWritten) + "%)";
  return text;
}

bool cPropertyStatus::Preview(rFormatting& f) {
  switch (mKind) {
    case LP_BOLD:
      set_style_bit(f.font, TEXT_BOLD, mValue);
      break;
    case LP_ITALIC:
      set_style_bit(f.font, TEXT_ITALIC, mValue);
      break;
    case LP_FLAT:
    case LP_OUTLINE: {
      // Both words reduce to one flag, so "flat" on and "outln" off have the same effect. The
      // state and the surface, if there is one, are set together.
      const bool flat = mKind == LP_FLAT ? mValue : !mValue;
      f.state.flat = flat;
      if (f.surface) f.surface->SetTextMode(flat ? TEXT_FLAT : TEXT_FULL);
      break;
    }
    default:
      break;  // strike-out, underline and words-only act on the surface only, when drawn
  }
  return true;
}

// Takes over what is really in force on the font or the surface. Without a surface the decoration
// and text mode words keep the value they already had.
void cPropertyStatus::Capture(rFormatting& f) {
  cRendererSurface* surface = f.surface;
  switch (mKind) {
    case LP_BOLD:
      mValue = f.font && (f.font->Style() & TEXT_BOLD);
      break;
    case LP_ITALIC:
      mValue = f.font && (f.font->Style() & TEXT_ITALIC);
      break;
    case LP_STRIKEOUT:
      // Anything but DECOR_NONE counts as on, and Apply sets an on value as DECOR_SINGLE.
      if (surface) mValue = surface->GetStrikeout() != DECOR_NONE;
      break;
    case LP_UNDERLINE:
      if (surface) mValue = surface->GetUnderline() != DECOR_NONE;
      break;
    case LP_WORDS_ONLY:
      if (surface) mValue = surface->GetUnderlineWordsOnly();
      break;
    case LP_FLAT:
      if (surface) mValue = surface->GetTextMode() == TEXT_FLAT;
      break;
    case LP_OUTLINE:
      if (surface) mValue = surface->GetTextMode() == TEXT_FULL;
      break;
    default:
      break;
  }
}

void cPropertyStatus::Apply(rFormatting& f, bool) {
  cRendererSurface* surface = f.surface;
  const eTextDecoration mode = mValue ? DECOR_SINGLE : DECOR_NONE;
  switch (mKind) {
    // The words-only flags stay as "jw" set them, whichever word came first.
    case LP_STRIKEOUT:
      if (surface) surface->SetStrikeout(mode, surface->GetStrikeoutWordsOnly());
      break;
    case LP_UNDERLINE:
      if (surface) surface->SetUnderline(mode, surface->GetUnderlineWordsOnly());
      break;
    case LP_WORDS_ONLY:
      if (surface) {
        surface->SetStrikeoutWordsOnly(mValue);
        surface->SetUnderlineWordsOnly(mValue);
      }
      break;
    // Bold, italic, flat and outline act through Preview, which already changes the font or the
    // text mode.
    default:
      Preview(f);
      break;
  }
}

std::string cPropertyStatus::Describe() const { return std::string(word_name(mKind)) + (mValue ? "=1" : "=0"); }

bool cPropertyColor::Preview(rFormatting& f) {
  switch (mKind) {
    case LP_TEXT_COLOR:
      f.state.textColor = mColor;
      break;
    case LP_BACK_COLOR:
      f.state.backColor = mColor;
      break;
    case LP_LINE_COLOR:
      f.state.lineColor = mColor;
      break;
    // The default branch stands for the fill colour, here and in Capture and Apply.
    default:
      f.state.fillColor = mColor;
      break;
  }
  return true;
}

void cPropertyColor::Capture(rFormatting& f) {
  cRendererSurface* surface = f.surface;
  // Without a surface the colour found while reading the span is kept.
  if (!surface) return;
  switch (mKind) {
    case LP_TEXT_COLOR:
      mColor = color_from_rgba_bytes(surface->GetTextColor());
      break;
    case LP_BACK_COLOR:
      // Colour 0 stands for "no background", and Apply turns it back into none. Line and fill
      // below follow the same rule, with anything that is not solid captured as 0.
      mColor = surface->HasTextBackground() ? color_from_rgba_bytes(surface->GetTextBackgroundColor()) : 0;
      break;
    case LP_LINE_COLOR:
      mColor = surface->IsSolidLine() ? color_from_rgba_bytes(surface->GetLineColor()) : 0;
      break;
    default:
      mColor = surface->IsSolidFill() ? color_from_rgba_bytes(surface->GetFillColor()) : 0;
      break;
  }
}

void cPropertyColor::Apply(rFormatting& f, bool) {
  cRendererSurface* surface = f.surface;
  if (!surface) return;
  switch (mKind) {
    // Text colour has no "none" case, so 0 is stored here like any other colour.
    case LP_TEXT_COLOR:
      surface->StoreTextColor(color_to_rgba_bytes(mColor));
      break;
    case LP_BACK_COLOR:
      if (mColor == 0)
        surface->NoTextBackground();
      else
        surface->SetTextBackground(color_to_rgba_bytes(mColor));
      break;
    case LP_LINE_COLOR:
      if (mColor == 0) {
        surface->NoPen();
      } else {
        // An earlier colour 0 may have taken the pen away, so a solid line is asked for before its
        // colour is stored.
        surface->ForceSolidLine();
        surface->StoreLineColor(color_to_rgba_bytes(mColor));
      }
      break;
    default:
      if (mColor == 0)
        surface->NoFill();
      else
        surface->StoreFillColor(color_to_rgba_bytes(mColor));  // a solid fill
      break;
  }
}

std::string cPropertyColor::Describe() const {
  char buffer[16];
  // Eight hex digits with leading zeros: 0xFF00 is shown as 0000FF00.
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(mColor));
  return std::string(word_name(mKind)) + "=" + buffer;
}

// ---- property lists ----

rPropertyItem& cPropertyEntries::Append(std::unique_ptr<cLayoutProperty> property) {
  // Items are allocated one by one so that their addresses hold while the vector grows. The
  // returned reference and the partner pointers set in span_open depend on this.
  auto item = std::make_unique<rPropertyItem>();
  item->property = std::move(property);
  mItems.push_back(std::move(item));
  return *mItems.back();
}

rPropertyItem& cPropertyEntries::Prepend(std::unique_ptr<cLayoutProperty> property) {
  auto item = std::make_unique<rPropertyItem>();
  item->property = std::move(property);
  mItems.insert(mItems.begin(), std::move(item));
  return *mItems.front();
}

// Stops at the first property that fails; what the earlier ones changed stays changed.
bool cPropertyEntries::Preview(rFormatting& f) const {
  for (const auto& item : mItems)
    if (item->property && !item->property->Preview(f)) return false;
  return true;
}

void cPropertyEntries::Replay(rFormatting& f) const {
  for (const auto& item : mItems) {
    if (!item->property) continue;
    // The opening word was the first to leave its group's default, so what the surface really
    // holds may differ from the state. The partner that will restore it captures the surface now,
    // which must happen before the new value is applied.
    if (item->defaultFlag && item->partner && item->partner->property) {
      item->partner->property->Capture(f);
      item->property->Apply(f, true);
    } else {
      item->property->Apply(f, false);
    }
    // The record keeps a pointer to the property, so this list must live as long as the record is
    // used.
    if (f.applied) f.applied->Note(*item->property);
  }
}

void rAppliedProperties::Note(cLayoutProperty& property) {
  // Flat and outline share one slot because they set the same text mode, and the later one has to
  // replace the earlier.
  const size_t kind = property.Kind() == LP_OUTLINE ? size_t(LP_FLAT) : size_t(property.Kind());
  if (kind >= cnKinds) return;
  mLast[kind] = &property;
  // Counting starts at 1 and rises with each note, so noting a kind again moves it to the end of
  // the order.
  mOrder[kind] = ++mCount;
}

// Applies the last property of each kind, oldest note first. After b, u, b the orders are u=2 and
// b=3, so u is applied and then the second b. Nothing is noted here, so the record is unchanged
// and can be applied again.
void rAppliedProperties::ApplyAgain(rFormatting& f) const {
  std::array<size_t, cnKinds> kinds{};
  size_t count = 0;
  for (size_t kind = 0; kind < cnKinds; ++kind)
    if (mLast[kind]) kinds[count++] = kind;
  std::sort(kinds.begin(), kinds.begin() + count, [this](size_t a, size_t b) { return mOrder[a] < mOrder[b]; });
  for (size_t k = 0; k < count; ++k) mLast[kinds[k]]->Apply(f, false);
}

// Gives text such as "b=1; u=1*", where the star marks a word that was the first to leave its
// group's default and "-" an item without a property.
std::string cPropertyEntries::Describe() const {
  std::string text;
  for (const auto& item : mItems) {
    if (!text.empty()) text += "; ";
    text += item->property ? item->property->Describe() : "-";
    if (item->defaultFlag) text += "*";
  }
  return text;
}

// ---- variables ----

void cVarDecls::Declare(const rTCProperty* property) {
  // A later declaration of the same name replaces the earlier one. The pointer is kept and not a
  // copy, so the token tree has to outlive the declarations.
  if (property) mItems[upper_trimmed(property->name)] = property;
}

const rTCProperty* cVarDecls::Find(std::string_view name) const {
  const auto found = mItems.find(upper_trimmed(name));
  return found == mItems.end() ? nullptr : found->second;
}

const rTCProperty* cVarDecls::Resolve(const rTCProperty* property) const {
  // Names are unique, so a chain longer than the list has come back on itself; the bound
  // also keeps a long honest chain from being walked for every word that uses it.
  int32_t hops = 0;
  while (property && property->value.kind == TCV_REFERENCE) {
    // With two variables that refer to each other, the third hop exceeds the count of 2 and gives
    // null. A word going through both to a plain value needs only two hops.
    if (++hops > cnRichMaxVariableChain || hops > Count()) return nullptr;
    property = Find(property->value.text);
  }
  return property;
}

// ---- span stack ----

std::unique_ptr<rSpanItem> cPropertiesStack::Pop() {
  // Ownership passes to the caller; an empty stack gives null.
  if (mItems.empty()) return nullptr;
  std::unique_ptr<rSpanItem> item = std::move(mItems.back());
  mItems.pop_back();
  return item;
}

// Finds the lowest item of the unbroken run of opening items on top of the stack, or -1 when the
// top is not opening. For opening, not opening, opening, opening the answer is 2.
int32_t cPropertiesStack::PendingGroup() const {
  int32_t at = Count() - 1;
  if (at < 0 || !mItems[size_t(at)]->opening) return -1;
  while (at > 0 && mItems[size_t(at - 1)]->opening) --at;
  return at;
}

// ---- reading words ----

bool span_open(rFormatting& f, const cVarDecls& vars, const rTCToken* token, cPropertyEntries& opening,
               cPropertyEntries& restore) {
  if (!token || token->type != TCT_PROPERTIES || !token->properties) return false;
  // Only a span that a plain "~>" closes is taken.
  const rTCToken* closing = token->pair;
  if (!closing || closing->type != TCT_PROPERTIES_END || closing->properties) return false;
  for (const rTCProperty* p = token->properties->First(); p; p = p->next) {
    // Variables written inside a span are not declared; only a text entry adds to the list.
    if (p->variable) continue;
    const rWord* word = find_word(p->name, IN_SPAN);
    if (!word) continue;
    std::unique_ptr<cLayoutProperty> taken = make_property(*word, vars, p, f.font);
    if (!taken) continue;
    // This must come before the new value is stored or previewed, or the span would restore its
    // own value.
    std::unique_ptr<cLayoutProperty> before = value_in_force(f, *taken);
    cLayoutProperty* now = taken.get();
    rPropertyItem& open_item = opening.Append(std::move(taken));
    // Restores are put in front so that they undo in reverse. On a 10 pt font, sizes 12 and then
    // 14 in one span leave the restore list as 12, 10, and replaying it ends at 10.
    rPropertyItem& restore_item = restore.Prepend(std::move(before));
    open_item.partner = &restore_item;
    restore_item.partner = &open_item;
    if (word->stillDefault) {
      // The flag is tested before it is cleared below, so only the first word of a group captures
      // from the surface. Later ones restore the value taken from the state.
      open_item.defaultFlag = (f.state.stillDefault & word->stillDefault) != 0;
      f.state.stillDefault &= uint8_t(~word->stillDefault);
      if (word->kind >= LP_STRIKEOUT && word->kind <= LP_OUTLINE)
        store_status(f.state, word->kind, static_cast<cPropertyStatus*>(now)->Value());
    }
    // These ranges rely on the order of the LP_ values: strike-out to outline are stored above
    // without a preview, and text colour onwards, links included, are previewed.
    if (is_font_word(word->kind) || word->kind >= LP_TEXT_COLOR) {
      if (!now->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
    }
  }
  // A well-formed span in which no word could be used also answers false, and both lists are then
  // empty.
  return !opening.Empty();
}

bool is_text_entry(const rTCToken* token) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PROPERTIES), "text", "", nullptr) &&
         token->metadata->properties && !token->metadata->variable;
}

void text_entry_read(rFormatting& f, cVarDecls& vars, const rTCToken* token, cPropertyEntries& list) {
  if (!is_text_entry(token)) return;
  // Words and variables are taken in written order, so a word can use only variables declared
  // before it. There is no restore list: what an entry sets stays in the state and font.
  for (const rTCProperty* p = token->metadata->properties->First(); p; p = p->next) {
    if (p->variable) {
      vars.Declare(p);
      continue;
    }
    const rWord* word = find_word(p->name, IN_ENTRY);
    if (!word) continue;
    std::unique_ptr<cLayoutProperty> taken = make_property(*word, vars, p, f.font);
    if (!taken) continue;
    cLayoutProperty* now = taken.get();
    list.Append(std::move(taken));
    // Words without a group carry 0, whose complement keeps every flag.
    f.state.stillDefault &= uint8_t(~word->stillDefault);
    if (is_font_word(word->kind) || word->kind == LP_LINK) {
      if (!now->Preview(f)) raise_error(errZEFCall, "{not pe.prop.Preview(Self)}");
    } else if (word->kind >= LP_STRIKEOUT && word->kind <= LP_OUTLINE) {
      store_status(f.state, word->kind, static_cast<cPropertyStatus*>(now)->Value());
    } else {
      now->Preview(f);  // alignment, spacing and colours: the state item alone
    }
  }
}

// Answers how many times an insertable stands; whatever is not a named insertable with a readable
// count stands once.
int32_t insertable_count(const cVarDecls& vars, const rTCToken* token) {
  if (!token || token->type != TCT_INSERTABLE || !token->insertable) return 1;
  const rTCT_INSERTABLE* insertable = token->insertable;
  if (insertable->kind != TCI_NAMED || !insertable->properties) return 1;
  for (const rTCProperty* p = insertable->properties->First(); p; p = p->next) {
    if (p->variable || !zodizero_names_same(p->name, "count")) continue;
    int32_t count = 0;
    if (!tblocks_property_integer(vars.Resolve(p), count)) return 1;
    // Negative counts become 0 and large ones are cut to the limit. The first "count" found
    // decides, and any later one is not looked at.
    return count < 0 ? 0 : count > cnRichMaxCount ? cnRichMaxCount : count;
  }
  return 1;
}

bool read_font_size(const cVarDecls& vars, const rTCProperty* property, const cFont& font, double& written,
                    double& size, uint8_t& unit, uint8_t& form) {
  const rTCProperty* value = vars.Resolve(property);
  if (!value) return false;
  // The px type may stand on the word itself or on the variable it resolves to; everything else is
  // in points.
  const bool pixels = type_is(property, "px") || type_is(value, "px");
  double number = 0, result = 0;
  uint8_t how = SIZE_ABSOLUTE;
  if (tblocks_property_float(value, number)) {
    result = number;
  } else {
    std::string text;
    // Text is taken only as a change to the current size, so it needs a sign and at least one more
    // character.
    if (!tblocks_property_text(value, text) || text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    std::string_view digits(text);
    digits.remove_prefix(1);
    if (digits.back() == '%') {
      how = SIZE_PERCENT;
      digits.remove_suffix(1);
    } else {
      how = SIZE_RELATIVE;
    }
    // Restricting the characters keeps out exponents and names such as "inf", which from_chars
    // would accept. A second point, as in "1.2.3", is caught below because parsing stops before
    // the end.
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || !(number > 0)) return false;
    if (text[0] == '-') number = -number;
    const double current = pixels ? font.Height() : font.SizePt();
    // "+50%" on 10 gives 10 + 0.1 * 50 = 15, and "-2" on 12 gives 10.
    result = how == SIZE_PERCENT ? current + current / 100 * number : current + number;
  }
  // A size of 0 or less would flip or default the font; a huge one would only make
  // glyphs no screen shows.
  if (!std::isfinite(result) || result <= 0 || result > cnRichMaxFontSize) return false;
  written = number;
  size = result;
  unit = pixels ? SIZE_PIXELS : SIZE_POINTS;
  form = how;
  return true;
}

// The unit comes out as 0 for auto, 1 for percent, 3 for pt, 4 for mm, 5 for ch and 2 for any
// other number. Outputs are written only on success.
bool read_measure(const cVarDecls& vars, const rTCProperty* property, uint8_t& unit, double& value) {
  const rTCProperty* resolved = vars.Resolve(property);
  if (!resolved) return false;
  double number = 0;
  if (tblocks_property_float(resolved, number)) {
    if (!std::isfinite(number) || std::fabs(number) > cnRichMaxMeasure) return false;
    // A type on the word as written wins over the type of the variable it refers to.
    const rTCProperty* typed = property->type ? property : resolved;
    unit = type_is(typed, "pt") ? 3 : type_is(typed, "mm") ? 4 : type_is(typed, "ch") ? 5 : 2;
    value = number;
    return true;
  }
  std::string text;
  if (!tblocks_property_text(resolved, text)) return false;
  if (zodizero_names_same(text, "auto")) {
    unit = 0;
    value = -1;
    return true;
  }
  size_t at = text.find_first_of("0123456789");
  if (at == std::string::npos) return false;
  double percent = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    percent = percent * 10 + (text[at] - '0');
    if (percent > cnRichMaxMeasure) return false;
    ++at;
  }
  // The percent sign must follow the digits and end the text: "50%" passes, while "12.5%" stops at
  // the point and is refused.
  if (at + 1 != text.size() || text[at] != '%') return false;
  unit = 1;
  value = percent;
  return true;
}

bool read_counter_pattern(std::string_view text, rCounterPattern& pattern) {
  const size_t open = text.find('{');
  if (open == std::string_view::npos) return false;
  // Filled separately and moved out at the end, so a refused text leaves the caller's pattern as
  // it was. "({1+2})" reads as prefix "(", start 1, step 2 and suffix ")".
  rCounterPattern read;
  read.prefix.assign(text.substr(0, open));
  size_t at = open + 1;
  if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (!read_digits(text, at, read.start)) return false;
    read.style = 7;
  } else if (at < text.size() && ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) {
    // A letter counter starts from the character's code, 97 for "a", and takes a single letter:
    // "{ab}" fails at the closing brace test.
    read.start = static_cast<unsigned char>(text[at]);
    read.style = 8;
    ++at;
  } else {
    return false;
  }
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const bool minus = text[at] == '-';
    ++at;
    // A sign without digits means a step of one, so "{5-}" counts 5, 4, 3.
    int64_t step = 1;
    if (at < text.size() && text[at] >= '0' && text[at] <= '9' && !read_digits(text, at, step)) return false;
    read.step = minus ? -step : step;
  }
  if (at >= text.size() || text[at] != '}') return false;
  read.suffix.assign(text.substr(at + 1));
  pattern = std::move(read);
  return true;
}

std::string counter_tag(const rCounterPattern& pattern, int64_t row) {
  // Row 0 shows the start itself. With start 1 and step 2, row 3 gives 1 + 3 * 2 = 7; with "{a+}",
  // row 2 gives 99, the letter "c".
  const int64_t counter = pattern.start + row * pattern.step;
  std::string tag = pattern.prefix;
  if (pattern.style == 7) {
    tag += std::to_string(counter);
  } else {
    // Letters run up to "~"; a counter that went below 0 has no character either.
    tag += counter >= 0 && counter < 127 ? static_cast<char>(counter) : '~';
  }
  tag += pattern.suffix;
  return tag;
}
