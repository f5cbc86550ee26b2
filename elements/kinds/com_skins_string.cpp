// The string element: values and references, text forms, shaping and drawing.
#include "elements/kinds/com_skins_string.h"

#include <algorithm>

#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_chunks.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_codes.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/text/zef_stored_text.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// A reference to a path element that holds at least one command, or none.
bool set_path_reference(std::unique_ptr<rObjRefByName>& reference, std::string_view name,
                        const cDrawEntries* list) {
  // The holder is made on first use and kept while names resolve, so setting a second name
  // resolves it in the same object.
  if (!reference) reference = std::make_unique<rObjRefByName>();
  reference->Resolve(name, list);
  const rDrawEntry* entry = reference->entry;
  const rObjPath* path = entry && entry->kind == DK_PATH ? path_of_entry(entry) : nullptr;
  // A path element without commands is refused just like an unknown name or an entry of another
  // kind, because text has nothing to run along there.
  if (path && path->FirstEntry()) return true;
  // A failed name also drops the reference that was there before. With path1 gone, Render falls
  // back to drawing the text at the box's point even while onpath is set.
  reference.reset();
  return false;
}

// The path element's path as drawn, or (preview) its plain path moved by the matrix.
cPath* guide_path(rObjPath* path, bool preview, const rAffineMatrix* matrix) {
  if (!path) return nullptr;
  if (!preview) return path->DrawingPath();
  // The plain path is built afresh on each call, so the matrix acts on the element's own geometry
  // and not on top of the move made by an earlier preview. The result is fetched from the element
  // after the transform.
  cPath* plain = path->BuildPath(true);
  if (plain && matrix) path->TransformPath(*matrix);
  return path->PlainPath();
}

// The mark a stored text's reading gives a byte its page leaves undefined.
bool byte_mark(char32_t c) { return c >= cnStoredByteMark && c <= cnStoredByteMark + 0xFF; }

}  // namespace

// The caller owns script, locale and encoding and hands them in again at the next draw, so they
// work as caches. A shaped text that is still set is taken as matching the shown text; whoever
// changes the text or the codes must reset it first. On return a null script tells the caller to
// draw shown as plain text.
void element_script_prepare(cFont* font, std::string& shown, std::unique_ptr<cScriptText>& script,
                            const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                            std::string_view country, std::string_view variant) {
  if (!font) return;
  // The three defaults go in together: with an empty language a country or variant given by the
  // element is ignored. element_text_page follows the same rule, and the two must stay alike, or a
  // text would be stored in one page and read through another.
  if (!locale && language.empty()) {
    language = gDefaultLanguage;
    country = gDefaultCountry;
    variant = gDefaultVariant;
  }
  // This stands before the test for a kept script, so the font is made ready for the locale on
  // each call and not just when the text is shaped.
  script_locale_prepare(*font, locale, encoding, language, country, variant);
  if (script) return;

  // The text is in its stored form: the locale's page, each run of characters the page
  // lacks a reference. Without a code page a text that holds no reference is read as
  // before: through the text's own detection, or, without a locale, as plain 8-bit text.
  const cStoredTextPage& page = cStoredTextPage::ForEntry(locale);
  // Characters are read only when there is a code page or the text contains the mark "~($" that
  // opens a reference. "Hello" with encoding 0 leaves chars empty and referenced false, and so
  // ends at the SetTextString call at the bottom.
  bool referenced = false;
  std::u32string chars;
  if (encoding >= 1 || shown.find("~($") != std::string::npos) chars = page.Read(shown, &referenced);
  if (!locale) {
    if (!referenced) return;
    script_fallback_face_prepare(*font);
  }

  // Shaping is done on a local object that moves into script only after its layout has succeeded,
  // so a failure part way leaves script null and never half built.
  auto prepared = std::make_unique<cScriptText>();
  if (encoding >= 1) {
    // The encoding is judged first and the layout is tried only on text that passed, so a text
    // with both troubles shows the encoding message. A message still null after both tests means
    // the shaped text can be kept.
    const char* message = nullptr;
    // A byte the code page leaves undefined (or that starts no character) is no text of it.
    if (std::any_of(chars.begin(), chars.end(), byte_mark) || !script_text_set_points(*prepared, chars))
      message = cnTextWrongEncoding;
    else if (!prepared->Layout(font))
      message = cnTextNoLayout;
    if (!message) {
      script = std::move(prepared);
      return;
    }
    // The encoding is dropped: the message goes through the text's own detection.
    encoding = 0;
    // This changes the caller's string, so if shaping the message fails too, the message is still
    // what gets drawn as plain text. A new object is taken because the old one may already hold
    // the refused characters.
    shown = message;
    prepared = std::make_unique<cScriptText>();
  } else if (referenced) {
    // Undefined bytes show as the unknown character, as the system's page reads them.
    std::replace_if(chars.begin(), chars.end(), byte_mark, U'\uFFFD');
    // No message is put in here: if shaping fails, script stays null and shown keeps its stored
    // form. The return keeps a text with references away from the detection below, which is meant
    // for text without them.
    if (script_text_set_points(*prepared, chars) && prepared->Layout(font)) script = std::move(prepared);
    return;
  }
  // Two cases arrive here: a message that replaced a refused text, and a text that has a locale
  // but neither a code page nor references.
  if (prepared->SetTextString(shown) && prepared->Layout(font)) script = std::move(prepared);
}

const cStoredTextPage& element_text_page(std::string_view language, std::string_view country,
                                         std::string_view variant) {
  // An empty language is detected at drawing as the program's default locale.
  if (language.empty()) return cStoredTextPage::ForLocale(gDefaultLanguage, gDefaultCountry, gDefaultVariant);
  return cStoredTextPage::ForLocale(language, country, variant);
}

rObjString::rObjString() = default;
rObjString::~rObjString() = default;

rObjString* string_of_entry(const rDrawEntry* entry) {
  // The test of the kind is what makes the cast valid, since the entry hands out its element under
  // a more general type.
  return entry && entry->kind == DK_STRING ? static_cast<rObjString*>(entry->Element()) : nullptr;
}

bool rObjString::SetLength(std::string_view value, rSkinObject* root, const cDrawEntries* list) {
  return optional_value(length).SetExpression(value, root, list);
}
bool rObjString::SetLengthNumber(rSkinObject* root, double number) {
  return optional_value(length).SetSize(root, number);
}

bool rObjString::SetPath1(std::string_view name, const cDrawEntries* list) {
  return set_path_reference(path1, name, list);
}
// Render looks at the second path only when the first is set, so path2 alone has no effect on
// drawing.
bool rObjString::SetPath2(std::string_view name, const cDrawEntries* list) {
  return set_path_reference(path2, name, list);
}

void rObjString::SetText(std::string_view value) {
  text = value;
  // The shaped text has to go because element_script_prepare keeps one that is set. The chunk list
  // can stay: ExpandedText compares checksums and finds the change itself.
  script.reset();
}

void rObjString::SetLocale(std::string_view language, std::string_view country, std::string_view variant) {
  lang = language;
  cntr = country;
  vrnt = variant;
  script.reset();
  // A locale once found is used again at later draws, so it is cleared with its encoding to have
  // the new codes looked up.
  locale = nullptr;
  encoding = 0;
}

void rObjString::Invalidate() { box.Invalidate(); }

void rObjString::Rebind(rSkinObject* root, const cDrawEntries* list) {
  box.Rebind(root, list);
  script.reset();
}

// ---- text forms ----

void rObjString::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~[draw_string <");
  entry_head_write(flow, entry);
  std::string line = box.Text();
  // Scales are written with three decimals, so a finer value is shortened by saving: 0.12345 comes
  // back as 0.123.
  line += ";scx=" + float_to_text(3, 0, 0, scx) + ";scy=" + float_to_text(3, 0, 0, scy);
  line += ";text=" + zodizero_quoted(text);
  // Locale codes through the one quoting helper, like every other text.
  line += ";lang=" + zodizero_quoted(lang) + ";cntr=" + zodizero_quoted(cntr) + ";vrnt=" + zodizero_quoted(vrnt);
  // Alignment 0 is left out, and a newly made element that reads no align keeps its initial 0, so
  // the value survives the round trip.
  if (align != 0) line += ";align=" + std::string(align_to_keyword(align));
  line += ";onpath=" + yes_no(onpath);
  // With onpath off, the path names, the three switches and the length are not written, so they
  // are lost when such a string is saved and loaded.
  if (onpath) {
    if (path1) line += ";path1=" + zodizero_quoted(path1->CurrentName());
    if (path2) line += ";path2=" + zodizero_quoted(path2->CurrentName());
    line += ";fixed=" + yes_no(fixed) + ";lcut=" + yes_no(lcut) + ";xscale=" + yes_no(xscale);
    if (length) line += value_property_text(";length", *length);
  }
  line += ";UseHRef=" + yes_no(use_href) + ";href=" + zodizero_quoted(href) + ">]";
  flow.WriteLine(line);
  const std::string inner = std::string(indentation) + "  ";
  // The names here must match those in the slots of Read, which finds each animation by its name.
  const std::pair<const cAnimation*, std::string_view> slots[] = {
      {anCX.get(), "anCX"}, {anCY.get(), "anCY"}, {anAn.get(), "anAn"}, {anSX.get(), "anSX"}, {anSY.get(), "anSY"}};
  for (const auto& [animation, name] : slots)
    if (animation) animation->Write(flow, inner, name);
  flow.WriteLine("~]");
}

namespace {

// The properties both forms share; in the entry form (tags set) refusals raise.
void read_string_properties(rObjString& string, const rTCToken* token, rSkinObject* root, cDrawEntries* list,
                            bool entry_form) {
  const cTCProperties* properties = tblocks_token_properties(token);
  // A token without properties gives a null start, and the element then keeps its present values.
  // A plain field named twice ends with the later value.
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    uint8_t seen = 0;
    // The box gets the first try at each property. Any answer but PLACE_READ_OTHER means the name
    // was one of its own, whether or not the value was accepted, so the names below are not tried.
    if (string.box.Read(property, root, list, seen, entry_form) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    std::string text;
    bool flag = false;
    // A value that is no boolean leaves the target as it was. It raises only in the entry form and
    // only with a tag; onpath passes an empty one and so stays silent in both forms.
    const auto boolean = [&](uint8_t& target, std::string_view tag) {
      if (tblocks_property_boolean(property, flag))
        target = flag ? 1 : 0;
      else if (entry_form && !tag.empty())
        reader_fail(tag);
    };
    if (zodizero_names_same(name, "text")) {
      // An unreadable text counts as an empty one and replaces what the element held, as do the
      // locale codes. For align, path2 and href an unreadable value leaves the field alone.
      if (!tblocks_property_text(property, text)) text.clear();
      string.SetText(text);
    } else if (zodizero_names_same(name, "scx")) {
      tblocks_property_float(property, string.scx);
    } else if (zodizero_names_same(name, "scy")) {
      tblocks_property_float(property, string.scy);
    } else if (zodizero_names_same(name, "lang")) {
      if (!tblocks_property_text(property, string.lang)) string.lang.clear();
    } else if (zodizero_names_same(name, "cntr")) {
      if (!tblocks_property_text(property, string.cntr)) string.cntr.clear();
    } else if (zodizero_names_same(name, "vrnt")) {
      if (!tblocks_property_text(property, string.vrnt)) string.vrnt.clear();
    } else if (zodizero_names_same(name, "align")) {
      if (tblocks_property_text(property, text)) string.align = align_from_keyword(text);
    } else if (zodizero_names_same(name, "onpath")) {
      boolean(string.onpath, "");
    } else if (zodizero_names_same(name, "fixed")) {
      boolean(string.fixed, "PE71");
    } else if (zodizero_names_same(name, "lcut")) {
      boolean(string.lcut, "PE72");
    } else if (zodizero_names_same(name, "xscale")) {
      boolean(string.xscale, "PE73");
    } else if (zodizero_names_same(name, "path1")) {
      // The name is resolved at once against the list, so the path must already be there with at
      // least one command. In the entry form an unreadable name raises PE70 and one that finds no
      // usable path PE69; path2 raises nothing in either case.
      if (!tblocks_property_text(property, text)) {
        if (entry_form) reader_fail("PE70");
      } else if (!string.SetPath1(text, list) && entry_form) {
        reader_fail("PE69");
      }
    } else if (zodizero_names_same(name, "path2")) {
      if (tblocks_property_text(property, text)) string.SetPath2(text, list);
    } else if (zodizero_names_same(name, "length")) {
      // The structure form passes a failing setter over, as it does the box's.
      const int32_t set =
          value_property_set(property, optional_value(string.length), VALUE_USE_SIZE, 0, seen, root, list);
      // Only negative answers are refusals: -1 raises PE74, any other negative number PE75.
      if (entry_form && set < 0) reader_fail(set == -1 ? "PE74" : "PE75");
    } else if (!entry_form && zodizero_names_same(name, "UseHRef")) {
      boolean(string.use_href, "");
    } else if (!entry_form && zodizero_names_same(name, "href")) {
      if (tblocks_property_text(property, text)) string.href = text;
    }
  }
}

}  // namespace

bool rObjString::Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry&, cDrawEntries* list) {
  rTCMatch match;
  // The match remembers which structure was opened, and the loop below needs it to tell the close
  // of this structure from other tokens.
  if (!tblocks_structure_match(cursor, "draw_string", "", &match)) return false;
  read_string_properties(*this, cursor, root, list, false);
  // The tokens inside the structure: animations of the five slots; the rest passed over.
  struct rSlot {
    std::unique_ptr<cAnimation>* animation;
    rAValue* value;  // the value it drives, which must not keep pointing at a replaced one
    std::string_view name;
  } slots[] = {{&anCX, &box.Value(PLACE_X), "anCX"},
               {&anCY, &box.Value(PLACE_Y), "anCY"},
               {&anAn, &box.Value(PLACE_ANGLE), "anAn"},
               {&anSX, nullptr, "anSX"},
               {&anSY, nullptr, "anSY"}};
  // The loop leaves the cursor on the closing token, or null when the tokens run out first; the
  // answer is true in both cases.
  for (cursor = cursor->next; cursor && !tblocks_closes(cursor, &match); cursor = cursor->next) {
    for (const rSlot& slot : slots) {
      // Each slot is tried with a new animation, and one that does not fit is thrown away, so the
      // element's own animations are touched only after a successful read.
      auto animation = std::make_unique<cAnimation>();
      if (!animation->Read(cursor, slot.name)) continue;
      animation->ResolvePath(list);
      // The value must let go before the assignment below destroys the animation it may point at.
      // The two scales are plain numbers without such a link, hence their null.
      if (slot.value) {
        slot.value->animated = 0;
        slot.value->animation = nullptr;
      }
      *slot.animation = std::move(animation);
      break;
    }
  }
  return true;
}

void string_read_entry(rObjString& string, const rTCToken* token, rSkinObject* root, cDrawEntries* list) {
  read_string_properties(string, token, root, list, true);
}

// ---- drawing ----

std::string rObjString::ShownText(rSkinObject* root) {
  return text.find('#') == std::string::npos ? text : ExpandedText(root);
}

std::string rObjString::ExpandedText(rSkinObject* root) {
  // The text is a public field and may change without SetText, so the checksum decides whether the
  // chunks are parsed again. The expansion itself runs on each call, as what the chunks stand for
  // can change while the text does not.
  const uint32_t checksum = text_chunks_checksum(text);
  if (!chunks || chunks->checksum != checksum) {
    chunks = std::make_unique<cStringChunks>();
    text_chunks_build(root, *chunks, checksum, text);
  }
  return text_chunks_expand(root, *chunks);
}

void rObjString::PrepareScript(cRendererSurface* surface, std::string& shown) {
  element_script_prepare(surface ? surface->GetFont() : nullptr, shown, script, locale, encoding, lang, cntr, vrnt);
}

void rObjString::DrawShown(cRendererSurface* surface, cHitTest* hit, const std::string& shown, double at_x,
                           double at_y, double turn, double sx, double sy) {
  // Angle and scales are settings of the surface shared with whatever is drawn next, so they are
  // put back after this text.
  const double saved_angle = surface->GetTextAngle();
  const double saved_sx = surface->GetTextScaleX();
  const double saved_sy = surface->GetTextScaleY();
  surface->SetTextAngle(turn);
  surface->SetTextScale(sx, sy);
  if (script)
    surface->DrawScriptText(script.get(), hit, at_x, at_y);
  else
    surface->DrawText(shown, hit, at_x, at_y);
  surface->SetTextAngle(saved_angle);
  surface->SetTextScale(saved_sx, saved_sy);
}

void rObjString::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjString::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  Render(surface, root, hit, false, nullptr, 0, 0, 0);
}

void rObjString::DrawAt(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, const rAffineMatrix* matrix,
                        double angle_offset, double dx, double dy) {
  Render(surface, root, hit, true, matrix, angle_offset, dx, dy);
}

void rObjString::Render(cRendererSurface* surface, rSkinObject* root, cHitTest* hit, bool preview,
                        const rAffineMatrix* matrix, double angle_offset, double dx, double dy) {
  if (!surface) return;
  std::string shown;
  if (!preview)
    shown = ShownText(root);
  else if (root && root->alarm_state != 0)
    shown = ExpandedText(root);
  else
    shown = text;
  // The checksum is taken before PrepareScript, which may turn shown into a message. At the next
  // draw the same source text gives the same checksum, and the shaped message is kept instead of
  // being built again.
  const uint32_t checksum = text_chunks_checksum(shown);
  if (checksum != shown_checksum) {
    shown_checksum = checksum;
    script.reset();
  }
  PrepareScript(surface, shown);
  // An empty text leaves before the animations are run, so they do not advance on such a draw.
  if (shown.empty()) return;

  // On a path the box, the scales, their animations and the offsets dx, dy and angle_offset play
  // no part; a preview moves the text through the matrix alone.
  if (onpath && path1) {
    rObjPath* first = path_of_reference(path1);
    cPath* base = guide_path(first, preview, matrix);
    const double base_length = optional_read(length);
    if (path2) {
      // One path element named twice is built once: building its plain path again would
      // free the one the text is laid along.
      rObjPath* second = path_of_reference(path2);
      cPath* top = second == first ? base : guide_path(second, preview, matrix);
      if (script)
        surface->DrawScriptTextBetweenPaths(base, top, hit, xscale, lcut, base_length, fixed, script.get());
      else
        surface->DrawTextBetweenPaths(base, top, hit, xscale, lcut, base_length, fixed, shown);
    } else if (script) {
      surface->DrawScriptTextOnPath(base, script.get(), hit, xscale, lcut, base_length, fixed);
    } else {
      surface->DrawTextOnPath(base, shown, hit, xscale, lcut, base_length, fixed);
    }
    return;
  }
  if (preview) {
    // The offsets are added for this drawing only and the box keeps its values: x=10 with dx=5 and
    // angle 30 with an offset of 15 draw at x 15, turned by 45 degrees.
    DrawShown(surface, hit, shown, box.Get(PLACE_X) + dx, box.Get(PLACE_Y) + dy, box.Get(PLACE_ANGLE) + angle_offset,
              scx, scy);
    return;
  }
  // The animations have to be applied before the box is read for drawing below, or the text would
  // lag behind them.
  if (anCX) box.Value(PLACE_X).Animate(anCX.get(), root);
  if (anCY) box.Value(PLACE_Y).Animate(anCY.get(), root);
  if (anAn) box.Value(PLACE_ANGLE).Animate(anAn.get(), root);
  // The scales stand still while hits are recorded or the second pass holds them.
  if (root && !root->hit_recording && !root->animation_hold) {
    // Frame 0 tells the scale animations to start over; on later frames they go on from where they
    // stand.
    const bool start = root->animation_frame == 0;
    if (anSX) anSX->Advance(root, start, scx);
    if (anSY) anSY->Advance(root, start, scy);
  }
  // The scales are read here even when the step above was skipped, so a hit recording pass sees
  // them as the last drawing pass left them and the hits fit the text on screen.
  DrawShown(surface, hit, shown, box.Get(PLACE_X), box.Get(PLACE_Y), box.Get(PLACE_ANGLE),
            animated_number(anSX.get(), root, scx), animated_number(anSY.get(), root, scy));
}
