/*
 * Lets the user choose which part of an image to keep, by dragging a frame over the picture or
 * stepping it with the keypad, beside a live preview. Free functions do the arithmetic between
 * margins, frame and layout; TCropScene draws and records hit areas; TCropControl turns input into
 * new frames; TFormEditCrop owns both scenes and stores the result. The frame is in source pixels
 * and lives in the crop scene until Apply writes it as margins or Crop cuts the bitmap. Render
 * must have set the layout before pointer movement can be converted.
 */
#include "designer/pages/form_edit_crop.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene_frame.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_kit.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

// ---- the rules ----

namespace {

// Within lo .. hi, the lower limit winning when hi lies below it.
int32_t crop_within(int64_t value, int64_t lo, int64_t hi) {
  // The order of the two tests gives lo its precedence: 20 with lo 10 and hi 8 becomes 8, then 10.
  if (value > hi) value = hi;
  if (value < lo) value = lo;
  return int32_t(value);
}

// NaN and infinity give 0, since converting them to an integer is undefined. The clamp keeps the
// result within int64 with ample room for adding a coordinate afterwards. Ties go to the even
// number: 2.5 gives 2 and 3.5 gives 4.
int64_t crop_round(double value) {
  if (!std::isfinite(value)) return 0;
  // Half to even, as the default rounding mode rounds.
  return int64_t(std::nearbyint(std::clamp(value, -1e15, 1e15)));
}

}  // namespace

rCropMargins image_margins(const rObjImage& image) { return {image.cx1, image.cy1, image.cx2, image.cy2}; }

void image_set_margins(rObjImage& image, const rCropMargins& margins) {
  image.cx1 = margins.left;
  image.cy1 = margins.top;
  image.cx2 = margins.right;
  image.cy2 = margins.bottom;
}

// Margins count inwards from their own side, so right and bottom have to be turned into
// coordinates: margins 10, 5, 20, 15 on a 200 x 100 picture give the frame 10, 5, 180, 85. The
// subtraction is done in 64 bits so that extreme stored margins cannot overflow it.
rCropFrame crop_frame_of(const rCropMargins& margins, int32_t width, int32_t height) {
  return {margins.left, margins.top, int32_t(int64_t(width) - margins.right), int32_t(int64_t(height) - margins.bottom)};
}

// The inverse of crop_frame_of for the same size: 200 - 180 gives 20 and 100 - 85 gives 15 again.
// Applying an unmoved frame therefore leaves the margins as they were.
rCropMargins crop_margins_of(const rCropFrame& frame, int32_t width, int32_t height) {
  return {frame.x1, frame.y1, int32_t(int64_t(width) - frame.x2), int32_t(int64_t(height) - frame.y2)};
}

// The frame 10, 5, 180, 85 reads "Cropping (10,5,180,85) px [170 x 80 px]". Overlapping margins
// show as a negative size.
std::string crop_frame_text(const rCropFrame& frame) {
  return "Cropping (" + std::to_string(frame.x1) + "," + std::to_string(frame.y1) + "," + std::to_string(frame.x2) +
         "," + std::to_string(frame.y2) + ") px [" + std::to_string(int64_t(frame.x2) - frame.x1) + " x " +
         std::to_string(int64_t(frame.y2) - frame.y1) + " px]";
}

// Centres the source, in proportion, in the room left by 15 pixels at the sides and 35 above and
// below, where the captions stand. A 440 x 180 source in a 250 x 250 panel has 220 x 180 to fill:
// scale 0.5, left 15, top (180 - 90) / 2 + 35 = 80.
rCropLayout crop_layout(int32_t width, int32_t height, double source_width, double source_height) {
  const double room_width = width - 30.0, room_height = height - 70.0;
  rCropLayout layout;
  // Written as negated comparisons so that NaN is refused as well. Callers test for a scale above
  // 0 before they use the layout.
  if (!(source_width > 0) || !(source_height > 0) || !(room_width > 0) || !(room_height > 0)) return layout;
  layout.scale = room_width / source_width;
  // The width sets the scale first, and the height replaces it when the result is too tall: 100 x
  // 360 in 220 x 180 starts at 2.2 and ends at 0.5.
  if (source_height * layout.scale > room_height) layout.scale = room_height / source_height;
  layout.left = (room_width - source_width * layout.scale) / 2 + 15;
  layout.top = (room_height - source_height * layout.scale) / 2 + 35;
  return layout;
}

// Height over width, as the corner drag multiplies a width by it. A frame without area gives 1,
// which avoids a division by zero and lets a collapsed frame grow as a square.
double crop_aspect(const rCropFrame& frame) {
  const int64_t w = int64_t(frame.x2) - frame.x1, h = int64_t(frame.y2) - frame.y1;
  if (w < 1 || h < 1) return 1.0;
  return double(h) / double(w);
}

// Adds the whole movement since the press to the frame at the press, not to the latest frame.
// Rounding therefore does not build up, and bringing the pointer back restores the frame exactly.
// dx and dy are in source pixels; a handle that is not listed returns the frame unchanged.
rCropFrame crop_drag(uint8_t handle, const rCropFrame& at_press, int32_t width, int32_t height, double aspect,
                     double dx, double dy) {
  const int64_t ox = crop_round(dx), oy = crop_round(dy);
  rCropFrame frame = at_press;
  switch (handle) {
    // An edge may close the frame to zero size but cannot cross the opposite edge or leave the
    // picture.
    case CROP_BOTTOM: frame.y2 = crop_within(at_press.y2 + oy, at_press.y1, height); break;
    case CROP_RIGHT: frame.x2 = crop_within(at_press.x2 + ox, at_press.x1, width); break;
    case CROP_CORNER: {
      // Only the horizontal movement counts; y follows from the aspect. The frame 0, 0, 100, 50
      // with aspect 0.5 and dx 20 gets x2 = 120 and y2 = 60.
      const int32_t x = crop_within(at_press.x2 + ox, at_press.x1, width);
      const int64_t y = crop_round((x - int64_t(at_press.x1)) * aspect) + at_press.y1;
      // Both sides change together or not at all: when y would leave the picture, the frame stays
      // as it was at the press, which keeps its proportions.
      if (y >= at_press.y1 && y <= height) {
        frame.x2 = x;
        frame.y2 = int32_t(y);
      }
      break;
    }
    case CROP_BODY: {
      // The limit is put on the top left corner and the other corner follows, so the size is kept:
      // in a picture 200 wide a frame 170 wide can start at 0 to 30. A frame larger than the
      // picture goes to 0, because the lower limit wins.
      const int64_t frame_width = int64_t(at_press.x2) - at_press.x1, frame_height = int64_t(at_press.y2) - at_press.y1;
      frame.x1 = crop_within(at_press.x1 + ox, 0, width - frame_width);
      frame.y1 = crop_within(at_press.y1 + oy, 0, height - frame_height);
      frame.x2 = int32_t(frame.x1 + frame_width);
      frame.y2 = int32_t(frame.y1 + frame_height);
      break;
    }
    default: break;
  }
  return frame;
}

// Starts from the current frame, unlike crop_drag, since each key press is a move of its own. The
// body handle and no handle fall to the default and change nothing.
rCropFrame crop_step(uint8_t handle, const rCropFrame& frame, int32_t width, int32_t height, int32_t step) {
  rCropFrame stepped = frame;
  switch (handle) {
    case CROP_BOTTOM: stepped.y2 = crop_within(int64_t(frame.y2) + step, frame.y1, height); break;
    case CROP_RIGHT: stepped.x2 = crop_within(int64_t(frame.x2) + step, frame.x1, width); break;
    case CROP_CORNER: {
      if (width <= 0) break;
      const int32_t x = crop_within(int64_t(frame.x2) + step, frame.x1, width);
      // Uses the proportions of the picture, not of the frame: on 300 x 200 one step right gives
      // 0.67, rounded to one step down. If x was stopped at the picture's edge the difference is 0
      // and y stays too.
      const int64_t y = frame.y2 + crop_round(double(x - int64_t(frame.x2)) * height / width);
      if (y >= frame.y1 && y <= height) {
        stepped.x2 = x;
        stepped.y2 = int32_t(y);
      }
      break;
    }
    default: break;
  }
  return stepped;
}

// Fits the frame into the ew x eh box at one scale and reports how much of the other side it
// fills; 1 would mean no distortion. A 200 x 100 frame in a 100 x 100 box has ratio 2 against 1,
// so per is 0.5 and y is 100 * 0.5 / 100 = 0.5. Zero sizes yield 0 instead of a division by zero.
rCropDistortion crop_distortion(const rCropFrame& frame, double ew, double eh) {
  const double cw = double(int64_t(frame.x2) - frame.x1), ch = double(int64_t(frame.y2) - frame.y1);
  const double frame_ratio = ch != 0 ? cw / ch : 0;
  const double box_ratio = eh != 0 ? ew / eh : 0;
  rCropDistortion ratio;
  if (frame_ratio >= box_ratio) {
    const double per = cw != 0 ? ew / cw : 0;
    ratio.y = eh != 0 ? ch * per / eh : 0;
  } else {
    const double per = ch != 0 ? eh / ch : 0;
    ratio.x = ew != 0 ? cw * per / ew : 0;
  }
  return ratio;
}

// ---- the crop scene ----

namespace {

constexpr double cnHandleSide = 10;
constexpr uint32_t cnCropTextColor = 0xFF808080u;
constexpr uint32_t cnActiveFrameColor = 0xFF7FFF00u;  // chartreuse, the active handle's too
constexpr uint32_t cnFrameColor = 0xFFFF0000u;

// The handles in the order a press tests them.
constexpr uint8_t cnHandleOrder[4] = {CROP_CORNER, CROP_RIGHT, CROP_BOTTOM, CROP_BODY};

// A panel's caption centred at (width / 2, y), drawn smaller about its centre when it would
// come nearer than 6 pixels to a side: at the dialog's first size the frame's figures run
// wider than its 250-pixel panels.
void draw_caption_within(cRendererSurface& rs, const std::string& text, int32_t width, double y) {
  // In a 250-pixel panel the room is 238, so a caption 300 wide is drawn at 238 / 300, about 0.79
  // of its size.
  const double room = width - 12.0, wide = rs.TextWidth(text), x = width / 2.0;
  if (!(wide > room) || room <= 0) return rs.DrawText(text, nullptr, x, y);
  const double scale = room / wide;
  // Moving the centre to the origin before scaling and back afterwards keeps the caption centred
  // on its point. The reset below clears the transformations altogether, so a caller must not have
  // one of its own in force.
  rs.Translate(-x, -y);
  rs.Scale(scale, scale);
  rs.Translate(x, y);
  rs.DrawText(text, nullptr, x, y);
  rs.ResetTransformations(true);
}

}  // namespace

// The source size comes from the opened bitmap, or else from the element's box, so margins can be
// set with no picture loaded. The stored margins then become the first frame.
TCropScene::TCropScene(rObjImage* element, rSkinObject* root) : mElement(element), mRoot(root) {
  mFont.SetFaceName("Arial");
  mFont.SetStyle(0);
  mFont.SetSizePt(10);
  if (!mElement) return;
  cToolRootLock lock(mRoot);
  const cBitmap* bitmap = mElement->Bitmap();
  if (bitmap && bitmap->IsOpened()) {
    mSourceWidth = bitmap->Width();
    mSourceHeight = bitmap->Height();
  } else {
    // A size dragged past its side is stored negative: no source then.
    mSourceWidth = std::max(0, int32_t(std::clamp(mElement->Width(), -1e9, 1e9)));
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined.
    mSourceHeight = std::max(0, int32_t(std::clamp(mElement->Height(), -1e9, 1e9)));
  }
  mFrame = crop_frame_of(image_margins(*mElement), mSourceWidth, mSourceHeight);
}

TCropScene::~TCropScene() = default;

// The squares overlap the body, so the body is tested last and a press on a square takes the
// square. mHits is indexed by the handle less one.
uint8_t TCropScene::HandleAt(int32_t x, int32_t y) const {
  for (uint8_t handle : cnHandleOrder)
    if (mHits[handle - 1].HitAt(x, y)) return handle;
  return CROP_NONE;
}

// Converts the frame with the layout of the last Render, so it means nothing before the first one.
// CROP_RIGHT sits at the top right corner and CROP_BOTTOM at the bottom left: with left 15 and
// scale 0.5 an x2 of 180 lies at 105.
QPointF TCropScene::HandlePoint(uint8_t handle) const {
  const double x1 = mLayout.left + mFrame.x1 * mLayout.scale, y1 = mLayout.top + mFrame.y1 * mLayout.scale;
  const double x2 = mLayout.left + mFrame.x2 * mLayout.scale, y2 = mLayout.top + mFrame.y2 * mLayout.scale;
  switch (handle) {
    case CROP_BOTTOM: return {x1, y2};
    case CROP_RIGHT: return {x2, y1};
    case CROP_CORNER: return {x2, y2};
    default: return {(x1 + x2) / 2, (y1 + y2) / 2};
  }
}

void TCropScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  rs.Clear(0xFFFFFFFFu);
  rs.SetFont(&mFont);
  // Cleared before the scale is tested, so that when there is nothing to show no old area can
  // still be hit.
  for (cHitTest& hit : mHits) hit.Clear();

  rs.SetTextColor(cnCropTextColor);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  // 17.5 is the middle of the 35-pixel strip that crop_layout leaves above the picture; the second
  // caption uses the one below.
  draw_caption_within(rs, crop_frame_text(mFrame), width, 17.5);
  draw_caption_within(
      rs, "Image dimensions: " + std::to_string(mSourceWidth) + " x " + std::to_string(mSourceHeight) + " px", width,
      height - 17.5);

  // Kept in the scene because the control and HandlePoint must convert by the layout that was last
  // drawn.
  mLayout = crop_layout(width, height, mSourceWidth, mSourceHeight);
  if (mLayout.scale > 0) {
    const double left = mLayout.left, top = mLayout.top;
    const double right = left + mLayout.Width(mSourceWidth), bottom = top + mLayout.Width(mSourceHeight);
    if (mElement) {
      cToolRootLock lock(mRoot);
      if (cBitmap* bitmap = mElement->Bitmap(); bitmap && bitmap->IsOpened())
        rs.DrawBitmapXYWH(bitmap, left, top, right - left, bottom - top, mElement->isprem != 0, nullptr);
    }
    const double x1 = left + mFrame.x1 * mLayout.scale, y1 = top + mFrame.y1 * mLayout.scale;
    const double x2 = left + mFrame.x2 * mLayout.scale, y2 = top + mFrame.y2 * mLayout.scale;
    rs.SetPixelSnap(0.5, 0.5);

    // The shade outside the frame: the picture's rectangle less the frame's.
    cPath shade;
    const double rectangles[2][4] = {{left, top, right, bottom}, {x1, y1, x2, y2}};
    for (const double* r : rectangles) {
      shade.MoveTo(r[0], r[1]);
      shade.LineTo(r[2], r[1]);
      shade.LineTo(r[2], r[3]);
      shade.LineTo(r[0], r[3]);
      shade.ClosePolygon();
    }
    rs.NoPen();
    // Both rectangles run in the same direction, so the even-odd rule is what leaves the frame
    // clear: a point inside it is enclosed twice. Under the non-zero rule the shade would cover
    // the frame too.
    rs.SetFillRule(FILL_EVENODD);
    rs.SetFillColorRGBA(255, 0, 0, 80);
    rs.DrawPathNoOffset(&shade, nullptr);
    rs.SetFillRule(FILL_NONZERO);

    // The body takes presses, nearly invisible.
    rs.SetFillColorRGBA(255, 255, 255, 1);
    rs.Rectangle(&mHits[CROP_BODY - 1], x1, y1, x2, y2);

    rs.NoFill();
    rs.SetLineWidth(1);
    // The active colour needs the focus as well, as the keypad steps reach the control only then.
    rs.SetLineColor(mActive == CROP_BODY && mFocused ? cnActiveFrameColor : cnFrameColor);
    rs.AddDash(5, 5);
    rs.Rectangle(nullptr, x1, y1, x2, y2);
    rs.ClearDashes(true);

    rs.NoPen();
    const std::pair<uint8_t, QPointF> handles[3] = {
        {CROP_RIGHT, {x2, y1}}, {CROP_BOTTOM, {x1, y2}}, {CROP_CORNER, {x2, y2}}};
    // Drawn after the body so that the squares lie on top of it, each reaching 5 pixels to every
    // side of its point.
    for (const auto& [handle, at] : handles) {
      if (mActive == handle && mFocused)
        rs.SetFillColorRGBA(127, 255, 0, 200);
      else
        rs.SetFillColorRGBA(70, 130, 180, 200);
      rs.RectangleXYWH(&mHits[handle - 1], at.x() - cnHandleSide / 2, at.y() - cnHandleSide / 2, cnHandleSide,
                       cnHandleSide);
    }
    rs.PixelSnapOff();
  }
  rs.ResetTransformations(true);
  scene_frame_paint(rs, width, height);
}

// ---- the crop control ----

TCropControl::TCropControl(QWidget* parent, TCropScene* scene, TRenderingScene* preview)
    : TQLNCustomControl(parent), mCrop(scene), mPreview(preview) {
  // Both scenes are borrowed from the dialog, which deletes this control before they go.
  setObjectName("cropControl");
  SetTabStop(true);
  SetScene(scene);
}

// Mouse, keypad and DropDrag all set the frame through here. An equal frame stops at once and
// saves two redraws. The new frame is stored before the preview is invalidated, because
// DrawPreview reads it from the crop scene.
void TCropControl::Changed(const rCropFrame& frame) {
  if (frame == mCrop->Frame()) return;
  mCrop->SetFrame(frame);
  mCrop->Invalidate(true, 0, 0);
  if (mPreview) mPreview->Invalidate(true, 0, 0);
}

void TCropControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    TQLNCustomControl::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  // A press beside the picture finds CROP_NONE, which clears the active handle and starts no drag.
  const uint8_t handle = mCrop->HandleAt(at.x(), at.y());
  const bool changed = handle != mCrop->ActiveHandle();
  mCrop->SetActiveHandle(handle);
  if (handle != CROP_NONE) {
    mDragging = true;
    mPress = event->position();
    // The frame and its aspect are frozen for the whole drag, as crop_drag works from the state at
    // the press.
    mAtPress = mCrop->Frame();
    mAspect = crop_aspect(mAtPress);
  }
  if (changed) mCrop->Invalidate(true, 0, 0);
}

void TCropControl::mouseMoveEvent(QMouseEvent* event) {
  if (!mDragging) return;
  const double scale = mCrop->Layout().scale;
  // Without a layout there is no way to convert the movement, and the division below would fail.
  if (!(scale > 0)) return;
  const QPointF delta = event->position() - mPress;
  // Dividing by the scale turns widget pixels into source pixels: 30 pixels at scale 0.5 move the
  // frame by 60.
  Changed(crop_drag(mCrop->ActiveHandle(), mAtPress, mCrop->SourceWidth(), mCrop->SourceHeight(), mAspect,
                    delta.x() / scale, delta.y() / scale));
}

// The last move has already set the frame, so ending the drag is all that remains.
void TCropControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mDragging = false;
}

// A double click is a press again, never a click of its own.
void TCropControl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Ends a drag that was interrupted and puts back the frame from the press. It can be called by
// both the focus loss and the lost mouse grab; the flag makes the second call do nothing and
// protects a drag that was released normally.
void TCropControl::DropDrag() {
  if (!mDragging) return;
  mDragging = false;
  Changed(mAtPress);
}

void TCropControl::focusInEvent(QFocusEvent* event) {
  TQLNCustomControl::focusInEvent(event);
  mCrop->SetFocused(true);
  mCrop->Invalidate(true, 0, 0);
}

void TCropControl::focusOutEvent(QFocusEvent* event) {
  DropDrag();
  TQLNCustomControl::focusOutEvent(event);
  mCrop->SetFocused(false);
  mCrop->Invalidate(true, 0, 0);
}

bool TCropControl::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse) DropDrag();
  return TQLNCustomControl::event(event);
}

void TCropControl::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Only plus and minus on the keypad step the frame, by one source pixel; the same signs on the
  // main keys go on to the base class.
  const int32_t step = !keypad ? 0 : event->key() == Qt::Key_Plus ? 1 : event->key() == Qt::Key_Minus ? -1 : 0;
  if (step == 0) {
    TQLNCustomControl::keyPressEvent(event);
    return;
  }
  Changed(crop_step(mCrop->ActiveHandle(), mCrop->Frame(), mCrop->SourceWidth(), mCrop->SourceHeight(), step));
}

// ---- the dialog ----

namespace {

// The width holds two 250-pixel panels and three 9-pixel gaps: 500 + 27 = 527.
constexpr int32_t cnCropDialogWidth = 527, cnCropDialogHeight = 342;
constexpr int32_t cnCropHeadingHeight = 30, cnCropBottomHeight = 40, cnCropPanelSide = 250;

QWidget* crop_panel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  panel->setMinimumSize(100, 100);
  panel->resize(cnCropPanelSide, cnCropPanelSide);
  return panel;
}

}  // namespace

// Keeps a reference to the page, which has to outlive the dialog. mElement may be null, so the
// methods that use it test it first.
TFormEditCrop::TFormEditCrop(QWidget* owner, bool hide_crop_size, TEditObjBase& page)
    : QDialog(owner),
      mPage(page),
      mElement(image_of_entry(page.Entry())),
      mRoot(page.Root()),
      mHideCropSize(hide_crop_size) {
  page_dialog_frame(*this, "FormEditCrop");
  resize(cnCropDialogWidth, cnCropDialogHeight);
  setMinimumSize(410, 220);
  mPreviewFont.SetFaceName("Arial");
  mPreviewFont.SetStyle(0);
  mPreviewFont.SetSizePt(10);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mHeading = page_dialog_heading(this, "Image Crop");
  mHeading->setObjectName("QLNHeading1");
  mHeading->setFixedHeight(cnCropHeadingHeight);
  mHeading->SetIcon("..\\menu_snedit1.png");
  column->addWidget(mHeading);

  mBody = new QWidget(this);
  mBody->setObjectName("SpTBXPanel1");
  auto* panels = new QHBoxLayout(mBody);
  panels->setContentsMargins(9, 9, 9, 9);
  panels->setSpacing(9);
  QWidget* panel1 = crop_panel(mBody, "Panel1");
  QWidget* panel2 = crop_panel(mBody, "Panel2");
  panels->addWidget(panel1, 1);
  panels->addWidget(panel2, 1);
  column->addWidget(mBody, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  column->addWidget(line);
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(cnCropBottomHeight);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(8, 7, 8, 8);
  mDoCrop = new QPushButton("Crop", bottom);
  mDoCrop->setObjectName("doCrop");
  mCropSize = new QCheckBox("Set Crop Size", bottom);
  mCropSize->setObjectName("cropSize");
  mDoApply = new QPushButton("Apply", bottom);
  mDoApply->setObjectName("doApply");
  mCancel = new QPushButton("Cancel", bottom);
  mCancel->setObjectName("textCancel");
  buttons->addWidget(mDoCrop);
  buttons->addSpacing(12);
  buttons->addWidget(mCropSize);
  buttons->addStretch(1);
  buttons->addWidget(mDoApply);
  buttons->addWidget(mCancel);
  column->addWidget(bottom);
  for (QPushButton* button : {mDoCrop, mDoApply, mCancel}) {
    button->setAutoDefault(false);
    button->setMinimumWidth(70);
  }
  QObject::connect(mDoCrop, &QPushButton::clicked, this, [this] { CropClicked(); });
  QObject::connect(mDoApply, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  QObject::connect(mCancel, &QPushButton::clicked, this, [this] { reject(); });

  // Made before the crop control, which takes a pointer to it. Its callback reads mCropScene, so
  // that scene has to exist before the first preview is drawn.
  mPreviewScene = std::make_unique<TPageViewScene>(
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  mPreviewControl = new TPageViewControl(panel2, mPreviewScene.get());
  mCropScene = std::make_unique<TCropScene>(mElement, mRoot);
  mCropControl = new TCropControl(panel1, mCropScene.get(), mPreviewScene.get());
  auto* fill = new QVBoxLayout(panel1);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(mCropControl);
}

// Members are destroyed before the QDialog base deletes its child widgets, so without these
// deletes the controls would outlive the scenes they point to.
TFormEditCrop::~TFormEditCrop() {
  // The controls let go of their scenes before the scenes go.
  delete mCropControl;
  delete mPreviewControl;
}

void TFormEditCrop::showEvent(QShowEvent* event) {
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(mBody, gUIColorPanel);
  {
    cToolRootLock lock(mRoot);
    const cBitmap* bitmap = mElement ? mElement->Bitmap() : nullptr;
    // Crop replaces the bitmap itself, so it is offered only with one open and webimg not set.
    // Apply needs neither, as it just stores margins.
    mDoCrop->setVisible(bitmap && bitmap->IsOpened() && !mElement->webimg);
  }
  mCropSize->setVisible(!mHideCropSize);
  // The stored position is used for the first show; a later one keeps the place where the user
  // left the window.
  if (!mPlaced) {
    mPlaced = true;
    rAppCommons& settings = mPage.Host().Settings();
    window_move_onscreen(this, settings.dlg_crop_x, settings.dlg_crop_y);
  }
  QDialog::showEvent(event);
  window_keyboard_on_show(this, mCropControl);
}

// Apply, Crop and Cancel all end by hiding the dialog, so each of them remembers the position.
void TFormEditCrop::hideEvent(QHideEvent* event) {
  rAppCommons& settings = mPage.Host().Settings();
  settings.dlg_crop_x = x();
  settings.dlg_crop_y = y();
  QDialog::hideEvent(event);
}

void TFormEditCrop::keyPressEvent(QKeyEvent* event) {
  // Enter presses only a focused button; Escape cancels.
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

int32_t TFormEditCrop::Message(uint8_t kind, const char* title, const char* text, uint16_t buttons, int32_t width,
                               int32_t height, int32_t default_result) {
  return mPage.Host().Message({.kind = kind,
                               .title = title,
                               .text = text,
                               .buttons = buttons,
                               .width = width,
                               .height = height,
                               .owner_form = this,
                               .default_result = default_result});
}

// Writes the size into the page's valX2 and valY2 where the page has them, and tells whether
// either changed. A hidden or unchecked switch leaves them alone.
bool TFormEditCrop::SetCropSize(int32_t width, int32_t height) {
  if (mHideCropSize || !mCropSize->isChecked()) return false;
  bool changed = false;
  if (TPageValueField* field = mPage.ValueField("valX2")) changed = mPage.SetValueFromNumber(*field, width) || changed;
  // The call stands left of the "||" on purpose: the other way round, a change in the width would
  // skip setting the height.
  if (TPageValueField* field = mPage.ValueField("valY2")) changed = mPage.SetValueFromNumber(*field, height) || changed;
  return changed;
}

// Stores the frame as margins and leaves the bitmap whole, so the cropping can be altered later.
void TFormEditCrop::ApplyClicked() {
  if (!mElement) {
    accept();
    return;
  }
  const rCropFrame& frame = mCropScene->Frame();
  bool changed = false;
  {
    cToolRootLock lock(mRoot);
    const rCropMargins margins = crop_margins_of(frame, mCropScene->SourceWidth(), mCropScene->SourceHeight());
    // Compared before the margins are overwritten, otherwise no change could be seen.
    changed = !(margins == image_margins(*mElement));
    image_set_margins(*mElement, margins);
    if (SetCropSize(frame.x2 - frame.x1, frame.y2 - frame.y1)) changed = true;
    if (changed) mElement->DropCache();
  }
  // Sent after the lock has been released, and once even if both margins and size changed.
  if (changed) mPage.NotifyChanged();
  accept();
}

void TFormEditCrop::CropClicked() {
  if (!mElement) return;
  // A copy, so that the test, the question and the cut all work with the same frame.
  const rCropFrame frame = mCropScene->Frame();
  // The frame covers the whole picture, so a cut would remove nothing.
  if (frame == rCropFrame{0, 0, mCropScene->SourceWidth(), mCropScene->SourceHeight()}) {
    Message(2, "Nothing to Crop", "Select the Cropping area first.", DLG_BIT_OK, 360, 190);
    return;
  }
  if (Message(3, "Crop Image ?",
              "By proceeding, image will be reduced in size to fit just to the cropping area.~(p) Tip: If you wish "
              "to preserve the image, use the Apply button instead.~(p) ~<ct=Green>Do You want to Crop image by "
              "reducing its size ?~>",
              DLG_BIT_YES | DLG_BIT_NO, 430, 280, DLG_RESULT_NO) != DLG_RESULT_YES)
    return;
  bool cropped = false;
  {
    cToolRootLock lock(mRoot);
    const int32_t width = frame.x2 - frame.x1, height = frame.y2 - frame.y1;
    cBitmap* bitmap = mElement->Bitmap();
    // An edge dragged shut or overlapping margins can leave a frame without area. The picture is
    // then removed and the size fields are not touched.
    if (width <= 0 || height <= 0) {
      // Nothing of the picture is left.
      mElement->DropBitmap();
      cropped = true;
    } else if (bitmap && bitmap->IsOpened()) {
      // cut owns the clone until SetBitmap accepts it, and release then gives up that ownership.
      // If the clone is not open or is refused, rBitmapRelease disposes of it and cropped stays
      // false.
      std::unique_ptr<cBitmap, rBitmapRelease> cut(bitmap->Clone(width, height, bm_crop, frame.x1, frame.y1, width, height));
      if (cut && cut->IsOpened() && mElement->SetBitmap(cut.get())) {
        cut.release();
        SetCropSize(width, height);
        mElement->DropCache();
        cropped = true;
      }
    }
  }
  // Also reached when no bitmap is open. The dialog stays open, so the user can try another frame
  // or use Apply.
  if (!cropped) {
    Message(1, "Can't do", "Cropping operation didn't finished. ", DLG_BIT_OK, 400, 190);
    return;
  }
  mPage.NotifyChanged();
  accept();
}

// Shows the element as the current frame would crop it. The margins are passed to DrawCropPreview
// as arguments, so nothing is stored in the element while the user drags.
void TFormEditCrop::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mElement) return;
  cToolRootLock lock(mRoot);
  const rCropFrame& frame = mCropScene->Frame();
  const double ew = mElement->Width(), eh = mElement->Height();
  const rCropDistortion ratio = crop_distortion(frame, ew, eh);
  rs.SetFont(&mPreviewFont);
  rs.SetTextColor(0xFF000000u);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  draw_caption_within(rs,
                      "Image distortion ratio = (x) " + float_to_text(2, 0, 0, ratio.x) + " : (y) " +
                          float_to_text(2, 0, 0, ratio.y),
                      width, height - 17.5);
  // The clip path once, fitted to the box at (0, 0).
  if (!mClipBuilt) {
    // Set before the path is built, so that an element without a clip is not looked up again on
    // each redraw.
    mClipBuilt = true;
    const rObjRefByName* clip = mElement->Clip();
    mClipPath = image_fitted_clip(clip ? path_of_entry(clip->Target()) : nullptr, 0, 0, ew, eh);
  }
  // Fitted to the element's box and not to the source picture, so the preview has the proportions
  // the element is drawn with. The viewport then maps the box's own units onto that place.
  const rCropLayout layout = crop_layout(width, height, ew, eh);
  if (!(layout.scale > 0)) return;
  rs.SetViewport(ASPECT_STRETCH, 0, 0, ew, eh, layout.left, layout.top, layout.left + layout.Width(ew),
                 layout.top + layout.Width(eh));
  // Turned back into margins by the source size, the same way ApplyClicked does it, so the preview
  // matches what Apply will store.
  const rCropMargins margins = crop_margins_of(frame, mCropScene->SourceWidth(), mCropScene->SourceHeight());
  mElement->DrawCropPreview(&rs, mRoot, margins.left, margins.top, margins.right, margins.bottom, mClipPath.get(), 0,
                            0, -mElement->X(), -mElement->Y());
  // Undoes the viewport, so that whatever is drawn next starts in plain widget coordinates.
  rs.ResetWorldMatrix(true);
  rs.ResetTransformations(true);
}
