// The transform matrix element (draw entries of kind 38): a named, ordered list of affine
// operations whose arguments are values. It draws nothing; paths, SVG pictures and
// objects name it in their "transform" property and ask it for the matrix when they draw.
//
//   ~[matrix <entry;name="turn">]
//     ~{translate <x=10;y=0>}
//     ~{rotate <angle=90>}
//   ~]
//
// A point is transformed by the first operation first: the example moves (0, 0) to
// (0, 10). Rotation angles are degrees, skew angles radians.
#pragma once

#include <cstdint>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"
#include "framework/core/zef_2D.h"

enum eMatrixOpKind : uint8_t { MATRIX_NONE = 0, MATRIX_TRANSLATE = 1, MATRIX_ROTATE = 2, MATRIX_SCALE = 3, MATRIX_SKEW = 4 };

// An operation's box: x and y (translate dx and dy, scale factors, skew angles) and the
// rotation's angle in degrees. The transform text reader answers a failing setter.
inline constexpr rPlaceKey cnMatrixOpKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "", ""},
    {PLACE_Y, "y", VALUE_USE_POSITION, "", ""},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "", ""},
};
// The keys an operation of the kind reads and writes: the angle of a rotation, x and y of
// the others.
tPlaceKeys matrix_op_keys(uint8_t kind);

// One operation. The values a kind does not use stay unset and are not written.
struct rMatrixOp {
  void* next = nullptr;  // kept by the list
  uint8_t kind = MATRIX_NONE;
  rPlaceBox box{cnMatrixOpKeys};

  rMatrixOp* Next() const { return static_cast<rMatrixOp*>(next); }
};

// The operations of a matrix, in order. Removing or clearing items frees their values.
// The designer edits a copy of an element's list (CopyFrom, SwapItems) and writes it back.
class cMatrixOps : public cObjectArray {
  ZEF_KIND(cMatrixOps, cObjectArray)

public:
  cMatrixOps();
  ~cMatrixOps() override;

  rMatrixOp* FirstItem() const { return static_cast<rMatrixOp*>(First()); }
  rMatrixOp* ItemAt(int32_t index) const { return static_cast<rMatrixOp*>(Item(index)); }
  // A new item of kind 0 with empty values at the end; null when memory is short.
  rMatrixOp* AppendItem();

  // Kind 0 and the box's values empty (nothing is freed).
  static void InitItem(rMatrixOp& item);
  // The box's values emptied, their expressions freed.
  static void FreeItem(rMatrixOp& item);
  // Kind and deep copies of the box's values; the destination's link stays.
  static void CopyItem(rMatrixOp& destination, const rMatrixOp& source);
  // The list becomes a copy of the source's items (nothing for null).
  void CopyFrom(const cMatrixOps* source);
  // The two items trade contents, so that the two operations trade places in the list.
  static void SwapItems(rMatrixOp& a, rMatrixOp& b);

protected:
  void InitializeItems(void* first, int32_t count) override;
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }
};

class rObjMatrix : public rElementRoutines {
public:
  rObjMatrix() = default;

  cMatrixOps& Ops() { return mOps; }
  const cMatrixOps& Ops() const { return mOps; }
  rMatrixOp* CurrentOp() const { return mCurrent; }

  // Appends an operation of the kind and makes it the current one, the target of the
  // setters; null when memory is short.
  rMatrixOp* AddOp(uint8_t kind);
  // The box setters of the current operation (rPlaceBox::Set, SetNumber): false without a
  // current operation or when the value's setter fails.
  bool Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetNumber(ePlace field, rSkinObject* root, double number);

  // The identity followed by each operation in order, with the values as they read now;
  // items of kind 0 are skipped. Never fails.
  void Compute(rAffineMatrix& matrix);

  // indentation + "~[matrix <" + the entry head + ">]", one line per operation two blanks
  // deeper ("~{translate <x=..;y=..>}", "~{rotate <angle=..>}", "~{scale <...>}",
  // "~{skew <...>}"; unset values are left out), and indentation + "~]".
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Matrices are read by the transform text reader (rSkinObject::ReadMatrixText): false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

private:
  cMatrixOps mOps;
  rMatrixOp* mCurrent = nullptr;  // not owned
};

// The matrix element of an entry of kind 38; null for any other entry.
rObjMatrix* matrix_of_entry(const rDrawEntry* entry);
