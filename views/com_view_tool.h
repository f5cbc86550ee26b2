// Tool views: what a composition object that is a vector tool (a callout, a text box, a
// magnifier lens, a shape, a line, an ellipse or a rectangle) sees its tool through. The
// view refers to the tool's root (the object owns the root, the view never does), lays it
// out for the object's placement, draws it, reports the box the drawing covers, stores the
// tool as a block of the composition document and writes and reads its own options there.
//
//   cViewTool* view = new cViewCallout(root);       // refuses a root of another kind
//   const void* data; int32_t size;
//   if (view->SaveToolToBlock(data, size)) ... add the block to the container ...
//   view->WriteViewData(document, "      ");         // ~{skin_view <nodata=yes>}
//   view->ClearBlock();                              // once the container is closed
//
//   auto view = std::make_unique<cViewCallout>(nullptr);   // reading a composition
//   view->ReadViewData(token);
//   std::unique_ptr<rSkinSingleRoot> root = view->LoadToolFromBlock(data, size, header, TOOL_TEXT, 0);
//
// This unit holds the base with the box records every view uses; the callout view is in
// com_view_callout, the text, magnifier, shape and single-element views in com_view_kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_text.h"

class cDrawEntries;
class cFont;
class cHitTest;
class cPathGroup;
class cRendererSurface;
class cWriteFlow;
class rSkinObject;
class rSkinSingleRoot;
struct rDrawEntry;
struct rTCToken;

// A box of the views (and of the composition scenes): two corners, the sizes and halves
// they give, and the entry that defined it when one did. The corners are not ordered: a
// line drawn from right to left has a negative width.
struct rViewBox {
  rDrawEntry* mEntry = nullptr;  // not owned
  double mX1 = 0, mY1 = 0;
  double mX2 = 0, mY2 = 0;
  double mHalfW = 0, mHalfH = 0;
  double mWidth = 0, mHeight = 0;
  bool mValid = false;

  // No entry, every number 0, not valid.
  void Clear();
  // The box of an object entry of role SHAPEBOX, TEXTBOX or NUMBBOX with its element: its
  // point and its dx, dy as the size (0 while unset); valid. Any other entry changes
  // nothing.
  void FromObject(rDrawEntry* entry);
  void SetXYWH(double x, double y, double width, double height);
  void SetCorners(double x1, double y1, double x2, double y2);
  // The rectangle's corners; valid only when x2 > x1 and y2 > y1.
  void FromRect(const rRectD& rect);
  // Sizes and halves from the corners; valid.
  void Update();
  // The box grown to hold the rectangle (the rectangle itself while the box is not valid);
  // valid.
  void Unite(const rRectD& rect);
};

struct rViewPoint {
  double mX = 0, mY = 0;
  bool mValid = false;

  void Clear();
};

// How a view draws its tool, beside the surface and font: with the tool's shadows, in the
// tool's own colours (else in translucent red, as a tool being placed shows), and into a
// hit test (none: no hits are recorded).
struct rViewDrawOptions {
  bool with_shadows = true;
  bool own_colours = true;
  cHitTest* hit = nullptr;
};

// Lends a root a surface and a font for one operation of a view and gives its own back
// when it ends, also when the operation raises: a root never keeps a surface it was lent
// (a magnifier prepares on a scratch surface that is freed afterwards).
class cViewDrawingScope {
public:
  cViewDrawingScope(rSkinObject* root, cRendererSurface* surface, cFont* font);
  ~cViewDrawingScope();
  cViewDrawingScope(const cViewDrawingScope&) = delete;
  cViewDrawingScope& operator=(const cViewDrawingScope&) = delete;

private:
  rSkinObject* mRoot;
  cRendererSurface* mSurface;
  cFont* mFont;
};

// Records into a group while it lives, also when the drawing raises.
class cViewRecording {
public:
  cViewRecording(cRendererSurface* surface, cPathGroup* group);
  ~cViewRecording();
  cViewRecording(const cViewRecording&) = delete;
  cViewRecording& operator=(const cViewRecording&) = delete;

private:
  cRendererSurface* mSurface;
};

class cViewTool {
public:
  cViewTool() = default;
  // Frees the block; a view's root is its object's.
  virtual ~cViewTool();
  cViewTool(const cViewTool&) = delete;
  cViewTool& operator=(const cViewTool&) = delete;

  // Each view takes a root of its own kind and stores null for any other, so a refused
  // root drops the one before; true when a root is stored. The base takes none.
  virtual bool AttachTool(rSkinSingleRoot* root);
  // The root; null without one.
  virtual rSkinSingleRoot* Tool() const { return mTool; }
  // After a composition was read; true.
  virtual bool Prepare();
  // The view's line inside its object's entry: the indentation and
  // "~{skin_view <nodata=yes>}".
  virtual void WriteViewData(cWriteFlow& flow, std::string_view indentation);
  // True when the token is the entry "skin_view".
  virtual bool ReadViewData(const rTCToken* token);

  // The extent's corners and sizes; 0 while it is not valid.
  double Left() const { return mExtent.mValid ? mExtent.mX1 : 0; }
  double Top() const { return mExtent.mValid ? mExtent.mY1 : 0; }
  double Right() const { return mExtent.mValid ? mExtent.mX2 : 0; }
  double Bottom() const { return mExtent.mValid ? mExtent.mY2 : 0; }
  double Width() const { return mExtent.mValid ? mExtent.mWidth : 0; }
  double Height() const { return mExtent.mValid ? mExtent.mHeight : 0; }

  // Writes the root as a tool file (no thumbnail) into a block the view keeps until
  // ClearBlock, the next save or its end; false without a root of a known kind or when the
  // writer fails, the previous block then kept.
  bool SaveToolToBlock(const void*& data, int32_t& size);
  // Reads a tool file of the kind from a copy of the bytes and offers the root to
  // AttachTool: the root when accepted (the caller owns it), null otherwise.
  std::unique_ptr<rSkinSingleRoot> LoadToolFromBlock(const void* data, int32_t size, std::string_view header,
                                                     uint8_t kind, uint8_t subtype);
  void ClearBlock();
  const void* Block() const { return mBlock.get(); }
  int32_t BlockSize() const { return mBlockSize; }

  // The box the list's drawing covers, united into box: each drawable (kinds 1 to 6) is
  // recorded into a new outline of its entry (entry->paths) and its bounds taken, an SVG
  // picture gives its sized bounds; fill rule, text alignment and spacing, fonts and origins
  // act as in the walk; groups are entered only when their role is in group_roles. The
  // root draws on the surface with the font meanwhile. What an element raises passes up.
  static void MeasureEntries(rSkinSingleRoot* root, cRendererSurface* surface, cFont* font, cDrawEntries* list,
                             sDrawRoles group_roles, rViewBox& box);
  // One step of the measurement: the drawable's element recorded into a new outline of
  // its entry (the old one freed), which is answered (null without element or surface).
  // The root draws on its own surface.
  static cPathGroup* RecordEntry(rSkinObject* root, rDrawEntry& entry);
  // The bounds of a recorded outline united into box, when it has a vertex.
  static void UniteRecorded(cPathGroup* paths, rViewBox& box);
  // The other: an SVG picture's bounds sized to its box, united into box (nothing while
  // the picture is not loaded).
  static void MeasureSvg(cRendererSurface* surface, rDrawEntry& entry, rViewBox& box);
  // Applies an entry that changes the drawing state (draw_apply_state) as the views' walks
  // do: only kinds of kinds, colour commands, the pen and fill gradients and the master
  // alpha only in the tool's own colours, the kinds of shadow_kinds only with shadows; true
  // when the entry is of a kind that sets state, applied or not.
  static bool ApplyState(rSkinObject* root, rDrawEntry& entry, const rViewDrawOptions& options,
                         sDrawKinds shadow_kinds, sDrawKinds kinds = ~sDrawKinds(0));
  // The tool's own colours replaced for a tool being placed: translucent red lines, fills
  // and texts, a faint red over SVG pictures, and a master alpha of 100.
  static void SetPlacingColours(cRendererSurface& surface);

  // The area the last layout or drawing covered.
  rViewBox mExtent;

protected:
  // What AttachTool does once it knows whether the view takes the root: the root or none is
  // stored, and whether one is.
  bool StoreTool(rSkinSingleRoot* root, bool taken) {
    mTool = taken ? root : nullptr;
    return mTool != nullptr;
  }

  rSkinSingleRoot* mTool = nullptr;  // the object's
  std::unique_ptr<unsigned char[]> mBlock;
  int32_t mBlockSize = 0;
};

// The kind byte and subtype of a root's tool files, and its header line; false (and an
// empty header) for a root of no known kind or a type tool of a subtype outside 1 to 5.
bool view_tool_kind(const rSkinSingleRoot* root, uint8_t& kind, uint8_t& subtype, std::string& header);
