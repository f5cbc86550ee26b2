// TEditObjMatrix: the page of a matrix definition (element kind 38, rObjMatrix), shown under
// the caption "Matrix Definition": a named, ordered list of operations (translate, rotate,
// scale, skew) whose arguments are values, which paths, SVG pictures and objects name as
// their transformation. The page lists the operations (TPageEntryList: one row each and a
// blank row after them), adds, inserts, moves, deletes and clears them, edits the
// arguments of the selected one, names the matrix, and copies its operations to a
// clipboard of matrices from which "Paste" replaces another matrix's operations.
//
// Layout (286 x 228, the list taking any extra height): "Matrix Name" with mtxName; the
// list with its toolbar (Up, Down, Add, Delete, Clear All, then "Copy" and "Paste"); the
// argument rows lbX1 valX1 okX1 ("angle" of a rotation, "x" of the others) and lbY1 valY1
// okY1 ("y"; hidden for a rotation). The list fills 50 ms after the page is first shown.
//
// ---- The canvas's contract ----
//
// The canvas draws a handle for the selected operation and drags it. It reads CurrentOp
// under the root's lock (the page changes it only under that lock, and never leaves it
// pointing at a freed operation) and calls, on the UI thread:
//
//   page.ValueField("valX1")->MarkPending();               // the first move of a drag
//   page.SetValueFromNumber(*page.ValueField("valX1"), x); // the release: x, or the angle
//   page.SetValueFromNumber(*page.ValueField("valY1"), y);
//   page.RefreshCurrentRow();                              // then the canvas notifies
//
// A selection change asks the canvas to redraw (OnRedraw) once, 250 ms after the last one.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "designer/pages/edit_obj_list.h"

class QLabel;
class QToolButton;
class cMatrixOps;
class rObjMatrix;
struct rMatrixOp;

// ---- the rules, without widgets ----

// The "Type" of an operation's kind ("Translate", "Rotate", "Scale", "Skew"); empty for
// another kind.
std::string_view matrix_op_caption(uint8_t kind);
// The "Parameters" of an operation: "angle{..}" for a rotation, "x{..}, y{..}" for the
// others (the values' text forms), empty for another kind.
std::string matrix_op_parameters(const rMatrixOp& op);

// The matrix clipboard, one for every matrix page of the program: null until "Copy". Its
// operations keep their expressions as text only, bound to no tree (a pasted expression
// is bound to the tree it is pasted into), so the clipboard outlives the tree it was
// copied from.
const cMatrixOps* matrix_page_clipboard();
void matrix_page_clipboard_clear();

class TEditObjMatrix : public TEditObjListBase {
public:
  explicit TEditObjMatrix(iPageHost& host);
  ~TEditObjMatrix() override;

  // ---- for the canvas (see above) ----

  rObjMatrix* Element() const { return mElement; }
  // The operation of the selected row; null with no row, the blank row, or before the list
  // is built.
  rMatrixOp* CurrentOp() const { return mCurrent; }
  // Repaints the current operation's row (after the canvas changed it).
  void RefreshCurrentRow();

  // ---- the page's commands (and RebuildList, MoveUp, MoveDown of the base) ----

  // Every operation's values parsed again against the page's list, under the root's lock;
  // the current row repainted.
  void ReparseAll();
  // A new operation of the kind (MATRIX_TRANSLATE ... MATRIX_SKEW) at the end (append) or
  // before the focused row; a scale's factors "1", the other arguments empty; selected,
  // valX1 focused.
  void AddOp(uint8_t kind, bool append);
  // Deletes the focused row's operation after "Delete Entry ?" is answered Yes.
  void DeleteOp();
  // Deletes every operation after "Clear All ?" is answered Yes.
  void ClearAll();
  // The operations to the clipboard (an empty list gives an empty clipboard); "Paste" on.
  void Copy();
  // The clipboard's operations replace the element's, bound to this tree.
  void Paste();

  // ---- controls ----

  TPageNameField& MtxName() const { return *mName; }
  TPageValueField& ValX1() const { return *mX; }
  TPageValueField& ValY1() const { return *mY; }
  QLabel* LbX1() const { return mLabelX; }
  QLabel* LbY1() const { return mLabelY; }
  QToolButton* DoCopy() const { return mCopy; }
  QToolButton* DoPaste() const { return mPaste; }

protected:
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

  bool HasElement() const override { return mElement != nullptr; }
  int32_t EntryCountNow() const override;
  cPageEntryListModel::rRow EntryTexts(int32_t index) override;
  void CurrentChanged(int32_t index) override;
  void ShowCurrent() override;
  bool InsertEntry(int32_t index, uint8_t kind) override;
  void SwapEntries(int32_t a, int32_t b) override;
  void DeleteEntryAt(int32_t index) override;
  void ClearEntries() override;
  void ListChanged() override { ReparseAll(); }

private:
  void Layout();
  void HideArguments();
  void ApplyField(TPageValueField& field);
  rAValue* ArgumentValue(bool y) const;

  rObjMatrix* mElement = nullptr;
  rMatrixOp* mCurrent = nullptr;  // changed under the root's lock only

  TPageNameField* mName = nullptr;
  QToolButton* mCopy = nullptr;
  QToolButton* mPaste = nullptr;
  QLabel* mLabelX = nullptr;
  QLabel* mLabelY = nullptr;
  TPageValueField* mX = nullptr;
  TPageValueField* mY = nullptr;
};
