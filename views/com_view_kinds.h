// The views of the other tools, each taking a root of its kind only (a refused root leaves
// the view without one): the text tool (TOOL_TEXT, a type tool of subtype Text), the
// magnifier (TOOL_MAGNIF), the shape tool (TOOL_SHAPE, subtype Shape) and the
// single-element tools (TOOL_LINE, TOOL_ELL, TOOL_RECT: any type tool, laid out for
// subtypes 1 to 3). Each is made with its root, or none when the tool comes later.
//
//   cViewText text(root);                 // the tool's string as laid-out rich text
//   text.SetPlacement(x, y);              // the text's top left on the composition
//   if (text.Layout(&surface, &font)) text.Draw(&surface, &font, {.hit = &hit});
//
//   cViewMagnifier lens(root);            // the lens outline filled with part of an image
//   if (lens.Prepare() && lens.BuildSourcePath()) ... lens.mSourcePath's box on the image ...
//   lens.Draw(&surface, &font, {.image = picture, .x = sx, .y = sy, .width = sw, .height = sh}, {});
//
//   cViewShape shape(root);               // the tool's SVG picture over a dragged box
//   shape.Draw(&surface, &font, x1, y1, x2, y2, {});
//   cViewSingle line(root);               // its line, ellipse or rectangle between two points
//   line.Draw(&surface, &font, x1, y1, x2, y2, {});
//
// Shape and single views compute their extent as they draw: it is the last placement's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "views/com_view_tool.h"

class cBitmap;
class cComplexText;
class cPath;
class cToolAttrs;
class rObjShapeMerge;
struct rLocaleEntry;

class cViewText : public cViewTool {
public:
  explicit cViewText(rSkinSingleRoot* root);
  ~cViewText() override;
  // A new root drops what the view laid out and found of the old one.
  bool AttachTool(rSkinSingleRoot* root) override;
  // The text is laid out anew at the next Layout; true.
  bool Prepare() override;

  void ResetPlacement() { mTextAnchor.Clear(); }
  // The laid-out text's top left.
  void SetPlacement(double x, double y) { mTextAnchor = {x, y, true}; }
  // The text tool has no view options.
  void TakeOptions(const cToolAttrs*) {}

  // Lays the tool's first string without a role out as rich text, once per text: through
  // its locale's encoding (with the default encoding cleared for this thread), else in
  // forced ASCII; a text the encoding cannot read shows "## Wrong Locale (Encoding)", one
  // the font cannot lay out "## Font not UCS compatible". The extent centres it on the
  // string's point. True without a string; false without list or on a failure.
  bool Layout(cRendererSurface* surface, cFont* font);
  // The laid-out text at the placement (else where the extent is), with the tool's style
  // commands at the top level of its list; nothing before a Layout.
  void Draw(cRendererSurface* surface, cFont* font, const rViewDrawOptions& options);
  // The text of the first string without a role; false without root or string.
  bool GetText(std::string& text) const;

  std::unique_ptr<cComplexText> mRichText;
  const rLocaleEntry* mLocale = nullptr;
  int64_t mEncodingHandle = 0;
  std::string mText;  // the string's text at the last layout
  rViewPoint mTextAnchor;
  // The next Layout lays the text out anew, its locale looked up again.
  bool mNeedsLayout = false;

private:
  uint32_t mRichChecksum = 0;
};

// The part of a picture a magnifier lens shows, in the picture's pixels: the scene's own
// pixels below the lens, which the lens draws in their place (views/com_lens_sample.h).
struct rMagnifierSource {
  cBitmap* image = nullptr;
  double x = 0, y = 0, width = 0, height = 0;
};

class cViewMagnifier : public cViewTool {
public:
  explicit cViewMagnifier(rSkinSingleRoot* root);
  ~cViewMagnifier() override;
  // A new root is prepared anew.
  bool AttachTool(rSkinSingleRoot* root) override;
  // Once per root: the lens outline (the union of the LENS shapes beside the lens element),
  // its box and the box of the drawables beside it. True when both boxes are valid.
  bool Prepare() override;

  // The lens's zoom ("dzoom" / 100) once prepared, else 1.
  double Zoom();
  // The zoom changed by the factor (0.25 adds 25 %), held to 100 ... 500 % but never moved
  // against the step (above 500 % "+" changes nothing and "-" lowers by its step): true
  // when it changed, and the source outline is then built anew on demand.
  bool ChangeZoom(double delta);
  // The part of the picture the lens shows: the outline shrunk by the zoom about its
  // centre. False when not prepared, without outline, or with a zoom not above 0.
  bool BuildSourcePath();
  // The tool at the lens's place: drawables without role, the lens filled with the source
  // part of the picture (pixel zoom off, image filter 1), the style commands of the top
  // level; nothing while not prepared.
  void Draw(cRendererSurface* surface, cFont* font, const rMagnifierSource& source, const rViewDrawOptions& options);
  // The lens's "onlyp" switch.
  bool OnlyParts();

  bool mPrepared = false;
  rViewBox mLensBox;     // the lens outline's bounds
  rViewBox mContentBox;  // the drawables beside the lens
  std::unique_ptr<cPath> mLensPath;
  std::unique_ptr<cPath> mSourcePath;

private:
  // The lens element, found again once entries were freed or moved since.
  rObjShapeMerge* Lens();
  void Unprepare();

  rObjShapeMerge* mLens = nullptr;  // not owned
  uint64_t mLensAt = 0;             // draw_entries_changes() when it was found
};

class cViewShape : public cViewTool {
public:
  explicit cViewShape(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
  // The extent from the tool's SHAPEBOX object; false without root, list or such an object.
  bool Layout();
  // The tool's picture over the box (x1, y1)-(x2, y2), turned by its angle; the extent is
  // what it covers, invalid when nothing is drawn (a box of no width or height).
  void Draw(cRendererSurface* surface, cFont* font, double x1, double y1, double x2, double y2,
            const rViewDrawOptions& options);
};

class cViewSingle : public cViewTool {
public:
  explicit cViewSingle(rSkinSingleRoot* root);
  bool AttachTool(rSkinSingleRoot* root) override;
  // The extent of the tool's own line (corners, not ordered), ellipse or rectangle; false
  // without root, list or element, and for other subtypes.
  bool Layout();
  // The line between the points, or the ellipse or rectangle they span, with the tool's
  // style commands; a shape without area (a line of no length) draws nothing and leaves the
  // extent invalid.
  void Draw(cRendererSurface* surface, cFont* font, double x1, double y1, double x2, double y2,
            const rViewDrawOptions& options);
};
