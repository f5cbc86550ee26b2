// The editing canvas with its overlay, as the drawing and event tests drive it: the
// program-wide state, a recording composer, a canvas laid out for its size, and pointers
// made from scene points through the overlay's own mapping.
#pragma once

#include <cmath>
#include <memory>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "framework/render/context/zef_hittest.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"
#include "tests/composer/canvas/com_recording_composer.h"

class cCanvasHarness {
public:
  // A canvas of width x height with its overlay; the empty composition's scene fills it.
  // The scene keeps that size (500 x 380) when entries come: nothing moves them.
  void Start(int32_t width = 800, int32_t height = 600) {
    model.Start();
    rComposition& s = *gCaptureCommons->composition;
    saved_size = {s.ss_autosz, s.ss_width, s.ss_height};
    s.ss_autosz = false, s.ss_width = cCapture::cnDefaultSceneWidth, s.ss_height = cCapture::cnDefaultSceneHeight;
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    control->SetToolFolder(folder.path().string() + "/");
    overlay = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, overlay.get(), nullptr);
    control->resize(width, height);
    control->ChooseZoom();
    Render();
  }
  void End() {
    overlay.reset();
    control.reset();
    rComposition& s = *gCaptureCommons->composition;
    s.ss_autosz = saved_size.autosz, s.ss_width = saved_size.width, s.ss_height = saved_size.height;
    model.End();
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

  cCanvasTestModel model;
  zef_test::TempDir folder;
  cRecordingComposer composer;
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TEditScene> overlay;
  std::unique_ptr<zef_test::rCanvas> picture;

private:
  struct {
    bool autosz;
    int32_t width, height;
  } saved_size{};
};
