// The composer window offscreen, its boxes answered by the test: what showing it does to an
// empty composition, the first-start docks and a broken layout file, the file-name status,
// the key preview (Escape, arrows, Enter), closing, the minimum size, the panel selectors,
// the capture-key menu, the new composition and the tray's calls.
#include "composer/window/form_compose.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/window/com_compose_calls.h"
#include "composer/commands/com_compose_rules.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "tools/browser/com_thumb_control.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"
#include "composer/commands/com_compose_captures.h"
#include "controls/widgets/qln_menus.h"
#include "capture/settings/com_main_startup.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"

namespace fs = std::filesystem;

namespace {


TEST_F(ComposeWindow, ShowingAnEmptyCompositionResetsTheSceneSizeAndKeepsAFullOnesSize) {
  for (const bool with_object : {false, true}) {
    SCOPED_TRACE(with_object ? "with an object" : "empty");
    Scene().ss_autosz = false;
    Scene().ss_width = 900;
    Scene().ss_height = 700;
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->fixed_size = true;
    }
    if (with_object) AddImage(40, 30);
    Open();
    EXPECT_EQ(Scene().ss_autosz, !with_object);
    EXPECT_EQ(Scene().ss_width, with_object ? 900 : 500);
    EXPECT_EQ(Scene().ss_height, with_object ? 700 : 380);
    EXPECT_EQ(gCapture->fixed_size, with_object);
    Close();
  }
}

TEST_F(ComposeWindow, FirstStartDocksTheGroupsLeftAndRightAndABrokenLayoutFileIsIgnored) {
  for (const char* layout : {"", "[Quellon-Pictavon]\nversion=1\nstate=AAAAAAAA\n", "garbage"}) {
    SCOPED_TRACE(layout);
    if (*layout) std::ofstream(TFormCompose::LayoutFileName(), std::ios::binary | std::ios::trunc) << layout;
    else fs::remove(TFormCompose::LayoutFileName());
    // A first start: no canvas size saved by an earlier window.
    gCaptureCommons->cap_cw = gCaptureCommons->cap_ch = -1;
    TFormCompose& w = Open();
    for (eComposePanel panel : {PANEL_BROWSE, PANEL_SCENE, PANEL_INFO, PANEL_STYLES})
      EXPECT_EQ(w.dockWidgetArea(w.Panel(panel)), Qt::LeftDockWidgetArea) << panel;
    for (eComposePanel panel : {PANEL_OUTPUT, PANEL_SENDTO})
      EXPECT_EQ(w.dockWidgetArea(w.Panel(panel)), Qt::RightDockWidgetArea) << panel;
    EXPECT_FALSE(w.Panel(PANEL_SCENE)->isHidden());
    EXPECT_TRUE(w.Panel(PANEL_BROWSE)->isHidden());
    // Without a saved canvas size the view was settled on the client size: showing fits.
    EXPECT_FALSE(w.FittedAtCreate());
    Close();
  }
}

TEST_F(ComposeWindow, TheOutputNamesAreKeptWithTheExtensionOfWhatIsWritten) {
  TFormCompose& w = Open();
  rCaptureCommons& c = *gCaptureCommons;
  c.of_fnkind = FILE_NAME_DIRECT;
  c.of_direfn = "/out/picture.gif";
  c.of_format = OUTPUT_GIF;
  c.doc_title = "../../x";
  c.sendto.of_fnkind = FILE_NAME_AUTO;
  c.sendto.of_format = OUTPUT_PDF;
  w.BuildOutputFileName();
  w.BuildSendFileName();
  EXPECT_EQ(c.out_fname, "/out/picture.jng");
  EXPECT_EQ(c.sendto.last_name, "______x.jng");
  EXPECT_EQ(c.of_format, OUTPUT_GIF);
  EXPECT_EQ(c.sendto.of_format, OUTPUT_PDF);
}

TEST_F(ComposeWindow, TheLayoutSurvivesTheWindow) {
  TFormCompose& first = Open();
  first.SelectPanel(PANEL_BROWSE);
  first.SelectPanel(PANEL_SENDTO);
  Close();
  ASSERT_TRUE(fs::exists(TFormCompose::LayoutFileName()));
  TFormCompose& second = Open();
  EXPECT_FALSE(second.Panel(PANEL_BROWSE)->isHidden());
  EXPECT_TRUE(second.Panel(PANEL_SCENE)->isHidden());
  EXPECT_FALSE(second.Panel(PANEL_SENDTO)->isHidden());
  EXPECT_TRUE(second.Panel(PANEL_OUTPUT)->isHidden());
}

TEST_F(ComposeWindow, TheStatusShowsTheDocumentAndItsModifiedFlag) {
  struct rCase {
    const char* file;
    bool modified;
    const char* caption;
    bool bold;
  } const cases[] = {
      {"/d/a.Screenshot", true, "[ */d/a.Screenshot ]", true},
      {"/d/a.Screenshot", false, "[ /d/a.Screenshot ]", false},
      {"", true, "[ *New Composition ]", true},
      {"", false, "[ New Composition ]", false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    gCaptureFileName = c.file;
    gCaptureModified = c.modified;
    // Showing keeps the flag and shows it, whatever the object count.
    TFormCompose& w = Open();
    EXPECT_EQ(gCaptureModified, c.modified);
    EXPECT_EQ(w.FileNameCaption(), c.caption);
    EXPECT_EQ(w.FileNameStatus()->font().bold(), c.bold);
    Close();
  }
  // While an opened composition is loaded, and unchanged without force, nothing is shown.
  TFormCompose& w = Open();
  gCaptureFileName = "/d/b.Screenshot";
  w.UpdateFileNameStatus(false);
  EXPECT_EQ(w.FileNameCaption(), "[ /d/b.Screenshot ]");
}

// The status shows a new composition's caption whole at the window's own size and at its
// smallest; a long path gives up its first folders, never the "*" or the name.
TEST_F(ComposeWindow, TheStatusFitsItsCaptionWithoutCuttingTheNameOrTheMark) {
  gCaptureModified = true;
  for (const QSize size : {QSize(), QSize(670, 550)}) {
    auto* made = new TFormCompose();
    window.reset(made);
    made->setAttribute(Qt::WA_DeleteOnClose, false);
    if (size.isValid()) made->resize(size);
    made->show();
    QApplication::processEvents();
    EXPECT_EQ(made->ShownFileCaption(), "[ *New Composition ]") << made->width();
    Close();
  }
  std::string path;
  while (path.size() < 180) path += "/folder" + std::to_string(path.size());
  path += "/my drawing.Screenshot";  // about 200 characters
  gCaptureFileName = path;
  TFormCompose& w = Open();
  w.resize(700, 600);
  QApplication::processEvents();
  const std::string shown = w.ShownFileCaption();
  EXPECT_EQ(shown.rfind("[ *...", 0), 0u) << shown;
  EXPECT_NE(shown.find("/my drawing.Screenshot ]"), std::string::npos) << shown;
  const QFontMetrics metrics = w.FileNameStatus()->fontMetrics();
  EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(shown)), w.FileNameStatus()->width());
  // At the window's least width the tabs give way: the name in brackets stays whole.
  w.resize(w.minimumSizeHint().width(), 600);
  QApplication::processEvents();
  const std::string least = w.ShownFileCaption();
  EXPECT_NE(least.find("/my drawing.Screenshot ]"), std::string::npos) << least;
  EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(least)), w.FileNameStatus()->width()) << least;
  EXPECT_EQ(w.FileNameStatus()->toolTip().toStdString(), "[ *" + path + " ]");
}

// The composition's file name in any script (its bytes UTF-8, as the file-name codec has
// them) shows its characters in the status and its tip.
TEST_F(ComposeWindow, TheStatusShowsAFileNameInAnyScript) {
  gCaptureModified = false;
  gCaptureFileName = "/d/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2.Screenshot";
  TFormCompose& w = Open();
  w.resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(w.FileNameStatus()->text(), QString::fromUtf8("[ /d/Заметка 漢.Screenshot ]"));
  EXPECT_EQ(w.FileNameStatus()->toolTip(), QString::fromUtf8("[ /d/Заметка 漢.Screenshot ]"));
  EXPECT_EQ(w.ShownFileCaption(), "[ " + gCaptureFileName + " ]");
}

// At its first size on a 1600 x 1000 screen every tool bar shows whole: none hides entries
// behind its extension (the offscreen screen is smaller: the window takes that size itself).
TEST_F(ComposeWindow, AtItsFirstSizeEveryToolBarShowsWhole) {
  auto* made = new TFormCompose();
  window.reset(made);
  made->setAttribute(Qt::WA_DeleteOnClose, false);
  made->resize(made->FirstSize(QSize(1600, 1000 - 40)));
  made->show();
  QApplication::processEvents();
  QToolBar* zoom = made->findChild<QToolBar*>("tbZoom");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(made->toolBarArea(zoom), Qt::TopToolBarArea);
  EXPECT_GT(zoom->geometry().top(), made->findChild<QToolBar*>("tbFile")->geometry().top()) << "on the second row";
  for (QToolBar* bar : made->findChildren<QToolBar*>()) {
    if (!bar->isVisible()) continue;
    SCOPED_TRACE(bar->objectName().toStdString());
    for (QWidget* extension : bar->findChildren<QWidget*>("qt_toolbar_ext_button"))
      EXPECT_FALSE(extension->isVisible()) << "entries hidden at " << made->width() << " px";
  }
}

// On a 1024 x 768 screen (a panel of 24 pixels at the top) the window opens within the
// screen with the zoom box, "-", "+", Fit and 1:1 on their bar, not behind its extension, and
// the scene panel's tabs show their captions whole.
TEST_F(ComposeWindow, AtItsFirstSizeOnASmallScreenTheZoomControlsAndTabsShowWhole) {
  auto* made = new TFormCompose();
  window.reset(made);
  made->setAttribute(Qt::WA_DeleteOnClose, false);
  const QSize available(1024, 768 - 24);
  made->resize(made->FirstSize(available));
  made->show();
  QApplication::processEvents();
  made->grab().save(qln_test::screenshot_path("composer_first_size_1024.png"));
  EXPECT_LE(made->frameGeometry().width(), available.width());
  EXPECT_LE(made->frameGeometry().height(), available.height());
  QToolBar* zoom = made->findChild<QToolBar*>("tbZoom");
  ASSERT_NE(zoom, nullptr);
  for (QWidget* extension : zoom->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(extension->isVisible()) << "zoom entries hidden at " << made->width() << " px";
  for (QAction* action : zoom->actions()) {
    QWidget* shown = zoom->widgetForAction(action);
    if (!action->isVisible() || action->isSeparator() || !shown) continue;
    EXPECT_TRUE(shown->isVisible()) << action->text().toStdString() << action->objectName().toStdString();
  }
  for (const char* name : {"Tabs1st", "Tabs2nd", "Tabs3rd"}) {
    auto* row = made->findChild<QTabBar*>(name);
    ASSERT_NE(row, nullptr) << name;
    for (int32_t i = 0; i < row->count(); ++i) {
      if (!row->isTabVisible(i)) continue;
      const QString caption = row->tabText(i);
      EXPECT_GE(row->tabRect(i).width(), row->fontMetrics().horizontalAdvance(caption))
          << name << " " << caption.toStdString() << " cut";
      EXPECT_LE(row->tabRect(i).right(), row->width()) << name << " " << caption.toStdString() << " beyond the row";
    }
  }
}

TEST_F(ComposeWindow, EscapeClearsTheSelectionFirstThenSwitchesTheTool) {
  rCapEntry* e = AddImage(40, 30);
  TFormCompose& w = Open();
  TCaptureControl* canvas = w.Canvas();
  canvas->SetMode(CM_EDIT);
  canvas->Select(e, nullptr);
  Press(canvas, Qt::Key_Escape);
  EXPECT_EQ(canvas->Selected(), nullptr);
  EXPECT_EQ(canvas->Mode(), CM_EDIT);
  const int32_t cycle[] = {CM_PAN, CM_EDIT, CM_PAN};
  for (int32_t want : cycle) {
    Press(canvas, Qt::Key_Escape);
    EXPECT_EQ(canvas->Mode(), want);
    EXPECT_TRUE(w.ToolsEntry(want == CM_EDIT ? 1 : 2)->down);
  }
  // In the output view pan and zoom take turns; Escape never closes the window.
  w.SetOutputView(true);
  for (int32_t want : {CM_ZOOM, CM_PAN}) {
    Press(canvas, Qt::Key_Escape);
    EXPECT_EQ(canvas->Mode(), want);
  }
  EXPECT_TRUE(w.isVisible());
}

TEST_F(ComposeWindow, ArrowsMoveTheSelectionOnlyWhileTheCanvasHasTheFocus) {
  // Two objects: the layout may move both, the distance between them is the selection's.
  rCapEntry* anchor = AddImage(40, 30);
  rCapEntry* e = AddImage(40, 30);
  e->offs_x = 100;
  TFormCompose& w = Open();
  TCaptureControl* canvas = w.Canvas();
  canvas->Select(e, nullptr);
  canvas->setFocus();
  QApplication::processEvents();
  if (!canvas->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  auto apart = [&] { return e->offs_x - anchor->offs_x; };
  const double start = apart();
  Press(canvas, Qt::Key_Left);
  EXPECT_EQ(apart(), start - 1);
  Press(canvas, Qt::Key_Right);
  Press(canvas, Qt::Key_Right);
  EXPECT_EQ(apart(), start + 1);
  // With a thumbnail pane focused the arrow is the pane's.
  w.FileThumbs()->setFocus();
  QApplication::processEvents();
  Press(w.FileThumbs(), Qt::Key_Left);
  EXPECT_EQ(apart(), start + 1);
}

TEST_F(ComposeWindow, EnterReachesOnlyASpinBox) {
  TFormCompose& w = Open();
  struct rTarget : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    void keyPressEvent(QKeyEvent*) override { ++presses; }
  };
  auto* line = new rTarget(w.Panel(PANEL_SCENE));
  auto* spin = new QSpinBox(w.Panel(PANEL_SCENE));
  spin->setValue(3);
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    line->setFocus();
    Press(line, key);
    EXPECT_EQ(line->presses, 0) << key;
    spin->setFocus();
    QApplication::processEvents();
    if (!spin->hasFocus()) continue;
    Press(spin, key);
    EXPECT_EQ(spin->value(), 3);
  }
  // Other keys pass unchanged.
  Press(line, Qt::Key_A);
  EXPECT_EQ(line->presses, 1);
}

TEST_F(ComposeWindow, ClosingNeitherAsksNorClearsAndTheNextWindowShowsTheWork) {
  AddImage(40, 30);
  gCaptureModified = true;
  Open();
  Close();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(gCaptureModified);
  EXPECT_EQ(gComposer, nullptr);
  {
    std::lock_guard hold(gCaptureLock);
    EXPECT_EQ(gCapture->CountImages(), 1);
  }
  TFormCompose& next = Open();
  EXPECT_EQ(gComposer, &next);
  EXPECT_EQ(next.FileNameCaption(), "[ *New Composition ]");
  EXPECT_TRUE(next.FileNameStatus()->font().bold());
  // What hiding wrote: the canvas size and the settings file.
  EXPECT_GT(gCaptureCommons->cap_cw, 0);
}

TEST_F(ComposeWindow, ACloseDuringADocumentJobWaitsForItsEnd) {
  TFormCompose& w = Open();
  auto job = std::make_unique<cCaptureJobMark>();
  w.close();
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(gComposer, &w);
  job.reset();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (w.isVisible() && std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(gComposer, nullptr);
}

// The program's buttons are pressed by the mouse only when they take the focus: one made
// without TabStop on a panel is dead to the user (a grey one takes the focus again once it
// can act).
TEST_F(ComposeWindow, EveryProgramButtonOnThePanelsTakesTheFocusTheMouseNeeds) {
  TFormCompose& w = Open();
  int32_t buttons = 0;
  for (QWidget* child : w.findChildren<QWidget*>()) {
    // The button has no meta-object of its own, so Qt's cast cannot find it.
    auto* button = dynamic_cast<TQLNButton*>(child);
    if (!button) continue;
    ++buttons;
    EXPECT_TRUE(button->TabStop()) << button->objectName().toStdString();
  }
  EXPECT_GE(buttons, 10);
}

TEST_F(ComposeWindow, TheWindowIsNeverSmallerThan670By550) {
  TFormCompose& w = Open();
  w.resize(300, 200);
  QApplication::processEvents();
  EXPECT_GE(w.width(), 670);
  EXPECT_GE(w.height(), 550);
  EXPECT_EQ(w.minimumSize(), QSize(670, 550));
}

// The backdrop is the canvas's fixed bottom layer: it covers the whole canvas once the
// window is shown and after each resize, larger or smaller.
TEST_F(ComposeWindow, TheBackdropCoversTheWholeCanvasWhenShownAndResized) {
  TFormCompose& w = Open();
  for (const QSize size : {QSize(), QSize(1400, 950), QSize(700, 560), QSize(1200, 620)}) {
    SCOPED_TRACE(size.isValid() ? std::to_string(size.width()) + " x " + std::to_string(size.height()) : "shown");
    if (size.isValid()) w.resize(size);
    QApplication::processEvents();
    TCaptureControl* canvas = w.Canvas();
    ASSERT_GT(canvas->width(), 300);
    const rCompositeLayer* backdrop = canvas->LayerAt(0);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->fixed);
    EXPECT_EQ(backdrop->x, 0);
    EXPECT_EQ(backdrop->y, 0);
    EXPECT_EQ(backdrop->width, canvas->width());
    EXPECT_EQ(backdrop->height, canvas->height());
  }
}

TEST_F(ComposeWindow, ASelectorShowsItsPanelWithItsNeighboursWidthAndStylesTheGroup) {
  TFormCompose& w = Open();
  w.resizeDocks({w.Panel(PANEL_SCENE)}, {310}, Qt::Horizontal);
  QApplication::processEvents();
  const int32_t scene_width = w.Panel(PANEL_SCENE)->width();
  w.Selector(PANEL_STYLES)->click();
  QApplication::processEvents();
  EXPECT_FALSE(w.Panel(PANEL_STYLES)->isHidden());
  for (eComposePanel panel : {PANEL_BROWSE, PANEL_SCENE, PANEL_INFO}) EXPECT_TRUE(w.Panel(panel)->isHidden()) << panel;
  EXPECT_EQ(w.Panel(PANEL_STYLES)->width(), scene_width);
  EXPECT_TRUE(w.Selector(PANEL_STYLES)->font().bold());
  EXPECT_FALSE(w.Selector(PANEL_SCENE)->font().bold());
  // The visible "Save As Image" chosen again keeps its width and hides "Send To".
  w.Panel(PANEL_SENDTO)->show();
  QApplication::processEvents();
  const int32_t output_width = w.Panel(PANEL_OUTPUT)->width();
  EXPECT_FALSE(w.Selector(PANEL_OUTPUT)->font().bold());
  w.Selector(PANEL_OUTPUT)->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.Panel(PANEL_SENDTO)->isHidden());
  EXPECT_EQ(w.Panel(PANEL_OUTPUT)->width(), output_width);
  EXPECT_TRUE(w.Selector(PANEL_OUTPUT)->font().bold());
  // The pages: with a left panel visible the tool page comes up in "Scene Editing".
  w.ShowToolPage();
  EXPECT_FALSE(w.Panel(PANEL_INFO)->isHidden());
  EXPECT_EQ(w.EditingTabs()->currentIndex(), 2);
  for (eComposePanel panel : {PANEL_BROWSE, PANEL_SCENE, PANEL_INFO, PANEL_STYLES}) w.Panel(panel)->hide();
  w.ShowImagePage();
  EXPECT_TRUE(w.Panel(PANEL_INFO)->isHidden());
}

TEST_F(ComposeWindow, TheMainTabsMoveTheCanvasBetweenTheirPanels) {
  TFormCompose& w = Open();
  // The canvas moves a moment after the click.
  auto parent_after_click = [&](int tab, const char* want) {
    w.MainTabs()->setCurrentIndex(tab);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (w.Canvas()->parentWidget()->objectName() != QLatin1String(want) && std::chrono::steady_clock::now() < end)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return w.Canvas()->parentWidget()->objectName().toStdString();
  };
  EXPECT_EQ(parent_after_click(1, "panelPreview"), "panelPreview");
  EXPECT_EQ(parent_after_click(0, "panelCompose"), "panelCompose");
  // Called directly, without the tab's event.
  w.ShowOutputTab(false);
  EXPECT_EQ(w.MainTabs()->currentIndex(), 1);
  EXPECT_EQ(w.Canvas()->parentWidget()->objectName().toStdString(), "panelPreview");
  w.ShowCompositionTab(false);
  EXPECT_EQ(w.MainTabs()->currentIndex(), 0);
  EXPECT_EQ(w.Canvas()->parentWidget()->objectName().toStdString(), "panelCompose");
}

TEST_F(ComposeWindow, TheCaptureKeyMenuSetsTheModeUnlessUpdating) {
  TFormCompose& w = Open();
  static const char* const names[8] = {"ckeyAWindow", "ckeyAObject", "ckeyATransp", "ckeyIWindow",
                                       "ckeyIObject", "ckeyITransp", "ckeyDCurr",   "ckeyDAll"};
  for (int32_t i = 0; i < 8; ++i) {
    w.Command(names[i])->trigger();
    EXPECT_EQ(gCaptureCommons->cap_what, i + 1);
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(w.Command(names[j])->isChecked(), i == j) << names[j];
  }
  w.SetUpdating(true);
  w.Command("ckeyAWindow")->trigger();
  w.SetUpdating(false);
  EXPECT_EQ(gCaptureCommons->cap_what, 8);
  // A value outside 1 to 8 changes no check.
  gCaptureCommons->cap_what = 12;
  w.SyncCaptureModeMenu();
  EXPECT_TRUE(w.Command("ckeyDAll")->isChecked());
}

TEST_F(ComposeWindow, NewAsksAboutUnsavedWorkAndClearsUnlessCancelled) {
  struct rCase {
    const char* name;
    int32_t answer;
    bool cleared;
  } const cases[] = {
      {"No: the work goes", DLG_RESULT_NO, true},
      {"Cancel: nothing changes", DLG_RESULT_CANCEL, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddImage(40, 30);
    gCaptureFileName = "/d/c.Screenshot";
    gCaptureModified = true;
    TFormCompose& w = Open();
    EXPECT_TRUE(w.Command("New1")->isEnabled());
    boxes.clear();
    answer = c.answer;
    w.Command("New1")->trigger();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(gCaptureFileName.empty(), c.cleared);
    EXPECT_EQ(gCaptureModified, !c.cleared);
    EXPECT_EQ(w.FileNameCaption(), c.cleared ? "[ New Composition ]" : "[ */d/c.Screenshot ]");
    EXPECT_EQ(w.Command("New1")->isEnabled(), !c.cleared);
    // The window goes first: its scenes' render threads take the lock.
    Close();
    std::lock_guard hold(gCaptureLock);
    EXPECT_EQ(gCapture->FirstEntry() == nullptr, c.cleared);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
}

TEST_F(ComposeWindow, NewImageCompositionAsksOnlyWhenThereIsWorkAndForgetsAnEmptyOnesName) {
  struct rCase {
    const char* name;
    bool objects;
    int32_t answer;
    size_t questions;
    bool forgotten;
  } const cases[] = {
      {"empty: the name goes without a question", false, DLG_RESULT_CANCEL, 0, true},
      {"work, dropped", true, DLG_RESULT_NO, 1, true},
      {"work, cancelled", true, DLG_RESULT_CANCEL, 1, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.objects) AddImage(40, 30);
    gCaptureFileName = "/d/c.Screenshot";
    gCaptureModified = true;
    TFormCompose& w = Open();
    boxes.clear();
    answer = c.answer;
    w.findChild<QToolButton*>("SpTBXItem16")->click();
    EXPECT_EQ(boxes.size(), c.questions);
    EXPECT_EQ(gCaptureFileName.empty(), c.forgotten);
    EXPECT_EQ(gCaptureModified, !c.forgotten);
    EXPECT_EQ(w.FileNameCaption(), c.forgotten ? "[ New Composition ]" : "[ */d/c.Screenshot ]");
    Close();
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
}

TEST_F(ComposeWindow, TheTrayCommandsAndStatesReachThroughTheirTables) {
  std::vector<std::string> ran;
  rComposerTrayCalls& tray = composer_tray_calls();
  tray.capture = [&](uint8_t request) { ran.push_back("capture " + std::to_string(request)); };
  tray.about = [&] { ran.push_back("about"); };
  tray.licence = [&] { ran.push_back("licence"); };
  tray.exit = [&] { ran.push_back("exit"); };
  AddImage(40, 30);  // something to output
  TFormCompose& w = Open();
  for (const char* name : {"captIWindow", "caprDesktops", "SpTBXItem9", "SpTBXItem10", "Exit1"}) w.Command(name)->trigger();
  EXPECT_EQ(ran, (std::vector<std::string>{"capture 4", "capture 8", "about", "licence", "exit"}));
  // Spelt as the tray's licence window, "Licence Agreement".
  EXPECT_EQ(w.Command("SpTBXItem10")->text().remove('&').toStdString(), "Licence Agreement");
  // Without the tray's "Start with Windows" the item stays disabled.
  EXPECT_FALSE(w.Command("StartwithWindows1")->isEnabled());
  // The output commands are bound.
  for (const char* name : {"OutputImage2", "CopytoClipboard2", "OutFolder1"}) EXPECT_TRUE(w.Command(name)->isEnabled()) << name;
  // "Send To All" only with a target to send to.
  struct rTargets {
    bool ftp, mail, twitter, enabled;
  } const targets[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
                       {false, false, true, true}, {true, true, true, true}};
  for (const rTargets& t : targets) {
    gCaptureCommons->df_ftpuse = t.ftp, gCaptureCommons->df_bymail = t.mail, gCaptureCommons->tw_sendto = t.twitter;
    w.UpdateSendToAll();
    EXPECT_EQ(w.Command("actSendAll")->isEnabled(), t.enabled) << t.ftp << t.mail << t.twitter;
  }
  // The tool menu's commands are bound.
  for (const char* name : {"menuCTProps", "menuCurrent", "menuShStar"}) {
    ASSERT_NE(w.Command(name), nullptr) << name;
    EXPECT_TRUE(w.Command(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(w.Command("SendToTwitter2")->isVisible());

  rCaptureCalls calls;
  compose_fill_calls(calls);
  EXPECT_TRUE(calls.composer_open());
  gCaptureCommons->cap_what = 2;
  calls.sync_capture_mode_menu();
  EXPECT_TRUE(w.Command("ckeyAObject")->isChecked());
  calls.sync_start_with_windows(true);
  EXPECT_TRUE(w.Command("StartwithWindows1")->isChecked());
  calls.help_updates_indicator(true);
  EXPECT_TRUE(w.HelpUpdatesShown());
  calls.set_document_name("/d/e.Screenshot");
  EXPECT_EQ(w.FileNameCaption(), "[ /d/e.Screenshot ]");
  // Hiding with the update button shown: the next window shows it again.
  Close();
  EXPECT_FALSE(calls.composer_open());
  EXPECT_TRUE(gHelpUpdatesPending);
  TFormCompose& next = Open();
  EXPECT_TRUE(next.HelpUpdatesShown());
  EXPECT_FALSE(gHelpUpdatesPending);
}

// "Start at Login" shows what the entry reads back after the tray's command: on when it
// could be written, off when it could not.
TEST_F(ComposeWindow, StartAtLoginShowsWhatReadsBack) {
  bool writable = true;
  composer_tray_calls().start_with_windows = [&] {
    gCaptureCommons->start_ww = !gCaptureCommons->start_ww && writable;
  };
  gCaptureCommons->start_ww = false;
  TFormCompose& w = Open();
  QAction* item = w.Command("StartwithWindows1");
  EXPECT_EQ(item->text().toStdString(), "Start at Login");
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(item->isCheckable());
  EXPECT_EQ(menu_action_image(item), cnMenuImageCheck) << "a mark either way";
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  writable = false;
  item->trigger();
  EXPECT_FALSE(item->isChecked()) << "the entry could not be written";
}

// The designer's command and tile are offered exactly when the build has the designer.
TEST_F(ComposeWindow, TheToolsDesignerIsOfferedOnlyWhenBuilt) {
  TFormCompose& w = Open();
  EXPECT_EQ(w.Command("ToolsEditor1")->isEnabled(), tools_designer_built());
  if (gStartTiles.toolsDesigner) EXPECT_EQ(gStartTiles.toolsDesigner->disabled, !tools_designer_built());
}

TEST_F(ComposeWindow, ShowLastSavedImageOpensAnExistingLastImageOnly) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "the file exists" : "the file is gone");
    gLastImageFile = (dir.path() / "last.png").string();
    if (exists) std::ofstream(gLastImageFile) << "png";
    std::vector<std::string> opened;
    const tLinkOpener before = link_opener_set([&](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    TFormCompose& w = Open();
    EXPECT_EQ(w.Command("ShowLastOutput1")->isEnabled(), exists);
    w.Command("ShowLastOutput1")->trigger();
    EXPECT_EQ(opened.size(), exists ? 1u : 0u);
    link_opener_set(before);
    Close();
  }
  gLastImageFile.clear();
}

TEST_F(ComposeWindow, ZoomButtonsAndTheTrackBarSetTheZoomAndTheLayerSize) {
  AddImage(200, 150);
  TFormCompose& w = Open();
  TCaptureControl* canvas = w.Canvas();
  auto* track = w.findChild<QSlider*>("TrackZoom1");
  ASSERT_NE(track, nullptr);
  auto click = [&](const char* name) { w.findChild<QToolButton*>(name)->click(); };
  click("ZoomFit_OLD");
  EXPECT_EQ(canvas->Zoom(), 100);
  struct rStep {
    const char* button;
    int32_t zoom;
  } const steps[] = {{"ZoomPlus_OLD", 140}, {"ZoomPlus_OLD", 180}, {"ZoomMinus_OLD", 140},
                     {"ZoomMinus_OLD", 100}, {"ZoomMinus_OLD", 60}, {"ZoomMinus_OLD", 55}};
  for (const rStep& step : steps) {
    click(step.button);
    EXPECT_EQ(canvas->Zoom(), step.zoom) << step.button;
    EXPECT_EQ(track->value(), step.zoom) << step.button;
  }
  track->setValue(300);
  EXPECT_EQ(canvas->Zoom(), 300);
  EXPECT_EQ(canvas->GetLayerWidth(w.Scene()), canvas->width() * 3);
  EXPECT_EQ(canvas->GetLayerHeight(w.Scene()), canvas->height() * 3);
  EXPECT_TRUE(w.IsZoomOver150());
}

TEST(ComposeWarnings, TheZoomTextsGroupTheirNumbers) {
  EXPECT_EQ(zoom_request_too_large_text(1234567),
            "You are requesting to zoom to a 1,234,567 %.~(p) This program can zoom up to a maximum of 900,000 %.~(p)"
            "~<ct=green>Please, select a smaller rectangle to zoom in.~>");
  EXPECT_NE(zoom_large_warning_text().find("exceed 40,000 %."), std::string::npos);
  EXPECT_NE(zoom_large_warning_text().find("up to a 900,000 %, "), std::string::npos);
}

}  // namespace
