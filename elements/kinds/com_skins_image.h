// The image element (draw entries of kind 7): a bitmap drawn into a rectangle of the
// document, whole or cropped by pixel margins, optionally clipped to the outline of a path
// element fitted to the rectangle, turned about the rectangle's centre and framed with the
// current pen. The bitmap comes from the tool file's container (named by key, "img:3") or
// from a web address, fetched by the web image loader once the designer allows downloads.
//
//   ~{draw_image <entry;x=10;y=10;width=100;height=80;cx1=4;discrd=no;isprem=yes;border=no;
//                 dowimg=yes;webimg=no;link="img:1";href="photo.png">}
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cBitmap;
class cPath;
class rObjPath;
class cRendererSurface;
class TURLImageTimer;
struct rTCToken;

// An image's box: the rectangle it is drawn into and the angle it is turned by about its
// centre. Every number, the angle's too, is read as a position.
inline constexpr rPlaceKey cnImageKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE76", "PE77"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE78", "PE79"},
    {PLACE_WIDTH, "width", VALUE_USE_POSITION, "PE80", "PE81"},
    {PLACE_HEIGHT, "height", VALUE_USE_POSITION, "PE82", "PE83"},
    {PLACE_ANGLE, "angle", VALUE_USE_POSITION, "PE84", "PE85"},
};

class rObjImage : public rElementRoutines {
public:
  // What a web loader hands its bitmaps to: true when the callee keeps the bitmap.
  using tArrived = std::function<bool(cBitmap* bitmap, const void* loader)>;

  rObjImage();
  ~rObjImage() override;

  double X() { return box.Get(PLACE_X); }
  double Y() { return box.Get(PLACE_Y); }
  double Width() { return box.Get(PLACE_WIDTH); }
  double Height() { return box.Get(PLACE_HEIGHT); }
  double Angle() { return box.Get(PLACE_ANGLE); }

  // Takes an opened bitmap (the old one released), stamps it with the next serial of the
  // program and clears the crop margins; false for null or a bitmap that is not opened.
  bool SetBitmap(cBitmap* bitmap);
  void DropBitmap();
  cBitmap* Bitmap() const { return mBitmap; }
  // Clips to the path element of that name in the list, which must hold a command; false,
  // with no clip, otherwise.
  bool SetClip(std::string_view name, const cDrawEntries* list);
  // Drops the fitted clip path, so that the next drawing fits it again.
  void DropCache();
  // DropCache when the entry is the path element this image clips to.
  void ClipChanged(const rDrawEntry* entry);
  // The fitted clip path: the clip element's outline scaled and moved so that its box
  // fills the image rectangle; kept until DropCache (dropped first with rebuild).
  cPath* BuildClipPath(bool rebuild);
  const rObjRefByName* Clip() const { return mClip.get(); }
  // The designer's web link: a new loader of the address (repeating every interval
  // seconds with refresh) that hands its bitmaps to arrived; the address becomes the link.
  void SetWebLink(std::string_view address, bool refresh, tArrived arrived, int32_t interval);
  const TURLImageTimer* Loader() const { return mLoader.get(); }

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Images are read by the tree reader itself (image_read_properties): false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // The designer's drag preview: the bitmap only, clipped to the given path when the image
  // has a clip, else into the rectangle with the deltas; anti-aliasing off meanwhile.
  void DrawPreview(cRendererSurface* surface, rSkinObject* root, cPath* path, double dw, double dh, double dx,
                   double dy);
  // The crop preview: the same with the given margins, the bilinear filter set first and
  // anti-aliasing untouched.
  void DrawCropPreview(cRendererSurface* surface, rSkinObject* root, int32_t crop_x1, int32_t crop_y1,
                       int32_t crop_x2, int32_t crop_y2, cPath* path, double dw, double dh, double dx, double dy);
  // Takes a bitmap from its own current loader (a replaced loader's is refused).
  bool AcceptBitmap(cBitmap* bitmap, const void* loader) override;
  // Stops and drops the loader and the bitmap; then, for a web image whose downloads are
  // allowed by the element and by the root, fetches the address once (mode 0) or with the
  // element's refresh (mode 1).
  void StartLoading(int32_t mode, rSkinObject* root) override;
  bool IsLinked(rSkinObject* root) override;
  int32_t ImageCount() const override;
  cBitmap* ImageAt(int32_t index) const override;
  bool LoadImages(cXFile* file) override;
  bool TakeImages(cImageList* images) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;

  rPlaceBox box{cnImageKeys};
  int32_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;  // crop margins in bitmap pixels
  uint8_t discrd = 0;
  uint8_t isprem = 1;
  uint8_t border = 0;
  uint8_t dowimg = 1;
  uint8_t webimg = 0;
  uint8_t dorefr = 0;
  // A container image's link text while read ("img:" and the key), its source text once
  // loaded; a web image's address.
  std::string link;
  std::string href;
  int32_t refr = 0;  // seconds between reloads
  uint8_t alternative = 0;  // read from an entry named "clock_image"

private:
  bool HasCrop() const { return cx1 > 0 || cy1 > 0 || cx2 > 0 || cy2 > 0; }
  void DrawInto(cRendererSurface& surface, cPath* path, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double left,
                double top, double w, double h, cHitTest* hit);
  void FreeLoader();
  void Take(cBitmap* bitmap);

  std::unique_ptr<rObjRefByName> mClip;
  std::unique_ptr<cPath> mClipPath;
  cBitmap* mBitmap = nullptr;  // owned: released
  std::unique_ptr<TURLImageTimer> mLoader;
};

// The image element of an entry of kind 7, else null.
rObjImage* image_of_entry(const rDrawEntry* entry);

// A clip path as an image fits it: the path element's outline moved and scaled so that its
// box fills (x, y, width, height); an outline without width or height collapses onto the
// box's edge instead of being scaled by an infinite factor. Null without an element.
std::unique_ptr<cPath> image_fitted_clip(rObjPath* element, double x, double y, double width, double height);

// Reads the properties of an entry ~{draw_image ...}: the box's tags (cnImageKeys) for a
// failing text or number setter, "PE86" without all four of x, y, width and height. A failing clip is
// passed over. An entry named "clock_image" marks the alternative image.
void image_read_properties(rObjImage& image, const rDrawEntry& entry, const rTCToken* token, rSkinObject* root,
                           cDrawEntries* list);
