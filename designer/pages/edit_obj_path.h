// TEditObjPath: the page of a path element (element kind 5, rObjPath), shown under the
// caption "Draw Path". A path is a list of commands ("Move To", "Line To", "Arc To",
// "QuadBezier To", "CubicBezier To", "Close Segment") whose coordinates are values. The
// page lists them (TPageEntryList: one row each and a blank row after them), adds, inserts,
// moves, deletes and clears them, edits the coordinates of the selected one, names the
// path, ties it to a matrix element ("Transformations"), marks it internal, and offers the
// conversions of its "..." menu: arcs into cubic curves of the same shape, the matrix baked
// into the coordinates, the path copied as SVG path data; and the import of SVG path data
// (the add and insert menus' "SVG Path", TFormSvgPathText).
//
// Layout (286 x 409, the list taking any extra height): "Path Name" with pathName;
// "Transformations" with pathTrans and okTrans; "Rotation" (valAn, okAn: the page never
// enables it); the check box pathLeading; the list; the coordinate fields in three rows
// (lbX1 valX1 okX1 lbY1 valY1 okY1, the same with 2 and 3) with "Large Arc" (flagLarge) and
// "Sweep Arc" (flagSweep) in the second row's place. The list fills 50 ms after the page
// is first shown, so that the page shows before a long path is listed.
//
// ---- The canvas's contract (the design canvas edits the path on its own) ----
//
// The canvas marks the selected entry and drags its points. It reads CurrentEntry under
// the root's lock (the page changes it only under that lock, and never leaves it pointing
// at a freed entry) and calls, on the UI thread:
//
//   page.SelectEntry(entry);                       // a click on a point's handle
//   page.SelectNext(); page.SelectPrevious();      // the neighbouring points
//   page.ValueField("valX3")->MarkPending();       // the first move of a drag: orange
//   page.SetValueFromNumber(*page.ValueField("valX3"), x);   // the release, per field
//   page.RefreshCurrent();                         // after one point or the whole path moved
//   page.OnElementChanged()(...)                   // the canvas notifies, as pages do
//   page.ConvertArcs(answer, m); page.ReloadAll(); // a transform of a path with arcs
//
// The fields by kind: "Move To", "Line To": valX1/valY1 the end point. "Arc To": valX1/valY1
// the radii, valX3/valY3 the end point. "QuadBezier To": valX1/valY1 the control point,
// valX2/valY2 the end point. "CubicBezier To": valX1/valY1 the first control point,
// valX2/valY2 the second, valX3/valY3 the end point. "Close Segment": none.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "designer/pages/edit_obj_list.h"
#include "framework/core/zef_2D.h"

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class cPathEntries;
class rObjPath;
struct rPathEntry;

// ---- the rules, without widgets ----

// The caption of a command kind ("Move To" ... "Close Segment"); empty for another kind.
std::string_view path_entry_caption(uint8_t kind);
// The "Parameters" text of a command, from its values' text forms: "x{10}, y{20}" for a
// move or line; "rx{..}, ry{..}, x{..}, y{..}, large{yes}, sweep{no}" for an arc;
// "cx{..}, cy{..}, x{..}, y{..}" for a quadratic curve; "cx1{..}, cy1{..}, cx2{..},
// cy2{..}, x{..}, y{..}" for a cubic one; empty for a close. A value the command lacks
// shows empty.
std::string path_entry_parameters(const rPathEntry& entry);
// The commands as SVG path data, each from its values' current numbers with exactly 6
// decimals and one blank after every command and every point: "M 10.000000,20.000000 L
// 30.000000,40.000000 z ". None when a command is an arc (or of no known kind). The caller
// holds the root's lock (reading a value may evaluate it).
std::optional<std::string> path_svg_text(cPathEntries& entries);

class TEditObjPath : public TEditObjListBase {
public:
  explicit TEditObjPath(iPageHost& host);
  ~TEditObjPath() override;

  // ---- for the canvas (see above) ----

  rObjPath* Element() const { return mElement; }
  // The entry whose fields are shown, which the canvas marks; null with no row, the blank
  // row, or before the list is built.
  rPathEntry* CurrentEntry() const { return mCurrent; }
  // Selects the row of the entry and shows its fields (listing the entries first when that
  // still waits); false when the path is empty, the entry is null or not one of the path's.
  bool SelectEntry(rPathEntry* entry);
  // One row down or up among the entries' rows; nothing at the ends or with no entries.
  void SelectNext();
  void SelectPrevious();
  // Drops the path's built outlines under the root's lock and repaints the current row.
  void RefreshAfterEdit();
  // Drops the built outlines, repaints every row and shows the current entry's fields
  // again: after the canvas moved a point or the whole path.
  void RefreshCurrent();
  // Lists the entries again (row 1 selected) and drops the built outlines: after the
  // canvas replaced the entries.
  void ReloadAll();
  // Asks "Convert Arcs ?"; on Yes replaces the entries, under the root's lock, by the
  // segments of the path built afresh and transformed by the matrix (moves, lines,
  // quadratic and cubic curves, closes; numbers of at most 4 decimals); on any other answer
  // only drops the built outline. The answer is the box's (DLG_RESULT_YES for Yes); true.
  // The caller lists the entries again (ReloadAll) and notifies.
  bool ConvertArcs(int32_t& answer, const rAffineMatrix& matrix);

  // ---- the page's commands (and RebuildList, MoveUp, MoveDown of the base) ----

  // A new command of the kind at the end (append) or before the focused row, selected,
  // its first field focused (none for a close).
  void AddEntry(uint8_t kind, bool append);
  // Copies of the commands at the end or before the focused row; the row after them
  // selected.
  void InsertEntries(const cPathEntries& entries, bool append);
  // Deletes the focused row's entry, asking first while "Confirms" is on.
  void DeleteEntry();
  // Deletes every entry, asking first while "Confirms" is on.
  void ClearAll();
  // "SVG Path": the SVG path text dialog, its entries inserted at the end or before the
  // focused row.
  void AddSvgPath(bool append);
  // "Convert Arcs to Bezier Curves" enabled when an entry is an arc, "Copy to clipboard as
  // a SVG path" when none is.
  void UpdateConversionItems();
  // "Convert Arcs to Bezier Curves": ConvertArcs with the identity; on Yes listed again and
  // notified.
  void ConvertArcsToCurves();
  // "Apply Transformations": the named matrix baked into every point (numbers of at most 4
  // decimals) and the reference removed; refused with "Can't Transform" while an entry is
  // an arc; nothing without a matrix that resolves.
  void ApplyTransformations();
  // "Copy to clipboard as a SVG path": path_svg_text on the clipboard; false, the clipboard
  // left as it was, for a path with an arc, an empty path, or no clipboard.
  bool CopyAsSvg();

  // ---- controls ----

  TPageNameField& PathName() const { return *mName; }
  TPageReferenceCombo& PathTrans() const { return *mTrans; }
  TPageValueField& ValAn() const { return *mRotation; }
  QCheckBox* PathLeading() const { return mLeading; }
  QCheckBox* AskDel() const { return mAskDel; }
  QCheckBox* FlagLarge() const { return mFlagLarge; }
  QCheckBox* FlagSweep() const { return mFlagSweep; }
  QToolButton* MoreTools() const { return mMore; }
  QAction* ToolA2B() const { return mToolA2B; }
  QAction* ApplyT() const { return mApplyT; }
  QAction* CopyAsSVG() const { return mCopyAsSVG; }
  // The label before a field ("lbX1" for "valX1"), by the field's row (1 to 3) and axis.
  QLabel* FieldLabel(int32_t row, bool y) const { return mLabels[row - 1][y ? 1 : 0]; }

  // The menus' ids of "SVG Path" (the kinds are the others).
  static constexpr int32_t cnMenuSvgPath = 100;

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
  void ListChanged() override { RefreshAfterEdit(); }
  void Listed() override { UpdateConversionItems(); }

private:
  void Layout();
  void HideFields();
  void ApplyField(TPageValueField& field);
  void FlagClicked(QCheckBox* box);
  void ApplyTransform(TPageReferenceCombo& field);
  void LeadingClicked();
  // The value a field edits in the current entry (by its row 1 to 3 and axis).
  rAValue* FieldValue(int32_t row, bool y) const;
  void DropOutlines();
  bool HasArcs();

  rObjPath* mElement = nullptr;
  rPathEntry* mCurrent = nullptr;  // changed under the root's lock only

  TPageNameField* mName = nullptr;
  TPageReferenceCombo* mTrans = nullptr;
  std::string mTransName;  // the name the transformation field last applied or showed
  TPageValueField* mRotation = nullptr;
  QCheckBox* mLeading = nullptr;
  QCheckBox* mAskDel = nullptr;
  QToolButton* mMore = nullptr;
  QAction* mToolA2B = nullptr;
  QAction* mApplyT = nullptr;
  QAction* mCopyAsSVG = nullptr;
  TPageValueField* mFields[3][2] = {};
  QLabel* mLabels[3][2] = {};
  QCheckBox* mFlagLarge = nullptr;
  QCheckBox* mFlagSweep = nullptr;
};
