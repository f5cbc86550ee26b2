// Hit testing by drawing. A drawing operation given a cHitTest paints as usual and also
// records the anti-aliased coverage of what it painted into the hit test's 8-bit mask, in
// device pixels; afterwards the caller asks whether a mouse position lies on anything
// recorded, within a tolerance. The same record carries a drag: the start point and the
// offsets in object space, so a control can test on mouse-down, follow the mouse and move
// the object by the accumulated offset at the next redraw.
//
//   hit.Clear();                               // before the objects are drawn again
//   ... draw the object with &hit ...
//   if (hit.Begin(mouse_x, mouse_y, &t)) ...   // mouse-down on the object
//   hit.DragTo(mouse_x, mouse_y, &t);          // follow the mouse
//   hit.End(true);                             // commit: OffsetX/Y keep the move
//
// Coordinates: the drawing context may shift the drawing by an origin (drawing coordinate
// = device pixel - origin); HitAt takes drawing coordinates.
#pragma once

#include <cstdint>

#include "framework/core/zef_base.h"
#include "framework/core/zef_base_text.h"

class cTransformations;

// A growable 8-bit coverage buffer over a rectangle of device pixels (x1, y1)-(x2, y2), x2
// and y2 exclusive. It only grows, to the union of the rectangles it is asked to cover,
// keeping what it holds; rGray8Pixels (zef_pixel_access.h) renders into it with AGG.
//
// Its storage outlives Clear: a canvas records every object anew for each picture it draws,
// mostly at the sizes of the last one, and a mask that fits in what it had neither allocates
// nor touches fresh pages (a growth fitting there moves the rows in place). Storage more than
// four times what the mask held when cleared is given back then.
class rCoverageMask {
public:
  rCoverageMask() = default;
  ~rCoverageMask();
  rCoverageMask(const rCoverageMask&) = delete;
  rCoverageMask& operator=(const rCoverageMask&) = delete;

  // Covers the rectangle too. A fresh mask takes the rectangle and is filled with fill;
  // otherwise it takes the union, the old coverage stays in place and the new parts are
  // 0. False, changing nothing, for an empty rectangle (x1 >= x2 or y1 >= y2) or one
  // whose size the renderer cannot address; false with the mask invalid when the memory
  // cannot be had.
  bool Grow(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t fill);
  // Lays the next fresh mask's storage over this rectangle as well (it is cleared with the
  // mask), so that growing within it later moves nothing: a drawing whose parts record one
  // after the other (a line, then its arrowheads) sizes it for all of them first. It
  // changes no coverage and no rectangle; ignored unless the mask is fresh.
  void Reserve(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Fresh and invalid again; the storage stays for the next Grow unless it is more than
  // four times the mask's size.
  void Clear();
  // Fresh and invalid again, the storage freed.
  void Release();

  bool IsValid() const { return mValid; }
  bool IsFresh() const { return mFresh; }
  int32_t X1() const { return mX1; }
  int32_t Y1() const { return mY1; }
  int32_t X2() const { return mX2; }
  int32_t Y2() const { return mY2; }
  int32_t Width() const { return mX2 - mX1; }
  int32_t Height() const { return mY2 - mY1; }
  // Bytes from one row to the next.
  int32_t Pitch() const { return mPitch; }
  // The byte of device pixel (X1, Y1); null while invalid.
  uint8_t* Pixels() const { return mValid ? mStorage + mOffset : nullptr; }

private:
  // Moves the coverage of (mX1, mY1)-(mX2, mY2) to its place in the larger rectangle,
  // within the storage, and clears the rest of it.
  void MoveInPlace(int32_t nx1, int32_t ny1, int64_t width, int64_t height);

  uint8_t* mStorage = nullptr;
  int64_t mCapacity = 0;  // bytes of mStorage
  int32_t mPitch = 0;
  int32_t mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
  // The rectangle the storage lays out (it holds the mask's; all of it outside the mask is
  // 0), and the mask's first byte in it.
  int32_t mLaidX1 = 0, mLaidY1 = 0, mLaidX2 = 0, mLaidY2 = 0;
  int64_t mOffset = 0;
  // What Reserve asked for, until the next fresh Grow.
  int32_t mRoomX1 = 0, mRoomY1 = 0, mRoomX2 = 0, mRoomY2 = 0;
  bool mRoom = false;
  bool mFresh = true;
  bool mValid = false;
};

class cHitTest : public cBase {
  ZEF_KIND(cHitTest, cBase)

public:
  cHitTest() = default;
  cHitTest(const cHitTest&) = delete;
  cHitTest& operator=(const cHitTest&) = delete;

  // Forgets every recording (mask, recorded box, origin); the mask's storage stays for the
  // next ones. The drag and its accumulated offset stay.
  void Clear();

  // Distances around a point within which coverage still counts. Values below 0, and
  // values that are not numbers, become 0; they are kept with their rounded integers.
  void SetTolerance(double tx, double ty);
  double ToleranceX() const { return mTolX; }
  double ToleranceY() const { return mTolY; }
  // When set, a shape drawn without a fill records its interior as well as its stroke.
  void SetHitInterior(bool on) { mHitInterior = on; }
  bool HitInterior() const { return mHitInterior; }
  // When set, one-pixel lines (hairlines) record the area of what they outline (a stroke
  // band at the pen's own width) instead of the lines drawn.
  void SetRecordAreas(bool on) { mRecordAreas = on; }
  bool RecordAreas() const { return mRecordAreas; }
  // When set (the default), what is recorded is cut to the drawing context's clip region.
  void SetClipWithLayer(bool on) { mClipWithLayer = on; }
  bool ClipWithLayer() const { return mClipWithLayer; }

  // The coverage recorded at the point (drawing coordinates), 0 for none: the point,
  // rounded to whole pixels (halves to even), must lie inside the recorded box (both ends
  // included); then the pixels within the tolerance around it are searched row by row,
  // left to right, and the first covered one answers.
  uint8_t HitAtF(double x, double y) const;
  uint8_t HitAt(int32_t x, int32_t y) const { return HitAtF(x, y); }

  // Mouse-down: maps the point into object space through every entry of transformations
  // (when given) as the start of a drag, and answers HitAtF at the point itself; a hit
  // makes the hit test active.
  uint8_t BeginF(const cTransformations* transformations, double x, double y);
  uint8_t Begin(int32_t x, int32_t y, const cTransformations* transformations) {
    return BeginF(transformations, x, y);
  }
  // Maps the point as BeginF does; the drag delta becomes its distance from the start
  // point. It works with or without an active Begin.
  void DragToF(const cTransformations* transformations, double x, double y);
  void DragTo(int32_t x, int32_t y, const cTransformations* transformations) { DragToF(transformations, x, y); }
  // Ends the drag: with commit, the delta joins the accumulated offset; the delta becomes 0.
  void End(bool commit);
  bool IsActive() const { return mActive; }
  // The accumulated offset plus the current drag delta.
  double OffsetX() const { return mOffsetX + mDx; }
  double OffsetY() const { return mOffsetY + mDy; }

  // ---- what the drawing pipeline uses ----

  // Makes room for a shape with the device box (x1, y1)-(x2, y2): the box minus the origin
  // joins the recorded box, and the mask grows (new pixels fill) over the box cut to the
  // device clip box. False, changing nothing, for an empty box, one entirely outside the
  // clip box, or a mask that cannot grow.
  bool RecordBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t fill, const rRectI& device_clip,
                 int32_t origin_x, int32_t origin_y);
  // Tells a fresh mask that a later RecordBox of this recording may bring the device box
  // (x1, y1)-(x2, y2): its part in the device clip box is laid out with the mask's storage
  // (rCoverageMask::Reserve). Records nothing.
  void ReserveBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const rRectI& device_clip);
  // Sets to 0 every mask pixel that lies on the clip mask (width x height device pixels
  // from (0, 0), rows pitch bytes apart) where that holds 0.
  void ClipToLayer(const uint8_t* clip, int32_t width, int32_t height, int32_t pitch);
  // The mask's device rectangle, and the mask itself to render into.
  int32_t MaskX() const { return mMask.X1(); }
  int32_t MaskY() const { return mMask.Y1(); }
  int32_t MaskWidth() const { return mMask.Width(); }
  int32_t MaskHeight() const { return mMask.Height(); }
  rCoverageMask& MaskPixels() { return mMask; }

  // The recorded box in drawing coordinates and the origin of the last recording.
  bool IsEmpty() const { return mEmpty; }
  const rRectI& RecordedBox() const { return mBox; }
  int32_t OriginX() const { return mOriginX; }
  int32_t OriginY() const { return mOriginY; }

private:
  void MapPoint(const cTransformations* transformations, double& x, double& y) const;

  double mTolX = 0, mTolY = 0;
  int32_t mTolXi = 0, mTolYi = 0;
  uint8_t mThreshold = 1;
  bool mActive = false;
  bool mHitInterior = false;
  bool mRecordAreas = false;
  bool mClipWithLayer = true;
  double mStartX = 0, mStartY = 0;
  double mDx = 0, mDy = 0;
  double mOffsetX = 0, mOffsetY = 0;
  rCoverageMask mMask;
  rRectI mBox{};
  int32_t mOriginX = 0, mOriginY = 0;
  bool mEmpty = true;
};
