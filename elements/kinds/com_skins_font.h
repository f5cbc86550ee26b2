// The font element (draw entries of kind 34): where the drawing walk meets it, the text
// elements that follow are drawn with its face, size and style. It draws nothing itself.
//
//   ~{font <face="Arial";size=10.50;attr=[BOLD];name=title>}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"

struct rTCToken;

class rObjFont : public rElementRoutines {
public:
  // The face quoted, the size with two decimals, attr only when a style bit is set, and
  // the entry's name last (quoted when it is no bare word).
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;

  std::string face;
  double size = 0;
  uint8_t attr = 0;  // 1 bold, 2 italic
};

// Reads the properties of a font entry: "PE103" for a face that is no text, "PE104" for a
// size that is no number, "PE105" for an attr that is no list, "PE106" without both face
// and size.
void font_read_properties(rObjFont& font, const rTCToken* token);
