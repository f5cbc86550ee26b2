// Style commands: the span branches of the tree reader and what each command does to the
// drawing context.
#include "elements/kinds/com_skins_styles.h"

#include <string>

#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins_reader.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// How a command's value is read and kept.
enum class eStyleValue : uint8_t { None, Color, Number, Keyword, Composition, Pair, Gradient };

// One row of the command table: which reader a value goes through, whether a name is kept, and the
// tags to raise. The tags view string literals, so they stay valid for the life of the program.
struct rStyleCommand {
  uint8_t kind;
  eStyleValue value;
  // Whether read_name looks at the span's "name". The None and Gradient branches return before
  // this is consulted, so setting it on such a row has no effect.
  bool named;
  // The tag of a value of the wrong kind (colour, number, text, list), and of the later
  // check (fewer than two texts; a name found nowhere); empty for none.
  std::string_view tag;
  std::string_view second_tag = {};
  // The tag of a gradient name that leads to no gradient.
  std::string_view third_tag = {};
};

// A kind counts as a style command because it has a row here. A new command needs a row, a case in
// style_command_apply and, for a Keyword, one in keyword_code. The Keyword rows carry no tag
// because a value that is no text ends quietly without an entry.
constexpr rStyleCommand cnStyleCommands[] = {
    {DK_PEN_COLOR, eStyleValue::Color, true, "PE87"},
    {DK_PEN_OFF, eStyleValue::None, false, {}},
    {DK_PEN_GRADIENT, eStyleValue::Gradient, false, "PE96", "PE95", "PE94"},
    {DK_PEN_WIDTH, eStyleValue::Number, true, "PE89"},
    {DK_PEN_JOIN, eStyleValue::Keyword, true, {}},
    {DK_PEN_CAP, eStyleValue::Keyword, true, {}},
    {DK_PEN_DASH_OFF, eStyleValue::None, false, {}},
    {DK_PEN_ARROW_OFF, eStyleValue::None, false, {}},
    {DK_FILL_RULE, eStyleValue::Keyword, true, {}},
    {DK_FILL_COLOR, eStyleValue::Color, true, "PE90"},
    {DK_FILL_OFF, eStyleValue::None, false, {}},
    {DK_FILL_GRADIENT, eStyleValue::Gradient, false, "PE93", "PE92", "PE91"},
    {DK_SHADOW_ON, eStyleValue::None, false, {}},
    {DK_SHADOW_OFF, eStyleValue::None, false, {}},
    {DK_SHADOW_COLOR, eStyleValue::Color, true, "PE88"},
    {DK_TEXT_COLOR, eStyleValue::Color, true, "PE97"},
    {DK_TEXT_ALIGN, eStyleValue::Pair, false, "PE99", "PE98"},
    {DK_TEXT_SPACING, eStyleValue::Number, true, "PE89b"},
    {DK_TEXT_MODE, eStyleValue::Pair, true, "PE99b", "PE98b"},
    {DK_SVG_COLOR, eStyleValue::Color, true, "PE100"},
    {DK_MASTER_COMPOSITION, eStyleValue::Composition, false, "PE101"},
    {DK_MASTER_ALPHA, eStyleValue::Number, true, "PE102"},
    {DK_DISTORTION_OFF, eStyleValue::None, false, {}},
};

// Null is the answer for a kind without a row, and both callers rely on it: one turns it into
// false, the other leaves before reading anything.
const rStyleCommand* style_command(uint8_t kind) {
  for (const rStyleCommand& command : cnStyleCommands)
    if (command.kind == kind) return &command;
  return nullptr;
}

uint8_t keyword_code(uint8_t kind, std::string_view text) {
  switch (kind) {
    case DK_PEN_JOIN: return line_join_from_keyword(text);
    case DK_PEN_CAP: return line_cap_from_keyword(text);
    case DK_FILL_RULE: return fill_rule_from_keyword(text);
    // A Keyword row whose kind has no case above ends here, and each of its texts would be stored
    // as 0.
    default: return 0;
  }
}

rDrawEntry* append_command(cDrawEntries* list, uint8_t kind) {
  rDrawEntry* entry = list->AppendEntry();
  // The callers use the result unchecked, so a failed append has to raise here; the next lines
  // count on reader_fail not returning.
  if (!entry) reader_fail("{AppendEntry=NIL}");
  entry->kind = kind;
  return entry;
}

// The span's "name", when it reads as text, names the entry.
void read_name(const rTCToken* token, rDrawEntry& entry) {
  const rTCProperty* name = nullptr;
  std::string text;
  // A name that is missing or no text is no error: the entry just stays without one from the span.
  if (tblocks_property_find(token, "name", name) && tblocks_property_text(name, text)) entry.SetName(text);
}

}  // namespace

bool draw_kind_is_style_command(uint8_t kind) { return style_command(kind) != nullptr; }

// style_command_apply does not ask this itself, so a merge pass has to test the kind before it
// applies an entry.
bool style_command_in_merge_pass(uint8_t kind) {
  return kind == DK_PEN_WIDTH || kind == DK_FILL_RULE || kind == DK_TEXT_ALIGN || kind == DK_TEXT_SPACING;
}

namespace {

// The span's "show", when it reads as a flag: a command the user unticked.
void read_show(const rTCToken* token, rDrawEntry& entry) {
  const rTCProperty* show = nullptr;
  bool flag = true;
  // Both calls must succeed before entry.show is touched; otherwise the entry keeps the value it
  // had when it was appended.
  if (tblocks_property_find(token, "show", show) && tblocks_property_boolean(show, flag)) entry.show = flag ? 1 : 0;
}

// The command's entry, appended from the span; null when the span makes none.
rDrawEntry* read_command(const rStyleCommand* style, uint8_t kind, const rTCToken* token, const rTCProperty* command,
                         cDrawEntries* list) {
  rDrawEntry* entry = nullptr;
  std::string text;
  // The colour, number, keyword and composition branches check the value before they append, so a
  // refused value leaves no entry behind.
  switch (style->value) {
    case eStyleValue::None:
      // The property's value is never looked at here: the presence of the command is all that
      // counts.
      return append_command(list, kind);
    case eStyleValue::Color: {
      uint32_t color = 0;
      if (!tblocks_property_color(command, color)) reader_fail(style->tag);
      entry = append_command(list, kind);
      entry->value.color = color;
      break;
    }
    case eStyleValue::Number: {
      double number = 0;
      if (!tblocks_property_float(command, number)) reader_fail(style->tag);
      entry = append_command(list, kind);
      entry->value.number = number;
      break;
    }
    case eStyleValue::Keyword:
      // A value that is not a text makes no entry at all.
      if (!tblocks_property_text(command, text)) return nullptr;
      entry = append_command(list, kind);
      entry->value.keywords[0] = keyword_code(kind, text);
      break;
    case eStyleValue::Composition:
      if (!tblocks_property_text(command, text)) reader_fail(style->tag);
      entry = append_command(list, kind);
      entry->value.keywords[0] = composition_from_keyword(text);
      break;
    case eStyleValue::Pair: {
      // The kind is tested before the list pointer is used, and an empty list fails here with the
      // first tag, before an entry exists.
      if (command->value.kind != TCV_LIST || !command->value.list || command->value.list->Count() == 0)
        reader_fail(style->tag);
      entry = append_command(list, kind);
      int32_t taken = 0;
      // Counts texts, not items: an item that does not read as text takes no place. If the first
      // of three items is no text, the second goes to keywords[0] and the third to keywords[1].
      // Items after the second text are not looked at.
      for (const rTCEntry* item = command->value.list->First(); item && taken < 2; item = item->next) {
        if (!tblocks_value_text(&item->value, text)) continue;
        // Both places of textalign use the same keyword set, while textmode takes a text mode
        // first and a gradient mode second, so their order in the list matters.
        entry->value.keywords[taken] = kind == DK_TEXT_ALIGN ? align_from_keyword(text)
                                       : taken == 0          ? text_mode_from_keyword(text)
                                                             : text_gradient_mode_from_keyword(text);
        ++taken;
      }
      // Done before the count is checked, so that a textmode entry which stays after a failure
      // still has its name.
      if (style->named) read_name(token, *entry);
      if (taken < 2) reader_fail(style->second_tag);
      return entry;
    }
    case eStyleValue::Gradient: {
      if (!tblocks_property_text(command, text)) reader_fail(style->tag);
      entry = append_command(list, kind);
      // The entry holds the reference before it is resolved, so when a check below raises, the
      // reference is still reachable through the entry left in the list.
      entry->value.reference = new rObjRefByName;
      if (!entry->value.reference->Resolve(text, list)) reader_fail(style->second_tag);
      // Finding the name is not enough: an entry of another kind may bear it, and that raises the
      // third tag instead of the second.
      const rDrawEntry* target = entry->value.reference->Target();
      if (!target || target->kind != DK_GRADIENT) reader_fail(style->third_tag);
      return entry;
    }
  }
  // Reached by the colour, number, keyword and composition branches; the others have returned by
  // now.
  if (style->named) read_name(token, *entry);
  return entry;
}

}  // namespace

void style_command_read(uint8_t kind, const rTCToken* token, const rTCProperty* command, cDrawEntries* list) {
  const rStyleCommand* style = style_command(kind);
  if (!style || !list) return;
  // The show flag comes last, so an entry left behind by a raised error has not had it read.
  if (rDrawEntry* entry = read_command(style, kind, token, command, list)) read_show(token, *entry);
}

// The kind decides which member of the value is read, and it must be the one read_command filled
// for that kind. The show flag is not looked at here, so a caller that honours it has to test it
// first.
void style_command_apply(cRendererSurface& surface, const rDrawEntry& entry) {
  const uDrawValue& value = entry.value;
  switch (entry.kind) {
    case DK_PEN_COLOR: surface.SetLineColor(value.color); break;
    case DK_PEN_OFF: surface.NoPen(); break;
    case DK_PEN_WIDTH: surface.SetLineWidth(value.number); break;
    case DK_PEN_JOIN: surface.SetLineJoin(value.keywords[0]); break;
    case DK_PEN_CAP: surface.SetLineCap(value.keywords[0]); break;
    case DK_PEN_DASH_OFF: surface.SetSolidLine(); break;
    case DK_PEN_ARROW_OFF: surface.ClearLineEnds(); break;
    case DK_FILL_RULE: surface.SetFillRule(value.keywords[0]); break;
    case DK_FILL_COLOR: surface.SetFillColor(value.color); break;
    case DK_FILL_OFF: surface.NoFill(); break;
    case DK_SHADOW_ON: surface.RestoreShadow(); break;
    case DK_SHADOW_OFF: surface.NoShadow(); break;
    case DK_SHADOW_COLOR: surface.SetShadowColor(value.color); break;
    case DK_TEXT_COLOR: surface.SetTextColor(value.color); break;
    case DK_TEXT_ALIGN: surface.SetTextAlign(eAlign(value.keywords[0]), eAlign(value.keywords[1])); break;
    case DK_TEXT_SPACING: surface.SetLineSpacing(value.number); break;
    case DK_TEXT_MODE:
      surface.SetTextMode(eTextMode(value.keywords[0]));
      surface.SetTextGradientMode(eTextGradientMode(value.keywords[1]));
      break;
    case DK_SVG_COLOR: surface.SetSvgColor(value.color); break;
    case DK_MASTER_COMPOSITION: surface.SetCompositionMode(value.keywords[0]); break;
    case DK_MASTER_ALPHA: surface.SetOpacity(value.number); break;
    case DK_DISTORTION_OFF: surface.ResetDistortion(); break;
    case DK_PEN_GRADIENT:
    case DK_FILL_GRADIENT: {
      // A reference that no longer leads to a gradient with a record does nothing.
      const rObjRefByName* reference = value.reference;
      // The target is looked up again at each call, although the reader checked it, because the
      // list may have changed since.
      const rObjGradient* element = gradient_of_entry(reference ? reference->Target() : nullptr);
      rGradient* gradient = element ? element->Gradient() : nullptr;
      if (!gradient) break;
      if (entry.kind == DK_PEN_GRADIENT)
        gradient->SetPenKeepBox(surface);
      else
        gradient->SetFillKeepBox(surface);
      break;
    }
    default: break;
  }
}
