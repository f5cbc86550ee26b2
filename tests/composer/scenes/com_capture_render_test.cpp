// The composition scene's renderings: the canvas picture (empty panel, frame, background,
// band, border, watermark, the view snapshot and the calls it posts), magnifiers and placed
// tools, and the output image with its resample, border and watermark.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_view_place.h"
#include "controls/widgets/qln_start_entries.h"
#include "controls/widgets/qln_menus.h"
#include "elements/model/com_skins.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "tests/composer/scenes/com_scene_pixels.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"
#include "tests/views/zef_test_views.h"
#include "views/com_view_callout.h"
#include "views/com_view_tool.h"

namespace {

using namespace scene_pixels;
using rPx = rBGRA;

rPx px(cBitmap& bitmap, int32_t x, int32_t y) { return pixel_of(bitmap, x, y); }
void expect_px(cBitmap& bitmap, int32_t x, int32_t y, rPx want, int tolerance = 3) {
  expect_pixel(bitmap, x, y, want, tolerance);
}

// Pixels in the rectangle whose colour is near the colour (alpha above 200).
int count_near(cBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int r, int g, int b) {
  int n = 0;
  for (int32_t y = std::max(y1, 0); y < std::min(y2, bitmap.Height()); ++y)
    for (int32_t x = std::max(x1, 0); x < std::min(x2, bitmap.Width()); ++x) {
      const rPx p = px(bitmap, x, y);
      if (p.a > 200 && std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40) ++n;
    }
  return n;
}

int count_opaque(cBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = std::max(y1, 0); y < std::min(y2, bitmap.Height()); ++y)
    for (int32_t x = std::max(x1, 0); x < std::min(x2, bitmap.Width()); ++x) n += px(bitmap, x, y).a > 30 ? 1 : 0;
  return n;
}

tCapBitmap solid(int32_t width, int32_t height, rPx c) { return solid_bitmap(width, height, c); }

// A drawing target of its own.
struct rTarget {
  rTarget(int32_t width, int32_t height) : bitmap(solid(width, height, {0, 0, 0, 0})) {
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_TRUE(rs.Attach(&surface));
  }
  ~rTarget() { rs.Detach(); }
  tCapBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

class CaptureRender : public ::testing::Test {
protected:
  void SetUp() override {
    own_commons = !gCaptureCommons;
    if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
    rComposition& c = Scene();
    c.df_backgr = true;
    c.bc_useclr = true;
    c.bc_ibonly = false;
    c.bc_useimg = false;
    c.df_bckclr = 0xFF0000FFu;  // blue
    c.df_border = false;
    c.df_reflec = false;
    c.df_waterm = false;
    c.rs_brduse = false;
    c.rs_outwtm = false;
    c.rs_method = true;
    c.rs_filter = IMAGE_FILTER_BILINEAR;
    c.rs_alhorz = ALIGN_CENTER;
    c.rs_alvert = ALIGN_CENTER;
    gCaptureCommons->act = false;
    gCaptureCommons->scene_layout = {};
    composer_model_start();
    SetSizes(100, 100, 100, 100);
    scene = std::make_unique<TCaptureScene>(nullptr, nullptr);
    View(100, 100);
  }
  void TearDown() override {
    scene.reset();
    composer_model_end();
    if (own_commons) {
      delete gCaptureCommons;
      gCaptureCommons = nullptr;
    }
  }
  static rComposition& Scene() { return *gCaptureCommons->composition; }
  static void SetSizes(int32_t sdx, int32_t sdy, int32_t odx, int32_t ody) {
    gCapture->scene_dx = sdx, gCapture->scene_dy = sdy, gCapture->output_dx = odx, gCapture->output_dy = ody;
  }
  // The canvas shows the scene 1:1 at the margin.
  void View(int32_t w, int32_t h, int32_t margin = 0, int32_t zoom = 100) {
    scene->PublishView({.scene_width = w, .scene_height = h, .zoom = zoom, .actual_size = true, .actual_margin = margin});
  }
  tCapBitmap Canvas(int32_t w, int32_t h) {
    rTarget t(w, h);
    scene->RenderCanvas(t.rs, w, h);
    return std::move(t.bitmap);
  }
  rCapEntry* Shape(double x, double y, double w, double h, uint32_t colour) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_SHAPE;
    e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
    e->tool_shape = rTShapeAttr::Create();
    e->tool_shape->shp_bgclr = colour;
    return e;
  }

  bool own_commons = false;
  std::unique_ptr<TCaptureScene> scene;
};

// ---- the canvas picture ----

// The render thread draws every frame with one drawing context, which keeps the shadows'
// blurred masks. Each frame of a sequence that moves, resizes, zooms and changes a shadowed
// object must be the frame a new context draws: a kept mask used where it no longer fits
// would show.
TEST_F(CaptureRender, KeptShadowsFollowTheirObjectsFromFrameToFrame) {
  rCapEntry* e = Shape(20.25, 20, 40, 30, 0xFFFF0000u);
  rShadowAttr& shadow = *(e->tool_shape->shadow = rShadowAttr::Create());
  shadow.shd_using = true, shadow.shd_radix = 4, shadow.shd_ofset = 6;
  struct rFrame {
    const char* name;
    std::function<void()> change;
    int32_t layer = 100;  // the layer's side; above 100 the scene is shown fitted, enlarged
  };
  const rFrame frames[] = {
      {"first", [] {}},
      {"the same again", [] {}},
      {"moved by a quarter pixel (the mask keeps its size)", [e] { e->offs_x += 0.25; }},
      {"moved by whole pixels", [e] { e->offs_x += 3, e->offs_y -= 2; }},
      {"resized", [e] { e->dims_dx += 5; }},
      {"blur changed", [&shadow] { shadow.shd_radix = 2; }},
      {"distance changed", [&shadow] { shadow.shd_ofset = 9; }},
      {"direction changed", [&shadow] { shadow.shd_head = 0; }},
      {"colour changed", [&shadow] { shadow.shd_shclr = 0x8000FF00u; }},
      {"zoomed", [] {}, 173},
      {"back at 1:1", [] {}},
  };
  auto render = [&](cRendererSurface& rs, int32_t side) {
    tCapBitmap bitmap = solid(side, side, {0, 0, 0, 0});
    cSurfaceBitmap surface;
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_TRUE(rs.Attach(&surface));
    scene->RenderCanvas(rs, side, side);
    rs.Detach();
    return bitmap;
  };
  cRendererSurface warm;
  for (const rFrame& f : frames) {
    SCOPED_TRACE(f.name);
    f.change();
    if (f.layer == 100) {
      View(100, 100);
    } else {
      scene->PublishView({.scene_width = 100, .scene_height = 100, .zoom = 100});
    }
    tCapBitmap kept = render(warm, f.layer);
    cRendererSurface fresh_context;
    tCapBitmap fresh = render(fresh_context, f.layer);
    ASSERT_EQ(kept->DataSize(), fresh->DataSize());
    EXPECT_EQ(std::memcmp(kept->Data(), fresh->Data(), size_t(kept->DataSize())), 0);
    // The shadow is there: beyond the shape, darker than the blue background.
    if (f.layer == 100) EXPECT_LT(px(*kept, 62, 40).b, 200);
  }
}

// A picture of noise, opaque unless alpha says otherwise (straight alpha).
tCapBitmap noise_picture(int32_t width, int32_t height, uint32_t seed, uint8_t alpha = 255) {
  tCapBitmap b = solid(width, height, {0, 0, 0, 0});
  uint32_t state = seed * 2654435761u + 1;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = b->ScanLine(y);
    for (int32_t x = 0; x < width; ++x, p += 4) {
      state = state * 1664525u + 1013904223u;
      p[0] = uint8_t(state >> 24), p[1] = uint8_t(state >> 16), p[2] = uint8_t(x * 255 / width), p[3] = alpha;
    }
  }
  return b;
}

// The canvas leaves out what opaque pictures drawn later cover. Each composition is drawn
// with and without that, and both pictures must be the same to the byte, and every hit area
// answer the same at every point: pictures stacked as captures are, with shadows, with a
// half-transparent picture or one with a transparent frame on top, turned, in perspective
// and corrected in size, with shapes and callouts between them, the pictures drawn from
// their framed copies or from the source, fitted (shrunk: the costly filter) whole and in a
// scrolled window, enlarged, scrolled at 800 %.
TEST_F(CaptureRender, PicturesCoveredByLaterOpaqueOnesDrawAsWhenDrawnWhole) {
  struct rPicture {
    double x, y, w, h;
    uint8_t alpha = 255;
    bool shadow = false;
    bool framed = false;  // drawn from the framed display copy, 2 transparent pixels around
    double turn = 0;
    bool perspective = false;
    double correct = 0;  // size correction, both ways
  };
  struct rObject {
    uint8_t kind;  // CAP_SHAPE or CAP_ANNOT
    double x, y, w, h;
  };
  struct rCase {
    const char* name;
    std::vector<rPicture> pictures;
    std::vector<std::pair<size_t, rObject>> objects;  // drawn before the picture of that index
    int32_t layer_w = 300, layer_h = 220;
    int32_t zoom = 100;         // above 100: the layer is the scene's view at that zoom
    int32_t origin_x = 0, origin_y = 0;  // the window into such a layer
    int32_t window_w = 0, window_h = 0;  // the window's size when not the layer's
  };
  std::vector<rPicture> stack;
  for (int i = 0; i < 8; ++i) stack.push_back({10.0 + 17 * i, 8.0 + 13.3 * i, 180, 110, 255, i % 3 == 1, i % 2 == 1});
  const rCase cases[] = {
      {"stacked captures", stack, {}},
      {"stacked, a half-transparent picture on top",
       [&] {
         auto p = stack;
         p.push_back({40, 30, 200, 120, 128});
         return p;
       }(),
       {}},
      {"stacked, a picture with a transparent frame on top",
       [&] {
         auto p = stack;
         p.push_back({30.5, 20.25, 150, 100, 254});
         return p;
       }(),
       {}},
      {"turned, in perspective and corrected pictures over each other",
       {{20, 20, 200, 150}, {60, 40, 200, 150, 255, false, false, 15}, {30, 60, 200, 150, 255, true, true, 0, true},
        {50, 30, 180, 140, 255, false, true, 0, false, -40}, {90.7, 70.2, 160, 120}},
       {}},
      {"shapes and callouts between the pictures",
       stack,
       {{3, {CAP_SHAPE, 60, 50, 90, 70}}, {5, {CAP_ANNOT, 20, 90, 120, 60}}, {8, {CAP_SHAPE, 100, 100, 80, 40}}}},
      {"stacked, shown enlarged", stack, {}, 700, 520},
      {"stacked, scrolled at 800 %", stack, {}, 480, 360, 800, -1300, -900},
      {"stacked, the window at 800 % over the edge of the top picture", stack, {}, 400, 300, 800, -1700, -1180},
      {"stacked, fitted, a window into the layer", stack, {}, 300, 220, 100, -60, -45, 170, 120},
  };
  const int32_t scene_w = 340, scene_h = 240;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCapture->Clear();
    SetSizes(scene_w, scene_h, scene_w, scene_h);
    uint32_t seed = 1;
    for (size_t i = 0; i <= c.pictures.size(); ++i) {
      for (const auto& [before, o] : c.objects) {
        if (before != i) continue;
        rCapEntry* e = gCapture->AppendEntry();
        e->kind = o.kind;
        e->offs_x = o.x, e->offs_y = o.y, e->dims_dx = o.w, e->dims_dy = o.h;
        if (o.kind == CAP_SHAPE) {
          e->tool_shape = rTShapeAttr::Create();
          e->tool_shape->shp_bgclr = 0xC000A000u;
        } else {
          e->tool_annot = rTAnnotAttr::Create();
          e->lnfr_x = o.x - 10, e->lnfr_y = o.y - 20, e->lnto_x = o.x + 20, e->lnto_y = o.y + 10;
        }
      }
      if (i == c.pictures.size()) break;
      const rPicture& p = c.pictures[i];
      rCapEntry* e = gCapture->AppendEntry();
      e->kind = CAP_IMAGE;
      e->offs_x = p.x, e->offs_y = p.y, e->dims_dx = p.w, e->dims_dy = p.h;
      e->cbox_r = int32_t(p.w), e->cbox_b = int32_t(p.h);
      e->rang = p.turn;
      e->dcrr_dx = e->dcrr_dy = p.correct;
      if (p.perspective) e->puse = true, e->p1x = 10, e->p1y = 5, e->p3x = -8;
      const int32_t w = int32_t(p.w), h = int32_t(p.h);
      if (p.framed) {
        // Pre-multiplied; its frame transparent, as the framed copy is.
        e->img_display = solid(w + 4, h + 4, {0, 0, 0, 0});
        tCapBitmap inner = noise_picture(w, h, seed++, p.alpha);
        for (int32_t y = 0; y < h; ++y) std::memcpy(e->img_display->ScanLine(y + 2) + 8, inner->ScanLine(y), 4 * size_t(w));
      } else {
        e->img_source = noise_picture(w, h, seed++, p.alpha);
      }
      if (p.alpha == 254) {
        // A transparent frame around an opaque inside.
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) e->img_source->ScanLine(y)[4 * x + 3] = x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ? 0 : 255;
      }
      if (p.shadow) {
        e->shadow = rShadowAttr::Create();
        e->shadow->shd_using = true, e->shadow->shd_radix = 4, e->shadow->shd_ofset = 5;
      }
    }
    scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = c.zoom});
    int32_t lw = c.layer_w, lh = c.layer_h;
    if (c.zoom > 100) {
      const int32_t margin = int32_t(std::nearbyint(std::min(scene_w, scene_h) * 8.0 / 84.0));
      lw = (scene_w + 2 * margin) * c.zoom / 100, lh = (scene_h + 2 * margin) * c.zoom / 100;
    }
    struct rPass {
      tCapBitmap picture;
      std::vector<std::vector<uint8_t>> hits;  // each entry's three hit areas over the window
    };
    const int32_t bw = c.window_w ? c.window_w : c.layer_w, bh = c.window_h ? c.window_h : c.layer_h;
    const auto pass = [&](bool covered_once) {
      scene->SetDrawCoveredOnce(covered_once);
      rPass r;
      r.picture = solid(bw, bh, {0, 0, 0, 0});
      cSurfaceBitmap surface;
      cRendererSurface rs;
      EXPECT_TRUE(surface.Bind(r.picture.get(), true));
      if (c.origin_x || c.origin_y) rs.SetOrigin(c.origin_x, c.origin_y);
      EXPECT_TRUE(rs.Attach(&surface));
      if (c.origin_x || c.origin_y) rs.SetSkipInvisible(true);
      scene->RenderCanvas(rs, lw, lh);
      rs.Detach();
      for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
        for (const auto* hit : {e->hit_body.get(), e->hit_pointer.get(), e->hit_number.get()}) {
          std::vector<uint8_t>& answers = r.hits.emplace_back();
          if (!hit) continue;
          for (double y = -c.origin_y - 2.0; y < -c.origin_y + bh + 2; y += 1.5)
            for (double x = -c.origin_x - 2.0; x < -c.origin_x + bw + 2; x += 1.5)
              answers.push_back(hit->HitAtF(x, y));
        }
      return r;
    };
    const rPass whole = pass(false), once = pass(true);
    scene->SetDrawCoveredOnce(true);
    ASSERT_EQ(whole.picture->DataSize(), once.picture->DataSize());
    int32_t differ = 0;
    for (int32_t y = 0; y < bh; ++y)
      differ += std::memcmp(whole.picture->ScanLine(y), once.picture->ScanLine(y), 4 * size_t(bw)) != 0;
    EXPECT_EQ(differ, 0) << "rows that differ";
    EXPECT_EQ(count_opaque(*once.picture, 0, 0, bw, bh) > bw * bh / 4, true);
    ASSERT_EQ(whole.hits.size(), once.hits.size());
    for (size_t i = 0; i < whole.hits.size(); ++i) EXPECT_TRUE(whole.hits[i] == once.hits[i]) << "hit area " << i;
  }
}

// At 800 % the canvas draws a window of the layer and leaves out what lies beyond it,
// deciding from the objects' own points where it can (ellipses and rounded bodies from
// their boxes, before their arcs are flattened, to the same hit areas byte for byte).
// Windows over all of a composition of shapes (bordered, shadowed, turned), lines with
// heads, callouts and text boxes show the same pixels and every hit area answers the same
// as when everything is drawn (an arrow head reaching into the window from a line that
// stays outside it too); and with the hit tests taking the paint's sweeps where the window
// cuts a shape, the same as with every recording swept on its own.
std::vector<int64_t> hit_area(const cHitTest* hit);

TEST_F(CaptureRender, AtHighZoomWhatIsLeftOutOfTheWindowNeitherShowsNorHits) {
  const int32_t scene_w = 340, scene_h = 240;
  SetSizes(scene_w, scene_h, scene_w, scene_h);
  for (int i = 0; i < 12; ++i) {
    const double x = 15 + (i % 4) * 80.5, y = 20 + (i / 4) * 75.25;
    rCapEntry* e = nullptr;
    switch (i % 4) {
      case 0: {
        e = Shape(x, y, 50, 40, 0xFF20A020u);
        e->tool_shape->shp_kind = uint8_t(i % 8 == 0 ? SHAPE_KIND_STAR : SHAPE_KIND_ELLIPSE);
        e->tool_shape->shp_usebo = true, e->tool_shape->shp_borsz = 5;
        e->rang = i * 7.0;
        break;
      }
      case 1: {
        e = Shape(x, y, 60, 30, 0xC0A02020u);
        e->tool_shape->shadow = rShadowAttr::Create();
        e->tool_shape->shadow->shd_using = true, e->tool_shape->shadow->shd_radix = 3;
        break;
      }
      case 2: {
        e = gCapture->AppendEntry();
        e->kind = CAP_LINE;
        e->lnfr_x = x, e->lnfr_y = y, e->lnto_x = x + 55, e->lnto_y = y + 40;
        e->tool_line = rTLineAttr::Create();
        e->tool_line->pen_width = 4, e->tool_line->pen_toarr = true;
        break;
      }
      default: {
        e = gCapture->AppendEntry();
        e->kind = i % 8 == 3 ? CAP_ANNOT : CAP_TEXT;
        e->offs_x = x, e->offs_y = y, e->dims_dx = 60, e->dims_dy = 35;
        if (e->kind == CAP_ANNOT) {
          e->tool_annot = rTAnnotAttr::Create();
          e->lnfr_x = x - 12, e->lnfr_y = y + 50, e->lnto_x = x + 30, e->lnto_y = y + 17;
        } else {
          e->tool_text = rTTextAttr::Create();
          e->tool_text->shp_using = true;
        }
        break;
      }
    }
  }
  scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = 800});
  const int32_t margin = int32_t(std::nearbyint(std::min(scene_w, scene_h) * 8.0 / 84.0));
  const int32_t lw = (scene_w + 2 * margin) * 8, lh = (scene_h + 2 * margin) * 8;
  const int32_t ww = 320, wh = 240;
  for (int32_t wy = 0; wy + wh <= lh; wy += 470) {
    for (int32_t wx = 0; wx + ww <= lw; wx += 390) {
      SCOPED_TRACE(testing::Message() << "window at " << wx << ", " << wy);
      // Everything drawn; skipping, the curved shapes asking by their boxes first or not;
      // skipping with the box first and every recording swept on its own.
      std::vector<uint8_t> answers[4];
      std::vector<std::vector<int64_t>> areas[4];
      tCapBitmap pictures[4];
      for (int skip = 0; skip < 4; ++skip) {
        pictures[skip] = solid(ww, wh, {0, 0, 0, 0});
        cSurfaceBitmap surface;
        cRendererSurface rs;
        EXPECT_TRUE(surface.Bind(pictures[skip].get(), true));
        rs.SetOrigin(-wx, -wy);
        EXPECT_TRUE(rs.Attach(&surface));
        rs.SetSkipInvisible(skip > 0);
        rs.AskWithBoxFirst(skip >= 2);
        rs.ShareHitSweeps(skip < 3);
        scene->RenderCanvas(rs, lw, lh);
        rs.Detach();
        for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
          for (const auto* hit : {e->hit_body.get(), e->hit_pointer.get(), e->hit_number.get()}) {
            areas[skip].push_back(hit_area(hit));
            answers[skip].push_back(hit ? !hit->IsEmpty() : 2);
            if (!hit) continue;
            for (int32_t y = wy - 2; y < wy + wh + 2; y += 2)
              for (int32_t x = wx - 2; x < wx + ww + 2; x += 2) answers[skip].push_back(hit->HitAt(x, y));
          }
      }
      for (int skip = 1; skip < 4; ++skip) {
        EXPECT_EQ(std::memcmp(pictures[0]->Data(), pictures[skip]->Data(), size_t(pictures[0]->DataSize())), 0);
        EXPECT_TRUE(answers[0] == answers[skip]);
      }
      EXPECT_TRUE(areas[1] == areas[2]);
      EXPECT_TRUE(areas[2] == areas[3]);
    }
  }
}

// A hit area whole: whether it holds a recording, its box and origin, its mask's place and
// every byte of the mask.
std::vector<int64_t> hit_area(const cHitTest* hit) {
  if (!hit) return {-1};
  cHitTest& h = const_cast<cHitTest&>(*hit);
  const rRectI& box = h.RecordedBox();
  std::vector<int64_t> all{h.IsEmpty(), box.x1, box.y1, box.x2, box.y2, h.OriginX(), h.OriginY(),
                           h.MaskX(), h.MaskY(), h.MaskWidth(), h.MaskHeight(), h.MaskPixels().IsValid()};
  const std::vector<uint8_t> bytes = zef_test::mask_bytes(h.MaskPixels());
  all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

// The canvas keeps each object's hit areas from one picture to the next, their masks'
// storage too. Frame after frame of compositions that change (objects moved by fractions and
// whole pixels, grown and shrunk, shown enlarged, at 800 % through a window, and back), every
// hit area of the kept ones is the one a new hit test records, byte for byte: overlapping
// bordered and turned shapes, pictures opaque over shapes, a transparent one and one with a
// transparent frame, shadowed objects, callouts with pointers, lines with heads.
TEST_F(CaptureRender, KeptHitAreasRecordAsNewOnesFromFrameToFrame) {
  const int32_t scene_w = 300, scene_h = 220;
  struct rFrame {
    const char* name;
    std::function<void()> change;
    int32_t zoom = 100;  // above 100: the layer is the scene's view at that zoom, seen through a window
    int32_t layer = 0;   // else the layer's width when not the scene's (fitted, enlarged)
  };
  std::vector<rCapEntry*> objects;
  const auto shift = [&](double dx, double dy, double grow) {
    for (rCapEntry* e : objects) {
      e->offs_x += dx, e->offs_y += dy, e->dims_dx += grow, e->dims_dy += grow / 2;
      e->lnfr_x += dx, e->lnto_x += dx + grow, e->lnfr_y += dy, e->lnto_y += dy;
    }
  };
  const rFrame frames[] = {
      {"first", [] {}},
      {"the same again", [] {}},
      {"moved by fractions", [&] { shift(0.3, 0.65, 0); }},
      {"moved by whole pixels and grown", [&] { shift(4, -3, 9); }},
      {"shrunk", [&] { shift(0, 0, -14); }},
      {"shown enlarged", [] {}, 100, 520},
      {"at 800 % through a window", [] {}, 800},
      {"back at 1:1", [] {}},
  };
  struct rCase {
    const char* name;
    std::function<void()> make;
  };
  const auto shape = [&](double x, double y, double w, double h, uint32_t colour, double border, double turn) {
    rCapEntry* e = Shape(x, y, w, h, colour);
    e->tool_shape->shp_usebo = border > 0, e->tool_shape->shp_borsz = border;
    e->rang = turn;
    return e;
  };
  const auto picture = [&](double x, double y, int32_t w, int32_t h, uint32_t seed, uint8_t alpha) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_IMAGE;
    e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
    e->cbox_r = w, e->cbox_b = h;
    e->img_source = noise_picture(w, h, seed, alpha);
    return e;
  };
  const auto shadowed = [](rCapEntry* e) {
    rShadowAttr& shadow = *((e->kind == CAP_IMAGE ? e->shadow : e->tool_shape->shadow) = rShadowAttr::Create());
    shadow.shd_using = true, shadow.shd_radix = 4, shadow.shd_ofset = 5;
  };
  const rCase cases[] = {
      {"overlapping bordered shapes, turned",
       [&] {
         shape(20.5, 30.25, 120, 80, 0xFF20A020u, 6, 0);
         shape(60, 50, 90, 70.5, 0x80A02020u, 3.5, 17);
         shape(100.25, 20, 70, 120, 0xFF2020A0u, 0, -33);
         shape(40, 120, 200, 12, 0xFFA0A020u, 9, 0);
       }},
      {"pictures over shapes, a transparent picture, one with a transparent frame",
       [&] {
         shape(30, 30, 150, 100, 0xFF20A020u, 4, 0);
         picture(50.5, 40.25, 120, 90, 1, 255);
         shape(150, 90, 80, 60, 0xFFA02020u, 0, 10);
         picture(140, 70, 100, 80, 2, 0);
         rCapEntry* framed = picture(20, 110, 90, 70, 3, 255);
         for (int32_t y = 0; y < 70; ++y)
           for (int32_t x = 0; x < 90; ++x)
             framed->img_source->ScanLine(y)[4 * x + 3] = x < 4 || y < 4 || x >= 86 || y >= 66 ? 0 : 255;
         picture(60, 60, 110, 70, 4, 255)->rang = 25;
       }},
      {"shadowed objects, callouts with pointers, lines with heads",
       [&] {
         shadowed(shape(20, 20, 100, 70, 0xFF20A020u, 5, 0));
         shadowed(picture(130.5, 30, 90, 60, 5, 255));
         for (int i = 0; i < 2; ++i) {
           rCapEntry* e = gCapture->AppendEntry();
           e->kind = CAP_ANNOT;
           e->offs_x = 60 + 110 * i, e->offs_y = 110, e->dims_dx = 80, e->dims_dy = 45;
           e->tool_annot = rTAnnotAttr::Create();
           e->tool_annot->cll_kind = uint8_t(i == 0 ? CALLOUT_ARROW : CALLOUT_TALK);
           e->lnfr_x = e->offs_x - 15, e->lnfr_y = 190, e->lnto_x = e->offs_x + 30, e->lnto_y = 130;
         }
         rCapEntry* line = gCapture->AppendEntry();
         line->kind = CAP_LINE;
         line->lnfr_x = 30.5, line->lnfr_y = 200, line->lnto_x = 270, line->lnto_y = 150.25;
         line->tool_line = rTLineAttr::Create();
         line->tool_line->pen_width = 5, line->tool_line->pen_toarr = true, line->tool_line->pen_frarr = true;
       }},
  };
  const int32_t margin = int32_t(std::nearbyint(std::min(scene_w, scene_h) * 8.0 / 84.0));
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCapture->Clear();
    SetSizes(scene_w, scene_h, scene_w, scene_h);
    c.make();
    objects.clear();
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) objects.push_back(e);
    for (const rFrame& f : frames) {
      SCOPED_TRACE(f.name);
      f.change();
      int32_t lw = scene_w, lh = scene_h, ww = scene_w, wh = scene_h, ox = 0, oy = 0;
      if (f.zoom > 100) {
        lw = (scene_w + 2 * margin) * f.zoom / 100, lh = (scene_h + 2 * margin) * f.zoom / 100;
        ww = 360, wh = 260, ox = -lw / 3, oy = -lh / 3;
        scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = f.zoom});
      } else if (f.layer) {
        lw = ww = f.layer, lh = wh = f.layer * scene_h / scene_w;
        scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = 100});
      } else {
        View(scene_w, scene_h);
      }
      const auto render = [&] {
        tCapBitmap bitmap = solid(ww, wh, {0, 0, 0, 0});
        cSurfaceBitmap surface;
        cRendererSurface rs;
        EXPECT_TRUE(surface.Bind(bitmap.get(), true));
        if (ox || oy) rs.SetOrigin(ox, oy);
        EXPECT_TRUE(rs.Attach(&surface));
        if (ox || oy) rs.SetSkipInvisible(true);
        scene->RenderCanvas(rs, lw, lh);
        rs.Detach();
        std::vector<std::vector<int64_t>> areas;
        for (rCapEntry* e : objects)
          for (const auto* hit : {e->hit_body.get(), e->hit_pointer.get(), e->hit_number.get()})
            areas.push_back(hit_area(hit));
        return areas;
      };
      const std::vector<std::vector<int64_t>> kept = render();
      // The same frame recorded by new hit tests; the kept ones come back for the next.
      std::vector<std::array<std::unique_ptr<cHitTest>, 3>> aside;
      for (rCapEntry* e : objects)
        aside.push_back({std::move(e->hit_body), std::move(e->hit_pointer), std::move(e->hit_number)});
      const std::vector<std::vector<int64_t>> fresh = render();
      for (size_t i = 0; i < objects.size(); ++i) {
        objects[i]->hit_body = std::move(aside[i][0]);
        objects[i]->hit_pointer = std::move(aside[i][1]);
        objects[i]->hit_number = std::move(aside[i][2]);
      }
      ASSERT_EQ(kept.size(), fresh.size());
      int32_t recorded = 0;
      for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i] == fresh[i]) << "hit area " << i;
        recorded += kept[i].size() > 1 && kept[i][0] == 0;
      }
      EXPECT_GE(recorded, int32_t(objects.size()) / 2);
    }
  }
}

TEST_F(CaptureRender, EmptyCanvasShowsThePanelInTheLightBlueFrame) {
  main_startup_prepare();
  ASSERT_NE(gLogoImage, nullptr);
  cVirtualKeys names;
  names.Add("Print Screen", 44);
  struct rCase {
    const char* name;
    bool key_on;
    cVirtualKeys* names;
    bool red;  // the key text is red ("not defined yet", "No Virtual Key")
  } const cases[] = {
      {"key named", true, &names, false},
      {"key off", false, &names, true},
      {"key not in the table", true, nullptr, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCaptureCommons->act = c.key_on;
    gCaptureCommons->vkey = 44;
    scene->SetKeyNames(c.names);
    View(500, 380, 20);
    tCapBitmap b = Canvas(540, 420);
    // No background: the panel's translucent white, not the blue, behind the text.
    const rPx panel = px(*b, 40, 380);
    EXPECT_EQ(panel.b, panel.r);
    EXPECT_NEAR(panel.a, 150, 3);
    // The logo, centred from y 30 down to the text: its dark teal rim.
    EXPECT_GT(count_near(*b, 20 + 150, 20 + 30, 20 + 350, 20 + int32_t(scene->EmptyPanelText().y1), 0x0d, 0x55, 0x63),
              20);
    EXPECT_EQ(count_near(*b, 20, 20, 520, 400, 192, 0, 0) > 20, c.red);
    // The dashed light-blue frame, and no edge hit areas on an empty canvas.
    EXPECT_GT(count_near(*b, 0, 17, 540, 22, 153, 204, 255), 100);
    EXPECT_TRUE(scene->SceneEdgeHit(1)->IsEmpty());
  }
  scene->SetKeyNames(nullptr);
  main_startup_release();
}

// Every colour of the empty panel's text reads on the panel over every canvas pattern the
// canvas may lie on (WCAG AA, 4.5:1), measured on the drawn pixels: the canvas put over the
// pattern as the composer layers them, against the panel alone over the same pattern.
TEST_F(CaptureRender, TheEmptyPanelsTextReadsOverEveryCanvasPattern) {
  main_startup_prepare();
  cVirtualKeys names;
  names.Add("Print Screen", 44);
  scene->SetKeyNames(&names);
  gCaptureCommons->vkey = 44;
  constexpr int32_t w = 540, h = 420;
  // Over an opaque picture, as premultiplied pixels are laid one over the other.
  const auto over = [](cBitmap& top, cBitmap& under, int32_t x, int32_t y) {
    const rPx t = px(top, x, y), u = px(under, x, y);
    uint8_t* p = under.ScanLine(y) + 4 * x;
    p[0] = uint8_t(t.b + u.b * (255 - t.a) / 255), p[1] = uint8_t(t.g + u.g * (255 - t.a) / 255);
    p[2] = uint8_t(t.r + u.r * (255 - t.a) / 255), p[3] = 255;
  };
  struct rRun {
    const char* name;
    uint32_t colour;
    bool key_off_only;
  } const runs[] = {
      {"black", color_rgb(0, 0, 0), false},          {"the heading's blue", color_rgb(47, 95, 196), false},
      {"mediumblue", color_rgb(0, 0, 205), false},   {"the key's green", color_rgb(0, 100, 0), false},
      {"the key's red", color_rgb(192, 0, 0), true},
  };
  for (const bool key_on : {false, true}) {
    gCaptureCommons->act = key_on;
    View(500, 380, 20);
    tCapBitmap canvas = Canvas(w, h);
    const rRectD box = scene->EmptyPanelText();
    const rPx panel = px(*canvas, 40, 380);
    ASSERT_GT(panel.a, 0);
    for (uint8_t pattern = CANVAS_PATTERN_CONFIGURED; pattern <= CANVAS_PATTERN_TICTAC; ++pattern) {
      SCOPED_TRACE(testing::Message() << (key_on ? "key named" : "key off") << ", pattern " << int(pattern));
      rTarget shot(w, h), backdrop(w, h);
      paint_canvas_pattern(shot.rs, w, h, pattern);
      paint_canvas_pattern(backdrop.rs, w, h, pattern);
      tCapBitmap ground = solid(w, h, panel);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) over(*canvas, *shot.bitmap, x, y), over(*ground, *backdrop.bitmap, x, y);
      for (const rRun& run : runs) {
        SCOPED_TRACE(run.name);
        const rInkContrast ink = ink_contrast(*shot.bitmap, *backdrop.bitmap, 20 + int32_t(box.x1), 20 + int32_t(box.y1),
                                              20 + int32_t(box.x2) + 1, 20 + int32_t(box.y2) + 1, run.colour);
        if (run.key_off_only && key_on) continue;
        EXPECT_GT(ink.pixels, 10) << "the colour is drawn";
        EXPECT_GE(ink.least, 4.5);
      }
    }
  }
  scene->SetKeyNames(nullptr);
  main_startup_release();
}

// A scene names keys from the program's table unless told otherwise: an active key in it
// is described (no red), one outside it reads "No Virtual Key" (red).
TEST_F(CaptureRender, TheEmptyCanvasNamesTheKeyFromTheProgramsTable) {
  main_startup_prepare();
  for (const auto& [code, red] : {std::pair{120, false}, std::pair{999, true}}) {
    SCOPED_TRACE(code);
    gCaptureCommons->act = true;
    gCaptureCommons->vkey = code;
    gCaptureCommons->ctrl = true;
    View(500, 380, 20);
    tCapBitmap b = Canvas(540, 420);
    EXPECT_EQ(count_near(*b, 20, 20, 520, 400, 192, 0, 0) > 20, red);
  }
  gCaptureCommons->ctrl = false;
  main_startup_release();
}

// The start tiles lie over the panel from y 190 down: the text ends above them, with or
// without the capture key's description, and the logo above the text.
TEST_F(CaptureRender, TheEmptyPanelKeepsItsTextAboveTheStartTiles) {
  main_startup_prepare();
  ASSERT_NE(gLogoImage, nullptr);
  ASSERT_NE(gStartEntries, nullptr);
  cVirtualKeys names;
  names.Add("Print Screen", 44);
  scene->SetKeyNames(&names);
  for (const bool key_on : {false, true}) {
    SCOPED_TRACE(key_on ? "key named" : "key off");
    gCaptureCommons->act = key_on;
    gCaptureCommons->vkey = 44;
    View(500, 380, 20);
    tCapBitmap b = Canvas(540, 420);
    const rRectD& text = scene->EmptyPanelText();
    ASSERT_GT(text.y2 - text.y1, 30) << "the text was drawn";
    int32_t tiles = 0;
    for (rStartTile* t = gStartEntries->FirstTile(); t; t = t->next) {
      if (t->kind != START_TILE_BITMAP) continue;
      ++tiles;
      gStartEntries->LayoutTile(t, 6, 3);
      const double caption_top = t->y + t->captionRect.top, icon_top = t->y + t->iconRect.top;
      EXPECT_LT(text.y2, std::min({t->y, caption_top, icon_top})) << t->caption.View();
    }
    EXPECT_EQ(tiles, 9);
    // Nothing of the text below its box: the rows between it and the tiles stay the panel's.
    EXPECT_EQ(count_near(*b, 20, 20 + int32_t(std::ceil(text.y2)) + 1, 520, 20 + 190, 0, 0, 0), 0);
    // The logo between the panel's top and the text, centred.
    EXPECT_GT(count_near(*b, 20 + 150, 20 + 30, 20 + 350, 20 + int32_t(text.y1), 0x0d, 0x55, 0x63), 20);
  }
  scene->SetKeyNames(nullptr);
  main_startup_release();
}

TEST_F(CaptureRender, CanvasFrameBackgroundBorderAndWatermark) {
  rComposition& c = Scene();
  struct rCase {
    const char* name;
    bool ibonly, border, rounded, watermark, outwtm;
    std::vector<std::pair<std::pair<int, int>, rPx>> probes;
  } const cases[] = {
      {"full background", false, false, false, false, false, {{{1, 1}, {255, 0, 0, 255}}, {{50, 50}, {255, 0, 0, 255}}}},
      // Colour inside the rounded border only: nothing outside the inset rounded rectangle.
      {"inside a rounded border",
       true,
       true,
       true,
       false,
       false,
       {{{3, 3}, {0, 0, 0, 0}}, {{70, 70}, {255, 0, 0, 255}}, {{70, 2}, {0, 255, 0, 255}}}},
      {"scene watermark", false, false, false, true, false, {{{95, 95}, {0, 255, 0, 255}}}},
      {"watermark on the output only", false, false, false, true, true, {{{95, 95}, {255, 0, 0, 255}}}},
  };
  Shape(30, 30, 20, 20, 0xFFFFFF00u);
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    c.bc_ibonly = k.ibonly;
    c.df_border = k.border;
    c.bo_width = 10;
    c.bo_color = 0xFF00FF00u;
    c.bo_rnduse = k.rounded;
    c.bo_rndpxs = 30;
    c.df_waterm = k.watermark;
    c.rs_outwtm = k.outwtm;
    c.wm_txtuse = false;
    c.wm_imguse = true;
    gCaptureCommons->wm_image.reset(solid(10, 10, {0, 255, 0, 255}).release());
    gCaptureCommons->wm_width = gCaptureCommons->wm_height = 10;
    c.wm_alhorz = 2, c.wm_alvert = 4, c.wm_padd_x = 0, c.wm_padd_y = 0;
    tCapBitmap b = Canvas(100, 100);
    for (const auto& [at, want] : k.probes) expect_px(*b, at.first, at.second, want);
  }
}

// The canvas leaves uncleared the pixels an opaque background colour covers whole. Whatever the
// bitmap held before, the pass draws the picture it draws on a cleared one, byte for byte: the
// scene fitted at a fractional place, shown 1:1 at a margin, through a window at 800 %, empty,
// and with backgrounds that let what is below show (half-transparent, a gradient, inside the
// border only, none) or a context that blends otherwise.
TEST_F(CaptureRender, WhatTheBitmapHeldBeforeNeverShows) {
  rComposition& c = Scene();
  struct rCase {
    const char* name;
    int32_t zoom, margin;  // zoom 0: fitted into the layer
    uint32_t colour;
    bool gradient, ibonly, background, empty;
    uint8_t mode, alpha;
  } const cases[] = {
      {"fitted", 0, 0, 0xFF3070B0u, false, false, true, false, 0, 255},
      {"one to one at a margin", 100, 7, 0xFF3070B0u, false, false, true, false, 0, 255},
      {"800 % through a window", 800, 0, 0xFF3070B0u, false, false, true, false, 0, 255},
      {"half-transparent colour", 0, 0, 0x803070B0u, false, false, true, false, 0, 255},
      {"gradient", 0, 0, 0xFF3070B0u, true, false, true, false, 0, 255},
      {"colour inside the border only", 0, 0, 0xFF3070B0u, false, true, true, false, 0, 255},
      {"no background", 0, 0, 0xFF3070B0u, false, false, false, false, 0, 255},
      {"empty composition", 0, 0, 0xFF3070B0u, false, false, true, true, 0, 255},
      {"another composition mode", 0, 0, 0xFF3070B0u, false, false, true, false, 4, 255},
      {"master alpha", 0, 0, 0xFF3070B0u, false, false, true, false, 0, 128},
  };
  const int32_t scene_w = 97, scene_h = 61, lw = 131, lh = 89;
  SetSizes(scene_w, scene_h, scene_w, scene_h);
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    if (!k.empty) Shape(20.5, 10.25, 30, 20, 0x80FF0000u);
    c.df_bckclr = k.colour;
    c.bc_bckgrd = k.gradient ? rGradient::Create() : nullptr;
    if (c.bc_bckgrd) c.bc_bckgrd->used = 1;
    c.bc_ibonly = k.ibonly;
    c.df_border = k.ibonly, c.bo_width = 6, c.bo_rnduse = false;
    c.df_backgr = k.background;
    if (k.zoom == 0)
      scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = 100});
    else if (k.zoom == 100)
      View(scene_w, scene_h, k.margin);
    else
      scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = k.zoom});
    const int32_t w = k.zoom == 800 ? 60 : lw, h = k.zoom == 800 ? 40 : lh;
    tCapBitmap pictures[2];
    for (int garbage = 0; garbage < 2; ++garbage) {
      pictures[garbage] = solid(w, h, garbage ? rPx{0x5A, 0xA5, 0x3C, 0xC3} : rPx{0, 0, 0, 0});
      cSurfaceBitmap surface;
      cRendererSurface rs;
      EXPECT_TRUE(surface.Bind(pictures[garbage].get(), true));
      if (k.zoom == 800) rs.SetOrigin(-(lw * 8 - w) / 2, -(lh * 8 - h) / 2);
      EXPECT_TRUE(rs.Attach(&surface));
      rs.SetCompositionMode(k.mode);
      rs.SetAlpha(k.alpha);
      scene->RenderCanvas(rs, k.zoom == 800 ? lw * 8 : lw, k.zoom == 800 ? lh * 8 : lh);
      rs.Detach();
    }
    EXPECT_EQ(std::memcmp(pictures[0]->Data(), pictures[1]->Data(), size_t(pictures[0]->DataSize())), 0);
  }
  c.bc_bckgrd = nullptr;
}

// At 800 % a window inside the border's ring shows what it shows without the border, and one
// that reaches the ring by a pixel or two (at a side, into a rounded corner) shows the border.
TEST_F(CaptureRender, TheBorderShowsInEveryWindowItReaches) {
  rComposition& c = Scene();
  const int32_t scene_w = 340, scene_h = 240, zoom = 8, ww = 64, wh = 48;
  SetSizes(scene_w, scene_h, scene_w, scene_h);
  Shape(100, 80, 30, 20, 0xFFFF0000u);
  c.bo_width = 6, c.bo_color = 0xFF00FF00u, c.bo_rndpxs = 20;
  scene->PublishView({.scene_width = scene_w, .scene_height = scene_h, .zoom = zoom * 100});
  const int32_t margin = int32_t(std::nearbyint(std::min(scene_w, scene_h) * 8.0 / 84.0));
  const int32_t lw = (scene_w + 2 * margin) * zoom, lh = (scene_h + 2 * margin) * zoom;
  const rViewPlace place = canvas_fit_place(scene_w, scene_h, lw, lh);
  const double k = (place.x2 - place.x1) / scene_w;
  struct rCase {
    const char* name;
    bool rounded;
    double inside_x, inside_y;  // the window's top left, scene units in from the ring's inner edge
    bool reaches;
  } const cases[] = {
      {"inside", false, 1, 1, false},
      {"a pixel over the left side", false, -2 / 8.0, 5, true},
      {"a pixel over the top", false, 5, -2 / 8.0, true},
      {"inside a rounded border's straight edges", true, 21, 21, false},
      {"into a rounded corner", true, 2, 2, true},
  };
  for (const rCase& t : cases) {
    SCOPED_TRACE(t.name);
    c.bo_rnduse = t.rounded;
    const int32_t wx = int32_t(std::floor(place.x1 + (c.bo_width + t.inside_x) * k));
    const int32_t wy = int32_t(std::floor(place.y1 + (c.bo_width + t.inside_y) * k));
    tCapBitmap pictures[2];
    for (int border = 0; border < 2; ++border) {
      c.df_border = border == 1;
      pictures[border] = solid(ww, wh, {0, 0, 0, 0});
      cSurfaceBitmap surface;
      cRendererSurface rs;
      EXPECT_TRUE(surface.Bind(pictures[border].get(), true));
      rs.SetOrigin(-wx, -wy);
      EXPECT_TRUE(rs.Attach(&surface));
      scene->RenderCanvas(rs, lw, lh);
      rs.Detach();
    }
    const bool same = std::memcmp(pictures[0]->Data(), pictures[1]->Data(), size_t(pictures[0]->DataSize())) == 0;
    EXPECT_EQ(same, !t.reaches);
  }
}

TEST_F(CaptureRender, BackgroundPictureOfAnotherSizeIsAskedForOncePerPass) {
  rComposition& c = Scene();
  c.bc_useclr = false;
  c.bc_useimg = true;
  gCaptureCommons->bg_image2.reset(solid(84, 84, {0, 255, 0, 255}).release());
  gCaptureCommons->bg_width = gCaptureCommons->bg_height = 80;
  Shape(0, 0, 5, 5, 0xFFFFFF00u);
  std::vector<int32_t> requests;
  scene->SetCanvasCalls({.request_background = [&](int32_t extra) { requests.push_back(extra); }});
  for (int pass = 1; pass <= 2; ++pass) {
    tCapBitmap b = Canvas(100, 100);
    EXPECT_EQ(px(*b, 50, 50).a, 0) << "not drawn";
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.size(), size_t(pass));
  }
  // Prepared for this size: drawn, nothing asked.
  gCaptureCommons->bg_image2.reset(solid(104, 104, {0, 255, 0, 255}).release());
  gCaptureCommons->bg_width = gCaptureCommons->bg_height = 100;
  tCapBitmap b = Canvas(100, 100);
  QCoreApplication::processEvents();
  expect_px(*b, 50, 50, {0, 255, 0, 255});
  EXPECT_EQ(requests.size(), size_t(2));
}

TEST_F(CaptureRender, OutputViewShowsTheOutputInAGreenFrameWithoutHits) {
  rCapEntry* e = Shape(10, 10, 30, 30, 0xFFFFFF00u);
  View(100, 100, 20);
  tCapBitmap edit = Canvas(140, 140);
  EXPECT_GT(count_near(*edit, 0, 17, 140, 22, 153, 204, 255), 40);
  ASSERT_FALSE(scene->SceneEdgeHit(1)->IsEmpty());
  ASSERT_FALSE(e->hit_body->IsEmpty());
  scene->SetOutputImage(solid(100, 100, {0, 0, 128, 128}).release());
  tCapBitmap shown = Canvas(140, 140);
  expect_px(*shown, 70, 70, {0, 0, 128, 128});
  EXPECT_GT(count_near(*shown, 0, 17, 140, 22, 0, 128, 0), 40);
  EXPECT_EQ(count_near(*shown, 0, 17, 140, 22, 153, 204, 255), 0);
  for (int32_t edge = 1; edge <= 4; ++edge) EXPECT_TRUE(scene->SceneEdgeHit(edge)->IsEmpty()) << edge;
  EXPECT_TRUE(e->hit_body->IsEmpty());
}

// A scene edge is grabbed on its drawn frame line, one scene unit outside the scene, at 1:1
// and fitted over three times larger: where the frame's dashes are drawn the edge answers, three
// pixels inside the scene nothing does.
TEST_F(CaptureRender, TheSceneEdgesAreGrabbedOnTheirDrawnFrame) {
  Shape(10, 10, 30, 30, 0xFFFFFF00u);
  struct rCase {
    const char* name;
    bool actual;
    int32_t canvas;
  } const cases[] = {{"1:1", true, 140}, {"fitted, over 3.5 pixels a unit", false, 440}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    scene->PublishView({.scene_width = 100, .scene_height = 100, .actual_size = c.actual, .actual_margin = 20});
    tCapBitmap b = Canvas(c.canvas, c.canvas);
    const rViewPlace place =
        c.actual ? canvas_actual_place(100, 100, 20) : canvas_fit_place(100, 100, c.canvas, c.canvas);
    const double unit = (place.x2 - place.x1) / 100;
    ASSERT_GT(unit, c.actual ? 0.99 : 3.5);
    const double mid = (place.y1 + place.y2) / 2;
    // Each edge: its frame line across the middle, a step into the scene.
    struct rEdge {
      int32_t index;
      double line;  // the frame line's x (left, right) or y (top, bottom)
      double inward;
    } const edges[] = {
        {1, place.y1 - unit, 1}, {2, place.x1 - unit, 1}, {3, place.x2 + unit, -1}, {4, place.y2 + unit, -1}};
    for (const rEdge& e : edges) {
      SCOPED_TRACE(e.index);
      const bool vertical = e.index == 2 || e.index == 3;
      int32_t drawn = 0;
      for (int32_t along = int32_t(place.y1); along < int32_t(place.y2); ++along) {
        const int32_t at = int32_t(std::floor(e.line));
        const int32_t x = vertical ? at : along, y = vertical ? along : at;
        if (count_near(*b, x, y, x + 1, y + 1, 153, 204, 255) == 0) continue;
        ++drawn;
        EXPECT_NE(scene->SceneEdgeHit(e.index)->HitAtF(x + 0.5, y + 0.5), 0) << x << ", " << y;
      }
      EXPECT_GT(drawn, 10) << "the dashes lie on the line";
      const double in = (e.index == 1 ? place.y1 : e.index == 2 ? place.x1 : e.index == 3 ? place.x2 : place.y2) +
                        3 * e.inward;
      EXPECT_EQ(scene->SceneEdgeHit(e.index)->HitAtF(vertical ? in : mid, vertical ? mid : in), 0);
    }
  }
}

TEST_F(CaptureRender, SharedBandFadesFromHalfOpacity) {
  rComposition& c = Scene();
  c.df_backgr = false;
  c.df_reflec = true;
  c.df_rflgap = 0;
  rCapEntry* e = gCapture->AppendEntry();
  e->kind = CAP_IMAGE;
  e->offs_x = 0, e->offs_y = 0, e->dims_dx = 100, e->dims_dy = 50;
  e->bbox_t = e->rbox_t = 0, e->bbox_b = 50;
  e->refl = true;
  e->img_source = solid(100, 50, {0, 0, 255, 255});
  gCaptureCommons->scene_layout = {.content_dx = 100, .content_dy = 50, .refl_band_dy = 40, .refl_count = 1};
  tCapBitmap b = Canvas(100, 100);
  const rPx top = px(*b, 50, 51), middle = px(*b, 50, 70), end = px(*b, 50, 89);
  EXPECT_NEAR(top.a, 127, 4);
  EXPECT_NEAR(top.r, top.a, 2) << "red, pre-multiplied";
  EXPECT_LT(middle.a, top.a - 30);
  EXPECT_GT(middle.a, 30);
  EXPECT_LT(end.a, 10);
  EXPECT_EQ(px(*b, 50, 95).a, 0);
}

TEST_F(CaptureRender, NothingIsDrawnIntoTenPixelsOrLess) {
  Shape(0, 0, 100, 100, 0xFFFFFF00u);
  struct rCase {
    int32_t layer;
    bool drawn;
  } const cases[] = {{11, false}, {12, true}};  // the scene 9.24 and 10.08 pixels wide
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.layer);
    scene->PublishView({.scene_width = 100, .scene_height = 100});  // fitted: 84 % of the layer
    tCapBitmap b = Canvas(c.layer, c.layer);
    EXPECT_EQ(count_opaque(*b, 0, 0, c.layer, c.layer) > 0, c.drawn);
    EXPECT_EQ(!scene->SceneEdgeHit(1)->IsEmpty(), c.drawn);
  }
}

TEST_F(CaptureRender, RenderThreadReachesTheUiOnlyByQueuedCalls) {
  std::vector<std::pair<std::string, std::thread::id>> calls;
  scene->SetCanvasCalls({.invalidate_overlay = [&] { calls.push_back({"overlay", std::this_thread::get_id()}); },
                         .request_background = [&](int32_t extra) {
                           calls.push_back({"background " + std::to_string(extra), std::this_thread::get_id()});
                         }});
  struct rCase {
    bool modified, background, resample;
    std::vector<std::string> want;
  } const cases[] = {
      {false, false, false, {}},
      {true, false, true, {"overlay"}},  // a resample alone asks nothing and is cleared
      {false, true, false, {"background 0"}},
      {true, true, true, {"overlay", "background 128"}},
  };
  for (const rCase& c : cases) {
    calls.clear();
    scene->mModified = c.modified;
    scene->mBackgroundPending = c.background;
    scene->mResamplePending = c.resample;
    std::thread render([&] {
      rTarget t(50, 50);
      scene->RenderCanvas(t.rs, 50, 50);
    });
    render.join();
    EXPECT_TRUE(calls.empty()) << "nothing runs on the render thread";
    QCoreApplication::processEvents();
    std::vector<std::string> got;
    for (const auto& [name, thread] : calls) {
      got.push_back(name);
      EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(got, c.want);
    EXPECT_FALSE(scene->mModified || scene->mBackgroundPending || scene->mResamplePending);
  }
}

// ---- magnifiers and placed tools ----

class cFixedSample : public cSampleSource {
public:
  cBitmap* CopySamplingArea(double, double, double width, double height) override {
    if (!picture) return nullptr;
    areas.push_back({width, height});
    return picture->Clone(0, 0, bm_auto, 0, 0, 0, 0);
  }
  cBitmap* picture = nullptr;
  std::vector<std::pair<double, double>> areas;
};

// A picture of cells a side, alternating black and white.
tCapBitmap checker(int32_t size, int32_t cell) {
  tCapBitmap b = solid(size, size, {0, 0, 0, 255});
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      if (((x / cell) + (y / cell)) % 2) std::fill_n(b->ScanLine(y) + 4 * x, 3, uint8_t(255));
  return b;
}

struct rToolCanvas {
  rToolCanvas() : target(120, 120) {}
  rObjectDrawing Drawing(cSampleSource* samples, double zoom = 100) {
    return {.rs = &target.rs, .canvas = true, .zoom = zoom, .font = &font, .samples = samples};
  }
  rTarget target;
  cFontWinTT font;
};

rCapEntry magnifier(double w, double h, uint8_t shape, double factor, uint8_t filter) {
  rCapEntry e;
  e.kind = CAP_MAGN;
  e.offs_x = 10, e.offs_y = 10, e.dims_dx = w, e.dims_dy = h;
  e.tool_magn = rTMagnAttr::Create();
  rTMagnAttr& a = *e.tool_magn;
  a.mag_shape = shape, a.mag_factr = factor, a.mag_filtr = filter;
  a.mag_gleff = GLASS_NONE, a.mag_usebo = false;
  a.shadow.reset();
  return e;
}

TEST(CaptureMagnifier, ShowsTheCentreEnlargedInsideTheLens) {
  // The centre 50 x 50 of a 100 x 100 sample is red, the rest blue.
  tCapBitmap centred = solid(100, 100, {255, 0, 0, 255});
  for (int32_t y = 25; y < 75; ++y)
    for (int32_t x = 25; x < 75; ++x) std::copy_n(std::array<uint8_t, 4>{0, 0, 255, 255}.data(), 4, centred->ScanLine(y) + 4 * x);
  tCapBitmap red = solid(100, 50, {0, 0, 255, 255});
  struct rCase {
    const char* name;
    cBitmap* sample;
    double w, h;
    uint8_t shape;
    double factor;
    std::vector<std::pair<std::pair<int, int>, rPx>> probes;
  } const cases[] = {
      {"factor 2: the central half a side",
       centred.get(),
       100,
       100,
       LENS_RECT,
       2,
       {{{12, 12}, {0, 0, 255, 255}}, {{107, 107}, {0, 0, 255, 255}}, {{60, 60}, {0, 0, 255, 255}}}},
      {"round lens inscribed in a wide box",
       red.get(),
       100,
       50,
       LENS_CIRC,
       2,
       {{{60, 35}, {0, 0, 255, 255}}, {{60, 12}, {0, 0, 255, 255}}, {{12, 35}, {0, 0, 255, 255}},
        {{14, 14}, {0, 0, 0, 0}}, {{106, 56}, {0, 0, 0, 0}}}},
      {"factor 0: no sample shown, no division", centred.get(), 100, 100, LENS_RECT, 0, {{{60, 60}, {0, 0, 0, 0}}}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cFixedSample samples;
    samples.picture = c.sample;
    rToolCanvas canvas;
    rCapEntry e = magnifier(c.w, c.h, c.shape, c.factor, IMAGE_FILTER_BILINEAR + 1);
    capture_draw_entry(canvas.Drawing(&samples), e);
    for (const auto& [at, want] : c.probes) expect_px(*canvas.target.bitmap, at.first, at.second, want, 8);
    ASSERT_NE(e.img_sample, nullptr);
    EXPECT_TRUE(e.hit_body && e.hit_body->HitAtF(60, 35) != 0);
  }
}

TEST(CaptureMagnifier, FilterZeroGivesHardPixels) {
  tCapBitmap sample = checker(100, 10);
  cFixedSample samples;
  samples.picture = sample.get();
  for (uint8_t filter : {uint8_t(0), uint8_t(IMAGE_FILTER_BICUBIC)}) {
    SCOPED_TRACE(int(filter));
    rToolCanvas canvas;
    rCapEntry e = magnifier(100, 100, LENS_RECT, 2, filter);
    capture_draw_entry(canvas.Drawing(&samples), e);
    int between = 0;
    for (int32_t x = 12; x < 108; ++x) {
      const int g = px(*canvas.target.bitmap, x, 60).g;
      between += g > 20 && g < 235 ? 1 : 0;
    }
    if (filter == 0)
      EXPECT_EQ(between, 0);
    else
      EXPECT_GT(between, 3);
  }
}

// Over a half-transparent picture the lens shows its pixels as they are outside it: the
// sample (pre-multiplied, as the sampling surface holds it) takes the lens's place instead
// of being laid over the picture it was taken from, in both filter paths.
TEST(CaptureMagnifier, HalfTransparentPixelsReadAsOutsideTheLens) {
  const rPx glass{128, 0, 0, 128};  // blue at half alpha, pre-multiplied
  const rPx tints[] = {glass, {40, 60, 20, 64}};
  for (const rPx tint : tints) {
    for (const uint8_t filter : {uint8_t(0), uint8_t(IMAGE_FILTER_BILINEAR + 1)}) {
      SCOPED_TRACE(testing::Message() << "alpha " << tint.a << ", filter " << int(filter));
      tCapBitmap sample = solid(100, 100, tint);
      cFixedSample samples;
      samples.picture = sample.get();
      rToolCanvas canvas;
      // The scene under the lens shows the same picture.
      for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x)
          std::copy_n(std::array<uint8_t, 4>{uint8_t(tint.b), uint8_t(tint.g), uint8_t(tint.r), uint8_t(tint.a)}.data(),
                      4, canvas.target.bitmap->ScanLine(y) + 4 * x);
      rCapEntry e = magnifier(100, 100, LENS_CIRC, 2, filter);
      capture_draw_entry(canvas.Drawing(&samples), e);
      expect_px(*canvas.target.bitmap, 5, 5, tint, 0);     // outside
      expect_px(*canvas.target.bitmap, 60, 60, tint, 2);   // inside
      expect_px(*canvas.target.bitmap, 35, 40, tint, 2);
    }
  }
}

TEST(CaptureMagnifier, WithoutSamplingSurfaceOnlyShadowEffectAndBorder) {
  rToolCanvas canvas;
  rCapEntry e = magnifier(80, 80, LENS_RECT, 2, 1);
  rTMagnAttr& a = *e.tool_magn;
  a.mag_usebo = true, a.mag_borsz = 4, a.mag_boclr = 0xFF00FF00u;
  a.mag_gleff = GLASS_DEEP, a.mag_efdil = 0;  // a dilation of 0 divides nothing
  a.shadow = rShadowAttr::Create();
  a.shadow->shd_using = true, a.shadow->shd_usebl = false, a.shadow->shd_ofset = 8;
  capture_draw_entry(canvas.Drawing(nullptr), e);
  EXPECT_EQ(e.img_sample, nullptr);
  expect_px(*canvas.target.bitmap, 50, 10, {0, 255, 0, 255}, 10);      // border
  EXPECT_GT(px(*canvas.target.bitmap, 94, 94).a, 100);                   // shadow beyond the box
  EXPECT_GT(px(*canvas.target.bitmap, 12, 50).a, 40);                    // the deep rim
}

// A tool document of the view fixtures on a new root of the kind, and its view.
void place_tool(rCapEntry& e, uint8_t kind, const std::string& fixture, uint8_t root_kind, uint8_t subtype) {
  std::string text = zef_test::read_file(zef_test::fixture("views/" + fixture));
  // The shape tool's picture, loaded by the test.
  if (kind == CAP_TOOL_SHAPE) text.replace(text.find("~{draw_polygon"), 0, "~[draw_svg <entry;x=0;y=0;width=40;height=20>]~]");
  e.kind = kind;
  e.tool_root = tool_root_create(root_kind, subtype);
  ASSERT_NE(e.tool_root, nullptr);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open() && e.tool_root->LoadFromFlow(&flow));
  e.tool_view = kind_make_view(kind);
  ASSERT_TRUE(e.tool_view->AttachTool(e.tool_root.get()));
}

TEST(CapturePlacedTools, KeepTheirShadowsAtZoom500WhereBuiltInKindsLoseThem) {
  struct rCase {
    bool placed;
    double zoom;
    bool shadow;
  } const cases[] = {{true, 499, true}, {true, 500, true}, {true, 501, false}, {false, 499, true}, {false, 500, false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.placed ? "placed" : "built-in") << " at " << c.zoom);
    rToolCanvas canvas;
    rCapEntry e;
    e.offs_x = 20, e.offs_y = 20, e.dims_dx = 60, e.dims_dy = 60;
    if (c.placed) {
      place_tool(e, CAP_TOOL_RECT, "rectangle_tool.txt", TOOL_TYPE, TYPE_TOOL_RECTANGLE);
    } else {
      e.kind = CAP_SHAPE;
      e.tool_shape = rTShapeAttr::Create();
      e.tool_shape->shp_bgclr = 0xFF0000FFu;
      e.tool_shape->shadow = rShadowAttr::Create();
      e.tool_shape->shadow->shd_using = true;
      e.tool_shape->shadow->shd_usebl = false;
      e.tool_shape->shadow->shd_ofset = 4;
    }
    capture_draw_entry(canvas.Drawing(nullptr, c.zoom), e);
    EXPECT_GT(count_opaque(*canvas.target.bitmap, 20, 20, 80, 80), 1000) << "the body";
    EXPECT_EQ(count_opaque(*canvas.target.bitmap, 81, 20, 100, 100) > 0, c.shadow);
  }
}

// A placed magnifier tool over a half-transparent picture shows it inside its lens as the
// picture is outside, as the built-in lens does.
TEST(CapturePlacedTools, TheMagnifiersLensShowsHalfTransparentPixelsAsOutside) {
  const rPx tint{128, 0, 0, 128};
  tCapBitmap sample = solid(120, 120, tint);
  cFixedSample samples;
  samples.picture = sample.get();
  rToolCanvas canvas;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) std::copy_n(std::array<uint8_t, 4>{128, 0, 0, 128}.data(), 4,
                                                  canvas.target.bitmap->ScanLine(y) + 4 * x);
  rCapEntry e;
  place_tool(e, CAP_TOOL_MAGNIF, "magnifier.txt", TOOL_MAGNIFIER, 0);
  e.offs_x = 30, e.offs_y = 30, e.dims_dx = 60, e.dims_dy = 60;
  capture_draw_entry(canvas.Drawing(&samples), e);
  expect_px(*canvas.target.bitmap, 5, 5, tint, 0);     // outside
  expect_px(*canvas.target.bitmap, 60, 60, tint, 2);   // the lens's middle
  expect_px(*canvas.target.bitmap, 50, 68, tint, 2);
}

TEST(CapturePlacedTools, EveryKindDrawsThroughItsViewAndDegenerateOnesNothing) {
  struct rCase {
    const char* fixture;
    uint8_t kind, root_kind, subtype;
    double w, h;
    bool drawn;
  } const cases[] = {
      {"line_tool.txt", CAP_TOOL_LINE, TOOL_TYPE, TYPE_TOOL_LINE, 0, 0, true},
      {"ellipse_tool.txt", CAP_TOOL_ELL, TOOL_TYPE, TYPE_TOOL_ELLIPSE, 60, 40, true},
      {"rectangle_tool.txt", CAP_TOOL_RECT, TOOL_TYPE, TYPE_TOOL_RECTANGLE, 60, 40, true},
      {"shape_tool.txt", CAP_TOOL_SHAPE, TOOL_TYPE, TYPE_TOOL_SHAPE, 60, 40, true},
      {"text_tool.txt", CAP_TOOL_TEXT, TOOL_TYPE, TYPE_TOOL_TEXT, 60, 40, true},
      {"callout_bare.txt", CAP_TOOL_CALLOUT, TOOL_TEXT, 0, 0, 0, true},
      {"magnifier.txt", CAP_TOOL_MAGNIF, TOOL_MAGNIFIER, 0, 60, 40, true},
      {"magnifier.txt", CAP_TOOL_MAGNIF, TOOL_MAGNIFIER, 0, 0, 40, false},
  };
  tCapBitmap sample = solid(120, 120, {0, 0, 255, 255});
  cFixedSample samples;
  samples.picture = sample.get();
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture << " " << c.w << " x " << c.h);
    rToolCanvas canvas;
    rCapEntry e;
    place_tool(e, c.kind, c.fixture, c.root_kind, c.subtype);
    e.offs_x = 30, e.offs_y = 30, e.dims_dx = c.w, e.dims_dy = c.h;
    e.lnfr_x = 30, e.lnfr_y = 30, e.lnto_x = 90, e.lnto_y = 80;
    e.num_text = "0";  // a callout laid out with no number
    if (c.kind == CAP_TOOL_SHAPE)
      zef_test::svg_picture(*svg_of_entry(find_tool_entry(e.tool_root.get(), DK_SVG, ROLE_NONE, false)),
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                            "<rect width=\"40\" height=\"20\" fill=\"#e02020\"/></svg>");
    capture_draw_entry(canvas.Drawing(&samples), e);
    EXPECT_EQ(count_opaque(*canvas.target.bitmap, 0, 0, 120, 120) > 20, c.drawn);
    // Without root or view nothing is drawn.
    rToolCanvas bare;
    e.tool_view.reset();
    capture_draw_entry(bare.Drawing(&samples), e);
    EXPECT_EQ(count_opaque(*bare.target.bitmap, 0, 0, 120, 120), 0);
  }
}

TEST(CapturePlacedTools, CalloutNumberZeroIsLaidOutWithoutANumber) {
  // The number the view lays the mask out with when asked for none (-1).
  rToolCanvas reference;
  rCapEntry own;
  place_tool(own, CAP_TOOL_CALLOUT, "callout_full.txt", TOOL_TEXT, 0);
  auto* view = dynamic_cast<cViewCallout*>(own.tool_view.get());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Layout(&reference.target.rs, &reference.font, -1));
  const std::string unnumbered = view->mNumberText;
  ASSERT_NE(unnumbered, "0");
  struct rCase {
    const char* num_text;
    std::string shown;
  } const cases[] = {{"0", unnumbered}, {"-4", unnumbered}, {"", unnumbered}, {"7", "7"}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.num_text);
    rToolCanvas canvas;
    rCapEntry e;
    place_tool(e, CAP_TOOL_CALLOUT, "callout_full.txt", TOOL_TEXT, 0);
    e.lnfr_x = 60, e.lnfr_y = 60, e.lnto_x = 20, e.lnto_y = 110;
    e.num_text = c.num_text;
    capture_draw_entry(canvas.Drawing(nullptr), e);
    EXPECT_EQ(dynamic_cast<cViewCallout*>(e.tool_view.get())->mNumberText, c.shown);
    EXPECT_GT(count_opaque(*canvas.target.bitmap, 0, 0, 120, 120), 20);
  }
}

// ---- the output image ----

TEST_F(CaptureRender, ResampledOutputKeepsTheSceneProportions) {
  rComposition& c = Scene();
  c.df_bckclr = 0x800000FFu;  // blue at half opacity: a second fill shows
  struct rCase {
    const char* name;
    int32_t odx, ody;
    bool ibonly;
    std::vector<std::pair<std::pair<int, int>, int>> alpha;  // probes of alpha
  } const cases[] = {
      // 500 x 400 centred: 50-pixel bands above and below.
      {"bands coloured", 500, 500, false, {{{250, 25}, 128}, {{250, 250}, 128}, {{250, 475}, 128}}},
      {"bands transparent", 500, 500, true, {{{250, 25}, 0}, {{250, 475}, 0}}},
      // Only the width differs: the background in the scene image and again on the output.
      {"width only", 500, 800, false, {{{250, 100}, 128}, {{250, 400}, 192}}},
  };
  SetSizes(1000, 800, 0, 0);
  Shape(0, 0, 1, 1, 0x01000000u);  // not empty
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    gCapture->output_dx = k.odx, gCapture->output_dy = k.ody;
    c.bc_ibonly = k.ibonly;
    ASSERT_TRUE(scene->RenderOutput(true, false));
    cBitmap* out = scene->OutputImage();
    ASSERT_EQ(out->Width(), k.odx);
    ASSERT_EQ(out->Height(), k.ody);
    for (const auto& [at, a] : k.alpha) EXPECT_NEAR(px(*out, at.first, at.second).a, a, 4) << at.first << "," << at.second;
  }
}

TEST_F(CaptureRender, EqualSizesGiveTheSamePictureInBothModes) {
  Shape(10, 10, 50, 30, 0xFFFF0000u)->tool_shape->shp_kind = SHAPE_KIND_ELLIPSE;
  Scene().df_border = true;
  SetSizes(100, 80, 100, 80);
  Scene().rs_method = true;
  ASSERT_TRUE(scene->RenderOutput(true, false));
  tCapBitmap resampled(scene->OutputImage()->Clone(0, 0, bm_auto, 0, 0, 0, 0));
  Scene().rs_method = false;
  ASSERT_TRUE(scene->RenderOutput(true, false));
  EXPECT_TRUE(zef_test::same_pixels(resampled.get(), scene->OutputImage()));
}

TEST_F(CaptureRender, FilterNoneSamplesNearestPixelsWithoutDarkening) {
  rComposition& c = Scene();
  c.df_backgr = false;
  SetSizes(100, 100, 200, 200);
  Shape(0, 0, 50, 100, 0x80FF0000u);  // red at half opacity
  Shape(50, 0, 50, 100, 0xFF0000FFu);
  for (uint8_t filter : {uint8_t(0), uint8_t(IMAGE_FILTER_BILINEAR + 1)}) {
    SCOPED_TRACE(int(filter));
    c.rs_filter = filter;
    ASSERT_TRUE(scene->RenderOutput(true, false));
    cBitmap* out = scene->OutputImage();
    ASSERT_EQ(out->Width(), 200);
    // Pre-multiplied half red stays half red, not a quarter.
    expect_px(*out, 40, 100, {0, 0, 128, 128}, 4);
    const rPx edge = px(*out, 99, 100);
    if (filter == 0)
      expect_px(*out, 99, 100, {0, 0, 128, 128}, 4);
    else
      EXPECT_GT(edge.b, 10) << "blended with the blue";
  }
}

TEST_F(CaptureRender, OutputThatCannotBeAllocatedIsAFailure) {
  Shape(0, 0, 10, 10, 0xFFFF0000u);
  SetSizes(100, 100, 20000, 20000);
  Scene().rs_method = false;  // direct: no image at all
  EXPECT_FALSE(scene->RenderOutput(true, false));
  EXPECT_EQ(scene->OutputImage(), nullptr);
  Scene().rs_method = true;  // resampled: the scene-size image stays, reported as a failure
  EXPECT_FALSE(scene->RenderOutput(true, false));
  ASSERT_NE(scene->OutputImage(), nullptr);
  EXPECT_EQ(scene->OutputImage()->Width(), 100);
}

TEST(CaptureWatermark, AnchorsFollowThePlaceTable) {
  struct rCase {
    uint8_t h, v;
    rWatermarkPlace want;
  } const cases[] = {
      {0, 0, {10, 5, ALIGN_LEFT, ALIGN_TOP, 10, 5}},
      {1, 1, {200, 75, ALIGN_CENTER, ALIGN_CENTER, 180, 65}},
      {2, 2, {390, 150, ALIGN_RIGHT, ALIGN_CENTER, 350, 140}},
      {2, 3, {390, 225, ALIGN_RIGHT, ALIGN_CENTER, 350, 215}},
      {1, 4, {200, 295, ALIGN_CENTER, ALIGN_BOTTOM, 180, 275}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
    const rWatermarkPlace p = watermark_place(c.h, c.v, 400, 300, 10, 5, 40, 20);
    EXPECT_DOUBLE_EQ(p.text_x, c.want.text_x);
    EXPECT_DOUBLE_EQ(p.text_y, c.want.text_y);
    EXPECT_EQ(p.align_h, c.want.align_h);
    EXPECT_EQ(p.align_v, c.want.align_v);
    EXPECT_DOUBLE_EQ(p.image_x, c.want.image_x);
    EXPECT_DOUBLE_EQ(p.image_y, c.want.image_y);
  }
}

TEST_F(CaptureRender, ThumbnailWatermarkAndOutputBorder) {
  rComposition& c = Scene();
  c.df_waterm = true;
  c.wm_txtuse = false;
  c.wm_imguse = true;
  c.wm_alhorz = 0, c.wm_alvert = 0, c.wm_padd_x = 0, c.wm_padd_y = 0;
  gCaptureCommons->wm_image.reset(solid(20, 20, {0, 255, 0, 255}).release());
  gCaptureCommons->wm_width = gCaptureCommons->wm_height = 20;
  c.rs_method = false;
  SetSizes(320, 320, 160, 160);
  Shape(200, 200, 10, 10, 0xFFFF0000u);
  struct rCase {
    bool outwtm, thumbnail;
    int green;  // watermark pixels: scene watermark mapped by half
  } const cases[] = {{true, true, 0}, {true, false, 400}, {false, true, 100}, {false, false, 100}};
  for (const rCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "outwtm " << k.outwtm << " thumbnail " << k.thumbnail);
    c.rs_outwtm = k.outwtm;
    ASSERT_TRUE(scene->RenderOutput(true, k.thumbnail));
    EXPECT_NEAR(count_near(*scene->OutputImage(), 0, 0, 160, 160, 0, 255, 0), k.green, 12);
  }
  // The output border and the straight-alpha copy.
  c.df_waterm = false;
  c.rs_brduse = true, c.rs_outbrd = 4, c.rs_brdclr = 0xFF000000u;
  c.df_bckclr = 0x80FF0000u;
  ASSERT_TRUE(scene->RenderOutput(true, false));
  expect_px(*scene->OutputImage(), 1, 80, {0, 0, 0, 255});
  expect_px(*scene->OutputImage(), 80, 80, {0, 0, 128, 128});
  tCapBitmap straight(scene->OutputBitmap());
  ASSERT_NE(straight, nullptr);
  expect_px(*straight, 80, 80, {0, 0, 255, 128});
}

}  // namespace
