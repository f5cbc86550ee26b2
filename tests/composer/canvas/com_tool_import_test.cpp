// A tool file dropped from the library becomes a composition entry around the drop point:
// each built-in tool written as a library file and dropped on a scratch composition; what is
// ignored silently, what fails, and which files load behind the progress box.
#include "composer/canvas/com_tool_import.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "library/model/com_library_rules.h"
#include "support/zef_test.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// The expected positions in the drop tests are worked out from this point, so moving it needs no
// other change here.
constexpr double cnDropX = 300, cnDropY = 200;

class ToolImport : public ::testing::Test {
protected:
  // Builtin() and Root() fetch the tools through resource_find, so the embedded files are
  // registered before a test body runs.
  void SetUp() override { embedded_files_register(); }
  // The entries are cleared with gCaptureLock held; Drop() is called without holding it.
  void TearDown() override {
    std::lock_guard hold(gCaptureLock);
    capture.Clear();
  }

  // Kinds count from 1 and table rows from 0, so kind 6 reads gCanvasTools[5]. A resource that is
  // not found gives an empty string, and a file written from that would be ignored by the import,
  // not added.
  static std::string Builtin(int32_t kind) {
    const rResource* item = resource_find(gCanvasTools[kind - 1].embedded);
    return item ? std::string(static_cast<const char*>(item->data), size_t(item->size)) : std::string();
  }
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // path reaches the import. Binary mode keeps the bytes as they are.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string file = (dir.path() / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // The extension matters as much as the bytes: the same callout bytes are ignored under another
  // extension. A second call for the same kind overwrites the first file.
  std::string WriteKind(int32_t kind) {
    return Write("item" + canvas_tool_extension(gCanvasTools[kind - 1]), Builtin(kind));
  }
  // The built-in tool's root, read on its own.
  static std::unique_ptr<rSkinSingleRoot> Root(int32_t kind) {
    const rCanvasToolRow& row = gCanvasTools[kind - 1];
    const rResource* item = resource_find(row.embedded);
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
    flow.Open();
    cLoadSkin job(row.embedded, canvas_tool_header(row), row.kind, row.subtype, &flow);
    // Unlike Start(true) in Drop(), nothing is waited for here: the root is taken on the next
    // line.
    job.Start(false);
    return job.TakeRoot();
  }
  // boxed is only ever set to true, so the caller starts it at false; null means the caller does
  // not care which way the file loaded.
  rToolImportResult Drop(const std::string& file, bool* boxed = nullptr) {
    rToolImport import{.file = file, .x = cnDropX, .y = cnDropY, .number = 1};
    // As the progress box does: the job on a thread of its own, waited for.
    import.run_behind_box = [boxed](cWorker& job, const std::string&) {
      if (boxed) *boxed = true;
      // A job that does not start returns at once. Otherwise the loop below keeps the callback
      // from returning until the job leaves JOB_RUNNING, so the import does not go on with a
      // half-read tool.
      if (!job.Start(true)) return;
      while (job.State() == JOB_RUNNING) std::this_thread::yield();
    };
    return tool_import_dropped(capture, import);
  }

  zef_test::TempDir dir;
  // Drops within one test pile up here, so tests look at the last entry or at the change in the
  // count.
  cCapture capture;
};

TEST_F(ToolImport, EachKindBecomesAnEntryOfItsKindCentredOnTheDropPoint) {
  struct rCase {
    int32_t kind;
    uint8_t entry_kind;
    bool boxed;  // the box fields are set and centred
  };
  // Only the line has no box to centre: it is placed by its two end points, which a test of its
  // own checks.
  const rCase cases[] = {{1, CAP_TOOL_LINE, false}, {2, CAP_TOOL_ELL, true},      {3, CAP_TOOL_RECT, true},
                         {4, CAP_TOOL_SHAPE, true}, {5, CAP_TOOL_TEXT, true},     {6, CAP_TOOL_CALLOUT, true},
                         {7, CAP_TOOL_MAGNIF, true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(gCanvasTools[c.kind - 1].caption);
    const rToolImportResult done = Drop(WriteKind(c.kind));
    ASSERT_EQ(done.result, TOOL_IMPORT_ADDED) << done.error;
    EXPECT_EQ(done.kind, c.kind);
    rCapEntry* e = done.entry;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(capture.LastEntry(), e);
    EXPECT_EQ(e->kind, c.entry_kind);
    EXPECT_NE(e->tool_root, nullptr);
    EXPECT_NE(e->tool_view, nullptr);
    // The view must draw the root the entry itself owns, not another copy of the tool.
    EXPECT_EQ(e->tool_view->Tool(), e->tool_root.get());
    EXPECT_FALSE(e->refl);
    EXPECT_FALSE(e->empty);
    if (!c.boxed) continue;
    EXPECT_GT(e->dims_dx, 0);
    EXPECT_GT(e->dims_dy, 0);
    // The offset is the box's top left corner. A 100 x 60 box dropped at (300, 200) would start at
    // (250, 170).
    EXPECT_DOUBLE_EQ(e->offs_x + e->dims_dx / 2, cnDropX);
    EXPECT_DOUBLE_EQ(e->offs_y + e->dims_dy / 2, cnDropY);
    // The size is rounded to whole numbers; in the default rounding mode nearbyint sends halves to
    // the even neighbour, so 100.5 becomes 100.
    EXPECT_EQ(e->cbox_r, int32_t(std::nearbyint(e->dims_dx)));
    EXPECT_EQ(e->cbox_b, int32_t(std::nearbyint(e->dims_dy)));
    EXPECT_EQ(e->rbox_l, e->bbox_l);
    EXPECT_EQ(e->rbox_b, e->bbox_b);
    // A magnifier's bounding box also takes in its content box, so it can be larger than the lens
    // that is centred.
    if (c.kind != 7) {
      EXPECT_EQ(e->bbox_l, e->offs_x);
      EXPECT_EQ(e->bbox_r, e->offs_x + e->dims_dx);
    }
  }
}

TEST_F(ToolImport, ACalloutPointsAtTheDropPointPlusItsRouterOffset) {
  const rToolImportResult done = Drop(WriteKind(6));
  ASSERT_EQ(done.result, TOOL_IMPORT_ADDED) << done.error;
  // The offset read from the tool itself: its router object, else its first plain line.
  std::unique_ptr<rSkinSingleRoot> root = Root(6);
  ASSERT_NE(root, nullptr);
  double dx = 0, dy = 0;
  // The router object takes precedence; the plain line counts only when there is none.
  if (rDrawEntry* router = entry_find_deep(root->FirstList(), DK_OBJECT, ROLE_ROUTER, false)) {
    auto* object = dynamic_cast<rObject*>(router->Element());
    ASSERT_NE(object, nullptr);
    dx = object->X() - object->DX(), dy = object->Y() - object->DY();
  } else if (rDrawEntry* line = entry_find_deep(root->FirstList(), DK_LINE, ROLE_NONE, false)) {
    // The offset is the line's first point less its second: points (10, 5) and (40, 25) give (-30,
    // -20), which puts lnfr at (270, 180).
    const std::array<double, 4> p = dynamic_cast<rObjLine*>(line->Element())->Points();
    dx = p[0] - p[2], dy = p[1] - p[3];
  }
  // With a zero offset the lnfr checks below would pass even if the import left the offset out.
  EXPECT_TRUE(dx != 0 || dy != 0) << "the built-in callout has a pointer";
  const rCapEntry& e = *done.entry;
  EXPECT_DOUBLE_EQ(e.lnto_x, cnDropX);
  EXPECT_DOUBLE_EQ(e.lnto_y, cnDropY);
  EXPECT_DOUBLE_EQ(e.lnfr_x, cnDropX + dx);
  EXPECT_DOUBLE_EQ(e.lnfr_y, cnDropY + dy);
}

TEST_F(ToolImport, ALineKeepsItsDirectionAndLengthAroundTheDropPoint) {
  const rToolImportResult done = Drop(WriteKind(1));
  ASSERT_EQ(done.result, TOOL_IMPORT_ADDED) << done.error;
  std::unique_ptr<rSkinSingleRoot> root = Root(1);
  // The expected extent comes from a separate reading of the same tool, not from the entry under
  // test.
  cViewSingle view(root.get());
  ASSERT_TRUE(view.Layout());
  const rCapEntry& e = *done.entry;
  // The differences are signed, so swapped ends fail. An extent of 80 by -20 would run from (260,
  // 210) to (340, 190).
  EXPECT_DOUBLE_EQ(e.lnto_x - e.lnfr_x, view.Right() - view.Left());
  EXPECT_DOUBLE_EQ(e.lnto_y - e.lnfr_y, view.Bottom() - view.Top());
  EXPECT_DOUBLE_EQ((e.lnfr_x + e.lnto_x) / 2, cnDropX);
  EXPECT_DOUBLE_EQ((e.lnfr_y + e.lnto_y) / 2, cnDropY);
  // No box is set for a line.
  EXPECT_EQ(e.dims_dx, 0);
}

TEST_F(ToolImport, AMagnifiersBoundingBoxIsItsOuterDrawingBox) {
  const rToolImportResult done = Drop(WriteKind(7));
  ASSERT_EQ(done.result, TOOL_IMPORT_ADDED) << done.error;
  std::unique_ptr<rSkinSingleRoot> root = Root(7);
  cViewMagnifier view(root.get());
  ASSERT_TRUE(view.Prepare());
  const rViewBox& lens = view.mLensBox;
  const rViewBox& content = view.mContentBox;
  // The two corners of a box may come in either order, so both take part in each minimum and
  // maximum; this is also why the sizes below use fabs.
  const double outer_left = std::min({lens.mX1, lens.mX2, content.mX1, content.mX2});
  const double outer_top = std::min({lens.mY1, lens.mY2, content.mY1, content.mY2});
  const double outer_right = std::max({lens.mX1, lens.mX2, content.mX1, content.mX2});
  const double outer_bottom = std::max({lens.mY1, lens.mY2, content.mY1, content.mY2});
  const rCapEntry& e = *done.entry;
  EXPECT_DOUBLE_EQ(e.dims_dx, std::fabs(lens.mWidth));
  EXPECT_DOUBLE_EQ(e.dims_dy, std::fabs(lens.mHeight));
  // The offset belongs to the lens, so the bounding box moves by how far the union reaches past
  // it. With a lens from 50 to 90 and content from 10 to 40, offs_x is 280, bbox_l is 280 + 10 -
  // 50 = 240 and the width is 80.
  EXPECT_DOUBLE_EQ(e.bbox_l, e.offs_x + outer_left - std::min(lens.mX1, lens.mX2));
  EXPECT_DOUBLE_EQ(e.bbox_t, e.offs_y + outer_top - std::min(lens.mY1, lens.mY2));
  EXPECT_DOUBLE_EQ(e.bbox_r - e.bbox_l, outer_right - outer_left);
  EXPECT_DOUBLE_EQ(e.bbox_b - e.bbox_t, outer_bottom - outer_top);
}

TEST_F(ToolImport, WhatIsIgnoredWhatFailsAndWhatLoadsBehindTheBox) {
  // Row 5 is kind 6, the callout, matching the extension of the padded files below. Their filler
  // is shortened by the header's length so that the whole file has exactly the size named.
  const std::string header = canvas_tool_header(gCanvasTools[5]);
  struct rCase {
    const char* name;
    std::string file;
    std::string bytes;
    eToolImport result;
    bool boxed;
  };
  const rCase cases[] = {
      {"an empty tool file", "empty.VectorCalloutTool", "", TOOL_IMPORT_IGNORED, false},
      {"no tool kind's extension", "picture.png", Builtin(6), TOOL_IMPORT_IGNORED, false},
      {"no extension", "noext", Builtin(6), TOOL_IMPORT_IGNORED, false},
      {"another letter case", "upper.VECTORCALLOUTTOOL", Builtin(6), TOOL_IMPORT_ADDED, false},
      {"another kind's bytes", "wrong.VectorCalloutTool", Builtin(1), TOOL_IMPORT_FAILED, false},
      {"500000 bytes load inline", "inline.VectorCalloutTool", header + std::string(500000 - header.size(), 'x'),
       TOOL_IMPORT_FAILED, false},
      {"500001 bytes load behind the box", "boxed.VectorCalloutTool",
       header + std::string(500001 - header.size(), 'x'), TOOL_IMPORT_FAILED, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries from earlier cases stay, so each case is measured against its own starting count.
    const int32_t before = capture.Count();
    bool boxed = false;
    const rToolImportResult done = Drop(Write(c.file, c.bytes), &boxed);
    EXPECT_EQ(done.result, c.result);
    EXPECT_EQ(boxed, c.boxed);
    EXPECT_EQ(capture.Count(), before + (c.result == TOOL_IMPORT_ADDED ? 1 : 0));
    if (c.result == TOOL_IMPORT_FAILED) EXPECT_FALSE(done.error.empty());
    // The reader's own complaint, not a job that could not start.
    EXPECT_EQ(done.error.find("could not be started"), std::string::npos) << done.error;
  }
  // A file that does not exist is ignored like an empty one, even with a valid extension.
  EXPECT_EQ(Drop((dir.path() / "missing.VectorCalloutTool").string()).result, TOOL_IMPORT_IGNORED);
  // The path holds a ~, the character that the message's own tags are written with, so the
  // expected name goes through library_markup_name.
  EXPECT_EQ(tool_import_failure_text("/a/b~c.VectorLineTool", "Bad."),
            "Cannot Import ~<ct=green>\"" + library_markup_name("/a/b~c.VectorLineTool") + "\"~>~(p)Bad.");
}

}  // namespace
