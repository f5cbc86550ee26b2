// The editing canvas as its tests drive it: the program-wide state with a composition of
// entries, a recording composer and a folder for the user's tool files; on a real display the
// canvas in a window with its backdrop, composition and overlay scenes; and the canvas with
// its overlay laid out for its size, pointers made from scene points through the overlay's
// own mapping.
#pragma once

#include <QWidget>

#include <cmath>
#include <memory>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "framework/render/context/zef_hittest.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"
#include "tests/composer/canvas/com_recording_composer.h"

// An opaque picture of colour ramps: each of its pixels tells where in it it lies.
inline tCapBitmap ramp_picture(int32_t w, int32_t h) {
  tCapBitmap b(new cBitmap(w, h, bmf_32BGRA));
  b->Allocate(w, h);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(b->ScanLine(y));
    for (int32_t x = 0; x < w; ++x)
      row[x] = 0xFF000000u | uint32_t(x * 2 & 255) << 16 | uint32_t(y / 8 * 30 & 255) << 8 | 0x70u;
  }
  return b;
}

// Start makes the canvas without a window (tests size it); StartInWindow puts it at
// (10, 10, 800 x 600) in a window of 820 x 620 with the three scenes set (not yet shown, no
// layers). A gtest fixture derives from ::testing::Test and this, and calls Start and End.
class cCanvasFixture {
public:
  // A test that stops at a failed assertion still undoes its start.
  ~cCanvasFixture() {
    if (started) End();
  }
  void Start() {
    started = true;
    model.Start();
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    control->SetToolFolder(folder.path().string() + "/");
  }
  // composition_on_canvas: the composition scene renders through the canvas; without it,
  // only when the canvas's layer asks.
  void StartInWindow(bool composition_on_canvas) {
    started = true;
    model.Start();
    window = std::make_unique<QWidget>();
    window->setGeometry(0, 0, 820, 620);
    control = std::make_unique<TCaptureControl>(window.get(), &composer);
    control->SetToolFolder(folder.path().string() + "/");
    control->setGeometry(10, 10, 800, 600);
    backdrop = std::make_unique<TCheckerScene>();
    composition = std::make_unique<TCaptureScene>(composition_on_canvas ? control.get() : nullptr, nullptr);
    overlay = std::make_unique<TEditScene>(control.get());
    control->SetScenes(composition.get(), overlay.get(), backdrop.get());
  }
  // Undoes both starts and a fixed scene size; the composition's entries go.
  void End() {
    started = false;
    if (window && control) control->ClearLayers(false);
    overlay.reset();
    composition.reset();
    backdrop.reset();
    control.reset();
    window.reset();
    if (fixed_size) {
      rComposition& s = *gCaptureCommons->composition;
      s.ss_autosz = kept_size.autosz, s.ss_width = kept_size.width, s.ss_height = kept_size.height;
      fixed_size = false;
    }
    model.End();
  }

  // A scene of a fixed size: laying out after a change neither moves entries back to the
  // margin nor refits the zoom.
  void FixSceneSize(int32_t width, int32_t height) {
    rComposition& s = *gCaptureCommons->composition;
    if (!fixed_size) kept_size = {s.ss_autosz, s.ss_width, s.ss_height};
    fixed_size = true;
    s.ss_autosz = false, s.ss_width = width, s.ss_height = height;
  }

  // An entry of the kind at (x, y), w x h scene units, appended to the composition.
  rCapEntry* Add(uint8_t kind, double x, double y, double w, double h) {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kind;
    e->offs_x = x, e->offs_y = y, e->dims_dx = w, e->dims_dy = h;
    return e;
  }
  // An image entry showing the picture at its own size.
  rCapEntry* AddImage(double x, double y, tCapBitmap picture) {
    const int32_t w = picture->Width(), h = picture->Height();
    rCapEntry* e = Add(CAP_IMAGE, x, y, w, h);
    e->cbox_r = w, e->cbox_b = h;
    e->img_source = std::move(picture);
    return e;
  }

  cCanvasTestModel model;
  zef_test::TempDir folder;
  cRecordingComposer composer;
  std::unique_ptr<QWidget> window;
  // Declared after the window: a child of it, it goes first.
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TCheckerScene> backdrop;
  std::unique_ptr<TCaptureScene> composition;
  std::unique_ptr<TEditScene> overlay;

private:
  bool started = false;
  bool fixed_size = false;
  struct {
    bool autosz;
    int32_t width, height;
  } kept_size{};
};

// The canvas of the drawing and event tests: Start(width, height) lays it out with its overlay.
class cCanvasHarness : public cCanvasFixture {
public:
  // A canvas of width x height with its overlay; the empty composition's scene fills it.
  // The scene keeps that size (500 x 380) when entries come: nothing moves them.
  void Start(int32_t width = 800, int32_t height = 600) {
    cCanvasFixture::Start();
    FixSceneSize(cCapture::cnDefaultSceneWidth, cCapture::cnDefaultSceneHeight);
    overlay = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, overlay.get(), nullptr);
    control->resize(width, height);
    control->ChooseZoom();
    Render();
  }
  // The overlay drawn at the layer's size, as the canvas would ask it.
  void Render() {
    picture = std::make_unique<zef_test::rCanvas>(control->ViewWidth(), control->ViewHeight(), bmf_32BGRA, 0);
    overlay->Draw(picture->rs, control->ViewWidth(), control->ViewHeight());
  }

  // The pointer over a scene point (whole content pixels), with the keys held.
  // The canvas maps the client point back as its events do.
  rCanvasPointer At(double sx, double sy, bool shift = false, bool ctrl = false) const {
    const rAffineMatrix& m = overlay->ViewMatrix();
    const int32_t cx = int32_t(std::lround(m.sx * sx + m.shx * sy + m.tx));
    const int32_t cy = int32_t(std::lround(m.shy * sx + m.sy * sy + m.ty));
    return control->PointerAt(cx - control->GetScrollX(), cy - control->GetScrollY(), shift, ctrl);
  }
  // A press, the moves (the overlay drawn after each, as the canvas paints) and a release.
  void Press(const rCanvasPointer& at) {
    control->LeftDown(at);
    Render();
  }
  void Move(const rCanvasPointer& at) {
    control->PointerMove(at);
    Render();
  }
  void Release(const rCanvasPointer& at) {
    control->LeftUp(at);
    control->CaptureChanged(false);
  }

  // A rectangle recorded into a hit test in content pixels around a scene box.
  void RecordBox(std::unique_ptr<cHitTest>& region, double x1, double y1, double x2, double y2) {
    if (!region) region = std::make_unique<cHitTest>();
    const rCanvasPointer a = At(x1, y1), b = At(x2, y2);
    zef_test::rCanvas scratch(control->ViewWidth() + 50, control->ViewHeight() + 50);
    scratch.rs.Rectangle(region.get(), a.cx, a.cy, b.cx, b.cy);
  }

  std::unique_ptr<zef_test::rCanvas> picture;
};
