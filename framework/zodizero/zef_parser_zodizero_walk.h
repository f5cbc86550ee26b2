// The walk that small documents share: the bytes parsed, the first section "~\name@label\"
// found, and every token inside it handed to a visitor until the section ends or the
// visitor has what it wants.
//
//   tblocks_walk_section(bytes, "proxy", "help_centre", [&](const rTCToken* token) {
//     ... read what the token holds ...
//     return true;                  // go on; false stops the walk
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct rTCToken;

// How far a walk saw the section.
enum eSectionSeen : uint8_t {
  SECTION_NOT_MET,  // the document holds no such section
  SECTION_MET,      // the section started; its end was not reached (a cut document, or the
                    // visitor stopped the walk)
  SECTION_ENDED,    // the walk reached the section's end
};

// False when the bytes cannot be parsed; true otherwise, also when the document holds no
// such section (the visitor is then never called). Names compare as tblocks_section_match
// compares them. A visitor that reads a block of its own whole may move the token on to the
// block's last token (null when the tokens end): the walk goes on after it. A reader that must tell a document without the section, or one cut short
// inside it, from a whole one passes seen.
bool tblocks_walk_section(std::string_view bytes, std::string_view name, std::string_view label,
                          const std::function<bool(const rTCToken*& token)>& visit,
                          eSectionSeen* seen = nullptr);
