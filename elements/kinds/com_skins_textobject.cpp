// The masked-text object: values, text form, reading, and the drawing of each role.
#include "elements/kinds/com_skins_textobject.h"

#include <cmath>

#include "elements/kinds/com_skins_chunks.h"
#include "elements/kinds/com_skins_digits.h"
#include "elements/kinds/com_skins_masks.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/vector/zef_svg.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// Tolerance for calling an angle zero or a scale 1. RenderRichText uses it to skip a transform
// that would change nothing, and DrawWedge to choose the straight triangle.
constexpr double cnTiny = 1e-14;
// Last resort of the TZONE role, shown when the root gives no zone name and the mask is empty too.
constexpr std::string_view cnLocalTime = "Local Time";

// The old value is gone before the new text is parsed. When SetExpression answers false, the
// pointer still holds the fresh value and not the earlier one, so a caller that must keep the old
// value has to check the text first.
bool set_value(std::unique_ptr<rAValue>& value, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  value = std::make_unique<rAValue>();
  return value->SetExpression(text, root, list);
}

bool set_size(std::unique_ptr<rAValue>& value, rSkinObject* root, double number) {
  value = std::make_unique<rAValue>();
  return value->SetSize(root, number);
}

// The codes a text of the element is shaped for: its own, else the framework's defaults.
struct rCodes {
  // Views only: they borrow from the strings of the object or the root and must not outlive them,
  // so the codes are worked out anew for each preparation.
  std::string_view language, country, variant;
};
// The language decides for all three codes. An object with a country but an empty language gets
// the default country as well, so codes of two sources are never mixed.
rCodes element_codes(const std::string& lang, const std::string& cntr, const std::string& vrnt) {
  if (!lang.empty()) return {lang, cntr, vrnt};
  return {gDefaultLanguage, gDefaultCountry, gDefaultVariant};
}

// The text laid along the path (shaped when there is a shaped text).
void text_on_path(cRendererSurface* surface, cPath* guide, cScriptText* script, const std::string& text,
                  cHitTest* hit, const rObject& object, double base_length) {
  // With a shaped text the plain string is not looked at, so the script must belong to the text
  // passed in. PrepareScript sees to that before both callers come here.
  if (script)
    surface->DrawScriptTextOnPath(guide, script, hit, object.xscale, object.lcut, base_length, object.fixed);
  else
    surface->DrawTextOnPath(guide, text, hit, object.xscale, object.lcut, base_length, object.fixed);
}

}  // namespace

rObject::rObject(rDrawEntry* owner) : owner(owner) {}
rObject::~rObject() = default;

// The cast is unchecked and rests on the rule that an entry of kind DK_OBJECT holds an rObject. A
// null entry or another kind gives null.
rObject* object_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_OBJECT ? static_cast<rObject*>(entry->Element()) : nullptr;
}

// ---- values and references ----

bool rObject::SetLength(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return set_value(length, text, root, list);
}
bool rObject::SetSpace(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return set_value(space, text, root, list);
}
bool rObject::SetLengthNumber(rSkinObject* root, double number) { return set_size(length, root, number); }
bool rObject::SetSpaceNumber(rSkinObject* root, double number) { return set_size(space, root, number); }

// The reference object is reused when there is one, so a name that fails also loses the reference
// that was set before. The kind is tested because names of a draw list can lead to elements of
// other kinds.
bool rObject::SetTransform(std::string_view name, const cDrawEntries* list) {
  if (!transform) transform = std::make_unique<rObjRefByName>();
  transform->Resolve(name, list);
  const rDrawEntry* entry = transform->entry;
  if (entry && entry->kind == DK_MATRIX && entry->Element()) return true;
  transform.reset();
  return false;
}

// Works as SetTransform does, but an element of the right kind is not enough: a path without a
// first entry gives no line for a text to run on and is refused.
bool rObject::SetPath(std::string_view name, const cDrawEntries* list) {
  if (!path) path = std::make_unique<rObjRefByName>();
  path->Resolve(name, list);
  const rDrawEntry* entry = path->entry;
  const rObjPath* element = entry && entry->kind == DK_PATH ? path_of_entry(entry) : nullptr;
  if (element && element->FirstEntry()) return true;
  path.reset();
  return false;
}

// The flag must fit the role of the entry, since DrawRole hands mask_list to the date formatter
// for DATE and to the time formatter for DIGITS. The source text is kept beside the parsed list
// because Write puts out the text.
bool rObject::SetMask(std::string_view text, bool date) {
  date_time_mask_parse(mask_list, text, date);
  mask = text;
  script.reset();
  return true;
}

// The locale record and the encoding belong to the old codes, as do both shaped texts. All four
// are dropped together, so the next preparation starts from the new codes.
void rObject::SetLocale(std::string_view language, std::string_view country, std::string_view variant) {
  lang = language;
  cntr = country;
  vrnt = variant;
  rich.reset();
  script.reset();
  locale = nullptr;
  encoding = 0;
}

// Drops what was computed and keeps the expressions themselves. The alarm's chunks stay, because
// DrawAlarm checks them against the mask and expands them again at each drawing.
void rObject::Invalidate() {
  box.Invalidate();
  for (rAValue* value : {length.get(), space.get()})
    if (value) value->Invalidate(0);
  rich.reset();
  script.reset();
}

// Goes further than Invalidate: the values are bound to another root and list, and the chunks,
// which were built with a root, are dropped so that DrawAlarm builds them with the new one.
void rObject::Rebind(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  for (rAValue* value : {length.get(), space.get()})
    if (value) value->Rebind(root, list);
  script.reset();
  rich.reset();
  chunks.reset();
}

// ALARM is the one role here whose drawing reads the root's alarm_value, so a change of that value
// has to redraw it. An object without an owner has no role and follows nothing.
bool rObject::FollowsAlarm(rSkinObject*, cDrawEntries*) { return owner && owner->role == ROLE_ALARM; }

// ---- text form and reading ----

void rObject::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~{object <");
  entry_head_write(flow, entry);
  // The box is written in two parts, the point and angle here and the size after the length and
  // space, which gives the property order of the text form.
  std::string line = box.Text(PLACE_X) + box.Text(PLACE_Y) + box.Text(PLACE_ANGLE);
  line += ";scx=" + float_to_text(3, 0, 0, scx) + ";scy=" + float_to_text(3, 0, 0, scy);
  if (transform) line += ";transform=" + zodizero_quoted(transform->CurrentName());
  if (path) line += ";path=" + zodizero_quoted(path->CurrentName());
  if (!mask.empty()) line += ";mask=" + zodizero_quoted(mask);
  // Locale codes through the one quoting helper, like every other text.
  line += ";lang=" + zodizero_quoted(lang) + ";cntr=" + zodizero_quoted(cntr) + ";vrnt=" + zodizero_quoted(vrnt);
  line += ";style=" + std::string(digit_style_to_keyword(style));
  // These two are written only when set. An absent property reads back as the field's default of
  // 0, so nothing is lost.
  if (solid) line += ";solid=yes";
  if (noth) line += ";noth=yes";
  line += ";onpath=" + yes_no(onpath);
  if (onpath) line += ";fixed=" + yes_no(fixed) + ";lcut=" + yes_no(lcut) + ";xscale=" + yes_no(xscale);
  if (length) line += value_property_text(";length", *length);
  if (space) line += value_property_text(";space", *space);
  line += box.Text(PLACE_WIDTH) + box.Text(PLACE_HEIGHT);
  if (align != 0) line += ";align=" + std::string(align_to_keyword(align));
  flow.WriteLine(line + ">}");
}

bool rObject::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

// The owner must already carry its role, because the role decides how a mask is parsed. Properties
// are taken in their order, so a repeated name overwrites the earlier value, and a name that
// matches nothing is passed over. A token without properties leaves the object as it was.
void object_read_properties(rObject& object, const rTCToken* token, rSkinObject* root, cDrawEntries* list) {
  const uint8_t role = object.owner ? object.owner->role : uint8_t(ROLE_NONE);
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    uint8_t seen = 0;
    // The box gets the first look at each property. Its keys (x, y, angle, dx, dy) end here, so
    // the chain of names below sees only what the box does not know.
    if (object.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    std::string text;
    bool flag = false;
    const auto optional = [&](std::unique_ptr<rAValue>& value, std::string_view text_tag,
                              std::string_view number_tag) {
      // Each set replaces the value by a new one; a value of another type leaves it.
      auto fresh = std::make_unique<rAValue>();
      reader_value(property, *fresh, VALUE_USE_SIZE, 0, seen, root, list, text_tag, number_tag);
      if (seen) value = std::move(fresh);
    };
    // An empty tag means that a value which is not a boolean is passed over and the field keeps
    // what it had; with a tag the same value is reported as a failure.
    const auto boolean = [&](uint8_t& target, std::string_view tag) {
      if (tblocks_property_boolean(property, flag))
        target = flag ? 1 : 0;
      else if (!tag.empty())
        reader_fail(tag);
    };
    if (zodizero_names_same(name, "scx")) {
      tblocks_property_float(property, object.scx);
    } else if (zodizero_names_same(name, "scy")) {
      tblocks_property_float(property, object.scy);
    } else if (zodizero_names_same(name, "transform")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE121");
      if (!object.SetTransform(text, list)) reader_fail("PE120");
    } else if (zodizero_names_same(name, "path")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE123");
      if (!object.SetPath(text, list)) reader_fail("PE122");
    } else if (zodizero_names_same(name, "mask")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE126");
      // Only the date and time roles parse the mask while reading. The others keep the raw text
      // and work on it when drawn: a number box in FormatNumber, an alarm in DrawAlarm, a text box
      // in PrepareRichText.
      if (role == ROLE_DATE) {
        if (!object.SetMask(text, true)) reader_fail("PE124");
      } else if (role == ROLE_DIGITS) {
        if (!object.SetMask(text, false)) reader_fail("PE125");
      } else {
        object.mask = text;
      }
    } else if (zodizero_names_same(name, "lang")) {
      // A value that is not text empties the code instead of failing. With an empty lang,
      // element_codes then takes all three defaults.
      if (!tblocks_property_text(property, object.lang)) object.lang.clear();
    } else if (zodizero_names_same(name, "cntr")) {
      if (!tblocks_property_text(property, object.cntr)) object.cntr.clear();
    } else if (zodizero_names_same(name, "vrnt")) {
      if (!tblocks_property_text(property, object.vrnt)) object.vrnt.clear();
    } else if (zodizero_names_same(name, "style")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE127");
      object.style = digit_style_from_keyword(text);
    } else if (zodizero_names_same(name, "solid")) {
      boolean(object.solid, "");
    } else if (zodizero_names_same(name, "noth")) {
      boolean(object.noth, "");
    } else if (zodizero_names_same(name, "onpath")) {
      boolean(object.onpath, "");
    } else if (zodizero_names_same(name, "fixed")) {
      boolean(object.fixed, "PE128");
    } else if (zodizero_names_same(name, "lcut")) {
      boolean(object.lcut, "PE129");
    } else if (zodizero_names_same(name, "xscale")) {
      boolean(object.xscale, "PE130");
    } else if (zodizero_names_same(name, "length")) {
      optional(object.length, "PE131", "PE132");
    } else if (zodizero_names_same(name, "space") || zodizero_names_same(name, "radius")) {
      // "radius" is a second name for the same field, as the alarm role uses space as the radius
      // of its circle. Write puts both out as space.
      optional(object.space, "PE133", "PE134");
    } else if (zodizero_names_same(name, "align")) {
      if (tblocks_property_text(property, text)) object.align = align_from_keyword(text);
    }
  }
}

// ---- shaping and the drawing tails ----

void rObject::PrepareScript(cRendererSurface* surface, std::string& text, bool use_root, rSkinObject* root) {
  // The comparison comes before shaping because the text may be replaced further down. Storing the
  // replaced text in shown would make the next call with the same request look like a change and
  // shape it again.
  if (text != shown) {
    shown = text;
    script.reset();
  }
  cFont* font = surface ? surface->GetFont() : nullptr;
  if (!font) return;
  // Three things must hold before the root takes over: the caller asks for it, there is a root,
  // and its text flag is set. DrawAlarm asks for it; DrawShown does not.
  const bool from_root = use_root && root && root->document_text != 0;
  rCodes codes = element_codes(lang, cntr, vrnt);
  // The root's codes replace the object's as a set, and only if the root names a language. This
  // has to come before the locale search below, which uses the chosen codes.
  if (from_root && !root->text_language.empty())
    codes = {root->text_language, root->text_country, root->text_variant};
  // The root's font is selected only when a locale record is already held or can be found for the
  // codes; otherwise the surface keeps its current font.
  if (from_root && (locale || locale_find(codes.language, codes.country, codes.variant)))
    font->Select(root->text_face, sTextStyle(root->text_style), root->text_size);
  // The message, when there is one, replaces the text drawn; shown keeps the text asked for.
  element_script_prepare(font, text, script, locale, encoding, codes.language, codes.country, codes.variant);
}

void rObject::DrawShownText(cRendererSurface* surface, std::string text, cHitTest* hit) {
  DrawShown(surface, std::move(text), hit, false, nullptr, 0, 0);
}

// The text is taken by value because PrepareScript may put a message in its place. The path branch
// comes first and ignores offset_x and offset_y: in a preview, text on a path is moved by the
// matrix alone.
void rObject::DrawShown(cRendererSurface* surface, std::string text, cHitTest* hit, bool preview,
                        const rAffineMatrix* matrix, double offset_x, double offset_y) {
  if (!surface) return;
  PrepareScript(surface, text, false, nullptr);
  // Tested after the preparation, not before, so that an empty text still updates shown and drops
  // the script of the previous text.
  if (text.empty()) return;
  const double base_length = optional_read(length);
  // Both are needed: with onpath set but no path, the text is drawn at the object's point like any
  // other.
  if (onpath && path) {
    rObjPath* element = path_of_reference(path);
    if (!element) return;
    cPath* guide = nullptr;
    if (preview) {
      // The order matters: the plain path is built first, then moved by the matrix, then taken as
      // the guide. A drawing that is no preview uses the drawing path and no matrix.
      element->BuildPath(true);
      if (matrix) element->TransformPath(*matrix);
      guide = element->PlainPath();
    } else {
      guide = element->DrawingPath();
    }
    // In a preview a shaped text gets no hit test, while a plain text does. The straight branch
    // below keeps the same rule.
    text_on_path(surface, guide, script.get(), text, preview && script ? nullptr : hit, *this, base_length);
    return;
  }
  // Angle and scale are state of the surface, shared with whatever is drawn next. They are saved
  // here and put back at the end, otherwise the following texts would be turned and stretched too.
  const double saved_angle = surface->GetTextAngle();
  const double saved_sx = surface->GetTextScaleX();
  const double saved_sy = surface->GetTextScaleY();
  surface->SetTextAngle(Angle());
  surface->SetTextScale(scx, scy);
  if (script)
    surface->DrawScriptText(script.get(), preview ? nullptr : hit, X() + offset_x, Y() + offset_y);
  else
    surface->DrawText(text, hit, X() + offset_x, Y() + offset_y);
  surface->SetTextAngle(saved_angle);
  surface->SetTextScale(saved_sx, saved_sy);
}

// Mind the order of the last arguments: seconds come before minutes, and since both are int32_t
// the compiler does not notice a swap. For an hour of -1 both are ignored, and without a root the
// text is empty and nothing is drawn.
void rObject::DrawTime(cRendererSurface* surface, int32_t hour, cHitTest* hit, rSkinObject* root, bool with_seconds,
                       int32_t seconds, int32_t minutes) {
  std::string text;
  if (hour == -1)
    text = root ? root->CountdownText() : std::string();
  else
    text = time_mask_format(mask_list.get(), style, hour, minutes, with_seconds, seconds);
  DrawTimeText(surface, root, hit, text, false, nullptr, 0, 0);
}

void rObject::DrawTimeText(cRendererSurface* surface, rSkinObject*, cHitTest* hit, const std::string& text,
                           bool preview, const rAffineMatrix* matrix, double offset_x, double offset_y) {
  if (text.empty() || !surface) return;
  // Only these two styles are drawn from glyph images. The others go through the font and
  // DrawShown, where the object's path, angle and scale apply; the glyphs below use the matrix of
  // transform instead.
  if (style != DIGIT_IDIGIT && style != DIGIT_NDIGIT) {
    DrawShown(surface, text, hit, preview, matrix, offset_x, offset_y);
    return;
  }
  const rDigitGlyphSet* set = style == DIGIT_IDIGIT ? gDigitGlyphsI : gDigitGlyphsN;
  if (!set) return;
  // Every digit gets a cell as wide as the widest glyph, so the text does not jump sideways when
  // the time changes. The offset of each glyph places it inside its cell.
  double digit_width = set->widest;
  double spacing = space ? space->Value() : 15.0 / 7;
  double colon_width = 15.0 / 7;
  double dot1 = 25.0 / 7, dot2 = 65.0 / 7;
  double colon_shift = style == DIGIT_IDIGIT ? 5.0 / 7 : 0;
  rAffineMatrix placement = affine_identity();
  // The entry and its matrix are asked for again at each drawing, as the reference may have lost
  // its target since SetTransform accepted it. Without a matrix the glyphs are drawn at their own
  // size.
  const bool placed = transform && transform->entry && matrix_of_entry(transform->entry);
  if (placed) {
    matrix_of_entry(transform->entry)->Compute(placement);
    // A width goes through the matrix as the point (w, 0) and keeps the x; along_y does the same
    // for heights with (0, h). The steps so grow with the glyphs: a pure scale of 2 turns a
    // spacing of 15/7 into 30/7.
    const auto along_x = [&](double& metric) {
      double px = metric, py = 0;
      matrix_transform_point(placement, px, py);
      metric = px;
    };
    const auto along_y = [&](double& metric) {
      double px = 0, py = metric;
      matrix_transform_point(placement, px, py);
      metric = py;
    };
    along_x(digit_width);
    along_x(spacing);
    along_x(colon_width);
    along_x(colon_shift);
    along_y(dot1);
    along_y(dot2);
  }
  int32_t digits = 0, colons = 0;
  for (const char c : text) (c == ':' ? colons : digits) += 1;
  // There is one gap fewer than there are characters. "12:34" has 4 digits, 1 colon and 4 gaps:
  // without space and matrix that is 4 digit widths + 15/7 + 4 * 15/7, or 4 digit widths + 75/7.
  // The text is not empty here, so the gaps cannot go below 0.
  const double total = digits * digit_width + colons * colon_width + (digits + colons - 1) * spacing;
  const double at_x = X() + offset_x, at_y = Y() + offset_y;
  // The start for right alignment, and for any value other than left and centre: the text ends at
  // the object's x.
  double cursor = at_x - total;
  if (surface->GetTextAlignH() == ALIGN_LEFT)
    cursor = at_x;
  else if (surface->GetTextAlignH() == ALIGN_CENTER)
    cursor = at_x - total / 2;
  const rAffineMatrix* extra = placed ? &placement : nullptr;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      const rDigitGlyph& glyph = set->glyphs[size_t(c - '0')];
      surface->DrawSVG(glyph.image.get(), extra, hit, cursor + glyph.offset, at_y);
      cursor += digit_width + spacing;
    } else if (c == ':') {
      // Glyph 10 is a single dot, drawn twice to make the colon. The upper dot is moved right by
      // colon_shift, which is 0 except in the DIGIT_IDIGIT style, where the colon leans.
      cImageSVG* point = set->glyphs[10].image.get();
      surface->DrawSVG(point, extra, hit, cursor + colon_shift, at_y + dot1);
      surface->DrawSVG(point, extra, hit, cursor, at_y + dot2);
      cursor += colon_width + spacing;
    }
  }
}

// ---- the roles of DrawHit ----

void rObject::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObject::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  DrawRole(surface, root, hit, false, nullptr, 0, 0);
}

void rObject::DrawAt(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rAffineMatrix* matrix,
                     double angle_offset, double offset_x, double offset_y) {
  (void)angle_offset;
  DrawRole(surface, root, hit, true, matrix, offset_x, offset_y);
}

// The common switch of DrawHit and DrawAt. Text and number boxes, the pointer, hour numbers and
// buttons have their own methods with other arguments and must be called directly.
void rObject::DrawRole(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, bool preview,
                       const rAffineMatrix* matrix, double offset_x, double offset_y) {
  if (!owner || !surface || !root) return;
  switch (owner->role) {
    case ROLE_DATE:
      if (const rDate* date = root->CurrentDate())
        DrawShown(surface, date_mask_format(mask_list.get(), date->day, date->month, date->day_of_week, date->year),
                  hit, preview, matrix, offset_x, offset_y);
      break;
    case ROLE_DIGITS:
      if (const rTime* time = root->CurrentTime()) {
        int32_t hour = time->hour;
        // 13 becomes 1 and 23 becomes 11, while 0 to 12 go to the mask unchanged.
        if (!root->Is24Hour() && hour > 12) hour -= 12;
        DrawTimeText(surface, root, hit, time_mask_format(mask_list.get(), style, hour, time->minute, true, time->second),
                     preview, matrix, offset_x, offset_y);
      }
      break;
    case ROLE_TZONE: {
      std::string text = root->TimeZoneName();
      if (text.empty()) text = mask;
      if (text.empty()) text = cnLocalTime;
      DrawShown(surface, text, hit, preview, matrix, offset_x, offset_y);
      break;
    }
    case ROLE_AM:
    case ROLE_PM: {
      // A preview shows the label whatever the time is, so that both labels can be seen and
      // placed.
      if (preview) {
        DrawShown(surface, mask, hit, true, matrix, offset_x, offset_y);
        break;
      }
      const rTime* time = root->CurrentTime();
      // Hours 0 to 11 belong to AM and 12 to 23 to PM, so for one time just one of the two labels
      // is drawn. Without a time neither is.
      if (time && (owner->role == ROLE_AM ? time->hour < 12 : time->hour > 11))
        DrawShown(surface, mask, hit, false, nullptr, 0, 0);
      break;
    }
    case ROLE_ALARM:
      DrawAlarm(surface, root, hit, offset_x, offset_y);
      break;
    default:
      break;
  }
}

void rObject::DrawAlarm(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, double offset_x,
                        double offset_y) {
  // The checksum of the mask is the key of the chunks: they are built again only when the mask
  // changes. The expansion below runs at each drawing, since its text can depend on the root's
  // current state.
  const uint32_t checksum = text_chunks_checksum(mask);
  if (!chunks || chunks->checksum != checksum) {
    chunks = std::make_unique<cStringChunks>();
    text_chunks_build(root, *chunks, checksum, mask);
  }
  std::string text = text_chunks_expand(root, *chunks);
  // Here space is the radius, so without it there is no circle to run on.
  if (text.empty() || !space) return;
  PrepareScript(surface, text, true, root);
  if (text.empty()) return;
  const double r = space->Value();
  const double cx = X() + offset_x, cy = Y() + offset_y;
  cPath circle;
  // Two half circles, from the leftmost point to the rightmost and back. The text begins where the
  // path begins, so the leftmost point is the start that the turn below moves round.
  circle.MoveTo(cx - r, cy);
  circle.ArcTo(r, r, 0, true, true, cx + r, cy);
  circle.ArcTo(r, r, 0, true, true, cx - r, cy);
  circle.ClosePolygon();
  // The circle turns with the alarm value: scx is the speed, onpath the direction.
  const double turn = (onpath ? -1 : 1) * root->alarm_value * scx + Angle() + 90;
  // The centre is moved to the origin, the circle turned, and the centre moved back; in another
  // order the circle would swing away from its place. An alarm value of 10 with scx 2 and angle 0
  // gives a turn of 110, or 70 with onpath set.
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -cx, -cy);
  matrix_rotate(m, turn);
  matrix_translate(m, cx, cy);
  circle.Transform(m);
  text_on_path(surface, &circle, script.get(), text, hit, *this, length ? length->Value() : 0);
}

// ---- boxes ----

void rObject::DrawTextBox(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rPointOffset* box_offset,
                          const rPointOffset* position_offset) {
  // For a text box the mask is the text itself and is not parsed as a mask.
  PrepareRichText(surface, mask);
  RenderRichText(surface, root, hit, box_offset, position_offset);
}

void rObject::DrawNumberBox(cRendererSurface* surface, rSkinObject* root, const std::string& text, bool text_given,
                            cHitTest* hit, const rPointOffset* box_offset, const rPointOffset* position_offset) {
  // Without a given text and with an unchanged mask, the number shown last is drawn again. A given
  // text does not touch first_number_offset, which stays as the last FormatNumber left it and
  // still shifts the drawing.
  std::string number = shown;
  if (text_given) {
    if (text != shown) rich.reset();
    number = text;
  } else if (mask != numbering_source || !mask_list) {
    rich.reset();
    number = FormatNumber(-1);
  }
  PrepareRichText(surface, number);
  RenderRichText(surface, root, hit, box_offset, position_offset);
}

// mask_list is shared with the date and time masks, so numbering_source records which mask text
// was last parsed as a numbering. The formatting runs at each call because the number can differ
// under the same mask, and it also sets first_number_offset.
std::string rObject::FormatNumber(int32_t number) {
  if (mask != numbering_source || !mask_list) {
    numbering_source = mask;
    numbering_mask_parse(mask_list, mask);
  }
  return numbering_mask_format(mask_list.get(), number, first_number_offset);
}

void rObject::PrepareRichText(cRendererSurface* surface, const std::string& text) {
  if (text != shown) {
    shown = text;
    rich.reset();
  }
  cFont* font = surface ? surface->GetFont() : nullptr;
  if (!font) return;
  // The checksum describes the layout in rich. Once that is gone the old checksum must not count
  // as a match, so it starts again from 0.
  if (!rich) mRichChecksum = 0;
  const rCodes codes = element_codes(lang, cntr, vrnt);
  cached_complex_text(shown, surface, font, align, 0, codes.language, codes.country, codes.variant, encoding, locale,
                      mRichChecksum, rich);
}

void rObject::RenderRichText(cRendererSurface* surface, rSkinObject* root, cHitTest* hit,
                             const rPointOffset* box_offset, const rPointOffset* position_offset) {
  if (!rich || !surface) return;
  // The position below is worked out as the left and top edge, so the surface must align left and
  // top while the text is rendered. The old alignment is put back afterwards for the next drawing.
  const eAlign saved_h = surface->GetTextAlignH();
  const eAlign saved_v = surface->GetTextAlignV();
  surface->SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  const double px = X() + (position_offset ? position_offset->x : 0);
  const double py = Y() + (position_offset ? position_offset->y : 0);
  const double box_w = DX() + (box_offset ? box_offset->x : 0);
  const double box_h = DY() + (box_offset ? box_offset->y : 0);
  const double spacing = surface->GetLineSpacing();
  // A text 120 wide in a box 200 wide at x 10 starts at (200 - 120) / 2 + 10 = 50, plus the offset
  // of the number. A text wider than the box gives a negative first part and sticks out equally on
  // both sides.
  const double left = (box_w - rich->Width()) / 2 + px + first_number_offset;
  // The layout's height is reduced by one line spacing before centring. With height 50, spacing 10
  // and a box 80 high at y 10, the text height is 40, top is 30, and the rendering starts at 30 -
  // 10 - 3 = 17.
  const double text_height = rich->Height() - spacing;
  const double top = (box_h - text_height) / 2 + py;
  const double turn = Angle();
  const bool turned = !(std::fabs(turn) < cnTiny && std::fabs(scx - 1) < cnTiny && std::fabs(scy - 1) < cnTiny);
  // Turns and scales about the centre of the box, offsets included, so the text stays centred at
  // any angle. Without a root the text is drawn straight.
  if (turned && root) root->SetTransform(turn, px + box_w / 2, py + box_h / 2, scx, scy);
  {
    // In group mode the gradient is fitted to the text as a whole. The inner block ends the
    // keeper's life right after the rendering, before the other surface state is put back.
    cGradient* gradient = surface->GetFillGradient();
    const bool group = gradient && surface->GetTextGradientMode() == TEXT_GRADIENT_GROUP;
    cGradientBoxKeeper fitted(group ? gradient : nullptr, left, top, rich->Width(), text_height + 3);
    rich->Render(surface, DRAW_PLAIN, left, top - spacing - 3, hit);
  }
  surface->SetTextAlign(saved_h, saved_v);
  // Stands under the same condition as SetTransform above, so the two stay paired.
  if (turned && root) root->ApplyTransform();
}

// ---- the pointer ----

void rObject::DrawRouter(cRendererSurface* surface, const rPointOffset* tip_offset, cHitTest* hit,
                         double angle_offset, double space_offset, double length_offset,
                         const rPointOffset* base_offset) {
  if (!surface) return;
  // DX and DY are used as a point here, not as a size, so the base does not move along when only
  // the tip is offset. A missing offset counts as 0.
  DrawWedge(*surface, hit, X() + (tip_offset ? tip_offset->x : 0), Y() + (tip_offset ? tip_offset->y : 0),
            DX() + (base_offset ? base_offset->x : 0), DY() + (base_offset ? base_offset->y : 0), angle_offset,
            space_offset, length_offset);
}

// Only the two points come from the caller; the object's length, space, angle and scx still shape
// the wedge.
void rObject::DrawRouterBetween(cRendererSurface* surface, cHitTest* hit, double tip_x, double tip_y, double base_x,
                                double base_y) {
  if (surface) DrawWedge(*surface, hit, tip_x, tip_y, base_x, base_y, 0, 0, 0);
}

void rObject::DrawWedge(cRendererSurface& surface, cHitTest* hit, double p1x, double p1y, double p2x, double p2y,
                        double angle_offset, double space_offset, double length_offset) {
  // length and space are the distances from the base point to the two corners, one on each side.
  // Values of 6 and 4 give a base 10 wide that is not centred on the point.
  const double side_a = (length ? length->Value() : 0) + length_offset;
  const double side_b = (space ? space->Value() : 0) + space_offset;
  const double bend = Angle() + angle_offset;
  // The base runs across the direction from the base to the tip.
  const double across = vector_angle(p1x, p1y, p2x, p2y);
  double ax = 0, ay = 0, bx = 0, by = 0;
  polar_to_xy(p2x, p2y, across, side_a, ax, ay);
  polar_to_xy(p2x, p2y, across, -side_b, bx, by);
  // Without a bend the control points would lie on the sides, so a plain triangle gives the same
  // shape.
  if (std::fabs(bend) < cnTiny) {
    surface.Triangle(hit, p1x, p1y, ax, ay, bx, by);
    return;
  }
  // Each side bends through a control point: on the side, scx of its length from the tip,
  // moved by the bend across it.
  const auto control = [&](double sx, double sy, double& kx, double& ky) {
    // With a side 100 long and scx 0.5 the control point lies 50 from the tip; with the default of
    // 1 it lies at the corner of the base. Both sides use the same sign of the bend, which makes
    // them curve the same way.
    const double d = point_distance(p1x, p1y, sx, sy) * scx;
    double cx = 0, cy = 0;
    point_along_line(p1x, p1y, sx, sy, d, cx, cy);
    polar_to_xy(cx, cy, vector_angle(p1x, p1y, sx, sy), -bend, kx, ky);
  };
  double kx = 0, ky = 0, k2x = 0, k2y = 0;
  control(ax, ay, kx, ky);
  control(bx, by, k2x, k2y);
  cPath wedge;
  // The outline runs from one corner through the tip to the other corner, and closing it draws the
  // base. The two curves meet at the tip, which keeps it pointed.
  wedge.MoveTo(ax, ay);
  wedge.Curve3To(kx, ky, p1x, p1y);
  wedge.Curve3To(k2x, k2y, bx, by);
  wedge.ClosePolygon();
  surface.DrawPathNoOffset(&wedge, hit);
}

// ---- dials ----

void object_draw_number(cRendererSurface* surface, int32_t number, cHitTest* hit, double x, double y) {
  if (surface) surface->DrawText(int_to_text(0, 0, number), hit, x, y);
}

void rObject::DrawHourNumber(cRendererSurface* surface, int32_t number, cHitTest* hit) {
  object_draw_number(surface, number, hit, X(), Y());
}

void rObject::DrawButtonBack(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, double cx, double cy) {
  // The centre comes from the caller, not from the object's box, and the radius is the one
  // DrawButtonIcon starts from, so back and icon fit together.
  if (surface && root) surface->Circle(hit, cx, cy, root->ButtonRadius());
}

// The image, its margin and its cache are those of button, not of the object the method is called
// on.
void rObject::DrawButtonIcon(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, rObject* button,
                             uint8_t role, double cx, double cy) {
  if (!surface || !root || !button) return;
  double q = root->ButtonRadius();
  const double design = root->ButtonDesignRadius();
  // A design radius of 0 gives no scale to draw at.
  const bool scaled = q != design && design != 0;
  // The icon is drawn at the design radius and scaled about the centre, as the shapes below use
  // fixed distances that fit that size. A radius of 30 with a design radius of 20 sets a scale of
  // 1.5 and draws with q = 20.
  if (scaled) {
    root->SetTransform(0, cx, cy, q / design, q / design);
    q = design;
  }
  bool drawn = false;
  if (button->onpath && !root->Property(15)) {
    // The image is looked up once and found again after entries were freed or moved.
    if (button->button_image && button->mButtonImageAt != draw_entries_changes()) button->button_image = nullptr;
    if (!button->button_image) {
      // A button has no text to shape, so lang holds the name of its image entry here, and onpath
      // above is the switch for using an image.
      const rDrawEntry* entry = root->FindImageEntry(button->lang);
      rElementRoutines* image = entry && entry->kind == DK_IMAGE ? entry->Element() : nullptr;
      cBitmap* bitmap = image ? image->ImageAt(1) : nullptr;
      // Only an image with pixels is kept. After a miss the pointer stays null, so the search runs
      // again at the next drawing and finds an image that has become available since.
      if (bitmap && bitmap->Data() && bitmap->Width() > 0 && bitmap->Height() > 0) {
        button->button_image = image;
        // Must be stored together with the pointer. The button does not own the image, and this
        // count is what tells that the pointer may no longer lead to it.
        button->mButtonImageAt = draw_entries_changes();
      }
    }
    cBitmap* bitmap = button->button_image ? button->button_image->ImageAt(1) : nullptr;
    if (bitmap) {
      // For an image scx is a margin added on all four sides, not a factor: q = 20 and scx = 2
      // give a square with sides of 44.
      const double m = button->scx;
      surface->DrawBitmap(bitmap, false, hit, cx - q - m, cy - q - m, cx + q + m, cy + q + m);
      drawn = true;
    }
  }
  if (!drawn) {
    // The drawn shapes stand in when no image is wanted or none is found. A role without a shape
    // leaves the button empty.
    switch (role) {
      case ROLE_BUTTON_CLOSE:
        // The arms stop 12 short of the radius in both directions: with q = 20 they reach 8 from
        // the centre.
        surface->Line(hit, cx + q - 12, cy - q + 12, cx - q + 12, cy + q - 12);
        surface->Line(hit, cx - q + 12, cy - q + 12, cx + q - 12, cy + q - 12);
        break;
      case ROLE_BUTTON_ROTATE:
        // Line ends are state of the surface: the markers are set for this shape and cleared after
        // it, so that later lines do not get them. The other cases with markers do the same.
        surface->ResetLineEnds();
        surface->SetDefaultBeginMarker();
        surface->SetDefaultFinalMarker();
        surface->Arc(hit, cx, cy, q - 8, q - 8, 160, 290);
        surface->ClearLineEnds();
        break;
      case ROLE_BUTTON_RESIZE:
        surface->ResetLineEnds();
        surface->SetDefaultBeginMarker();
        surface->SetDefaultFinalMarker();
        surface->Line(hit, cx, cy - q + 9, cx, cy + q - 9);
        surface->Line(hit, cx - q + 9, cy, cx + q - 9, cy);
        surface->ClearLineEnds();
        break;
      case ROLE_BUTTON_PERSP:
        surface->ResetLineEnds();
        surface->SetDefaultBeginMarker();
        surface->Line(hit, cx, cy, cx, cy - q + 8);
        surface->Line(hit, cx, cy, cx + q - 9, cy + q - 13);
        surface->Line(hit, cx, cy, cx - q + 9, cy + q - 13);
        surface->ClearLineEnds();
        break;
      case ROLE_BUTTON_STOP: {
        // A bar that narrows downwards, with a dot under it. For q = 24 it is 12 wide at 16 above
        // the centre and 6 wide at 3 below it, and the dot sits 12 below.
        const double points[] = {cx - q / 8, cy + q / 8, cx - q / 4, cy - 2 * q / 3,
                                 cx + q / 4, cy - 2 * q / 3, cx + q / 8, cy + q / 8};
        surface->Polygon(points, 4, hit);
        surface->Circle(hit, cx, cy + q / 2, q / 7);
        break;
      }
      case ROLE_BUTTON_INFO:
        surface->Circle(hit, cx, cy - q / 2, q / 4);
        surface->Rectangle(nullptr, cx - q / 4, cy - q / 16, cx + q / 4, cy + 2 * q / 3);
        break;
      case ROLE_BUTTON_REMINDER:
        surface->ResetLineEnds();
        surface->SetDefaultBeginMarker();
        surface->Arc(hit, cx, cy, q - 8, q - 8, 200, 70);
        surface->ClearLineEnds();
        break;
      case ROLE_BUTTON_HISTORY:
        // Three dots in a row. For q = 14 they lie at -6, 0 and 6, 3 below the centre, with a
        // radius of 2, which leaves gaps of 2 between them.
        for (const double dx3 : {-3 * q / 7, 0.0, 3 * q / 7}) surface->Circle(hit, cx + dx3, cy + q / 2 - 2 * q / 7, q / 7);
        break;
      default:
        break;
    }
  }
  // Must run on the way out whenever the scale was set, which is why no case above returns early.
  if (scaled) root->ApplyTransform();
}
