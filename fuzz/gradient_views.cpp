// The gradient editor's views draw whatever gradient a document or a drag made: huge,
// negative (a scale of 0 or below), non-finite values included. The input decodes into a
// record (kind, transformation, focus, ramp and stops), which the three views render at
// 64 x 64; then a press and a run of moves replay a drag on the transformation view and on
// the ramp, each step rendered again. Nothing crashes, hangs, divides by zero or overflows
// the zoom-out step, the world the view shows stays finite, and a step through a
// transformation without an inverse changes nothing.
// Seeds reach: TGradTranScene::Render TGradRampScene::Render
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_bytes.h"
#include "tools/gradients/com_gradient_views.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

constexpr int32_t cnSide = 64;

// A view drawn into a bitmap of its own, without a control.
template <class tScene>
struct rDrawn : tScene {
  explicit rDrawn(rGradient* g) : tScene(g), bitmap(cnSide, cnSide, bmf_32BGRA) {
    if (!bitmap.Allocate(cnSide, cnSide)) std::abort();
  }
  void Draw(int32_t height) { this->RenderInto(&bitmap, cnSide, height); }
  cBitmap bitmap;
};

// A value as a document or a drag may leave it: small steps, the special doubles or any
// bit pattern.
double value(zef_fuzz::rByteReader& in) {
  switch (in.Byte() % 4) {
    case 0: return double(int8_t(in.Byte())) * 100;
    case 1: return in.Pick(zef_fuzz::cnSpecialDoubles);
    case 2: return -2500 - double(in.Byte());  // a scale of 0 or below
    default: return in.RawDouble();
  }
}

double column(zef_fuzz::rByteReader& in) {
  return in.Byte() % 8 == 0 ? in.Pick(zef_fuzz::cnSpecialDoubles) : double(in.Byte() % (cnSide + 8)) - 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    framework_startup();
    return true;
  }();
  (void)started;
  if (size > 4096) return 0;
  zef_fuzz::rByteReader in(data, size);
  auto g = rGradient::Create();
  g->kind = uint8_t(in.Byte() % 16);
  g->patt = uint8_t(in.Byte() % 3);
  g->flips = in.Byte() & 1;
  g->steps = int32_t(in.Byte()) - 8;
  double* fields[] = {&g->szdx, &g->szdy, &g->skwx, &g->skwy, &g->rang, &g->ofsx,
                      &g->ofsy, &g->fx,   &g->fy,   &g->d1,   &g->d2};
  for (double* field : fields)
    if (in.Byte() & 1) *field = value(in);
  if (const int32_t count = in.Byte() % 6; count > 0) {
    g->stops = std::make_unique<cColorEntries>();
    for (int32_t i = 0; i < count; ++i) g->stops->AddStop(in.Byte() & 1 ? value(in) : in.Byte() / 200.0, in.U32());
  }

  rDrawn<TGradViewScene> preview(g.get());
  rDrawn<TGradTranScene> tran(g.get());
  rDrawn<TGradRampScene> ramp(g.get());
  preview.Draw(cnSide);
  tran.Draw(cnSide);
  ramp.Draw(16);
  const rGradTranWorld& world = tran.World();
  if (!std::isfinite(world.x1) || !std::isfinite(world.x2)) fault();

  // A drag on the transformation view, from the handle under the press.
  const double press_x = column(in), press_y = column(in);
  const uint8_t handle = tran.HandleAt(press_x, press_y);
  if (const uint8_t mode = grad_handle_mode(handle); mode != GRAD_DRAG_NONE) {
    const rGradDragSaved saved = grad_tran_drag_save(*g, mode);
    tran.Freeze(true);
    for (int32_t step = in.Byte() % 8; step > 0; --step) {
      double px = press_x, py = press_y;
      const bool invertible = tran.ToBox(px, py);
      const bool changed = tran.DragStep(mode, saved, press_x, press_y, column(in), column(in));
      if (changed && !invertible) fault();
      tran.Draw(cnSide);
      preview.Draw(cnSide);
    }
    tran.Freeze(false);
    tran.Draw(cnSide);
  }

  // A stop dragged along the ramp.
  if (rColorEntry* stop = ramp.StopAt(column(in), 8)) {
    for (int32_t step = in.Byte() % 8; step > 0; --step) {
      ramp.MoveStop(stop, column(in));
      const double offs = stop->offs;
      if (!(offs >= 0 && offs <= 1)) fault();
      ramp.Draw(16);
    }
  }
  return 0;
}
