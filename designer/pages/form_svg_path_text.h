// The "SVG Path" dialog of the path page: SVG path data pasted or typed, an optional affine
// matrix to apply, and whether the path keeps its position. "Add" reads both and turns the
// path into path commands (moves, lines, quadratic and cubic curves, closes: SVG arcs become
// cubic curves on the way), which the page then inserts; a text it cannot read is refused
// with a message and the caret put where reading stopped.
//
//   cPathEntries parsed;
//   TFormSvgPathText form(owner, list, root, &parsed, -1, -1);   // -1, -1: centred
//   form.message = [&](const rMessageBoxOptions& box) { return host.Message(box); };
//   if (form.exec() == TFormSvgPathText::cnResultOk && parsed.Count() > 0) insert(parsed);
//
// The texts are outside input (pasted from anywhere): the readers take any bytes, read
// them in one pass, and every number they make is finite.
//
// ---- the path syntax ----
//
// The commands M L H V C S Q T A Z, upper case absolute and lower case relative, with the
// meaning SVG gives them (a move's further pairs draw lines; the smooth forms reflect the
// control point of a curve of their own family; a relative command after a close starts at
// the sub-path's start). Numbers: "-" or a digit starts one; digits with an optional
// fraction, and an exponent only after a fraction ("1.5e-3"); "-.5" reads, ".5", "+5",
// "1e-3" and "1.5e3" do not. A sign ends the number before it and starts the next one, a
// second "." starts the next one as "0." ("1.5.5" is 1.5 and 0.5), blanks, tabs and commas
// separate. A number without a digit ("-", "1.5e-") fails. Line ends separate nothing: the
// lines are read as one text. Each command takes whole groups of numbers (M L T pairs, H V
// single values, Q S fours, C sixes, A sevens: rx, ry, rotation, large-arc and sweep flags
// (set when not 0), x, y); Z takes none.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "framework/core/zef_2D.h"
#include "tools/editors/form_edit_text.h"

class QCheckBox;
class QLineEdit;
class cDrawEntries;
class cPath;
class cPathEntries;
class rSkinObject;
struct rMessageBoxOptions;

// ---- the readers, without widgets ----

// Where reading stopped: the line and the column (both from 1) of the character reading
// stopped at, or just after the text's last character when it read to the end.
struct rSvgTextPlace {
  int32_t line = 1;
  int32_t column = 1;
};

// The six numbers a, b, c, d, e, f of SVG's matrix(a, b, c, d, e, f) separated by commas:
// x' = a x + c y + e, y' = b x + d y + f. The text is trimmed of blanks; an empty text is
// the identity. Before the first number anything but "-" and a digit is skipped; inside a
// number blanks are skipped and "+", "-", ".", the digits, "E" and "e" collected; after a
// comma only "-" or a digit may start the next number. False for anything else, for fewer
// or more than six numbers, and for a text that ends after a comma.
bool svg_matrix_text_read(std::string_view text, rAffineMatrix& matrix);

// Reads SVG path data (the syntax above) into the path, appended to what it holds. False
// at the first fault, with the place of the character it was met at (a command's numbers
// that make no whole groups: at the next command letter or the end); the commands before it
// keep their vertices. The place is always set.
bool svg_path_text_read(std::string_view text, cPath& path, rSvgTextPlace& place);

// How a read path becomes entries: mapped by the matrix when there is one; then, unless
// the position is kept, moved so that its box (of the vertices, control points included,
// taken before the matrix) starts at (0, 0); then, when fitting, scaled by
// svg_fit_scale.
struct rSvgPathPlacement {
  const rAffineMatrix* matrix = nullptr;
  bool keep_position = false;
  bool fit = false;
  double design_size = 0;
};
// The factor "Fit path to the design area" scales by: the design size over the larger side
// of the box; a flat box by its other side; a box flat both ways (or no design size): 1.
double svg_fit_scale(double width, double height, double design_size);
// The path's commands into the entries (emptied first), every number with at most 4
// decimals as an expression over the root resolved against the list; false when a curve
// is cut short or a number is not finite.
bool svg_path_entries_build(const cPath& path, const rSvgPathPlacement& placement, rSkinObject* root,
                            const cDrawEntries* list, cPathEntries& entries);

// ---- the dialog ----

class TFormSvgPathText : public TFormEditTextBase {
public:
  static constexpr int32_t cnResultOk = 1;
  static constexpr int32_t cnResultCancel = 2;

  // The entries (owned by the caller) receive what "Add" reads; their values are made over
  // the root and resolved against the list. The window is placed with its top left at
  // (left, top), or centred on its owner (the screen without one) for -1, -1.
  TFormSvgPathText(QWidget* owner, const cDrawEntries* list, rSkinObject* root, cPathEntries* entries, int32_t left,
                   int32_t top);
  ~TFormSvgPathText() override;

  QLineEdit* Matrix() const { return mMatrix; }
  QCheckBox* FitPath() const { return mFitPath; }
  QCheckBox* KeepPos() const { return mKeepPos; }

  // Shows the dialog's messages; empty: message_box over the dialog.
  std::function<int32_t(const rMessageBoxOptions& options)> message;

  // "Add": reads the matrix and the path; closes with cnResultOk when both read (an empty
  // text gives no entries), else says why and stays, the caret where reading stopped.
  void ApplyClicked() override;

protected:
  void AddBelowMemo(QVBoxLayout* layout) override;
  void showEvent(QShowEvent* event) override;

private:
  void Refuse(const std::string& text);

  const cDrawEntries* mList;
  rSkinObject* mRoot;
  cPathEntries* mEntries;
  QLineEdit* mMatrix = nullptr;
  QCheckBox* mFitPath = nullptr;
  QCheckBox* mKeepPos = nullptr;
};
