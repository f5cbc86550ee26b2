// The endpoint and origin elements: setters, the computed end point, the origin's effect,
// the text forms and the reading of both tags.
#include "elements/kinds/com_skins_place.h"

#include <string>

#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_variable.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- end points ----

bool rObjEndpoint::Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  // The flag is cleared before the box has accepted the text, so even a refused value makes the
  // next Compute do its work again.
  mComputed = 0;
  return mBox.Set(field, text, root, list);
}

bool rObjEndpoint::SetNumber(ePlace field, rSkinObject* root, double number) {
  mComputed = 0;
  return mBox.SetNumber(field, root, number);
}

ePlaceRead rObjEndpoint::ReadBox(const rTCProperty* property, rSkinObject* root, const cDrawEntries* list,
                                 uint8_t& seen) {
  const ePlaceRead read = mBox.Read(property, root, list, seen);
  // A property that the box does not know, such as ex or ey, leaves the flag as it is; those two
  // clear it through SetResult instead.
  if (read != PLACE_READ_OTHER) mComputed = 0;
  return read;
}

bool rObjEndpoint::SetResult(std::unique_ptr<rObjRefByName>& result, std::string_view name,
                             const cDrawEntries* list) {
  mComputed = 0;
  // The old reference is replaced before the new name is checked. A name that fails therefore
  // leaves no result, not the earlier one, and Compute answers false from then on because it needs
  // both results.
  result = std::make_unique<rObjRefByName>();
  result->Resolve(name, list);
  const rObjVariable* variable = variable_of_entry(result->entry);
  if (variable && variable->Kind() == 1) return true;
  result.reset();
  return false;
}

bool rObjEndpoint::SetEX(std::string_view name, const cDrawEntries* list) { return SetResult(mResultX, name, list); }
bool rObjEndpoint::SetEY(std::string_view name, const cDrawEntries* list) { return SetResult(mResultY, name, list); }

rObjEndpoint* endpoint_of_entry(const rDrawEntry* entry) {
  // The cast below has no run-time check, so this test of the kind is what makes it valid: an
  // entry marked DK_ENDPOINT must hold an rObjEndpoint as its element.
  if (!entry || entry->kind != DK_ENDPOINT) return nullptr;
  return static_cast<rObjEndpoint*>(entry->value.element);
}

rObjOrigin* origin_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_ORIGIN) return nullptr;
  return static_cast<rObjOrigin*>(entry->value.element);
}

bool rObjEndpoint::Compute() {
  if (mComputed) return true;
  rObjVariable* vx = mResultX ? variable_of_entry(mResultX->entry) : nullptr;
  rObjVariable* vy = mResultY ? variable_of_entry(mResultY->entry) : nullptr;
  // Returning here leaves the flag clear and neither variable written, so a later call can try
  // again, for instance once a variable holds a constant.
  if (!vx || !vy || !vx->HoldsConstant() || !vy->HoldsConstant()) return false;
  double x = 0, y = 0;
  polar_to_xy(mBox.Get(PLACE_X), mBox.Get(PLACE_Y), mBox.Get(PLACE_ANGLE), mBox.Get(PLACE_WIDTH), x, y);
  vx->StoreCurrent(x);
  vy->StoreCurrent(y);
  // Set last, after both stores. From here on Compute returns at its first line, and the two
  // variables keep these values until a setter clears the flag or someone else stores into them.
  mComputed = 1;
  return true;
}

void rObjEndpoint::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  std::string items = mBox.Text();
  // The bound entry's present name comes first, so the text follows the variable the result is
  // tied to; the name as given serves when no entry was found.
  auto result_name = [](const rObjRefByName& reference) {
    return reference.entry ? reference.entry->name : reference.name;
  };
  if (mResultX) items += ";ex=#" + result_name(*mResultX);
  if (mResultY) items += ";ey=#" + result_name(*mResultY);
  std::string text(indentation);
  text += "~{endpoint " + property_list_text(items) + "}";
  flow.WriteLine(text);
}

// Consumes no token and reads nothing; the tag's properties come in through
// endpoint_read_properties.
bool rObjEndpoint::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjEndpoint::ResetExpressions() { mBox.Invalidate(); }

void rObjEndpoint::Reparse(rSkinObject* root, const cDrawEntries* list) { mBox.Rebind(root, list); }

void endpoint_read_properties(rObjEndpoint& endpoint, const rTCToken* token, rSkinObject* root,
                              const cDrawEntries* list) {
  uint8_t seen = 0;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (endpoint.ReadBox(property, root, list, seen) != PLACE_READ_OTHER) continue;
    const std::string_view name = property->name;
    const bool ex = zodizero_names_same(name, "ex");
    if (ex || zodizero_names_same(name, "ey")) {
      std::string target;
      // Two failures are told apart for each result: a value that is no readable reference (PE154
      // for ex, PE156 for ey), and a reference whose target is not a value variable (PE153,
      // PE155).
      if (property->value.kind != TCV_REFERENCE || !tblocks_property_reference(property, target))
        reader_fail(ex ? "PE154" : "PE156");
      if (!(ex ? endpoint.SetEX(target, list) : endpoint.SetEY(target, list))) reader_fail(ex ? "PE153" : "PE155");
    }
  }
  // Bits 0 to 3 stand for x, y, angle and dist, so a tag without dist ends with 0x07 and fails.
  // The results ex and ey are not checked: an endpoint lacking one is read, but Compute answers
  // false for it.
  if (seen != 0x0F) reader_fail("PE157");
}

// ---- origins ----

bool rObjOrigin::CustomX(double& value) {
  if (kind != ORIGIN_CUSTOM) return false;
  value = box.Get(PLACE_X);
  return true;
}

bool rObjOrigin::CustomY(double& value) {
  if (kind != ORIGIN_CUSTOM) return false;
  value = box.Get(PLACE_Y);
  return true;
}

void rObjOrigin::Apply(rSkinObject& root) {
  switch (kind) {
    case ORIGIN_DEFAULT:
      // Returns instead of breaking, because the translation after the switch would override the
      // reset with origin_x and origin_y.
      root.ResetTransform();
      return;
    case ORIGIN_SPOT:
      root.origin_x = root.spot_x;
      root.origin_y = root.spot_y;
      break;
    // With sx=10 and a default offset of 5, origin_x becomes 15. A kind that is none of the three
    // also lands here, gets false from CustomX and CustomY, and so falls back to the spot point
    // without the offset.
    default: {
      double value = 0;
      root.origin_x = CustomX(value) ? value + root.default_offset_x : root.spot_x;
      root.origin_y = CustomY(value) ? value + root.default_offset_y : root.spot_y;
      break;
    }
  }
  root.SetTranslation(root.origin_x, root.origin_y);
}

void rObjOrigin::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  std::string text(indentation);
  text += "~{origin <kind=";
  text += origin_kind_to_keyword(kind);
  // The box text follows the keyword directly, so it has to bring its own leading semicolon.
  if (kind == ORIGIN_CUSTOM) text += box.Text();
  text += ">}";
  flow.WriteLine(text);
}

bool rObjOrigin::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjOrigin::ResetExpressions() { box.Invalidate(); }

void rObjOrigin::Reparse(rSkinObject* root, const cDrawEntries* list) { box.Rebind(root, list); }

void origin_read_properties(rObjOrigin& origin, const rTCToken* token, rSkinObject* root, const cDrawEntries* list) {
  bool has_kind = false;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    // Read needs somewhere to set its bits, but nothing here tests them: a CUSTOM origin may leave
    // out sx or sy.
    uint8_t seen = 0;
    if (origin.box.Read(property, root, list, seen) != PLACE_READ_OTHER) continue;
    if (zodizero_names_same(property->name, "kind")) {
      std::string text;
      if (!tblocks_property_text(property, text)) reader_fail("PE139");
      origin.kind = origin_kind_from_keyword(text);
      has_kind = true;
    }
  }
  // The kind must be given even though the field starts at 0. If it is given twice, the later one
  // stays.
  if (!has_kind) reader_fail("PE144");
}
