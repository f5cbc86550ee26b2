// The design canvas's view maths takes design sizes from tool files, client sizes from the
// window and angles and zooms from the user: any numbers at all must convert without
// undefined behaviour, and every view matrix must be finite or the identity.
// Seeds reach: design_layout design_view_matrix
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "designer/model/com_design_view.h"
#include "fuzz/fuzz_bytes.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// A mode byte picks a small whole number, a plausible size or any double at all.
double number(zef_fuzz::rByteReader& in) {
  switch (in.Byte() % 3) {
    case 0: return double(int8_t(in.Byte()));
    case 1: return double(in.U32() % 200000) / 10.0 - 100;
    default: return in.RawDouble();
  }
}

void check(const rAffineMatrix& m) {
  if (!matrix_is_finite(m)) fault();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::rByteReader in(data, size);
  const double w = number(in), h = number(in), vw = number(in), vh = number(in);
  const int32_t client_w = int32_t(in.U32()), client_h = int32_t(in.U32());
  const bool refit = in.Byte() & 1;

  const rDesignExtent extent = design_one_to_one_extent(w, h);
  if (extent.width <= 0 || extent.height <= 0 || extent.margin < 0) fault();
  design_square_side(int32_t(in.U32()));

  rDesignLayout layout = design_layout(w, h, refit, client_w, client_h);
  layout.view.angle = number(in);
  layout.view.pan_x = int32_t(in.U32()) / 2;
  layout.view.pan_y = int32_t(in.U32()) / 2;
  (void)design_zoom_label(layout.view);
  rRectD rect;
  check(design_fit_view(layout.view, vw, vh, rect));
  check(design_one_to_one_view(layout.view, vw, vh, rect));
  check(design_view_matrix(layout.view, layout.extent_width, layout.extent_height, rect));
  return 0;
}
