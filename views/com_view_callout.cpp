// The callout view: options and their line, placement, the layout with its measurement,
// the merged outline and the drawing walk.
#include "views/com_view_callout.h"

#include <cmath>
#include <exception>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_styles.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "views/com_tool_attrs.h"

namespace {

// The roles the callout draws at its top level.
constexpr sDrawRoles cnCalloutRoles =
    role_bit(ROLE_NONE) | role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER);
// What the merge pass puts into the outline: the SHAPE drawables' outlines and the ROUTER
// objects' pointers.
constexpr sDrawRoles cnMergedPaths = role_bit(ROLE_SHAPE);
constexpr sDrawRoles cnMergedObjects = role_bit(ROLE_ROUTER);
// Shadows come on only with shadows; the callout switches them off whatever it draws.
constexpr sDrawKinds cnCalloutShadowKinds = kind_bit(DK_SHADOW_ON) | kind_bit(DK_SHADOW);
// Merged shapes go into a hit test invisibly: white at alpha 1.
constexpr uint32_t cnHitInk = 0x01FFFFFFu;

// An empty box passes, since nothing will be computed from it; a valid one needs all six numbers
// finite. Layout uses this as its last test, so one coordinate that overflowed to infinity or
// became NaN makes the whole layout fail.
bool box_finite(const rViewBox& box) {
  return !box.mValid || (std::isfinite(box.mX1) && std::isfinite(box.mY1) && std::isfinite(box.mX2) &&
                         std::isfinite(box.mY2) && std::isfinite(box.mWidth) && std::isfinite(box.mHeight));
}

// The rectangle carries no validity flag, so a caller tests mValid first; an empty box would
// otherwise be united as if its numbers counted.
rRectD rect_of(const rViewBox& box) {
  rRectD rect{};
  rect.x1 = box.mX1;
  rect.y1 = box.mY1;
  rect.x2 = box.mX2;
  rect.y2 = box.mY2;
  return rect;
}

// Scaling by (sx, sy) about the centre of the box.
rAffineMatrix scale_about_centre(const rViewBox& box, double sx, double sy) {
  // The order matters: the centre goes to the origin, the scale is applied, then the centre goes
  // back. For a box from x = 10 to 30 and sx = 2 the centre is 20, so the left edge runs 10, -10,
  // -20, 0 and the right edge ends at 40.
  const double cx = box.mX1 + box.mHalfW, cy = box.mY1 + box.mHalfH;
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -cx, -cy);
  matrix_scale(m, sx, sy);
  matrix_translate(m, cx, cy);
  return m;
}

// Both corners moved by the matrix, the sizes taken again.
void transform_box(rViewBox& box, const rAffineMatrix& m) {
  // Moving two corners is enough because the matrices passed in hold scales and shifts alone. With
  // a rotation the two moved corners would no longer bound the box.
  matrix_transform_point(m, box.mX1, box.mY1);
  matrix_transform_point(m, box.mX2, box.mY2);
  box.Update();
}

// The bounds of every outline recorded in the list and its groups, united into the box.
void unite_recorded(cDrawEntries* list, rViewBox& box, int32_t depth) {
  // The null test also covers entries without a group, as the recursion passes Group() on
  // unchecked. The depth limit ends the descent into deeply nested groups.
  if (!list || depth > cnMaxGroupDepth) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (entry->paths) cViewTool::UniteRecorded(entry->paths, box);
    unite_recorded(entry->Group(), box, depth + 1);
  }
}

// Every outline recorded in the list and its groups moved by the matrix (an SVG picture's
// entry records none, and keeps whatever it has).
void transform_recorded(cDrawEntries* list, const rAffineMatrix& m, int32_t depth) {
  if (!list || depth > cnMaxGroupDepth) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // The recording itself is changed, so a second run over the same one would scale it again.
    // Resize runs this at most once for each of its two groups, after MeasureList has made the
    // recordings.
    if (entry->paths && entry->kind != DK_SVG) entry->paths->Transform(m);
    transform_recorded(entry->Group(), m, depth + 1);
  }
}

// Drops what the object has prepared, so that its text is laid out again; where no such object is
// found nothing happens.
void reset_object(rSkinObject* root, uint8_t role) {
  if (rObject* object = object_of_entry(find_tool_entry(root, DK_OBJECT, role, false))) object->Invalidate();
}

}  // namespace

// What one drawing pass hands down its walk.
struct cViewCallout::rWalk {
  cRendererSurface* surface;
  rSkinSingleRoot* root;
  rViewDrawOptions state;  // the colour and shadow choices (its hit is unused)
  // One hit test for each of the three groups, so that the caller can tell the text shape, the
  // number and the pointer apart. DrawList hands the matching one down when it enters a group.
  cHitTest* text_shape_hit;
  cHitTest* numbering_hit;
  cHitTest* router_hit;
};

// The qualified name states which AttachTool runs; a derived class's version could not be reached
// from this constructor anyway.
cViewCallout::cViewCallout(rSkinSingleRoot* root) { cViewCallout::AttachTool(root); }

bool cViewCallout::AttachTool(rSkinSingleRoot* root) {
  // The cast tells StoreTool whether the root is an rSkinToolText; a null root gives false too.
  return StoreTool(root, dynamic_cast<rSkinToolText*>(root) != nullptr);
}

// Nothing is measured here. The flag makes the next Layout reset the text and number objects
// before it measures them.
bool cViewCallout::Prepare() {
  mNeedsRefresh = true;
  return true;
}

// The outline is dropped at once, while the text objects wait for the next Layout, which finds
// them through the flag.
void cViewCallout::Invalidate() {
  if (rObjShapeMerge* outline = Outline()) outline->DropCaches();
  mNeedsRefresh = true;
}

// Gives null when the skin has no merge entry or its element is of another type, so callers must
// test the result.
rObjShapeMerge* cViewCallout::Outline() const {
  rDrawEntry* entry = find_tool_entry(Tool(), DK_SHAPE_MERGE, ROLE_NONE, false);
  return entry ? dynamic_cast<rObjShapeMerge*>(entry->Element()) : nullptr;
}

// ---- options ----

void cViewCallout::TakeOptions(const cToolAttrs* attrs) {
  // An absent attribute switches its option off rather than leaving the former value. The custom
  // text is emptied unless the custom number is on, so an old text cannot come back later.
  const rToolAttr* custom = cToolAttrs::FindKind(attrs, ATTR_CO_CUSTNUMB);
  mCustomNumber = custom && custom->mState;
  mCustomText = mCustomNumber ? custom->mText : std::string();
  const rToolAttr* text = cToolAttrs::FindKind(attrs, ATTR_CO_AUTORESIZE_TEXT);
  mAutoResizeText = text && text->mState;
  const rToolAttr* number = cToolAttrs::FindKind(attrs, ATTR_CO_AUTORESIZE_NUMB);
  mAutoResizeNumber = number && number->mState;
}

void cViewCallout::AssignOptions(const cViewCallout* other) {
  // Without another view the present options stay. Measured results are not taken over here;
  // CopyLayout does that.
  if (!other) return;
  mCustomText = other->mCustomText;
  mCustomNumber = other->mCustomNumber;
  mAutoResizeText = other->mAutoResizeText;
  mAutoResizeNumber = other->mAutoResizeNumber;
}

void cViewCallout::CopyLayout(const cViewCallout& other) {
  mBody = other.mBody;
  mNumberText = other.mNumberText;
  mTextResized = other.mTextResized;
  mNumberResized = other.mNumberResized;
  // The boxes are listed as member pointers so that one loop can copy each and clear its entry. A
  // new box belongs both here and in the list of ClearLayout. mExtent and the group entries are
  // not among the copied values, so Draw, which tests mExtent, relies on a Layout of this view's
  // own.
  rViewBox cViewCallout::*const boxes[] = {
      &cViewCallout::mTextShapeBox,    &cViewCallout::mTextBox,       &cViewCallout::mTextExtent,
      &cViewCallout::mNumberShapeBox,  &cViewCallout::mNumberBox,     &cViewCallout::mNumberExtent,
      &cViewCallout::mTextShapeBounds, &cViewCallout::mTextShapeArea, &cViewCallout::mNumberBounds,
      &cViewCallout::mNumberArea,      &cViewCallout::mRouterBounds,  &cViewCallout::mRouterArea,
  };
  for (rViewBox cViewCallout::*box : boxes) {
    rViewBox& mine = this->*box;
    mine = other.*box;
    // The entries are the other root's: the copy keeps the numbers only.
    mine.mEntry = nullptr;
  }
  mBody.mEntry = nullptr;
  mTextMatrix = other.mTextMatrix;
  mNumberMatrix = other.mNumberMatrix;
  mTextScaleX = other.mTextScaleX;
  mTextScaleY = other.mTextScaleY;
  mTextShiftX = other.mTextShiftX;
  mTextShiftY = other.mTextShiftY;
  mFollowX = other.mFollowX;
  mFollowY = other.mFollowY;
  mPlacedBody = other.mPlacedBody;
  mOffsetX = other.mOffsetX;
  mOffsetY = other.mOffsetY;
  mLineStartX = other.mLineStartX;
  mLineStartY = other.mLineStartY;
  mLineEndX = other.mLineEndX;
  mLineEndY = other.mLineEndY;
  mHasRouter = other.mHasRouter;
  mHasNumbering = other.mHasNumbering;
  mAutoNumber = other.mAutoNumber;
}

void cViewCallout::WriteViewData(cWriteFlow& flow, std::string_view indentation) {
  // Builds one line of name and value pairs parted by semicolons. The custom text is the one free
  // value and goes through zodizero_quoted; the rest are yes or no words.
  std::string line(indentation);
  line += "~{skin_view <CustText = " + zodizero_quoted(mCustomText);
  line += ";CustNumb = " + bool_to_text(mCustomNumber, BOOL_YES_NO);
  line += ";AutoResizeText = " + bool_to_text(mAutoResizeText, BOOL_YES_NO);
  line += ";AutoResizeNumb = " + bool_to_text(mAutoResizeNumber, BOOL_YES_NO);
  // These two are results and not options: Resize sets them, so the line tells what the last
  // layout found.
  line += ";UseNumbering = " + bool_to_text(mHasNumbering, BOOL_YES_NO);
  line += ";UseAutoNumber = " + bool_to_text(mAutoNumber, BOOL_YES_NO);
  flow.WriteLine(line + ">}");
}

bool cViewCallout::ReadViewData(const rTCToken* token) {
  // The base class reads first and its refusal ends the reading. After that, missing properties
  // keep their present values, unknown names are passed over, and no properties at all still
  // counts as success.
  if (!cViewTool::ReadViewData(token)) return false;
  const cTCProperties* properties = tblocks_token_properties(token);
  struct rSwitch {
    std::string_view name;
    bool cViewCallout::*field;
  };
  // Pairs each name with the member it sets, so a further yes or no property needs just one more
  // row.
  static constexpr rSwitch cnSwitches[] = {
      {"CustNumb", &cViewCallout::mCustomNumber},     {"AutoResizeText", &cViewCallout::mAutoResizeText},
      {"AutoResizeNumb", &cViewCallout::mAutoResizeNumber}, {"UseNumbering", &cViewCallout::mHasNumbering},
      {"UseAutoNumber", &cViewCallout::mAutoNumber},
  };
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    if (zodizero_names_same(property->name, "CustText")) {
      std::string text;
      // The value is read into a local first, so a property that gives no text leaves mCustomText
      // as it was.
      if (tblocks_property_text(property, text)) mCustomText = text;
      continue;
    }
    for (const rSwitch& item : cnSwitches) {
      bool flag = false;
      if (zodizero_names_same(property->name, item.name)) {
        // A value that is not a boolean leaves the member alone, and the search ends all the same
        // because the name has matched.
        if (tblocks_property_boolean(property, flag)) this->*item.field = flag;
        break;
      }
    }
  }
  return true;
}

// ---- placement ----

void cViewCallout::ResetPlacement() {
  // Without an anchor Draw uses an offset of zero, so the callout appears at the skin's own
  // coordinates with its own pointer.
  mAnchor.Clear();
  mPlacedBody.Clear();
}

void cViewCallout::SetPlacement(double anchor_x, double anchor_y, double target_x, double target_y, double shift_x,
                                double shift_y) {
  // The former placed body no longer holds. The new one is worked out in Draw, since it depends on
  // mBody, which Layout fills.
  mPlacedBody.Clear();
  // Anchor plus shift becomes the centre of the body, while the target becomes the point where the
  // pointer line starts.
  mAnchor = {anchor_x, anchor_y, true};
  mLineFromX = target_x;
  mLineFromY = target_y;
  mAnchorShiftX = shift_x;
  mAnchorShiftY = shift_y;
}

bool cViewCallout::GetText(std::string& text) const {
  const rObject* object = object_of_entry(find_tool_entry(Tool(), DK_OBJECT, ROLE_TEXTBOX, false));
  if (!object) return false;
  // This is the object's source text as stored, before any layout. On failure the caller's string
  // is left untouched.
  text = object->mask;
  return true;
}

bool cViewCallout::GetNumberingText(std::string& text) const {
  // An automatic number answers false even though it is drawn; only a custom one is reported. The
  // text is the one the last Layout measured, so it is empty after ClearLayout until the number
  // box has been measured.
  if (!find_tool_entry(Tool(), DK_OBJECT, ROLE_NUMBBOX, false) || !mCustomNumber) return false;
  text = mNumberText;
  return true;
}

// ---- layout ----

void cViewCallout::ClearLayout() {
  mExtent.Clear();
  mBody.Clear();
  mNumberText.clear();
  mTextResized = mNumberResized = false;
  // MeasureList sets these again for the groups it measures. A numbering or router entry left null
  // makes both the merge pass and the drawing skip that group.
  mTextShapeEntry = mNumberingEntry = mRouterEntry = nullptr;
  for (rViewBox* box : {&mTextShapeBox, &mTextBox, &mTextExtent, &mNumberShapeBox, &mNumberBox, &mNumberExtent,
                        &mTextShapeBounds, &mTextShapeArea, &mNumberBounds, &mNumberArea, &mRouterBounds,
                        &mRouterArea})
    box->Clear();
  mTextMatrix = affine_identity();
  mNumberMatrix = affine_identity();
  // Scale 1 and shift 0 stand for no growth, which is what remains when Resize leaves the text
  // shape alone. The placement is not touched here.
  mTextScaleX = mTextScaleY = 1;
  mTextShiftX = mTextShiftY = 0;
  mFollowX = mFollowY = false;
}

bool cViewCallout::Layout(cRendererSurface* surface, cFont* font, int32_t number) {
  rSkinSingleRoot* root = Tool();
  if (!root || !surface) return false;
  try {
    cViewDrawingScope lent(root, surface, font);
    // The flag is cleared once both objects are reset, so later layouts skip this until Prepare or
    // Invalidate sets it again.
    if (mNeedsRefresh) {
      reset_object(root, ROLE_TEXTBOX);
      reset_object(root, ROLE_NUMBBOX);
      mNeedsRefresh = false;
    }
    ClearLayout();
    // The outline is built from the recordings, which are about to be made and scaled anew; a kept
    // one would still show the former size.
    if (rObjShapeMerge* outline = Outline()) outline->DropCaches();
    cDrawEntries* list = root->FirstList();
    if (!list) return false;
    surface->ResetStyles();
    surface->SetFont(font);
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    // The walk starts without a current box, so shapes outside the three groups are not recorded
    // and do not count towards the size.
    MeasureList(surface, list, nullptr, ROLE_NONE, number, 0);
    // This must follow the whole measurement: the number's shift depends on the text's growth, and
    // the scaling needs the complete bounds of each group.
    Resize();

    mRouterArea = mRouterBounds;
    mHasRouter = mRouterArea.mValid;
    // The body: the shapes, and the texts where their shape does not grow around them.
    if (mTextShapeArea.mValid) mBody.Unite(rect_of(mTextShapeArea));
    if (mNumberArea.mValid) mBody.Unite(rect_of(mNumberArea));
    if (!mTextResized && mTextExtent.mValid) mBody.Unite(rect_of(mTextExtent));
    if (!mNumberResized && mNumberExtent.mValid) mBody.Unite(rect_of(mNumberExtent));
    if (mBody.mValid) mExtent.Unite(rect_of(mBody));
    // The pointer widens the extent but not the body. Draw centres the body on the anchor, so a
    // long pointer does not push the callout off its place.
    if (mRouterArea.mValid) mExtent.Unite(rect_of(mRouterArea));
    // A document's numbers that overflow leave nothing to place or draw.
    return box_finite(mBody) && box_finite(mExtent);
  } catch (const std::exception&) {
    // The extent is filled last, so an exception during the measurement leaves it empty and Draw
    // then returns at once.
    return false;
  }
}

void cViewCallout::MeasureList(cRendererSurface* surface, cDrawEntries* list, rViewBox* current, uint8_t list_role,
                               int32_t number, int32_t depth) {
  // current is the box of the enclosing measured group, or null outside one, and list_role is the
  // role of the group that owns this list.
  if (!list || depth > cnMaxGroupDepth) return;
  rSkinSingleRoot* root = Tool();
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    switch (entry->kind) {
      case DK_LINE:
      case DK_CIRCLE:
      case DK_RECTANGLE:
      case DK_POLYGON:
      case DK_PATH:
      case DK_STRING:
        // Only the outline is recorded here; its bounds join the box after the group has been
        // walked, through unite_recorded.
        if (current) RecordEntry(root, *entry);
        break;
      case DK_SVG:
        // A picture has no recorded outline for unite_recorded to find, so its size goes straight
        // into the current box.
        if (current) MeasureSvg(surface, *entry, *current);
        break;
      case DK_FILL_RULE:
      case DK_TEXT_ALIGN:
      case DK_TEXT_SPACING:
      case DK_FONT:
      case DK_ORIGIN:
        // These are applied in list order because the entries after them are recorded and measured
        // under the font, origin and alignment then in force.
        draw_apply_state(root, *entry);
        break;
      case DK_GROUP: {
        cDrawEntries* group = entry->Group();
        if (!group) break;
        rViewBox* box = nullptr;
        if (entry->role == ROLE_TEXTSHAPE) {
          mTextShapeEntry = entry;
          // The numbering and router groups count only with their property on. Otherwise the
          // branch below leaves the whole group out and its entry pointer stays null, so it is not
          // drawn either.
          box = &mTextShapeBounds;
        } else if (entry->role == ROLE_NUMBERING && root->Property(TOOL_PROPERTY_NUMBERING)) {
          mNumberingEntry = entry;
          box = &mNumberBounds;
        } else if (entry->role == ROLE_ROUTER && root->Property(TOOL_PROPERTY_ROUTER)) {
          mRouterEntry = entry;
          box = &mRouterBounds;
        } else if (entry->role == ROLE_SKIPSECTION || entry->role == ROLE_NUMBERING || entry->role == ROLE_ROUTER) {
          break;
        }
        if (box) {
          MeasureList(surface, group, box, entry->role, number, depth + 1);
          unite_recorded(group, *box, depth + 1);
        } else {
          // A group without a box of its own passes the current one on, so shapes nested in it
          // still count towards the measured group around it.
          MeasureList(surface, group, current, entry->role, number, depth + 1);
        }
        break;
      }
      case DK_OBJECT: {
        rObject* object = object_of_entry(entry);
        if (!object) break;
        if (entry->role == ROLE_SHAPEBOX) {
          // Only a SHAPEBOX lying directly in the group's own list is the reference box. One in a
          // nested group fails the list comparison and is ignored.
          if (list_role == ROLE_TEXTSHAPE && mTextShapeEntry && list == mTextShapeEntry->Group()) {
            mTextShapeBox.FromObject(entry);
          } else if (list_role == ROLE_NUMBERING && mNumberingEntry && list == mNumberingEntry->Group()) {
            mNumberShapeBox.FromObject(entry);
            // These two values of the number's SHAPEBOX decide, separately for x and y, whether
            // the number moves along with the growing text shape.
            mFollowX = object->solid != 0;
            mFollowY = object->noth != 0;
          }
        } else if (entry->role == ROLE_TEXTBOX) {
          MeasureTextBox(surface, *entry);
        } else if (entry->role == ROLE_NUMBBOX) {
          MeasureNumberBox(surface, *entry, number);
        } else if (entry->role == ROLE_ROUTER && current) {
          delete entry->paths;
          // The pointer is cleared before the allocation: if new throws, the entry must not keep
          // an address that is already deleted.
          entry->paths = nullptr;
          entry->paths = new cPathGroup;
          // While this object lives the pointer's drawing goes into the entry's path group, from
          // which its bounds are then taken.
          cViewRecording recording(surface, entry->paths);
          object->DrawRouter(surface, nullptr, nullptr, 0, 0, 0, nullptr);
        }
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// The box a text laid out in a box takes: centred in it, the last line's spacing left out
// and 3 pixels added below; offset moves it across.
void text_extent(rViewBox& extent, const rViewBox& box, const cComplexText& text, double spacing, double offset) {
  // For a box at y 10 with height 40, a text of height 30 and a spacing of 5, the top is (40 - 25)
  // / 2 + 10 = 17.5 and the height is 30 - 5 + 3 = 28. A text larger than the box starts above or
  // left of it, as the difference turns negative.
  const double w = text.Width(), h = text.Height();
  extent.SetXYWH((box.mWidth - w) / 2 + box.mX1 + offset, (box.mHeight - (h - spacing)) / 2 + box.mY1, w,
                 h - spacing + 3);
}

}  // namespace

void cViewCallout::MeasureTextBox(cRendererSurface* surface, rDrawEntry& entry) {
  rObject* object = object_of_entry(&entry);
  mTextBox.FromObject(&entry);
  if (!object || !mTextBox.mValid) return;
  // The object is reset first so that the text is laid out with the present font. If no rich text
  // results, the extent stays empty and Resize does not grow the shape.
  object->Invalidate();
  object->PrepareRichText(surface, object->mask);
  if (object->rich) text_extent(mTextExtent, mTextBox, *object->rich, surface->GetLineSpacing(), 0);
}

void cViewCallout::MeasureNumberBox(cRendererSurface* surface, rDrawEntry& entry, int32_t number) {
  rObject* object = object_of_entry(&entry);
  mNumberBox.FromObject(&entry);
  if (!object || !mNumberBox.mValid) return;
  std::string text;
  if (mCustomNumber) {
    text = mCustomText;
    // A custom text is centred without an offset; a value still in the object would move it
    // sideways in text_extent.
    object->first_number_offset = 0;
  } else {
    text = object->FormatNumber(number);
  }
  // The measured string is kept so that Draw and GetNumberingText use exactly this one and need
  // not be given the number again.
  mNumberText = text;
  object->Invalidate();
  object->PrepareRichText(surface, text);
  if (object->rich)
    text_extent(mNumberExtent, mNumberBox, *object->rich, surface->GetLineSpacing(), object->first_number_offset);
}

void cViewCallout::Resize() {
  // Without resizing the area is simply the measured bounds. Growth needs the reference box, the
  // text box, the text's extent and the bounds together; if one is missing the shape keeps its
  // size.
  mTextShapeArea = mTextShapeBounds;
  if (mTextShapeBox.mValid && mTextBox.mValid && mTextExtent.mValid && mTextShapeBounds.mValid && mAutoResizeText) {
    // A reference box of no size gives no scale.
    if (mTextShapeBox.mWidth == 0 || mTextShapeBox.mHeight == 0) raise_error(errInvariant, "{SHAPEBOX size=0}");
    mTextResized = true;
    // The shape grows by as much as the text exceeds its box, which keeps the margins. A shape box
    // 100 wide with a text box of 80 and a text of 120 gives 100 + (120 - 80) = 140, so the scale
    // is 1.4. A shorter text shrinks the shape the same way.
    const double width = mTextShapeBox.mWidth + (mTextExtent.mWidth - mTextBox.mWidth);
    const double height = mTextShapeBox.mHeight + (mTextExtent.mHeight - mTextBox.mHeight);
    mTextScaleX = width / mTextShapeBox.mWidth;
    mTextScaleY = height / mTextShapeBox.mHeight;
    // This is how far the left edge moves when the shape box grows about its centre: from 100 to
    // 140 it is (100 - 140) / 2 = -20, that is 20 to the left.
    mTextShiftX = (mTextShapeBox.mWidth - width) / 2;
    mTextShiftY = (mTextShapeBox.mHeight - height) / 2;
    // The drawn outline is scaled about the centre of its own bounds, with factors taken from the
    // reference box, which may have another size and centre.
    mTextMatrix = scale_about_centre(mTextShapeBounds, mTextScaleX, mTextScaleY);
    transform_box(mTextShapeArea, mTextMatrix);
  }
  mNumberArea = mNumberBounds;
  // The numbering counts as present once these four boxes are valid, whether or not it is resized.
  if (mNumberShapeBox.mValid && mNumberBox.mValid && mNumberExtent.mValid && mNumberBounds.mValid) {
    if (mAutoResizeNumber) {
      if (mNumberShapeBox.mWidth == 0 || mNumberShapeBox.mHeight == 0)
        raise_error(errInvariant, "{SHAPEBOX size=0}");
      mNumberResized = true;
      const double width = mNumberShapeBox.mWidth + (mNumberExtent.mWidth - mNumberBox.mWidth);
      const double height = mNumberShapeBox.mHeight + (mNumberExtent.mHeight - mNumberBox.mHeight);
      mNumberMatrix =
          scale_about_centre(mNumberBounds, width / mNumberShapeBox.mWidth, height / mNumberShapeBox.mHeight);
      // After its own scaling the number shape follows the text shape's left or top edge along the
      // chosen axes. With a shift of -20 and mFollowX set it moves 20 to the left. DrawList gives
      // the number's text the same shift.
      if (mTextResized) matrix_translate(mNumberMatrix, mFollowX ? mTextShiftX : 0, mFollowY ? mTextShiftY : 0);
      transform_box(mNumberArea, mNumberMatrix);
    }
    mHasNumbering = true;
    mAutoNumber = !mCustomNumber;
  } else {
    mHasNumbering = false;
  }
  // The recordings are brought to the new size here, so that drawing can use them as they are.
  // Both calls come last, once the matrices are final.
  if (mTextResized && mTextShapeEntry) transform_recorded(mTextShapeEntry->Group(), mTextMatrix, 0);
  if (mNumberResized && mNumberingEntry) transform_recorded(mNumberingEntry->Group(), mNumberMatrix, 0);
}

// ---- drawing ----

void cViewCallout::Draw(cRendererSurface* surface, cFont* font, const rCalloutDrawOptions& options) {
  rSkinSingleRoot* root = Tool();
  if (!root || !surface || !mExtent.mValid) return;
  if (mAnchor.mValid) {
    const double cx = mAnchor.mX + mAnchorShiftX, cy = mAnchor.mY + mAnchorShiftY;
    // The body is centred on the shifted anchor. With a centre at x 300, a body 100 wide and mX1 =
    // 10, left is 250 and the offset is 240.
    const double left = cx - BodyWidth() / 2, top = cy - BodyHeight() / 2;
    mOffsetX = left - mBody.mX1;
    mOffsetY = top - mBody.mY1;
    // The line's ends are stored in the skin's coordinates because the offset is added again while
    // drawing. With an offset of 240, a target at x 400 is kept as 160.
    mLineStartX = mLineFromX - mOffsetX;
    mLineStartY = mLineFromY - mOffsetY;
    mLineEndX = cx - mOffsetX;
    mLineEndY = cy - mOffsetY;
    mPlacedBody = {left, top, true};
  } else {
    mOffsetX = mOffsetY = 0;
  }
  // A placement so far out that its numbers overflow draws nothing.
  for (double value : {mOffsetX, mOffsetY, mLineStartX, mLineStartY, mLineEndX, mLineEndY})
    if (!std::isfinite(value)) return;
  try {
    cViewDrawingScope lent(root, surface, font);
    surface->ResetStyles();
    surface->SetPixelZoom(1);
    surface->SetFont(font);
    root->PrepareToolDrawing(surface, font, nullptr, nullptr, 0, 0, false, 0);
    // The marks of the previous drawing are cleared in every list; an entry still marked would not
    // be drawn although the outline may no longer contain it.
    for (cDrawEntries* list = root->FirstList(); list; list = root->NextList()) clear_drawn_marks(root, list);
    cDrawEntries* list = root->FirstList();
    if (list) {
      // The merge pass marks the merged entries at every drawing, so that they are drawn
      // once, as the outline; it records them only when the outline is built anew.
      rObjShapeMerge* outline = Outline();
      // The outline can hold the pointer as it ran for one placement, so a change of anchor or
      // target shows in it only after a rebuild.
      if (outline && options.rebuild_outline) outline->DropCaches();
      if (outline && outline->parts != 0) {
        if (!outline->GroupIfAny()) {
          cPathGroup& group = outline->Group();
          {
            cViewRecording recording(surface, &group);
            // The outline is recorded without an offset, so a kept one stays usable when the body
            // moves; the real offset is set after the merge pass.
            tool_root_set_offset(root, 0, 0);
            root->ResetTransform();
            MergeList(list, role_bit(ROLE_NONE) | outline->parts, &group, 0);
          }
          // Building the outline has applied style commands to the surface, so it is set back
          // before the visible drawing starts. The branch that only marks entries applies none.
          surface->ResetStyles();
          surface->SetPixelZoom(1);
          surface->SetFont(font);
        } else {
          MergeList(list, role_bit(ROLE_NONE) | outline->parts, nullptr, 0);
        }
      }
      tool_root_set_offset(root, mOffsetX, mOffsetY);
      root->ResetTransform();
      if (!options.own_colours) SetPlacingColours(*surface);
      rWalk walk{surface,
                 root,
                 {.with_shadows = options.with_shadows, .own_colours = options.own_colours},
                 options.text_shape_hit,
                 options.numbering_hit,
                 options.router_hit};
      // The top level starts without a hit test; the three groups each bring their own.
      DrawList(walk, list, cnCalloutRoles, nullptr, false, false, 0);
    }
  } catch (const std::exception&) {
    // Drawing reports nothing: the picture ends where it failed.
  }
  // This also runs after a caught exception, so the caller does not get the surface back with the
  // callout's distortion, transformations or shadow.
  surface->ResetDistortion();
  surface->ResetTransformations(true);
  surface->ResetShadow();
  surface->SetPixelZoom(1);
}

void cViewCallout::MergeList(cDrawEntries* list, sDrawRoles filter, cPathGroup* outline, int32_t depth) {
  if (!list || depth > cnMaxGroupDepth) return;
  rSkinSingleRoot* root = Tool();
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    // The filter holds for this list only; each nested group is entered with the filter of its own
    // role.
    if (!role_in(filter, entry->role)) continue;
    const uint8_t kind = entry->kind;
    // The range test relies on the kinds from DK_LINE to DK_STRING being numbered without a
    // foreign kind between them.
    if (kind >= DK_LINE && kind <= DK_STRING) {
      if (!role_in(cnMergedPaths, entry->role) || !entry->paths) continue;
      if (outline) {
        // Each outline with the transformations it was recorded under, as the recorded
        // pointers are.
        for (int32_t i = 1; i <= entry->paths->Count(); ++i)
          if (rPathGroupItem* item = outline->NewItem()) *item = *entry->paths->At(i);
      }
      // The mark is set without an outline as well: when a kept outline is reused, this pass has
      // no other task.
      entry->consumed = 1;
    } else if (kind == DK_OBJECT) {
      if (!role_in(cnMergedObjects, entry->role)) continue;
      if (outline && entry->role == ROLE_ROUTER) DrawRouterObject(*entry, nullptr);
      entry->consumed = 1;
    } else if (kind == DK_GROUP) {
      // The numbering and router groups are entered only if Layout measured them, the same test
      // DrawList makes, so an unmeasured group does not reach the outline.
      cDrawEntries* group = entry->Group();
      if (entry->role == ROLE_TEXTSHAPE || (entry->role == ROLE_NUMBERING && mNumberingEntry) ||
          (entry->role == ROLE_ROUTER && mRouterEntry))
        MergeList(group, draw_group_filter(entry->role), outline, depth + 1);
    } else if (outline && (style_command_in_merge_pass(kind) || kind == DK_ORIGIN || kind == DK_MATRIX ||
                           kind == DK_VARIABLE || kind == DK_ENDPOINT)) {
      // State matters only while recording, as it shapes what the pointer adds to the outline.
      // When entries are merely marked, nothing is drawn and the surface is left alone.
      draw_apply_state(root, *entry);
    }
  }
}

void cViewCallout::DrawRouterObject(rDrawEntry& entry, cHitTest* hit) {
  rObject* object = object_of_entry(&entry);
  // The surface comes from the root, so this must be called while Draw's cViewDrawingScope is
  // open.
  cRendererSurface* surface = Tool()->surface;
  if (!object) return;
  // With a placement the pointer runs between the two points worked out in Draw; otherwise the
  // object draws it from its own data.
  if (mAnchor.mValid)
    object->DrawRouterBetween(surface, hit, mLineStartX, mLineStartY, mLineEndX, mLineEndY);
  else
    object->DrawRouter(surface, nullptr, hit, 0, 0, 0, nullptr);
}

void cViewCallout::DrawMerged(rWalk& walk, rDrawEntry& entry, cHitTest* hit, bool cached) {
  // The range begins at DK_CIRCLE, so a merged line takes no part in the hit test.
  const bool shape = entry.kind >= DK_CIRCLE && entry.kind <= DK_STRING;
  const bool router = entry.kind == DK_OBJECT && entry.role == ROLE_ROUTER;
  // A merged entry is already visible through the outline, so without a hit test there is nothing
  // left to do.
  if (!hit || (!shape && !router)) return;
  cRendererSurface& surface = *walk.surface;
  // Pen, fill and shadow return to their former state at the end of the scope; otherwise the next
  // entries would be painted with the hit ink.
  cRendererSaver keep(surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Shadow);
  surface.NoShadow();
  surface.NoPen();
  surface.SetFillColor(cnHitInk);
  if (router) {
    DrawRouterObject(entry, hit);
  } else if (cached && entry.paths) {
    surface.DrawRecordedGroup(entry.paths, hit);
  } else if (rElementRoutines* element = entry.Element()) {
    element->DrawHit(&surface, walk.root, hit);
  }
}

void cViewCallout::DrawList(rWalk& walk, cDrawEntries* list, sDrawRoles roles, cHitTest* hit, bool cached,
                            bool in_router, int32_t depth) {
  // With cached set, shapes come from the recordings Resize has scaled, not from their elements.
  // hit belongs to the group being walked, and in_router lets lines run to the placed points.
  if (!list || depth > cnMaxGroupDepth) return;
  cRendererSurface* surface = walk.surface;
  rSkinSingleRoot* root = walk.root;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (!role_in(roles, entry->role)) continue;
    if (entry->consumed) {
      DrawMerged(walk, *entry, hit, cached);
      continue;
    }
    const uint8_t kind = entry->kind;
    rElementRoutines* element = entry->Element();
    switch (kind) {
      // A line in the router group is redirected only under a placement; elsewhere it draws itself
      // at the skin's coordinates.
      case DK_LINE:
        if (auto* line = dynamic_cast<rObjLine*>(element); line && in_router && mAnchor.mValid)
          line->DrawBetween(surface, hit, mLineStartX, mLineStartY, mLineEndX, mLineEndY);
        else if (element)
          element->DrawHit(surface, root, hit);
        break;
      case DK_CIRCLE:
      case DK_RECTANGLE:
      case DK_POLYGON:
      case DK_PATH:
      case DK_STRING:
        // The recording already has the new size, whereas the element would draw at the size given
        // in the skin.
        if (cached && entry->paths)
          surface->DrawRecordedGroup(entry->paths, hit);
        else if (element)
          element->DrawHit(surface, root, hit);
        break;
      case DK_SVG: {
        rObjSVG* svg = svg_of_entry(entry);
        cImageSVG* image = svg ? svg->Image() : nullptr;
        if (!mTextResized || !image) {
          if (element) element->DrawHit(surface, root, hit);
          break;
        }
        // The picture grows with the text shape, about the shape box's centre.
        const double cx = mOffsetX + mTextShapeBox.mX1 + mTextShapeBox.mHalfW;
        // The offset is included because the surface is scaled after placement: the fixed point
        // has to be the shape box's centre where it appears on the surface.
        const double cy = mOffsetY + mTextShapeBox.mY1 + mTextShapeBox.mHalfH;
        std::unique_ptr<cTransformations> saved = surface->GetTransformations();
        surface->Translate(-cx, -cy);
        surface->Scale(mTextScaleX, mTextScaleY);
        surface->Translate(cx, cy);
        surface->DrawSVGSized(image, hit, svg->Width(), svg->Height(), svg->X(), svg->Y());
        // The scaling is meant for this picture alone, so the former transformations come back
        // before the next entry.
        surface->SetTransformations(saved.get(), true);
        break;
      }
      case DK_GROUP: {
        cDrawEntries* group = entry->Group();
        // The text shape uses recordings once it has been resized, and the numbering once either
        // of the two has been. The router never does, because its line depends on the placement.
        if (entry->role == ROLE_TEXTSHAPE)
          DrawList(walk, group, draw_group_filter(ROLE_TEXTSHAPE), walk.text_shape_hit, mTextResized, false, depth + 1);
        else if (entry->role == ROLE_NUMBERING && mNumberingEntry)
          DrawList(walk, group, draw_group_filter(ROLE_NUMBERING), walk.numbering_hit, mNumberResized || mTextResized,
                   false, depth + 1);
        else if (entry->role == ROLE_ROUTER && mRouterEntry)
          DrawList(walk, group, draw_group_filter(ROLE_ROUTER), walk.router_hit, false, true, depth + 1);
        break;
      }
      case DK_OBJECT: {
        rObject* object = object_of_entry(entry);
        if (!object) break;
        if (entry->role == ROLE_TEXTBOX) {
          object->DrawTextBox(surface, root, hit, nullptr, nullptr);
        } else if (entry->role == ROLE_NUMBBOX) {
          rPointOffset shift;
          // The shift matches the one Resize put into the number's matrix, under the same
          // condition, so the text stays in its shape. If the number was not resized its shape did
          // not move, and the text gets no shift.
          if (mTextResized && mNumberResized) shift = {mFollowX ? mTextShiftX : 0, mFollowY ? mTextShiftY : 0};
          object->DrawNumberBox(surface, root, mNumberText, true, hit, nullptr, &shift);
        } else if (entry->role == ROLE_ROUTER) {
          DrawRouterObject(*entry, hit);
        }
        break;
      }
      default:
        // A state entry ends here once it has been applied. The mask names the shadow kinds, whose
        // handling depends on the options in walk.state.
        if (ApplyState(root, *entry, walk.state, cnCalloutShadowKinds)) break;
        // The merged outline, images and every other element draw themselves.
        if (element) element->DrawHit(surface, root, hit);
        break;
    }
  }
}
