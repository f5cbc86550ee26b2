// What the colour button needs of a gradient it shows in place of its colour. The gradient
// record of the element model (a folder above this one) implements it; the button only
// copies, fills with, and frees what it is given.
//
//   tGradientFillPtr copy(source.Clone());  // the button keeps a copy of its own
//   copy->SetFill(surface);                  // the next shape is filled with the gradient
//   surface.RoundedRectangleR(nullptr, 4, 4, 60, 36, 12);
//   copy->Unset(surface);                    // the fill no longer refers to the gradient
//   copy.reset();                            // FreeParts, then the object is deleted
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
  // Restores the surface after the shape: its fill is solid again and no longer refers to
  // the gradient, which may then be freed.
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
