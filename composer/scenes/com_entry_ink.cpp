#include "composer/scenes/com_entry_ink.h"

#include <algorithm>
#include <cmath>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_placement.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_attached.h"
#include "framework/render/text/zef_font.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// Room around the geometry for the first drawing, in pixels of the scratch picture; a
// drawing that reaches its edge is drawn again with four times the room, twice at most.
constexpr double cnFirstRoom = 64;
constexpr int32_t cnRoomGrowths = 2;

// The box the entry's geometry spans: its placed box, its line's or pointer's points and
// its number badge.
struct rSpan {
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;

  void Take(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  bool Valid() const {
    return x1 <= x2 && y1 <= y2 && std::fabs(x1) <= cnPlacementLimit && std::fabs(y1) <= cnPlacementLimit &&
           std::fabs(x2) <= cnPlacementLimit && std::fabs(y2) <= cnPlacementLimit;
  }
};

rSpan geometry_span(const rCapEntry& e) {
  rSpan span;
  const bool line = e.kind == CAP_LINE || e.kind == CAP_TOOL_LINE;
  if (!line) span.Take(e.bbox_l, e.bbox_t), span.Take(e.bbox_r, e.bbox_b);
  if (line || e.kind == CAP_ANNOT || e.kind == CAP_TOOL_CALLOUT) {
    span.Take(e.lnfr_x, e.lnfr_y);
    span.Take(e.lnto_x, e.lnto_y);
  }
  if (e.kind == CAP_ANNOT && e.tool_annot) span.Take(e.lnto_x + e.tool_annot->cll_toshx, e.lnto_y + e.tool_annot->cll_toshy);
  if (e.num_dx > 0 && e.num_dy > 0) span.Take(e.num_x, e.num_y), span.Take(e.num_x + e.num_dx, e.num_y + e.num_dy);
  return span;
}

// A placed text or callout whose view waits for a new layout is laid out by the drawing;
// the measure leaves that layout due, for the drawing of the scenes that show the entry.
class cLayoutDue {
public:
  explicit cLayoutDue(rCapEntry& e)
      : mText(dynamic_cast<cViewText*>(e.tool_view.get())), mCallout(dynamic_cast<cViewCallout*>(e.tool_view.get())) {
    mDue = (mText && mText->mNeedsLayout) || (mCallout && mCallout->mNeedsRefresh);
  }
  ~cLayoutDue() {
    if (!mDue) return;
    if (mText) mText->mNeedsLayout = true;
    if (mCallout) mCallout->mNeedsRefresh = true;
  }
  cLayoutDue(const cLayoutDue&) = delete;
  cLayoutDue& operator=(const cLayoutDue&) = delete;

private:
  cViewText* mText;
  cViewCallout* mCallout;
  bool mDue = false;
};

bool image_casts_shadow(const rCapEntry& e) { return e.kind == CAP_IMAGE && e.shadow && e.shadow->shd_using; }

// The drawn pixels of the bitmap (alpha above 0): top and bottom rows first, then each row
// between only as far in as the box does not yet reach.
bool covered_box(cBitmap& bitmap, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  auto row_has = [&](int32_t y) {
    const uint8_t* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      if (p[4 * x + 3]) return true;
    return false;
  };
  y1 = 0;
  while (y1 < h && !row_has(y1)) ++y1;
  if (y1 == h) return false;
  y2 = h;
  while (y2 > y1 && !row_has(y2 - 1)) --y2;
  x1 = w, x2 = 0;
  for (int32_t y = y1; y < y2; ++y) {
    const uint8_t* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < x1; ++x)
      if (p[4 * x + 3]) {
        x1 = x;
        break;
      }
    for (int32_t x = w - 1; x >= x2; --x)
      if (p[4 * x + 3]) {
        x2 = x + 1;
        break;
      }
  }
  return x1 < x2;
}

}  // namespace

cEntryInk::cEntryInk() : mFont(std::make_unique<cFontWinTT>()) {
  // As the composition scene's font starts; every text selects its own face on it.
  mFont->Select("Tahoma", TEXT_BOLD, 30);
}

cEntryInk::~cEntryInk() = default;

bool cEntryInk::Measure(rCapEntry& e, rRectD& box) {
  const rSpan span = geometry_span(e);
  if (!span.Valid()) return false;
  if (e.kind == CAP_IMAGE && !image_casts_shadow(e)) return false;
  const double width = span.x2 - span.x1, height = span.y2 - span.y1;
  const cLayoutDue due(e);
  double room = cnFirstRoom;
  for (int32_t attempt = 0; attempt <= cnRoomGrowths; ++attempt, room *= 4) {
    // Scene units per side of room at full scale; the picture's pixels at scale 1 are whole
    // scene units from a whole origin.
    const double full = (std::ceil(width) + 2 * room + 2) * (std::ceil(height) + 2 * room + 2);
    const double scale = full > double(cnInkPixelLimit) ? std::sqrt(double(cnInkPixelLimit) / full) : 1.0;
    const double ox = std::floor(span.x1) - std::ceil(room / scale), oy = std::floor(span.y1) - std::ceil(room / scale);
    const double right = std::ceil(span.x2) + std::ceil(room / scale), bottom = std::ceil(span.y2) + std::ceil(room / scale);
    const int32_t pw = int32_t(std::ceil((right - ox) * scale)), ph = int32_t(std::ceil((bottom - oy) * scale));
    if (pw < 1 || ph < 1 || !bitmap_allowed(pw, ph)) return false;
    tCapBitmap scratch = scene_bitmap(pw, ph, eScenePixels::transparent);
    if (!scratch) return false;
    {
      cThreadRenderer painting(scratch.get());
      if (!painting) return false;
      cRendererSurface& rs = painting.Rs();
      rs.SetFont(mFont.get());
      rAffineMatrix m;
      matrix_identity(m);
      matrix_translate(m, -ox, -oy);
      matrix_scale(m, scale, scale);
      rs.SetWorldMatrix(m, true);
      rs.SetPixelZoom(1);
      if (e.kind == CAP_IMAGE) {
        if (capture_place_entry(rs, e, IMAGE_FILTER_BICUBIC)) capture_draw_image_shadow(rs, e);
      } else {
        const rObjectDrawing drawing{.rs = &rs, .canvas = false, .font = mFont.get(), .place_filter = IMAGE_FILTER_BICUBIC};
        capture_draw_entry(drawing, e);
      }
      rs.ResetTransformations(false);
      rs.ClearDashes(true);
    }
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!covered_box(*scratch, x1, y1, x2, y2)) return false;
    const bool at_edge = x1 == 0 || y1 == 0 || x2 == pw || y2 == ph;
    if (at_edge && attempt < cnRoomGrowths) continue;
    // A smaller scale covers a pixel more of the scene on each side.
    const double widen = scale < 1 ? 1 / scale : 0;
    box.x1 = ox + x1 / scale - widen, box.y1 = oy + y1 / scale - widen;
    box.x2 = ox + x2 / scale + widen, box.y2 = oy + y2 / scale + widen;
    return true;
  }
  return false;
}
