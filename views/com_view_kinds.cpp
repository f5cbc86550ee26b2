// The text, magnifier, shape and single-element views.
#include "views/com_view_kinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <exception>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_conv_clip.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"
#include "views/com_lens_sample.h"
#include "views/com_tool_attrs.h"

namespace {

// White at alpha 1: what a view draws into a hit test only.
constexpr uint32_t cnInvisibleInk = 0x01FFFFFFu;
// The text and magnifier views switch shadows on, off and set them only with shadows.
constexpr sDrawKinds cnToolShadowKinds = kind_bit(DK_SHADOW_ON) | kind_bit(DK_SHADOW_OFF) | kind_bit(DK_SHADOW);

// A type tool of the subtype (of any subtype for 0).
bool is_type_tool(const rSkinSingleRoot* root, uint8_t subtype) {
  // A null root casts to null and answers false, so the AttachTool methods can pass their argument
  // on unchecked.
  const auto* type_tool = dynamic_cast<const rSkinToolShape*>(root);
  return type_tool && (subtype == 0 || type_tool->subtype == subtype);
}

// NaN and infinite coordinates are stopped here before they reach the renderer. Callers test a
// whole set at once, because one bad value is enough to spoil a shape.
bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The view's closing resets: no distortion, transformation or shadow is left behind.
void end_drawing(cRendererSurface& surface) {
  // Text and magnifier drawing call this after their catch block, so an exception halfway through
  // a list cannot leave a tool's distortion, transformation or shadow on the surface for whatever
  // is drawn next.
  surface.ResetDistortion();
  surface.ResetTransformations(true);
  surface.ResetShadow();
}

// The first string without a role, as the text view shows it.
rDrawEntry* text_entry(rSkinObject* root) { return find_tool_entry(root, DK_STRING, ROLE_NONE, false); }

}  // namespace

// ---- text ----

cViewText::cViewText(rSkinSingleRoot* root) { cViewText::AttachTool(root); }

cViewText::~cViewText() = default;

// Everything derived from the earlier tool goes, even when the new root is refused. Otherwise Draw
// could pair the old rich text with the new tool's string position.
bool cViewText::AttachTool(rSkinSingleRoot* root) {
  const bool taken = StoreTool(root, is_type_tool(root, TYPE_TOOL_TEXT));
  mRichText.reset();
  mLocale = nullptr;
  mEncodingHandle = 0;
  mRichChecksum = 0;
  mText.clear();
  mExtent.Clear();
  return taken;
}

// Only raises a flag, because building needs the surface and font that Layout receives. Until that
// Layout, Draw goes on using the previous rich text and extent.
bool cViewText::Prepare() {
  mNeedsLayout = true;
  return true;
}

// Reads the string in the tool, not the copy kept by Layout, so an edit shows here before it is
// laid out. On false the caller's text is left as it was.
bool cViewText::GetText(std::string& text) const {
  const rObjString* string = string_of_entry(text_entry(Tool()));
  if (!string) return false;
  text = string->text;
  return true;
}

// Cheap to call repeatedly: with a rich text in hand and the string unchanged it returns before
// touching the surface. Only the text is compared, so a change of font, alignment or spacing needs
// Prepare first. True does not promise something to draw, since a tool without a string gives true
// as well.
bool cViewText::Layout(cRendererSurface* surface, cFont* font) {
  rSkinSingleRoot* root = Tool();
  if (!root || !surface) return false;
  try {
    if (mNeedsLayout) {
      // The locale is looked up again too: it may be what changed.
      mRichText.reset();
      mLocale = nullptr;
      mEncodingHandle = 0;
      mExtent.Clear();
      mNeedsLayout = false;
    }
    rDrawEntry* found = text_entry(root);
    rObjString* string = string_of_entry(found);
    if (!string) return true;
    // The string can be edited in the tool without the view being told, so each call compares it
    // with the copy that the current rich text was built from.
    if (string->text != mText) {
      mText = string->text;
      mRichText.reset();
    }
    if (mRichText) return true;
    cDrawEntries* list = root->FirstList();
    if (!list) return false;
    cViewDrawingScope lent(root, surface, font);
    surface->ResetStyles();
    surface->SetPixelZoom(1);
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    root->ResetTransform();
    surface->SetFont(font);
    // The top level's text settings and fonts up to the string, which is laid out where it
    // stands (the rich text is measured, nothing is drawn).
    for (rDrawEntry* entry = list->FirstEntry(); entry && !mRichText; entry = entry->Next()) {
      // Only the states that influence measuring are applied; colours and shadows are passed over.
      // The walk stops once the text is built, so settings placed after the string have no effect
      // on its size.
      switch (entry->kind) {
        case DK_TEXT_ALIGN:
        case DK_TEXT_SPACING:
        case DK_TEXT_MODE:
        case DK_FONT:
          draw_apply_state(root, *entry);
          break;
        case DK_STRING:
          // Compares the entry itself, not just its kind, so that other strings of the list, such
          // as those with a role, are not laid out. Without a font nothing is built and the extent
          // ends up empty.
          if (entry == found && font) {
            mRichChecksum = 0;
            // The default encoding is cleared for this thread only while the text is read
            // (cached_complex_text reads it inside a cNoDefaultEncoding).
            cached_complex_text(mText, surface, font, string->align, 0, string->lang, string->cntr, string->vrnt,
                                mEncodingHandle, mLocale, mRichChecksum, mRichText);
          }
          break;
        default:
          break;
      }
    }
    if (!mRichText) {
      // Nothing laid out (an empty text, or one not even the message could show): nothing
      // is shown, and no box of an earlier text is kept.
      mExtent.Clear();
      return true;
    }
    const double w = mRichText->Width(), h = mRichText->Height(), s = surface->GetLineSpacing();
    // The string's place is the centre of its text, and one line spacing is taken off the height.
    // For a place of (100, 50), width 80, height 30 and spacing 6, the box starts at (60, 38) and
    // measures 80 by 27. Draw repeats this arithmetic, so the two must change together.
    mExtent.SetXYWH(string->box.Get(PLACE_X) - w / 2, string->box.Get(PLACE_Y) - (h - s) / 2, w, h - s + 3);
    return true;
  } catch (const std::exception&) {
    // The needs-layout flag is already down at this point. Dropping the rich text is what makes
    // the next Layout try again, and what keeps Draw from showing a half-built result.
    mRichText.reset();
    return false;
  }
}

void cViewText::Draw(cRendererSurface* surface, cFont* font, const rViewDrawOptions& options) {
  rSkinSingleRoot* root = Tool();
  // Draw never lays out by itself: without a successful Layout before it nothing appears, and an
  // edited string shows its former text until Layout runs again.
  if (!root || !surface || !mExtent.mValid || !mRichText) return;
  try {
    cDrawEntries* list = root->FirstList();
    rDrawEntry* found = text_entry(root);
    rObjString* string = string_of_entry(found);
    if (!list || !string) return;
    cViewDrawingScope lent(root, surface, font);
    surface->ResetStyles();
    surface->SetPixelZoom(1);
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    surface->SetFont(font);
    if (!options.own_colours) SetPlacingColours(*surface);
    for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
      // States take effect in list order, so a colour or shadow placed after the string does not
      // change it. Entries that are neither a state nor the chosen string are skipped.
      if (ApplyState(root, *entry, options, cnToolShadowKinds) || entry != found) continue;
      const eAlign align_h = surface->GetTextAlignH(), align_v = surface->GetTextAlignV();
      // The position computed below is already the left top corner, so the tool's own alignment
      // must not shift the text again. Each way out of this step has to put the saved alignment
      // back, including the one for coordinates that are not finite.
      surface->SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      const double w = mRichText->Width(), h = mRichText->Height(), s = surface->GetLineSpacing();
      const double d = h - s;
      // A set anchor is the left top corner of the text, while the string's own place is its
      // centre. That is why half the size is subtracted in the second case only.
      const double x = mTextAnchor.mValid ? mTextAnchor.mX : string->box.Get(PLACE_X) - w / 2;
      const double y = mTextAnchor.mValid ? mTextAnchor.mY : string->box.Get(PLACE_Y) - d / 2;
      if (!all_finite({x, y, w, d})) {
        surface->SetTextAlign(align_h, align_v);
        continue;
      }
      {
        cGradient* gradient = surface->GetFillGradient();
        const bool group = gradient && surface->GetTextGradientMode() == TEXT_GRADIENT_GROUP;
        // In group mode the gradient is fitted to the box of the whole text, with the same height
        // as the extent. In other modes the keeper receives null and the gradient is left alone.
        cGradientBoxKeeper fitted(group ? gradient : nullptr, x, y, w, d + 3);
        // The hit test gets the full rectangle, so a click between the letters counts as well. The
        // text itself is then rendered without a hit test, and the saver has restored pen, fill
        // and shadow by that time.
        if (options.hit) {
          cRendererSaver keep(*surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Shadow);
          surface->NoShadow();
          surface->NoPen();
          surface->SetFillColor(cnInvisibleInk);
          surface->RectangleXYWH(options.hit, x, y, w, d + 3);
        }
        // Rendering starts one line spacing and 3 units above the box. With the box top at 38 and
        // a spacing of 6, the text is rendered from 29.
        mRichText->Render(surface, DRAW_PLAIN, x, y - s - 3, nullptr);
      }
      surface->SetTextAlign(align_h, align_v);
    }
  } catch (const std::exception&) {
    // Drawing reports nothing.
  }
  end_drawing(*surface);
}

// ---- magnifier ----

cViewMagnifier::cViewMagnifier(rSkinSingleRoot* root) { cViewMagnifier::AttachTool(root); }

cViewMagnifier::~cViewMagnifier() = default;

bool cViewMagnifier::AttachTool(rSkinSingleRoot* root) {
  // The lens pointer refers to an element of the old tool, so it is dropped before another root is
  // stored.
  Unprepare();
  return StoreTool(root, dynamic_cast<rSkinToolMagnifier*>(root) != nullptr);
}

// Afterwards the view counts as unprepared: Draw shows nothing, Zoom answers 1 and BuildSourcePath
// fails until Prepare succeeds again.
void cViewMagnifier::Unprepare() {
  mPrepared = false;
  mLens = nullptr;
  mLensAt = 0;
  mLensBox.Clear();
  mContentBox.Clear();
  mLensPath.reset();
  mSourcePath.reset();
}

// The lens belongs to the tool's list, and an edit of the list may remove or replace it. When the
// change counter has moved, the entry is looked up again instead of using the stored pointer. A
// null pointer stays null here; only Prepare searches afresh.
rObjShapeMerge* cViewMagnifier::Lens() {
  if (mLens && mLensAt != draw_entries_changes()) {
    rDrawEntry* entry = find_tool_entry(Tool(), DK_LENS_MERGE, ROLE_NONE, false);
    mLens = entry ? dynamic_cast<rObjShapeMerge*>(entry->Element()) : nullptr;
    mLensAt = draw_entries_changes();
  }
  return mLens;
}

bool cViewMagnifier::Prepare() {
  rSkinSingleRoot* root = Tool();
  // A successful result is kept until Unprepare, so changes to the lens shapes are not picked up
  // by calling this again. A failed attempt is repeated at the next call.
  if (!root || mPrepared) return mPrepared;
  Unprepare();
  rDrawEntry* entry = find_tool_entry(root, DK_LENS_MERGE, ROLE_NONE, false);
  mLens = entry ? dynamic_cast<rObjShapeMerge*>(entry->Element()) : nullptr;
  mLensAt = draw_entries_changes();
  // Merging and measuring run over the list that holds the lens entry, as the shapes forming the
  // lens are its neighbours there.
  cDrawEntries* list = root_find_list_of_entry(root, entry);
  if (!mLens || !list) return false;
  try {
    // A scratch surface: the lens is recorded, never painted.
    cBitmap bitmap(10, 10, bmf_32BGRA);
    cSurfaceBitmap target;
    cRendererSurface surface;
    cFontWinTT font;
    if (!bitmap.Allocate(10, 10) || !target.Bind(&bitmap, true) || !surface.Attach(&target)) return false;
    cViewDrawingScope lent(root, &surface, &font);
    root->PrepareToolDrawing(&surface, &font, nullptr, nullptr, 0, 0, false, 0);
    root->ResetTransform();
    surface.SetFont(&font);
    mLens->DropCaches();
    cPathGroup& group = mLens->Group();
    {
      // The recording lives in its own block so that it has ended before the group's outlines are
      // combined below.
      cViewRecording recording(&surface, &group);
      draw_merge_pass(root, list, role_bit(ROLE_NONE) | role_bit(ROLE_LENS), 0, role_bit(ROLE_LENS), false);
    }
    // The merge pass leaves marks on the entries it has taken; they are cleared so that a later
    // walk of the same list starts without them.
    clear_drawn_marks(root, list);
    // The outlines are united, so overlapping lens shapes become a single area through which the
    // picture is shown.
    mLensPath = group.CombineAll(CONV_CLIP_OR);
    if (!mLensPath) return false;
    mLensBox.FromRect(mLensPath->Bounds());
    MeasureEntries(root, &surface, &font, list, 0, mContentBox);
    surface.Detach();
    // Both boxes are required: lens shapes without a usable extent, or a tool whose content cannot
    // be measured, leave the view unprepared.
    mPrepared = mLensBox.mValid && mContentBox.mValid;
  } catch (const std::exception&) {
    mPrepared = false;
  }
  return mPrepared;
}

// The lens stores its zoom in percent, so 250 gives 2.5. The fallback of 1 means no magnification.
double cViewMagnifier::Zoom() {
  rObjShapeMerge* lens = Lens();
  return mPrepared && lens ? lens->dzoom / 100.0 : 1;
}

bool cViewMagnifier::OnlyParts() {
  rObjShapeMerge* lens = Lens();
  return mPrepared && lens && lens->onlyp != 0;
}

// The delta is a factor, so 0.25 moves the zoom by 25 percentage points. The new value is written
// into the tool's lens element, not kept in the view. False means that nothing changed.
bool cViewMagnifier::ChangeZoom(double delta) {
  rObjShapeMerge* lens = Lens();
  if (!lens) return false;
  const int64_t step = trunc_to_int(std::nearbyint(delta * 100));
  const int64_t now = lens->dzoom;
  // The wheel's band is 100..500 %, but a lens set higher (tool files hold up to 2000 %)
  // is never cut by "+": a step only ever moves the zoom its own way.
  const int64_t zoom = std::clamp<int64_t>(now + step, 100, std::max<int64_t>(500, now));
  // Below the band, clamping can push against the step: from 50, a step of -25 would come out as
  // 100. The comparison of directions refuses that, and also a delta that rounds to zero.
  if (zoom == now || (step > 0) != (zoom > now)) return false;
  lens->dzoom = int32_t(zoom);
  // The source outline was made for the former zoom, so it is dropped; BuildSourcePath has to be
  // called again before it can be used.
  mSourcePath.reset();
  return true;
}

// Computes the part of the picture that the lens magnifies, by shrinking the lens outline about
// its centre. The old path is dropped first, so a failure leaves none behind.
bool cViewMagnifier::BuildSourcePath() {
  if (!mPrepared) return false;
  mSourcePath.reset();
  const double zoom = Zoom();
  // A zoom of a document that is not above 0 shows no part of the picture.
  if (!mLensPath || !(zoom > 0) || !std::isfinite(zoom)) return false;
  auto path = std::make_unique<cPath>();
  path->Assign(mLensPath.get());
  const rRectD& box = mLensPath->Bounds();
  const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  rAffineMatrix m = affine_identity();
  // The centre is moved to the origin, scaled there and moved back, so it stays in place. At zoom
  // 2, a lens from 100 to 300 has its centre at 200 and its source runs from 150 to 250.
  matrix_translate(m, -cx, -cy);
  matrix_scale(m, 1 / zoom, 1 / zoom);
  matrix_translate(m, cx, cy);
  path->Transform(m);
  mSourcePath = std::move(path);
  return true;
}

void cViewMagnifier::Draw(cRendererSurface* surface, cFont* font, const rMagnifierSource& source,
                          const rViewDrawOptions& options) {
  rSkinSingleRoot* root = Tool();
  cDrawEntries* list = root ? root->FirstList() : nullptr;
  if (!mPrepared || !list || !surface) return;
  try {
    cViewDrawingScope lent(root, surface, font);
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    surface->ResetStyles();
    surface->SetPixelZoom(1);
    surface->SetFont(font);
    // List order is stacking order: what precedes the lens entry lies beneath the magnified
    // picture, and what follows, such as a rim, is drawn over it.
    for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
      const uint8_t kind = entry->kind;
      rElementRoutines* element = entry->Element();
      // The test relies on the order of the kind constants: any kind placed between these two is
      // drawn as a shape. Shapes with a role are left out here; those of the lens role have
      // already served to form the outline.
      if (kind >= DK_CIRCLE && kind <= DK_IMAGE) {
        if (entry->role == ROLE_NONE && element) element->DrawHit(surface, root, options.hit);
      } else if (kind == DK_SVG) {
        rObjSVG* svg = svg_of_entry(entry);
        cImageSVG* image = svg ? svg->Image() : nullptr;
        if (entry->role != ROLE_NONE || !image || !image->IsOpened()) continue;
        // An image that is not turned is drawn straight to its size. For a turned one the size
        // goes into the matrix, and nothing is drawn when no matrix can be made.
        if (float_equal(svg->Angle(), 0)) {
          surface->DrawSVGSized(image, options.hit, svg->Width(), svg->Height(), svg->X(), svg->Y());
        } else {
          rAffineMatrix m{};
          if (svg_turned_size_matrix(*surface, image, svg->Angle(), svg->Width(), svg->Height(), m))
            surface->DrawSVG(image, &m, options.hit, svg->X(), svg->Y());
        }
      } else if (kind == DK_LENS_MERGE) {
        // Without a source image or with unusable source numbers only the picture is missing; the
        // rest of the tool is still drawn.
        if (!mLensPath || !source.image || !all_finite({source.x, source.y, source.width, source.height})) continue;
        const uint8_t pixel_zoom = surface->GetPixelZoom();
        // Pixel zoom is off just while the picture is drawn. The saved value is put back below
        // even when no bitmap could be obtained, because the entries that follow need it.
        surface->SetPixelZoom(0);
        surface->SetImageFilter(1);
        const cLensScenePart part(*surface, source.image,
                                  {trunc_to_int(std::nearbyint(source.x)), trunc_to_int(std::nearbyint(source.y)),
                                   trunc_to_int(std::nearbyint(source.width)), trunc_to_int(std::nearbyint(source.height))});
        if (part.Bitmap())
          surface->DrawBitmapPartInPath(part.Bitmap(), mLensPath.get(), 0, 0, part.Width(), part.Height(), false,
                                        options.hit);
        surface->SetPixelZoom(pixel_zoom);
      } else {
        ApplyState(root, *entry, options, cnToolShadowKinds);
      }
    }
  } catch (const std::exception&) {
    // Drawing reports nothing.
  }
  end_drawing(*surface);
}

// ---- shape ----

cViewShape::cViewShape(rSkinSingleRoot* root) { cViewShape::AttachTool(root); }

bool cViewShape::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, is_type_tool(root, TYPE_TOOL_SHAPE)); }

// Takes the extent from the tool's reference box without measuring, in the tool's own coordinates.
// Draw later replaces it with the area covered at the drawn position, so its meaning depends on
// which of the two ran last.
bool cViewShape::Layout() {
  rSkinSingleRoot* root = Tool();
  cDrawEntries* list = root ? root->FirstList() : nullptr;
  rObject* box = object_of_entry(entry_find_deep(list, DK_OBJECT, ROLE_SHAPEBOX, false));
  if (!box) return false;
  mExtent.SetXYWH(box->X(), box->Y(), box->DX(), box->DY());
  return true;
}

void cViewShape::Draw(cRendererSurface* surface, cFont*, double x1, double y1, double x2, double y2,
                      const rViewDrawOptions& options) {
  rSkinSingleRoot* root = Tool();
  if (!root || !surface) return;
  mExtent.Clear();
  try {
    if (rDrawEntry* tint = find_tool_entry(root, DK_SVG_COLOR, ROLE_NONE, false)) surface->SetSvgColor(tint->value.color);
    rObjSVG* svg = svg_of_entry(find_tool_entry(root, DK_SVG, ROLE_NONE, false));
    cImageSVG* image = svg ? svg->Image() : nullptr;
    if (image && image->IsOpened() && all_finite({x1, y1, x2, y2})) {
      // Comes after the tool's own tint has been set, so that the placing colour wins over it.
      if (!options.own_colours) {
        surface->SetSvgColor(0x64FF0000u);
        surface->SetAlpha(100);
      }
      const double width = std::fabs(x2 - x1), height = std::fabs(y2 - y1);
      if (width > 0 && height > 0) {
        // The drag may run in any direction. From (50, 80) to (20, 100) the image gets its left
        // top corner at (20, 80) and a size of 30 by 20. A drag without width or height draws
        // nothing and leaves the extent cleared.
        const double left = std::min(x1, x2), top = std::min(y1, y2);
        rRectD covered{};
        if (float_equal(svg->Angle(), 0)) {
          surface->DrawSVGSized(image, options.hit, width, height, left, top);
          surface->SVGBoundsSized(image, covered, width, height, left, top);
        } else {
          rAffineMatrix m{};
          if (svg_turned_size_matrix(*surface, image, svg->Angle(), width, height, m)) {
            surface->DrawSVG(image, &m, options.hit, left, top);
            // A turned image can cover a different area than the dragged box, so the extent is
            // taken from the bounds of what was drawn.
            surface->SVGBounds(image, &m, covered, false, left, top);
          }
        }
        mExtent.FromRect(covered);
      }
    }
  } catch (const std::exception&) {
    // Drawing reports nothing.
  }
  // Runs after a caught exception too, so the tint does not reach later SVG drawing.
  surface->ResetSvgColor();
}

// ---- single elements ----

namespace {

// The tool's element of its subtype: a line, a circle or a rectangle without role.
rDrawEntry* single_entry(rSkinSingleRoot* root) {
  // The subtype decides which kind is looked for, so a rectangle inside a line tool is ignored.
  // Other subtypes have no such element and give null.
  const auto* type_tool = dynamic_cast<const rSkinToolShape*>(root);
  cDrawEntries* list = root ? root->FirstList() : nullptr;
  if (!type_tool || !list) return nullptr;
  switch (type_tool->subtype) {
    case TYPE_TOOL_LINE:
      return entry_find_deep(list, DK_LINE, ROLE_NONE, false);
    case TYPE_TOOL_ELLIPSE:
      return entry_find_deep(list, DK_CIRCLE, ROLE_NONE, false);
    case TYPE_TOOL_RECTANGLE:
      return entry_find_deep(list, DK_RECTANGLE, ROLE_NONE, false);
    default:
      return nullptr;
  }
}

// What the single tools apply of their lists: pens, fills, shadows, line ends, composition,
// distortion, gradients and matrices; no texts, fonts or origins.
constexpr sDrawKinds cnSingleKinds =
    kind_range(DK_PEN_COLOR, DK_FILL_GRADIENT) | kind_bit(DK_SHADOW_ON) | kind_bit(DK_SHADOW_OFF) |
    kind_bit(DK_SHADOW_COLOR) | kind_bit(DK_MASTER_COMPOSITION) | kind_bit(DK_MASTER_ALPHA) |
    kind_bit(DK_DISTORTION_OFF) | kind_bit(DK_SHADOW) | kind_bit(DK_GRADIENT) | kind_bit(DK_MATRIX);
// Unlike in the set for the text and magnifier views, switching shadows off is not listed, so that
// entry is applied whether or not shadows are wanted.
constexpr sDrawKinds cnSingleShadowKinds = kind_bit(DK_SHADOW_ON) | kind_bit(DK_SHADOW);

}  // namespace

cViewSingle::cViewSingle(rSkinSingleRoot* root) { cViewSingle::AttachTool(root); }

// Any type tool is accepted, even one whose subtype has no single element; for such a tool Layout
// returns false and Draw shows nothing.
bool cViewSingle::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, is_type_tool(root, 0)); }

bool cViewSingle::Layout() {
  rDrawEntry* entry = single_entry(Tool());
  if (!entry) return false;
  if (auto* line = dynamic_cast<rObjLine*>(entry->Element())) {
    const std::array<double, 4> p = line->Points();
    mExtent.SetCorners(p[0], p[1], p[2], p[3]);
    return true;
  }
  if (auto* circle = dynamic_cast<rObjCircle*>(entry->Element())) {
    // A plain circle uses its one radius both ways. An ellipse at (50, 40) with radii 30 and 20
    // gives a box from (20, 20), 60 wide and 40 high.
    const double rx = circle->R(), ry = circle->ellipse ? circle->RY() : rx;
    mExtent.SetXYWH(circle->X() - rx, circle->Y() - ry, 2 * rx, 2 * ry);
    return true;
  }
  if (auto* rectangle = dynamic_cast<rObjRectangle*>(entry->Element())) {
    const double x = rectangle->box.Get(PLACE_X), y = rectangle->box.Get(PLACE_Y);
    // The meaning of these two depends on the form: with 10, 10, 50, 30 the size form reaches to
    // (60, 40), the corner form to (50, 30).
    const double w = rectangle->box.Get(PLACE_WIDTH), h = rectangle->box.Get(PLACE_HEIGHT);
    // The corner form keeps the second corner where the size form keeps the size.
    if (rectangle->size_form)
      mExtent.SetXYWH(x, y, w, h);
    else
      mExtent.SetCorners(x, y, w, h);
    return true;
  }
  return false;
}

void cViewSingle::Draw(cRendererSurface* surface, cFont* font, double x1, double y1, double x2, double y2,
                       const rViewDrawOptions& options) {
  rSkinSingleRoot* root = Tool();
  cDrawEntries* list = root ? root->FirstList() : nullptr;
  if (!list || !surface) return;
  // Cleared before the checks, so a call that draws nothing leaves no extent of an earlier
  // drawing.
  mExtent.Clear();
  rDrawEntry* entry = single_entry(root);
  rElementRoutines* element = entry ? entry->Element() : nullptr;
  if (!element || !all_finite({x1, y1, x2, y2})) return;
  auto* line = dynamic_cast<rObjLine*>(element);
  auto* circle = dynamic_cast<rObjCircle*>(element);
  auto* rectangle = dynamic_cast<rObjRectangle*>(element);
  try {
    cViewDrawingScope lent(root, surface, font);
    // The ellipse's centre and radii; a circle takes the larger half of the drag for both.
    double dx = x2 - x1, dy = y2 - y1;
    // The side of larger magnitude is used for both, with its sign. A drag from (0, 0) to (40, 10)
    // makes both 40.
    if (circle && !circle->ellipse) dx = dy = std::fabs(dx) >= std::fabs(dy) ? dx : dy;
    const double rx = std::fabs(dx / 2), ry = std::fabs(dy / 2);
    // The centre is measured back from the end point, so a circle stays attached to where the drag
    // ends. In the example above it lies at (20, -10) with radius 20, and the box ends at (40,
    // 10).
    const double cx = x2 - dx / 2, cy = y2 - dy / 2;
    // A shape without area draws nothing.
    if (line ? x1 == x2 && y1 == y2 : circle ? rx == 0 || ry == 0 : x1 == x2 || y1 == y2) return;
    // The hit area is a filled shape drawn before the tool's styles apply, so the inside counts
    // even when the tool draws only an outline. The visible shape below is then drawn without the
    // hit test; a line passes it along itself.
    if (options.hit && (circle || rectangle)) {
      cRendererSaver keep(*surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Shadow);
      surface->NoShadow();
      surface->NoPen();
      surface->SetFillColor(cnInvisibleInk);
      if (circle)
        surface->Ellipse(options.hit, cx, cy, rx, ry);
      else
        rectangle->DrawBetween(surface, options.hit, x1, y1, x2, y2);
    }
    surface->ResetStyles();
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    // The whole list is applied before the shape is drawn, so here, unlike in the text view,
    // settings placed after the element count too.
    for (rDrawEntry* item = list->FirstEntry(); item; item = item->Next())
      ApplyState(root, *item, options, cnSingleShadowKinds, cnSingleKinds);
    // Has to follow the walk over the list, or the tool's own pen and fill would replace the
    // placing colours.
    if (!options.own_colours) {
      surface->SetLineColor(0xC8FF0000u);
      surface->SetFillColor(0x78FF0000u);
      surface->SetAlpha(100);
    }
    if (line) {
      line->DrawBetween(surface, options.hit, x1, y1, x2, y2);
      mExtent.SetCorners(x1, y1, x2, y2);
    } else if (circle) {
      surface->Ellipse(nullptr, cx, cy, rx, ry);
      // The extent is the bare geometry; the width of the pen and the shadow are not included.
      mExtent.SetXYWH(cx - rx, cy - ry, 2 * rx, 2 * ry);
    } else if (rectangle) {
      rectangle->DrawBetween(surface, nullptr, x1, y1, x2, y2);
      mExtent.SetCorners(x1, y1, x2, y2);
    }
  } catch (const std::exception&) {
    // Drawing reports nothing.
  }
  surface->ResetDistortion();
  surface->ResetShadow();
  // The list may have set line ends and dashes, so these are reset along with distortion and
  // shadow, also after a caught exception.
  surface->ResetLineEnds();
  surface->ClearDashes(true);
}
