// The edit overlay marks whatever element of whatever tool file the user opened: any bytes a
// load accepts, each element selected in turn with each handle held and drag amounts and
// angles from the input (huge ones and ones that are not numbers among them), drawn at
// 200 x 150 under a turned view. No crash; the root and the edit context are free again after
// every pass; every hit test records inside the layer.
// Seeds reach: cDesignMarks::Pass design_box_after design_circle_change
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "designer/canvas/com_design_marks.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_edit_context.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_tool_file.h"

namespace {

constexpr int32_t cnWidth = 200, cnHeight = 150;
// Elements marked per input, so that a long tool stays quick.
constexpr int32_t cnMostElements = 24;

cFontWinTT& the_font() {
  static const bool started = (framework_startup(), true);
  (void)started;
  static cFontWinTT font;
  return font;
}

// Drag amounts: the input's last bytes pick among ordinary, huge and broken numbers.
double amount(const uint8_t* data, size_t size, size_t at) {
  static const double cnAmounts[] = {0,    3.5,   -12,   250,  -0.25, 1e9,  -1e300,
                                     1e-9, 90,    -720,  45.5, 1e15,  7,    -3};
  if (size == 0) return 0;
  const uint8_t b = data[size - 1 - at % size];
  if (b == 0xFF) return std::numeric_limits<double>::quiet_NaN();
  if (b == 0xFE) return std::numeric_limits<double>::infinity();
  return cnAmounts[b % (sizeof(cnAmounts) / sizeof(cnAmounts[0]))];
}

bool free_elsewhere(rSkinSingleRoot& root, rEditContext& context) {
  bool free = false;
  std::thread other([&] {
    free = root.TryLock() && (root.Unlock(), context.lock.try_lock());
    if (free) context.lock.unlock();
  });
  other.join();
  return free;
}

// Every element of the list and its groups, up to the count.
template <class F>
void each_element(cDrawEntries* list, int32_t& count, int32_t depth, F visit) {
  for (rDrawEntry* e = list ? list->FirstEntry() : nullptr; e && count < cnMostElements; e = e->Next()) {
    if (e->kind == DK_GROUP) {
      if (depth < 4) each_element(e->Group(), count, depth + 1, visit);
    } else if (e->Element()) {
      ++count;
      visit(*e);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  the_font().Select("Arial", TEXT_BOLD, 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<rSkinSingleRoot> root = zef_fuzz::tool_root_of(data, size);
  if (!root) return 0;

  cBitmap bitmap(cnWidth, cnHeight, bmf_32BGRA);
  if (!bitmap.Allocate(0, 0)) std::abort();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) std::abort();
  rDesignView view = design_layout(root->width, root->height, true, cnWidth, cnHeight).view;
  view.angle = 30;
  rRectD rect;
  const rAffineMatrix matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);

  cHitTest tests[cnHandleCount + 1];
  rDesignHandleHits hits;
  for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = &tests[size_t(code)];
  rEditContext context;
  cDesignMarks marks;
  int32_t count = 0;
  size_t pick = 0;
  each_element(root->List(), count, 0, [&](rDrawEntry& entry) {
    context.SelectElement(&entry, root.get(), nullptr);
    rObjPath* path = path_of_entry(&entry);
    rObjMatrix* ops = matrix_of_entry(&entry);
    for (uint8_t code = 0; code <= cnHandleCount; ++code) {
      rDesignMarksInput in{.root = root.get(), .font = &the_font(), .zoom = 100};
      in.entry = &entry;
      in.path_point = path && path->FirstEntry() ? path->FirstEntry()->Next() : nullptr;
      in.matrix_op = ops ? ops->Ops().FirstItem() : nullptr;
      in.drag = {.code = code,
                 .dx = amount(data, size, pick++),
                 .dy = amount(data, size, pick++),
                 .angle = amount(data, size, pick++),
                 .shift = (code & 1) != 0,
                 .ctrl = (code & 2) != 0,
                 .preview = (code & 4) != 0};
      rs.SetWorldMatrix(matrix, true);
      try {
        marks.Pass(rs, in, hits);
      } catch (const std::exception&) {
        // An element's drawing may raise (the scene logs it); the locks must still be free.
      }
      if (!free_elsewhere(*root, context)) std::abort();
      for (const cHitTest& hit : tests) {
        if (const_cast<cHitTest&>(hit).MaskPixels().IsValid() &&
            (hit.MaskX() < 0 || hit.MaskY() < 0 || hit.MaskX() + hit.MaskWidth() > cnWidth ||
             hit.MaskY() + hit.MaskHeight() > cnHeight))
          std::abort();
      }
    }
    // The same element through the context, as the window's overlay reads it.
    rDesignMarksInput in{.root = root.get(), .context = &context, .font = &the_font()};
    rs.SetWorldMatrix(matrix, true);
    marks.Pass(rs, in, hits);
  });
  rs.Detach();
  return 0;
}
