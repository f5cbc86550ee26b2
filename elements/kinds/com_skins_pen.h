// The pen dash and pen arrows elements (draw entries of kinds 15 and 17): they change the
// pen for the drawables that follow them in a display list until "pendashoff" or
// "penarrowoff" switches the effect off.
//
//   ~{pendash <dash="6-3-1-3";start=2>}          6 on, 3 off, 1 on, 3 off, from 2
//   ~{penarrows <usebeg=yes;usefin=no;begin=200;final=200>}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "framework/core/zef_base_array.h"

class cRendererSurface;
struct rTCToken;

struct rDashItem {
  double dash = 0;
  double gap = 0;
};

// Dash and gap pairs in order (1-based).
class cDashList : public tArray<rDashItem> {
public:
  cDashList() : tArray<rDashItem>(4) {}
  void AddDash(double dash, double gap);
};

class rObjPenDash : public rElementRoutines {
public:
  rObjPenDash() = default;

  // Stores the text and reads it into pairs "dash-gap-dash-gap..." (blanks skipped, each
  // number begins with a digit, a dash without its gap dropped). A fault empties the list
  // and clears valid; the text stays for writing back.
  void SetDash(std::string_view text);
  // The start as an expression (always true) or as a constant position.
  bool SetStart(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetStartNumber(rSkinObject* root, double number);
  double Start();

  const std::string& DashText() const { return mText; }
  bool Valid() const { return mValid != 0; }
  const cDashList& Dashes() const { return mDashes; }
  rAValue& StartValue() { return mStart; }

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // A solid line, then every pair of the list, then the start.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  void ResetExpressions() override { mStart.Invalidate(0); }
  void Reparse(rSkinObject* root, const cDrawEntries* list) override { mStart.Rebind(root, list); }

private:
  rAValue mStart;
  std::string mText;
  uint8_t mValid = 1;
  cDashList mDashes;
};

class rObjPenArrows : public rElementRoutines {
public:
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // Both ends cleared and the marker size 1; then a notched arrow head 8s long and 6s
  // wide, tip at -6s, at each end in use, s being its size in percent / 100.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;

  uint8_t use_begin = 0;
  uint8_t use_final = 0;
  int32_t begin_size = 200;  // percent
  int32_t final_size = 200;
};

// The pen dash of a kind-15 entry; null for any other entry.
rObjPenDash* pen_dash_of_entry(const rDrawEntry* entry);

// Read the properties of a pendash (penarrows) entry; a failing start setter raises "PE1c"
// (text) or "PE2c" (number).
void pen_dash_read_properties(rObjPenDash& dash, const rTCToken* token, rSkinObject* root, const cDrawEntries* list);
void pen_arrows_read_properties(rObjPenArrows& arrows, const rTCToken* token);
