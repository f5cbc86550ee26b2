// The callout view: the view of a composition object of kind TOOL_CALLOUT, over a callout
// root (the text tool, kind '5').
//
// A callout draws a body (the text shape with the annotation text, and an optional
// numbering badge) and a routing part that joins the body to the point it annotates. The
// view measures both texts, resizes the text shape and the badge around them when asked,
// merges the shapes' outlines into one, centres the body on the placement's anchor and draws
// the routing line from the placement's target to it:
//
//   cViewCallout view(root);
//   view.TakeOptions(&attrs);                   // once, from the current tool's attributes
//   view.SetPlacement(lnto.x, lnto.y, lnfr.x, lnfr.y);
//   if (view.Layout(&surface, &font, number))   // again after a change of text, number, font
//     view.Draw(&surface, &font, {.text_shape_hit = &body_hit});
//
// What the tool's tree holds, by role: TEXTSHAPE, NUMBERING and ROUTER groups (the badge only
// with the root's numbering switch, the router only with its router switch); in them SHAPE
// drawables (merged into the outline by the tool's shapemerge element), SHAPEBOX objects
// (the reference box of the text shape or badge; a badge's "solid" and "noth" make it
// follow the text shape's growth across and down), the TEXTBOX object with the annotation
// text, the NUMBBOX object with the numbering mask, and ROUTER objects and ROUTING lines
// drawn along the routing line. SKIPSECTION groups are not measured.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/zef_2D.h"
#include "views/com_view_tool.h"

class cToolAttrs;
class rObjShapeMerge;

// Draw's options beyond the common ones: the merged outline built anew, and the hit tests
// of the text shape, router and badge groups (each collects its group's shapes only).
struct rCalloutDrawOptions {
  bool rebuild_outline = false;
  bool with_shadows = true;
  bool own_colours = true;
  cHitTest* text_shape_hit = nullptr;
  cHitTest* router_hit = nullptr;
  cHitTest* numbering_hit = nullptr;
};

class cViewCallout : public cViewTool {
public:
  // The root, or none for a view whose tool comes later (a composition being read).
  explicit cViewCallout(rSkinSingleRoot* root);

  // A callout root; any other root, and none, leaves the view without one.
  bool AttachTool(rSkinSingleRoot* root) override;
  // The texts are built anew at the next Layout; true.
  bool Prepare() override;
  // Drops the merged outline and has the texts built anew at the next Layout (after a
  // change of the text settings).
  void Invalidate();

  // ---- options ----
  // From the tool's attributes: the custom numbering text and switch (CO_CUSTNUMB: used only
  // while switched on), the two auto-resize switches (off when missing). Null: all off.
  void TakeOptions(const cToolAttrs* attrs);
  // The four options of another callout view; null changes nothing.
  void AssignOptions(const cViewCallout* other);
  // Every layout and drawing result of another view (the text editor's preview matches the
  // canvas so): body, number text, resize flags, boxes, matrices, scales and shifts, follow
  // flags, placed body, offset, line points, router and numbering facts.
  void CopyLayout(const cViewCallout& other);

  // ---- placement ----
  void ResetPlacement();
  // The body centred on the anchor moved by the shift, the routing line from the target
  // (the object's "lnto" and "lnfr" points).
  void SetPlacement(double anchor_x, double anchor_y, double target_x, double target_y, double shift_x = 0,
                    double shift_y = 0);

  // ---- layout and drawing ----
  // Measures the tool for the sequence number (-1: the numbering mask's own start value):
  // texts, resizing, the body and the extent. False without root or list, when an element
  // fails, when a text shape or badge resized around its text has a SHAPEBOX of no width or
  // height, and when the layout comes to no finite numbers; the results are partial then.
  bool Layout(cRendererSurface* surface, cFont* font, int32_t number);
  // Draws the laid-out tool, placed when a placement is set; nothing without root or valid
  // extent. Failures end the drawing silently.
  void Draw(cRendererSurface* surface, cFont* font, const rCalloutDrawOptions& options);

  double BodyWidth() const { return mBody.mValid ? mBody.mWidth : 0; }
  double BodyHeight() const { return mBody.mValid ? mBody.mHeight : 0; }
  double PlacedLeft() const { return mPlacedBody.mValid ? mPlacedBody.mX : 0; }
  double PlacedTop() const { return mPlacedBody.mValid ? mPlacedBody.mY : 0; }

  // The TEXTBOX object's mask text; false without root or TEXTBOX object.
  bool GetText(std::string& text) const;
  // The number text of the last layout; false without root or NUMBBOX object, and while the
  // custom number is off.
  bool GetNumberingText(std::string& text) const;

  // The options line: ~{skin_view <CustText = "...";CustNumb = yes;...>}.
  void WriteViewData(cWriteFlow& flow, std::string_view indentation) override;
  // Reads the options of an entry "skin_view" (names without regard to case and trailing
  // blanks; unknown ones ignored, missing ones kept); false for any other token.
  bool ReadViewData(const rTCToken* token) override;

  // ---- options ----
  std::string mCustomText;
  bool mCustomNumber = false;
  bool mAutoResizeText = false;
  bool mAutoResizeNumber = false;
  // Facts of the last layout, stored with the options: a complete badge was found, and it
  // shows the automatic number.
  bool mHasNumbering = false;
  bool mAutoNumber = false;

  // ---- placement ----
  rViewPoint mAnchor;  // valid: a placement is set
  double mLineFromX = 0, mLineFromY = 0;
  double mAnchorShiftX = 0, mAnchorShiftY = 0;

  // ---- drawing results ----
  rViewPoint mPlacedBody;  // left and top of the body in placement coordinates
  double mOffsetX = 0, mOffsetY = 0;
  double mLineStartX = 0, mLineStartY = 0;  // the routing line's target, in the tool's coordinates
  double mLineEndX = 0, mLineEndY = 0;      // the body centre, likewise

  // ---- layout results ----
  rViewBox mBody;
  std::string mNumberText;
  bool mTextResized = false;
  bool mNumberResized = false;
  rViewBox mTextShapeBox, mTextBox, mTextExtent;
  rViewBox mNumberShapeBox, mNumberBox, mNumberExtent;
  rViewBox mTextShapeBounds, mTextShapeArea;
  rViewBox mNumberBounds, mNumberArea;
  rViewBox mRouterBounds, mRouterArea;
  rAffineMatrix mTextMatrix = affine_identity();
  rAffineMatrix mNumberMatrix = affine_identity();
  double mTextScaleX = 1, mTextScaleY = 1;
  double mTextShiftX = 0, mTextShiftY = 0;
  bool mFollowX = false, mFollowY = false;
  rDrawEntry* mTextShapeEntry = nullptr;  // not owned
  rDrawEntry* mNumberingEntry = nullptr;
  rDrawEntry* mRouterEntry = nullptr;
  bool mHasRouter = false;
  // The TEXTBOX and NUMBBOX texts are built anew at the next layout (set by the canvas
  // after a renumbering).
  bool mNeedsRefresh = false;

private:
  struct rWalk;

  void ClearLayout();
  rObjShapeMerge* Outline() const;
  void MeasureList(cRendererSurface* surface, cDrawEntries* list, rViewBox* current, uint8_t list_role,
                   int32_t number, int32_t depth);
  void MeasureTextBox(cRendererSurface* surface, rDrawEntry& entry);
  void MeasureNumberBox(cRendererSurface* surface, rDrawEntry& entry, int32_t number);
  void Resize();
  // The merge pass: marks the merged entries and, given an outline being recorded, adds
  // their outlines to it.
  void MergeList(cDrawEntries* list, sDrawRoles filter, cPathGroup* outline, int32_t depth);
  void DrawList(rWalk& walk, cDrawEntries* list, sDrawRoles roles, cHitTest* hit, bool cached, bool in_router,
                int32_t depth);
  void DrawMerged(rWalk& walk, rDrawEntry& entry, cHitTest* hit, bool cached);
  void DrawRouterObject(rDrawEntry& entry, cHitTest* hit);
};
