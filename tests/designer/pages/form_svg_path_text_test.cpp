// The "SVG Path" dialog: its readers as tables (path texts read and refused with the line
// and column where reading stopped, matrix texts), the entries built from a path (moved to
// the origin, through a matrix, fitted), a text of 1 MiB, and the dialog itself: the
// matrix message, the caret on a fault, an empty text, "Fit path to the design area" only
// for a root with a design size.
#include "designer/pages/form_svg_path_text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/designer/pages/com_recording_page_host.h"

namespace {

using page_test::tool_from;

// The entries as "M x,y L x,y Q cx,cy x,y C c1x,c1y c2x,c2y x,y Z".
std::string entries_text(const cPathEntries& entries) {
  std::string text;
  auto pair = [&text](const rAValue* x, const rAValue* y) {
    std::string a, b;
    if (x) x->AsText(a);
    if (y) y->AsText(b);
    text += " " + a + "," + b;
  };
  for (const rPathEntry* e = entries.FirstEntry(); e; e = e->Next()) {
    if (!text.empty()) text += " ";
    switch (e->type) {
      case PATH_MOVETO: text += "M"; pair(&e->x, &e->y); break;
      case PATH_LINETO: text += "L"; pair(&e->x, &e->y); break;
      case PATH_QUADTO: text += "Q"; pair(e->cx.get(), e->cy.get()); pair(&e->x, &e->y); break;
      case PATH_CUBICTO:
        text += "C";
        pair(e->cx.get(), e->cy.get());
        pair(e->rx.get(), e->ry.get());
        pair(&e->x, &e->y);
        break;
      case PATH_CLOSE: text += "Z"; break;
      default: text += "?"; break;
    }
  }
  return text;
}

struct SvgPathText : ::testing::Test {
  void SetUp() override {
    tool = tool_from("~<#w=2>");
    ASSERT_TRUE(tool);
  }
  // The text read and built; the entries' text, or "fails at line:column".
  std::string Import(const std::string& text, rSvgPathPlacement placement = {.keep_position = true}) {
    cPath path;
    rSvgTextPlace place;
    if (!svg_path_text_read(text, path, place))
      return "fails at " + std::to_string(place.line) + ":" + std::to_string(place.column);
    cPathEntries entries;
    if (!svg_path_entries_build(path, placement, tool.get(), tool->List(), entries)) return "does not build";
    return entries_text(entries);
  }
  std::unique_ptr<page_test::cCountingTool> tool;
};

TEST_F(SvgPathText, TextsThatRead) {
  const struct {
    const char* text;
    const char* entries;
  } rows[] = {
      {"M 10 20 30 40", "M 10,20 L 30,40"},
      {"M0,0 L10,10 Z", "M 0,0 L 10,10 Z"},
      {"M-.5,1.5e-3", "M -0.5,0.0015"},
      {"M1-2 3+4", "M 1,-2 L 3,4"},
      {"M1.5.5", "M 1.5,0.5"},
      {"M 1 2 H 5 V 6 h -1 v -1", "M 1,2 L 5,2 L 5,6 L 4,6 L 4,5"},
      // A relative command after a close starts at the sub-path's start.
      {"m 1 1 l 2 2 z m 3 3 l 1 0", "M 1,1 L 3,3 Z M 4,4 L 5,4"},
      // A number split over two lines is one number; line ends separate nothing.
      {"M 1\n0 5\r\n\tL 7 8", "M 10,5 L 7,8"},
      {"M 0 0 Q 1 1 2 0 T 4 0", "M 0,0 Q 1,1 2,0 Q 3,-1 4,0"},
      {"M 0 0 C 1 1 2 1 3 0 S 5 -1 6 0", "M 0,0 C 1,1 2,1 3,0 C 4,-1 5,-1 6,0"},
      // Smooth forms reflect only a curve of their own family.
      {"M 0 0 Q 1 1 2 0 S 3 1 4 0", "M 0,0 Q 1,1 2,0 C 2,0 3,1 4,0"},
      {"M 0 0 A 0 0 0 0 1 20 0", "M 0,0 L 20,0"},
      {"", ""},
      {" ,\t, ", ""},
      {"M 1 1 Z Z L 2 2", "M 1,1 Z M 1,1 L 2,2"},
  };
  for (const auto& row : rows) EXPECT_EQ(Import(row.text), row.entries) << row.text;
}

TEST_F(SvgPathText, AnArcBecomesCubicCurvesOfItsShape) {
  const std::string entries = Import("M0 0 A 10 10 0 0 1 20 0");
  EXPECT_EQ(entries.substr(0, 6), "M 0,0 ");
  EXPECT_EQ(entries.find_first_of("LQZ?"), std::string::npos) << entries;
  EXPECT_EQ(entries.substr(entries.size() - 5), " 20,0") << entries;
  EXPECT_NE(entries.find('C'), std::string::npos);
}

TEST_F(SvgPathText, TextsThatFailSayWhere) {
  const struct {
    const char* text;
    const char* stop;
  } rows[] = {
      {"M 1 2 3", "fails at 1:8"},        // an odd count: at the end
      {"L 1.5e3 2", "fails at 1:7"},      // a digit right after "e"
      {"M .5 1", "fails at 1:3"},
      {"M +5 1", "fails at 1:3"},
      {"M 1e-3 1", "fails at 1:4"},
      {"X 1 2", "fails at 1:1"},
      {"M 1 2\nL 3 x", "fails at 2:5"},
      {"M 1 2 L\n", "fails at 2:1"},      // a command without numbers
      {"M 1 2 L 3 4 C 1 2 3", "fails at 1:20"},
      {"M - 1", "fails at 1:4"},          // a sign without a digit
      {"M 1.5e 2", "fails at 1:7"},       // an exponent without a digit
      {"M 1.5e-", "fails at 1:8"},
      {"M 1 2 Z 5 L 1 1", "fails at 1:11"},  // a close takes no numbers
      {"M 1 2 \xC3\xA9", "fails at 1:7"},
      {"M 1 2;", "fails at 1:6"},
  };
  for (const auto& row : rows) EXPECT_EQ(Import(row.text), row.stop) << row.text;
}

TEST_F(SvgPathText, MatrixTexts) {
  const struct {
    const char* text;
    bool read;
    rAffineMatrix matrix;
  } rows[] = {
      {"", true, {1, 0, 0, 1, 0, 0}},
      {"  ", true, {1, 0, 0, 1, 0, 0}},
      {"1,0,0,1,5,5", true, {1, 0, 0, 1, 5, 5}},
      {" 2, 0 ,0,2,-1.5,1e2 ", true, {2, 0, 0, 2, -1.5, 100}},
      {"matrix(1,0,0,1,5,5", true, {1, 0, 0, 1, 5, 5}},
      {"1,0,0,1,5", false, {}},
      {"1,0,0,1,5,5,7", false, {}},
      {"1,0,0,1,5,", false, {}},
      {"1,0,0,1,5,5)", false, {}},
      {"1,,0,0,1,5,5", false, {}},
      {"1,0,0,1,5,.5", false, {}},
      {"abc", false, {}},
  };
  for (const auto& row : rows) {
    rAffineMatrix matrix{};
    EXPECT_EQ(svg_matrix_text_read(row.text, matrix), row.read) << row.text;
    if (!row.read) continue;
    EXPECT_EQ(matrix.sx, row.matrix.sx) << row.text;
    EXPECT_EQ(matrix.shy, row.matrix.shy) << row.text;
    EXPECT_EQ(matrix.shx, row.matrix.shx) << row.text;
    EXPECT_EQ(matrix.sy, row.matrix.sy) << row.text;
    EXPECT_EQ(matrix.tx, row.matrix.tx) << row.text;
    EXPECT_EQ(matrix.ty, row.matrix.ty) << row.text;
  }
}

TEST_F(SvgPathText, PlacementMatrixAndFit) {
  const rAffineMatrix move{1, 0, 0, 1, 5, 5};
  const rAffineMatrix turn{0, 1, -1, 0, 0, 0};  // a quarter turn
  const struct {
    const char* name;
    const char* text;
    rSvgPathPlacement placement;
    const char* entries;
  } rows[] = {
      {"moved to the origin", "M 10 20 30 40", {}, "M 0,0 L 20,20"},
      {"position kept", "M 10 20 30 40", {.keep_position = true}, "M 10,20 L 30,40"},
      // The move is taken from the path before the matrix and applied after it.
      {"matrix, then the move", "M 10 20 30 40", {.matrix = &move}, "M 5,5 L 25,25"},
      {"matrix, position kept", "M 10 20 30 40", {.matrix = &move, .keep_position = true}, "M 15,25 L 35,45"},
      {"turned, then moved", "M 10 20 30 40", {.matrix = &turn}, "M -30,-10 L -50,10"},
      // The box holds the control points too.
      {"the box of every vertex", "M 10 10 Q 0 0 20 10", {}, "M 10,10 Q 0,0 20,10"},
      {"fitted", "M 0 0 L 10 20", {.fit = true, .design_size = 100}, "M 0,0 L 50,100"},
      {"a flat box fits by its other side", "M 0 5 L 10 5", {.fit = true, .design_size = 100}, "M 0,0 L 100,0"},
      {"flat both ways: not scaled", "M 3 3 Z", {.fit = true, .design_size = 100}, "M 0,0 Z"},
      {"numbers of at most 4 decimals", "M 0.123456 1 L 2 2", {.keep_position = true}, "M 0.1235,1 L 2,2"},
  };
  for (const auto& row : rows) EXPECT_EQ(Import(row.text, row.placement), row.entries) << row.name;
  const struct {
    double width, height, size, factor;
  } fits[] = {{10, 20, 100, 5}, {0, 20, 100, 5}, {10, 0, 100, 10}, {0, 0, 100, 1}, {10, 20, 0, 1}};
  for (const auto& fit : fits)
    EXPECT_EQ(svg_fit_scale(fit.width, fit.height, fit.size), fit.factor) << fit.width << " " << fit.height;
}

TEST_F(SvgPathText, AMebibyteInOnePass) {
  // 16384 lines of 64 bytes: lines and lines again, a fault at the very end.
  const std::string step = "l 1.25000000 -0.5000000 ";
  std::string line = "L 1.5 2.5 ";
  while (line.size() + step.size() <= 63) line += step;
  line.resize(63, ' ');
  line += '\n';
  std::string text = "M 0 0\n";
  while (text.size() + line.size() <= (size_t(1) << 20)) text += line;
  const int32_t lines = 1 + int32_t((text.size() - 6) / 64);
  cPath path;
  rSvgTextPlace place;
  EXPECT_TRUE(svg_path_text_read(text, path, place));
  EXPECT_EQ(place.line, lines + 1);
  cPathEntries entries;
  EXPECT_TRUE(svg_path_entries_build(path, {.keep_position = true}, tool.get(), tool->List(), entries));
  EXPECT_GT(entries.Count(), 40000);
  text += "L 1 x";
  cPath cut;
  EXPECT_FALSE(svg_path_text_read(text, cut, place));
  EXPECT_EQ(place.line, lines + 1);
  EXPECT_EQ(place.column, 5);
}

// ---- the dialog ----

class cDesignedTool : public page_test::cCountingTool {
public:
  double DesignSize() const override { return 100; }
};

struct SvgPathDialog : SvgPathText {
  void Make(rSkinObject* root = nullptr) {
    form = std::make_unique<TFormSvgPathText>(nullptr, tool->List(), root ? root : tool.get(), &entries, -1, -1);
    form->message = [this](const rMessageBoxOptions& options) { return host.Message(options); };
    form->show();
  }
  // The caret's line and column from 1.
  std::string Caret() const {
    const QTextCursor caret = form->Memo()->textCursor();
    return std::to_string(caret.blockNumber() + 1) + ":" + std::to_string(caret.positionInBlock() + 1);
  }
  page_test::cRecordingPageHost host;
  cPathEntries entries;
  std::unique_ptr<TFormSvgPathText> form;
};

TEST_F(SvgPathDialog, AddReadsAndCloses) {
  Make();
  EXPECT_EQ(form->Heading() != nullptr, true);
  EXPECT_EQ(form->ApplyButton()->text(), "Add");
  EXPECT_TRUE(form->FitPath()->isHidden());  // a tool root has no design size
  form->Memo()->setPlainText("M 10 20 30 40");
  form->Matrix()->setText("1,0,0,1,5,5");
  form->ApplyButton()->click();
  EXPECT_EQ(form->result(), TFormSvgPathText::cnResultOk);
  EXPECT_EQ(entries_text(entries), "M 5,5 L 25,25");
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(SvgPathDialog, AnEmptyTextClosesWithOkAndNoEntries) {
  Make();
  form->ApplyButton()->click();
  EXPECT_EQ(form->result(), TFormSvgPathText::cnResultOk);
  EXPECT_EQ(entries.Count(), 0);
}

TEST_F(SvgPathDialog, RefusedMatricesAndPaths) {
  Make();
  form->Memo()->setPlainText("M 10 20 30 40");
  for (const char* matrix : {"1,0,0,1,5", "1,0,0,1,5,5,7"}) {
    form->Matrix()->setText(matrix);
    form->ApplyButton()->click();
    EXPECT_TRUE(form->isVisible()) << matrix;
    EXPECT_EQ(host.Calls(), "message Can't Add") << matrix;
    EXPECT_EQ(host.messages.back(),
              "There is a problem with parsing the matrix definition.~(p)Please, enter six matrix values separated by "
              "commas.");
    EXPECT_EQ(entries.Count(), 0);
  }
  form->Matrix()->setText("");
  form->Memo()->setPlainText("M 1 2\nL 3 4\nC 1 .5 2");
  form->ApplyButton()->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(host.Calls(), "message Can't Add");
  EXPECT_EQ(host.messages.back(),
            "There is a problem with reading the entered SVG Path.~(p)Please check, if the SVG Path data forms a proper "
            "SVG syntax.");
  EXPECT_EQ(Caret(), "3:5");
  EXPECT_EQ(form->Memo()->toPlainText(), "M 1 2\nL 3 4\nC 1 .5 2");
  EXPECT_EQ(entries.Count(), 0);
  // Mended and added again.
  form->Memo()->setPlainText("M 1 2\nL 3 4");
  form->KeepPos()->setChecked(true);
  form->ApplyButton()->click();
  EXPECT_EQ(form->result(), TFormSvgPathText::cnResultOk);
  EXPECT_EQ(entries_text(entries), "M 1,2 L 3,4");
}

TEST_F(SvgPathDialog, FittingIsOfferedOnlyForARootDesignedAtASize) {
  cDesignedTool designed;
  Make(&designed);
  EXPECT_FALSE(form->FitPath()->isHidden());
  form->Memo()->setPlainText("M 0 0 L 10 20");
  form->FitPath()->setChecked(true);
  form->ApplyButton()->click();
  EXPECT_EQ(entries_text(entries), "M 0,0 L 50,100");
}

}  // namespace
