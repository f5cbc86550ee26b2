// The places of the vector library to which the open design can be added: one item per
// library type of the document (section -1) or per section of a type (1 and up). With one
// item the library pane adds the design at once; with several it offers one "Add To " item
// each.
//
//   cAddLibEntries offers;
//   rAddLibEntry* offer = offers.Add();
//   *offer = {.type = '5', .ordinal = 1, .section = -1};
//
// UI thread only.
#pragma once

#include <cstdint>

#include "framework/core/zef_base_array.h"

struct rAddLibEntry {
  uint8_t type = 0;      // the library type code, as the root's library types name it
  int32_t ordinal = 0;   // the type's place among the root's types, from 1
  int32_t section = -1;  // -1: the type itself; else its n-th section, from 1
};

class cAddLibEntries : public tArray<rAddLibEntry> {
public:
  cAddLibEntries() : tArray<rAddLibEntry>(5) {}
};
