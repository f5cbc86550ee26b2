// TFormCompose: the key preview, the panel selectors, the main tabs, the pages of the
// scene editing panel and the "Reopen" list.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_rules.h"
#include "composer/panels/com_browse_panel.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"

// ---- the key preview ----

bool TFormCompose::eventFilter(QObject* watched, QEvent* event) {
  // Only refreshes the caption for the new width; the event still goes on to the base class below.
  if (watched == mFileName && event->type() == QEvent::Resize) ShowFileCaption();
  if (event->type() == QEvent::KeyPress) {
    // The watched object need not be a widget; the cast then gives null and the key is passed on.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys aimed at this window's own controls (a menu or dialog has its own keys).
    if (widget && widget->window() == this && isActiveWindow() && PreviewKey(static_cast<QKeyEvent*>(event)))
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Returns true when the key is used up, so that the focused control never sees it, and false to
// let it through. Enter is settled first, before key_route is asked about the other keys.
bool TFormCompose::PreviewKey(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter presses a focused button and otherwise never closes or activates anything but
    // applies a spin box's value or the browse panel's path.
    QWidget* focus = QApplication::focusWidget();
    if (dialog_button_return(focus, event)) return true;
    // Let through, because the spin box needs the key itself to apply its value.
    if (qobject_cast<QAbstractSpinBox*>(focus)) return false;
    // The path box can have the focus itself or through a direct child, so both are tested. With
    // no browse panel or no focused widget, Enter is swallowed.
    return !(mBrowse && focus && (focus == mBrowse->PathBox() || focus->parentWidget() == mBrowse->PathBox()));
  }
  const bool canvas_focused = mCanvas && mCanvas->hasFocus();
  const rKeyRoute route = key_route(key, event->modifiers() & Qt::KeypadModifier, canvas_focused);
  switch (route.action) {
    case KEY_ESCAPE:
      Escape();
      return true;
    case KEY_CANVAS:
      // Turns a lowercase letter into Qt's key code: 'c' is 99, less 97 for 'a' plus 65 for Key_A
      // gives 67, which is Key_C.
      if (mCanvas) mCanvas->CanvasKeyDown(route.code - 'a' + Qt::Key_A);
      return true;
    case KEY_PANE: {
      TThumbControl* pane = nullptr;
      if (FileThumbs() && FileThumbs()->hasFocus()) pane = FileThumbs();
      else if (mLibThumbs && mLibThumbs->hasFocus()) pane = mLibThumbs;
      // Neither thumbnail pane has the focus, so the key belongs to whichever control does.
      if (!pane) return false;
      pane->KeyDown(route.code);
      return true;
    }
    case KEY_SWALLOW:
      return true;
    case KEY_HELP:
    case KEY_SAVE_IMAGE:
    case KEY_SEND_ALL: {
      // Indexed by the distance from KEY_HELP, so the three actions must keep consecutive values
      // in this order: KEY_SAVE_IMAGE gives index 1, "OutputImage2".
      static constexpr const char* cnNames[3] = {"menuHelp", "OutputImage2", "actSendAll"};
      QAction* action = Command(cnNames[route.action - KEY_HELP]);
      // A disabled or absent command does nothing, yet the key still counts as handled and does
      // not reach the focused control.
      if (action && action->isEnabled()) action->trigger();
      return true;
    }
    default:
      return false;
  }
}

void TFormCompose::Escape() {
  // Works in two stages: the first press only drops a selection, and a press with nothing selected
  // moves on to the next mode.
  if (!mCanvas) return;
  if (mCanvas->Selected() || mCanvas->SelectedPointer()) {
    canvas_clear_selection(mCanvas, this);
    if (mEditScene) mEditScene->Invalidate(true, 0, 0);
    return;
  }
  const int32_t mode = escape_next_mode(mCanvas->Mode(), mOutputView);
  UseCanvasMode(mode);
  PressModeEntry(mode);
}

// ---- the selectors ----

void TFormCompose::SelectPanel(eComposePanel panel) {
  // The panels form two groups, left and output, and choosing one hides the others of its own
  // group only. The comparison and the loops rely on each group being a consecutive run in
  // eComposePanel.
  const bool left = panel <= PANEL_STYLES;
  const eComposePanel first = left ? PANEL_BROWSE : PANEL_OUTPUT;
  const eComposePanel last = left ? PANEL_STYLES : PANEL_SENDTO;
  // Measured before anything is shown or hidden, since either changes the widths of the docks.
  std::vector<rSelectorPanel> group;
  for (int32_t i = first; i <= last; ++i) {
    QDockWidget* dock = mPanels[size_t(i)];
    group.push_back({.visible = !dock->isHidden(), .dock = int32_t(dockWidgetArea(dock)), .width = dock->width()});
  }
  const int32_t width = selector_width(group, size_t(panel - first));
  QDockWidget* dock = mPanels[panel];
  if (dock->isHidden()) {
    if (width > 0) resizeDocks({dock}, {width}, Qt::Horizontal);
    dock->show();
  }
  for (int32_t i = first; i <= last; ++i)
    if (i != panel) mPanels[size_t(i)]->hide();
  // Showing this dock and hiding its neighbours lays the window out again, so the width asked for
  // earlier may not have held.
  if (width > 0 && dock->width() != width) resizeDocks({dock}, {width}, Qt::Horizontal);
  StyleSelectors(first, last);
}

void TFormCompose::StyleLeftSelectors() { StyleSelectors(PANEL_BROWSE, PANEL_STYLES); }
void TFormCompose::StyleOutputSelectors() { StyleSelectors(PANEL_OUTPUT, PANEL_SENDTO); }

// Marks a selector only when its panel is the single one showing in the group. With two panels
// open, visible is 2 and no selector is marked.
void TFormCompose::StyleSelectors(eComposePanel first, eComposePanel last) {
  int32_t visible = 0;
  for (int32_t i = first; i <= last; ++i)
    if (!mPanels[size_t(i)]->isHidden()) ++visible;
  for (int32_t i = first; i <= last; ++i) {
    QToolButton* selector = mSelectors[size_t(i)];
    if (!selector) continue;
    const bool marked = visible == 1 && !mPanels[size_t(i)]->isHidden();
    QFont font = selector->font();
    font.setBold(marked);
    selector->setFont(font);
    QPalette palette = selector->palette();
    palette.setColor(QPalette::ButtonText, marked ? QColor(0, 0, 255) : QColor(0, 0, 0));
    selector->setPalette(palette);
  }
}

// ---- the main tabs ----

void TFormCompose::ShowTab(int32_t tab) {
  // The canvas moves once the tab's click has been handled. The view follows the tab: the
  // composition leaves the output view, the output is rendered and shown.
  QTimer::singleShot(50, this, [this, tab] {
    // Runs 50 ms after the click, so mOutputView is read as it is by then. Leaving the output view
    // through RefreshScene ends in ShowCompositionTab by way of ShowComposition.
    if (tab == 0) {
      if (mOutputView)
        RefreshScene();
      else
        ShowCompositionTab(false);
    } else if (!mOutputView) {
      // Renders the output and, if that succeeds, enters the output view, which sets mOutputView
      // and shows the output tab.
      ZoomOutClick(true);
      // No output to show: the composition stays, and its tab with it.
      if (!mOutputView) ShowCompositionTab(false);
    } else {
      ShowOutputTab(false);
    }
    if (mCanvas) mCanvas->InvalidateLayers();
  });
}

void TFormCompose::ShowCompositionTab(bool refit) {
  if (mShowingTab) return;
  // The composition's tab shows the composition: the output view is left first (which
  // shows this tab again).
  if (mOutputView) {
    // Must run before mShowingTab is set: it leads back into this method through SetOutputView and
    // ShowComposition, and that inner call would return at once. SetOutputView clears mOutputView
    // first, so the inner call does not come this way again.
    RefreshScene();
    if (refit) ZoomFit();
    return;
  }
  // Keeps a tab change made below from starting a second switch before this one is done.
  mShowingTab = true;
  {
    const bool was = mUpdating;
    mUpdating = true;
    mTabs->setCurrentIndex(0);
    mUpdating = was;
  }
  mSheets->setCurrentWidget(mPanelCompose);
  // Both sheets share one canvas, which moves to the sheet being shown. Qt hides a widget when its
  // parent changes, hence the show().
  if (mCanvas && mCanvas->parentWidget() != mPanelCompose) {
    mPanelCompose->layout()->addWidget(mCanvas);
    mCanvas->show();
  }
  if (mCanvas) mCanvas->setFocus();
  if (refit) ZoomFit();
  mShowingTab = false;
}

// Switches the tab, the sheet and the canvas's place but does not enter the output view:
// EnterOutputView sets mOutputView before it calls this.
void TFormCompose::ShowOutputTab(bool refit) {
  if (mShowingTab) return;
  mShowingTab = true;
  {
    const bool was = mUpdating;
    mUpdating = true;
    mTabs->setCurrentIndex(1);
    mUpdating = was;
  }
  mSheets->setCurrentWidget(mPanelPreview);
  if (mCanvas && mCanvas->parentWidget() != mPanelPreview) {
    mPanelPreview->layout()->addWidget(mCanvas);
    mCanvas->show();
  }
  if (mCanvas) mCanvas->setFocus();
  if (refit) ZoomFit();
  mShowingTab = false;
}

int32_t TFormCompose::OutputTab() const { return mTabs->currentIndex(); }

// ---- the pages of the left panels ----

void TFormCompose::ShowEditingTab(int32_t page) {
  // With all the left panels hidden, nothing is opened. If another one is showing, SelectPanel
  // replaces it with the editing panel before the page is turned.
  bool any = false;
  for (int32_t i = PANEL_BROWSE; i <= PANEL_STYLES; ++i) any = any || !mPanels[size_t(i)]->isHidden();
  if (!any) return;
  if (mPanels[PANEL_INFO]->isHidden()) SelectPanel(PANEL_INFO);
  mEditingTabs->setCurrentIndex(page);
}

// The page numbers are 0 for the image, 1 for the object and 2 for the tool; they must match the
// order of pages in mEditingTabs.
void TFormCompose::ShowToolPage() { ShowEditingTab(2); }
void TFormCompose::ShowImagePage() { ShowEditingTab(0); }
void TFormCompose::ShowObjectPage() { ShowEditingTab(1); }
void TFormCompose::ShowEditingPage(bool image) { ShowEditingTab(image ? 0 : 1); }

void TFormCompose::ShowSceneQuickSet() {
  bool any = false;
  for (int32_t i = PANEL_BROWSE; i <= PANEL_STYLES; ++i) any = any || !mPanels[size_t(i)]->isHidden();
  if (!any) return;
  // Same rule as in ShowEditingTab: an open left panel may be replaced, but a closed group is not
  // reopened.
  if (mPanels[PANEL_SCENE]->isHidden()) SelectPanel(PANEL_SCENE);
  mSceneTabs->setCurrentIndex(0);
}

// ---- "Reopen" ----

void TFormCompose::FillReopenMenu() {
  mReopenMenu->clear();
  for (const std::string& file : reopen_list()) {
    // The name is decoded for display only. The handler keeps its own copy of the original bytes,
    // so the file opened does not depend on the decoding.
    QAction* item = mReopenMenu->addAction(QFile::decodeName(QByteArray::fromStdString(file)));
    connect(item, &QAction::triggered, this, [this, file] {
      if (!mUpdating) OpenRecent(file);
    });
  }
  mReopenMenu->setEnabled(!reopen_list().empty());
}

void TFormCompose::ReopenChanged() { FillReopenMenu(); }

void TFormCompose::OpenRecent(const std::string& file) {
  // A true result stops here, before the view or the open composition is touched.
  if (confirm_save_changes(this, "the Open Composition")) return;
  // Leaves the output view first, so the new file is opened with the composition showing.
  ShowCompositionTab(false);
  OpenCompositionFile(*this, file);
}
