/*
 * Holds the composition as a linked list of entries, writes it as a block of text and reads it
 * back, and keeps the program-wide instance with its lock. Each list item is a pair of links
 * followed by an rCapEntry that is constructed and destroyed in place. Reading goes from Read
 * through ReadEntries to read_entry_token, which fills one entry token by token and relies on the
 * entry's kind being known before its view. The kind functions decide which view class belongs to
 * a tool. composer_model_start has to run before the shared list is used, and composer_model_end
 * deletes it under the lock.
 */
#include "composer/model/com_capture.h"

#include <array>
#include <new>
#include <utility>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "composer/model/com_composition_profiles.h"
#include "controls/scenes/qln_commons_teml.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_record_fields.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

// Null before composer_model_start and again after composer_model_end, which owns the deletion.
cCapture* gCapture = nullptr;
// Recursive, so a thread that already holds it can call a routine that takes it again.
std::recursive_mutex gCaptureLock;
std::atomic<bool> gCaptureModified{false};
std::string gCaptureFileName;
std::atomic<int32_t> gCaptureJobRunning{0};

namespace {

// The position of a name is the value of its kind, so the order must match the CAP_ constants.
// These names are also what the kind line of a written block holds, so changing one makes blocks
// written earlier read as CAP_NONE.
constexpr std::array<std::string_view, 14> cnCapKindNames = {
    "NONE",      "IMAGE",    "ANNOT",     "TEXT",       "SHAPE",     "LINE",         "MAGN",
    "TOOL_LINE", "TOOL_ELL", "TOOL_RECT", "TOOL_SHAPE", "TOOL_TEXT", "TOOL_CALLOUT", "TOOL_MAGNIF",
};

// The keys of an entry in written order, one line each; the text between the two runs of
// numbers. The two blanks before "=" of the perspective corners are the format's.
constexpr tRecordField<rCapEntry> cnCapEntryFields[] = {
    field_named<&rCapEntry::kind, kind_to_text, kind_from_text>("kind = "),
    field_flag<&rCapEntry::edit>("edit = "),
    field_decimals<&rCapEntry::dims_dx, 6>("dims_dx = "),
    field_decimals<&rCapEntry::dims_dy, 6>("dims_dy = "),
    field_decimals<&rCapEntry::offs_x, 6>("offs_x = "),
    field_decimals<&rCapEntry::offs_y, 6>("offs_y = "),
    field_decimals<&rCapEntry::dcrr_dx, 6>("dcrr_dx = "),
    field_decimals<&rCapEntry::dcrr_dy, 6>("dcrr_dy = "),
    field_decimals<&rCapEntry::rang, 2>("rang = "),
    field_integer<&rCapEntry::crop_t>("crop_t = "),
    field_integer<&rCapEntry::crop_l>("crop_l = "),
    field_integer<&rCapEntry::crop_r>("crop_r = "),
    field_integer<&rCapEntry::crop_b>("crop_b = "),
    field_flag<&rCapEntry::locked>("locked = "),
    field_flag<&rCapEntry::pset>("pset = "),
    field_flag<&rCapEntry::puse>("puse = "),
    field_decimals<&rCapEntry::p1x, 6>("p1x  = "),
    field_decimals<&rCapEntry::p1y, 6>("p1y  = "),
    field_decimals<&rCapEntry::p2x, 6>("p2x  = "),
    field_decimals<&rCapEntry::p2y, 6>("p2y  = "),
    field_decimals<&rCapEntry::p3x, 6>("p3x  = "),
    field_decimals<&rCapEntry::p3y, 6>("p3y  = "),
    field_decimals<&rCapEntry::p4x, 6>("p4x  = "),
    field_decimals<&rCapEntry::p4y, 6>("p4y  = "),
    field_flag<&rCapEntry::refl>("refl = "),
    field_flag<&rCapEntry::iref>("iref = "),
    field_flag<&rCapEntry::iuse>("iuse = "),
    field_decimals<&rCapEntry::igap, 2>("igap = "),
    field_integer<&rCapEntry::ispn>("ispn = "),
    field_integer<&rCapEntry::cbox_t>("cbox_t = "),
    field_integer<&rCapEntry::cbox_l>("cbox_l = "),
    field_integer<&rCapEntry::cbox_r>("cbox_r = "),
    field_integer<&rCapEntry::cbox_b>("cbox_b = "),
    field_decimals<&rCapEntry::bbox_t, 6>("bbox_t = "),
    field_decimals<&rCapEntry::bbox_l, 6>("bbox_l = "),
    field_decimals<&rCapEntry::bbox_r, 6>("bbox_r = "),
    field_decimals<&rCapEntry::bbox_b, 6>("bbox_b = "),
    field_decimals<&rCapEntry::rbox_t, 6>("rbox_t = "),
    field_decimals<&rCapEntry::rbox_l, 6>("rbox_l = "),
    field_decimals<&rCapEntry::rbox_r, 6>("rbox_r = "),
    field_decimals<&rCapEntry::rbox_b, 6>("rbox_b = "),
    field_flag<&rCapEntry::tuse>("tuse = "),
    field_integer<&rCapEntry::tran>("tran = "),
    field_kept_text<&rCapEntry::text>("text = "),
    field_decimals<&rCapEntry::exts_dx, 6>("exts_dx = "),
    field_decimals<&rCapEntry::exts_dy, 6>("exts_dy = "),
    field_decimals<&rCapEntry::lnfr_x, 6>("lnfr_x = "),
    field_decimals<&rCapEntry::lnfr_y, 6>("lnfr_y = "),
    field_decimals<&rCapEntry::lnto_x, 6>("lnto_x = "),
    field_decimals<&rCapEntry::lnto_y, 6>("lnto_y = "),
    field_flag<&rCapEntry::empty>("empty = "),
    field_flag<&rCapEntry::iscapt>("iscapt = "),
    field_flag<&rCapEntry::lock>("lock = "),
};

// The container keys, read like the others; Write puts them only above 0.
constexpr tRecordField<rCapEntry> cnCapEntryKeys[] = {
    field_integer<&rCapEntry::cref>("cref = "),
    field_integer<&rCapEntry::rref>("rref = "),
    field_integer<&rCapEntry::dref>("dref = "),
};

// Each field becomes one line of its own. The literal already carries the key and the equals sign
// and the field's writer appends the value, as in "~<kind = IMAGE>" after the indent.
void write_key_lines(const rCapEntry& entry, tRecordFields<rCapEntry> fields, cWriteFlow& flow,
                     const std::string& indent) {
  for (const tRecordField<rCapEntry>& field : fields) {
    std::string line = indent + "~<" + std::string(field.literal);
    field.write(entry, line);
    line += '>';
    flow.WriteLine(line);
  }
}

// On success match describes the opening token, its pair and its partner, which tblocks_closes
// needs later to recognise the end of this very block. On failure match is left as it was; a null
// token is simply no match.
bool is_structure(const rTCToken* token, std::string_view name, rTCMatch& match) {
  if (!token || token->type != TCT_STRUCTURE || !token->structure ||
      !zodizero_names_same(token->structure->name, name))
    return false;
  match = {TCT_STRUCTURE, token->pair, token->structure->partner};
  return true;
}

// One picture entry of the block into a new bitmap; null when it cannot be read.
tCapBitmap read_embedded_bitmap(const rTCToken* token, std::string_view name) {
  tCapBitmap bitmap(new cBitmap(1, 1, bmf_32BGRA));
  if (!teml_bitmap_read(token, bitmap.get(), name)) return nullptr;
  return bitmap;
}

// The token read into the entry; false when the block is to fail.
bool read_entry_token(rCapEntry& entry, const rTCToken*& cursor) {
  const rTCToken* token = cursor;
  if (token->type == TCT_PROPERTIES) {
    // The kind is remembered because a later properties token may change it once a view exists.
    // Going from TOOL_LINE to TOOL_ELL passes, as both use cViewSingle; going from TOOL_LINE to
    // TOOL_TEXT fails the block.
    const uint8_t kind_before = entry.kind;
    record_read_properties(entry, cnCapEntryFields, token->properties);
    // The same token is offered to both tables, since the container keys are kept apart from the
    // other fields only for writing.
    record_read_properties(entry, cnCapEntryKeys, token->properties);
    // A kind that comes after the view must still be the view's.
    if (entry.kind != kind_before && entry.tool_view && !kind_view_matches(entry.kind, entry.tool_view.get()))
      return false;
    return true;
  }
  if (token->type == TCT_STRUCTURE) {
    if (tblocks_structure_match(token, rTAnnotAttr::cnTag, "", nullptr)) {
      entry.tool_annot = rTAnnotAttr::Create();
      return entry.tool_annot->Read(cursor);
    }
    if (tblocks_structure_match(token, rTTextAttr::cnTag, "", nullptr)) {
      entry.tool_text = rTTextAttr::Create();
      return entry.tool_text->Read(cursor);
    }
    if (tblocks_structure_match(token, rTShapeAttr::cnTag, "", nullptr)) {
      entry.tool_shape = rTShapeAttr::Create();
      return entry.tool_shape->Read(cursor);
    }
    if (tblocks_structure_match(token, rTLineAttr::cnTag, "", nullptr)) {
      entry.tool_line = rTLineAttr::Create();
      return entry.tool_line->Read(cursor);
    }
    if (tblocks_structure_match(token, rTMagnAttr::cnTag, "", nullptr)) {
      entry.tool_magn = rTMagnAttr::Create();
      return entry.tool_magn->Read(cursor);
    }
    return true;
  }
  if (token->type != TCT_METADATA) return true;
  constexpr uint8_t cnEntryKinds = tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES, TCM_LIST);
  if (tblocks_entry_match(token, cnEntryKinds, "shadow_attr", "obj", nullptr)) {
    auto shadow = rShadowAttr::Create();
    // A shadow that cannot be read is dropped and the entry goes on without one, unlike the
    // attribute structures, whose failure fails the whole block.
    if (shadow->Read(token, "obj")) entry.shadow = std::move(shadow);
    return true;
  }
  if (tblocks_entry_match(token, cnEntryKinds, "skin_view", "", nullptr)) {
    // The view's class follows from the kind, so the kind line must come first. Write keeps to
    // this by putting kind at the head of the entry and the view at its end. For an entry that is
    // not a tool the view data is passed over.
    if (!kind_is_tool(entry.kind)) return true;
    entry.tool_view = kind_make_view(entry.kind);
    return entry.tool_view && entry.tool_view->ReadViewData(token);
  }
  for (std::string_view name : {std::string_view("cimg"), std::string_view("rimg")}) {
    if (!tblocks_entry_match(token, cnEntryKinds, "bitmap", name, nullptr)) continue;
    tCapBitmap bitmap = read_embedded_bitmap(token, name);
    if (!bitmap) return false;
    (name == "cimg" ? entry.img_source : entry.img_sample) = std::move(bitmap);
    return true;
  }
  return true;
}

}  // namespace

// ---- kinds ----

std::string kind_to_text(uint8_t kind) {
  // A value past the table is written as NONE rather than read out of bounds.
  return std::string(kind < cnCapKindNames.size() ? cnCapKindNames[kind] : cnCapKindNames[0]);
}

uint8_t kind_from_text(std::string_view text) {
  // The search starts at 1 because "NONE" and an unknown name give the same answer. The comparison
  // is exact, including upper and lower case.
  for (size_t i = 1; i < cnCapKindNames.size(); ++i)
    if (cnCapKindNames[i] == text) return uint8_t(i);
  return CAP_NONE;
}

// Relies on the tool kinds being consecutive: a new one has to be placed between CAP_TOOL_LINE and
// CAP_TOOL_MAGNIF, and given a case in kind_make_view and kind_view_matches.
bool kind_is_tool(uint8_t kind) { return kind >= CAP_TOOL_LINE && kind <= CAP_TOOL_MAGNIF; }

// The lines, the callout tool and the magnifier tool are left out, and so are CAP_NONE and unknown
// values.
bool kind_is_transformable(uint8_t kind) {
  switch (kind) {
    case CAP_IMAGE: case CAP_ANNOT: case CAP_TEXT: case CAP_SHAPE: case CAP_MAGN:
    case CAP_TOOL_ELL: case CAP_TOOL_RECT: case CAP_TOOL_SHAPE: case CAP_TOOL_TEXT:
      return true;
    default:
      return false;
  }
}

// Null for a kind that is not a tool, which read_entry_token turns into a failed read. The pairing
// of kinds and classes must stay the same as in kind_view_matches, or a view made here would be
// refused there.
std::unique_ptr<cViewTool> kind_make_view(uint8_t kind) {
  switch (kind) {
    case CAP_TOOL_LINE:
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
      return std::make_unique<cViewSingle>(nullptr);
    case CAP_TOOL_SHAPE:
      return std::make_unique<cViewShape>(nullptr);
    case CAP_TOOL_TEXT:
      return std::make_unique<cViewText>(nullptr);
    case CAP_TOOL_CALLOUT:
      return std::make_unique<cViewCallout>(nullptr);
    case CAP_TOOL_MAGNIF:
      return std::make_unique<cViewMagnifier>(nullptr);
    default:
      return nullptr;
  }
}

// Compares by class and not by kind, so one cViewSingle suits the line, ellipse and rectangle
// tools alike. A null view matches nothing.
bool kind_view_matches(uint8_t kind, const cViewTool* view) {
  if (!view) return false;
  switch (kind) {
    case CAP_TOOL_LINE:
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
      return dynamic_cast<const cViewSingle*>(view) != nullptr;
    case CAP_TOOL_SHAPE:
      return dynamic_cast<const cViewShape*>(view) != nullptr;
    case CAP_TOOL_TEXT:
      return dynamic_cast<const cViewText*>(view) != nullptr;
    case CAP_TOOL_CALLOUT:
      return dynamic_cast<const cViewCallout*>(view) != nullptr;
    case CAP_TOOL_MAGNIF:
      return dynamic_cast<const cViewMagnifier*>(view) != nullptr;
    default:
      return false;
  }
}

// A rectangle is free in both sides, an ellipse is bound only as a circle, and all other shape
// kinds keep their proportion whatever circle says.
bool shape_keeps_aspect(uint8_t shape_kind, bool circle) {
  if (shape_kind == SHAPE_KIND_RECTANGLE) return false;
  if (shape_kind == SHAPE_KIND_ELLIPSE) return circle;
  return true;
}

// ---- entries ----

rCapEntry::rCapEntry() = default;
// The destructor and the moves are generated here, where the headers of the attribute and view
// classes are included, so that releasing the objects an entry owns sees their complete types.
rCapEntry::~rCapEntry() = default;
rCapEntry::rCapEntry(rCapEntry&&) noexcept = default;
rCapEntry& rCapEntry::operator=(rCapEntry&&) noexcept = default;

// ---- the list ----

cCapture::cCapture() : cObjectArray(int32_t(2 * sizeof(void*) + sizeof(rCapEntry)), 5, ARRAY_NEXT_PREV) {}

// Emptied here, while the object is still a cCapture: during the base destructor a virtual call
// would no longer reach FinalizeItems, and the entries would not be destroyed.
cCapture::~cCapture() { Clear(); }

// Constructs the entry inside the item's memory, behind the links. AppendEntry and InsertEntry
// each ask for a single item, which is the case served here.
void cCapture::InitializeItems(void* first, int32_t count) {
  // New items come one at a time, before the list links them.
  if (count == 1) new (Payload(first)) rCapEntry();
}

void cCapture::FinalizeItems(void* first, int32_t count) {
  void* item = first;
  for (int32_t i = 0; i < count && item; ++i) {
    // An item begins with its link to the next one. It is read before the entry is destroyed, and
    // a null link ends the walk even when count has not been reached.
    void* next = *static_cast<void**>(item);
    static_cast<rCapEntry*>(Payload(item))->~rCapEntry();
    item = next;
  }
}

// Gives null when no item could be added; TakeEntries and ReadEntries check for that and stop.
rCapEntry* cCapture::AppendEntry() { return EntryOf(Append(1)); }

rCapEntry* cCapture::InsertEntry(int32_t index) { return EntryOf(Insert(index, 1)); }

bool cCapture::RemoveEntry(const rCapEntry* entry) {
  const int32_t index = IndexOfEntry(entry);
  // Positions count from 1, so an index of 0 or less means the entry is not in this list and
  // nothing is deleted.
  return index > 0 && Delete(index, 1);
}

int32_t cCapture::CountImages() const {
  int32_t count = 0;
  for (rCapEntry* entry = FirstEntry(); entry; entry = NextEntry(entry)) count += entry->kind == CAP_IMAGE;
  return count;
}

// Exchanges the contents and leaves both items where they are in the list. A pointer held to a
// therefore shows what b held before, and the other way round. Null or the same entry twice does
// nothing.
void cCapture::Swap(rCapEntry* a, rCapEntry* b) {
  if (a && b && a != b) std::swap(*a, *b);
}

// Moves the entries over one by one from the front, behind those already here, so their order is
// kept and source ends up empty. If an item cannot be added, the entries moved so far stay here
// and the rest stay in source. source must be another list, because the loop ends only when it
// runs empty.
bool cCapture::TakeEntries(cCapture& source) {
  while (rCapEntry* from = source.FirstEntry()) {
    rCapEntry* to = AppendEntry();
    if (!to) return false;
    *to = std::move(*from);
    source.RemoveEntry(from);
  }
  return true;
}

// Nests by two blanks a level: entries at two, their keys and attributes at four. The attribute
// structures appear only where the entry has them. The bitmaps are not written here, though the
// reader accepts them.
bool cCapture::Write(cWriteFlow& flow, std::string_view indent) const {
  const std::string outer(indent);
  const std::string entry_indent = outer + "  ";
  const std::string key_indent = outer + "    ";
  flow.WriteLine(outer + "~[cap_entries]");
  for (const rCapEntry* entry = FirstEntry(); entry; entry = NextEntry(entry)) {
    flow.WriteLine(entry_indent + "~[cap_entry]");
    write_key_lines(*entry, cnCapEntryFields, flow, key_indent);
    if (entry->tool_annot) entry->tool_annot->Write(flow, key_indent);
    if (entry->tool_text) entry->tool_text->Write(flow, key_indent);
    if (entry->tool_shape) entry->tool_shape->Write(flow, key_indent);
    if (entry->tool_line) entry->tool_line->Write(flow, key_indent);
    if (entry->shadow) entry->shadow->Write(flow, key_indent, "obj");
    if (entry->tool_magn) entry->tool_magn->Write(flow, key_indent);
    const std::pair<std::string_view, int32_t> keys[] = {
        {"cref", entry->cref}, {"rref", entry->rref}, {"dref", entry->dref}};
    // With cref 3 and rref and dref 0, only "~<cref = 3>" is written; on reading, the absent keys
    // leave the new entry's defaults.
    for (const auto& [name, value] : keys)
      if (value > 0) flow.WriteLine(key_indent + "~<" + std::string(name) + " = " + std::to_string(value) + ">");
    if (entry->tool_view) entry->tool_view->WriteViewData(flow, key_indent);
    flow.WriteLine(entry_indent + "~]");
  }
  flow.WriteLine(outer + "~]");
  return true;
}

// A token that does not open a cap_entries block gives false and leaves the list alone. Past that
// check the old entries are gone: a failure or a standard exception while reading empties the
// list, so no half-read composition remains.
bool cCapture::Read(const rTCToken*& cursor) {
  rTCMatch block;
  if (!is_structure(cursor, "cap_entries", block)) return false;
  Clear();
  bool read = false;
  try {
    read = ReadEntries(cursor);
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) Clear();
  return read;
}

// Expects the cursor on the opening token that Read has already checked, and matches it again only
// to know its end. entry is null between entries, where tokens other than an opening cap_entry are
// skipped. On success the cursor rests on the closing token, or is null when the tokens ran out
// first, which also counts as read.
bool cCapture::ReadEntries(const rTCToken*& cursor) {
  rTCMatch block;
  is_structure(cursor, "cap_entries", block);
  rCapEntry* entry = nullptr;
  rTCMatch entry_match;
  for (cursor = cursor->next; cursor && !tblocks_closes(cursor, &block); cursor = cursor ? cursor->next : nullptr) {
    if (!entry) {
      if (is_structure(cursor, "cap_entry", entry_match)) {
        entry = AppendEntry();
        if (!entry) return false;
      }
      continue;
    }
    if (tblocks_closes(cursor, &entry_match)) {
      entry = nullptr;
      continue;
    }
    if (!read_entry_token(*entry, cursor)) return false;
    // An attribute's Read may have used up the last token, leaving nothing to advance from.
    if (!cursor) break;
  }
  return true;
}

// ---- the program-wide composition ----

void composer_model_start() {
  // A second start keeps the list and its entries and resets only the modified flag and the file
  // name before starting the profiles again.
  if (!gCapture) gCapture = new cCapture;
  gCaptureModified = false;
  gCaptureFileName.clear();
  composition_profiles_start();
}

void composer_model_end() {
  // Held over the deletion and the reset to null, so a thread that takes the lock sees either the
  // whole list or a null pointer, never a list being destroyed.
  std::lock_guard hold(gCaptureLock);
  delete gCapture;
  gCapture = nullptr;
  composition_profiles_end();
}
