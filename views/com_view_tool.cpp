// The view base: boxes, the view's options line, the placed-tool blocks and the base
// measurement.
#include "views/com_view_tool.h"

#include <limits>
#include <new>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_styles.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- boxes ----

void rViewBox::Clear() { *this = rViewBox{}; }

// A refused entry leaves the earlier box standing, its mValid included, so a caller that needs to
// know whether this entry was taken has to clear the box first.
void rViewBox::FromObject(rDrawEntry* entry) {
  if (!entry || entry->kind != DK_OBJECT) return;
  if (entry->role != ROLE_SHAPEBOX && entry->role != ROLE_TEXTBOX && entry->role != ROLE_NUMBBOX) return;
  rObject* object = object_of_entry(entry);
  if (!object) return;
  mX1 = object->X();
  mY1 = object->Y();
  mX2 = mX1 + object->DX();
  mY2 = mY1 + object->DY();
  Update();
  mEntry = entry;
}

void rViewBox::SetXYWH(double x, double y, double width, double height) { SetCorners(x, y, x + width, y + height); }

// The corners are kept in the order given and mEntry is left as it was. From (10, 5) to (4, 9) the
// width is -6 and its half -3, while the height is 4.
void rViewBox::SetCorners(double x1, double y1, double x2, double y2) {
  mX1 = x1;
  mY1 = y1;
  mX2 = x2;
  mY2 = y2;
  Update();
}

void rViewBox::FromRect(const rRectD& rect) {
  SetCorners(rect.x1, rect.y1, rect.x2, rect.y2);
  // This has to follow SetCorners, whose Update marks the box valid whatever its size. An empty
  // rectangle keeps its corners and sizes but ends up not valid.
  mValid = rect.x2 > rect.x1 && rect.y2 > rect.y1;
}

void rViewBox::Update() {
  mWidth = mX2 - mX1;
  mHeight = mY2 - mY1;
  mHalfW = mWidth / 2;
  mHalfH = mHeight / 2;
  mValid = true;
}

// The comparisons take the first corner as the smaller one. A box (0, 0)-(10, 10) united with (5,
// -3)-(20, 8) becomes (0, -3)-(20, 10), 20 wide and 13 high. The rectangle itself is not tested,
// so callers filter out empty bounds beforehand.
void rViewBox::Unite(const rRectD& rect) {
  if (mValid) {
    if (rect.x1 < mX1) mX1 = rect.x1;
    if (rect.y1 < mY1) mY1 = rect.y1;
    if (rect.x2 > mX2) mX2 = rect.x2;
    if (rect.y2 > mY2) mY2 = rect.y2;
  } else {
    mX1 = rect.x1;
    mY1 = rect.y1;
    mX2 = rect.x2;
    mY2 = rect.y2;
  }
  Update();
}

void rViewPoint::Clear() { *this = rViewPoint{}; }

// ---- the view ----

bool view_tool_kind(const rSkinSingleRoot* root, uint8_t& kind, uint8_t& subtype, std::string& header) {
  // The results are reset before the null test, so a caller never reads values left from an
  // earlier call.
  header.clear();
  kind = 0;
  subtype = 0;
  if (!root) return false;
  if (const auto* type_tool = dynamic_cast<const rSkinToolShape*>(root)) {
    kind = TOOL_TYPE;
    subtype = type_tool->subtype;
  } else if (dynamic_cast<const rSkinToolText*>(root)) {
    kind = TOOL_TEXT;
  } else if (dynamic_cast<const rSkinToolMagnifier*>(root)) {
    kind = TOOL_MAGNIFIER;
  }
  // The header decides the answer: an empty one means the root is refused. Kind and subtype may be
  // set by then, so they count only when the result is true.
  header = tool_file_header(kind, subtype);
  return !header.empty();
}

cViewTool::~cViewTool() = default;

bool cViewTool::AttachTool(rSkinSingleRoot* root) { return StoreTool(root, false); }

bool cViewTool::Prepare() { return true; }

void cViewTool::WriteViewData(cWriteFlow& flow, std::string_view indentation) {
  flow.WriteLine(std::string(indentation) + "~{skin_view <nodata=yes>}");
}

bool cViewTool::ReadViewData(const rTCToken* token) {
  // The match is tested first, so the metadata is looked at only for a token that matched; a
  // variable of the same name is not accepted.
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES, TCM_LIST), "skin_view", "", nullptr) &&
         !token->metadata->variable;
}

bool cViewTool::SaveToolToBlock(const void*& data, int32_t& size) {
  // The root comes from the virtual Tool(), not from mTool, so a view that overrides it saves the
  // root it answers with.
  rSkinSingleRoot* root = Tool();
  uint8_t kind = 0, subtype = 0;
  std::string header;
  if (!view_tool_kind(root, kind, subtype, header)) return false;
  // A plain memory stream, whose size is what the writer wrote (a text flow starts with a
  // chunk of zeros, and the container goes back to fill in picture sizes).
  cMemoryFlow flow;
  if (!flow.Rewrite()) return false;
  cSaveSkin save(root, "", header, {.kind = kind, .no_thumbnail = true, .flow = &flow});
  if (!save.Start(false)) return false;
  const int64_t length = flow.Size();
  // The size is handed out as an int32_t, so a longer stream is refused before the casts below.
  // Writing leaves the position behind the data, hence the seek to 0 before reading.
  if (length <= 0 || length > std::numeric_limits<int32_t>::max() || !flow.Seek(0)) return false;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size_t(length)]);
  if (!block || !flow.Read(block.get(), int32_t(length))) return false;
  // The block is replaced only after everything was read, so each failure above leaves the old
  // block and the caller's data and size untouched. The move frees the old block, and pointers
  // from an earlier save end with it.
  mBlock = std::move(block);
  mBlockSize = int32_t(length);
  data = mBlock.get();
  size = mBlockSize;
  return true;
}

std::unique_ptr<rSkinSingleRoot> cViewTool::LoadToolFromBlock(const void* data, int32_t size, std::string_view header,
                                                              uint8_t kind, uint8_t subtype) {
  if (!data || size <= 0) return nullptr;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, size);
  if (!flow.Open()) return nullptr;
  cLoadSkin load("", header, kind, subtype, &flow);
  if (!load.Start(false)) return nullptr;
  std::unique_ptr<rSkinSingleRoot> root = load.TakeRoot();
  // On success the view keeps a plain pointer to the root the caller receives, so the caller must
  // keep that root alive while the view uses it. A refused root is freed on return; a failure
  // before this step leaves the view's current tool attached.
  if (!root || !AttachTool(root.get())) return nullptr;
  return root;
}

void cViewTool::ClearBlock() {
  mBlock.reset();
  mBlockSize = 0;
}

// ---- measuring ----

cViewDrawingScope::cViewDrawingScope(rSkinObject* root, cRendererSurface* surface, cFont* font)
    : mRoot(root), mSurface(root ? root->surface : nullptr), mFont(root ? root->font : nullptr) {
  if (!mRoot) return;
  // The initialisers above have already saved the root's own surface and font, so overwriting them
  // here loses nothing. Nested scopes on one root unwind in reverse order, each restoring what it
  // found.
  root->surface = surface;
  root->font = font;
}

cViewDrawingScope::~cViewDrawingScope() {
  if (!mRoot) return;
  mRoot->surface = mSurface;
  mRoot->font = mFont;
}

cViewRecording::cViewRecording(cRendererSurface* surface, cPathGroup* group) : mSurface(surface) {
  surface->BeginRecording(group, true, true);
}

cViewRecording::~cViewRecording() { mSurface->EndRecording(); }

namespace {

// The bounds of the recorded paths that have a vertex; false when none has.
bool recorded_bounds(cPathGroup& group, rRectD& bounds) {
  bounds = group.Bounds();
  // The group counts from 1. Its overall bounds alone do not tell an empty outline from a real
  // one, so one path with valid bounds is required.
  for (int32_t i = 1; i <= group.Count(); ++i)
    if (group.At(i)->boundsValid) return true;
  return false;
}

// Entries are taken in list order, because a font or origin affects the drawables after it. The
// top list has depth 0; a group nested deeper than cnMaxGroupDepth adds nothing to the box, which
// also ends the recursion.
void measure_list(rSkinSingleRoot* root, cRendererSurface* surface, cFont* font, cDrawEntries* list,
                  sDrawRoles group_roles, rViewBox& box, int32_t depth) {
  if (!list || depth > cnMaxGroupDepth) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    switch (entry->kind) {
      case DK_LINE:
      case DK_CIRCLE:
      case DK_RECTANGLE:
      case DK_POLYGON:
      case DK_PATH:
      case DK_STRING:
        cViewTool::UniteRecorded(cViewTool::RecordEntry(root, *entry), box);
        break;
      case DK_SVG:
        cViewTool::MeasureSvg(surface, *entry, box);
        break;
      // Only state that can move or reshape later drawables is applied; colours fall to the
      // default branch, as they do not change bounds.
      case DK_FILL_RULE:
      case DK_TEXT_ALIGN:
      case DK_TEXT_SPACING:
      case DK_FONT:
      case DK_ORIGIN:
        draw_apply_state(root, *entry);
        break;
      case DK_GROUP:
        if (role_in(group_roles, entry->role))
          measure_list(root, surface, font, entry->Group(), group_roles, box, depth + 1);
        break;
      default:
        break;
    }
  }
}

}  // namespace

cPathGroup* cViewTool::RecordEntry(rSkinObject* root, rDrawEntry& entry) {
  rElementRoutines* element = entry.Element();
  if (!element || !root || !root->surface) return nullptr;
  delete entry.paths;
  // The pointer is cleared before the allocation, so if that raises, the entry does not hold a
  // freed outline.
  entry.paths = nullptr;
  entry.paths = new cPathGroup;
  // The recording ends when this goes out of scope, on return as well as when Draw raises. The
  // entry keeps the outline, and the caller only borrows it.
  cViewRecording recording(root->surface, entry.paths);
  element->Draw(root->surface, root);
  return entry.paths;
}

// A null outline is accepted, so the result of RecordEntry can be passed straight in.
void cViewTool::UniteRecorded(cPathGroup* paths, rViewBox& box) {
  rRectD bounds{};
  if (paths && recorded_bounds(*paths, bounds)) box.Unite(bounds);
}

void cViewTool::MeasureSvg(cRendererSurface* surface, rDrawEntry& entry, rViewBox& box) {
  rObjSVG* svg = svg_of_entry(&entry);
  cImageSVG* image = svg ? svg->Image() : nullptr;
  if (!surface || !image || !image->IsOpened()) return;
  rRectD bounds{};
  surface->SVGBoundsSized(image, bounds, svg->Width(), svg->Height(), svg->X(), svg->Y());
  if (rect_double_is_valid(bounds)) box.Unite(bounds);
}

bool cViewTool::ApplyState(rSkinObject* root, rDrawEntry& entry, const rViewDrawOptions& options,
                           sDrawKinds shadow_kinds, sDrawKinds kinds) {
  const uint8_t kind = entry.kind;
  if (!draw_kind_sets_state(kind)) return false;
  // A state entry that is held back still answers true, so the calling walk knows it was a state
  // command and need not try it as a drawable.
  if (!(kinds & kind_bit(kind))) return true;
  constexpr sDrawKinds cnOwnColourKinds = kind_bit(DK_PEN_COLOR) | kind_bit(DK_PEN_GRADIENT) |
                                          kind_bit(DK_FILL_COLOR) | kind_bit(DK_FILL_GRADIENT) |
                                          kind_bit(DK_SHADOW_COLOR) | kind_bit(DK_TEXT_COLOR) |
                                          kind_bit(DK_SVG_COLOR) | kind_bit(DK_MASTER_ALPHA);
  // With own_colours off, a pen colour entry stops here and the colours from SetPlacingColours
  // stay in force.
  if (!options.own_colours && (cnOwnColourKinds & kind_bit(kind))) return true;
  if (!options.with_shadows && (shadow_kinds & kind_bit(kind))) return true;
  draw_apply_state(root, entry);
  return true;
}

// These colours last only if the walk that follows runs ApplyState with own_colours off; otherwise
// the tool's own colour commands replace them.
void cViewTool::SetPlacingColours(cRendererSurface& surface) {
  surface.SetLineColor(0xC8FF0000u);
  surface.SetFillColor(0x78FF0000u);
  surface.SetTextColor(0x78FF0000u);
  surface.SetSvgColor(0x3CFF0000u);
  surface.SetAlpha(100);
}

void cViewTool::MeasureEntries(rSkinSingleRoot* root, cRendererSurface* surface, cFont* font, cDrawEntries* list,
                               sDrawRoles group_roles, rViewBox& box) {
  if (!root || !surface || !list) return;
  // RecordEntry draws on the root's surface, so the loan must be in place before the walk starts.
  // The box is not cleared here: several lists can be measured into one box, and a fresh
  // measurement needs a cleared one.
  cViewDrawingScope lent(root, surface, font);
  measure_list(root, surface, font, list, group_roles, box, 0);
}
