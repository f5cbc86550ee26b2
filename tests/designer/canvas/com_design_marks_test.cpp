// The selected element's marks offscreen, over callout tools read from mark-up: where each
// handle answers its hit test at 25, 100 and 400 % and turned, the preconditions and locks of
// a pass, what it publishes per kind, and the edge cases of the kinds.
#include "designer/canvas/com_design_marks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controls/jobs/qln_lock.h"
#include "designer/model/com_edit_context.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test.h"
#include "support/zef_test_golden.h"
#include "support/zef_test_render.h"
#include "tests/designer/pages/com_recording_page_host.h"

namespace {

// A turn and zoom of the canvas: design point (cx, cy) lands on device (300, 200).
struct rMarksView {
  const char* name;
  double zoom, angle;
};
constexpr rMarksView cnViews[] = {{"25 %", 0.25, 0}, {"100 %", 1, 0}, {"400 %", 4, 0}, {"turned 30", 1, 30},
                                  {"400 % turned 30", 4, 30}};

rAffineMatrix view_matrix(const rMarksView& v, double cx, double cy) {
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -cx, -cy);
  matrix_scale(m, v.zoom, v.zoom);
  matrix_rotate(m, v.angle);
  matrix_translate(m, 300, 200);
  return m;
}

// Whether another thread can take the lock now.
bool free_elsewhere(TMutexLock& lock) {
  bool free = false;
  std::thread([&] {
    free = lock.try_lock();
    if (free) lock.unlock();
  }).join();
  return free;
}

bool free_elsewhere(rSkinSingleRoot& root) {
  bool free = false;
  std::thread([&] {
    free = root.TryLock();
    if (free) root.Unlock();
  }).join();
  return free;
}

struct DesignMarks : ::testing::Test {
  DesignMarks() : canvas(600, 400, bmf_32BGRA, 0) {
    for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = &tests[size_t(code)];
    font.Select("Arial", TEXT_BOLD, 20);
  }

  // Reads the tool and selects its entry "me".
  void Tool(const std::string& entries) {
    tool = page_test::tool_from(entries);
    ASSERT_TRUE(tool) << entries;
    in.root = tool.get();
    in.entry = page_test::entry_named(tool->List(), "me");
    ASSERT_NE(in.entry, nullptr) << entries;
  }
  eMarksPass Pass(const rMarksView& view = cnViews[1], double cx = 150, double cy = 110) {
    canvas.rs.SetWorldMatrix(view_matrix(view, cx, cy), true);
    return marks.Pass(canvas.rs, in, hits);
  }
  // Where a design point lands, moved by (ox, oy) screen pixels turned with the view.
  static void Device(const rMarksView& v, double x, double y, double ox, double oy, double cx, double cy, double& dx,
                     double& dy) {
    const rAffineMatrix m = view_matrix(v, cx, cy);
    dx = x;
    dy = y;
    matrix_transform_point(m, dx, dy);
    const double a = v.angle * cnDegToRad;
    dx += ox * std::cos(a) - oy * std::sin(a);
    dy += ox * std::sin(a) + oy * std::cos(a);
  }
  bool Hit(uint8_t code, double x, double y) { return tests[code].HitAtF(x, y) != 0; }
  // The codes whose hit tests hold anything.
  std::vector<int> Recorded() {
    std::vector<int> codes;
    for (int32_t code = 1; code <= cnHandleCount; ++code)
      if (!tests[size_t(code)].IsEmpty()) codes.push_back(code);
    return codes;
  }
  void TearDown() override {
    if (tool) EXPECT_EQ(tool->depth, 0);
    // The root is free again for another thread.
    if (tool) EXPECT_TRUE(free_elsewhere(*tool));
  }

  zef_test::rCanvas canvas;
  cHitTest tests[cnHandleCount + 1];
  rDesignHandleHits hits;
  cFontWinTT font;
  std::unique_ptr<page_test::cCountingTool> tool;
  rDesignMarksInput in{.font = &font};
  cDesignMarks marks;
};

const char* const cnRect = "~{draw_rectangle <entry;name=me;x=120;y=90;dx=60;dy=40;cr=5;indc=no>}";

TEST_F(DesignMarks, HandlesAnswerWhereDrawnAtTheirPixelSizeAtEveryZoomAndTurn) {
  Tool(cnRect);
  struct rHandle {
    uint8_t code;
    double x, y, ox, oy;  // design point, then the screen offset from it
    double half;          // half its side (its radius); round or square
    bool round;
  } handles[] = {
      {HANDLE_CORNER_BR, 180, 130, 7, 7, 6, false},  // a square of 12
      {HANDLE_CORNER_TL, 120, 90, -7, -7, 6, false},
      {HANDLE_SIDE_RIGHT, 180, 110, 7, 0, 4, false},  // a square of 8
      {HANDLE_SIDE_TOP, 150, 90, 0, -7, 4, false},
      {HANDLE_ROTATE, 150, 90, 0, -28, 8, true},  // a circle of radius 8
  };
  for (const rMarksView& v : cnViews) {
    ASSERT_EQ(Pass(v), MARKS_DRAWN) << v.name;
    for (const rHandle& h : handles) {
      double x = 0, y = 0;
      Device(v, h.x, h.y, h.ox, h.oy, 150, 110, x, y);
      const std::string row = std::string(v.name) + " code " + std::to_string(h.code);
      EXPECT_TRUE(Hit(h.code, x, y)) << row;
      // Inside its inscribed circle, and beyond its outline (1 px pen, anti-aliased, the point rounded to a pixel) at every
      // side and corner, turned with the view.
      for (double a = 0; a < 360; a += 45) {
        const double t = (a + v.angle) * cnDegToRad;
        const bool corner = !h.round && int(a) % 90 != 0;
        const double inside = h.half - 1, outside = (h.half + 3) * (corner ? std::sqrt(2.0) : 1);
        EXPECT_TRUE(Hit(h.code, x + std::cos(t) * inside, y + std::sin(t) * inside)) << row << " at " << a;
        EXPECT_FALSE(Hit(h.code, x + std::cos(t) * outside, y + std::sin(t) * outside)) << row << " at " << a;
      }
    }
  }
}

TEST_F(DesignMarks, CapturedHandleIsHalfTransparent) {
  Tool(cnRect);
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  // The bottom-right corner handle's middle: opaque white.
  EXPECT_EQ(canvas.At(337, 227).a, 255);
  in.drag = {.code = HANDLE_CORNER_BR};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  const zef_test::rRGBA held = canvas.At(337, 227);
  EXPECT_NEAR(held.a, 100, 3);
  EXPECT_EQ(canvas.At(263, 173).a, 255);  // the top-left one stays opaque
}

TEST_F(DesignMarks, NothingForAnotherToolNoPageOrNoElement) {
  Tool(cnRect);
  struct rRow {
    const char* name;
    uint8_t tool;
    bool page;
    bool entry;
  } rows[] = {{"tool 0", 0, true, true}, {"tool 4", 4, true, true}, {"no page", 1, false, true},
              {"no element", 1, true, false}};
  for (const rRow& r : rows) {
    in.tool = r.tool;
    in.page_shown = r.page;
    rDrawEntry* selected = in.entry;
    if (!r.entry) in.entry = nullptr;
    EXPECT_EQ(Pass(), MARKS_NONE) << r.name;
    EXPECT_TRUE(Recorded().empty()) << r.name;
    EXPECT_EQ(canvas.ChangedPixels(), 600 * 400) << r.name;  // all still transparent black
    EXPECT_FALSE(marks.has_center) << r.name;
    in.entry = selected;
  }
  in.tool = 2;
  in.page_shown = true;
  EXPECT_EQ(Pass(), MARKS_DRAWN);  // Pan and Zoom keep the marks
}

TEST_F(DesignMarks, NothingForARootOfAnotherKind) {
  Tool(cnRect);
  const uint8_t kind = tool->list_id;
  tool->list_id = '8';
  EXPECT_EQ(Pass(), MARKS_NONE);
  EXPECT_TRUE(Recorded().empty());
  tool->list_id = kind;
}

TEST_F(DesignMarks, ElementsWithoutMarksDrawNothing) {
  for (const char* entries : {"~{draw_polygon <entry;name=me;closed=yes;points=[0,0,100,0,50,50]>}",
                              "~[gradient <name=me;gbox=no;kind=LINEAR_X>]~]",
                              "~[draw_path <entry;name=me>]~]"}) {
    Tool(entries);
    if (!in.entry) continue;
    Pass();
    EXPECT_TRUE(Recorded().empty()) << entries;
  }
}

TEST_F(DesignMarks, BusyWhileTheDesignHoldsTheRootOrTheContextIsHeld) {
  Tool(cnRect);
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  ASSERT_TRUE(marks.has_center);
  // The window's selection: the rectangle with its page shown.
  page_test::cRecordingPageHost host;
  std::unique_ptr<TEditObjBase> page = property_page_create(in.entry, tool->List(), host);
  ASSERT_TRUE(page);
  host.Attach(*page, *tool, in.entry);
  rEditContext context;
  context.SelectElement(in.entry, tool.get(), page.get());
  in = {.root = tool.get(), .context = &context, .font = &font};
  for (const char* held : {"root", "context"}) {
    std::atomic<int> stage{0};
    std::thread design([&] {
      if (std::string(held) == "root") tool->Lock(); else context.lock.Lock();
      stage = 1;
      while (stage != 2) std::this_thread::yield();
      if (std::string(held) == "root") tool->Unlock(); else context.lock.Unlock();
    });
    while (stage != 1) std::this_thread::yield();
    const std::vector<int> before = Recorded();
    const std::vector<uint8_t> picture = canvas.Pixels();
    canvas.rs.SetWorldMatrix(view_matrix(cnViews[1], 150, 110), true);
    // A busy pass clears nothing: the caller keeps its picture and hit tests.
    EXPECT_EQ(marks.Pass(canvas.rs, in, hits), MARKS_BUSY) << held;
    EXPECT_TRUE(marks.has_center) << held;
    EXPECT_EQ(Recorded(), before) << held;
    EXPECT_TRUE(canvas.Pixels() == picture) << held;
    stage = 2;
    design.join();
    // The next tick catches up.
    EXPECT_EQ(Pass(), MARKS_DRAWN) << held;
  }
  EXPECT_TRUE(free_elsewhere(context.lock));
  // Another document's selection is not this root's to mark.
  context.root = nullptr;
  EXPECT_EQ(Pass(), MARKS_NONE);
  property_page_close(page);
}

// A lens merge whose drawing raises.
class cRaisingMerge : public rElementRoutines {
public:
  void Draw(cRendererSurface*, rSkinObject*) override { throw std::runtime_error("raised"); }
};

TEST_F(DesignMarks, ARaisingElementReleasesBothLocks) {
  Tool(cnRect);
  rDrawEntry* lens = tool->List()->AppendEntry();
  lens->kind = DK_LENS_MERGE;
  lens->value.element = new cRaisingMerge;
  in.entry = lens;
  EXPECT_THROW(Pass(), std::runtime_error);
  // The fixture's end finds the root free.
}

struct rPublished {
  const char* name;
  std::string entries;
  bool transformations, center, box;
  double cx, cy;
  rRectD box_value;  // y1, x1, x2, y2
};

TEST_F(DesignMarks, PublishedValuesPerKind) {
  const rPublished rows[] = {
      {"line", "~{draw_line <entry;name=me;x1=10;y1=10;x2=50;y2=30>}", false, false, false, 0, 0, {}},
      {"circle", "~{draw_circle <entry;name=me;x=60;y=70;r=20>}", true, true, false, 60, 70, {}},
      {"rectangle", cnRect, true, true, false, 150, 110, {}},
      {"path",
       "~[draw_path <entry;name=me>]~{moveto <x=10;y=20>}~{lineto <x=110;y=20>}~{lineto <x=110;y=70>}~]",
       true, true, true, 60, 45, {20, 10, 110, 70}},
      {"gradient", "~[gradient <name=me;gbox=yes;x=20;y=10;dx=60;dy=20;kind=LINEAR_X>]~]", true, true, true, 50, 20,
       {10, 20, 80, 30}},
      {"text box", "~{object <entry;name=me;type=TEXTBOX;x=10;y=20;mask=\"a\";dx=200;dy=80>}", true, true, true, 110,
       60, {20, 10, 210, 100}},
      {"router", "~{object <entry;name=me;type=ROUTER;x=5;y=5;dx=50;dy=50;angle=0;length=20;space=10>}", true, false,
       false, 0, 0, {}},
      {"origin", "~{origin <name=me;kind=CUSTOM;sx=10;sy=20>}", false, false, false, 0, 0, {}},
  };
  for (const rPublished& r : rows) {
    Tool(r.entries);
    if (!in.entry) continue;
    // What an earlier pass published is gone.
    marks.has_box = true;
    marks.center_x = 999;
    ASSERT_EQ(Pass(), MARKS_DRAWN) << r.name;
    EXPECT_EQ(marks.element_transformations != nullptr, r.transformations) << r.name;
    EXPECT_EQ(marks.has_center, r.center) << r.name;
    EXPECT_EQ(marks.has_box, r.box) << r.name;
    if (r.center) {
      EXPECT_NEAR(marks.center_x, r.cx, 1e-9) << r.name;
      EXPECT_NEAR(marks.center_y, r.cy, 1e-9) << r.name;
    }
    if (r.box) {
      EXPECT_NEAR(marks.box.x1, r.box_value.x1, 1e-9) << r.name;
      EXPECT_NEAR(marks.box.y1, r.box_value.y1, 1e-9) << r.name;
      EXPECT_NEAR(marks.box.x2, r.box_value.x2, 1e-9) << r.name;
      EXPECT_NEAR(marks.box.y2, r.box_value.y2, 1e-9) << r.name;
    }
  }
}

TEST_F(DesignMarks, HandlesEachKindDraws) {
  struct rRow {
    const char* name;
    std::string entries;
    std::vector<int> codes;
  } rows[] = {
      {"line", "~{draw_line <entry;name=me;x1=10;y1=10;x2=50;y2=30>}", {1, 2, 3}},
      {"circle", "~{draw_circle <entry;name=me;x=60;y=70;r=20>}", {4, 9, 10, 11, 12, 21}},
      {"arc", "~{draw_circle <entry;name=me;x=60;y=70;r=20;partial=ARC;start=0;sweep=90>}",
       {2, 3, 4, 9, 10, 11, 12, 21}},
      {"rectangle", cnRect, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"path", "~[draw_path <entry;name=me>]~{moveto <x=10;y=20>}~{lineto <x=110;y=70>}~]",
       {4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 23}},
      {"gradient", "~[gradient <name=me;gbox=yes;x=20;y=10;dx=60;dy=20;kind=LINEAR_X>]~]",
       {4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"fixed origin", "~{origin <name=me;kind=DEFAULT>}", {}},
      {"custom origin", "~{origin <name=me;kind=CUSTOM;sx=10;sy=20>}", {3}},
      {"matrix without entry", "~[matrix <entry;name=me>]~{translate <x=10;y=0>}~]", {}},
      {"router", "~{object <entry;name=me;type=ROUTER;x=5;y=5;dx=50;dy=50;angle=0;length=20;space=10>}",
       {1, 2, 3, 5, 6, 7}},
      {"pointer", "~{object <entry;name=me;type=ROUTING;x=5;y=5;dx=50;dy=50>}", {1, 2, 3}},
      {"shape box", "~{object <entry;name=me;type=SHAPEBOX;x=10;y=20;dx=100;dy=50>}",
       {4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"text", "~{draw_string <entry;name=me;x=150;y=110;text=\"Marks\">}", {3}},
      {"date", "~{object <entry;name=me;type=DATE;x=150;y=110;mask=\"DD.MM.YYYY\">}", {3}},
  };
  for (const rRow& r : rows) {
    Tool(r.entries);
    if (!in.entry) continue;
    ASSERT_EQ(Pass(), MARKS_DRAWN) << r.name;
    EXPECT_EQ(Recorded(), r.codes) << r.name;
  }
}

TEST_F(DesignMarks, MatrixEntriesHaveTheirKindsHandles) {
  struct rRow {
    const char* op;
    std::vector<int> codes;
  } rows[] = {{"~{translate <x=10;y=0>}", {4}},
              {"~{rotate <angle=30>}", {21}},
              {"~{scale <x=1;y=2>}", {5, 6, 7, 8, 9, 10, 11, 12}},
              {"~{skew <x=0.1;y=0>}", {22, 23}}};
  for (const rRow& r : rows) {
    Tool(std::string("~[matrix <entry;name=me>]") + r.op + "~]");
    if (!in.entry) continue;
    rObjMatrix* matrix = matrix_of_entry(in.entry);
    ASSERT_NE(matrix, nullptr);
    in.matrix_op = matrix->Ops().FirstItem();
    // The marks stand about the element's (0, 0).
    ASSERT_EQ(Pass(cnViews[1], 0, 0), MARKS_DRAWN) << r.op;
    EXPECT_EQ(Recorded(), r.codes) << r.op;
    in.matrix_op = nullptr;
  }
}

TEST_F(DesignMarks, PathPointMarksFollowTheSelectedPointAndTheStretch) {
  Tool("~[draw_path <entry;name=me>]~{moveto <x=100;y=80>}~{lineto <x=200;y=80>}~{lineto <x=200;y=140>}~]");
  rObjPath* path = path_of_entry(in.entry);
  ASSERT_NE(path, nullptr);
  // No selected point: no blue marks.
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(tests[HANDLE_PATH_POINT].IsEmpty());
  rPathEntry* second = path->FirstEntry()->Next();
  in.path_point = second;
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_EQ(marks.previous_point, path->FirstEntry());
  EXPECT_EQ(marks.next_point, second->Next());
  // (200, 80) lands on (350, 170).
  EXPECT_TRUE(Hit(HANDLE_PATH_POINT, 350, 170));
  EXPECT_TRUE(Hit(HANDLE_PATH_PREVIOUS, 250, 170));
  EXPECT_TRUE(Hit(HANDLE_PATH_NEXT, 350, 230));
  // A corner drag by (100, 60) doubles the box about its top-left corner: the point follows.
  in.drag = {.code = HANDLE_CORNER_BR, .dx = 100, .dy = 60, .preview = true};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Hit(HANDLE_PATH_POINT, 450, 170));
  EXPECT_FALSE(Hit(HANDLE_PATH_POINT, 350, 170));
  EXPECT_TRUE(Hit(HANDLE_CORNER_BR, 457, 297));
  // The body moves every mark with the surface, the rotation turns them about the centre.
  in.drag = {.code = HANDLE_BODY, .dx = 10, .preview = true};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Hit(HANDLE_BODY, 355, 200));
  EXPECT_FALSE(Hit(HANDLE_BODY, 245, 200));
  EXPECT_TRUE(Hit(HANDLE_PATH_POINT, 360, 170));
  in.drag = {.code = HANDLE_ROTATE, .angle = 90, .preview = true};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Hit(HANDLE_CORNER_BR, 263, 257));
  EXPECT_FALSE(Hit(HANDLE_CORNER_BR, 357, 237));
  // A point that is not in the path marks nothing.
  rPathEntry stranger;
  in.path_point = &stranger;
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(tests[HANDLE_PATH_POINT].IsEmpty());
}

// A path with a transformation reference is marked where it is drawn: its body, its box's
// handles and its selected point stand through its matrix, at their pixel sizes, and the mouse
// maps back into the path's own units; once the matrix is applied to its points the marks
// stand where they stood.
TEST_F(DesignMarks, ATransformedPathIsMarkedWhereItIsDrawn) {
  struct rRow {
    const char* name;
    const char* op;
  } rows[] = {
      {"moved", "~{translate <x=40;y=30>}"},
      {"turned a quarter", "~{rotate <angle=90>}"},
      {"scaled twice", "~{scale <x=2;y=2>}"},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    Tool(std::string("~[matrix <entry;name=turn>]") + row.op +
         "~]~[draw_path <entry;name=me;transform=\"turn\">]~{moveto <x=100;y=80>}~{lineto <x=200;y=80>}"
         "~{lineto <x=200;y=140>}~]");
    rObjPath* path = path_of_entry(in.entry);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->Transform(), nullptr);
    rAffineMatrix m;
    matrix_of_entry(path->Transform()->entry)->Compute(m);
    // The view centres the drawn path's middle on (300, 200).
    double cx = 150, cy = 110, qx = 200, qy = 80;
    matrix_transform_point(m, cx, cy);
    matrix_transform_point(m, qx, qy);
    qx += 300 - cx, qy += 200 - cy;
    const rRectD drawn = path->DrawingPath()->Bounds();
    EXPECT_NEAR((drawn.x1 + drawn.x2) / 2, cx, 1e-9);
    in.path_point = path->FirstEntry()->Next();
    for (int32_t applied = 0; applied < 2; ++applied) {
      SCOPED_TRACE(applied ? "applied" : "by reference");
      if (applied) {
        // "Apply Transformations": the points through the matrix, the reference gone.
        ASSERT_TRUE(path->TransformPoints(m, tool.get(), tool->List()));
        ASSERT_TRUE(path->SetTransform("", tool->List()));
      }
      ASSERT_EQ(Pass(cnViews[1], cx, cy), MARKS_DRAWN);
      EXPECT_TRUE(Hit(HANDLE_BODY, 300, 200));
      EXPECT_TRUE(Hit(HANDLE_PATH_POINT, qx + 3, qy + 3)) << qx << "," << qy;
      EXPECT_FALSE(Hit(HANDLE_PATH_POINT, qx + 6, qy)) << "four pixels to each side";
      ASSERT_NE(marks.element_transformations, nullptr);
      // The mouse maps back into the path's own units: the point as the page holds it.
      double x = qx, y = qy;
      marks.element_transformations->InverseTransform(x, y, true);
      EXPECT_NEAR(x, in.path_point->x.Value(), 1e-6);
      EXPECT_NEAR(y, in.path_point->y.Value(), 1e-6);
    }
    in.path_point = nullptr;
  }
}

// A rectangle kept by its two corners moves whole with its body: the second corner follows
// the first (it is not stretched).
TEST_F(DesignMarks, ACornerFormRectangleMovesWhole) {
  Tool("~{draw_rectangle <entry;name=me;x1=120;y1=90;x2=180;y2=130>}");
  in.drag = {.code = HANDLE_BODY, .dx = 10, .preview = true};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Hit(HANDLE_BODY, 335, 200));
  EXPECT_FALSE(Hit(HANDLE_BODY, 275, 200));
  EXPECT_NEAR(marks.center_x, 160, 1e-9);
  // The bottom-right corner drag moves the second corner only.
  in.drag = {.code = HANDLE_CORNER_BR, .dx = 10, .dy = 10, .preview = true};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Hit(HANDLE_BODY, 272, 182));
  EXPECT_TRUE(Hit(HANDLE_BODY, 338, 228));
  EXPECT_FALSE(Hit(HANDLE_BODY, 344, 228));
}

TEST_F(DesignMarks, ArcHandlesSitOnTheirRays) {
  Tool("~{draw_circle <entry;name=me;x=150;y=110;r=40;partial=ARC;start=0;sweep=90>}");
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  // 3m (21 px) beyond the rim at 0 and 90 degrees.
  EXPECT_TRUE(Hit(HANDLE_POINT_1, 300 + 40 + 21, 200));
  EXPECT_TRUE(Hit(HANDLE_POINT_2, 300, 200 + 40 + 21));
  EXPECT_FALSE(Hit(HANDLE_POINT_1, 300 + 40, 200));
}

TEST_F(DesignMarks, CustomOriginHasAnEighteenPixelGrip) {
  Tool("~{origin <name=me;kind=CUSTOM;sx=150;sy=110>}");
  for (const rMarksView& v : cnViews) {
    ASSERT_EQ(Pass(v), MARKS_DRAWN) << v.name;
    EXPECT_TRUE(Hit(HANDLE_POINT_2, 300 + 16, 200)) << v.name;
    EXPECT_FALSE(Hit(HANDLE_POINT_2, 300 + 21, 200)) << v.name;
  }
}

TEST_F(DesignMarks, NotFiniteValuesLeaveTheirMarksOut) {
  Tool(cnRect);
  in.drag = {.code = HANDLE_CORNER_BR, .dx = std::nan(""), .dy = std::numeric_limits<double>::infinity()};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_TRUE(Recorded().empty());
  in.drag = {.code = HANDLE_ROTATE, .angle = std::nan("")};
  ASSERT_EQ(Pass(), MARKS_DRAWN);
  EXPECT_FALSE(tests[HANDLE_CORNER_BR].IsEmpty());
}

}  // namespace

namespace {

// Each kind's marks at 100 % over white, 200 x 150 cells four to a row, against a golden
// picture looked at once: the shapes, dashes, colours and pixel sizes of every kind's marks.
TEST_F(DesignMarks, EachKindsMarksMatchTheGoldenSheet) {
  struct rCell {
    const char* entries;
    double cx, cy;  // the design point in the cell's middle
    int op;         // the matrix operation selected (1-based), or the path point
  } cells[] = {
      {"~{draw_line <entry;name=me;x1=20;y1=20;x2=80;y2=60>}", 50, 40, 0},
      {"~{draw_circle <entry;name=me;x=50;y=50;r=30;ellipse=yes;rh=20;angle=20>}", 50, 50, 0},
      {"~{draw_circle <entry;name=me;x=50;y=50;r=30;partial=ARC;start=30;sweep=200>}", 50, 50, 0},
      {"~{draw_rectangle <entry;name=me;x=10;y=20;dx=80;dy=50;cr=10;indc=no>}", 50, 45, 0},
      {"~[draw_path <entry;name=me>]~{moveto <x=10;y=10>}~{quadto <cx=90;cy=0;x=80;y=60>}~{lineto <x=20;y=70>}~]", 50,
       40, 2},
      {"~[gradient <name=me;gbox=yes;x=10;y=20;dx=80;dy=40;kind=LINEAR_X>]~]", 50, 40, 0},
      {"~{object <entry;name=me;type=ROUTER;x=20;y=20;dx=80;dy=60;angle=10;length=15;space=10>}", 50, 40, 0},
      {"~{object <entry;name=me;type=ROUTING;x=20;y=20;dx=80;dy=60>}", 50, 40, 0},
      {"~{origin <name=me;kind=CUSTOM;sx=50;sy=40>}", 50, 40, 0},
      {"~{origin <name=me;kind=DEFAULT>}", 0, 0, 0},
      {"~[matrix <entry;name=me>]~{translate <x=10;y=5>}~]", 0, 0, 1},
      {"~[matrix <entry;name=me>]~{rotate <angle=30>}~]", 0, 0, 1},
      {"~[matrix <entry;name=me>]~{scale <x=0.8;y=0.6>}~]", 0, 0, 1},
      {"~[matrix <entry;name=me>]~{skew <x=0.2;y=0.1>}~]", 0, 0, 1},
      {"~{object <entry;name=me;type=SHAPEBOX;x=10;y=20;dx=80;dy=40>}", 50, 40, 0},
      {"~{draw_rectangle <entry;name=me;x=10;y=20;dx=80;dy=50;indc=yes;xtl=5;ytl=10;xbr=20;ybr=15>}", 50, 45, 0},
  };
  constexpr int32_t cw = 200, ch = 150, columns = 4;
  const int32_t rows = int32_t(std::size(cells) + columns - 1) / columns;
  zef_test::rCanvas sheet(cw * columns, ch * rows);
  int32_t index = 0;
  for (const rCell& c : cells) {
    Tool(c.entries);
    if (!in.entry) continue;
    if (rObjMatrix* matrix = matrix_of_entry(in.entry)) in.matrix_op = matrix->Ops().ItemAt(c.op);
    if (rObjPath* path = path_of_entry(in.entry)) in.path_point = path->Entries().EntryAt(c.op);
    zef_test::rCanvas cell(cw, ch);
    rAffineMatrix m = affine_identity();
    matrix_translate(m, cw / 2.0 - c.cx, ch / 2.0 - c.cy);
    cell.rs.SetWorldMatrix(m, true);
    in.clear_layer = false;
    EXPECT_EQ(marks.Pass(cell.rs, in, hits), MARKS_DRAWN) << c.entries;
    sheet.rs.BlitBitmap(cell.bitmap.get(), (index % columns) * cw, (index / columns) * ch, cw, ch, false);
    in = {.font = &font};
    ++index;
  }
  zef_test::expect_golden(zef_test::fixture("designer/design_marks.png"), *sheet.bitmap);
}

}  // namespace
