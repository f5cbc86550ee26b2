// The tree reader: turns the body of a tool document into a display list. It walks the
// tokens of the structure it is given, tests each against the tags of the order table
// (entries, structures and property spans, in a fixed order of recognition), appends one
// draw entry for every element, style command, group and variable it meets and fills the
// element through its setters. Groups read their body with the same walk.
#include <memory>
#include <string>

#include "elements/kinds/com_skins_digits.h"
#include "elements/kinds/com_skins_embedded.h"
#include "elements/kinds/com_skins_event.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_pen.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_styles.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- the walk ----

namespace {

// What every branch reads against.
struct rTreeReading {
  rSkinObject* root;
  cDrawEntries* list;
};

// Handles a token that passed its step's test. An entry or span branch leaves the cursor
// on the token; a structure branch leaves it on the structure's close (null when the
// tokens ran out first). command is the span's property that carries the command.
using tBranch = void (*)(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty* command);

// An entry that holds an element record, appended from the token's head with its element
// in place, before the element reads anything: a fault leaves the entry in the list.
template <class Element>
Element* append_element(rTreeReading& reading, const rTCToken* token, uint8_t kind) {
  rDrawEntry* entry = reading.list->AppendFromHead(token);
  auto element = std::make_unique<Element>();
  Element* record = element.get();
  entry->value.element = element.release();
  entry->kind = kind;
  entry->has_routines = 1;
  return record;
}

void read_line(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjLine* line = append_element<rObjLine>(reading, cursor, DK_LINE);
  line_read_properties(*line, cursor, reading.root, reading.list);
}

void read_circle(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjCircle* circle = append_element<rObjCircle>(reading, cursor, DK_CIRCLE);
  circle_read_properties(*circle, cursor, reading.root, reading.list);
}

void read_rectangle(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjRectangle* rectangle = append_element<rObjRectangle>(reading, cursor, DK_RECTANGLE);
  rectangle_read_properties(*rectangle, cursor, reading.root, reading.list);
}

void read_pen_dash(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjPenDash* dash = append_element<rObjPenDash>(reading, cursor, DK_PEN_DASH);
  pen_dash_read_properties(*dash, cursor, reading.root, reading.list);
}

void read_pen_arrows(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  pen_arrows_read_properties(*append_element<rObjPenArrows>(reading, cursor, DK_PEN_ARROWS), cursor);
}

void read_shadow(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  shadow_read_properties(*append_element<rObjShadow>(reading, cursor, DK_SHADOW), cursor);
}

void read_font(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  font_read_properties(*append_element<rObjFont>(reading, cursor, DK_FONT), cursor);
}

void read_endpoint(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjEndpoint* endpoint = append_element<rObjEndpoint>(reading, cursor, DK_ENDPOINT);
  endpoint_read_properties(*endpoint, cursor, reading.root, reading.list);
}

void read_origin(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjOrigin* origin = append_element<rObjOrigin>(reading, cursor, DK_ORIGIN);
  origin_read_properties(*origin, cursor, reading.root, reading.list);
}

void read_shape_merge(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rDrawEntry* entry = reading.list->AppendFromHead(cursor);
  auto* merge = new rObjShapeMerge(MERGE_NONE, reading.list);
  entry->value.element = merge;
  entry->kind = DK_SHAPE_MERGE;
  entry->has_routines = 1;
  shape_merge_read_properties(*merge, *entry, cursor);
}

// Elements that read their own entry: the entry is appended first, so a fault leaves it
// in the list like the others.
template <class Element, uint8_t Kind>
void read_own_entry(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rDrawEntry* entry = reading.list->AppendFromHead(cursor);
  auto element = std::make_unique<Element>();
  Element* record = element.get();
  entry->value.element = element.release();
  entry->kind = Kind;
  entry->has_routines = 1;
  record->SetOwner(entry);
  record->Read(cursor, reading.root, *entry, reading.list);
}

void read_svg_structure(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjSVG* svg = append_element<rObjSVG>(reading, cursor, DK_SVG);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  svg->Read(cursor, reading.root, *entry, reading.list);
}

void read_svg_entry(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjSVG* svg = append_element<rObjSVG>(reading, cursor, DK_SVG);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  svg_entry_read_properties(*svg, *entry, cursor, reading.root, reading.list);
}

void read_image(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjImage* image = append_element<rObjImage>(reading, cursor, DK_IMAGE);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  image_read_properties(*image, *entry, cursor, reading.root, reading.list);
}

void read_polygon(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjPolygon* polygon = append_element<rObjPolygon>(reading, cursor, DK_POLYGON);
  polygon_read_properties(*polygon, cursor, reading.root, reading.list);
}

void read_path(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  append_element<rObjPath>(reading, cursor, DK_PATH);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  if (!reading.root->ReadPathText(cursor, *entry, reading.list)) reader_fail("PE64");
}

void read_gradient(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjGradient* gradient = append_element<rObjGradient>(reading, cursor, DK_GRADIENT);
  gradient_read_structure(*gradient, cursor, reading.root, reading.list);
}

void read_matrix(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  append_element<rObjMatrix>(reading, cursor, DK_MATRIX);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  if (!reading.root->ReadMatrixText(cursor, *entry, reading.list)) reader_fail("PE115");
}

// The digit element reads its own entry, then finds its groups against the root.
void read_digits(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rDrawEntry* entry = reading.list->AppendFromHead(cursor);
  auto* digits = new rObjDigits(entry, reading.list);
  entry->value.element = digits;
  entry->kind = DK_SVG_DIGITS;
  entry->has_routines = 1;
  digits->Read(cursor, reading.root, *entry, reading.list);
  digits->BuildGroups(reading.root);
}

// The entry form of a string, read here; the structure form reads itself up to its close.
void read_string_entry(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  string_read_entry(*append_element<rObjString>(reading, cursor, DK_STRING), cursor, reading.root, reading.list);
}

void read_string_structure(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rObjString* string = append_element<rObjString>(reading, cursor, DK_STRING);
  rDrawEntry* entry = static_cast<rDrawEntry*>(reading.list->Last());
  rTCMatch match;
  tblocks_structure_match(cursor, "draw_string", "", &match);
  string->Read(cursor, reading.root, *entry, reading.list);
  // Whatever the element read, nothing inside its structure is read as list content.
  while (cursor && !tblocks_closes(cursor, &match)) cursor = cursor->next;
}

// The object is created with its owner entry, whose role decides how its mask is read.
void read_object(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  rDrawEntry* entry = reading.list->AppendFromHead(cursor);
  auto* object = new rObject(entry);
  entry->value.element = object;
  entry->kind = DK_OBJECT;
  entry->has_routines = 1;
  object_read_properties(*object, cursor, reading.root, reading.list);
}

// A style command's span: the property that carries the command holds its value.
template <uint8_t Kind>
void read_style(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty* command) {
  style_command_read(Kind, cursor, command, reading.list);
}

int32_t list_depth(const cDrawEntries* list) {
  int32_t depth = 0;
  for (const cDrawEntries* parent = list ? list->parent : nullptr; parent && depth <= cnMaxGroupDepth;
       parent = parent->parent)
    ++depth;
  return depth;
}

// Reads an include or exclude list into the set of hours (minutes): include empties it
// first, exclude does not; every integer item in 1..last sets (include) or clears
// (exclude) its bit. Answers the items taken as a set.
uint64_t read_hour_items(const rTCProperty* property, int32_t last, bool include, uint64_t& set) {
  uint64_t taken = 0;
  for (const rTCEntry* item = property->value.list->First(); item; item = item->next) {
    if (item->value.kind != TCV_INTEGER || item->value.integer < 1 || item->value.integer > last) continue;
    taken |= uint64_t(1) << item->value.integer;
  }
  if (include)
    set = taken;
  else
    set &= ~taken;
  return taken;
}

void read_group(rTreeReading& reading, const rTCToken*& cursor, const rTCProperty*) {
  if (list_depth(reading.list) >= cnMaxGroupDepth) reader_fail(cnGroupDepthTag);
  rDrawEntry* entry = reading.list->AppendFromHead(cursor);
  auto* nested = new cDrawEntries(reading.list, DK_GROUP, entry->role);
  entry->value.list = nested;
  entry->kind = DK_GROUP;
  nested->SetEvent(entry->name);
  const uint8_t role = entry->role;
  const bool hours = role == ROLE_H360 || role == ROLE_N360;
  const bool minutes = role == ROLE_M360;
  if (hours) nested->hours = cnAllHours;
  if (minutes) nested->minutes = cnAllMinutes;

  const cTCProperties* properties = tblocks_token_properties(cursor);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    const bool include = zodizero_names_same(name, "include");
    if (include || zodizero_names_same(name, "exclude")) {
      if (!(hours || minutes) || property->value.kind != TCV_LIST || !property->value.list) continue;
      std::string text;
      if (hours) {
        uint64_t set = nested->hours;
        const uint64_t taken = read_hour_items(property, 12, include, set);
        nested->hours = uint16_t(set);
        text = hour_set_to_text(uint16_t(taken));
      } else {
        const uint64_t taken = read_hour_items(property, 60, include, nested->minutes);
        text = minute_set_to_text(taken);
      }
      (include ? nested->include_text : nested->exclude_text) = text;
    } else if (zodizero_names_same(name, "radius")) {
      // Names in the radius resolve against the list the group stands in.
      std::string text;
      double number = 0;
      uint8_t seen = 0;
      switch (value_property_read(property, text, number, 0, seen)) {
        case 1:
          if (!nested->SetRadius(text, reading.root, reading.list)) reader_fail("PE136");
          break;
        case 2:
          if (!nested->SetRadiusNumber(reading.root, number)) reader_fail("PE137");
          break;
        default:
          break;
      }
    } else {
      std::string text;
      bool flag = false;
      uint32_t color = 0;
      if (zodizero_names_same(name, "xref")) {
        if (tblocks_property_boolean(property, flag)) nested->link = flag ? 1 : 0;
      } else if (zodizero_names_same(name, "href")) {
        if (tblocks_property_text(property, text)) nested->link_target = text;
      } else if (zodizero_names_same(name, "lclr")) {
        if (tblocks_property_color(property, color)) nested->link_color = color;
      } else if (zodizero_names_same(name, "xnfo")) {
        if (tblocks_property_boolean(property, flag)) nested->info = flag ? 1 : 0;
      } else if (zodizero_names_same(name, "info")) {
        if (tblocks_property_text(property, text)) nested->info_text = text;
      }
    }
  }
  reading.root->ReadTree(cursor, "foreach", nested);
}

enum class eTest : uint8_t { Entry, Structure, Span };

struct rStep {
  eTest test;
  std::string_view tag;
  uint8_t kind;
  // Null while the element's branch is not there yet: its entries and spans are passed
  // over and its structures skipped whole, so that nothing inside them is read as if it
  // stood in the list.
  tBranch branch;
};

// The order of recognition. Tests of different kinds never take the same token, so each
// kind of token is tried against its own steps in this order.
constexpr rStep cnSteps[] = {
    {eTest::Entry, "draw_line", DK_LINE, read_line},
    {eTest::Entry, "draw_circle", DK_CIRCLE, read_circle},
    {eTest::Entry, "draw_rectangle", DK_RECTANGLE, read_rectangle},
    {eTest::Entry, "draw_polygon", DK_POLYGON, read_polygon},
    {eTest::Structure, "draw_path", DK_PATH, read_path},
    {eTest::Structure, "draw_string", DK_STRING, read_string_structure},
    {eTest::Entry, "draw_string", DK_STRING, read_string_entry},
    {eTest::Entry, "draw_image", DK_IMAGE, read_image},
    {eTest::Entry, "event", DK_EVENT, read_own_entry<rObjEvent, DK_EVENT>},
    {eTest::Entry, "svg_digits", DK_SVG_DIGITS, read_digits},
    {eTest::Entry, "embedded", DK_EMBEDDED, read_own_entry<rObjEmbedded, DK_EMBEDDED>},
    {eTest::Structure, "draw_svg", DK_SVG, read_svg_structure},
    {eTest::Entry, "draw_svg", DK_SVG, read_svg_entry},
    {eTest::Span, "pencolor", DK_PEN_COLOR, read_style<DK_PEN_COLOR>},
    {eTest::Span, "shadowcolor", DK_SHADOW_COLOR, read_style<DK_SHADOW_COLOR>},
    {eTest::Span, "penoff", DK_PEN_OFF, read_style<DK_PEN_OFF>},
    {eTest::Span, "pendashoff", DK_PEN_DASH_OFF, read_style<DK_PEN_DASH_OFF>},
    {eTest::Span, "penarrowoff", DK_PEN_ARROW_OFF, read_style<DK_PEN_ARROW_OFF>},
    {eTest::Span, "distortionoff", DK_DISTORTION_OFF, read_style<DK_DISTORTION_OFF>},
    {eTest::Span, "penwidth", DK_PEN_WIDTH, read_style<DK_PEN_WIDTH>},
    {eTest::Entry, "pendash", DK_PEN_DASH, read_pen_dash},
    {eTest::Entry, "penarrows", DK_PEN_ARROWS, read_pen_arrows},
    {eTest::Span, "penjoin", DK_PEN_JOIN, read_style<DK_PEN_JOIN>},
    {eTest::Span, "pencap", DK_PEN_CAP, read_style<DK_PEN_CAP>},
    {eTest::Span, "textspacing", DK_TEXT_SPACING, read_style<DK_TEXT_SPACING>},
    {eTest::Span, "fillrule", DK_FILL_RULE, read_style<DK_FILL_RULE>},
    {eTest::Span, "fillcolor", DK_FILL_COLOR, read_style<DK_FILL_COLOR>},
    {eTest::Span, "filloff", DK_FILL_OFF, read_style<DK_FILL_OFF>},
    {eTest::Span, "fillgradient", DK_FILL_GRADIENT, read_style<DK_FILL_GRADIENT>},
    {eTest::Span, "pengradient", DK_PEN_GRADIENT, read_style<DK_PEN_GRADIENT>},
    {eTest::Span, "shadowon", DK_SHADOW_ON, read_style<DK_SHADOW_ON>},
    {eTest::Span, "shadowoff", DK_SHADOW_OFF, read_style<DK_SHADOW_OFF>},
    {eTest::Span, "textcolor", DK_TEXT_COLOR, read_style<DK_TEXT_COLOR>},
    {eTest::Span, "textalign", DK_TEXT_ALIGN, read_style<DK_TEXT_ALIGN>},
    {eTest::Span, "textmode", DK_TEXT_MODE, read_style<DK_TEXT_MODE>},
    {eTest::Span, "svgcolor", DK_SVG_COLOR, read_style<DK_SVG_COLOR>},
    {eTest::Span, "mastercomposition", DK_MASTER_COMPOSITION, read_style<DK_MASTER_COMPOSITION>},
    {eTest::Span, "masteralpha", DK_MASTER_ALPHA, read_style<DK_MASTER_ALPHA>},
    {eTest::Entry, "font", DK_FONT, read_font},
    {eTest::Entry, "shadow", DK_SHADOW, read_shadow},
    {eTest::Structure, "gradient", DK_GRADIENT, read_gradient},
    {eTest::Structure, "matrix", DK_MATRIX, read_matrix},
    {eTest::Entry, "object", DK_OBJECT, read_object},
    {eTest::Structure, "foreach", DK_GROUP, read_group},
    {eTest::Entry, "shapemerge", DK_SHAPE_MERGE, read_shape_merge},
    {eTest::Entry, "origin", DK_ORIGIN, read_origin},
    {eTest::Entry, "endpoint", DK_ENDPOINT, read_endpoint},
};

// The span of a variable, ~<#name=...>: its first property is declared and names the
// variable; the rest of the span is not read. No head: the entry is appended bare.
void read_variable(rTreeReading& reading, const rTCToken*&, const rTCProperty* first) {
  rDrawEntry* entry = reading.list->AppendEntry();
  auto element = std::make_unique<rObjVariable>();
  rObjVariable* variable = element.get();
  entry->value.element = element.release();
  entry->kind = DK_VARIABLE;
  entry->has_routines = 1;
  entry->SetName(first->name);
  variable_read_property(*variable, first, reading.root, reading.list);
}

// Moves the cursor from a structure's start onto its close, or to null when the tokens run
// out first.
void skip_structure(const rTCToken*& cursor, const rTCMatch& match) {
  while (cursor && !tblocks_closes(cursor, &match)) cursor = cursor->next;
}

void read_token(rTreeReading& reading, const rTCToken*& cursor) {
  const rTCToken* token = cursor;
  switch (token->type) {
    case TCT_METADATA:
      for (const rStep& step : cnSteps) {
        if (step.test != eTest::Entry ||
            !tblocks_entry_match(token, tc_meta_kinds(TCM_PROPERTIES), step.tag, "", nullptr))
          continue;
        if (step.branch) step.branch(reading, cursor, nullptr);
        return;
      }
      return;
    case TCT_STRUCTURE:
      for (const rStep& step : cnSteps) {
        rTCMatch match;
        if (step.test != eTest::Structure || !tblocks_structure_match(token, step.tag, "", &match)) continue;
        if (step.branch)
          step.branch(reading, cursor, nullptr);
        else
          skip_structure(cursor, match);
        return;
      }
      return;
    case TCT_PROPERTIES: {
      if (!token->properties || token->properties->Count() == 0) return;
      for (const rStep& step : cnSteps) {
        const rTCProperty* command = nullptr;
        if (step.test != eTest::Span || !tblocks_property_find(token, step.tag, command)) continue;
        if (step.branch) step.branch(reading, cursor, command);
        return;
      }
      const rTCProperty* first = token->properties->First();
      if (first->variable) {
        read_variable(reading, cursor, first);
        return;
      }
      reader_fail("PE162");
    }
    default:
      return;
  }
}

}  // namespace

bool rSkinObject::ReadTree(const rTCToken*& cursor, std::string_view structure, cDrawEntries* list) {
  rTCMatch match;
  if (!list || !tblocks_structure_match(cursor, structure, "", &match)) return false;
  rTreeReading reading{this, list};
  for (;;) {
    if (!cursor) return true;
    cursor = cursor->next;
    if (!cursor || tblocks_closes(cursor, &match)) return true;
    read_token(reading, cursor);
  }
}
