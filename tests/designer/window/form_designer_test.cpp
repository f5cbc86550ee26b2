// The designer's window offscreen: its caption, the settings read when it is made (the
// recent lists kept), the placement applied at show and taken at hide, the settings written
// in the close query and at hide, a close that goes on when the save fails; the document
// state, the start, the close question and request, skins, canvas backgrounds, About and
// the licence, the start page's new documents and the layout file.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_installs.h"
#include "library/model/com_file_question.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_start_entries.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_path.h"
#include "elements/kinds/com_skins_path.h"
#include "designer/window/com_designer_startup.h"
#include "elements/files/com_skins_root.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_versions.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_print.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/window/com_designer_units.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"
#include "tools/browser/com_thumb_control.h"

namespace {

namespace fs = std::filesystem;
using tPaths = std::vector<std::string>;

class DesignerWindow : public DesignerUnits {
protected:
  // The settings file of a record and lists.
  void WriteSettings(const rAppCommons& commons, const tPaths* reopen = nullptr, const tPaths* libraries = nullptr) {
    zef_test::write_file(app_commons_file(), app_commons_text(commons, reopen, libraries));
  }
  // What the settings file holds now.
  std::unique_ptr<rAppCommons> ReadSettings(tPaths* reopen = nullptr) {
    auto commons = std::make_unique<rAppCommons>();
    if (!fs::exists(app_commons_file()) ||
        !app_commons_read(*commons, zef_test::read_file(app_commons_file()), reopen, nullptr))
      return nullptr;
    return commons;
  }

};

TEST_F(DesignerWindow, TheCaptionAndTheSettingsReadWhenMade) {
  rAppCommons stored;
  stored.help_lid = 5;
  stored.scn_canv = 3;
  const tPaths reopen = {"/t/one.VectorCalloutTool", "/t/two.VectorMagnifierTool"};
  const tPaths libraries = {"/lib"};
  WriteSettings(stored, &reopen, &libraries);

  TFormDesigner form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Pictavon Tools Designer 1.10");
  EXPECT_EQ(gAppTitle, "Pictavon Tools Designer 1.10");
  EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), gAppTitle);
  EXPECT_EQ(gAppCommons->help_lid, 5);
  EXPECT_EQ(gAppCommons->scn_canv, 3);
  EXPECT_EQ(form.ReopenList(), reopen);
  EXPECT_EQ(form.LibraryList(), libraries);
  EXPECT_EQ(form.Document().Current(), nullptr) << "no document at start";
}

// The first run: no file, the defaults, the window centred at its designed size; closing
// writes the file with the lists it read (none) and the placement it had.
TEST_F(DesignerWindow, TheCloseQueryAndTheHideEachWriteTheSettings) {
  TFormDesigner form;
  form.show();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(fs::exists(app_commons_file()));

  // The close query alone (the window still shown): the settings are written.
  QCloseEvent close;
  QApplication::sendEvent(&form, &close);
  EXPECT_TRUE(close.isAccepted());
  auto after_query = ReadSettings();
  ASSERT_NE(after_query, nullptr);
  EXPECT_TRUE(after_query->form_main.IsUnset()) << "the placement is taken at hide";

  fs::remove(app_commons_file());
  form.hide();
  auto after_hide = ReadSettings();
  ASSERT_NE(after_hide, nullptr);
  EXPECT_FALSE(after_hide->form_main.IsUnset());
  EXPECT_EQ(int32_t{after_hide->form_main.w}, form.frameGeometry().width());
}

TEST_F(DesignerWindow, TheStoredPlacementComesBackAndTheNewOneIsStored) {
  rAppCommons stored;
  // Within the offscreen screen (800 x 600), above the smallest client.
  stored.form_main = {false, 30, 10, 700, 580, 696, 576};
  const tPaths reopen = {"/t/kept.VectorLineTool"};
  WriteSettings(stored, &reopen);

  QRect left;
  {
    TFormDesigner form;
    form.show();
    // The client takes its stored size: the frame the window gets is not known before it
    // shows.
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(30, 10));
    EXPECT_EQ(form.size(), QSize(696, 576));
    form.setGeometry(50, 20, 720, 560);
    left = form.frameGeometry();
    EXPECT_TRUE(form.close());
  }
  tPaths reopen_back;
  auto back = ReadSettings(&reopen_back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(QRect(back->form_main.x, back->form_main.y, back->form_main.w, back->form_main.h), left);
  EXPECT_EQ(int32_t{back->form_main.cw}, 720);
  EXPECT_EQ(int32_t{back->form_main.ch}, 560);
  EXPECT_EQ(reopen_back, reopen) << "the lists it read are written back";

  // A new window comes back where the last one was left.
  app_commons_unit_end();
  app_commons_unit_start();
  TFormDesigner again;
  again.show();
  EXPECT_EQ(again.frameGeometry(), left);
  again.close();
}

// The client keeps at least 670 x 550.
TEST_F(DesignerWindow, TheClientKeepsItsSmallestSize) {
  TFormDesigner form;
  form.show();
  form.resize(300, 200);
  EXPECT_EQ(form.size(), QSize(670, 550));
  form.close();
}

// A save that fails keeps the old file, and the window closes all the same.
TEST_F(DesignerWindow, AFailedSaveKeepsTheOldFileAndTheWindowCloses) {
  const std::string old = "~\\config@app_commons\\\r\n  ~<help_lid = 9 >\r\n~\\\\\r\n";
  zef_test::write_file(app_commons_file(), old);
  TFormDesigner form;
  EXPECT_EQ(gAppCommons->help_lid, 9);
  gAppCommons->path_docs = std::string(100000, 'x');
  form.show();
  {
    zef_test::FileSizeLimit limit(50000);
    EXPECT_TRUE(form.close());
  }
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(zef_test::read_file(app_commons_file()), old);
  // No temporary file is left beside them (the small layout file is written at the close).
  EXPECT_EQ(zef_test::entries(data_folder()),
            (std::vector<std::string>{cnDesignerLayoutFile, std::string(cnAppCommonsFileName)}));
}

// ---- a window whose later parts are stand-ins ----

// The unsaved-changes question answered as a user would: Cancel, No, or Yes with a save
// that succeeds or fails.
enum class eAnswer { None, Cancel, No, YesSaved, YesSaveFailed };

class TFakeDesigner : public TFormDesigner {
public:
  bool ConfirmDiscard(const std::string& action) override {
    asked.push_back(action);
    switch (answer) {
      case eAnswer::Cancel:
      case eAnswer::YesSaveFailed:
        return true;
      default:
        return false;
    }
  }
  void NewDocument() override { news.push_back(std::string(1, char(Kind())) + std::to_string(Subtype())); }
  void ReopenDocument(const std::string& file) override { reopened.push_back(file); }
  void ShowHelpCentre() override { ++help; }
  void RedrawOverlay() override { ++overlays; }
  void AddUnbound(const char* name) { AddCommand(nullptr, name, name, nullptr); }

  eAnswer answer = eAnswer::None;
  std::vector<std::string> asked;
  std::vector<std::string> news;
  std::vector<std::string> reopened;
  int32_t help = 0;
  int32_t overlays = 0;
};

void bind_all(TFormDesigner& form) {
  for (const char* name : {"actionNew", "actionOpen", "actionSave", "menuSaveAs", "actionClose", "actionRevert"})
    form.BindCommand(name, [] {});
}

bool enabled(const TFormDesigner& form, const char* name) { return form.Command(name)->isEnabled(); }

// ---- the document state ----

TEST_F(DesignerWindow, TheDocumentStateShowsInTheTabAndTheCommands) {
  TFakeDesigner form;
  // Unbound commands stay disabled whatever state they should have (every command of the
  // window has its handler by now, so the test makes one without).
  form.AddUnbound("testUnbound");
  form.SetCommandEnabled("testUnbound", true);
  EXPECT_FALSE(enabled(form, "testUnbound"));
  form.BindCommand("testUnbound", [] {});
  EXPECT_TRUE(enabled(form, "testUnbound"));
  bind_all(form);

  form.UpdateDocumentState(false);
  for (const char* name : {"actionSave", "menuSaveAs", "actionClose", "actionNew"}) EXPECT_FALSE(enabled(form, name)) << name;
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  Start Menu  ");
  EXPECT_FALSE(form.DocumentTabs()->tabsClosable());
  EXPECT_TRUE(form.EditorTabs()->isHidden());

  struct rKind {
    uint8_t kind, subtype;
    const char* caption;
  };
  const rKind kinds[] = {{'5', 0, "  [ New Callout Tool ]"}, {'6', 0, "  [ New Magnifier Tool ]"},
                         {'7', 1, "  [ New Line Tool ]"},     {'7', 2, "  [ New Ellipse Tool ]"},
                         {'7', 3, "  [ New Rectangle Tool ]"}, {'7', 4, "  [ New Shape Tool ]"},
                         {'7', 5, "  [ New Text Tool ]"}};
  for (const rKind& kind : kinds) {
    SCOPED_TRACE(kind.caption);
    form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create(kind.kind, kind.subtype)));
    form.Document().FreeRetired();
    form.SetKind(kind.kind, kind.subtype);
    for (bool modified : {false, true}) {
      form.SetModified(modified);
      form.UpdateDocumentState(false);
      EXPECT_TRUE(enabled(form, "menuSaveAs"));
      EXPECT_TRUE(enabled(form, "actionClose"));
      EXPECT_EQ(enabled(form, "actionSave"), modified);
      // Unsaved changes are marked as the composer marks them: "[ *".
      std::string caption = kind.caption;
      if (modified) caption.insert(4, "*");
      EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), caption);
      EXPECT_EQ(form.windowTitle().toStdString(), caption.substr(2) + " - " + gAppTitle);
      EXPECT_TRUE(form.DocumentTabs()->tabsClosable());
      EXPECT_FALSE(form.EditorTabs()->isHidden());
      EXPECT_FALSE(form.EditorTabs()->isTabVisible(0)) << "the Library tab is always hidden";
    }
  }
  // A save clears the mark at once, in the tab and the title.
  form.SetFileName("/t/Arrow.VectorShapeTool");
  form.UpdateDocumentState(false);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  [ */t/Arrow.VectorShapeTool ]");
  form.SetModified(false);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  [ /t/Arrow.VectorShapeTool ]");
  EXPECT_EQ(form.windowTitle().toStdString(), "[ /t/Arrow.VectorShapeTool ] - " + gAppTitle);
  // The flag: as without a document.
  form.UpdateDocumentState(true);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  Start Menu  ");
  EXPECT_EQ(form.windowTitle().toStdString(), gAppTitle);
  EXPECT_FALSE(enabled(form, "menuSaveAs"));
  EXPECT_FALSE(enabled(form, "actionNew"));
  form.Document().Replace(nullptr);
  form.Document().FreeRetired();
}

// The canvas's right button: the tools menu at the press, "Save As Image ..." and its
// separator only with a drawing.
TEST_F(DesignerWindow, TheRightButtonShowsTheToolsMenuWithSaveOnlyForADrawing) {
  TFormDesigner form;
  form.resize(900, 700);
  form.show();
  QWidget* canvas = form.findChild<QWidget*>("DrawControl");
  ASSERT_NE(canvas, nullptr);
  QMenu* menu = form.ToolsMenu();
  auto save_shown = [&] {
    const QList<QAction*> actions = menu->actions();
    EXPECT_EQ(actions.at(actions.size() - 2)->isVisible(), actions.back()->isVisible()) << "the separator goes with it";
    return actions.back()->isVisible();
  };
  for (bool document : {false, true}) {
    SCOPED_TRACE(document);
    form.Document().Replace(document ? std::shared_ptr<rSkinSingleRoot>(tool_root_create('5', 0)) : nullptr);
    form.Document().FreeRetired();
    const QPoint at(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(save_shown(), document);
    EXPECT_EQ(menu->actions().front()->text().toStdString(), "Edit Tool");
    menu->hide();
  }
  form.Document().Replace(nullptr);
  form.Document().FreeRetired();
}

TEST_F(DesignerWindow, RevertIsOfferedForAFileOpenedFromDisk) {
  TFakeDesigner form;
  bind_all(form);
  struct rCase {
    bool lastf_is;
    const char* revert;
    bool offered;
  };
  for (const rCase& c : {rCase{false, "", false}, rCase{true, "", false}, rCase{false, "/t/a.VectorLineTool", false},
                         rCase{true, "/t/a.VectorLineTool", true}}) {
    SCOPED_TRACE(std::string(c.revert) + (c.lastf_is ? " open" : ""));
    gAppCommons->lastf_is = c.lastf_is;
    form.SetRevertName(c.revert);
    form.UpdateRevertItems();
    EXPECT_EQ(form.Command("actionRevert")->isVisible(), c.offered);
    EXPECT_EQ(enabled(form, "actionRevert"), c.offered);
    EXPECT_EQ(form.findChild<QAction*>("sepRevert")->isVisible(), c.offered);
  }
}

// ---- the start ----

struct rStartCase {
  const char* name;
  bool reopen_last, last_open;
  tPaths reopen;
  bool delayed;
  tPaths reopened;
};

TEST_F(DesignerWindow, TheFirstShowReopensTheLastFileOnlyWhenAskedAndOneWasOpen) {
  const rStartCase cases[] = {
      {"neither", false, false, {"/t/a.VectorLineTool"}, false, {}},
      {"reopen without an open file", true, false, {"/t/a.VectorLineTool"}, false, {}},
      {"an open file without reopen", false, true, {"/t/a.VectorLineTool"}, false, {}},
      {"both, an empty list", true, true, {}, true, {}},
      {"both", true, true, {"/t/a.VectorLineTool", "/t/b.VectorTextTool"}, true, {"/t/a.VectorLineTool"}},
  };
  for (const rStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    rAppCommons stored;
    stored.lastf_ro = c.reopen_last;
    stored.lastf_is = c.last_open;
    WriteSettings(stored, &c.reopen);
    app_commons_unit_end();
    app_commons_unit_start();
    TFakeDesigner form;
    form.show();
    EXPECT_EQ(form.ReopenPending(), c.delayed);
    EXPECT_EQ(form.FirstRunTimer()->isActive(), !c.delayed) << "the first-run timer at once";
    if (c.delayed) {
      EXPECT_TRUE(zef_test::run_events_until([&] { return !form.ReopenPending(); }, 3000));
      EXPECT_TRUE(form.FirstRunTimer()->isActive()) << "then the first-run timer";
    }
    EXPECT_EQ(form.reopened, c.reopened);
    form.answer = eAnswer::No;
    form.close();
  }
}

TEST_F(DesignerWindow, ASecondShowStartsNothingAgain) {
  rAppCommons stored;
  stored.sshow_hc = true;
  WriteSettings(stored);
  app_commons_unit_end();
  app_commons_unit_start();
  TFakeDesigner form;
  form.show();
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.help == 1; }, 3000)) << "the help centre after 500 ms";
  form.hide();
  form.show();
  EXPECT_FALSE(form.FirstRunTimer()->isActive());
  EXPECT_FALSE(form.ReopenPending());
  zef_test::run_events(700);
  EXPECT_EQ(form.help, 1);
}

// The stored heights come back; -1 leaves the designed one.
TEST_F(DesignerWindow, PanelHeightsComeFromTheSettings) {
  struct rCase {
    int32_t stored;
    int32_t shown;
  };
  for (const rCase& c : {rCase{-1, cnDesignedPanelHeights[PANEL_FILES]}, rCase{150, 150}}) {
    SCOPED_TRACE(c.stored);
    rAppCommons stored;
    stored.file_h = c.stored;
    stored.item_h = c.stored;
    WriteSettings(stored);
    app_commons_unit_end();
    app_commons_unit_start();
    TFakeDesigner form;
    form.show();
    zef_test::run_events(50);
    EXPECT_EQ(form.PanelHeight(PANEL_FILES), c.shown);
    EXPECT_EQ(form.PanelHeight(PANEL_ITEM), c.stored == -1 ? cnDesignedPanelHeights[PANEL_ITEM] : c.stored)
        << "the hidden editor pane keeps its height";
    form.answer = eAnswer::No;
    form.close();
    auto back = ReadSettings();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->file_h, c.shown);
  }
}

TEST_F(DesignerWindow, EscapeTwiceGivesTheCanvasItsToolBack) {
  TFakeDesigner form;
  form.show();
  EXPECT_EQ(form.Tool(), DESIGN_TOOL_EDIT) << "the Edit tool at show";
  auto escape = [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    return form.PreviewKey(&key);
  };
  for (int32_t tool : {DESIGN_TOOL_EDIT, DESIGN_TOOL_PAN, DESIGN_TOOL_ZOOM}) {
    SCOPED_TRACE(tool);
    if (tool == DESIGN_TOOL_PAN) form.SelectPanTool(false);
    if (tool == DESIGN_TOOL_ZOOM) form.SelectZoomTool(false);
    EXPECT_TRUE(escape());
    EXPECT_EQ(form.Tool(), DESIGN_TOOL_NONE);
    EXPECT_TRUE(escape());
    EXPECT_EQ(form.Tool(), tool);
  }
  // The tool bar's entries toggle: the tool the canvas has gives it none.
  form.SelectZoomTool(true);
  EXPECT_EQ(form.Tool(), DESIGN_TOOL_NONE);
  EXPECT_EQ(form.LastTool(), DESIGN_TOOL_ZOOM);
  form.SelectEditTool(true);
  EXPECT_EQ(form.Tool(), DESIGN_TOOL_EDIT);
  // The first focus given (the tools bar), the path box takes it: Enter there goes to the
  // box (which takes the folder typed) and presses nothing; keys no view takes go on.
  form.activateWindow();
  zef_test::run_events(50);
  auto* path = form.findChild<QWidget*>("shellPath");
  path->setFocus();
  ASSERT_TRUE(zef_test::run_events_until([&] { return path->hasFocus(); }, 2000));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(form.PreviewKey(&enter));
  EXPECT_EQ(form.Tool(), DESIGN_TOOL_EDIT);
  QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  EXPECT_FALSE(form.PreviewKey(&page));
  // A thumbnail view with the focus takes the view keys.
  form.FileThumbs()->setFocus();
  ASSERT_TRUE(zef_test::run_events_until([&] { return form.FileThumbs()->hasFocus(); }, 2000));
  for (int key : {Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Space, Qt::Key_Left}) {
    QKeyEvent pressed(QEvent::KeyPress, key, Qt::NoModifier);
    EXPECT_TRUE(form.PreviewKey(&pressed)) << key;
  }
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  EXPECT_FALSE(form.PreviewKey(&letter));
  form.answer = eAnswer::No;
  form.close();
}

// From the canvas tools round again, over what can act and shows the focus only: the
// zoom and rotation bars, the pane at the left, the panes' switch, the document tab, the canvas, the
// status bar's menus. Neither the tabs of the panes taking turns (the switch is the keyboard's way), nor the pane whose tab is not
// chosen (the platform keeps it shown outside the window), nor an empty tree or page box.
TEST_F(DesignerWindow, TabGoesRoundFromTheToolsOverWhatCanAct) {
  TFakeDesigner form;
  form.show();
  const std::vector<std::string> rotation = {"ZoomMinus",     "ZoomPlus",   "ZoomFit",    "Zoom11",
                                             "TrackZoom1",    "RotateTo0",  "RotatePlus90", "RotateMinus90",
                                             "spinRotate",    "TrackRotate"};
  std::vector<std::string> browse = {"PanelTools"};
  browse.insert(browse.end(), rotation.begin(), rotation.end());
  browse.insert(browse.end(), {"itemRelo", "shellPath", "itemBPlus", "itemBMinus", "shellTree", "viewFiles", "selectBrowse", "tabsDoc", "DrawControl", "buttonSkins",
                               "buttonCanvas"});
  EXPECT_EQ(qln_test::tab_round(form).names, browse);

  // A document shows the editor pane; chosen by its switch, it takes the browse pane's turn.
  form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create('5', 0)));
  form.Document().FreeRetired();
  form.UpdateDocumentState(false);
  form.ShowElementTree();
  form.SelectEditorClick();
  ASSERT_TRUE(zef_test::run_events_until([&] { return form.PanelBrowse()->widget()->isHidden(); }, 2000));
  std::vector<std::string> editor = {"PanelTools"};
  editor.insert(editor.end(), rotation.begin(), rotation.end());
  editor.insert(editor.end(), {"qt_tabwidget_tabbar", "selectBrowse", "selectEditor", "tabsDoc", "DrawControl",
                               "buttonSkins", "buttonCanvas"});
  EXPECT_EQ(qln_test::tab_round(form).names, editor);
  EXPECT_TRUE(form.findChild<QWidget*>("selectEditor")->font().bold());
  EXPECT_FALSE(form.findChild<QWidget*>("selectBrowse")->font().bold());

  // Return on the focused switch button chooses its pane.
  QWidget* back = form.findChild<QWidget*>("selectBrowse");
  back->setFocus(Qt::TabFocusReason);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(form.PreviewKey(&enter));
  ASSERT_TRUE(zef_test::run_events_until([&] { return !form.PanelBrowse()->widget()->isHidden(); }, 2000));
  EXPECT_TRUE(form.PanelEditor()->widget()->isHidden());
  EXPECT_TRUE(back->font().bold());

  // A floating pane is a window of its own: Tab goes round its stops.
  form.PanelBrowse()->setFloating(true);
  ASSERT_TRUE(zef_test::run_events_until([&] { return form.PanelBrowse()->isWindow() && form.PanelBrowse()->isVisible(); }, 2000));
  form.findChild<QWidget*>("shellPath")->setFocus();
  EXPECT_EQ(qln_test::tab_round(*form.PanelBrowse()).names,
            (std::vector<std::string>{"shellPath", "itemBPlus", "itemBMinus", "shellTree", "viewFiles", "itemRelo"}));
  form.answer = eAnswer::No;
  form.close();
}

TEST_F(DesignerWindow, BothRecentListsComeBackInOrder) {
  rAppCommons stored;
  const tPaths reopen = {"/t/first.VectorCalloutTool", "/t/second & third.VectorLineTool", "/t/last.VectorTextTool"};
  const tPaths libraries = {"/lib/a", "/lib/b"};
  WriteSettings(stored, &reopen, &libraries);
  TFakeDesigner form;
  EXPECT_EQ(form.ReopenList(), reopen);
  EXPECT_EQ(form.LibraryList(), libraries);
  QMenu* menu = form.findChild<QMenu*>("menuReopen");
  ASSERT_NE(menu, nullptr);
  tPaths shown;
  for (QAction* item : menu->actions())
    if (!item->isSeparator() && item->objectName().isEmpty()) shown.push_back(item->text().replace("&&", "&").toStdString());
  EXPECT_EQ(shown, reopen) << "the first on top";
  EXPECT_TRUE(menu->actions().front()->isEnabled());
  menu->actions().front()->trigger();
  EXPECT_EQ(form.reopened, tPaths{reopen.front()});
}

// File names are the file system's bytes (UTF-8 here): one in any script shows its
// characters in the tab, the status bar, the Reopen list and the library folders' list, and
// a Reopen item opens the file of those bytes.
TEST_F(DesignerWindow, FileNamesInAnyScriptShowTheirCharacters) {
  const std::string note = "/t/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2\xE5\xAD\x97";
  const QString shown = QString::fromUtf8("/t/Заметка 漢字");
  rAppCommons stored;
  const tPaths reopen = {note + ".VectorCalloutTool"};
  const tPaths libraries = {note};
  WriteSettings(stored, &reopen, &libraries);
  TFakeDesigner form;
  bind_all(form);
  form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create('5', 0)));
  form.Document().FreeRetired();
  form.SetKind('5', 0);
  form.SetFileName(reopen.front());
  form.UpdateDocumentState(false);
  EXPECT_EQ(form.DocumentTabs()->tabText(0), "  [ " + shown + ".VectorCalloutTool ]");
  EXPECT_EQ(form.findChild<QLabel*>("sbarFileName")->text(), shown + ".VectorCalloutTool");
  QMenu* menu = form.findChild<QMenu*>("menuReopen");
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().front()->text(), shown + ".VectorCalloutTool");
  menu->actions().front()->trigger();
  EXPECT_EQ(form.reopened, reopen);
  // The library folders' list fills as it opens.
  for (QMenu* folders_menu : form.findChildren<QMenu*>())
    if (folders_menu->title() == "Change Library Folder") Q_EMIT folders_menu->aboutToShow();
  QStringList folders;
  for (QAction* item : form.findChildren<QAction*>("vlibRListItem")) folders << item->text();
  EXPECT_EQ(folders, QStringList{shown});
  form.Document().Replace(nullptr);
  form.Document().FreeRetired();
  form.answer = eAnswer::No;
}

TEST_F(DesignerWindow, TheOverlayRedrawsOnceAfterARequest) {
  TFakeDesigner form;
  form.RequestOverlayRefresh();
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.overlays == 1; }, 2000));
  zef_test::run_events(300);
  EXPECT_EQ(form.overlays, 1);
  EXPECT_FALSE(form.findChild<QTimer*>("timer1stDoRefresh")->isActive()) << "the tick rests";
}

TEST_F(DesignerWindow, TheRenderingIndicatorFollowsTheRenderThreads) {
  TFakeDesigner form;
  gRenderingBusy.fetch_add(1);
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.RenderingInfo()->text() == "Rendering"; }, 2000));
  gRenderingBusy.fetch_sub(1);
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.RenderingInfo()->text().isEmpty(); }, 2000));
}

// ---- closing ----

TEST_F(DesignerWindow, TheCloseQuestionDecidesWhetherTheWindowCloses) {
  struct rCase {
    const char* name;
    eAnswer answer;
    bool closes;
    int32_t writes;
  };
  const rCase cases[] = {
      {"Cancel", eAnswer::Cancel, false, 0},
      {"Yes with a failed save", eAnswer::YesSaveFailed, false, 0},
      {"No", eAnswer::No, true, 2},
      {"Yes saved", eAnswer::YesSaved, true, 2},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(app_commons_file());
    TFakeDesigner form;
    form.show();
    form.answer = c.answer;
    EXPECT_EQ(form.close(), c.closes);
    EXPECT_EQ(form.asked, tPaths{"Exit application"});
    EXPECT_EQ(form.isVisible(), !c.closes);
    EXPECT_EQ(form.SettingsWrites(), c.writes) << "the close query's and the hide's";
    EXPECT_EQ(fs::exists(app_commons_file()), c.closes) << "nothing written while it stays";
    // "Exit Application" asks the same.
    if (!c.closes) {
      form.Command("menuExit")->trigger();
      EXPECT_EQ(form.asked.size(), 2u);
      EXPECT_TRUE(form.isVisible());
      form.answer = eAnswer::No;
      form.Command("menuExit")->trigger();
      EXPECT_FALSE(form.isVisible());
    }
  }
}

class DesignerRequests : public DesignerWindow {
protected:
  void SetUp() override {
    DesignerWindow::SetUp();
    runtime = (dir / "run") + "/";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
  }
  std::string runtime;
};

// A close request of our own user runs the close question; Cancel keeps the window.
TEST_F(DesignerRequests, ACloseRequestOfOurOwnUserAsks) {
  TFakeDesigner form;
  form.show();
  ASSERT_TRUE(form.ListenForRequests(runtime));
  EXPECT_TRUE(fs::exists(runtime + "Pictavon-Tools-Designer.socket"));
  form.answer = eAnswer::Cancel;
  bool sent = false;
  std::thread peer([&] { sent = instance_send_message(runtime, cnDesignerInstanceName, cnDesignerCloseMessage, 3000); });
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.asked.size() == 1; }, 5000));
  peer.join();
  EXPECT_TRUE(sent) << "the receipt";
  EXPECT_TRUE(form.isVisible());
  // Another message is no close request.
  std::thread other([&] { instance_send_message(runtime, cnDesignerInstanceName, 1124, 3000); });
  zef_test::run_events_until([&] { return false; }, 300);
  other.join();
  EXPECT_EQ(form.asked.size(), 1u);
  form.answer = eAnswer::No;
  std::thread again([&] { instance_send_message(runtime, cnDesignerInstanceName, cnDesignerCloseMessage, 3000); });
  EXPECT_TRUE(zef_test::run_events_until([&] { return !form.isVisible(); }, 5000));
  again.join();
}

TEST_F(DesignerRequests, ACloseRequestOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a peer under another user id";
  TFakeDesigner form;
  form.show();
  ASSERT_TRUE(form.ListenForRequests(runtime));
  // Only the peer check stands between the other user and the window.
  chmod(dir.path().c_str(), 0711);
  chmod(runtime.c_str(), 0711);
  chmod((runtime + "Pictavon-Tools-Designer.socket").c_str(), 0777);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(instance_send_message(runtime, cnDesignerInstanceName, cnDesignerCloseMessage, 3000) ? 1 : 0);
  }
  EXPECT_TRUE(zef_test::run_events_until([&] { return form.Requests()->Refused() == 1; }, 5000));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no receipt";
  zef_test::run_events(200);
  EXPECT_TRUE(form.asked.empty());
  EXPECT_TRUE(form.isVisible());
  form.answer = eAnswer::No;
  form.close();
}

// ---- skins, canvas backgrounds, start options ----

TEST_F(DesignerWindow, ASkinLoadedTwiceIsListedOnce) {
  rSkin skin;
  skin.name = "Designer Dusk " + std::to_string(getpid());
  const std::string file = (dir / "dusk.skn");
  ASSERT_TRUE(skin_file_save(file, skin));
  TFakeDesigner form;
  std::vector<rFileQuestion> questions;
  TFormDesigner::SetFileAnswer([&](const rFileQuestion& question) {
    questions.push_back(question);
    return file;
  });
  form.LoadSkinClick();
  form.LoadSkinClick();
  TFormDesigner::SetFileAnswer(nullptr);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].title, "Load User Interface Skin");
  EXPECT_EQ(questions[0].filter, "SKN - Skin Definition|*.skn");
  EXPECT_EQ(questions[1].folder, dir.path().string() + "/") << "the folder of the last skin";
  EXPECT_EQ(gAppCommons->skin_files->Count(), 1);
  EXPECT_EQ(gAppCommons->skin_files->FirstRecord()->srcf, file);
  EXPECT_EQ(skin_current().name, skin.name);
  int32_t checked = 0;
  for (QAction* item : form.SkinMenu()->actions()) {
    if (!item->isChecked()) continue;
    ++checked;
    EXPECT_EQ(item->text().toStdString(), skin.name);
  }
  EXPECT_EQ(checked, 1);
  // The settings keep the skin in use.
  form.show();
  form.close();
  auto back = ReadSettings();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->app_skin, skin.name);
  skin_set_current(*skin_list().At(0));
}

TEST_F(DesignerWindow, EachCanvasItemStoresItsNumberAndIsMarkedAlone) {
  TFakeDesigner form;
  form.show();
  const std::vector<std::pair<const char*, uint8_t>> items = {
      {"Checkerboard", 1}, {"Pattern", 2}, {"Solid", 3}, {"Gradient", 4}, {"Notepad", 6}, {"Technic", 7}, {"Tic Tac Toe", 8}};
  ASSERT_EQ(form.CanvasMenu()->actions().size(), qsizetype(items.size()));
  for (const auto& [caption, value] : items) {
    SCOPED_TRACE(caption);
    QAction* item = nullptr;
    for (QAction* a : form.CanvasMenu()->actions())
      if (a->text().toStdString() == caption) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(gAppCommons->scn_canv, value);
    for (QAction* a : form.CanvasMenu()->actions()) EXPECT_EQ(a->isChecked(), a == item) << a->text().toStdString();
  }
  // A number without an item keeps the marks.
  gAppCommons->scn_canv = 5;
  form.ShowCanvasPattern();
  EXPECT_TRUE(form.CanvasMenu()->actions().back()->isChecked());
  form.answer = eAnswer::No;
  form.close();
}

TEST_F(DesignerWindow, TheStartOptionsToggleTheirSettings) {
  struct rRow {
    const char* item;
    bool rAppCommons::*setting;
  };
  TFakeDesigner form;
  form.show();
  for (const rRow& row : {rRow{"CheckforUpdate1", &rAppCommons::check_fu}, rRow{"ShowHelpCentre1", &rAppCommons::sshow_hc},
                          rRow{"ReopenLastFile1", &rAppCommons::lastf_ro}}) {
    SCOPED_TRACE(row.item);
    QAction* item = form.Command(row.item);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    for (bool expected : {true, false}) {
      item->trigger();
      EXPECT_EQ(gAppCommons->*row.setting, expected);
      EXPECT_EQ(item->isChecked(), expected);
    }
  }
  EXPECT_EQ(form.Command("CheckforUpdateNow1"), nullptr) << "no update check of its own";
  form.answer = eAnswer::No;
  form.close();
}

// ---- About and the licence ----

TEST_F(DesignerWindow, AboutListsTheLibrariesAndTheLicenceNamesTheDesigner) {
  TFakeDesigner form;
  std::vector<std::pair<std::string, std::string>> shown;
  TFormDesigner::SetInfoRunner([&](TFormInfo& window) { shown.push_back({window.Caption(), ""}); });
  form.Command("menuAbout")->trigger();
  form.Command("menuLicence")->trigger();
  TFormDesigner::SetInfoRunner(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "About");
  EXPECT_EQ(shown[1].first, "Licence Agreement");
  EXPECT_EQ(form.Command("menuLicence")->text().remove('&').toStdString(), shown[1].first)
      << "the menu spells the window it opens";
  const std::string about = about_window_text(skin_current().name);
  for (const std::string& line : library_versions()) EXPECT_NE(about.find(line), std::string::npos) << line;
  EXPECT_NE(about.find(skin_current().name), std::string::npos);
  EXPECT_NE(licence_window_text("Pictavon Tools Designer").find("Pictavon Tools Designer"), std::string::npos);
}

// About and the licence show "Print" once the program connected printing at start, and
// print through the preview into a PDF file of sharp, small pages.
TEST_F(DesignerWindow, AboutAndTheLicencePrintThroughThePreview) {
  TFakeDesigner form;
  info_print_connect(true);
  struct rDisconnect {
    ~rDisconnect() { info_print_connect(false); }
  } disconnect;
  for (const auto& [command, caption] : {std::pair{"menuAbout", "About"}, std::pair{"menuLicence", "Licence Agreement"}}) {
    SCOPED_TRACE(caption);
    const std::string pdf = dir / (std::string(command) + ".pdf");
    std::string shown;
    qln_test::rInfoPrinted printed;
    qln_test::answer<TFormInfo>([&](TFormInfo& info) {
      shown = info.Caption();
      printed = qln_test::print_info_to_pdf(info, pdf);
      info.done(1);
    });
    form.Command(command)->trigger();
    EXPECT_EQ(shown, caption);
    EXPECT_TRUE(printed.shown);
    EXPECT_TRUE(printed.preview);
    EXPECT_TRUE(printed.printed);
    ASSERT_GT(printed.preview_pages, 0);
    qln_test::expect_sharp_small_pdf(pdf, printed.preview_pages);
  }
}

// ---- the start page's new documents ----

class DesignerTiles : public DesignerWindow {
protected:
  void SetUp() override {
    DesignerWindow::SetUp();
    designer_startup_prepare();
  }
  void TearDown() override {
    designer_startup_release();
    DesignerWindow::TearDown();
  }
  static void Click(rStartTile* tile) {
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->onClick, nullptr);
    (*tile->onClick)(nullptr);
  }
};

TEST_F(DesignerTiles, TheTilesChooseTheKindThenMakeTheDocument) {
  TFakeDesigner form;
  Click(gDesignerStartTiles.newCallout);
  Click(gDesignerStartTiles.newMagnifier);
  EXPECT_EQ(form.news, (tPaths{"50", "60"}));
  EXPECT_FALSE(form.EditorTabs()->isTabVisible(0));
  form.BindCommand("actionNew", [] {});
  EXPECT_TRUE(enabled(form, "actionNew")) << "the tile enabled New";

  // The type tool's menu: its five kinds beside the tile just clicked (at the cursor when
  // none is hovered); "Shape or Clipart Tool" is the shape tool. Afterwards no tile is
  // hovered.
  std::vector<std::string> captions;
  QPoint menu_at;
  TFormDesigner::SetMenuRunner([&](QMenu& menu, const QPoint& at) -> QAction* {
    menu_at = at;
    QAction* shape = nullptr;
    for (QAction* item : menu.actions()) {
      captions.push_back(item->text().toStdString());
      EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
      if (item->text() == "Shape or Clipart Tool") shape = item;
    }
    return shape;
  });
  gDesignerStartEntries->hovered = gDesignerStartTiles.newTypeTool;
  const std::optional<QPoint> corner = form.Canvas()->StartTileCornerOnScreen(*gDesignerStartTiles.newTypeTool);
  ASSERT_TRUE(corner.has_value());
  ASSERT_NE(*corner, QCursor::pos()) << "the two places told apart";
  Click(gDesignerStartTiles.newTypeTool);
  EXPECT_EQ(captions, (tPaths{"Line Tool", "Ellipse Tool", "Rectangle Tool", "Shape or Clipart Tool", "Text Tool"}));
  EXPECT_EQ(form.news.back(), "74");
  EXPECT_EQ(menu_at, *corner);
  EXPECT_EQ(gDesignerStartEntries->hovered, nullptr);
  Click(gDesignerStartTiles.newTypeTool);
  EXPECT_EQ(menu_at, QCursor::pos()) << "no tile hovered";
  EXPECT_EQ(form.news.size(), 4u);
  // Nothing chosen: nothing happens.
  TFormDesigner::SetMenuRunner([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
  Click(gDesignerStartTiles.newTypeTool);
  TFormDesigner::SetMenuRunner(nullptr);
  EXPECT_EQ(form.news.size(), 4u);
  // A subtype the table lacks changes nothing.
  form.NewTypeToolItemClick(6);
  EXPECT_EQ(form.Subtype(), 4);
  EXPECT_EQ(form.news.size(), 4u);
  // The document tab then names the new kind (the document comes with the New command).
  form.Document().Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create('7', 4)));
  form.UpdateDocumentState(false);
  EXPECT_EQ(form.DocumentTabs()->tabText(0).toStdString(), "  [ New Shape Tool ]");
  form.Document().Replace(nullptr);
  form.Document().FreeRetired();

  // "Open" runs the Open command.
  int32_t opened = 0;
  form.BindCommand("actionOpen", [&] { ++opened; });
  Click(gDesignerStartTiles.open);
  EXPECT_EQ(opened, 1);
}

// The canvas's left button runs a start tile only when it is released over the tile it
// pressed; a link tile opens its link through the checked opener, which takes only web and
// mail addresses.
TEST_F(DesignerTiles, ATileRunsWhenReleasedOverItself) {
  TFakeDesigner form;
  TDrawControl& canvas = *form.Canvas();
  cStartEntries& tiles = *gDesignerStartEntries;
  tiles.hovered = gDesignerStartTiles.newCallout;
  EXPECT_TRUE(canvas.LeftDown(5, 5, false, false));
  EXPECT_EQ(tiles.pressed, gDesignerStartTiles.newCallout);
  tiles.hovered = gDesignerStartTiles.newMagnifier;  // the pointer went on to another tile
  canvas.LeftUp(5, 5, false, false);
  canvas.CancelDrag();  // the grab ends
  EXPECT_TRUE(form.news.empty());
  EXPECT_EQ(tiles.pressed, nullptr);

  tiles.hovered = gDesignerStartTiles.newCallout;
  canvas.LeftDown(5, 5, false, false);
  EXPECT_TRUE(canvas.LeftUp(5, 5, false, false));
  canvas.CancelDrag();
  EXPECT_EQ(form.news, (tPaths{"50"}));

  std::vector<std::string> opened;
  link_opener_set([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  rStartTile* site = gDesignerStartTiles.site;
  ASSERT_NE(site, nullptr);
  tiles.hovered = site;
  canvas.LeftDown(5, 5, false, false);
  canvas.LeftUp(5, 5, false, false);
  canvas.CancelDrag();
  item_text_set(site->target, "file:///etc/passwd");  // a link of another scheme opens nothing
  tiles.hovered = site;
  canvas.LeftDown(5, 5, false, false);
  canvas.LeftUp(5, 5, false, false);
  canvas.CancelDrag();
  link_opener_set(nullptr);
  tiles.hovered = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("http", 0), 0u) << opened[0];
}

// The canvas starts on the start page, one to one in the stored canvas size and centred, its
// tiles those of the start-up.
TEST_F(DesignerTiles, TheCanvasStartsOnTheStartPageOneToOne) {
  rAppCommons stored;
  stored.drw_cw = 1000;
  stored.drw_ch = 700;
  WriteSettings(stored);
  TFakeDesigner form;
  TDrawControl& canvas = *form.Canvas();
  EXPECT_EQ(canvas.StartTiles(), gDesignerStartEntries);
  EXPECT_NE(canvas.OverlayScene(), nullptr);
  EXPECT_TRUE(canvas.OneToOne());
  // The start page is 390 x 337: the card and the logo link below it, margin 19.
  EXPECT_EQ(canvas.DesignHeight(), 337);
  EXPECT_EQ(canvas.ExtentWidth(), 428);
  EXPECT_EQ(canvas.ExtentHeight(), 375);
  EXPECT_EQ(canvas.PanX(), 286);
  EXPECT_EQ(canvas.PanY(), 162);
  EXPECT_EQ(canvas.ShownPercent(), 100);
  EXPECT_FALSE(form.AutoFit());
  EXPECT_FALSE(form.Updating());
}

// The canvas's letters step the path page shown in the editor pane, and nothing without one.
TEST_F(DesignerWindow, TheCanvasLettersStepTheShownPathPage) {
  TFakeDesigner form;
  form.StepPathPoint(true);  // no page: nothing
  page_test::cRecordingPageHost host;
  auto tool = page_test::tool_from("~[draw_path <entry;name=p>]~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}~{lineto <x=3;y=3>}~]");
  ASSERT_TRUE(tool);
  TEditObjPath page(host);
  host.Attach(page, *tool, page_test::entry_named(tool->List(), "p"));
  page.show();
  ASSERT_TRUE(zef_test::run_events_until([&] { return !page.BuildPending(); }, 2000));
  ASSERT_NE(page.Element(), nullptr);
  cPathEntries& entries = page.Element()->Entries();
  ASSERT_TRUE(page.SelectEntry(entries.EntryAt(1)));
  {
    std::lock_guard hold(form.EditContext().lock);
    form.EditContext().page = &page;
  }
  form.StepPathPoint(true);
  EXPECT_EQ(entries.IndexOf(page.CurrentEntry()), 2);
  form.StepPathPoint(true);
  form.StepPathPoint(false);
  EXPECT_EQ(entries.IndexOf(page.CurrentEntry()), 2);
  std::lock_guard hold(form.EditContext().lock);
  form.EditContext().page = nullptr;
}

// ---- the layout ----

TEST_F(DesignerWindow, TheLayoutComesBackAndABrokenFileLeavesTheDesignedOne) {
  {
    TFakeDesigner form;
    form.show();
    EXPECT_TRUE(form.PanelBrowse()->isVisible());
    EXPECT_EQ(form.dockWidgetArea(form.PanelBrowse()), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(form.PanelEditor()->isVisible()) << "no document, no editor";
    for (int32_t bar = 0; bar < BAR_COUNT; ++bar) EXPECT_TRUE(form.Bar(eDesignerBar(bar))->isVisible());
    form.Bar(BAR_ROTATE)->toggleViewAction()->trigger();
    form.addDockWidget(Qt::RightDockWidgetArea, form.PanelBrowse());
    form.answer = eAnswer::No;
    form.close();
  }
  EXPECT_TRUE(fs::exists(TFormDesigner::LayoutFileName()));
  {
    TFakeDesigner form;
    form.show();
    EXPECT_FALSE(form.Bar(BAR_ROTATE)->isVisible());
    EXPECT_TRUE(form.Bar(BAR_ZOOM)->isVisible());
    EXPECT_EQ(form.dockWidgetArea(form.PanelBrowse()), Qt::RightDockWidgetArea);
    form.answer = eAnswer::No;
    form.close();
  }
  // A floating pane comes back floating and shown.
  {
    TFakeDesigner form;
    form.show();
    form.PanelBrowse()->setFloating(true);
    EXPECT_TRUE(form.PanelBrowse()->isVisible());
    form.answer = eAnswer::No;
    form.close();
  }
  {
    TFakeDesigner form;
    form.show();
    EXPECT_TRUE(form.PanelBrowse()->isFloating());
    EXPECT_TRUE(form.PanelBrowse()->isVisible());
    form.answer = eAnswer::No;
    form.close();
  }
  zef_test::write_file(TFormDesigner::LayoutFileName(), "not a layout");
  TFakeDesigner form;
  form.show();
  EXPECT_TRUE(form.Bar(BAR_ROTATE)->isVisible());
  EXPECT_EQ(form.dockWidgetArea(form.PanelBrowse()), Qt::LeftDockWidgetArea);
  form.answer = eAnswer::No;
  form.close();
}

}  // namespace

namespace {

// The "Canvas Rotation" bar as a user drives it: the spin edit's -90 is an angle of 270 with
// the track bar at -90, -180 stays in both, four "+90°" from 0 come back to 0, "-90°" from 0
// gives 270, "0°" goes home; the scenes' angle follows. Above 150 % a turn waits two ticks.
TEST_F(DesignerWindow, TheRotationBarTurnsTheView) {
  TFakeDesigner form;
  form.show();
  auto* spin = form.findChild<QSpinBox*>("spinRotate");
  auto* track = form.findChild<QSlider*>("TrackRotate");
  auto* to0 = form.findChild<QToolButton*>("RotateTo0");
  auto* back = form.findChild<QToolButton*>("RotatePlus90");
  auto* on = form.findChild<QToolButton*>("RotateMinus90");
  ASSERT_TRUE(spin && track && to0 && back && on);
  struct rStep {
    const char* what;
    std::function<void()> act;
    int32_t angle, spin, track;
  };
  const rStep steps[] = {
      {"spin -90", [&] { spin->setValue(-90); }, 270, -90, -90},
      {"spin -180", [&] { spin->setValue(-180); }, 180, -180, -180},
      {"track 180", [&] { track->setValue(180); }, 180, 180, 180},
      {"0°", [&] { to0->click(); }, 0, 0, 0},
      {"+90°", [&] { on->click(); }, 90, 90, 90},
      {"+90°", [&] { on->click(); }, 180, 180, 180},
      {"+90°", [&] { on->click(); }, 270, -90, -90},
      {"+90°", [&] { on->click(); }, 0, 0, 0},
      {"-90°", [&] { back->click(); }, 270, -90, -90},
      {"track 45", [&] { track->setValue(45); }, 45, 45, 45},
  };
  for (const rStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(form.Rotation(), s.angle);
    EXPECT_EQ(gCanvasRotation.load(), s.angle);
    EXPECT_EQ(spin->value(), s.spin);
    EXPECT_EQ(track->value(), s.track);
  }

  // At a detailed zoom the track bar shows the turn at once and renders it two ticks later.
  form.Canvas()->SetZoom(200, 0, 0, false);
  track->setValue(60);
  EXPECT_EQ(form.Rotation(), 60);
  EXPECT_EQ(gCanvasRotation.load(), 45);
  EXPECT_TRUE(form.Canvas()->QuickPreview());
  bool handled = false;
  form.Canvas()->HoverTick(0, 0, handled);
  EXPECT_EQ(gCanvasRotation.load(), 45);
  form.Canvas()->HoverTick(0, 0, handled);
  EXPECT_EQ(gCanvasRotation.load(), 60);
  EXPECT_EQ(form.RotationDeferral().state, 2);
  form.Canvas()->HoverTick(0, 0, handled);
  EXPECT_EQ(form.RotationDeferral().state, 0);
  to0->click();
}

}  // namespace
