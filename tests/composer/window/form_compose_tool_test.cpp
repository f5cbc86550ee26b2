// The composer's "Tool" page offscreen over a temporary data folder with the built-in
// tools: the state of a fresh profile, the attribute tree and its editor slot, the reload,
// reset and default commands with their files, "Add to Library" with its folder, names and
// save, and the current-tool menu.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "capture/records/com_profiles.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/panels/com_tool_pane.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_lists.h"
#include "library/panels/form_add_vlib.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tools/editors/edit_attr_color.h"
#include "tools/editors/edit_attr_font.h"
#include "tools/editors/edit_attr_gradient.h"
#include "tools/editors/edit_attr_text.h"
#include "tools/editors/edit_attr_value.h"
#include "tools/kit/com_color_grid.h"
#include "views/com_tool_attrs.h"

namespace fs = std::filesystem;

namespace {

// Drives the composer's tool page as a user would and checks the widgets, the global tool rows and
// the files that result. UseCanvasMode picks the tool kind and with it the attribute list,
// selecting a tree row docks an editor in the editor slot, and a change made there has to reach
// the tool's own element and set mChanged, which in turn enables the buttons. gCanvasTools,
// gCaptureCommons and the static answer hooks of TFormCompose outlive a window, so tests set the
// hooks, files and settings they need before the step that reads them, and the state is cleared
// again afterwards. Kinds count from 1 while gCanvasTools counts from 0, hence the "kind - 1"
// indexing.
struct rToolModeCase {
  int32_t mode;
  int32_t kind;
};
// The kinds run from 1 to 7 in the order of gCanvasTools, so CM_CALLOUT with kind 6 is
// gCanvasTools[5], the row that later tests address directly.
constexpr rToolModeCase cnToolModes[] = {
    {CM_LINE, 1}, {CM_ELLIPSE, 2}, {CM_RECTANGLE, 3}, {CM_SHAPE, 4}, {CM_TEXT, 5}, {CM_CALLOUT, 6}, {CM_MAGNIFIER, 7},
};

class ToolPane : public ComposeWindow {
protected:
  // The name answer and the entry lookup are static, and the lambdas given to them capture locals
  // of a test by reference, so they must be dropped before the next test runs. The source paths
  // are cleared because they point into this test's temporary folder and the name proposed for a
  // library item depends on them.
  void TearDown() override {
    TFormCompose::SetLibraryNameAnswer(nullptr);
    TFormCompose::SetToolEntryLookup(nullptr);
    for (rCanvasToolRow& row : gCanvasTools) row.tool_source.clear();
    ComposeWindow::TearDown();
  }

  // A missing button counts as disabled instead of crashing, so an expected false does not prove
  // that the name exists; an expected true does.
  bool Enabled(const char* name) { return window->ToolButton(name) && window->ToolButton(name)->isEnabled(); }
  cToolAttrs* Attrs() { return window->Canvas()->ToolAttrs(); }
  // The tree's row of the first attribute of the kind; -1 when none.
  int32_t RowOf(uint8_t kind) {
    // The row is counted along the attribute list, which works because the tree holds one row per
    // attribute in list order. A null list, as with a mode that has no tool, gives -1 as well.
    int32_t row = 0;
    for (rToolAttr* a = Attrs() ? Attrs()->FirstAttr() : nullptr; a; a = Attrs()->NextAttr(a), ++row)
      if (a->mKind == kind) return row;
    return -1;
  }
  // Walks the list from its head, so a row past the end gives null, but a negative row gives the
  // first attribute. Callers therefore assert that RowOf found something before they pass its
  // result on.
  rToolAttr* AttrAt(int32_t row) {
    rToolAttr* a = Attrs() ? Attrs()->FirstAttr() : nullptr;
    for (; a && row > 0; --row) a = Attrs()->NextAttr(a);
    return a;
  }
  // Uses column 1, the same column SelectedRow reads, since column 0 holds the check boxes.
  // Setting the current index also selects the row, and that selection is what opens the editor.
  void Select(int32_t row) {
    QTreeView* tree = window->ToolTree();
    tree->setCurrentIndex(tree->model()->index(row, 1));
  }
  int32_t SelectedRow() {
    const QModelIndexList rows = window->ToolTree()->selectionModel()->selectedRows(1);
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  // A library item of the kind: the built-in tool's bytes under that name.
  std::string WriteItem(const std::string& folder, const std::string& name, int32_t mode) {
    // The path is plain concatenation, so the folder must end in a slash: Tools() with "Line1" and
    // CM_LINE gives ".../Tools/Line1.VectorLineTool". The stream is a temporary that closes at the
    // end of its statement, so the file is complete when the path is returned.
    const rCanvasToolRow& row = *canvas_tool_row(mode);
    const rResource* builtin = resource_find(row.embedded);
    EXPECT_NE(builtin, nullptr);
    fs::create_directories(folder);
    const std::string file = folder + name + canvas_tool_extension(row);
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(builtin->data), std::streamsize(builtin->size));
    return file;
  }
  // The page docked for the first attribute of the kind in the mode's tool; null when the
  // tool has none or another page opened.
  template <class Page>
  Page* EditorOf(TFormCompose& w, int32_t mode, uint8_t kind, int32_t& row) {
    // The mode must change before RowOf is asked, because the switch replaces the attribute list.
    // The row handed back through the reference counts only for this mode's list.
    w.UseCanvasMode(mode);
    row = RowOf(kind);
    if (row < 0) return nullptr;
    Select(row);
    return dynamic_cast<Page*>(w.ToolEditor());
  }
  std::string Tools() { return data_folder() + "Tools/"; }
  // Directory iteration has no defined order, so the names are sorted to make them comparable with
  // a literal list. Subfolders are listed too, and a missing folder gives an empty list.
  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A plain table check that needs no window. ATTR_CO_CUSTNUMB has an editor although it also
// carries a check box in the tree, unlike the other switches here, and 99 covers a kind outside
// the known ones.
TEST(ToolPaneRules, EditorClassByAttributeKind) {
  struct rCase {
    uint8_t kind;
    eAttrEditorClass editor;
  };
  const rCase cases[] = {
      {ATTR_NONE, ATTR_EDITOR_NONE},         {ATTR_COLOR, ATTR_EDITOR_COLOR},
      {ATTR_GRADIENT, ATTR_EDITOR_GRADIENT}, {ATTR_PENWIDTH, ATTR_EDITOR_VALUE},
      {ATTR_TEXTSPACING, ATTR_EDITOR_VALUE}, {ATTR_USESHADOW, ATTR_EDITOR_NONE},
      {ATTR_FONT, ATTR_EDITOR_FONT},         {ATTR_TEXT, ATTR_EDITOR_TEXT},
      {ATTR_CO_TEXT, ATTR_EDITOR_TEXT},      {ATTR_CO_CUSTNUMB, ATTR_EDITOR_TEXT},
      {ATTR_CO_USENUMB, ATTR_EDITOR_NONE},   {ATTR_CO_USEROUTER, ATTR_EDITOR_NONE},
      {ATTR_CO_AUTORESIZE_TEXT, ATTR_EDITOR_NONE}, {ATTR_CO_AUTORESIZE_NUMB, ATTR_EDITOR_NONE},
      {ATTR_MG_ZOOM, ATTR_EDITOR_ZOOM},      {99, ATTR_EDITOR_NONE},
  };
  // The cast makes a failure print the kind as a number; a uint8_t would be streamed as a
  // character.
  for (const rCase& c : cases) EXPECT_EQ(attr_editor_class(c.kind), c.editor) << int(c.kind);
}

TEST_F(ToolPane, AFreshProfileStartsEveryKindWithItsBuiltInToolAndTheButtonsOff) {
  TFormCompose& w = Open();
  for (const rToolModeCase& c : cnToolModes) {
    SCOPED_TRACE(c.mode);
    w.UseCanvasMode(c.mode);
    EXPECT_EQ(w.CurrentToolKind(), c.kind);
    EXPECT_EQ(gCanvasTools[c.kind - 1].image_index, c.kind - 1);
    EXPECT_TRUE(gCanvasTools[c.kind - 1].from_builtin);
    EXPECT_FALSE(Enabled("btnToolDefault"));
    EXPECT_FALSE(Enabled("btnToolLibAdd"));
    EXPECT_FALSE(Enabled("ResetToolProperties"));
    EXPECT_TRUE(Enabled("btnToolLib"));
    int32_t count = 0;
    // The expected row count is taken from the tool's own list, so the test holds when a built-in
    // tool gains or loses attributes.
    for (rToolAttr* a = Attrs() ? Attrs()->FirstAttr() : nullptr; a; a = Attrs()->NextAttr(a)) ++count;
    EXPECT_EQ(w.ToolTree()->model()->rowCount(), count);
    // Each switch shows its state in the 23-pixel check column; nothing else has a box.
    for (int32_t row = 0; row < count; ++row) {
      const QModelIndex check = w.ToolTree()->model()->index(row, 0);
      const bool has_box = check.flags() & Qt::ItemIsUserCheckable;
      EXPECT_EQ(has_box, AttrAt(row)->mIsSwitch);
      // The state is compared only where a box exists, because an item without one has no check
      // state to read.
      if (has_box) EXPECT_EQ(check.data(Qt::CheckStateRole).toInt() == Qt::Checked, AttrAt(row)->mState);
    }
  }
  EXPECT_EQ(w.ToolTree()->columnWidth(0), 23);
  // The edit mode has no tool: the kind becomes 0 and the tree is emptied. A kind of 0 must not be
  // used in "kind - 1" indexing.
  w.UseCanvasMode(CM_EDIT);
  EXPECT_EQ(w.CurrentToolKind(), 0);
  EXPECT_EQ(w.ToolTree()->model()->rowCount(), 0);
}

TEST_F(ToolPane, SelectingAttributesOpensTheEditorOfTheirKindAndKeepsItForTheSameOne) {
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_CALLOUT);
  // The lambda finds the second colour attribute. The first match compares 0 with 1 and raises the
  // count, the second compares 1 and returns its row; other kinds leave the count alone because &&
  // stops early. With a single colour it gives -1 and the later step is skipped.
  const int32_t color = RowOf(ATTR_COLOR), other_color = [&] {
    int32_t row = 0, seen = 0;
    for (rToolAttr* a = Attrs()->FirstAttr(); a; a = Attrs()->NextAttr(a), ++row)
      if (a->mKind == ATTR_COLOR && seen++ == 1) return row;
    return -1;
  }();
  const int32_t a_switch = RowOf(ATTR_CO_USENUMB), text = RowOf(ATTR_CO_TEXT);
  ASSERT_GE(color, 0);
  ASSERT_GE(a_switch, 0);
  ASSERT_GE(text, 0);
  Select(color);
  auto* page = dynamic_cast<TEditAttrColor*>(w.ToolEditor());
  ASSERT_NE(page, nullptr);
  // The page is bound to the list's own attribute object, not to a copy, which is what lets a
  // change made on the page reach the tool.
  EXPECT_EQ(page->mAttr, AttrAt(color));
  // It shows the attribute's colour from the start.
  EXPECT_EQ(page->MixerButton()->ButtonColor(), AttrAt(color)->mEntry->value.color);
  EXPECT_EQ(page->parentWidget(), w.ToolEditorPane()->viewport());
  Select(a_switch);
  Select(color);
  page = dynamic_cast<TEditAttrColor*>(w.ToolEditor());
  ASSERT_NE(page, nullptr);
  // The same attribute again (the tree's change event with the selection it has) keeps the
  // open editor.
  const QPointer<QWidget> kept = page;
  // The signal is raised by hand with an unchanged selection, so the handler has to notice that
  // the attribute is the same. The QPointer turns null when the widget is destroyed, which tells a
  // kept page from a new one that happens to get the same address.
  Q_EMIT w.ToolTree()->selectionModel()->selectionChanged({}, {});
  EXPECT_FALSE(kept.isNull());
  EXPECT_EQ(w.ToolEditor(), page);
  // No selection: no editor.
  w.ToolTree()->selectionModel()->clearSelection();
  // The test runs no event loop in between, so the page has to be gone by the time clearSelection
  // returns.
  EXPECT_TRUE(kept.isNull());
  EXPECT_EQ(w.ToolEditor(), nullptr);
  // The colour page is opened again so that the next selection goes from one colour to another:
  // the editor class stays the same, yet the page must end up bound to the other attribute.
  Select(color);
  page = dynamic_cast<TEditAttrColor*>(w.ToolEditor());
  ASSERT_NE(page, nullptr);
  if (other_color >= 0) {
    Select(other_color);
    ASSERT_NE(w.ToolEditor(), nullptr);
    EXPECT_EQ(static_cast<TEditAttrColor*>(w.ToolEditor())->mAttr, AttrAt(other_color));
  }
  // A switch closes it and shows none; a text opens the text editor.
  Select(a_switch);
  EXPECT_EQ(w.ToolEditor(), nullptr);
  EXPECT_EQ(w.ToolEditorClass(), ATTR_EDITOR_NONE);
  Select(text);
  EXPECT_NE(dynamic_cast<TEditAttrText*>(w.ToolEditor()), nullptr);
  EXPECT_EQ(w.ToolEditorClass(), ATTR_EDITOR_TEXT);
}

TEST_F(ToolPane, GradientsFontsNumbersZoomsAndTextsOpenTheirEditorsBoundToTheToolsRoot) {
  // The page type is tested through a function because dynamic_cast needs its type at compile
  // time. A null editor fails these checks too, since casting null gives null.
  struct rCase {
    int32_t mode;
    uint8_t kind;
    std::function<bool(QWidget*)> is_page;
  };
  const rCase cases[] = {
      {CM_CALLOUT, ATTR_PENWIDTH, [](QWidget* p) { return dynamic_cast<TEditAttrValue*>(p) != nullptr; }},
      {CM_CALLOUT, ATTR_CO_TEXT, [](QWidget* p) { return dynamic_cast<TEditAttrText*>(p) != nullptr; }},
      {CM_CALLOUT, ATTR_CO_CUSTNUMB, [](QWidget* p) { return dynamic_cast<TEditAttrText*>(p) != nullptr; }},
      {CM_TEXT, ATTR_TEXT, [](QWidget* p) { return dynamic_cast<TEditAttrText*>(p) != nullptr; }},
      {CM_MAGNIFIER, ATTR_MG_ZOOM, [](QWidget* p) { return dynamic_cast<TEditAttrZoom*>(p) != nullptr; }},
      {CM_SHAPE, ATTR_GRADIENT, [](QWidget* p) { return dynamic_cast<TEditAttrGradient*>(p) != nullptr; }},
      {CM_CALLOUT, ATTR_FONT, [](QWidget* p) { return dynamic_cast<TEditAttrFont*>(p) != nullptr; }},
      {CM_TEXT, ATTR_FONT, [](QWidget* p) { return dynamic_cast<TEditAttrFont*>(p) != nullptr; }},
  };
  TFormCompose& w = Open();
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    w.UseCanvasMode(c.mode);
    const int32_t row = RowOf(c.kind);
    ASSERT_GE(row, 0);
    Select(row);
    QWidget* page = w.ToolEditor();
    ASSERT_TRUE(c.is_page(page));
    EXPECT_EQ(page->parentWidget(), w.ToolEditorPane()->viewport());
    auto* base = dynamic_cast<TEditAttrBase*>(page);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->mAttr, AttrAt(row));
    // The editor's root has to be the root of the tool in use, looked up by the one-based kind.
    EXPECT_EQ(base->mRoot, gCanvasTools[w.CurrentToolKind() - 1].root);
  }
  // A zoom change reaches the lens and marks the tool changed.
  int32_t zoom = -1;
  auto* page = EditorOf<TEditAttrZoom>(w, CM_MAGNIFIER, ATTR_MG_ZOOM, zoom);
  ASSERT_NE(page, nullptr);
  auto* lens = dynamic_cast<rObjShapeMerge*>(AttrAt(zoom)->mEntry->Element());
  ASSERT_NE(lens, nullptr);
  // Picks a zoom that differs from the present one, so the change is real: 300 goes to 400, and
  // anything else goes to 300.
  const int32_t next = lens->dzoom == 300 ? 400 : 300;
  page->SliderChange(next);
  EXPECT_EQ(lens->dzoom, next);
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));
}

TEST_F(ToolPane, AGradientOrFontChangeReachesTheToolAndMarksItChanged) {
  TFormCompose& w = Open();
  int32_t row = -1;
  auto* gradient_page = EditorOf<TEditAttrGradient>(w, CM_SHAPE, ATTR_GRADIENT, row);
  ASSERT_NE(gradient_page, nullptr);
  rObjGradient* element = gradient_of_entry(AttrAt(row)->mEntry);
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->gradient, nullptr);
  // The page shows the tool's gradient once it is up.
  ASSERT_NE(gradient_page->ShownGradient(), nullptr);
  EXPECT_TRUE(gradient_page->ShownGradient()->Equals(element->gradient.get()));
  // Opening the page and loading the gradient into it must not count as a change; otherwise the
  // buttons would light up on a mere selection.
  EXPECT_FALSE(Attrs()->mChanged);
  // Takes the place of the gradient dialog, which would wait for a user. It edits the gradient it
  // is handed and returns 1, after which EditorClick carries the new first colour into the tool's
  // element.
  gradient_page->RunGradientEditor = [](rGradient& g, int32_t, int32_t) {
    g.c1 = 0xFF102030u;
    return 1;
  };
  gradient_page->EditorClick();
  EXPECT_EQ(element->gradient->c1, 0xFF102030u);
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));

  auto* font_page = EditorOf<TEditAttrFont>(w, CM_TEXT, ATTR_FONT, row);
  ASSERT_NE(font_page, nullptr);
  auto* font = dynamic_cast<rObjFont*>(AttrAt(row)->mEntry->Element());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font_page->SizeBox()->value(), int(font->size));
  // Attrs() now belongs to the text tool, so the mark set on the shape tool a moment ago does not
  // show here.
  EXPECT_FALSE(Attrs()->mChanged);
  const uint8_t style = font->attr;
  font_page->ItalicClick();
  // The exclusive or expects the italic bit to flip and the other style bits to stay, whatever
  // style the built-in tool starts with.
  EXPECT_EQ(font->attr, style ^ TEXT_ITALIC);
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));
}

TEST_F(ToolPane, AColourChangeReachesTheToolAndMarksItChangedUntilReset) {
  TFormCompose& w = Open();
  int32_t color = -1;
  auto* page = EditorOf<TEditAttrColor>(w, CM_LINE, ATTR_COLOR, color);
  ASSERT_NE(page, nullptr);
  const uint32_t before = AttrAt(color)->mEntry->value.color;
  // The picked colour must differ from the old one in its lower 24 bits, or the test could not see
  // the change. It is 00FF00 unless the tool already has that, and then 0000FF.
  const uint32_t picked = (before & 0xFFFFFFu) == 0x00FF00u ? 0xFF0000FFu : 0xFF00FF00u;
  page->PaletteClick(picked);
  // The palette replaces the lower 24 bits and keeps the alpha byte of the old colour: 0x80123456
  // with a pick of 0xFF00FF00 gives 0x8000FF00.
  EXPECT_EQ(AttrAt(color)->mEntry->value.color, (before & 0xFF000000u) | (picked & 0xFFFFFFu));
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));
  EXPECT_TRUE(Enabled("ResetToolProperties"));

  // The mark survives a switch to another kind and back (handed back to the reload).
  w.UseCanvasMode(CM_TEXT);
  EXPECT_FALSE(Enabled("btnToolLibAdd"));
  w.UseCanvasMode(CM_LINE);
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));
  EXPECT_EQ(AttrAt(color)->mEntry->value.color, (before & 0xFF000000u) | (picked & 0xFFFFFFu));

  // A reload that saves keeps the value in the settings file; "Reset Tool Properties"
  // deletes the file and loads the tool as it was built.
  const std::string settings = data_folder() + "tool-line.settings";
  // Kind 1 is the line tool, and true asks for the values to be saved before the tool is loaded
  // again.
  w.ReloadToolKind(1, true);
  EXPECT_TRUE(fs::exists(settings));
  EXPECT_EQ(AttrAt(color)->mEntry->value.color, (before & 0xFF000000u) | (picked & 0xFFFFFFu));
  // The reload shows the Tool page while a left panel is shown.
  w.SelectPanel(PANEL_INFO);
  // Moves to another tab first, so that index 2 after the reset can only come from the reset
  // itself.
  w.EditingTabs()->setCurrentIndex(0);
  w.ResetToolProperties();
  EXPECT_EQ(w.EditingTabs()->currentIndex(), 2);
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_EQ(AttrAt(color)->mEntry->value.color, before);
  EXPECT_FALSE(Attrs()->mChanged);
  EXPECT_FALSE(Enabled("btnToolLibAdd"));
  EXPECT_FALSE(Enabled("ResetToolProperties"));
  EXPECT_EQ(w.CurrentToolKind(), 1);
}

TEST_F(ToolPane, ALibraryItemBecomesCurrentAndDefaultGoesBackToTheBuiltInTool) {
  const std::string item = WriteItem(Tools(), "Arrow Red", CM_LINE);
  rCanvasToolRow& row = gCanvasTools[0];
  // The item is made current before the window opens. It holds the same bytes as the built-in
  // tool, so what tells the two apart below is the row's source and its from_builtin flag.
  ASSERT_TRUE(canvas_tool_make_current(row, data_folder(), item));
  const std::string current = data_folder() + "tool-line.current", settings = data_folder() + "tool-line.settings";
  EXPECT_TRUE(fs::exists(current));
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_LINE);
  EXPECT_FALSE(row.from_builtin);
  EXPECT_TRUE(Enabled("btnToolDefault"));
  EXPECT_EQ(Attrs()->mToolSource, item);
  // The content does not matter here; the file just has to exist so that its removal can be seen.
  std::ofstream(settings) << "x";
  w.ToolDefaultClick();
  EXPECT_FALSE(fs::exists(current));
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_TRUE(row.tool_source.empty());
  EXPECT_TRUE(row.from_builtin);
  EXPECT_FALSE(Enabled("btnToolDefault"));
  // A copy that fails keeps the current tool, its settings and its source.
  ASSERT_TRUE(canvas_tool_make_current(row, data_folder(), item));
  std::ofstream(settings) << "kept";
  const auto size = fs::file_size(current);
  // The source file does not exist, so the call must fail before it touches anything: the size of
  // the current file, the four bytes of "kept" and the source path are compared with their state
  // from before.
  EXPECT_FALSE(canvas_tool_make_current(row, data_folder(), Tools() + "gone.VectorLineTool"));
  EXPECT_EQ(fs::file_size(current), size);
  EXPECT_EQ(fs::file_size(settings), 4u);
  EXPECT_EQ(row.tool_source, item);
  // A good copy drops the previous tool's settings and leaves no temporary file behind.
  ASSERT_TRUE(canvas_tool_make_current(row, data_folder(), item));
  EXPECT_FALSE(fs::exists(settings));
  // The current file itself is skipped, and another name that contains "tool-line.current" would
  // be a leftover of the copy.
  for (const std::string& name : Files(data_folder()))
    if (name != "tool-line.current") EXPECT_EQ(name.find("tool-line.current"), std::string::npos) << name;
}

TEST_F(ToolPane, CheckingTheCustomNumberSelectsItsNodeAndUncheckingLeavesTheSelection) {
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_CALLOUT);
  const int32_t custom = RowOf(ATTR_CO_CUSTNUMB), color = RowOf(ATTR_COLOR);
  ASSERT_GE(custom, 0);
  ASSERT_GE(color, 0);
  auto* model = static_cast<QStandardItemModel*>(w.ToolTree()->model());
  // The selection starts on a different row, so the jump to the custom number can be seen. The
  // same start before the unchecking shows that no jump happens then.
  Select(color);
  model->item(custom, 0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(AttrAt(custom)->mState);
  EXPECT_EQ(SelectedRow(), custom);
  EXPECT_EQ(w.ToolEditorClass(), ATTR_EDITOR_TEXT);
  EXPECT_TRUE(Attrs()->mChanged);
  Select(color);
  model->item(custom, 0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(AttrAt(custom)->mState);
  EXPECT_EQ(SelectedRow(), color);

  // The numbering and router switches reach the callout root.
  auto* root = dynamic_cast<rSkinToolText*>(gCanvasTools[5].root);
  ASSERT_NE(root, nullptr);
  for (uint8_t kind : {ATTR_CO_USENUMB, ATTR_CO_USEROUTER}) {
    const int32_t row = RowOf(kind);
    ASSERT_GE(row, 0);
    uint8_t& shown = kind == ATTR_CO_USENUMB ? root->show_numbering : root->show_router;
    // Going off and then on makes at least one real change whatever the starting state, since
    // setting a state an item already has changes nothing.
    for (const bool on : {false, true}) {
      model->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
      EXPECT_EQ(shown != 0, on);
    }
  }
}

TEST_F(ToolPane, AddToLibrarySavesIntoTheFolderThePaneListsUnderTheNextFreeName) {
  struct rCase {
    const char* what;
    const char* path_tlib;     // "" or a folder under the test folder ("~" = none that exists)
    bool make_tools;           // the data folder's Tools/ exists
    std::vector<std::string> existing;
    const char* source;        // the current tool's library item ("" built-in)
    const char* proposed;      // "" : no question asked
    bool not_found;
  };
  // The proposal is a base name plus the first free number. The base is "Line" for the built-in
  // tool, so Line1 and Line2 lead to Line3, and the item's own name when the tool came from the
  // library, so "Arrow Red" leads to "Arrow Red1". An empty proposal marks the round where the
  // library folder is missing.
  const rCase cases[] = {
      {"fresh profile without Tools/", "", false, {}, "", "", true},
      {"fresh profile with Tools/", "", true, {}, "", "Line1", false},
      {"Line1 and Line2 exist", "", true, {"Line1", "Line2"}, "", "Line3", false},
      {"taken from Arrow Red", "", true, {"Arrow Red"}, "Arrow Red", "Arrow Red1", false},
      {"a path_tlib that is gone", "~", true, {}, "", "Line1", false},
      {"an own library folder", "own", false, {"Line1"}, "", "Line2", false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rounds share one data folder, so both possible library folders are removed first; items
    // of an earlier round would shift the next free number.
    fs::remove_all(Tools());
    const std::string own = (dir.path() / "own/").string();
    fs::remove_all(own);
    std::string folder = Tools();
    gCaptureCommons->path_tlib = *c.path_tlib == '~' ? (dir.path() / "nowhere").string() : std::string();
    if (std::string(c.path_tlib) == "own") {
      fs::create_directories(own);
      gCaptureCommons->path_tlib = own;
      folder = own;
    }
    if (c.make_tools) fs::create_directories(Tools());
    for (const std::string& name : c.existing) WriteItem(folder, name, CM_LINE);
    if (*c.source) ASSERT_TRUE(canvas_tool_make_current(gCanvasTools[0], data_folder(), folder + c.source + ".VectorLineTool"));
    else fs::remove(data_folder() + "tool-line.current");

    std::vector<std::string> asked;
    // The name arrives holding the proposal. It is recorded and accepted unchanged, so the saved
    // file must bear exactly that name.
    TFormCompose::SetLibraryNameAnswer([&](const rLibraryNameOptions& options, std::string& name) {
      asked.push_back(name);
      EXPECT_EQ(options.root, folder);
      EXPECT_EQ(options.extension, ".VectorLineTool");
      EXPECT_EQ(options.heading, "Lines");
      EXPECT_NE(options.add_to_sub, nullptr);
      return true;
    });
    // Starting the job inside the answer runs the save before the box returns, so the files can be
    // checked right after the click without waiting for a dialog.
    TFormCompose::SetBoxAnswer([&](const rMessageBoxOptions& options) {
      boxes.push_back(options.title);
      if (options.job) options.job->Start(false);
      return DLG_RESULT_OK;
    });
    boxes.clear();
    TFormCompose& w = Open();
    EXPECT_EQ(w.ToolsLibraryFolder(), c.not_found ? Tools() : folder);
    w.UseCanvasMode(CM_LINE);
    w.ToolLibAddClick();
    if (c.not_found) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Library Not Found"});
      EXPECT_TRUE(asked.empty());
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], c.proposed);
      EXPECT_EQ(boxes, std::vector<std::string>{"Wait please ..."});
      // The whole folder is compared, not just the new file, so a temporary file left by the save
      // or a lost older item would show up as well.
      std::vector<std::string> expected;
      for (const std::string& name : c.existing) expected.push_back(name + ".VectorLineTool");
      expected.push_back(std::string(c.proposed) + ".VectorLineTool");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Files(folder), expected);
      // The new item loads as a line tool.
      cLoadSkin load(folder + c.proposed + ".VectorLineTool", canvas_tool_header(gCanvasTools[0]), TOOL_TYPE,
                     TYPE_TOOL_LINE, nullptr);
      EXPECT_TRUE(load.Start(false));
      // The library pane is shown.
      EXPECT_FALSE(w.Panel(PANEL_STYLES)->isHidden());
    }
    Close();
    // The rows outlive the window. Without this the round after "Arrow Red" would still carry that
    // source, while it expects a proposal of "Line1".
    for (rCanvasToolRow& row : gCanvasTools) row.tool_source.clear();
  }
}

TEST_F(ToolPane, AddToLibraryOverAnItemReplacesItAndACancelLeavesTheFolderAsItWas) {
  fs::create_directories(Tools());
  const std::string target = Tools() + "Line1.VectorLineTool";
  std::ofstream(target) << "older";
  // The cancelled round has to run first, because the saved round replaces the "older" content
  // that the cancelled one expects to find.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "saved");
    TFormCompose::SetLibraryNameAnswer([](const rLibraryNameOptions&, std::string& name) {
      name = "Line1";
      return true;
    });
    TFormCompose::SetBoxAnswer([&](const rMessageBoxOptions& options) {
      boxes.push_back(options.title);
      if (!options.job) return DLG_RESULT_OK;
      if (cancel) {
        // The abort is set before the start, so the job runs already cancelled and has to leave
        // the target alone.
        options.job->Abort(true);
        options.job->Start(false);
        return DLG_RESULT_CANCEL;
      }
      options.job->Start(false);
      return DLG_RESULT_OK;
    });
    boxes.clear();
    TFormCompose& w = Open();
    w.UseCanvasMode(CM_LINE);
    w.ToolLibAddClick();
    // Only the progress box: a cancel shows no failure.
    EXPECT_EQ(boxes, std::vector<std::string>{"Wait please ..."});
    EXPECT_EQ(Files(Tools()), std::vector<std::string>{"Line1.VectorLineTool"});
    std::ifstream in(target, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One comparison serves both rounds: the old text must still be there after a cancel and must
    // be gone after a save.
    EXPECT_EQ(content == "older", cancel);
    Close();
  }
}

TEST_F(ToolPane, AFailedSaveReportsTheJobsErrorAndKeepsWhatStoodThere) {
  // A folder in the target's place: the job cannot put its file there.
  const std::string target = Tools() + "Line9.VectorLineTool";
  fs::create_directories(target);
  std::vector<rMessageBoxOptions> shown;
  TFormCompose::SetLibraryNameAnswer([](const rLibraryNameOptions&, std::string& name) {
    name = "Line9";
    return true;
  });
  TFormCompose::SetBoxAnswer([&](const rMessageBoxOptions& options) {
    // The options are copied whole because the failure box is judged by its text as well as its
    // title.
    shown.push_back(options);
    if (options.job) options.job->Start(false);
    return DLG_RESULT_OK;
  });
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_LINE);
  w.ToolLibAddClick();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Wait please ...");
  EXPECT_EQ(shown[1].title, "Save Failure");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // job's own message may follow.
  EXPECT_EQ(shown[1].text.rfind("Cannot Save ~<ct=green>\"" + target + "\"~>~(p)", 0), 0u) << shown[1].text;
  EXPECT_GT(shown[1].text.size(), target.size() + 30);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(Files(Tools()), std::vector<std::string>{"Line9.VectorLineTool"});
}

TEST_F(ToolPane, AnEditorsChangeOfAnyKindMarksTheToolChangedOnlyForItsOwnEntries) {
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_CALLOUT);
  rSkinSingleRoot* root = gCanvasTools[5].root;
  ASSERT_NE(root, nullptr);
  for (uint8_t kind : {ATTR_FONT, ATTR_CO_TEXT, ATTR_COLOR}) {
    SCOPED_TRACE(int(kind));
    const int32_t row = RowOf(kind);
    ASSERT_GE(row, 0);
    // A true result means that the entry was found in the tool under this root.
    EXPECT_TRUE(tool_attr_refresh(*AttrAt(row), root));
  }
  // An entry the tool does not hold is not the tool's.
  rDrawEntry stray;
  stray.kind = DK_FILL_COLOR;
  rToolAttr foreign;
  foreign.mKind = ATTR_FONT;
  foreign.mEntry = &stray;
  EXPECT_FALSE(tool_attr_refresh(foreign, root));
  EXPECT_FALSE(tool_attr_refresh(*AttrAt(RowOf(ATTR_FONT)), nullptr));
  // The refresh calls above leave the tool unmarked. It is ToolAttrChanged that sets the mark and
  // enables the buttons.
  EXPECT_FALSE(Enabled("btnToolLibAdd"));
  w.ToolAttrChanged(AttrAt(RowOf(ATTR_FONT)));
  EXPECT_TRUE(Attrs()->mChanged);
  EXPECT_TRUE(Enabled("btnToolLibAdd"));
  EXPECT_TRUE(Enabled("ResetToolProperties"));
}

TEST_F(ToolPane, KeepToolSelectedFlipsTheSettingUnlessTheWindowIsUpdating) {
  TFormCompose& w = Open();
  auto* box = static_cast<QCheckBox*>(w.ToolButton("keepSelected"));
  ASSERT_NE(box, nullptr);
  gCaptureCommons->keeptool = false;
  box->click();
  EXPECT_TRUE(gCaptureCommons->keeptool);
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_FALSE(gCaptureCommons->keeptool);
  // While the window is updating, a click must not reach the setting. A check box normally ticks
  // itself on a click, so its mark is checked along with the setting.
  w.SetUpdating(true);
  box->click();
  w.SetUpdating(false);
  EXPECT_FALSE(gCaptureCommons->keeptool);
  EXPECT_FALSE(box->isChecked());
}

TEST_F(ToolPane, TheToolMenuTakesTheEntryOfItsCodeAndSwitchesTheTool) {
  TFormCompose& w = Open();
  w.UseCanvasMode(CM_EDIT);
  // The hint window answers no record: every choice changes nothing.
  w.MenuCurrentClick("ct:");
  EXPECT_EQ(w.Canvas()->Mode(), CM_EDIT);

  rToolProfile annot, line, bare;
  annot.kind = PROFILE_ANNOT;
  annot.record = std::make_unique<rTAnnotAttr>();
  annot.Record<rTAnnotAttr>()->pen_width = 7.5;
  line.kind = PROFILE_LINE;
  line.record = std::make_unique<rTLineAttr>();
  bare.kind = PROFILE_TEXT;
  std::vector<std::string> codes;
  // Covers the possible answers: a profile with a record, one without, a null for unknown codes
  // such as "sh:rect", and an exception, which MenuCurrentClick must not let through. The codes
  // are recorded for the palette and menu checks further down.
  TFormCompose::SetToolEntryLookup([&](const std::string& code) -> const rToolProfile* {
    codes.push_back(code);
    if (code == "ct:") return &annot;
    if (code == "bo:255-0-0") return &line;
    if (code == "sh:star") return &bare;
    if (code == "tx:0-0-0") throw std::runtime_error("broken");
    return nullptr;
  });
  struct rCase {
    const char* code;
    int32_t mode;  // the canvas mode afterwards
  };
  // The order matters, as the mode carries over from case to case. The first switches to the
  // callout, the next three get no record, an empty profile and an exception and so must leave it
  // there, and the last moves on to the line tool.
  const rCase cases[] = {
      {"ct:", CM_CALLOUT}, {"sh:rect", CM_CALLOUT}, {"sh:star", CM_CALLOUT}, {"tx:0-0-0", CM_CALLOUT},
      {"bo:255-0-0", CM_LINE},
  };
  for (const rCase& c : cases) {
    w.MenuCurrentClick(c.code);
    EXPECT_EQ(w.Canvas()->Mode(), c.mode) << c.code;
  }
  EXPECT_DOUBLE_EQ(gCaptureCommons->tool_annot->pen_width, 7.5);
  // The copy is the settings' own.
  annot.Record<rTAnnotAttr>()->pen_width = 1;
  // The profile was changed to 1 after the choice, so 7.5 here proves that the settings hold a
  // separate copy of the record.
  EXPECT_DOUBLE_EQ(gCaptureCommons->tool_annot->pen_width, 7.5);

  // A palette's cell sends its code with the cell's three numbers.
  codes.clear();
  QMenu* colors = nullptr;
  for (QAction* a : w.ToolMenu()->actions())
    if (a->menu() && a->text() == "Color Variations") colors = a->menu();
  ASSERT_NE(colors, nullptr);
  QMenu* border = colors->actions().at(0)->menu();
  ASSERT_NE(border, nullptr);
  cColorPaletteGrid* grid = border->findChild<cColorPaletteGrid*>();
  ASSERT_NE(grid, nullptr);
  // Looks for a pure red cell, ignoring its alpha byte. The click runs the lookup, which records
  // the code, so the empty check prevents a second click if red occurs again. 0xFF0000 splits into
  // 255, 0 and 0, hence "bo:255-0-0".
  for (int32_t r = 0; r < grid->Rows(); ++r)
    for (int32_t col = 0; col < grid->Columns(); ++col)
      if ((grid->Cell(col, r) & 0xFFFFFFu) == 0xFF0000u && codes.empty()) grid->Click(col, r);
  EXPECT_EQ(codes, std::vector<std::string>{"bo:255-0-0"});
  // The menu items are live: "Current Tool" sends "ct:".
  codes.clear();
  w.Command("menuCurrent")->trigger();
  EXPECT_EQ(codes, std::vector<std::string>{"ct:"});
}

}  // namespace
