// What a drawing needs of a gradient it paints with in place of a plain colour: the colour
// button that shows it, and the shapes, lines and texts of the attribute records. The
// gradient record of the element model (a folder above this one) implements it; the
// holders only copy, fill, stroke or write with, and free what they are given.
//
//   tGradientFillPtr copy(source.Clone());  // the button keeps a copy of its own
//   copy->SetFill(surface);                  // the next shape is filled with the gradient
//   surface.RoundedRectangleR(nullptr, 4, 4, 60, 36, 12);
//   copy->Unset(surface);                    // the fill no longer refers to the gradient
//   copy.reset();                            // FreeParts, then the object is deleted
//
//   if (gradient && gradient->InUse()) gradient->SetTextFill(surface); else surface.SetTextColor(c);
#pragma once

#include <memory>

class cRendererSurface;

class cGradientFill {
public:
  cGradientFill() = default;
  cGradientFill(const cGradientFill&) = delete;
  cGradientFill& operator=(const cGradientFill&) = delete;
  // Must be safe whether or not FreeParts ran before.
  virtual ~cGradientFill() = default;

  // A new gradient equal to this one, owned by the caller (hold it in a tGradientFillPtr):
  // the stops and geometry are copied, renderer objects are not, so the copy lives on
  // after the original is gone. Implementations may answer their own type (covariant).
  virtual cGradientFill* Clone() const = 0;
  // Frees what the gradient owns (stops, renderer objects); it is then only disposed of.
  // Calling it twice does nothing more.
  virtual void FreeParts() = 0;
  // Fits the gradient to the next shape drawn on the surface and makes it the surface's
  // fill. The gradient must outlive that shape.
  virtual void SetFill(cRendererSurface& surface) = 0;
  // Whether its owner paints with it instead of the plain colour of the same setting (the
  // record's used flag); a gradient without such a flag always is.
  virtual bool InUse() const { return true; }
  // Its lightest colour (a stop's, its alpha over white): what a caption drawn over the
  // gradient must stand out from at the worst. White when the gradient cannot say.
  virtual uint32_t LightestColor() const { return 0xFFFFFFFFu; }
  // The pen of the next line or outline; the text fill of the next text, spanning each
  // drawn run, or fitted to the box so that one gradient runs over a whole text block.
  // Each answers false, leaving the surface alone, when there is nothing to paint with.
  virtual bool SetPen(cRendererSurface&) { return false; }
  virtual bool SetTextFill(cRendererSurface&) { return false; }
  virtual bool SetTextFillInBox(cRendererSurface&, double, double, double, double) { return false; }
  // Restores the surface after the shape, line or text: its fill is solid again, pen and
  // text mode are as before, and nothing refers to the gradient, which may then be freed.
  virtual void Unset(cRendererSurface& surface) = 0;
};

// Disposes of a gradient the way its holder must: FreeParts, then delete.
struct rGradientFillRelease {
  void operator()(cGradientFill* gradient) const {
    if (!gradient) return;
    gradient->FreeParts();
    delete gradient;
  }
};
using tGradientFillPtr = std::unique_ptr<cGradientFill, rGradientFillRelease>;
