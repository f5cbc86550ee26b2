// The composition canvas on a real display: a fixture of every kind with the shared band, a
// rounded border and a text watermark, shown fitted, scrolled at 400 % (the window's part of
// the layer only, as the canvas's view mode renders it) and as its output image. The
// screenshots (composer_canvas_*.png in ZEF_SCREENSHOT_DIR, else the temporary folder) are
// for a person to look at.
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_scene_layout.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "views/com_view_tool.h"

namespace {

// The pattern shows position: red grows across and green steps down in bands, so a shifted,
// flipped or scaled drawing can be seen in the screenshots.
tCapBitmap bands(int32_t w, int32_t h) {
  tCapBitmap b(new cBitmap(w, h, bmf_32BGRA));
  b->Allocate(w, h);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(b->ScanLine(y));
    // Red is 2x modulo 256: 254 at x = 127, then 0 again at x = 128. Green rises by 30 every six
    // rows: 240 at row 53, then 270 & 255 = 14 at row 54. Alpha is 255 throughout, so
    // premultiplied and straight values are the same.
    for (int32_t x = 0; x < w; ++x) row[x] = 0xFF000000u | uint32_t(x * 2 & 255) << 16 | uint32_t(y / 6 * 30 & 255) << 8 | 0x60u;
  }
  return b;
}

// Appends an entry and builds its tool in the order root, load, view, attach. A failed ASSERT
// leaves only this helper: the test is marked failed, but build_fixture goes on with the
// half-built entry still in gCapture.
void add_tool(uint8_t kind, const std::string& fixture, uint8_t root_kind, uint8_t subtype, double x, double y,
              double w, double h) {
  rCapEntry* e = gCapture->AppendEntry();
  e->kind = kind;
  e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
  // The line joins opposite corners of the box, and negative sizes are kept: the bare callout at
  // (480, 520) with -100 by -60 ends at (380, 460).
  e->lnfr_x = x, e->lnfr_y = y, e->lnto_x = x + w, e->lnto_y = y + h;
  const std::string text = zef_test::read_file(zef_test::fixture("views/" + fixture));
  e->tool_root = tool_root_create(root_kind, subtype);
  // The flow is given a raw pointer into text, which is declared earlier and so outlives it.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open() && e->tool_root->LoadFromFlow(&flow));
  e->tool_view = kind_make_view(kind);
  ASSERT_TRUE(e->tool_view->AttachTool(e->tool_root.get()));
}

// The composition: two reflected captures, a callout, a text box, a star, a line with
// heads, a magnifier over the first capture, and the seven placed tools.
void build_fixture() {
  // The settings go into the shared commons and the entries into gCapture, so both must be set up
  // before this is called.
  rComposition& c = *gCaptureCommons->composition;
  c.df_backgr = true, c.bc_useclr = true, c.bc_ibonly = true, c.df_bckclr = 0xFFE8F0F8u;
  c.df_border = true, c.bo_width = 8, c.bo_color = 0xFF3070B0u, c.bo_rnduse = true, c.bo_rndpxs = 24;
  c.df_reflec = true, c.df_rflgap = 4, c.df_rfspan = 40;
  c.df_waterm = true, c.rs_outwtm = false, c.wm_txtuse = true, c.wm_text = "Composition 4";
  c.wm_fface = "DejaVu Sans", c.wm_fsize = 22, c.wm_fcolor = 0x90000000u, c.wm_alhorz = 2, c.wm_alvert = 4;
  c.wm_padd_x = 14, c.wm_padd_y = 10;
  c.rs_method = true, c.rs_filter = IMAGE_FILTER_BILINEAR;
  for (int i = 0; i < 2; ++i) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_IMAGE;
    e->offs_x = 20 + i * 330, e->offs_y = 20, e->dims_dx = 300, e->dims_dy = 180;
    e->img_source = bands(300, 180);
    e->refl = true;
  }
  rCapEntry* callout = gCapture->AppendEntry();
  callout->kind = CAP_ANNOT;
  callout->offs_x = 60, callout->offs_y = 240, callout->dims_dx = 200, callout->dims_dy = 60;
  // (120, 150) lies in the first capture; (160, 300) is the middle of the bottom edge of the
  // callout's own box.
  callout->lnto_x = 160, callout->lnto_y = 300, callout->lnfr_x = 120, callout->lnfr_y = 150;
  callout->tool_annot = rTAnnotAttr::Create();
  callout->text = "A callout";
  rCapEntry* text = gCapture->AppendEntry();
  text->kind = CAP_TEXT;
  text->offs_x = 300, text->offs_y = 250, text->dims_dx = 180, text->dims_dy = 50;
  text->tool_text = rTTextAttr::Create();
  text->text = "A text box";
  rCapEntry* star = gCapture->AppendEntry();
  star->kind = CAP_SHAPE;
  star->offs_x = 520, star->offs_y = 230, star->dims_dx = 110, star->dims_dy = 100;
  star->tool_shape = rTShapeAttr::Create();
  star->tool_shape->shp_kind = SHAPE_KIND_STAR;
  star->tool_shape->shp_usebo = true;
  rCapEntry* line = gCapture->AppendEntry();
  line->kind = CAP_LINE;
  line->lnfr_x = 40, line->lnfr_y = 360, line->lnto_x = 260, line->lnto_y = 420;
  line->tool_line = rTLineAttr::Create();
  line->tool_line->pen_width = 4, line->tool_line->pen_frarr = line->tool_line->pen_toarr = true;
  rCapEntry* lens = gCapture->AppendEntry();
  lens->kind = CAP_MAGN;
  // The box, x 180 to 300 and y 60 to 180, lies wholly within the first capture, x 20 to 320 and y
  // 20 to 200.
  lens->offs_x = 180, lens->offs_y = 60, lens->dims_dx = 120, lens->dims_dy = 120;
  lens->tool_magn = rTMagnAttr::Create();
  add_tool(CAP_TOOL_LINE, "line_tool.txt", TOOL_TYPE, TYPE_TOOL_LINE, 300, 350, 120, 60);
  add_tool(CAP_TOOL_ELL, "ellipse_tool.txt", TOOL_TYPE, TYPE_TOOL_ELLIPSE, 440, 350, 90, 60);
  add_tool(CAP_TOOL_RECT, "rectangle_tool.txt", TOOL_TYPE, TYPE_TOOL_RECTANGLE, 550, 350, 90, 60);
  add_tool(CAP_TOOL_SHAPE, "shape_tool.txt", TOOL_TYPE, TYPE_TOOL_SHAPE, 40, 440, 80, 80);
  add_tool(CAP_TOOL_TEXT, "text_tool.txt", TOOL_TYPE, TYPE_TOOL_TEXT, 160, 450, 120, 40);
  add_tool(CAP_TOOL_CALLOUT, "callout_bare.txt", TOOL_TEXT, 0, 480, 520, -100, -60);
  add_tool(CAP_TOOL_MAGNIF, "magnifier.txt", TOOL_MAGNIFIER, 0, 520, 430, 120, 90);
}

// A picture shown in a small window, its screenshot saved.
void show_and_shoot(cBitmap& bitmap, const std::string& name) {
  // QImage only wraps the bitmap's memory and takes the rows as packed, four bytes a pixel from
  // row 0. The bitmap must outlive image; copy() gives the pixmap pixels of its own.
  const QImage image(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), int(bitmap.Width() * 4),
                     QImage::Format_ARGB32_Premultiplied);
  QLabel window;
  window.setStyleSheet("background: #dcdcdc");
  window.setPixmap(QPixmap::fromImage(image.copy()));
  window.setWindowTitle(QString::fromStdString(name));
  window.move(20, 20);
  window.show();
  ASSERT_TRUE(qln_test::pump_until([&] { return window.isVisible(); }));
  // A window that reports itself visible need not be painted yet, so events are handled a little
  // longer before the shot.
  qln_test::pump(200);
  qln_test::save_window_shot(window, name);
}

}  // namespace

TEST(OnX11, CompositionCanvasFittedScrolledAndOutput) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  // Commons are created here, and deleted at the end, only if none existed, so ones set up
  // elsewhere stay alive.
  const bool own_commons = !gCaptureCommons;
  if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
  composer_model_start();
  build_fixture();
  {
    // The text layouts need an attached renderer but no visible result, so an 8 x 8 bitmap will
    // do. They are made before the scene layout is rebuilt and before the canvas is drawn.
    cBitmap scratch(8, 8, bmf_32BGRA);
    scratch.Allocate(8, 8);
    cSurfaceBitmap surface;
    cRendererSurface rs;
    cFontWinTT font;
    ASSERT_TRUE(surface.Bind(&scratch, true) && rs.Attach(&surface));
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
      if (e->kind == CAP_ANNOT || e->kind == CAP_TEXT) layout_entry_text(rs, font, *e, false);
    rs.Detach();
  }
  scene_layout_rebuild(*gCapture, *gCaptureCommons->composition, gCaptureCommons->scene_layout);
  ASSERT_GT(gCaptureCommons->scene_layout.refl_count, 0);
  {
    TCaptureScene scene(nullptr, nullptr);
    // Drawn before the canvas, because magnifiers copy their picture from this surface.
    scene.RenderSamplingSurface(true);
    const int32_t sw = gCapture->scene_dx, sh = gCapture->scene_dy;
    constexpr int32_t cnW = 900, cnH = 700;
    // An ASSERT in the lambda returns from the lambda alone, so a failed fitted picture does not
    // stop the 400 % one.
    const auto render = [&](int32_t zoom, const char* name) {
      cBitmap bitmap(cnW, cnH, bmf_32BGRA);
      ASSERT_TRUE(bitmap.Allocate(cnW, cnH));
      cSurfaceBitmap surface;
      cRendererSurface rs;
      ASSERT_TRUE(surface.Bind(&bitmap, true));
      int32_t lw = cnW, lh = cnH;
      if (zoom > 100) {
        // The layer of the zoom; the window shows its part a third down and across.
        const int32_t margin = int32_t(std::min(sw, sh) * 8.0 / 84.0 + 0.5);
        // The margin is 8 parts to 84 of the shorter side, so that side fills 84 % of its layer. A
        // scene of 660 x 560, for example, has a margin of 53 and at 400 % a layer of 3064 x 2664,
        // moved by (-1021, -888).
        lw = (sw + 2 * margin) * zoom / 100, lh = (sh + 2 * margin) * zoom / 100;
        rs.SetOrigin(-lw / 3, -lh / 3);
      }
      ASSERT_TRUE(rs.Attach(&surface));
      scene.PublishView({.scene_width = sw, .scene_height = sh, .zoom = zoom});
      scene.RenderCanvas(rs, lw, lh);
      rs.Detach();
      show_and_shoot(bitmap, name);
    };
    render(100, "composer_canvas_fitted.png");
    render(400, "composer_canvas_400.png");
    ASSERT_TRUE(scene.RenderOutput(true, false));
    // The scene keeps its output image; the clone belongs to output and is freed with it.
    tCapBitmap output(scene.OutputImage()->Clone(0, 0, bm_auto, 0, 0, 0, 0));
    show_and_shoot(*output, "composer_canvas_output.png");
  }
  // The scene's block has closed by now, so the scene is gone before the model ends, and the
  // commons go last.
  composer_model_end();
  if (own_commons) {
    delete gCaptureCommons;
    gCaptureCommons = nullptr;
  }
}
