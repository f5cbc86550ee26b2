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

class rObjVariable;
struct rTCToken;

// ---- end points ----

class rObjEndpoint : public rElementRoutines {
public:
  // Each setter clears the computed flag. x and y numbers are positions, angle and
  // distance sizes.
  bool SetX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetXNumber(rSkinObject* root, double number);
  bool SetY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetYNumber(rSkinObject* root, double number);
  bool SetAngle(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetAngleNumber(rSkinObject* root, double number);
  bool SetDist(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetDistNumber(rSkinObject* root, double number);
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

  rAValue mX, mY, mAngle, mDist;
  std::unique_ptr<rObjRefByName> mResultX, mResultY;
  uint8_t mComputed = 0;
};

// ---- origins ----

class rObjOrigin : public rElementRoutines {
public:
  bool SetSX(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetSXNumber(rSkinObject* root, double number);
  bool SetSY(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetSYNumber(rSkinObject* root, double number);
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

private:
  rAValue mSX, mSY;
};

// Read the properties of an endpoint (origin) entry with their tags and end checks.
void endpoint_read_properties(rObjEndpoint& endpoint, const rTCToken* token, rSkinObject* root,
                              const cDrawEntries* list);
void origin_read_properties(rObjOrigin& origin, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);
