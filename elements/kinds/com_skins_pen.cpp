// The pen dash and pen arrows elements: the dash text, the surface changes, the text forms
// and the reading of both tags.
#include "elements/kinds/com_skins_pen.h"

#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

rObjPenDash* pen_dash_of_entry(const rDrawEntry* entry) {
  // The kind check is what makes the downcast below valid, so it has to come first. An entry of
  // kind 15 whose element is null gives null as well, so callers must test the answer.
  if (!entry || entry->kind != DK_PEN_DASH) return nullptr;
  return static_cast<rObjPenDash*>(entry->value.element);
}

void cDashList::AddDash(double dash, double gap) {
  // When Add yields no item, the pair is dropped without any report to the caller.
  if (rDashItem* item = Add()) {
    item->dash = dash;
    item->gap = gap;
  }
}

// A four-state scan, one character at a time: a number is collected in the digit states, and a '-'
// ends it and moves from dash to gap or from gap to the next dash. "6-3-1-3" stores (6, 3) at the
// second '-' and (1, 3) after the loop. Calling it again replaces the earlier pairs.
void rObjPenDash::SetDash(std::string_view text) {
  mValid = 1;
  mText.assign(text);
  mDashes.Clear();
  enum : uint8_t { DashStart = 1, DashDigits, GapStart, GapDigits } state = DashStart;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string number;
  double dash = 0;
  for (const char c : text) {
    // Blanks vanish even inside a number, so "1 2-3" reads as dash 12, gap 3.
    if (c == ' ') continue;
    bool fault = false;
    switch (state) {
      case DashStart:
      case GapStart:
        // A number must open with a digit: "0.5-1" is accepted, while ".5-1", a leading '-' or a
        // doubled '-' is a fault.
        if (is_digit(c)) {
          number.assign(1, c);
          state = state == DashStart ? DashDigits : GapDigits;
        } else {
          fault = true;
        }
        break;
      case DashDigits:
      case GapDigits:
        if (is_digit(c) || c == '.') {
          number += c;
        } else if (c == '-') {
          const double value = text_to_float(number, TYPE_NONE, 0);
          if (state == DashDigits) {
            dash = value;
            state = GapStart;
          } else {
            // Only here is the pair complete; the dash value has waited in a local since the
            // previous '-'.
            mDashes.AddDash(dash, value);
            state = DashStart;
          }
        } else {
          fault = true;
        }
        break;
    }
    if (fault) {
      // Pairs stored before the fault go too: "6-3-x" has already added (6, 3) when the x is met,
      // and still ends with an empty list.
      mDashes.Clear();
      mValid = 0;
      return;
    }
  }
  // The last gap has no '-' after it to store it, so it is added here. "6-3-1" ends while still in
  // a dash, so the 1 is dropped and the text still counts as valid.
  if (state == GapDigits) mDashes.AddDash(dash, text_to_float(number, TYPE_NONE, 0));
}

bool rObjPenDash::SetStart(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mStart.SetExpression(text, root, list);
}
bool rObjPenDash::SetStartNumber(rSkinObject* root, double number) { return mStart.SetConstant(root, number); }
double rObjPenDash::Start() { return mStart.Value(); }

void rObjPenDash::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  flow.WriteText(indentation);
  // The text is written as it was given, not rebuilt from the pairs, so spacing and even a faulty
  // text survive a round trip.
  flow.WriteText("~{pendash <dash=" + zodizero_quoted(mText));
  value_property_write(flow, ";start", mStart);
  flow.WriteLine(">}");
}

// The tag's properties are taken in by pen_dash_read_properties instead.
bool rObjPenDash::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjPenDash::Draw(cRendererSurface* surface, rSkinObject*) {
  if (!surface) return;
  // Clearing first keeps the pairs of an earlier pendash from mixing with these. The valid flag
  // needs no test here, because a faulty text leaves the list empty and no dash is added.
  surface->ClearDashes(true);
  // The list is 1-based, hence the loop from 1 up to and including Count.
  for (int32_t i = 1; i <= mDashes.Count(); ++i) {
    const rDashItem* item = mDashes.At(i);
    surface->AddDash(item->dash, item->gap);
  }
  surface->SetDashStart(Start());
}

void rObjPenDash::DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) {}

void rObjPenArrows::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  std::string text(indentation);
  text += "~{penarrows <usebeg=" + bool_to_text(use_begin != 0, BOOL_YES_NO);
  text += ";usefin=" + bool_to_text(use_final != 0, BOOL_YES_NO);
  text += ";begin=" + std::to_string(begin_size);
  text += ";final=" + std::to_string(final_size);
  text += ">}";
  flow.WriteLine(text);
}

bool rObjPenArrows::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjPenArrows::Draw(cRendererSurface* surface, rSkinObject*) {
  if (!surface) return;
  // Both ends are cleared before either flag is looked at, so an element with both flags off
  // removes arrows set earlier.
  surface->ResetLineEnds();
  // Marker vertices are taken as given, not scaled by the line width.
  surface->SetMarkerSize(1);
  // One outline serves both ends; the add argument picks the surface call. With size 200, s is 2:
  // the tip lies at (-12, 0), the back corners at (4, -6) and (4, 6), and the notch at the origin.
  auto arrow = [](auto add, double s) {
    add(CUSTOM_MOVE_TO, -6 * s, 0.0);
    add(CUSTOM_LINE_TO, 2 * s, -3 * s);
    add(CUSTOM_LINE_TO, 0.0, 0.0);
    add(CUSTOM_LINE_TO, 2 * s, 3 * s);
    add(CUSTOM_CLOSE, 0.0, 0.0);
  };
  if (use_begin) {
    // Dividing by 100.0 rather than 100 keeps the fraction: 150 percent gives 1.5, not 1.
    const double s = begin_size / 100.0;
    surface->SetBeginMarkerScale(s);
    arrow([surface](uint8_t command, double x, double y) { surface->AddBeginMarkerVertex(command, x, y, 0, 0, 0, 0); },
          s);
  }
  if (use_final) {
    const double s = final_size / 100.0;
    surface->SetFinalMarkerScale(s);
    arrow([surface](uint8_t command, double x, double y) { surface->AddFinalMarkerVertex(command, x, y, 0, 0, 0, 0); },
          s);
  }
}

void rObjPenArrows::DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) {}

void pen_dash_read_properties(rObjPenDash& dash, const rTCToken* token, rSkinObject* root, const cDrawEntries* list) {
  uint8_t seen = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  // A token without properties skips the loop and leaves the element as it was. Names other than
  // the two below are passed over silently.
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (zodizero_names_same(property->name, "dash")) {
      std::string text;
      // A property that yields no text leaves the current dashes untouched; if the name is
      // repeated, the last readable one wins.
      if (tblocks_property_text(property, text)) dash.SetDash(text);
    } else if (zodizero_names_same(property->name, "start")) {
      reader_value(property, dash.StartValue(), VALUE_USE_POSITION, 0, seen, root, list, "PE1c", "PE2c");
    }
  }
}

void pen_arrows_read_properties(rObjPenArrows& arrows, const rTCToken* token) {
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    bool flag = false;
    int32_t number = 0;
    if (zodizero_names_same(name, "usebeg")) {
      // Each field is assigned only when its value converts, so a missing or unreadable property
      // keeps what the element held, which for a new one means no arrows and sizes of 200 percent.
      if (tblocks_property_boolean(property, flag)) arrows.use_begin = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "usefin")) {
      if (tblocks_property_boolean(property, flag)) arrows.use_final = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "begin")) {
      if (tblocks_property_integer(property, number)) arrows.begin_size = number;
    } else if (zodizero_names_same(name, "final")) {
      if (tblocks_property_integer(property, number)) arrows.final_size = number;
    }
  }
}
