// The composition scene's two renderings: the canvas picture on the render thread and the
// output image on the caller's thread. The frame they share (background, band, border,
// watermark) is drawn by the same routines; only what the Parts make differ differs: the
// canvas draws through the view matrix, prefers reduced copies and records hit areas.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_placement.h"
#include "composer/scenes/com_scene_frame.h"
#include "composer/scenes/com_view_place.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_start_entries.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"

namespace {

// The frame around the scene: green in the output view, else light blue.
constexpr uint32_t cnFrameOutput = 0xFF008000u;
constexpr uint32_t cnFrameScene = 0xFF99CCFFu;
// The mode of complex text drawing that paints the text outside links.
constexpr uint8_t cnPanelTextPlain = 2;
constexpr double cnLogoWidth = 200;
// A logo drawn smaller than this says nothing: it is left out.
constexpr double cnLogoMinHeight = 24;
// Between the empty panel's text and the start tiles' first row.
constexpr double cnPanelTileGap = 7;
// Watermark fonts beyond the pages' range mean nothing and would cost any amount of memory.
constexpr double cnWatermarkMaxFont = 4096;

const char* const cnEmptyPanelText =
    "~<ct=[47,95,196];b>Image composition is currently empty.~) You can either ~<ct=mediumblue>capture "
    "screenshot(s)~>, ~<ct=mediumblue>add custom image(s)~>~) or ~<ct=mediumblue>paint~> with any of annotation "
    "tools.~>~(p) Currently active ~<ct=[0,100,0]>Capture Key~> is ~<ct=[0,100,0]>";

// The placement aspect of the output: the scene always keeps its proportions.
uint8_t output_aspect(uint8_t horizontal, uint8_t vertical) {
  const int32_t column = horizontal == ALIGN_LEFT ? 0 : horizontal == ALIGN_CENTER ? 1 : 2;
  const int32_t row = vertical == ALIGN_CENTER ? 0 : vertical == ALIGN_TOP ? 1 : 2;
  static constexpr uint8_t cnTable[3][3] = {{ASPECT_XMIN_YMID, ASPECT_XMIN_YMIN, ASPECT_XMIN_YMAX},
                                            {ASPECT_XMID_YMID, ASPECT_XMID_YMIN, ASPECT_XMID_YMAX},
                                            {ASPECT_XMAX_YMID, ASPECT_XMAX_YMIN, ASPECT_XMAX_YMAX}};
  return cnTable[column][row];
}

// An opaque picture's covering box, or (barrier) an entry whose drawing may read the
// surface beyond its own pixels, before which no later picture is taken as covering.
struct rCover {
  bool covers = false;
  bool barrier = false;
  rRectI box{};
};

// The covers of the composition's entries in order, on the context of the canvas pass.
std::vector<rCover> canvas_covers(const cRendererSurface& rs) {
  std::vector<rCover> covers;
  bool any = false;
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
    rCover& c = covers.emplace_back();
    // Magnifiers and placed tools are drawn by code of their own: they end the covers.
    c.barrier = !(e->kind == CAP_IMAGE || e->kind == CAP_ANNOT || e->kind == CAP_TEXT || e->kind == CAP_SHAPE ||
                  e->kind == CAP_LINE);
    c.covers = capture_picture_cover(rs, *e, c.box);
    any = any || c.covers;
  }
  if (!any) covers.clear();
  return covers;
}

// The boxes of the pictures drawn after the entry up to the next barrier, the nearest first
// (a few suffice: pictures further up cover less that is still drawn).
std::vector<rRectI> covered_after(const std::vector<rCover>& covers, size_t index) {
  constexpr size_t cnMostBoxes = 32;
  std::vector<rRectI> boxes;
  for (size_t i = index + 1; i < covers.size() && boxes.size() < cnMostBoxes; ++i) {
    if (covers[i].barrier) break;
    if (covers[i].covers) boxes.push_back(covers[i].box);
  }
  return boxes;
}

// Whether the scene's background, as the canvas fills it, is one opaque colour that leaves
// nothing of what lay below it inside its box: a solid colour over the whole scene, drawn
// with the context's plain blending, full alpha, no clip and no gamma.
bool background_opaque(const cRendererSurface& rs, const rComposition& c) {
  const rGraphicsState& s = rs.State();
  return c.df_backgr && c.bc_useclr && !c.bc_ibonly && !(c.bc_bckgrd && c.bc_bckgrd->used) &&
         (c.df_bckclr >> 24) == 0xFFu && s.compositionMode == 0 && s.masterAlpha == 255 && !s.clipOn &&
         s.gamma == 1.0;
}

// Clear(0) but for the pixels a pixel or more inside the device box (x1 < x2, y1 < y2), which an
// opaque colour filled over the box covers whole next: clearing them first was a whole
// surface written twice in every pass at the higher zooms.
void clear_around(cRendererSurface& rs, double x1, double y1, double x2, double y2) {
  cSurface* s = rs.Surface();
  const int32_t w = rs.Width(), h = rs.Height(), bytes = s ? s->PixelBytes() : 0;
  const bool usable = s && s->IsAssigned() && w > 0 && h > 0 && bytes > 0 && s->Width() == w && s->Height() == h;
  // Held to the surface (and a pixel beyond it) before the conversion; NaN keeps nothing.
  auto at = [](double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
  const int32_t kx1 = int32_t(at(std::ceil(x1) + 1, 0, w)), kx2 = int32_t(at(std::floor(x2) - 1, 0, w));
  const int32_t ky1 = int32_t(at(std::ceil(y1) + 1, 0, h)), ky2 = int32_t(at(std::floor(y2) - 1, 0, h));
  if (!usable || kx1 >= kx2 || ky1 >= ky2) {
    rs.Clear(0);
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = s->Row(y);
    if (y < ky1 || y >= ky2) {
      std::memset(row, 0, size_t(w) * size_t(bytes));
      continue;
    }
    std::memset(row, 0, size_t(kx1) * size_t(bytes));
    std::memset(row + size_t(kx2) * size_t(bytes), 0, size_t(w - kx2) * size_t(bytes));
  }
}

// Whether the scene's border leaves nothing on the surface: at the higher zooms the window
// often lies wholly inside the border's ring, whose stroke, clipped to the window, was still
// swept row by row. The ring's inner edge lies the border's width in from the scene's edges
// (and a rounded one within its radius more); a pixel is spared for the rasteriser.
bool border_misses_surface(const cRendererSurface& rs, const rComposition& c, const rViewPlace& place, double sw,
                           double sh) {
  if (!c.df_border || rs.State().shadowMode != SHADOW_NONE) return false;
  const double inner = std::max(0.0, double(c.bo_width)) + (c.bo_rnduse ? std::max(0.0, double(c.bo_rndpxs)) : 0.0);
  const double kx = (place.x2 - place.x1) / sw, ky = (place.y2 - place.y1) / sh;
  int32_t ox = 0, oy = 0;
  rs.GetOrigin(ox, oy);
  const double x1 = place.x1 + ox + inner * kx, x2 = place.x2 + ox - inner * kx;
  const double y1 = place.y1 + oy + inner * ky, y2 = place.y2 + oy - inner * ky;
  // Written so that a NaN answers false.
  return x1 <= -1 && y1 <= -1 && x2 >= rs.Width() + 1.0 && y2 >= rs.Height() + 1.0;
}

}  // namespace

tCapBitmap output_resample(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* scene, int32_t width,
                           int32_t height, uint8_t aspect, uint8_t filter, const rComposition* background) {
  if (!scene || !scene->IsOpened()) return nullptr;
  tCapBitmap resized = scene_bitmap(width, height);
  cAttached output(surface, rs, resized.get());
  if (!output) return nullptr;
  const double sw = scene->Width(), sh = scene->Height();
  rs.Clear(0);
  rs.SetViewport(aspect, 0, 0, sw, sh, 0, 0, width, height);
  if (background) {
    rs.ResetTransformations(true);
    rGradient* gradient = scene_background_fill(rs, *background);
    rs.Rectangle(nullptr, 0, 0, width, height);
    if (gradient) gradient->Unset(rs);
    rs.RestorePen();
    rs.SetViewport(aspect, 0, 0, sw, sh, 0, 0, width, height);
  }
  if (filter != 0) {
    rs.SetImageFilter(filter);
    rs.DrawBitmap(scene, true, nullptr, 0, 0, sw, sh);
  } else {
    // Nearest pixels of the pre-multiplied scene: drawn as what it is, so semi-transparent
    // pixels keep their colour.
    rs.SetAntiAlias(false);
    rs.DrawBitmap(scene, true, nullptr, 0, 0, sw, sh);
    rs.SetAntiAlias(true);
  }
  rs.ResetTransformations(false);
  return resized;
}

rWatermarkPlace watermark_place(uint8_t horizontal, uint8_t vertical, double width, double height, double pad_x,
                                double pad_y, double image_width, double image_height) {
  rWatermarkPlace p;
  switch (horizontal) {
    case 0:
      p.text_x = pad_x, p.align_h = ALIGN_LEFT, p.image_x = pad_x;
      break;
    case 1:
      p.text_x = width / 2, p.align_h = ALIGN_CENTER, p.image_x = width / 2 - image_width / 2;
      break;
    default:
      p.text_x = width - pad_x, p.align_h = ALIGN_RIGHT, p.image_x = width - pad_x - image_width;
      break;
  }
  switch (vertical) {
    case 0:
      p.text_y = pad_y, p.align_v = ALIGN_TOP, p.image_y = pad_y;
      break;
    case 1:
    case 2:
    case 3:
      p.text_y = 0.25 * vertical * height, p.align_v = ALIGN_CENTER, p.image_y = p.text_y - image_height / 2;
      break;
    default:
      p.text_y = height - pad_y, p.align_v = ALIGN_BOTTOM, p.image_y = height - pad_y - image_height;
      break;
  }
  return p;
}

// ---- the view snapshot and the calls ----

void TCaptureScene::PublishView(const rCanvasViewState& state) {
  std::lock_guard hold(mViewLock);
  mView = state;
}

rCanvasViewState TCaptureScene::ViewState() const {
  std::lock_guard hold(mViewLock);
  return mView;
}

void TCaptureScene::SetCanvasCalls(rCanvasCalls calls) { mCalls = std::move(calls); }

cHitTest* TCaptureScene::SceneEdgeHit(int32_t edge) const {
  return edge >= 1 && edge <= 4 ? mHitSceneEdge[size_t(edge - 1)].get() : nullptr;
}

void TCaptureScene::PostToUi(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!call || !application) return;
  QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

void TCaptureScene::DropOutputImage() {
  std::lock_guard hold(gCaptureLock);
  mOutput.reset();
}

// ---- the shared reflection band ----

bool TCaptureScene::PrepareBand() {
  const rComposition* c = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr;
  if (!c || !c->df_reflec) return false;
  const rSceneLayout& layout = gCaptureCommons->scene_layout;
  if (layout.refl_count <= 0 || !std::isfinite(layout.content_dx) || !std::isfinite(layout.refl_band_dy)) return false;
  const double bw = std::nearbyint(layout.content_dx), bh = std::nearbyint(layout.refl_band_dy);
  if (!bitmap_allowed(int64_t(std::clamp(bw, 0.0, 1e9)), int64_t(std::clamp(bh, 0.0, 1e9)))) return false;
  const int32_t w = int32_t(bw), h = int32_t(bh);
  if (!mBand || mBand->Width() != w || mBand->Height() != h) mBand = scene_bitmap(w, h);
  cSurfaceBitmap& surface = *mSurfaces[1];
  cRendererSurface& pair = *mRenderers[1];
  if (!mFadeStrip || mFadeStrip->Height() != h) {
    mFadeStrip = scene_bitmap(5, h);
    cAttached strip(surface, pair, mFadeStrip.get());
    if (strip) {
      pair.SetPixelZoom(1);
      pair.Clear(0);
      capture_paint_fade_strip(pair, c->df_bckclr, h);
    } else {
      mFadeStrip.reset();
    }
  }
  if (!mBand || !mFadeStrip || !surface.Bind(mBand.get(), true) || !pair.Attach(&surface)) return false;
  pair.Clear(0);
  rAffineMatrix m;
  matrix_identity(m);
  matrix_translate(m, -layout.margin_x, -(layout.margin_y + layout.content_dy + c->df_rflgap));
  pair.SetWorldMatrix(m, true);
  pair.SetPixelZoom(1);
  return true;
}

void TCaptureScene::FillBand(cRendererSurface& rs, uint8_t filter, bool with_reduced) {
  cRendererSurface& pair = *mRenderers[1];
  const rComposition& c = *gCaptureCommons->composition;
  const rSceneLayout& layout = gCaptureCommons->scene_layout;
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
    if (e->kind != CAP_IMAGE || !e->refl || e->iref) continue;
    pair.ResetTransformations(false);
    if (!capture_place_entry(pair, *e, filter)) continue;
    const double cx = e->offs_x + (e->dims_dx + e->dcrr_dx) / 2, cy = e->offs_y + (e->dims_dy + e->dcrr_dy) / 2;
    pair.Translate(-cx, -cy);
    pair.Scale(1, -1);
    pair.Translate(cx, cy);
    pair.Translate(0, 2 * (layout.content_dy + layout.margin_y) + c.df_rflgap - e->bbox_t - e->bbox_b);
    pair.Translate(0, e->bbox_t - e->rbox_t);
    capture_draw_picture(pair, *e, e->offs_x, e->offs_y, e->dims_dx, e->dims_dy, with_reduced);
  }
  pair.ResetTransformations(false);
  pair.Detach();
  if (!alpha_mask_by_column(mFadeStrip.get(), mBand.get(), 3) || !mBand->Premultiply(0)) return;
  rs.DrawBitmapXYWH(mBand.get(), layout.margin_x, layout.margin_y + layout.content_dy + c.df_rflgap, mBand->Width(),
                    mBand->Height(), true, nullptr);
}

// ---- the watermark ----

void TCaptureScene::DrawWatermark(cRendererSurface& rs, double width, double height, bool with_reduced) {
  const rComposition* c = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr;
  if (!c || !c->df_waterm) return;
  const rCaptureCommons& commons = *gCaptureCommons;
  if (c->wm_txtuse) {
    const double size = std::clamp<double>(c->wm_fsize, 1, cnWatermarkMaxFont);
    mFont->Select(c->wm_fface, sTextStyle(c->wm_fattr & (TEXT_BOLD | TEXT_ITALIC)), size);
    rs.SetFont(mFont.get());
    rs.RestoreFill();
    rs.SetTextMode(TEXT_FLAT);
    const bool graded = c->wm_fgrad && c->wm_fgrad->used && c->wm_fgrad->SetTextFill(rs);
    if (!graded) rs.SetTextColor(c->wm_fcolor);
    const rWatermarkPlace p = watermark_place(c->wm_alhorz, c->wm_alvert, width, height, c->wm_padd_x, c->wm_padd_y, 0, 0);
    rs.SetTextAlign(eAlign(p.align_h), eAlign(p.align_v));
    rs.DrawText(c->wm_text, nullptr, p.text_x, p.text_y);
    if (graded) c->wm_fgrad->Unset(rs);
    return;
  }
  if (!c->wm_imguse || !commons.HasWatermarkImage()) return;
  // wm_image2 is the framed copy of wm_width x wm_height, wm_image3 the reduced one.
  cBitmap* framed = commons.wm_image2.get();
  cBitmap* reduced = commons.wm_image3.get();
  cBitmap* plain = commons.wm_image.get();
  const rWatermarkPlace p =
      watermark_place(c->wm_alhorz, c->wm_alvert, width, height, c->wm_padd_x, c->wm_padd_y, commons.wm_width,
                      commons.wm_height);
  const bool alpha = c->wm_itruse;
  if (alpha) rs.SetAlpha(std::clamp(c->wm_itrans, 0, 255));
  if (with_reduced && reduced && reduced->IsOpened() && reduced->Width() > 4 && reduced->Height() > 4)
    rs.DrawBitmapPart(reduced, 2, 2, reduced->Width() - 4, reduced->Height() - 4, p.image_x, p.image_y,
                      commons.wm_width, commons.wm_height, true, nullptr);
  else if (framed && framed->IsOpened() && framed->Width() > 4 && framed->Height() > 4)
    rs.DrawBitmapPart(framed, 2, 2, framed->Width() - 4, framed->Height() - 4, p.image_x, p.image_y, commons.wm_width,
                      commons.wm_height, true, nullptr);
  else if (plain && plain->IsOpened())
    rs.DrawBitmapXYWH(plain, p.image_x, p.image_y, commons.wm_width, commons.wm_height, false, nullptr);
  if (alpha) rs.SetAlpha(255);
}

// ---- the canvas picture ----

void TCaptureScene::Render(int32_t width, int32_t height) {
  if (Renderer()) RenderCanvas(*Renderer(), width, height);
}

void TCaptureScene::DrawEmptyPanel(cRendererSurface& rs, double width, double height) {
  mFont->Select("Arial", 0, 14);
  rs.SetFont(mFont.get());
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextColor(0xFF000000u);
  std::string key;
  if (gCaptureCommons && gCaptureCommons->act) {
    const rCaptureCommons& k = *gCaptureCommons;
    rVirtualKey* name = mKeyNames ? mKeyNames->FindByCode(k.vkey) : nullptr;
    if (name) {
      rHotKey hot;
      hot.code = k.vkey;
      hot.alt = k.alt, hot.ctrl = k.ctrl, hot.shift = k.shft, hot.win_key = k.wink;
      cHotKeys::Describe(hot, name->name, key);
    } else {
      key = "~<ct=[192,0,0]>No Virtual Key~>";
    }
  } else {
    key = "~<ct=[192,0,0]>not defined yet~>";
  }
  cComplexText text;
  if (!text.OpenText(std::string(cnEmptyPanelText) + key + "~>. ") ||
      !text.Format(&rs, mFont.get(), ALIGN_CENTER, ALIGN_BOTTOM, 7, true) || !text.Layout(width - 40))
    return;
  // The logo is 200 wide unless that would push the text into the start tiles below it:
  // then it is drawn smaller, and left out when too little room remains.
  double top = 15, logo_w = 0;
  cImageSVG* logo = gLogoImage;
  if (logo) {
    rRectD box{};
    rs.SVGBoundsSized(logo, box, cnLogoWidth, 0, 0, 0);
    const double natural = box.y2 - box.y1;
    const double bottom = std::min(height - 15, cnMainStartTilesTop) - cnPanelTileGap;
    const double room = bottom - (15 + 15 + 7) - text.Height();
    const double logo_h = std::min(natural, room);
    if (natural > 0 && logo_h >= cnLogoMinHeight) {
      logo_w = cnLogoWidth * logo_h / natural;
      top = logo_h + 15 + 7;
    }
  }
  const double panel_x = (width - text.LayoutWidth()) / 2 - 10;
  rs.NoPen();
  rs.SetFillColor(0x96FFFFFFu);
  rs.RectangleXYWH(nullptr, panel_x, 15, text.LayoutWidth() + 20, height - 30);
  rs.RestorePen();
  if (logo_w > 0) rs.DrawSVGSized(logo, nullptr, logo_w, 0, (width - logo_w) / 2, 30);
  text.Render(&rs, cnPanelTextPlain, panel_x + 10, 15 + top, nullptr);
  mEmptyPanelText.x1 = panel_x + 10, mEmptyPanelText.y1 = 15 + top;
  mEmptyPanelText.x2 = panel_x + 10 + text.LayoutWidth(), mEmptyPanelText.y2 = 15 + top + text.Height();
}

void TCaptureScene::DrawSceneFrame(cRendererSurface& rs, double width, double height, double v, bool output,
                                   bool empty) {
  const double m = rs.UserLength(v);
  struct rEdge {
    int32_t index;
    double x1, y1, x2, y2;
  };
  const rEdge edges[4] = {{0, -m / 2, -1, width + m / 2, -1},
                          {3, -m / 2, height + 1, width + m / 2, height + 1},
                          {1, -1, -m / 2, -1, height + m / 2},
                          {2, width + 1, -m / 2, width + 1, height + m / 2}};
  rs.NoFill();
  if (!empty && !output) {
    rs.SetLineColor(cnInvisibleInk);
    rs.SetLineWidth(rs.UserLength(2.5));
    for (const rEdge& e : edges) rs.Line(mHitSceneEdge[size_t(e.index)].get(), e.x1, e.y1, e.x2, e.y2);
  }
  rs.SetLineWidth(2);
  rs.AddDash(7, 7);
  rs.SetLineColor(output ? cnFrameOutput : cnFrameScene);
  for (const rEdge& e : edges) rs.Line(nullptr, e.x1, e.y1, e.x2, e.y2);
  rs.ClearDashes(true);
  rs.RestoreFill();
}

void TCaptureScene::RenderCanvas(cRendererSurface& rs, int32_t width, int32_t height) {
  {
    std::lock_guard hold(gCaptureLock);
    const rCanvasViewState view = ViewState();
    const double sw = view.scene_width, sh = view.scene_height;
    const rViewPlace place =
        view.actual_size ? canvas_actual_place(sw, sh, view.actual_margin, view.actual_shift_x, view.actual_shift_y)
                         : canvas_fit_place(sw, sh, width, height);
    const double vw = place.x2 - place.x1, vh = place.y2 - place.y1;
    const rComposition* c = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr;
    const bool drawn = place.mapped && vw > 10 && vh > 10 && gCapture && c;
    if (drawn && !(mOutput && mOutput->IsOpened()) && gCapture->First() && background_opaque(rs, *c)) {
      int32_t ox = 0, oy = 0;
      rs.GetOrigin(ox, oy);
      clear_around(rs, place.x1 + ox, place.y1 + oy, place.x2 + ox, place.y2 + oy);
    } else {
      rs.Clear(0);
    }
    rs.SetFont(mFont.get());
    for (auto& hit : mHitSceneEdge) {
      if (!hit) hit = std::make_unique<cHitTest>();
      hit->Clear();
    }
    if (drawn) {
      rAffineMatrix m;
      matrix_identity(m);
      matrix_scale(m, vw / sw, vh / sh);
      matrix_translate(m, place.x1, place.y1);
      rs.SetWorldMatrix(m, true);
      rs.SetPixelZoom(1);
      const bool output = mOutput && mOutput->IsOpened();
      const bool empty = gCapture->First() == nullptr;
      bool band = false;
      if (output) {
        rs.SetImageFilter(IMAGE_FILTER_BILINEAR);
        rs.DrawBitmapXYWH(mOutput.get(), 0, 0, mOutput->Width(), mOutput->Height(), true, nullptr);
      } else {
        band = PrepareBand();
        if (empty) {
          DrawEmptyPanel(rs, sw, sh);
        } else if (c->df_backgr) {
          if (c->bc_useclr && !c->bc_ibonly) {
            rGradient* gradient = scene_background_fill(rs, *c);
            rs.Rectangle(nullptr, 0, 0, sw, sh);
            if (gradient) gradient->Unset(rs);
            rs.RestorePen();
          }
          // A picture prepared for another size is not drawn; the composer makes a new one.
          if (!scene_draw_background(rs, *c, *gCaptureCommons, sw, sh, true))
            PostToUi([calls = mCalls.request_background] {
              if (calls) calls(0);
            });
        }
      }
      if (band) FillBand(rs, IMAGE_FILTER_BICUBIC, true);
      const rObjectDrawing drawing = ObjectDrawing(rs, true, view.zoom);
      const std::vector<rCover> covers = output || !mCoveredOnce ? std::vector<rCover>{} : canvas_covers(rs);
      size_t index = 0;
      for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e), ++index) {
        if (output) {
          for (auto* hit : {e->hit_body.get(), e->hit_pointer.get(), e->hit_number.get()})
            if (hit) hit->Clear();
        } else {
          if (!covers.empty()) rs.SetCoveredBoxes(covered_after(covers, index));
          capture_draw_entry(drawing, *e);
        }
      }
      rs.ClearCoveredBoxes();
      rs.ResetTransformations(false);
      rs.ClearDashes(true);
      if (!output && !empty) {
        if (!border_misses_surface(rs, *c, place, sw, sh)) scene_draw_border(rs, *c, sw, sh);
        if (!c->rs_outwtm) DrawWatermark(rs, sw, sh, true);
      }
      // The frame reaches into the margin around the scene, also where the canvas keeps the
      // scene away from it.
      const double margin = view.actual_size ? view.actual_margin : std::min(place.x1, place.y1);
      DrawSceneFrame(rs, sw, sh, margin, output, empty);
    }
  }
  if (mModified.exchange(false))
    PostToUi([calls = mCalls.invalidate_overlay] {
      if (calls) calls();
    });
  const bool resample = mResamplePending.exchange(false);
  if (mBackgroundPending.exchange(false))
    PostToUi([calls = mCalls.request_background, resample] {
      if (calls) calls(resample ? 128 : 0);
    });
}

// ---- the output image ----

bool TCaptureScene::RenderOutput(bool take_lock, bool thumbnail) {
  std::unique_lock hold(gCaptureLock, std::defer_lock);
  if (take_lock) hold.lock();
  const rComposition* c = gCaptureCommons ? gCaptureCommons->composition.get() : nullptr;
  if (!gCapture || !c) return false;
  bool result = false;
  try {
    // A list not laid out yet (an empty composition) has the empty scene's size.
    const int32_t sdx = gCapture->scene_dx > 0 ? gCapture->scene_dx : cCapture::cnDefaultSceneWidth;
    const int32_t sdy = gCapture->scene_dy > 0 ? gCapture->scene_dy : cCapture::cnDefaultSceneHeight;
    const int32_t odx = gCapture->output_dx > 0 ? gCapture->output_dx : sdx;
    const int32_t ody = gCapture->output_dy > 0 ? gCapture->output_dy : sdy;
    const bool resampled = c->rs_method;
    const bool resize_filters = c->df_resize && c->rs_method;
    const uint8_t f_img = resize_filters ? c->rs_filter : uint8_t(IMAGE_FILTER_BILINEAR);
    const uint8_t f_xf = resize_filters ? IMAGE_FILTER_KAISER : IMAGE_FILTER_BICUBIC;
    const uint8_t aspect = output_aspect(c->rs_alhorz, c->rs_alvert);
    const int32_t tw = resampled ? sdx : odx, th = resampled ? sdy : ody;
    rAffineMatrix m;
    matrix_identity(m);
    if (!resampled && (sdx != odx || sdy != ody)) matrix_viewport(m, aspect, 0, 0, sdx, sdy, 0, 0, odx, ody);
    if (!mOutput || mOutput->Width() != tw || mOutput->Height() != th) mOutput = scene_bitmap(tw, th);
    const bool empty = gCapture->First() == nullptr;
    cSurfaceBitmap& surface = *mSurfaces[0];
    cRendererSurface& rs = *mRenderers[0];
    {
      cAttached scene(surface, rs, mOutput.get());
      if (scene) {
        rs.Clear(0);
        rs.SetFont(mFont.get());
        rs.SetWorldMatrix(m, true);
        rs.SetPixelZoom(1);
        if (c->df_backgr && c->bc_useclr && !c->bc_ibonly && !(resampled && sdx != odx && sdy != ody)) {
          rs.ResetWorldMatrix(true);
          rGradient* gradient = scene_background_fill(rs, *c);
          rs.Rectangle(nullptr, 0, 0, tw, th);
          if (gradient) gradient->Unset(rs);
          rs.RestorePen();
          rs.SetWorldMatrix(m, true);
        }
        const bool band = PrepareBand();
        if (!empty && c->df_backgr) scene_draw_background(rs, *c, *gCaptureCommons, sdx, sdy, false);
        if (band) FillBand(rs, f_xf, false);
        rObjectDrawing drawing = ObjectDrawing(rs, false, 100);
        drawing.place_filter = f_xf;
        for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
          if (e->kind == CAP_IMAGE) rs.SetImageFilter(f_img);
          capture_draw_entry(drawing, *e);
          rs.ResetTransformations(false);
        }
        rs.ResetTransformations(false);
        rs.ClearDashes(true);
        if (!empty) {
          scene_draw_border(rs, *c, sdx, sdy);
          if (!c->rs_outwtm) DrawWatermark(rs, sdx, sdy, false);
        }
        result = true;
      }
    }
    if (resampled && (sdx != odx || sdy != ody) && mOutput && mOutput->IsOpened()) {
      const bool fill = c->df_backgr && c->bc_useclr && !c->bc_ibonly;
      tCapBitmap resized = output_resample(surface, rs, mOutput.get(), odx, ody, aspect, c->rs_filter, fill ? c : nullptr);
      const bool drawn = resized != nullptr;
      if (drawn) {
        mOutput = std::move(resized);
      } else {
        // The scene-size image stays, but it is not the size asked for.
        result = false;
      }
    }
    {
      cAttached output(surface, rs, mOutput.get());
      if (output) {
        rs.SetFont(mFont.get());
        const double w = mOutput->Width(), h = mOutput->Height();
        if (c->rs_brduse) {
          const double half = c->rs_outbrd / 2.0;
          rs.NoFill();
          rs.SetLineWidth(c->rs_outbrd);
          rs.SetLineColor(c->rs_brdclr);
          const bool graded = c->rs_brdgrd && c->rs_brdgrd->used && c->rs_brdgrd->SetPen(rs);
          rs.Rectangle(nullptr, half, half, w - half, h - half);
          if (graded) c->rs_brdgrd->Unset(rs);
          rs.RestoreFill();
        }
        if (c->rs_outwtm && !thumbnail) DrawWatermark(rs, w, h, false);
      }
    }
    if (mControl && mOutput && mOutput->IsOpened() && mCalls.output_size) mCalls.output_size(mOutput->Width(), mOutput->Height());
  } catch (...) {
    // What was drawn stays; the attached scopes have detached.
  }
  return result;
}
