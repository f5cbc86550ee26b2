/*
 * Writes and reads two saved lists, the tool profiles and the skin files, each as one tagged
 * block. A profile goes out as its record followed by a name line, and reading relies on that
 * order: the record's tag picks the type, an unnamed item is appended, and the next name line
 * fills in its name. Reading profiles adds to the list, while reading skin files replaces it.
 */
#include "capture/records/com_profiles.h"

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_record_fields.h"

// Ties the enum to the order of types in tProfileRecord. The index counts the alternatives before
// the match: for rTLineAttr these are monostate, composition, annot, text and shape, giving 5.
// Reordering the variant without renumbering the enum stops the build here.
static_assert(profile_kind_of<rComposition> == PROFILE_COMPOSITION && profile_kind_of<rTAnnotAttr> == PROFILE_ANNOT &&
              profile_kind_of<rTTextAttr> == PROFILE_TEXT && profile_kind_of<rTShapeAttr> == PROFILE_SHAPE &&
              profile_kind_of<rTLineAttr> == PROFILE_LINE && profile_kind_of<rTNumbering> == PROFILE_NUMBERING &&
              profile_kind_of<rShadowAttr> == PROFILE_SHADOW && profile_kind_of<rTMagnAttr> == PROFILE_MAGNIFIER);

namespace {

constexpr std::string_view cnProfilesTag = "profiles";
constexpr std::string_view cnProfileLast = "<Last>";
constexpr std::string_view cnProfileName = "name";

// A record's block (the shadow's entry, which profiles write without a name).
struct rProfileWriter {
  cWriteFlow& flow;
  std::string_view indentation;

  // std::visit needs a call for each alternative, the empty one included, though Write skips such
  // items beforehand.
  void operator()(const std::monostate&) const {}
  // Preferred over the template for shadows, whose Write takes a third argument, the entry name.
  void operator()(const std::unique_ptr<rShadowAttr>& shadow) const { shadow->Write(flow, indentation, ""); }
  template <class R>
  void operator()(const std::unique_ptr<R>& record) const {
    record->Write(flow, indentation);
  }
};

// Reads the record of the kind at index I of tProfileRecord, or of a later kind, when the
// token opens it: an item appended to the list holds it. Null when the token opens none.
template <size_t I = 1>
rToolProfile* read_profile_record(cProfiles& list, const rTCToken*& cursor) {
  // The recursion is unrolled at compile time over indexes 1 to 8; at 9 it ends with null. A type
  // added to the variant is therefore tried without a change here.
  if constexpr (I < std::variant_size_v<tProfileRecord>) {
    using R = typename std::variant_alternative_t<I, tProfileRecord>::element_type;
    bool opens = false;
    if constexpr (std::is_same_v<R, rShadowAttr>)
      opens = tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), R::cnTag, "", nullptr);
    else
      opens = tblocks_structure_match(cursor, R::cnTag, "", nullptr);
    if (!opens) return read_profile_record<I + 1>(list, cursor);
    auto record = R::Create();
    if constexpr (std::is_same_v<R, rShadowAttr>)
      record->Read(cursor, "");
    else
      record->Read(cursor);
    // The name stays empty until a name line follows.
    return list.Append({}, std::move(record));
  } else {
    return nullptr;
  }
}

}  // namespace

rToolProfile* cProfiles::FindByName(std::string_view name) const {
  for (rToolProfile* item = FirstRecord(); item; item = NextRecord(item))
    if (item->name == name) return item;
  return nullptr;
}

// Looser than FindByName: "<LAST>" counts as the last-used item too.
bool cProfiles::IsLast(const rToolProfile& item) { return same_key(item.name, cnProfileLast); }

void cProfiles::Write(cWriteFlow& flow, std::string_view indentation, int32_t skip) const {
  if (Count() <= skip) return;
  const std::string inner = std::string(indentation) + "  ";
  flow.WriteLine(std::string(indentation) + "~[" + std::string(cnProfilesTag) + "]");
  // Positions count from 1, so skip 1 starts at the second item and leaves out "<Default>"; a
  // negative skip starts at the first.
  for (rToolProfile* item = RecordAt(std::max(skip, 0) + 1); item; item = NextRecord(item)) {
    if (!item->HoldsRecord()) continue;
    std::visit(rProfileWriter{flow, inner}, item->record);
    // Must follow the record, because Read gives a name to the item it appended last.
    flow.WriteLine(inner + "~<" + std::string(cnProfileName) + " = " + zodizero_quoted(item->name) + " >");
  }
  flow.WriteLine(std::string(indentation) + "~]");
}

bool cProfiles::Read(const rTCToken*& cursor) {
  rToolProfile* appended = nullptr;  // by this read: a name never goes to an item it found
  return record_walk_block(
      cursor, cnProfilesTag, "", [](const cTCProperties*) {},
      [&](const rTCToken*& token) {
        // The token is passed by reference so that reading a nested block can move the walk past
        // that block's contents.
        if (rToolProfile* item = read_profile_record(*this, token)) {
          appended = item;
          return;
        }
        const rTCProperty* name = nullptr;
        if (appended && tblocks_property_find(token, cnProfileName, name)) tblocks_property_text(name, appended->name);
      });
}

// Assigning the empty alternative destroys the owned record; Write and FindEqual then pass over
// the item.
void cProfiles::FreeRecord(rToolProfile& item) { item.record = std::monostate(); }

// ---- skin files ----

namespace {

// The loaded flag has no key, so it has no place in the entry line.
constexpr tRecordField<rSkinFile> cnSkinFileFields[] = {
    field_text<&rSkinFile::name>("name="),
    field_text<&rSkinFile::srcf>(";srcf="),
    field_unkeyed<&rSkinFile::loaded>(),
};
constexpr std::string_view cnSkinFilesTag = "skin_files";
constexpr std::string_view cnSkinFileEntry = "skin";

}  // namespace

rSkinFile* cSkinFiles::FindByName(std::string_view name) const {
  for (rSkinFile* item = FirstRecord(); item; item = NextRecord(item))
    if (same_key(item->name, name)) return item;
  return nullptr;
}

void cSkinFiles::Write(cWriteFlow& flow, std::string_view indentation) const {
  if (Count() == 0) return;
  const std::string inner = std::string(indentation) + "  ";
  flow.WriteLine(std::string(indentation) + "~[" + std::string(cnSkinFilesTag) + "]");
  for (const rSkinFile* item = FirstRecord(); item; item = NextRecord(item))
    record_write_entry(*item, cnSkinFileFields, flow, inner, cnSkinFileEntry);
  flow.WriteLine(std::string(indentation) + "~]");
}

bool cSkinFiles::Read(const rTCToken*& cursor) {
  // Clear sits in the callback for the block's opening, so a token of another kind does not empty
  // the list.
  return record_walk_block(
      cursor, cnSkinFilesTag, "", [&](const cTCProperties*) { Clear(); },
      [&](const rTCToken*& token) {
        // A fresh file for each token keeps values of one entry from leaking into the next.
        rSkinFile file;
        if (!record_read_entry(file, cnSkinFileFields, token, cnSkinFileEntry)) return;
        if (rSkinFile* item = Add()) *item = std::move(file);
      });
}
