// The transform matrix element: its list of operations, the matrix they compute, its text
// form, and the transform text reader that fills it from a ~[matrix] structure.
#include "elements/kinds/com_skins_matrix.h"

#include <cmath>
#include <new>
#include <string>
#include <type_traits>

#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The list keeps its link in the item's first field: the record has no base class and
// nothing virtual, so that field lies at its start.
static_assert(!std::is_polymorphic_v<rMatrixOp> && std::is_class_v<rMatrixOp>);

// The split at 2 relies on the order x, y, angle in cnMatrixOpKeys. Each span numbers its keys
// from its own start, so the angle is key 0 of a rotation; the masks in ReadMatrixText count on
// that.
tPlaceKeys matrix_op_keys(uint8_t kind) {
  const tPlaceKeys keys = cnMatrixOpKeys;
  return kind == MATRIX_ROTATE ? keys.subspan(2) : keys.first(2);
}

// ---- the list of operations ----

cMatrixOps::cMatrixOps() : cObjectArray(static_cast<int32_t>(sizeof(rMatrixOp)), 6, ARRAY_NEXT) {}

// Clearing has to happen here: once the base destructor runs, virtual calls no longer reach this
// class's FinalizeItems and the boxes would not be destroyed.
cMatrixOps::~cMatrixOps() { Clear(); }

void cMatrixOps::InitializeItems(void* first, int32_t count) {
  // New items come one at a time, before the list links them.
  if (count == 1) new (first) rMatrixOp();
}

void cMatrixOps::FinalizeItems(void* first, int32_t count) {
  void* item = first;
  for (int32_t i = 0; i < count && item; ++i) {
    auto* op = static_cast<rMatrixOp*>(item);
    // The link is read before the destructor ends the item's life; afterwards there would be no
    // valid way on to the next one.
    item = op->next;
    op->~rMatrixOp();
  }
}

rMatrixOp* cMatrixOps::AppendItem() { return static_cast<rMatrixOp*>(Append(1)); }

void cMatrixOps::InitItem(rMatrixOp& item) {
  item.kind = MATRIX_NONE;
  item.box.Clear();
}

void cMatrixOps::FreeItem(rMatrixOp& item) { InitItem(item); }

void cMatrixOps::CopyItem(rMatrixOp& destination, const rMatrixOp& source) {
  if (&destination == &source) return;
  destination.kind = source.kind;
  destination.box.Assign(source.box);
}

// The self test comes before Clear, which would otherwise empty the source as well. When memory
// runs short the copy stops and the list keeps the items copied so far.
void cMatrixOps::CopyFrom(const cMatrixOps* source) {
  if (!source || source == this) return;
  Clear();
  for (const rMatrixOp* item = source->FirstItem(); item; item = item->Next()) {
    rMatrixOp* copy = AppendItem();
    if (!copy) return;
    CopyItem(*copy, *item);
  }
}

// Contents move through a temporary and the links stay, so a pointer to an item keeps its place in
// the list but now shows the other operation.
void cMatrixOps::SwapItems(rMatrixOp& a, rMatrixOp& b) {
  if (&a == &b) return;
  rMatrixOp temporary;
  CopyItem(temporary, a);
  CopyItem(a, b);
  CopyItem(b, temporary);
}

// ---- the element ----

rObjMatrix* matrix_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_MATRIX) return nullptr;
  return dynamic_cast<rObjMatrix*>(entry->Element());
}

// A failed append leaves the previous operation current, so a caller must stop at null or its next
// setters would change that older operation.
rMatrixOp* rObjMatrix::AddOp(uint8_t kind) {
  rMatrixOp* op = mOps.AppendItem();
  if (!op) return nullptr;
  cMatrixOps::InitItem(*op);
  op->kind = kind;
  mCurrent = op;
  return op;
}

bool rObjMatrix::Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return mCurrent && mCurrent->box.Set(field, text, root, list);
}

bool rObjMatrix::SetNumber(ePlace field, rSkinObject* root, double number) {
  return mCurrent && mCurrent->box.SetNumber(field, root, number);
}

// Order matters: scale by 2 then translate by 5 takes x = 3 to 11, the reverse order takes it to
// 16. No result is kept, so a later call follows changed values.
void rObjMatrix::Compute(rAffineMatrix& matrix) {
  matrix_identity(matrix);
  for (rMatrixOp* op = mOps.FirstItem(); op; op = op->Next()) {
    switch (op->kind) {
      case MATRIX_TRANSLATE:
        matrix_translate(matrix, op->box.Get(PLACE_X), op->box.Get(PLACE_Y));
        break;
      case MATRIX_ROTATE:
        matrix_rotate(matrix, op->box.Get(PLACE_ANGLE));
        break;
      case MATRIX_SCALE:
        matrix_scale(matrix, op->box.Get(PLACE_X), op->box.Get(PLACE_Y));
        break;
      case MATRIX_SKEW:
        matrix_skew(matrix, op->box.Get(PLACE_X), op->box.Get(PLACE_Y));
        break;
      default:
        break;
    }
  }
}

void rObjMatrix::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(indentation);
  flow.WriteText("~[matrix <");
  entry_head_write(flow, entry);
  flow.WriteLine(">]");
  for (const rMatrixOp* op = mOps.FirstItem(); op; op = op->Next()) {
    std::string_view tag;
    switch (op->kind) {
      case MATRIX_TRANSLATE: tag = "translate"; break;
      case MATRIX_ROTATE: tag = "rotate"; break;
      case MATRIX_SCALE: tag = "scale"; break;
      case MATRIX_SKEW: tag = "skew"; break;
      // This continue belongs to the for loop, so an item without a known kind leaves no line at
      // all.
      default: continue;
    }
    std::string line(indentation);
    line += "  ~{";
    line += tag;
    line += ' ';
    line += property_list_text(op->box.Text(matrix_op_keys(op->kind)));
    line += '}';
    flow.WriteLine(line);
  }
  flow.WriteLine(std::string(indentation) + "~]");
}

bool rObjMatrix::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjMatrix::ResetExpressions() {
  for (rMatrixOp* op = mOps.FirstItem(); op; op = op->Next()) op->box.Invalidate();
}

void rObjMatrix::Reparse(rSkinObject* root, const cDrawEntries* list) {
  for (rMatrixOp* op = mOps.FirstItem(); op; op = op->Next()) op->box.Rebind(root, list);
}

// ---- the transform text reader ----

bool rSkinObject::ReadMatrixText(const rTCToken*& cursor, rDrawEntry& entry, cDrawEntries* list) {
  rTCMatch match;
  if (!tblocks_structure_match(cursor, "matrix", "", &match)) return false;
  // The entry must already carry its matrix element; this reader fills one and does not make it.
  rObjMatrix* matrix = matrix_of_entry(&entry);
  if (!matrix) return false;
  static constexpr struct {
    std::string_view tag;
    uint8_t kind;
  } cnLines[] = {
      {"translate", MATRIX_TRANSLATE}, {"rotate", MATRIX_ROTATE}, {"scale", MATRIX_SCALE}, {"skew", MATRIX_SKEW}};
  for (;;) {
    cursor = cursor->next;
    // On a close the cursor stays on that token. Running out of tokens also counts as success,
    // with the operations read so far.
    if (!cursor || tblocks_closes(cursor, &match)) return true;
    uint8_t kind = MATRIX_NONE;
    for (const auto& line : cnLines)
      if (tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), line.tag, "", nullptr)) kind = line.kind;
    if (kind == MATRIX_NONE) continue;
    rMatrixOp* op = matrix->AddOp(kind);
    if (!op) return false;
    const tPlaceKeys keys = matrix_op_keys(kind);
    uint8_t seen = 0;
    const cTCProperties* properties = cursor->metadata->properties;
    for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
         property = property->next) {
      if (!property->variable && op->box.Read(keys, property, this, list, seen) == PLACE_READ_FAILED) return false;
    }
    // A rotation needs its angle (bit 0), the others both x and y (bits 0 and 1). "translate
    // <x=10>" leaves seen at 0x01, not 0x03, and fails the read; the operations already added stay
    // in the list.
    if (seen != (kind == MATRIX_ROTATE ? 0x01 : 0x03)) return false;
  }
}
