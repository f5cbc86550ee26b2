// The selected element's marks on the real canvas under Xvfb: the built-in callout tool with
// an arc, a path, a matrix and a custom origin added, drawn fitted by the design scene, an
// overlay layer drawing the marks of one element after another, straight and with the view
// turned 30 degrees. Each canvas is saved for a person to look at; the handles answer at
// their pixels. (The window's own overlay scene and tree call the same pass; until the tree
// selects, the test stands in for it.)
#include <QHBoxLayout>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "designer/canvas/com_design_marks.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_shapes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "tests/designer/designer_x11.h"

namespace {

class cMarksWindow : public iDesignWindow {
public:
  cDocumentSlot& DesignDocument() override { return slot; }
  void ShowZoom(const std::string&, int32_t) override {}
  void SetZoomReference(int32_t, int32_t) override {}
  void SetUpdating(bool) override {}
  bool AutoFit() const override { return false; }
  void SetAutoFit(bool) override {}
  int32_t Rotation() const override { return 0; }
  rRotationDeferral& RotationDeferral() override { return deferral; }
  void SetRotation(int32_t, bool) override {}
  void ShowHint(const std::string&) override {}
  void InsertTick() override {}
  uint8_t SelectedElementKind() override { return 0; }
  void ZoomStep(bool) override {}
  void StepPathPoint(bool) override {}
  void PopupToolsMenu(const QPoint&) override {}
  void MergeHelpUpdates() override {}

  cDocumentSlot slot;
  rRotationDeferral deferral;
};

// The overlay layer: the marks of the selected element over the fitted design.
class cMarksLayer : public TRenderingSceneDirect {
public:
  explicit cMarksLayer(TDrawControl* control) : control(control) {
    for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = &tests[size_t(code)];
    font.Select("Arial", TEXT_BOLD, 20);
  }
  void Render(int32_t, int32_t) override {
    cRendererSurface& rs = *Renderer();
    const rDesignView view = control->View();
    rRectD rect;
    const rAffineMatrix m = design_view_matrix(view, view.extent_width, view.extent_height, rect);
    if (!design_rect_shown(rect)) return;
    rs.SetWorldMatrix(m, true);
    rs.SetPixelZoom(1);
    // While the design renders the root is held: the picture stays and the next tick retries.
    if (marks.Pass(rs, in, hits) == MARKS_BUSY) {
      ++busy;
      QTimer::singleShot(25, control, [this] {
        Invalidate(true, 0, 0);
        control->update();
      });
    }
  }
  int32_t busy = 0;

  TDrawControl* control;
  cHitTest tests[cnHandleCount + 1];
  rDesignHandleHits hits;
  cFontWinTT font;
  rDesignMarksInput in{.font = &font};
  cDesignMarks marks;
};

// The built-in callout tool with the elements of the other kinds added at its end (the
// matrix after the custom origin, so that its marks stand about that origin).
std::shared_ptr<rSkinSingleRoot> callout_tool() {
  std::ifstream file(zef_test::source_file("resources/tools/embed_callout1.txt"), std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  std::string text = read.str();
  const std::string added =
      "~{draw_circle <entry;name=arc;x=60;y=150;r=30;partial=ARC;start=20;sweep=160>}\r\n"
      "~[draw_path <entry;name=path>]~{moveto <x=140;y=120>}~{lineto <x=230;y=130>}"
      "~{quadto <cx=240;cy=180;x=190;y=190>}~{lineto <x=150;y=170>}~{close}~]\r\n"
      "~{origin <name=org;kind=CUSTOM;sx=120;sy=60>}\r\n"
      "~[matrix <entry;name=mx>]~{scale <x=0.6;y=0.4>}~]\r\n";
  const size_t end = text.rfind("~]");
  if (end == std::string::npos) return nullptr;
  text.insert(end, added);
  auto tool = std::make_shared<rSkinToolText>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) return nullptr;
  return tool;
}

TEST_F(OnX11, TheSelectedElementsMarksSitOnItAtTheirPixelSize) {
  cMarksWindow window;
  QWidget top;
  top.setWindowTitle("Design Marks");
  auto* row = new QHBoxLayout(&top);
  row->setContentsMargins(0, 0, 0, 0);
  auto* control = new TDrawControl(&top, &window);
  row->addWidget(control);
  top.resize(1000, 700);
  top.move(100, 60);
  TDesignCanvasScene background;
  TDrawScene design(&window.slot);
  cMarksLayer overlay(control);
  std::shared_ptr<rSkinSingleRoot> tool = callout_tool();
  ASSERT_TRUE(tool);
  window.slot.Replace(tool);
  top.show();
  ASSERT_TRUE(qln_test::pump_until([&] { return control->isVisible() && control->width() == 1000; }));
  control->SetScenes(&design, &overlay, &background);
  control->SetDesignSize(true, tool->width, tool->height);
  control->SetTool(1);
  background.SetPattern(0);

  cDrawEntries* list = tool->List();
  rDrawEntry* rectangle = entry_find_deep(list, DK_RECTANGLE, ROLE_SHAPE, false);
  ASSERT_NE(rectangle, nullptr);
  // The callout's body, rounded.
  rectangle_of_entry(rectangle)->SetCRNumber(tool.get(), 12);
  rDrawEntry* path = page_test::entry_named(list, "path");
  rDrawEntry* matrix = page_test::entry_named(list, "mx");
  ASSERT_NE(path, nullptr);
  ASSERT_NE(matrix, nullptr);
  struct rSelection {
    const char* name;
    rDrawEntry* entry;
    rPathEntry* point;
    rMatrixOp* op;
    uint8_t probe;  // a handle that must answer somewhere
  } selections[] = {
      {"rounded_rectangle", rectangle, nullptr, nullptr, HANDLE_RADIUS_FIRST + 6},
      {"arc", page_test::entry_named(list, "arc"), nullptr, nullptr, HANDLE_POINT_1},
      {"path_point_2", path, path_of_entry(path)->FirstEntry()->Next(), nullptr, HANDLE_PATH_POINT},
      {"path_point_3", path, path_of_entry(path)->FirstEntry()->Next()->Next(), nullptr, HANDLE_PATH_CONTROL_1},
      {"matrix_scale", matrix, nullptr, matrix_of_entry(matrix)->Ops().FirstItem(), HANDLE_CORNER_BR},
      {"custom_origin", page_test::entry_named(list, "org"), nullptr, nullptr, HANDLE_POINT_2},
      {"router", entry_find_deep(list, DK_OBJECT, ROLE_ROUTER, false), nullptr, nullptr, HANDLE_CORNER_TL},
  };
  for (double angle : {0.0, 30.0}) {
    gCanvasRotation = angle;
    control->TurnChanged();
    for (const rSelection& s : selections) {
      ASSERT_NE(s.entry, nullptr) << s.name;
      overlay.in.root = tool.get();
      overlay.in.entry = s.entry;
      overlay.in.path_point = s.point;
      overlay.in.matrix_op = s.op;
      overlay.in.zoom = control->Zoom();
      overlay.Invalidate(true, 0, 0);
      control->update();
      EXPECT_TRUE(qln_test::pump_until([&] { return !overlay.tests[s.probe].IsEmpty(); })) << s.name;
      qln_test::pump_until([&] { return !control->LayerBusy(); });
      qln_test::pump(250);
      qln_test::save_window_shot(top, std::string("designer_marks_") + s.name + (angle == 0 ? "" : "_turned") + ".png");
    }
  }
  gCanvasRotation = 0;
  window.slot.Replace(nullptr);
}

}  // namespace
