// Style commands: one-line property spans of a display list that set or switch one part
// of the drawing state for the entries after them (kinds 9 to 33 but 15 and 17).
//
//   ~<pencolor=[255,0,0,255];name="edge">   ~<penwidth=2.5000>   ~<filloff>
//   ~<textalign=[CENTER,TOP]>               ~<fillgradient="body">
//
// The value lies inline in the entry (a colour, a double, one or two keyword bytes) or, for
// the two gradient commands, in a reference to a gradient entry. The list writer writes
// them back (cDrawEntries::Write).
#pragma once

#include <cstdint>

#include "elements/model/com_skins.h"

class cRendererSurface;
struct rTCProperty;
struct rTCToken;

// True for the kinds of the style commands.
bool draw_kind_is_style_command(uint8_t kind);

// Reads the span the tree reader recognised as the command of the kind, command being the
// property that carries it, into a new entry of the list (names of gradient commands
// resolve among its entries so far). A value of the wrong kind raises error 294 with the
// command's tag ("PE87" ...), except for penjoin, pencap and fillrule, whose span then
// makes no entry. The entries of textalign, textmode and the gradient commands are
// appended before their last check and stay when it fails.
void style_command_read(uint8_t kind, const rTCToken* token, const rTCProperty* command, cDrawEntries* list);

// Applies the command of the entry to the surface, from where it stands to the end of the
// drawing pass; nothing for any other entry. The gradient commands make the gradient
// their reference leads to the pen or the fill, on the box its element fixed; a reference
// that no longer leads to a gradient element changes nothing.
void style_command_apply(cRendererSurface& surface, const rDrawEntry& entry);

// The commands a merge pass applies: penwidth, fillrule, textalign and textspacing.
bool style_command_in_merge_pass(uint8_t kind);
