// The SVG element (draw entries of kind 8): a vector image held as SVG text, drawn scaled
// into a rectangle and turned about its centre, or placed at a point through the matrix of
// a named matrix element. The text is stored zlib-compressed as a data chunk of the tool
// file's container and named from the document by key; instead of an image of its own an
// element may use the image of a resource (an SVG element of the root's resource list), so
// that many elements share one image.
//
//   ~[draw_svg <entry;x=10;y=10;width=64;height=0;angle=0;usetransf=no;link="svg:2">]
//     ~{animation@anCX <used=yes;kind=LINEAR;minv=0.000000;maxv=40.000000;...>}
//   ~]
//
// Older documents carry the element as an entry ~{draw_svg ...}, which the tree reader
// reads itself (svg_entry_read_properties); nothing writes that form.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_placebox.h"

class cAnimation;
class cImageSVG;
class cRendererSurface;
struct rAffineMatrix;
struct rTCToken;

// The most bytes the SVG text of one element may inflate to: a block that would grow
// beyond it is refused like one that does not inflate.
inline constexpr int64_t cnSvgTextLimit = int64_t(32) << 20;

// The slot names of the element's animations, in the order they are written, and the
// fields of the box each drives: x, y, angle, width and height.
inline constexpr std::array<std::string_view, 5> cnSvgAnimationSlots = {"anCX", "anCY", "anAn", "anDX", "anDY"};
inline constexpr std::array<ePlace, 5> cnSvgAnimationFields = {PLACE_X, PLACE_Y, PLACE_ANGLE, PLACE_WIDTH,
                                                                PLACE_HEIGHT};
// The index of a slot name (exact case, as written), -1 for any other.
int32_t svg_animation_slot(std::string_view name);

// An SVG picture's box: the rectangle it is drawn into (or its point, placed by a matrix)
// and the angle it is turned by about its centre. Every number is read as a position.
inline constexpr rPlaceKey cnSvgKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "PE76s", "PE77s"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "PE78s", "PE79s"},
    {PLACE_WIDTH, "width", VALUE_USE_POSITION, "PE80s", "PE81s"},
    {PLACE_HEIGHT, "height", VALUE_USE_POSITION, "PE82s", "PE83s"},
    {PLACE_ANGLE, "angle", VALUE_USE_POSITION, "PE84s", "PE85s"},
};

class rObjSVG : public rElementRoutines {
public:
  rObjSVG();
  ~rObjSVG() override;

  double X() { return box.Get(PLACE_X); }
  double Y() { return box.Get(PLACE_Y); }
  double Width() { return box.Get(PLACE_WIDTH); }
  double Height() { return box.Get(PLACE_HEIGHT); }
  double Angle() { return box.Get(PLACE_ANGLE); }

  // The matrix element that places the image while usetransf is set: an empty name leaves
  // none (true); a name that finds no matrix element leaves none and answers false.
  bool SetTransform(std::string_view name, const cDrawEntries* list);
  // The image of an SVG element of the root's resource list (ListById '0'): an empty name,
  // or a root without that list, leaves none (true). The resource must not itself use a
  // resource; on success the element's own image and data are dropped.
  bool SetResource(std::string_view name, rSkinObject* root);
  // The image drawn: the resource's while one is used, else the element's own; null when
  // there is none.
  cImageSVG* Image() const;
  // A digit position: draws the image of the glyph entry (an SVG element that uses no
  // resource itself) in its own rectangle. The entry is not owned: once entries were freed
  // or moved the reference keeps only the glyph's name, until the next call.
  bool UseResourceEntry(rDrawEntry* resource) override;
  // The designer's load: the image (opened, else the call fails) and its text, compressed
  // here at level 9 with compress or taken as compressed without. What fails keeps the
  // former image and data; a block not taken is freed.
  bool SetImage(std::unique_ptr<cImageSVG> image, void* data, bool compress, int32_t size);

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // Reads the structure ~[draw_svg ...] at the cursor (no class): its properties, then the
  // animation entries of its body; the cursor ends on the structure's close (null when the
  // tokens ran out). False for any other token.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void Draw(cRendererSurface* surface, rSkinObject* root) override;
  void DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) override;
  // The designer's drag preview: the image only, sized with the deltas, in translucent blue.
  void DrawPreview(cRendererSurface* surface, rSkinObject* root, double dw, double dh, double dx, double dy);
  int32_t DataCount() const override;
  bool DataAt(int32_t index, const void*& data, int64_t& size) const override;
  // The compressed text of the link key, from a container open for reading, inflated
  // within cnSvgTextLimit and parsed: the element then keeps both. Any failing step answers
  // false and leaves the element as it was; true at once without a container or key.
  bool LoadData(cXFile* file) override;
  // The same from a list of blocks, whose item gives up its block when it is taken.
  bool TakeData(cImageList* blocks) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;
  void RebindTransform(rDrawEntry* matrix) override;

  const void* Data() const { return mData; }
  int32_t DataSize() const { return mDataSize; }
  const rObjRefByName* Transform() const { return mTransform.get(); }
  const rObjRefByName* Resource() const { return mResource.get(); }
  // The animation of a slot (cnSvgAnimationSlots), null when there is none.
  cAnimation* Animation(int32_t slot) const;
  // Replaces the animation of a slot (null removes it).
  void SetAnimation(int32_t slot, std::unique_ptr<cAnimation> animation);

  rPlaceBox box{cnSvgKeys};
  uint8_t use_resource = 0;
  uint8_t usetransf = 0;
  mutable int32_t link_key = 0;  // the stored text's key; set from the entry's when written

private:
  // Inflates and parses a compressed text; on success the element keeps both (the block
  // becomes its own), else it keeps what it had and the block stays the caller's.
  bool TakeCompressed(void* block, int32_t size);
  void DropData();
  // Unresolves a resource given as an entry once entries were freed or moved since.
  void ForgetStaleResource() const;

  std::unique_ptr<cImageSVG> mImage;
  std::unique_ptr<rObjRefByName> mTransform;
  std::unique_ptr<rObjRefByName> mResource;
  uint8_t mResourceGiven = 0;  // the resource came from UseResourceEntry
  uint64_t mResourceAt = 0;    // draw_entries_changes() then
  void* mData = nullptr;  // owned, mem_alloc
  int32_t mDataSize = 0;
  // The animations of x, y, angle, width and height, in slot order.
  std::array<std::unique_ptr<cAnimation>, 5> mAnimations;
};

// The SVG element of an entry of kind 8, else null.
rObjSVG* svg_of_entry(const rDrawEntry* entry);

// The matrix that draws a picture turned by the angle (degrees) about the centre of its own
// box and then sized to width x height, as the surface's SVGSizeMatrix sizes it (a shape or
// magnifier tool's picture with an angle, stretched over a box); false, with no matrix,
// when the picture cannot be sized.
bool svg_turned_size_matrix(cRendererSurface& surface, cImageSVG* image, double angle, double width, double height,
                            rAffineMatrix& matrix);

// Reads the properties of the older entry form ~{draw_svg ...}: the box's tags (cnSvgKeys)
// for a failing text or number setter; transform "PE85s2" when it is no text and "PE85s1"
// when it names no matrix; usetransf "PE85s3" when it is no switch; link "PE85s4" when it
// is no text.
void svg_entry_read_properties(rObjSVG& svg, rDrawEntry& entry, const rTCToken* token, rSkinObject* root,
                               cDrawEntries* list);
