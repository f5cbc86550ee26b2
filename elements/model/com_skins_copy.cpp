// Section loading, copies through the text form, and link keys.
#include "elements/model/com_skins_copy.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// Deep-copies skin entries by writing them as text and parsing that text back, while pictures and
// data blocks travel beside it in image lists. Both copy functions keep one order: collect the
// binaries and set each entry's container key, write the text, rewind, parse it into a new object,
// then hand the lists to the new elements. Collecting has to come before writing, because it sets
// the keys on the source entries. The remaining functions read a section into a root, split link
// texts into keys, and move finished entries from one list into another.
bool section_read_from_flow(cFlow* flow, rSkinObject* root, std::string_view type, std::string_view name) {
  if (!flow || !root) return false;
  cParserZodiZero parser;
  if (!parser.Open(flow)) return false;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    if (!tblocks_section_match(token, type, name, nullptr)) continue;
    const rTCToken* cursor = token;
    return root->Read(cursor);
  }
  return false;
}

bool link_key_from_text(std::string_view text, std::string_view prefix, int32_t& key) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != prefix) return false;
  // The key is stored before it is judged: "img:3" gives 3 and true, while "img:0" stores 0 and
  // answers false. Callers must go by the result, not by a changed key.
  key = int32_t(text_to_int(text.substr(colon + 1), TYPE_INT32, 0));
  return key > 0;
}

namespace {

// These two tests choose the list an entry's binaries travel in, for collecting as well as for
// handing over. Entries of other kinds travel in the text alone.
bool holds_pictures(uint8_t kind) { return kind == DK_IMAGE || kind == DK_GRADIENT; }
bool holds_blocks(uint8_t kind) { return kind == DK_SVG || kind == DK_EMBEDDED; }

// Calls visit for every entry of the root's lists that holds an element, groups entered;
// stops at the first false.
template <class Visit>
bool each_element(const cDrawEntries* list, Visit& visit) {
  // A null list counts as walked to the end, so it answers true.
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    // The group entry itself is not passed to visit, only what lies inside it.
    if (cDrawEntries* group = entry->Group()) {
      if (!each_element(group, visit)) return false;
    } else if (entry->Element() && !visit(*entry, *entry->Element())) {
      return false;
    }
  }
  return true;
}

template <class Visit>
bool each_root_element(rSkinObject& root, Visit visit) {
  // NextList takes no argument, so the root keeps the position; a visit must not start another
  // walk over the same root.
  for (cDrawEntries* list = root.FirstList(); list; list = root.NextList())
    if (!each_element(list, visit)) return false;
  return true;
}

// Copies each picture into the list under the next key; the first key becomes the entry's.
bool collect_pictures(rDrawEntry& entry, rElementRoutines& element, cImageList& pictures) {
  // Cleared first, so an entry without pictures does not keep a key from an earlier copy.
  entry.container_key = 0;
  for (int32_t i = 1, count = element.ImageCount(); i <= count; ++i) {
    cBitmap* source = element.ImageAt(i);
    if (!source) return false;
    cBitmap* copy = source->Clone(source->Width(), source->Height(), bm_auto, 0, 0, 0, 0);
    // Keys run on across entries: with two pictures already in the list, an entry with three gets
    // keys 3, 4 and 5, and its container key becomes 3.
    rImageListItem* item = copy ? pictures.Add(pictures.Count() + 1) : nullptr;
    if (!item) {
      // No list item holds the clone yet, so it has to be released here.
      if (copy) copy->Release();
      return false;
    }
    item->image = copy;
    if (i == 1) entry.container_key = uint32_t(item->key);
  }
  return true;
}

// Works as collect_pictures does, but the blocks have a list and numbering of their own, so a
// picture and a block may both have key 1.
bool collect_blocks(rDrawEntry& entry, rElementRoutines& element, cImageList& blocks) {
  entry.container_key = 0;
  for (int32_t i = 1, count = element.DataCount(); i <= count; ++i) {
    const void* data = nullptr;
    int64_t size = 0;
    // The upper limit is there because data_length is 32 bits wide. A missing or empty block fails
    // the whole copy rather than being skipped.
    if (!element.DataAt(i, data, size) || !data || size <= 0 || size > std::numeric_limits<int32_t>::max())
      return false;
    void* copy = nullptr;
    if (!mem_alloc(copy, size)) return false;
    std::memcpy(copy, data, size_t(size));
    rImageListItem* item = blocks.Add(blocks.Count() + 1);
    if (!item) {
      mem_free(copy);
      return false;
    }
    item->data = copy;
    item->data_length = int32_t(size);
    if (i == 1) entry.container_key = uint32_t(item->key);
  }
  return true;
}

}  // namespace

std::unique_ptr<rSkinObject> root_copy_by_text(rSkinObject& root, std::string_view type, std::string_view name,
                                               std::string& message) {
  message.clear();
  cWriteFlow text;
  if (!text.Rewrite()) return nullptr;
  cImageList pictures, blocks;
  const bool collected = each_root_element(root, [&](rDrawEntry& entry, rElementRoutines& element) {
    if (holds_pictures(entry.kind)) return collect_pictures(entry, element, pictures);
    if (holds_blocks(entry.kind)) return collect_blocks(entry, element, blocks);
    return true;
  });
  if (!collected) return nullptr;

  std::string head = "~\\";
  head.append(type).append("@").append(name).append("\\");
  text.WriteLine(head);
  root.Write(text, "  ", true);
  text.WriteLine("~\\\\");
  // Writing leaves the position at the end; the parser has to start from the beginning.
  if (!text.Seek(0)) return nullptr;

  std::unique_ptr<rSkinObject> copy = root.NewInstance();
  if (!copy) return nullptr;
  if (!section_read_from_flow(&text, copy.get(), type, name)) {
    // The only place that fills the message; the other null results leave it empty.
    message = copy->LogText(errRunTime);
    return nullptr;
  }
  const bool taken = each_root_element(*copy, [&](rDrawEntry& entry, rElementRoutines& element) {
    // Each picture element is offered the whole list, not just its own part. With nothing
    // collected the call is skipped and counts as success.
    if (holds_pictures(entry.kind) && pictures.Count() > 0) return element.TakeImages(&pictures);
    if (holds_blocks(entry.kind) && blocks.Count() > 0) return element.TakeData(&blocks);
    return true;
  });
  if (!taken) return nullptr;
  return copy;
}

namespace {

// The show flags of copy's entries from source's, walking both alike; they end where either
// does.
void copy_show_flags(const cDrawEntries* source, cDrawEntries* copy) {
  // Entries are paired by position alone, so both lists must have the same order.
  rDrawEntry* to = copy ? copy->FirstEntry() : nullptr;
  for (const rDrawEntry* from = source ? source->FirstEntry() : nullptr; from && to;
       from = from->Next(), to = to->Next()) {
    to->show = from->show;
    copy_show_flags(from->Group(), to->Group());
  }
}

// Written in the opening line, then used to find and read the structure, so all three uses must
// agree.
constexpr std::string_view cnCopyTag = "entries";

}  // namespace

std::unique_ptr<cDrawEntries> entries_copy_by_text(rSkinObject& root, const std::vector<rDrawEntry*>& sources,
                                                   const cDrawEntries& like, std::string& message) {
  message.clear();
  if (sources.empty()) return nullptr;
  cWriteFlow text;
  if (!text.Rewrite()) return nullptr;
  cImageList pictures, blocks;
  // Named rather than passed inline, because each_element takes its visitor by non-const reference
  // and top-level elements call it directly.
  auto collect = [&](rDrawEntry& entry, rElementRoutines& element) {
    if (holds_pictures(entry.kind)) return collect_pictures(entry, element, pictures);
    if (holds_blocks(entry.kind)) return collect_blocks(entry, element, blocks);
    return true;
  };
  for (rDrawEntry* source : sources) {
    if (!source) return nullptr;
    // The sources are loose entries, not a list, so the top level is walked by hand and
    // each_element serves only what is inside groups.
    if (cDrawEntries* group = source->Group()) {
      if (!each_element(group, collect)) return nullptr;
    } else if (source->Element() && !collect(*source, *source->Element())) {
      return nullptr;
    }
  }
  // The sources as the entries of one list, which the reader takes back in one pass.
  try {
    text.WriteLine(std::string("~[") + std::string(cnCopyTag) + "<group>]");
    for (rDrawEntry* source : sources) cDrawEntries::WriteEntry(text, *source, "  ", true);
    text.WriteLine("~]");
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!text.Seek(0)) return nullptr;
  cParserZodiZero parser;
  if (!parser.Open(&text)) return nullptr;
  auto copy = std::make_unique<cDrawEntries>(like.parent, like.list_id, like.role);
  try {
    const rTCToken* cursor = parser.First();
    while (cursor && !tblocks_structure_match(cursor, cnCopyTag, "", nullptr)) cursor = cursor->next;
    if (!cursor || !root.ReadTree(cursor, cnCopyTag, copy.get())) return nullptr;
  } catch (const std::exception& e) {
    message = e.what();
    return nullptr;
  }
  // The loop over the sources below steps through the copy without a null check, so the counts
  // must match before it runs.
  if (copy->Count() != int32_t(sources.size())) return nullptr;
  auto take = [&](rDrawEntry& entry, rElementRoutines& element) {
    if (holds_pictures(entry.kind) && pictures.Count() > 0) return element.TakeImages(&pictures);
    if (holds_blocks(entry.kind) && blocks.Count() > 0) return element.TakeData(&blocks);
    return true;
  };
  if (!each_element(copy.get(), take)) return nullptr;
  rDrawEntry* to = copy->FirstEntry();
  for (rDrawEntry* source : sources) {
    to->show = source->show;
    copy_show_flags(source->Group(), to->Group());
    to = to->Next();
  }
  return copy;
}

rDrawEntry* entries_move_into(cDrawEntries& from, cDrawEntries& into, int32_t index, rSkinObject* root) {
  const int32_t count = from.Count();
  if (count <= 0) return nullptr;
  // Indexes below 1 mean the front. With four entries in the target, index 4 inserts before the
  // last and 5 or more appends.
  const int32_t at = std::max(index, 1);
  // Room for all entries is made in one call, so a failure comes before any entry has been
  // touched.
  auto* first = static_cast<rDrawEntry*>(at > into.Count() ? into.Append(count) : into.Insert(at, count));
  if (!first) return nullptr;
  rDrawEntry* to = first;
  for (rDrawEntry* entry = from.FirstEntry(); entry && to; entry = entry->Next(), to = to->Next()) {
    cDrawEntries::InitEntry(*to);
    cDrawEntries::CopyEntry(*to, *entry);
    if (cDrawEntries* group = to->Group()) group->parent = &into;
    if (rElementRoutines* element = to->Element()) {
      // The entry now has a new address, and these two kinds refer back to it, so the owner is set
      // before the expressions are parsed again.
      if (to->kind == DK_OBJECT || to->kind == DK_SVG_DIGITS) element->SetOwner(to);
      element->Reparse(root, &into);
    }
  }
  return first;
}
