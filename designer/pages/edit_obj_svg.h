// TEditObjSVG: the page of an SVG picture (element kind 8, rObjSVG, "Draw SVG"): the
// picture drawn into a box (x, y, width, height, rotation) or placed at x, y by a named
// matrix ("Use Transformations "). It edits the name (with the "hidden_" and "iftrue_"
// prefixes), the five values with their animations, loads the picture from an SVG file,
// makes the height follow the width in the picture's proportions, chooses the matrix, and
// shows the resource switch and list (a picture of another SVG element: the tool roots have
// no resource list, so the list stays empty and only a stored choice shows).
//
// Loading is outside input: the file's size is checked before anything is read (a picture
// larger than a tool file may hold, cnSvgTextLimit, is refused: the tool would not open
// again), the picture is parsed by the fuzzed SVG reader, and the file is opened for reading
// only (a read-only file loads). The element keeps the picture and a deflated copy of the
// file; anything that fails shows "Can't Load" and leaves the element as it was.
//
// Layout (286 x 300): "SVG Name" svgName; "x" valX1, "y" valY1, "width" valX2 (lbX2),
// "height" valY2 (lbY2), "rotation" valCR (lbCR); resUse and resRef; "Load" btnLoad and
// "Proportional" btnCrop; the switch indCR over indPanel (hidden while off) with the matrix
// list mtxTrans and its button okTrans.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class cImageSVG;
class rObjSVG;
struct rRectD;

// ---- the rules, without widgets ----

// An SVG file as the page loads it: its size no more than cnSvgTextLimit (checked before it
// is read), parsed by svg_load_file, and its bytes read with the file opened for reading
// only. False, with nothing kept, when any of that fails.
struct rSvgFile {
  std::unique_ptr<cImageSVG> image;
  std::string bytes;
};
bool svg_file_load(std::string_view name, rSvgFile& file);

// "Proportional": the height that gives the width the picture's proportions (bounds height /
// bounds width); false for a picture without width or height.
bool svg_proportional_height(const rRectD& bounds, double width, double& height);

class TEditObjSVG : public TEditObjBase {
public:
  explicit TEditObjSVG(iPageHost& host);
  ~TEditObjSVG() override;

  rObjSVG* Element() const { return mElement; }
  TPageNameField& SvgName() const { return *mName; }
  QCheckBox* ResUse() const { return mResUse; }
  QComboBox* ResRef() const { return mResRef; }
  TQLNButton* BtnLoad() const { return mLoad; }
  TQLNButton* BtnProportional() const { return mProportional; }
  QCheckBox* IndCR() const { return mIndCR; }
  QGroupBox* IndPanel() const { return mIndPanel; }
  TPageReferenceCombo& MtxTrans() const { return *mMatrix; }
  // The labels of width, height and rotation (lbX2, lbY2, lbCR).
  QLabel* SizeLabel(int32_t index) const { return mSizeLabels[index % 3]; }

  // "Load": the file question ("Load SVG", from path_bsvg or the data folder's
  // "Cliparts/"), the wait window, svg_file_load, the picture and data into the element.
  void LoadClicked();
  // "Proportional": the height from the width (svg_proportional_height), applied as the
  // height field's own edit when it differs; nothing without a picture.
  void ProportionalClicked();

protected:
  void FormShow() override;

private:
  // Width, height and rotation off and gray with the matrix (shown), or on and coloured.
  void ShowTransformMode();
  void ShowResourceMode();
  void TransformClicked();
  void ApplyMatrix();
  void ResourceChosen();
  void ResourceClicked();

  rObjSVG* mElement = nullptr;
  TPageNameField* mName = nullptr;
  TPageValueField* mSize[3] = {};  // width, height, rotation
  QLabel* mSizeLabels[3] = {};
  QCheckBox* mResUse = nullptr;
  QComboBox* mResRef = nullptr;
  TQLNButton* mLoad = nullptr;
  TQLNButton* mProportional = nullptr;
  QCheckBox* mIndCR = nullptr;
  QGroupBox* mIndPanel = nullptr;
  TPageReferenceCombo* mMatrix = nullptr;
};
