// Whole-document services of the element model: reading one section of a tool document
// into a root, copying a root completely through its text, and the link texts ("img:3",
// "svg:1", "uid:2") with which elements name their pictures and data blocks in the tool
// file's container.
//
//   std::string message;
//   std::unique_ptr<rSkinObject> copy = root_copy_by_text(*root, "tooltext", "skin", message);
//   int32_t key = 0;
//   if (link_key_from_text("img:3", cnLinkImage, key)) ...   // key 3
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cDrawEntries;
class cFlow;
class rSkinObject;
struct rDrawEntry;

// The prefixes of the three kinds of link.
inline constexpr std::string_view cnLinkImage = "img";     // image elements
inline constexpr std::string_view cnLinkSvg = "svg";       // SVG elements
inline constexpr std::string_view cnLinkData = "uid";      // embedded data elements

// Parses the whole flow as ZodiZero and hands the first section "~\type@name\" (case
// ignored) to the root's Read. False when the parse fails, no such section exists or the
// root's Read answers false; a later section of the same name is not read.
bool section_read_from_flow(cFlow* flow, rSkinObject* root, std::string_view type, std::string_view name);

// A complete copy of the root, made by writing its body (every entry, hidden or not) as a
// section of that type and name and reading it into a new root of the same class. The
// pictures and data blocks, which the text only names, travel beside it: each is copied and
// handed to the copy's elements under the key their entry writes. Null on any failure, with
// the copy's reading errors in message (empty when the failure was elsewhere).
std::unique_ptr<rSkinObject> root_copy_by_text(rSkinObject& root, std::string_view type, std::string_view name,
                                               std::string& message);

// Deep copies of entries through their text: each source entry (a group with everything in
// it) is written and read back against the root into a new list made like `like` (its list
// id, role and parent), the pictures and data blocks handed over beside the text as
// root_copy_by_text hands them, and the show flags, which the text does not carry, copied
// after. The sources are read, but their container keys are set for the hand-over. Null on
// any failure (nothing to copy included), with the reading errors in message.
std::unique_ptr<cDrawEntries> entries_copy_by_text(rSkinObject& root, const std::vector<rDrawEntry*>& sources,
                                                   const cDrawEntries& like, std::string& message);

// Moves every entry of `from` into `into` before the 1-based index (beyond the count: at the
// end), in order; `from` keeps only emptied entries. What moved is bound to `into`: a group's
// list takes it as parent, an object or digit element its new entry as owner, and every
// element parses its expressions again against `into` and the root. The first moved entry;
// null when `from` is empty or memory is short (nothing moved then).
rDrawEntry* entries_move_into(cDrawEntries& from, cDrawEntries& into, int32_t index, rSkinObject* root);

// The key of a link text of the prefix: the text before the first ":" must equal the prefix
// exactly (case counts); the digits and "-" after it are read as a decimal number and
// stored. True when that key is above 0. A text without ":" or with another prefix answers
// false and leaves the key as it was.
bool link_key_from_text(std::string_view text, std::string_view prefix, int32_t& key);
