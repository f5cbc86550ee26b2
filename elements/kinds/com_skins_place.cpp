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

bool rObjEndpoint::SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  mComputed = 0;
  return mX.SetExpression(text, root, list);
}
bool rObjEndpoint::SetXNumber(rSkinObject* root, double number) {
  mComputed = 0;
  return mX.SetConstant(root, number);
}
bool rObjEndpoint::SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  mComputed = 0;
  return mY.SetExpression(text, root, list);
}
bool rObjEndpoint::SetYNumber(rSkinObject* root, double number) {
  mComputed = 0;
  return mY.SetConstant(root, number);
}
bool rObjEndpoint::SetAngle(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  mComputed = 0;
  return mAngle.SetExpression(text, root, list);
}
bool rObjEndpoint::SetAngleNumber(rSkinObject* root, double number) {
  mComputed = 0;
  return mAngle.SetSize(root, number);
}
bool rObjEndpoint::SetDist(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  mComputed = 0;
  return mDist.SetExpression(text, root, list);
}
bool rObjEndpoint::SetDistNumber(rSkinObject* root, double number) {
  mComputed = 0;
  return mDist.SetSize(root, number);
}

bool rObjEndpoint::SetResult(std::unique_ptr<rObjRefByName>& result, std::string_view name,
                             const cDrawEntries* list) {
  mComputed = 0;
  result = std::make_unique<rObjRefByName>();
  result->Resolve(name, list);
  const rObjVariable* variable = variable_of_entry(result->entry);
  if (variable && variable->Kind() == 1) return true;
  result.reset();
  return false;
}

bool rObjEndpoint::SetEX(std::string_view name, const cDrawEntries* list) { return SetResult(mResultX, name, list); }
bool rObjEndpoint::SetEY(std::string_view name, const cDrawEntries* list) { return SetResult(mResultY, name, list); }

bool rObjEndpoint::Compute() {
  if (mComputed) return true;
  rObjVariable* vx = mResultX ? variable_of_entry(mResultX->entry) : nullptr;
  rObjVariable* vy = mResultY ? variable_of_entry(mResultY->entry) : nullptr;
  if (!vx || !vy || !vx->HoldsConstant() || !vy->HoldsConstant()) return false;
  double x = 0, y = 0;
  polar_to_xy(mX.Value(), mY.Value(), mAngle.Value(), mDist.Value(), x, y);
  vx->StoreCurrent(x);
  vy->StoreCurrent(y);
  mComputed = 1;
  return true;
}

void rObjEndpoint::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  std::string items = value_property_text("x", mX);
  items += value_property_text(";y", mY);
  items += value_property_text(";angle", mAngle);
  items += value_property_text(";dist", mDist);
  auto result_name = [](const rObjRefByName& reference) {
    return reference.entry ? reference.entry->name : reference.name;
  };
  if (mResultX) items += ";ex=#" + result_name(*mResultX);
  if (mResultY) items += ";ey=#" + result_name(*mResultY);
  std::string text(indentation);
  text += "~{endpoint " + property_list_text(items) + "}";
  flow.WriteLine(text);
}

bool rObjEndpoint::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjEndpoint::ResetExpressions() {
  for (rAValue* value : {&mX, &mY, &mAngle, &mDist}) value->Invalidate(0);
}

void rObjEndpoint::Reparse(rSkinObject* root, const cDrawEntries* list) {
  for (rAValue* value : {&mX, &mY, &mAngle, &mDist}) value->Rebind(root, list);
}

void endpoint_read_properties(rObjEndpoint& endpoint, const rTCToken* token, rSkinObject* root,
                              const cDrawEntries* list) {
  struct rValue {
    std::string_view name;
    bool (rObjEndpoint::*text)(std::string_view, rSkinObject*, const cDrawEntries*);
    bool (rObjEndpoint::*number)(rSkinObject*, double);
    std::string_view text_tag, number_tag;
  };
  static constexpr rValue cnValues[4] = {
      {"x", &rObjEndpoint::SetX, &rObjEndpoint::SetXNumber, "PE145", "PE146"},
      {"y", &rObjEndpoint::SetY, &rObjEndpoint::SetYNumber, "PE147", "PE148"},
      {"angle", &rObjEndpoint::SetAngle, &rObjEndpoint::SetAngleNumber, "PE149", "PE150"},
      {"dist", &rObjEndpoint::SetDist, &rObjEndpoint::SetDistNumber, "PE151", "PE152"},
  };
  uint8_t seen = 0;
  const cTCProperties* properties = token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    bool done = false;
    for (uint8_t i = 0; i < 4 && !done; ++i) {
      const rValue& v = cnValues[i];
      if (!zodizero_names_same(name, v.name)) continue;
      done = true;
      std::string text;
      double number = 0;
      switch (value_property_read(property, text, number, i, seen)) {
        case 1:
          if (!(endpoint.*v.text)(text, root, list)) reader_fail(v.text_tag);
          break;
        case 2:
          if (!(endpoint.*v.number)(root, number)) reader_fail(v.number_tag);
          break;
        default:
          break;
      }
    }
    if (done) continue;
    const bool ex = zodizero_names_same(name, "ex");
    if (ex || zodizero_names_same(name, "ey")) {
      std::string target;
      if (property->value.kind != TCV_REFERENCE || !tblocks_property_reference(property, target))
        reader_fail(ex ? "PE154" : "PE156");
      if (!(ex ? endpoint.SetEX(target, list) : endpoint.SetEY(target, list))) reader_fail(ex ? "PE153" : "PE155");
    }
  }
  if (seen != 0x0F) reader_fail("PE157");
}

// ---- origins ----

bool rObjOrigin::SetSX(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mSX.SetExpression(text, root, list);
}
bool rObjOrigin::SetSXNumber(rSkinObject* root, double number) { return mSX.SetConstant(root, number); }
bool rObjOrigin::SetSY(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mSY.SetExpression(text, root, list);
}
bool rObjOrigin::SetSYNumber(rSkinObject* root, double number) { return mSY.SetConstant(root, number); }

bool rObjOrigin::CustomX(double& value) {
  if (kind != ORIGIN_CUSTOM) return false;
  value = mSX.Value();
  return true;
}

bool rObjOrigin::CustomY(double& value) {
  if (kind != ORIGIN_CUSTOM) return false;
  value = mSY.Value();
  return true;
}

void rObjOrigin::Apply(rSkinObject& root) {
  switch (kind) {
    case ORIGIN_DEFAULT:
      root.ResetTransform();
      return;
    case ORIGIN_SPOT:
      root.origin_x = root.spot_x;
      root.origin_y = root.spot_y;
      break;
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
  if (kind == ORIGIN_CUSTOM) {
    text += value_property_text(";sx", mSX);
    text += value_property_text(";sy", mSY);
  }
  text += ">}";
  flow.WriteLine(text);
}

bool rObjOrigin::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjOrigin::ResetExpressions() {
  mSX.Invalidate(0);
  mSY.Invalidate(0);
}

void rObjOrigin::Reparse(rSkinObject* root, const cDrawEntries* list) {
  mSX.Rebind(root, list);
  mSY.Rebind(root, list);
}

void origin_read_properties(rObjOrigin& origin, const rTCToken* token, rSkinObject* root, const cDrawEntries* list) {
  bool has_kind = false;
  const cTCProperties* properties = token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    const bool sx = zodizero_names_same(name, "sx");
    if (zodizero_names_same(name, "kind")) {
      std::string text;
      if (!tblocks_property_text(property, text)) reader_fail("PE139");
      origin.kind = origin_kind_from_keyword(text);
      has_kind = true;
    } else if (sx || zodizero_names_same(name, "sy")) {
      std::string text;
      double number = 0;
      uint8_t seen = 0;
      switch (value_property_read(property, text, number, 0, seen)) {
        case 1:
          if (!(sx ? origin.SetSX(text, root, list) : origin.SetSY(text, root, list))) reader_fail(sx ? "PE140" : "PE142");
          break;
        case 2:
          if (!(sx ? origin.SetSXNumber(root, number) : origin.SetSYNumber(root, number)))
            reader_fail(sx ? "PE141" : "PE143");
          break;
        default:
          break;
      }
    }
  }
  if (!has_kind) reader_fail("PE144");
}
