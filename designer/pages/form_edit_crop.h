// TFormEditCrop: "Image Crop", the dialog of an image element's crop. The left panel shows
// the element's picture with a crop frame the user drags by its body and three handles (the
// bottom edge, the right edge and the bottom-right corner, which keeps the frame's
// proportions); the right panel previews the element as it will look, in its box and clip
// path. "Apply" stores the frame as the element's crop margins and keeps the picture;
// "Crop" cuts the picture down to the frame (after a question), its margins then 0; with
// "Set Crop Size" either also gives the element the frame's size. Cancel, Escape and the
// close button change nothing.
//
//   TFormEditCrop dialog(owner, false, page);   // page: the image element's page
//   dialog.exec();
//
// The rules are plain functions over the frame, in source pixels (the picture's, or without
// one the element's width and height): the layout that fits the source into the scene, the
// drags of the handles and the keypad's steps. Offsets are rounded to the nearest pixel,
// halves to even. A drag whose mouse grab is lost (a focus-out, an ungrab) ends without
// keeping its move.
//
// The element is read and changed under the root's lock (the canvas draws it on its own
// thread); the page is told after the lock is released. The dialog's place is kept in the
// host's settings (dlg_crop_x, dlg_crop_y).
//
// Layout (client 527 x 342, at least 410 x 220, a tool window captioned gAppTitle): the
// heading "Image Crop"; the crop control in Panel1 and the preview in Panel2 (250 x 250
// each, growing with the window); at the bottom "Crop" (doCrop), "Set Crop Size"
// (cropSize), "Apply" (doApply) and "Cancel" (textCancel).
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"

class QCheckBox;
class QPushButton;
class TEditObjBase;
class TPageViewControl;
class TPageViewScene;
class TQLNHeading;
class cPath;
class cRendererSurface;
class rObjImage;
class rSkinObject;

// ---- the rules, without widgets ----

// Crop margins in picture pixels, cut from each side (the element's cx1, cy1, cx2, cy2).
struct rCropMargins {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const rCropMargins&) const = default;
};
rCropMargins image_margins(const rObjImage& image);
void image_set_margins(rObjImage& image, const rCropMargins& margins);

// The crop frame in source pixels: left x1, top y1, right x2, bottom y2.
struct rCropFrame {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const rCropFrame&) const = default;
};
rCropFrame crop_frame_of(const rCropMargins& margins, int32_t width, int32_t height);
rCropMargins crop_margins_of(const rCropFrame& frame, int32_t width, int32_t height);
// "Cropping (10,20,170,60) px [160 x 40 px]".
std::string crop_frame_text(const rCropFrame& frame);

// What a handle drags.
enum eCropHandle : uint8_t {
  CROP_NONE = 0,
  CROP_BOTTOM = 1,  // y2, at the bottom-left corner
  CROP_RIGHT = 2,   // x2, at the top-right corner
  CROP_CORNER = 3,  // x2 and y2 in the frame's proportions, at the bottom-right corner
  CROP_BODY = 4,    // the whole frame, its size kept
};

// Where a source of that size is drawn in a control: fitted into (width - 30) x (height -
// 70) in its proportions and centred there, 15 pixels in from the sides and 35 from the top
// and bottom (device = left + source x scale). A source or room without size has scale 0.
struct rCropLayout {
  double scale = 0, left = 0, top = 0;
  double Width(double source) const { return source * scale; }
};
rCropLayout crop_layout(int32_t width, int32_t height, double source_width, double source_height);

// The frame's proportions (height / width), 1 for a frame less than a pixel wide or high.
double crop_aspect(const rCropFrame& frame);
// The frame after a drag of the handle by (dx, dy) source pixels (rounded, halves to even)
// from the frame at the press, within a source of width x height: the bottom edge within
// y1 .. height, the right edge within x1 .. width, the corner's x within x1 .. width with y
// following in the aspect at the press (only while that y stays within y1 .. height), the
// body within the source, its size kept. A lower limit wins over an upper one that is below
// it (a frame read from a document may reach past its picture).
rCropFrame crop_drag(uint8_t handle, const rCropFrame& at_press, int32_t width, int32_t height, double aspect,
                     double dx, double dy);
// The frame after a keypad step (+1 or -1) of the active handle: the bottom edge or right
// edge by the step within their limits, the corner's x by the step and y by the step taken
// times height / width (the picture's proportions, rounded) only while that y stays within
// y1 .. height; the body does not step.
rCropFrame crop_step(uint8_t handle, const rCropFrame& frame, int32_t width, int32_t height, int32_t step);

// The preview's distortion: what the element's ew x eh box does to the frame's proportions,
// one of the two ratios 1.
struct rCropDistortion {
  double x = 1, y = 1;
};
rCropDistortion crop_distortion(const rCropFrame& frame, double ew, double eh);

// ---- the crop scene and control ----

// The picture with the frame, its shade, the handles and the two texts; the four hit tests
// record the handles and the body as drawn. Renders on the UI thread.
class TCropScene : public TRenderingSceneDirect {
public:
  // The frame from the element's margins; the source size from its picture, else from its
  // width and height (truncated), read under the root's lock.
  TCropScene(rObjImage* element, rSkinObject* root);
  ~TCropScene() override;
  void Render(int32_t width, int32_t height) override;

  const rCropFrame& Frame() const { return mFrame; }
  void SetFrame(const rCropFrame& frame) { mFrame = frame; }
  int32_t SourceWidth() const { return mSourceWidth; }
  int32_t SourceHeight() const { return mSourceHeight; }
  // The layout of the last render.
  const rCropLayout& Layout() const { return mLayout; }
  uint8_t ActiveHandle() const { return mActive; }
  void SetActiveHandle(uint8_t handle) { mActive = handle; }
  bool Focused() const { return mFocused; }
  void SetFocused(bool focused) { mFocused = focused; }
  // The handle under a control point as last drawn: the corner, the right edge, the bottom
  // edge, then the body; CROP_NONE for none.
  uint8_t HandleAt(int32_t x, int32_t y) const;
  // The device centre of a handle as last drawn (the body: the frame's middle).
  QPointF HandlePoint(uint8_t handle) const;

private:
  rObjImage* mElement;
  rSkinObject* mRoot;
  cFontWinTT mFont;
  cHitTest mHits[4];  // the handles 1 to 3, then the body
  rCropLayout mLayout;
  rCropFrame mFrame;
  int32_t mSourceWidth = 0, mSourceHeight = 0;
  uint8_t mActive = CROP_NONE;
  bool mFocused = false;
};

// The crop scene's control: a Tab stop that drags the frame with the left button and steps
// the active handle with the keypad's plus and minus. Both scenes render again whenever the
// frame changes.
class TCropControl : public TQLNCustomControl {
public:
  TCropControl(QWidget* parent, TCropScene* scene, TRenderingScene* preview);
  bool Dragging() const { return mDragging; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void Changed(const rCropFrame& frame);
  // A lost grab: the frame back to where the press found it.
  void DropDrag();

  TCropScene* mCrop;
  TRenderingScene* mPreview;
  bool mDragging = false;
  QPointF mPress;
  rCropFrame mAtPress;
  double mAspect = 1;
};

// ---- the dialog ----

class TFormEditCrop : public QDialog {
public:
  // Owned by owner; hide_crop_size hides "Set Crop Size"; page: the image's page, whose
  // element, root, width and height fields, host and notification the dialog uses.
  TFormEditCrop(QWidget* owner, bool hide_crop_size, TEditObjBase& page);
  ~TFormEditCrop() override;

  TCropScene& CropScene() const { return *mCropScene; }
  TCropControl* CropControl() const { return mCropControl; }
  TPageViewScene& PreviewScene() const { return *mPreviewScene; }
  TPageViewControl* PreviewControl() const { return mPreviewControl; }
  TQLNHeading* Heading() const { return mHeading; }
  QPushButton* DoCrop() const { return mDoCrop; }
  QCheckBox* CropSize() const { return mCropSize; }
  QPushButton* DoApply() const { return mDoApply; }
  QPushButton* TextCancel() const { return mCancel; }

  // "Apply": the frame as the element's margins (and its size with "Set Crop Size").
  void ApplyClicked();
  // "Crop": the picture cut to the frame, after the question.
  void CropClicked();
  // The preview's content: the distortion text and the element as cropped, in its box.
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Width and height into the page's fields when "Set Crop Size" is checked; whether a text
  // changed. Under the root's lock.
  bool SetCropSize(int32_t width, int32_t height);
  int32_t Message(uint8_t kind, const char* title, const char* text, uint16_t buttons, int32_t width,
                  int32_t height, int32_t default_result = 0);

  TEditObjBase& mPage;
  rObjImage* mElement;
  rSkinObject* mRoot;
  bool mHideCropSize;
  bool mPlaced = false;
  std::unique_ptr<TCropScene> mCropScene;
  std::unique_ptr<TPageViewScene> mPreviewScene;
  std::unique_ptr<cPath> mClipPath;
  bool mClipBuilt = false;
  cFontWinTT mPreviewFont;
  TQLNHeading* mHeading = nullptr;
  QWidget* mBody = nullptr;
  TCropControl* mCropControl = nullptr;
  TPageViewControl* mPreviewControl = nullptr;
  QPushButton* mDoCrop = nullptr;
  QCheckBox* mCropSize = nullptr;
  QPushButton* mDoApply = nullptr;
  QPushButton* mCancel = nullptr;
};
