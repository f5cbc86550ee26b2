// The gradient element (draw entries of kind 37): a named gradient definition of a display
// list. The pen-gradient and fill-gradient commands name it, and the shapes drawn after
// them are stroked or filled with its gradient. Where the drawing walk meets the element it
// fixes the gradient's reference box (when it has one); it paints nothing itself. A bitmap
// gradient's bitmap is kept in the tool file's container under a key, as an image
// element's is.
//
//   ~[gradient <gbox=yes;x=10;y=10;dx=80;dy=40;animate=no;name="sky";kind=LINEAR_X;...;refn=0>]
//     ~{color_stop <offs=0.500000;color=[255,0,0,255]>}
//   ~]
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cRendererSurface;
struct rTCToken;

// A gradient's box: the reference box its gradient is fitted to while gbox is set. Every
// number is read as a position.
inline constexpr rPlaceKey cnGradientKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE1b", "PE2b"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE3b", "PE4b"},
    {PLACE_WIDTH, "dx", VALUE_USE_POSITION, "PE5b", "PE6b"},
    {PLACE_HEIGHT, "dy", VALUE_USE_POSITION, "PE7b", "PE8b"},
};

class rObjGradient : public rElementRoutines {
public:
  // A gradient with the defaults, no box, not animated.
  rObjGradient();
  ~rObjGradient() override;

  double X() { return box.Get(PLACE_X); }
  double Y() { return box.Get(PLACE_Y); }
  double DX() { return box.Get(PLACE_WIDTH); }
  double DY() { return box.Get(PLACE_HEIGHT); }

  // The element's own properties, then the gradient's block (its link key set to the
  // entry's container key first); nothing without a gradient.
  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // The tree reader reads the block itself: false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  // With gbox: fixes the renderer gradient's reference box to (x, y)-(x + dx, y + dy), or
  // switches it off when all four read 0.
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  // The designer's drag preview: as Draw with the box moved and resized.
  void ApplyBoxMoved(cRendererSurface* surface, double dx, double dy, double dw, double dh);
  // 1 while the gradient holds a bitmap; that bitmap (not owned), whatever the index.
  int32_t ImageCount() const override;
  cBitmap* ImageAt(int32_t index) const override;
  // The bitmap of the gradient's link key, from an opened container or a list of decoded
  // images: true at once without either or without a key above 0; false when the key has
  // no bitmap.
  bool LoadImages(cXFile* file) override;
  bool TakeImages(cImageList* images) override;
  // Animated, in a group of role ALARM.
  bool FollowsAlarm(rSkinObject* root, cDrawEntries* list) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

  rGradient* Gradient() const { return gradient.get(); }

  std::unique_ptr<rGradient> gradient;
  rPlaceBox box{cnGradientKeys};
  uint8_t gbox = 0;     // the box is the gradient's reference box
  uint8_t animate = 0;  // follows the alarm state of an ALARM group

private:
  void ApplyBox(double x, double y, double width, double height);
};

// The gradient element of an entry of kind 37; null for any other entry.
rObjGradient* gradient_of_entry(const rDrawEntry* entry);

// Reads a gradient structure at the cursor into the element: the block ("PE114" when it
// cannot be read), then animate, gbox and the box values (cnGradientKeys' tags). The cursor is
// left on the block's close.
void gradient_read_structure(rObjGradient& element, const rTCToken*& cursor, rSkinObject* root,
                             const cDrawEntries* list);
