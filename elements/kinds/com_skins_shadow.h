// The shadow element (draw entries of kind 35): sets the renderer's shadow for the
// drawables that follow it in a display list; "shadowon", "shadowoff" and "shadowcolor"
// switch and colour it.
//
//   ~{shadow <drop=2.0000;effect=BLUR;blur=2.0000;track=SE;fromfill=yes;name=s1>}
#pragma once

#include <cstdint>
#include <string_view>

#include "elements/model/com_skins.h"

class cRendererSurface;
struct rTCToken;

class rObjShadow : public rElementRoutines {
public:
  // "drop=" for a drop shadow, "zoom=" for any other mode (so a record as created, mode
  // 0, is written and read back as a zoom shadow), the rest with four decimals, and the
  // entry's name last.
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // When active: the mode's shadow of the distance (drop or zoom; other modes leave the
  // surface's mode), then effect, blur, direction and from-fill.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;

  uint8_t mode = 0;  // eShadowMode: 1 drop, 3 zoom; 0 none given
  double distance = 2;
  double blur = 2;
  uint8_t effect = 1;     // eShadowEffect, BLUR
  uint8_t direction = 3;  // eShadowDirection, SE
  uint8_t from_fill = 1;
  uint8_t active = 1;
};

// Reads the properties of a shadow entry: "PE107" to "PE112" for a value of the wrong
// type, "PE113" unless exactly one of drop and zoom and both effect and blur were given.
void shadow_read_properties(rObjShadow& shadow, const rTCToken* token);
