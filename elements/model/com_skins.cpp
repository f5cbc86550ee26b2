// Display lists and draw entries: the entry operations, the lookups, the group event
// names, the hour and minute sets and the list writer. Values and references are in
// com_skins_values.cpp, expressions in com_skins_maths.cpp.
#include "elements/model/com_skins.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/zodizero/zef_parser_zodizero.h"

// The list keeps its link in the entry's first field.
static_assert(std::is_standard_layout_v<rDrawEntry>);
static_assert(offsetof(rDrawEntry, next) == 0);

// ---- element defaults ----

void rElementRoutines::Write(cWriteFlow&, const rDrawEntry&, std::string_view) const {}
// An element that does not override this reads nothing: the cursor stays where it is and the
// answer is still true.
bool rElementRoutines::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return true; }
void rElementRoutines::Draw(cRendererSurface*, rSkinObject*) {}
void rElementRoutines::DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) {}
bool rElementRoutines::AcceptBitmap(cBitmap*, const void*) { return false; }
void rElementRoutines::StartLoading(int32_t, rSkinObject*) {}
int32_t rElementRoutines::ImageCount() const { return 0; }
cBitmap* rElementRoutines::ImageAt(int32_t) const { return nullptr; }
// An element without images or data answers true to the load and take calls, so that having
// nothing to load does not count as a failure.
bool rElementRoutines::LoadImages(cXFile*) { return true; }
bool rElementRoutines::TakeImages(cImageList*) { return true; }
int32_t rElementRoutines::DataCount() const { return 0; }
bool rElementRoutines::DataAt(int32_t, const void*&, int64_t&) const { return false; }
bool rElementRoutines::LoadData(cXFile*) { return true; }
bool rElementRoutines::TakeData(cImageList*) { return true; }
bool rElementRoutines::FollowsAlarm(rSkinObject*, cDrawEntries*) { return false; }
bool rElementRoutines::IsLinked(rSkinObject*) { return false; }
void rElementRoutines::ResetExpressions() {}
void rElementRoutines::Reparse(rSkinObject*, const cDrawEntries*) {}
void rElementRoutines::RebindTransform(rDrawEntry*) {}
void rElementRoutines::SetOwner(rDrawEntry*) {}
bool rElementRoutines::NumericValue(double&) { return false; }
bool rElementRoutines::ObjectArea(rObjectArea&) { return false; }
bool rElementRoutines::UseResourceEntry(rDrawEntry*) { return false; }

namespace {

// One counter for the whole process, raised by FreeEntry and CopyEntry on entries of any list.
// SetName does not raise it. A SwapEntries of two different entries raises it by four: three
// copies and one free.
std::atomic<uint64_t> gEntryChanges{0};

}  // namespace

// Two equal results mean that no entry was freed or copied in between; a difference does not tell
// which list changed. The relaxed order makes the count itself atomic but publishes no other
// memory to the reading thread.
uint64_t draw_entries_changes() { return gEntryChanges.load(std::memory_order_relaxed); }

// ---- draw entries ----

namespace {

// True when the text begins with the seven-character prefix, ASCII case ignored.
bool has_prefix(std::string_view text, std::string_view prefix) {
  // The length is tested first, so a text shorter than the prefix is simply no match.
  return text.size() >= prefix.size() && chars_equal(text.substr(0, prefix.size()), prefix, TEXT_IGNORE_CASE);
}

// An empty name, or one of blanks only, names nothing.
bool names_nothing(std::string_view name) {
  // Zero bytes count as blanks, and an empty name passes without entering the loop.
  for (char c : name)
    if (c != ' ' && c != '\0') return false;
  return true;
}

}  // namespace

// Both flags are worked out again on every call, so renaming "hidden_logo" to "logo" clears
// hidden. Code that assigns the name directly, as CopyEntry does, has to carry the flags over
// itself.
void rDrawEntry::SetName(std::string_view text) {
  name.assign(text);
  hidden = has_prefix(text, "hidden_") ? 1 : 0;
  conditional = has_prefix(text, "iftrue_") ? 1 : 0;
}

// ---- schema ----

namespace {

// The bounds are plain kind numbers, so renumbering the kinds changes what these lists accept
// without any compile error.
constexpr sDrawKinds cnKindsRoot = kind_range(1, 42);
constexpr sDrawKinds cnKindsPlain = kind_range(1, 40);
constexpr sDrawKinds cnKindsPlainObjects = kind_range(1, 40) | kind_bit(DK_OBJECT);
// Hands and hours leave out the origin.
constexpr sDrawKinds cnKindsHands = kind_range(1, 35) | kind_range(37, 40);

constexpr sDrawRoles roles(std::initializer_list<uint8_t> list) {
  sDrawRoles set = 0;
  for (uint8_t role : list) set |= role_bit(role);
  return set;
}

}  // namespace

// Works in two steps. The lists '5', '6' and '7' are settled by their id alone and ignore the
// role; only a group goes on to the second switch, where its role decides. Any other id gets the
// schema as default-constructed.
rDrawListSchema draw_list_schema(uint8_t list_id, uint8_t role) {
  rDrawListSchema s;
  switch (list_id) {
    case '5':
      s.once_kinds = kind_bit(DK_SHAPE_MERGE);
      s.kinds = cnKindsRoot;
      s.once_group_roles = roles({ROLE_TEXTSHAPE, ROLE_NUMBERING, ROLE_ROUTER});
      s.group_roles = roles({ROLE_SKIPSECTION});
      s.once_object_roles = roles({ROLE_THUMBBOX});
      return s;
    case '6':
      s.once_kinds = kind_bit(DK_LENS_MERGE);
      s.kinds = cnKindsRoot;
      s.once_group_roles = roles({ROLE_SAMPLER, ROLE_DISPLAY, ROLE_ROUTER});
      s.group_roles = roles({ROLE_SKIPSECTION});
      s.once_object_roles = roles({ROLE_THUMBBOX});
      return s;
    case '7':
      s.kinds = cnKindsRoot;
      s.group_roles = roles({ROLE_SKIPSECTION});
      s.once_object_roles = roles({ROLE_SHAPEBOX, ROLE_ROUTING, ROLE_THUMBBOX});
      return s;
    case DK_GROUP:
      break;
    default:
      return s;
  }
  switch (role) {
    case ROLE_H360:
    case ROLE_N360:
      s.kinds = cnKindsHands | kind_bit(DK_OBJECT);
      s.object_roles = roles({ROLE_HOUR});
      break;
    case ROLE_M360:
    case ROLE_HHR:
    case ROLE_HMN:
    case ROLE_HSC:
      s.kinds = cnKindsHands;
      break;
    case ROLE_DATE:
    case ROLE_DIGITS:
    case ROLE_ALARM:
      s.kinds = cnKindsPlainObjects;
      // Each of these three groups takes objects of its own role: a ROLE_DATE group takes
      // ROLE_DATE objects, not ROLE_DIGITS ones.
      s.object_roles = role_bit(role);
      break;
    case ROLE_TZONE:
      s.kinds = cnKindsPlainObjects;
      s.once_object_roles = roles({ROLE_TZONE});
      break;
    case ROLE_AMPM:
      s.kinds = cnKindsPlainObjects;
      s.object_roles = roles({ROLE_AM, ROLE_PM});
      break;
    case ROLE_SPOT:
    case ROLE_SKIPSECTION:
      s.kinds = cnKindsPlain;
      break;
    case ROLE_COUNTDOWN:
    case ROLE_CONTENT:
      s.once_kinds = kind_bit(DK_SVG_DIGITS);
      s.kinds = cnKindsPlain;
      break;
    case ROLE_ISSHOW:
    case ROLE_ISOVER:
    case ROLE_ISPUSH:
      s.kinds = cnKindsPlainObjects;
      s.once_object_roles = roles({ROLE_BUTTON_BACK, ROLE_BUTTON_ICON});
      break;
    case ROLE_TEXTSHAPE:
      s.kinds = cnKindsPlainObjects;
      s.once_object_roles = roles({ROLE_SHAPEBOX, ROLE_TEXTBOX});
      break;
    case ROLE_NUMBERING:
      s.kinds = cnKindsPlainObjects;
      s.once_object_roles = roles({ROLE_SHAPEBOX, ROLE_NUMBBOX});
      break;
    case ROLE_SAMPLER:
    case ROLE_DISPLAY:
      s.once_kinds = kind_bit(DK_LENS_MERGE);
      s.kinds = cnKindsPlain;
      break;
    case ROLE_ROUTER:
      s.kinds = cnKindsPlainObjects;
      s.once_object_roles = roles({ROLE_ROUTER, ROLE_ROUTING});
      break;
    // A group whose role has no case above keeps the default-constructed schema.
    default:
      break;
  }
  return s;
}

// ---- display lists ----

cDrawEntries::cDrawEntries(cDrawEntries* parent, uint8_t list_id, uint8_t role)
    : cObjectArray(static_cast<int32_t>(sizeof(rDrawEntry)), 6, ARRAY_NEXT),
      list_id(list_id),
      role(role),
      parent(parent),
      schema(draw_list_schema(list_id, role)),
      link_color(color_rgba(153, 204, 255, 100)) {}

// The items are cleared here, while FinalizeItems of this class can still be reached; once the
// base destructor runs, this part of the object is gone and the entries' values could not be
// released.
cDrawEntries::~cDrawEntries() { Clear(); }

// The base list hands over raw storage, so the entry is constructed in place. The matching
// destructor call is the explicit one in FinalizeItems.
void cDrawEntries::InitializeItems(void* first, int32_t count) {
  // New items come one at a time, before the list links them.
  if (count == 1) new (first) rDrawEntry();
}

// Follows the entries' own links rather than stepping through memory, and stops after count items
// or at the end of the chain, whichever comes first.
void cDrawEntries::FinalizeItems(void* first, int32_t count) {
  void* item = first;
  for (int32_t i = 0; i < count && item; ++i) {
    auto* entry = static_cast<rDrawEntry*>(item);
    // The link has to be read before the destructor ends the life of the entry that holds it.
    item = entry->next;
    FreeEntry(*entry);
    entry->~rDrawEntry();
  }
}

// Returns null when the list cannot grow. A new entry starts out shown, so Write includes it even
// without write_all.
rDrawEntry* cDrawEntries::AppendEntry() {
  auto* entry = static_cast<rDrawEntry*>(Append(1));
  if (entry) {
    entry->show = 1;
    entry->isok = 1;
  }
  return entry;
}

// Overwrites hit, paths and value without releasing them, so it is only for an entry that owns
// nothing, such as the fresh temporary in SwapEntries. An entry in use goes through FreeEntry
// instead.
void cDrawEntries::InitEntry(rDrawEntry& entry) {
  entry.name.clear();
  entry.role = ROLE_NONE;
  entry.kind = DK_NONE;
  entry.show = 0;
  entry.isok = 0;
  entry.has_routines = 0;
  entry.hit = nullptr;
  entry.paths = nullptr;
  entry.value = {};
}

// Releases what the entry owns and leaves it as an empty DK_NONE entry. The link is not touched,
// so the entry keeps its place in the list, and a second call finds nothing left to delete.
void cDrawEntries::FreeEntry(rDrawEntry& entry) {
  gEntryChanges.fetch_add(1, std::memory_order_relaxed);
  // The value is taken out first: freeing a nested list frees entries in turn.
  const uDrawValue value = entry.value;
  const uint8_t kind = entry.kind;
  entry.value = {};
  // The kind tells which member of the value is a pointer to delete. Colours, numbers and keywords
  // own nothing. When CopyEntry has moved the value out, the pointer is null and the delete does
  // nothing.
  if (draw_kind_has_record(kind))
    delete value.element;
  else if (kind == DK_GROUP)
    delete value.list;
  else if (draw_kind_is_reference(kind))
    delete value.reference;
  // Swapping with a temporary gives the text buffer back as well, where clear would normally keep
  // its capacity.
  std::string().swap(entry.name);
  delete entry.hit;
  entry.hit = nullptr;
  delete entry.paths;
  entry.paths = nullptr;
  entry.role = ROLE_NONE;
  entry.kind = DK_NONE;
  entry.container_key = 0;
  entry.show = 0;
  entry.isok = 0;
  entry.has_routines = 0;
  entry.consumed = 0;
  entry.hidden = 0;
  entry.conditional = 0;
  entry.condition = nullptr;
}

// Moves what is owned and copies the rest. An element, list or reference passes to the
// destination, and the source keeps its name and kind with an empty value. The destination's old
// value is overwritten, not deleted, so it must have been released or moved out before. The link,
// hit test and paths stay with each entry.
void cDrawEntries::CopyEntry(rDrawEntry& destination, rDrawEntry& source) {
  // Copying an entry onto itself would clear its value below before it could be read, and the
  // owned object would be lost.
  if (&destination == &source) return;
  gEntryChanges.fetch_add(1, std::memory_order_relaxed);
  destination.name = source.name;
  destination.role = source.role;
  destination.kind = source.kind;
  destination.container_key = source.container_key;
  destination.show = source.show;
  destination.isok = source.isok;
  // These go with the name and the element: an entry that moves keeps being hidden,
  // conditional or loadable where it goes, and a condition found for the old content is
  // no condition of the new.
  destination.has_routines = source.has_routines;
  destination.hidden = source.hidden;
  destination.conditional = source.conditional;
  destination.condition = nullptr;
  destination.value = {};
  const uint8_t kind = source.kind;
  // These values are pointers with a single owner. Emptying the source keeps two entries from
  // deleting the same object later.
  if (draw_kind_has_record(kind) || kind == DK_GROUP || draw_kind_is_reference(kind)) {
    destination.value = source.value;
    source.value = {};
    return;
  }
  if (draw_kind_is_color(kind)) {
    destination.value.color = source.value.color;
    return;
  }
  // Only the member that the kind uses is copied; a kind without a case here, such as DK_PEN_OFF,
  // keeps the empty value set above.
  switch (kind) {
    case DK_PEN_WIDTH:
    case DK_TEXT_SPACING:
    case DK_MASTER_ALPHA:
      destination.value.number = source.value.number;
      break;
    case DK_PEN_JOIN:
    case DK_PEN_CAP:
    case DK_FILL_RULE:
    case DK_MASTER_COMPOSITION:
      destination.value.keywords[0] = source.value.keywords[0];
      break;
    case DK_TEXT_ALIGN:
    case DK_TEXT_MODE:
      destination.value.keywords[0] = source.value.keywords[0];
      destination.value.keywords[1] = source.value.keywords[1];
      break;
    default:
      break;
  }
}

// Exchanges the contents of two entries while both keep their places, since the links are not
// swapped. The order of the copies matters: each one writes over an entry whose owned value has
// just been moved out, so nothing is lost or deleted twice.
void cDrawEntries::SwapEntries(rDrawEntry& a, rDrawEntry& b) {
  if (&a == &b) return;
  rDrawEntry temporary;
  InitEntry(temporary);
  CopyEntry(temporary, a);
  CopyEntry(a, b);
  CopyEntry(b, temporary);
  // The last copy has moved any owned value on to b, so this releases little more than the
  // temporary's name.
  FreeEntry(temporary);
  // An object or digits element now sits in the other entry, at another address, and has to be
  // told which entry holds it.
  for (rDrawEntry* entry : {&a, &b})
    if ((entry->kind == DK_OBJECT || entry->kind == DK_SVG_DIGITS) && entry->Element())
      entry->Element()->SetOwner(entry);
  // References point at entries by address, but the contents have changed places. A fill reference
  // to a gradient that was in a must now point to b to keep meaning the same gradient.
  for (rDrawEntry* entry = FirstEntry(); entry; entry = entry->Next()) {
    rObjRefByName* reference = entry->Reference();
    if (!reference) continue;
    // The two tests have to exclude each other: with two separate ifs, a reference just turned
    // from a to b would be turned straight back.
    if (reference->entry == &a)
      reference->entry = &b;
    else if (reference->entry == &b)
      reference->entry = &a;
  }
}

// ---- the radius ----

bool cDrawEntries::SetRadius(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  // The radius object is made on first use. Until then the pointer is null, which means that the
  // list has no radius, and the writer leaves the property out.
  if (!radius) radius = std::make_unique<rAValue>();
  return radius->SetExpression(text, root, list);
}

bool cDrawEntries::SetRadiusNumber(rSkinObject* root, double number) {
  if (!radius) radius = std::make_unique<rAValue>();
  return radius->SetSize(root, number);
}

void cDrawEntries::ResetRadius() {
  if (radius) radius->Invalidate(0);
}

void cDrawEntries::ReparseRadius(rSkinObject* root, const cDrawEntries* list) {
  // A list without a radius has nothing to bind, so the call may be made on any list.
  if (radius) radius->Rebind(root, list);
}

// ---- group events ----

void cDrawEntries::SetEvent(std::string_view group_name) {
  // Everything is cleared first, so a group renamed to something that is no event name loses the
  // event it had.
  event_kind = EVENT_NONE;
  event_all = 0;
  event_rest = 0;
  event_name.clear();
  if (group_name.empty()) return;
  // The comparisons below and the stored event_name both use this upper-case form: "lunch_after"
  // gives the event name "LUNCH".
  const std::string key = upper_trimmed(group_name);
  struct rFixed {
    std::string_view name;
    uint8_t kind;  // EVENT_NONE for the flags
    bool all;
  };
  static constexpr rFixed cnFixed[] = {
      {"CLOCK_ALARM", EVENT_CLOCK_ALARM, false},  {"EVENT_ALARM", EVENT_ALARM, false},
      {"EVENT_BEFORE", EVENT_BEFORE, false},      {"EVENT_HOURS_BEFORE", EVENT_HOURS_BEFORE, false},
      {"EVENT_HOURS_AFTER", EVENT_HOURS_AFTER, false}, {"EVENT_AFTER", EVENT_AFTER, false},
      {"EVENT_ALL", EVENT_NONE, true},            {"EVENT_REST", EVENT_NONE, false},
  };
  // The fixed names have to be tried before the split below. "EVENT_BEFORE" would otherwise be
  // taken as the BEFORE event of an entry named EVENT, and "CLOCK_ALARM" would match no suffix at
  // all.
  for (const rFixed& fixed : cnFixed) {
    if (key != fixed.name) continue;
    event_kind = fixed.kind;
    if (fixed.kind == EVENT_NONE) (fixed.all ? event_all : event_rest) = 1;
    return;
  }
  // P_S: the event S of the entry named P.
  const size_t split = key.find('_');
  // The split is at the first underscore, so "LUNCH_HOURS_BEFORE" gives LUNCH and HOURS_BEFORE,
  // while "MY_LUNCH_AFTER" gives the suffix LUNCH_AFTER, which matches nothing and leaves no
  // event. "_AFTER" and "LUNCH_" are turned away here because one side is empty.
  if (split == std::string::npos || split == 0 || split + 1 == key.size()) return;
  const std::string_view prefix = std::string_view(key).substr(0, split);
  const std::string_view suffix = std::string_view(key).substr(split + 1);
  if (suffix == "BEFORE")
    event_kind = EVENT_BEFORE;
  else if (suffix == "HOURS_BEFORE")
    event_kind = EVENT_HOURS_BEFORE;
  else if (suffix == "HOURS_AFTER")
    event_kind = EVENT_HOURS_AFTER;
  else if (suffix == "AFTER")
    event_kind = EVENT_AFTER;
  else if (suffix == "ALL")
    event_all = 1;
  else if (suffix == "REST")
    event_rest = 1;
  // The name is kept only for a timed event. "LUNCH_ALL" and "LUNCH_REST" set their flag and leave
  // event_name empty.
  if (event_kind != EVENT_NONE) event_name.assign(prefix);
}

// ---- hours and minutes ----

namespace {

// Bit n stands for the number n and bit 0 is unused: bits 1, 3 and 12 give "1,3,12". A full set
// gives an empty text, and so does a set without any number.
std::string set_to_text(uint64_t set, int32_t last, uint64_t full) {
  if ((set & full) == full) return std::string();
  std::string text;
  for (int32_t n = 1; n <= last; ++n) {
    if (!(set >> n & 1)) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(n);
  }
  return text;
}

// Blanks are skipped wherever they stand, so "1 2" reads as 12. An empty text is an empty set and
// true, and one comma at the end is accepted, but ",1" and "1,,2" fail. On failure the set holds
// the numbers taken so far.
bool set_from_text(std::string_view text, int32_t last, uint64_t& set) {
  set = 0;
  int64_t number = -1;  // -1: no digit since the last ","
  // Closes the current number at a comma or at the end of the text. The lower bound also catches
  // the -1 of a missing number, so an empty item fails like one out of range.
  auto take = [&] {
    if (number < 1 || number > last) return false;
    set |= uint64_t(1) << number;
    number = -1;
    return true;
  };
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      // Held below any range while it grows, so that a long run of digits cannot overflow.
      number = std::min<int64_t>((number < 0 ? 0 : number) * 10 + (c - '0'), 1000);
    } else if (c != ',' || !take()) {
      // Reached for a character that is no digit, blank or comma, and for a comma whose number is
      // missing or out of range.
      return false;
    }
  }
  // The last number has no comma after it and is still waiting to be taken.
  return number < 0 || take();
}

}  // namespace

std::string hour_set_to_text(uint16_t set) { return set_to_text(set, 12, cnAllHours); }
std::string minute_set_to_text(uint64_t set) { return set_to_text(set, 60, cnAllMinutes); }

// The highest bit that can be set is 12, so narrowing to 16 bits loses nothing. The set is
// replaced even when the answer is false.
bool hour_set_from_text(std::string_view text, uint16_t& set) {
  uint64_t bits = 0;
  const bool ok = set_from_text(text, 12, bits);
  set = static_cast<uint16_t>(bits);
  return ok;
}

bool minute_set_from_text(std::string_view text, uint64_t& set) { return set_from_text(text, 60, set); }

// ---- lookups ----

rDrawEntry* entry_find_by_name(const cDrawEntries* list, std::string_view name) {
  // A blank name is turned away before the search, since it could otherwise match the first
  // unnamed entry.
  if (!list || names_nothing(name)) return nullptr;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    if (same_key(entry->name, name)) return entry;
  return nullptr;
}

// Searches depth first: an entry's own name, then the contents of its group, then the next entry.
// With equal names, one nested in an earlier group therefore wins over a later one at this level.
// For an entry that is no group the recursion ends at the null list.
rDrawEntry* entry_find_by_name_deep(const cDrawEntries* list, std::string_view name) {
  if (!list || names_nothing(name)) return nullptr;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (same_key(entry->name, name)) return entry;
    if (rDrawEntry* found = entry_find_by_name_deep(entry->Group(), name)) return found;
  }
  return nullptr;
}

// Looks at this level only; nested groups are not entered. ROLE_ANY leaves the kind as the only
// condition.
rDrawEntry* draw_entry_find(const cDrawEntries* list, uint8_t kind, uint8_t role) {
  if (!list) return nullptr;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next())
    if (entry->kind == kind && (role == ROLE_ANY || entry->role == role)) return entry;
  return nullptr;
}

rDrawEntry* object_find_by_role(const cDrawEntries* list, uint8_t role) {
  if (!list) return nullptr;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (entry->kind == DK_OBJECT && entry->role == role) return entry;
    if (rDrawEntry* found = object_find_by_role(entry->Group(), role)) return found;
  }
  return nullptr;
}

// The role is compared exactly here: ROLE_ANY is no wildcard as it is in draw_entry_find. With
// unnamed_only a named match is passed over, but its contents are still searched.
rDrawEntry* entry_find_deep(const cDrawEntries* list, uint8_t kind, uint8_t role, bool unnamed_only) {
  if (!list) return nullptr;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (entry->kind == kind && entry->role == role && (!unnamed_only || entry->name.empty())) return entry;
    if (rDrawEntry* found = entry_find_deep(entry->Group(), kind, role, unnamed_only)) return found;
  }
  return nullptr;
}

// ---- entry operations ----

namespace {

// The kinds whose elements hold expressions.
bool has_expressions(uint8_t kind) {
  // Decides whose elements the two functions below reach. An element of a kind not listed here
  // gets neither ResetExpressions nor Reparse.
  return (kind >= DK_LINE && kind <= DK_SVG) || (kind >= DK_ORIGIN && kind <= DK_ENDPOINT) || kind == DK_OBJECT ||
         kind == DK_SHAPE_MERGE || kind == DK_LENS_MERGE;
}

}  // namespace

// For a group this reaches only its radius, the expression held by the list itself; the entries
// inside are not visited.
void entry_reset_expressions(cDrawEntries*, rDrawEntry* entry) {
  if (!entry) return;
  if (cDrawEntries* group = entry->Group()) return group->ResetRadius();
  if (has_expressions(entry->kind) && entry->Element()) entry->Element()->ResetExpressions();
}

void entry_reparse(cDrawEntries*, rDrawEntry* entry, rSkinObject* root, const cDrawEntries* names) {
  if (!entry) return;
  if (cDrawEntries* group = entry->Group()) return group->ReparseRadius(root, names);
  if (has_expressions(entry->kind) && entry->Element()) entry->Element()->Reparse(root, names);
}

void entry_rebind_transform(cDrawEntries*, rDrawEntry* entry, rDrawEntry* matrix) {
  // Elements of the other kinds are not told about a new matrix, even when they have an element
  // record.
  if (!entry || !(entry->kind == DK_PATH || entry->kind == DK_IMAGE || entry->kind == DK_SVG)) return;
  if (entry->Element()) entry->Element()->RebindTransform(matrix);
}

// ---- the list writer ----

namespace {

// How a style command writes its inline value.
enum class eInline : uint8_t { None, Color, Number, Keyword, Pair };
using tKeyword = std::string_view (*)(uint8_t);

// The form decides which member of the entry's value is written, so it has to agree with the
// member that CopyEntry copies for the same kind.
struct rInlineCommand {
  uint8_t kind;
  std::string_view property;
  eInline form;
  bool named;  // ";name=" follows the value of a named entry
  tKeyword first = nullptr;
  tKeyword second = nullptr;
};

// A Keyword row needs its first function and a Pair row needs both, because write_inline calls
// them without a test.
constexpr rInlineCommand cnInlineCommands[] = {
    {DK_PEN_COLOR, "pencolor", eInline::Color, true},
    {DK_PEN_OFF, "penoff", eInline::None, false},
    {DK_PEN_WIDTH, "penwidth", eInline::Number, true},
    {DK_PEN_JOIN, "penjoin", eInline::Keyword, true, line_join_to_keyword},
    {DK_PEN_CAP, "pencap", eInline::Keyword, true, line_cap_to_keyword},
    {DK_PEN_DASH_OFF, "pendashoff", eInline::None, false},
    {DK_PEN_ARROW_OFF, "penarrowoff", eInline::None, false},
    {DK_FILL_RULE, "fillrule", eInline::Keyword, true, fill_rule_to_keyword},
    {DK_FILL_COLOR, "fillcolor", eInline::Color, true},
    {DK_FILL_OFF, "filloff", eInline::None, false},
    {DK_SHADOW_ON, "shadowon", eInline::None, false},
    {DK_SHADOW_OFF, "shadowoff", eInline::None, false},
    {DK_SHADOW_COLOR, "shadowcolor", eInline::Color, true},
    {DK_TEXT_COLOR, "textcolor", eInline::Color, true},
    {DK_TEXT_ALIGN, "textalign", eInline::Pair, false, align_to_keyword, align_to_keyword},
    {DK_TEXT_SPACING, "textspacing", eInline::Number, true},
    {DK_TEXT_MODE, "textmode", eInline::Pair, true, text_mode_to_keyword, text_gradient_mode_to_keyword},
    {DK_SVG_COLOR, "svgcolor", eInline::Color, true},
    {DK_MASTER_COMPOSITION, "mastercomposition", eInline::Keyword, false, composition_to_keyword},
    {DK_MASTER_ALPHA, "masteralpha", eInline::Number, true},
    {DK_DISTORTION_OFF, "distortionoff", eInline::None, false},
};

// Null tells WriteEntryAt that the kind has no inline form, and it then turns to the entry's
// element.
const rInlineCommand* inline_command(uint8_t kind) {
  for (const rInlineCommand& command : cnInlineCommands)
    if (command.kind == kind) return &command;
  return nullptr;
}

// Builds the whole command as one line, for example "~<penoff>" for a form without value, or
// "~<textalign=[" followed by the two keywords, a comma between them, and "]>".
void write_inline(cWriteFlow& flow, const rDrawEntry& entry, const rInlineCommand& command,
                  std::string_view indentation) {
  std::string line(indentation);
  line += "~<";
  line += command.property;
  switch (command.form) {
    case eInline::None:
      break;
    case eInline::Color:
      line += '=';
      line += color_to_text(entry.value.color);
      break;
    case eInline::Number:
      line += '=';
      line += float_to_text(4, 0, 0, entry.value.number);
      break;
    case eInline::Keyword:
      line += '=';
      line += command.first(entry.value.keywords[0]);
      break;
    case eInline::Pair:
      line += "=[";
      line += command.first(entry.value.keywords[0]);
      line += ',';
      line += command.second(entry.value.keywords[1]);
      line += ']';
      break;
  }
  // Where the table says false, a name the entry carries is left out of the text.
  if (command.named && !entry.name.empty()) {
    line += ";name=";
    line += zodizero_quoted(entry.name);
  }
  // A command the user unticked stays unticked when the whole tree is written.
  if (!entry.show) line += ";show=" + bool_to_text(false, BOOL_YES_NO);
  line += '>';
  flow.WriteLine(line);
}

}  // namespace

void cDrawEntries::Write(cWriteFlow& flow, std::string_view name, std::string_view tag,
                         std::string_view indentation, uint8_t group_role, bool write_all) const {
  // The list written first counts as depth 0 and each nested group as one more, which is what the
  // limit in WriteAt is measured against.
  WriteAt(flow, name, tag, indentation, group_role, write_all, 0);
}

void cDrawEntries::WriteAt(cWriteFlow& flow, std::string_view name, std::string_view tag,
                           std::string_view indentation, uint8_t group_role, bool write_all, int32_t depth,
                           bool shown) const {
  // What would not read back is not written.
  if (depth > cnMaxGroupDepth) raise_error(errRunTime, cnGroupDepthTag);
  std::string head(indentation);
  head += "~[";
  head += tag;
  head += "<group";
  if (group_role != ROLE_NONE) {
    head += ";type=";
    head += role_to_keyword(group_role);
  }
  if (!name.empty()) {
    head += ";name=";
    head += zodizero_word_or_quoted(name);
  }
  // A group the user hid stays hidden when the whole tree is written (the reader reads it).
  if (!shown) head += ";show=" + bool_to_text(false, BOOL_YES_NO);
  // The target and colour are written only while the link is on, so the values of a link that is
  // switched off do not reach the document. The info text below follows the same rule.
  if (link) {
    head += ";xref=" + bool_to_text(true, BOOL_YES_NO);
    head += ";href=" + zodizero_quoted(link_target);
    head += ";lclr=" + color_to_text(link_color);
  }
  if (info) {
    head += ";xnfo=" + bool_to_text(true, BOOL_YES_NO);
    head += ";info=" + zodizero_quoted(info_text);
  }
  // Only these roles write an hour or minute selection. The stored texts go out as they stand, and
  // an empty one leaves its property out.
  if (group_role == ROLE_H360 || group_role == ROLE_N360 || group_role == ROLE_M360) {
    if (!include_text.empty()) head += ";include=[" + include_text + "]";
    if (!exclude_text.empty()) head += ";exclude=[" + exclude_text + "]";
  }
  // Any list can hold a radius object, but only a ROLE_N360 group writes it.
  if (group_role == ROLE_N360 && radius) head += value_property_text(";radius", *radius);
  head += ">]";
  flow.WriteLine(head);

  const std::string inner = std::string(indentation) + "  ";
  for (const rDrawEntry* entry = FirstEntry(); entry; entry = entry->Next()) {
    // Hidden entries are skipped here and not in WriteEntryAt. With write_all they are written
    // too.
    if (!entry->show && !write_all) continue;
    WriteEntryAt(flow, *entry, inner, write_all, depth);
  }
  flow.WriteLine(std::string(indentation) + "~]");
}

// Writes the entry even when it is hidden, because the test of show is in the loop of WriteAt. The
// depth starts at 0 however deep the entry lies, so a group passed here is written at depth 1.
void cDrawEntries::WriteEntry(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation, bool write_all) {
  WriteEntryAt(flow, entry, indentation, write_all, 0);
}

void cDrawEntries::WriteEntryAt(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation,
                                bool write_all, int32_t depth) {
  const uint8_t kind = entry.kind;
  // An empty entry or a kind number beyond the table writes nothing.
  if (kind == DK_NONE || kind >= cnDrawKindCount) return;
  if (kind == DK_GROUP) {
    // A nested group is tagged "foreach" whatever tag the outer list was written with. Its name,
    // role and show state come from the entry that holds it and are passed along with the depth.
    if (entry.value.list)
      entry.value.list->WriteAt(flow, entry.name, "foreach", indentation, entry.role, write_all, depth + 1,
                                entry.show != 0);
  } else if (draw_kind_is_reference(kind)) {
    // Any reference kind other than DK_PEN_GRADIENT is written as "fillgradient".
    if (entry.value.reference)
      reference_property_write(flow, *entry.value.reference, kind == DK_PEN_GRADIENT ? "pengradient" : "fillgradient",
                               indentation, entry.show != 0);
  } else if (const rInlineCommand* command = inline_command(kind)) {
    write_inline(flow, entry, *command, indentation);
  } else if (const rElementRoutines* element = entry.Element()) {
    // Here the element writes the line itself, and it receives the entry because the name and the
    // show state are kept there.
    element->Write(flow, entry, indentation);
  }
}
