// A handle drag on the design canvas as the mouse plays it: a selected path of 200 points
// dragged by its bottom-right corner at 1000 x 700, the design fitted and turned 30 degrees.
//
// One effective move is the move rule (the mouse mapped to the drag's offsets,
// edit_move_drag) and then the overlay's pass that previews them (cDesignMarks::Pass: the
// layer cleared, the path stretched and drawn translucent with its guides and handles, each
// handle into its hit test). No peer does this work: the measure is held against the 16 ms of
// a 60 Hz frame, and the summary gives the share of the frame one move takes. A whole drag
// (60 moves, then the release) commits once: edit_commit and the path's points transformed,
// and the count of commits is reported beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_designer_path.h"
#include "bench/bench_support.h"
#include "designer/canvas/com_design_marks.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_edit_drag.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr int32_t cnWidth = 1000, cnHeight = 700;
constexpr int32_t cnPoints = 200;
constexpr int32_t cnMovesPerDrag = 60;
constexpr double cnFrameMs = 16;

struct rDragBench {
  rDragBench() : bitmap(new cBitmap(cnWidth, cnHeight, bmf_32BGRA)) {
    const std::string text = zef_bench::wave_path_tool(cnPoints);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    ok = flow.Open() && root.LoadFromFlow(&flow) && bitmap->Allocate(cnWidth, cnHeight) &&
         surface.Bind(bitmap.get(), true) && rs.Attach(&surface);
    font.Select("Arial", TEXT_BOLD, 20);
    for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = &tests[size_t(code)];
    entry = root.List() ? root.List()->FirstEntry() : nullptr;
    path = path_of_entry(entry);
    ok = ok && path;
    rDesignView view = design_layout(390, 300, true, cnWidth, cnHeight).view;
    view.angle = 30;
    rRectD rect;
    matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
    in = {.root = &root, .font = &font, .entry = entry};
    if (!ok) return;
    in.path_point = path->Entries().EntryAt(cnPoints / 2);
    // The first pass publishes the box the press reads.
    Pass();
    const rMarkBox box{marks.box.x1, marks.box.y1, marks.box.x2, marks.box.y2};
    target = {.kind = DK_PATH, .path_entry = PATH_LINETO, .box = box};
    press = edit_press_rule(target, HANDLE_CORNER_BR, {});
    press_x = box.x2;
    press_y = box.y2;
  }
  void Pass() {
    rs.SetWorldMatrix(matrix, true);
    marks.Pass(rs, in, hits);
  }
  // One effective move: the mouse a step further, its offsets, the overlay's preview.
  void Move(int32_t step) {
    const rMoveResult m = edit_move_drag({.target = target,
                                          .code = HANDLE_CORNER_BR,
                                          .ratio = press.ratio,
                                          .press_x = press_x,
                                          .press_y = press_y,
                                          .x = press_x + 0.5 * step,
                                          .y = press_y + 0.3 * step});
    in.drag = m.drag;
    in.drag.preview = true;
    Pass();
  }
  // The release: one commit of the path's points, then the drag reset.
  void Release() {
    const rEditCommit commit = edit_commit(target, in.drag, {});
    if (commit.action == EDIT_TRANSFORM_PATH) {
      root.Lock();
      path->TransformPoints(commit.matrix, &root, root.List());
      path->DropDrawingPath();
      root.Unlock();
      ++commits;
    }
    in.drag = {};
  }

  rSkinToolText root;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
  cHitTest tests[cnHandleCount + 1];
  rDesignHandleHits hits;
  rDesignMarksInput in;
  cDesignMarks marks;
  rDrawEntry* entry = nullptr;
  rObjPath* path = nullptr;
  rAffineMatrix matrix{};
  rEditTarget target;
  rPressRule press;
  double press_x = 0, press_y = 0;
  int64_t commits = 0;
  bool ok = false;
};

void BM_drag_move(benchmark::State& state) {
  rDragBench bench;
  if (!bench.ok) state.SkipWithError("the tool did not load");
  int32_t step = 0;
  for (auto _ : state) bench.Move(++step % 400 + 1);
}

void BM_whole_drag(benchmark::State& state) {
  rDragBench bench;
  if (!bench.ok) state.SkipWithError("the tool did not load");
  int64_t drags = 0;
  for (auto _ : state) {
    for (int32_t step = 1; step <= cnMovesPerDrag; ++step) bench.Move(step);
    bench.Release();
    ++drags;
  }
  state.counters["commits_per_drag"] = drags > 0 ? double(bench.commits) / double(drags) : 0;
}

BENCHMARK(BM_drag_move)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_whole_drag)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    const double move = reporter.MeanTime("BM_drag_move");
    const double drag = reporter.MeanTime("BM_whole_drag");
    if (move > 0)
      std::printf("an effective drag move of a 200-point path at 1000 x 700: framework %.2f ms, frame %.0f ms, "
                  "share of the frame %.2f\n",
                  move, cnFrameMs, move / cnFrameMs);
    if (drag > 0)
      std::printf("a whole drag of %d moves: framework %.2f ms, commits per drag %.0f\n", cnMovesPerDrag, drag,
                  reporter.Counter("BM_whole_drag", "commits_per_drag"));
  };
  return zef_bench::run_main(argc, argv, run);
}
