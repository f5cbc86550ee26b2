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
// keeping what it holds; rCoverageFormat (zef_coverage_pixels.h) renders into it with AGG.
//
// It keeps, for every row, the columns drawing has written, and only those hold bytes: a
// mask is laid out without being cleared, a writer zeroes only the gap between what a row
// held and a new span, and stores a span into bytes no drawing reached without reading them.
// Most recordings cover a small part of their box (a line across it, a ring, the corners
// outside an ellipse), and even a filled box's rows come to the writer once each. Row()
// answers a row with its written columns; the bytes outside them read as 0. Pixels() writes
// every byte first, for readers and writers that take the bytes as they are.
//
// Its storage outlives Clear: a canvas records every object anew for each picture it draws,
// mostly at the sizes of the last one, and a mask that fits in what it had neither allocates
// nor touches fresh pages (a growth fitting there moves the rows in place). Storage more than
// four times what the mask held when cleared is given back then.
class rCoverageMask {
public:
  // The columns of a row that hold what was drawn, x1 to x2 (exclusive), counted in the
  // storage's row; none when x1 >= x2.
  struct rWritten {
    int32_t x1, x2;
  };
  // What a writer that keeps the written columns works on: the mask's byte (X1, Y1), rows
  // Pitch() apart, and the written columns of its first row, those of row y at written[y];
  // the mask's column x is the storage's x + column.
  struct rWriter {
    uint8_t* pixels;
    rWritten* written;
    int32_t column;
  };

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
  // Lays the next fresh mask's storage over this rectangle as well, so that growing within
  // it later moves nothing: a drawing whose parts record one after the other (a line, then
  // its arrowheads) sizes it for all of them first. It changes no coverage and no
  // rectangle; ignored unless the mask is fresh.
  void Reserve(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Fresh and invalid again; the storage stays for the next Grow unless it is more than
  // four times the mask's size.
  void Clear();
  // Fresh and invalid again, the storage freed.
  void Release();
  // With whole set, every byte is zeroed as the mask is laid out or grown, so that every
  // span blends onto bytes that are there: the plain buffer's way, kept for comparing the
  // two. Off by default.
  void SetWhole(bool whole) { mWholeAlways = whole; }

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
  // The byte of device pixel (X1, Y1), every byte of the mask written (those no drawing
  // reached are zeroed now, once); null while invalid.
  uint8_t* Pixels();
  // Row y (0 to Height() - 1) of a valid mask, its byte of column 0, and the columns drawing
  // wrote, x1 to x2 (exclusive, none when x1 >= x2): the bytes outside them read as 0.
  const uint8_t* Row(int32_t y, int32_t& x1, int32_t& x2) const {
    const rWritten w = mWritten[int64_t(y) + mY1 - mLaidY1];
    const int32_t column = mX1 - mLaidX1;
    x1 = w.x1 - column;
    x2 = w.x2 - column;
    return mStorage + mOffset + int64_t(y) * mPitch;
  }
  // For a writer that keeps the written columns (rCoverageFormat); the mask must be valid.
  rWriter Writer() { return rWriter{mStorage + mOffset, mWritten + (int64_t(mY1) - mLaidY1), mX1 - mLaidX1}; }

private:
  // Moves the written columns of (mX1, mY1)-(mX2, mY2) to their place in the larger
  // rectangle, within the storage laid out for the mask alone.
  void MoveInPlace(int32_t nx1, int32_t ny1, int64_t width, int64_t height);
  // At least rows entries in mWritten, what it held kept when keep is set; false when the
  // memory cannot be had.
  bool WrittenRows(int64_t rows, bool keep);
  // Zeroes what no drawing wrote in the mask's rows and marks them written whole.
  void WriteWhole();
  // The mask's rectangle within the laid-out storage (mPitch and mLaid* set), its rows not
  // yet written whole.
  void Place(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  uint8_t* mStorage = nullptr;
  int64_t mCapacity = 0;  // bytes of mStorage
  int32_t mPitch = 0;
  int32_t mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
  // The rectangle the storage lays out (it holds the mask's; no column outside the mask is
  // written), and the mask's first byte in it.
  int32_t mLaidX1 = 0, mLaidY1 = 0, mLaidX2 = 0, mLaidY2 = 0;
  int64_t mOffset = 0;
  // The written columns of every row of the laid-out rectangle.
  rWritten* mWritten = nullptr;
  int64_t mWrittenCapacity = 0;  // entries of mWritten
  // Every row of the mask is written whole.
  bool mWhole = false;
  bool mWholeAlways = false;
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
