// The endpoint and origin elements (draw entries of kinds 40 and 36): they place things
// rather than draw them. An endpoint stores the point at a distance and angle from a point
// into two value variables that later elements name; an origin moves the drawing origin
// for the entries that follow it.
//
//   ~{endpoint <x="scdx / 2";y="20";angle="135";dist="80";ex=#px;ey=#py>}
//   ~{origin <kind=CUSTOM;sx=10;sy=20>}
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class rObjVariable;
struct rTCToken;

// ---- end points ----

// An end point's box: the point it is measured from, the angle and the distance (dist, the
// box's width). The table's order gives the bits the reader checks.
inline constexpr rPlaceKey cnEndpointKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE145", "PE146"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE147", "PE148"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "PE149", "PE150"},
    {PLACE_WIDTH, "dist", VALUE_USE_SIZE, "PE151", "PE152"},
};

class rObjEndpoint : public rElementRoutines {
public:
  // The box's setters and reader (rPlaceBox); each clears the computed flag.
  bool Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetNumber(ePlace field, rSkinObject* root, double number);
  ePlaceRead ReadBox(const rTCProperty* property, rSkinObject* root, const cDrawEntries* list, uint8_t& seen);
  const rPlaceBox& Box() const { return mBox; }
  // The result variable by name in the list: it must be a variable whose kind, followed
  // along its references, is a value. Otherwise the result is dropped and false.
  bool SetEX(std::string_view name, const cDrawEntries* list);
  bool SetEY(std::string_view name, const cDrawEntries* list);

  // Once, until a setter clears the flag: when both results are value variables holding
  // constants, stores the point at the distance and angle from (x, y) as their current
  // values. Answers the computed flag.
  bool Compute();
  bool Computed() const { return mComputed != 0; }
  const rObjRefByName* ResultX() const { return mResultX.get(); }
  const rObjRefByName* ResultY() const { return mResultY.get(); }

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // Neither touches the computed flag.
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

private:
  bool SetResult(std::unique_ptr<rObjRefByName>& result, std::string_view name, const cDrawEntries* list);

  rPlaceBox mBox{cnEndpointKeys};
  std::unique_ptr<rObjRefByName> mResultX, mResultY;
  uint8_t mComputed = 0;
};

// ---- origins ----

// A custom origin's box: its point, sx and sy.
inline constexpr rPlaceKey cnOriginKeys[] = {
    {PLACE_X, "sx", VALUE_USE_POSITION, "PE140", "PE141"},
    {PLACE_Y, "sy", VALUE_USE_POSITION, "PE142", "PE143"},
};

class rObjOrigin : public rElementRoutines {
public:
  // True with the current sx (sy) for a CUSTOM origin; false otherwise.
  bool CustomX(double& value);
  bool CustomY(double& value);
  // What the drawing walk does where it meets the origin: DEFAULT back to the root's
  // default offset; SPOT to the spot point; CUSTOM to (sx, sy) plus the default offset.
  void Apply(rSkinObject& root);

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

  uint8_t kind = 0;  // eOriginKind
  rPlaceBox box{cnOriginKeys};
};

// The element of an end-point (origin) entry; null for an entry of another kind and for none.
rObjEndpoint* endpoint_of_entry(const rDrawEntry* entry);
rObjOrigin* origin_of_entry(const rDrawEntry* entry);

// Read the properties of an endpoint (origin) entry with their tags and end checks.
void endpoint_read_properties(rObjEndpoint& endpoint, const rTCToken* token, rSkinObject* root,
                              const cDrawEntries* list);
void origin_read_properties(rObjOrigin& origin, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);
