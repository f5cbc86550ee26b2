// Named sets of settings the user saves and picks again ("profiles") from the tool, shadow
// and numbering windows and the composer, and the list of skin files the user loaded.
//
// A cProfiles list holds items of any of the eight record kinds and writes them as one block,
// each record followed by the line that names it:
//
//   ~[profiles]
//     ~[tool_annot <...>] ... ~]
//     ~<name = "Red arrows" >
//     ~{shadow_attr <...>}                the shadow profiles' record is one entry
//     ~<name = "Soft ""grey""" >
//   ~]
//
//   profiles.Append("<Default>", rTAnnotAttr::Create());   // the owner's first item
//   profiles.Write(flow, "  ", 1);                        // all but "<Default>"
//   const rToolProfile* match = profiles.FindEqual(current.get());
//
// Two names mean something to the owners: "<Default>", the first item, made with the
// record's defaults before the file is read and never written back; and "<Last>", the
// settings last used, which FindEqual never answers.
//
// cSkinFiles keeps the skin files as the settings block
//
//   ~[skin_files]
//     ~{skin <name="Dark";srcf="/home/me/skins/Dark.skn">}
//   ~]
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "elements/model/com_skins_records.h"

class cWriteFlow;
struct rTCToken;

// Which record a profile holds; the numbers are the index of its type in tProfileRecord.
enum eProfileKind : uint8_t {
  PROFILE_NONE = 0,
  PROFILE_COMPOSITION = 1,  // ~[composition]
  PROFILE_ANNOT = 2,        // ~[tool_annot]
  PROFILE_TEXT = 3,         // ~[tool_text]
  PROFILE_SHAPE = 4,        // ~[tool_shape]
  PROFILE_LINE = 5,         // ~[tool_line]
  PROFILE_NUMBERING = 6,    // ~[numbering]
  PROFILE_SHADOW = 7,       // ~{shadow_attr}, an entry
  PROFILE_MAGNIFIER = 8,    // ~[tool_magn]
};

using tProfileRecord =
    std::variant<std::monostate, std::unique_ptr<rComposition>, std::unique_ptr<rTAnnotAttr>,
                 std::unique_ptr<rTTextAttr>, std::unique_ptr<rTShapeAttr>, std::unique_ptr<rTLineAttr>,
                 std::unique_ptr<rTNumbering>, std::unique_ptr<rShadowAttr>, std::unique_ptr<rTMagnAttr>>;

namespace com_profiles_detail {
template <class R, class... Held>
constexpr uint8_t index_in(const std::variant<Held...>*) {
  uint8_t index = 0;
  bool found = false;
  ((found = found || std::is_same_v<Held, std::unique_ptr<R>>, index += found ? 0 : 1), ...);
  return index;
}
}  // namespace com_profiles_detail

// The kind of a record type: profile_kind_of<rTLineAttr> is PROFILE_LINE.
template <class R>
inline constexpr uint8_t profile_kind_of =
    com_profiles_detail::index_in<R>(static_cast<const tProfileRecord*>(nullptr));

struct rToolProfile {
  std::string name;            // as the user gave it
  uint8_t kind = PROFILE_NONE; // eProfileKind; kept when the record is freed
  tProfileRecord record;       // the owned record, or none (std::monostate)

  // The record when it is one of type R; null otherwise.
  template <class R>
  R* Record() const {
    const auto* held = std::get_if<std::unique_ptr<R>>(&record);
    return held ? held->get() : nullptr;
  }
  bool HoldsRecord() const { return record.index() != 0; }
};

class cProfiles : public tRecordList<rToolProfile> {
public:
  cProfiles() : tRecordList<rToolProfile>(6) {}

  // Appends an item of the record's kind holding it (none for a null record); null when
  // memory is short.
  template <class R>
  rToolProfile* Append(std::string_view name, std::unique_ptr<R> record) {
    rToolProfile* item = Add();
    if (!item) return nullptr;
    item->name = name;
    item->kind = profile_kind_of<R>;
    if (record) item->record = std::move(record);
    return item;
  }

  // The first item, in list order, not named "<Last>" (compared without regard to case and
  // trailing blanks), that holds a record of R's kind equal to the given one by its
  // Equals; null for no record or no match.
  template <class R>
  rToolProfile* FindEqual(const R* record) const {
    if (!record) return nullptr;
    for (rToolProfile* item = FirstRecord(); item; item = NextRecord(item))
      if (const R* held = item->Record<R>(); held && !IsLast(*item) && held->Equals(record)) return item;
    return nullptr;
  }
  // The first item whose name is the text exactly, letter case included; null for none.
  rToolProfile* FindByName(std::string_view name) const;

  // The block above, the first skip items left out: nothing at all when the list holds no
  // more than that. Items without a record are left out too, since a name line without its
  // record would name the record before it when read back.
  void Write(cWriteFlow& flow, std::string_view indentation, int32_t skip) const;
  // Reads a "profiles" block at the cursor, appending its items to the list: false, with
  // the list and the cursor untouched, for any other token; else the cursor is left on the
  // block's close (null when the tokens end first). A name line names the item this read
  // appended last; one before the first is dropped. Tokens that are no record or name are
  // passed over.
  bool Read(const rTCToken*& cursor);

  // Frees the item's record; its kind stays.
  static void FreeRecord(rToolProfile& item);

private:
  static bool IsLast(const rToolProfile& item);
};

struct rSkinFile {
  std::string name;     // the skin's name: the file name without folder and extension
  std::string srcf;     // full path of the skin file (".skn")
  bool loaded = false;  // loaded into the skin list in this run
};

class cSkinFiles : public tRecordList<rSkinFile> {
public:
  // The first item of the name, compared without regard to case and trailing blanks; null
  // for none.
  rSkinFile* FindByName(std::string_view name) const;
  // The block above; nothing for an empty list.
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  // Reads a "skin_files" block at the cursor: false, with the list and the cursor untouched,
  // for any other token; else the list holds the block's "skin" entries alone and the cursor
  // is left on the block's close (null when the tokens end first).
  bool Read(const rTCToken*& cursor);
};
