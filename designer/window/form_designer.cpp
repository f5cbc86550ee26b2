// TFormDesigner: creation, showing, closing, hiding and destruction; the settings and the
// layout file; the close request of our other programs; the start page's tiles; the timers.
#include "designer/window/form_designer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHideEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_start_entries.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_browse.h"
#include "designer/window/com_designer_startup.h"
#include "library/model/com_image_commands.h"
#include "library/model/com_window_rules.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace {

// The client area the window is designed for; a stored placement replaces it at show.
constexpr int cnDesignWidth = 953;
constexpr int cnDesignHeight = 743;

}  // namespace

TFormDesigner::TFormDesigner() { FormCreate(); }

TFormDesigner::~TFormDesigner() {
  qApp->removeEventFilter(this);
  // The base destructor hides and frees the controls: none of their signals may reach this
  // window's handlers any more.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  if (mReopenDelay) mReopenDelay->Cancel();
  if (mZoomFitDelay) mZoomFitDelay->Cancel();
  if (mImportDelay) mImportDelay->Cancel();
  CloseImportNote();
  // A window destroyed while shown keeps its layout and hides here: the base class's hide
  // would not reach us.
  if (mShownOnce) {
    SaveLayout();
    mShownOnce = false;
    FormHide();
  }
  BindStartTiles(false);
  mRequests.reset();
  // The controls go before their scenes.
  delete mLibThumbs;
  mLibThumbs = nullptr;
  delete mBrowse;
  mBrowse = nullptr;
  mFileThumbs = nullptr;
  mLibThumbScene.reset();
  delete mCanvas;
  mCanvas = nullptr;
  mEditScene.reset();
  mDesignScene.reset();
  mCanvasScene.reset();
}

void TFormDesigner::FormCreate() {
  mUpdating = true;
  setObjectName("FormDesigner");
  gAppTitle = "Pictavon Tools Designer " + std::string(cnDesignerVersion);
  QApplication::setApplicationDisplayName(qstring_from_text(gAppTitle));
  setWindowTitle(qstring_from_text(gAppTitle));
  setMinimumSize(cnDesignerMinWidth, cnDesignerMinHeight);
  // A pane dropped docks where the pointer was let go (no gap opening while it moves).
  setDockOptions(QMainWindow::AllowTabbedDocks);

  // The pictures of the menus, tool bars and headings by command id.
  RegisterMenuImages();
  mMenuDraw = std::make_unique<cCustomDraw>(mMenuImages.get());
  BuildCentral();
  BuildMenus();
  BuildToolBars();
  BuildPanes();
  BuildStatusBar();
  BuildPopups();
  BuildTreeMenus();
  BindTree();
  BindTreeCommands();
  BuildLibraryPane();
  BindBrowseTools();
  BindStartTiles(true);
  BindDocumentCommands();
  {
    std::lock_guard hold(mEditContext.lock);
    mEditContext.Reset();
  }

  // The settings: a file that cannot be read leaves the defaults and empty lists.
  if (gAppCommons) load_app_commons(&mReopen, &mLibraries);
  FillReopenMenu();
  if (gAppCommons) {
    rAppCommons& commons = *gAppCommons;
    if (mLibThumbs) mLibThumbs->SetThumbSize(thumb_class_size(commons.thkn_vlib, commons.thsz_vlib));
    if (mFileThumbs) mFileThumbs->SetThumbSize(thumb_class_size(commons.thkn_brow, commons.thsz_brow));
    // -1: the height the form gives the panel.
    const int32_t stored[PANEL_HEIGHT_COUNT] = {commons.item_h, commons.libr_h, commons.file_h};
    for (int32_t i = 0; i < PANEL_HEIGHT_COUNT; ++i)
      if (stored[i] != -1) mPanelHeights[size_t(i)] = stored[i];
  }
  RestoreSkins();
  FillSkinMenu();

  mFileName.clear();
  mRevertName.clear();
  mDocument.Replace(nullptr);
  mModified = false;
  UpdateRevertItems();
  ShowBrowseFolder();

  // The render threads' indicator.
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
  mRenderingTimer = new QTimer(this);
  mRenderingTimer->setObjectName("Timer1");
  mRenderingTimer->setInterval(100);
  connect(mRenderingTimer, &QTimer::timeout, this, [this] { RenderingTimerTick(); });
  mRenderingTimer->start();
  mFirstRun = new QTimer(this);
  mFirstRun->setObjectName("timer1stRun");
  mFirstRun->setSingleShot(true);
  mFirstRun->setInterval(500);
  connect(mFirstRun, &QTimer::timeout, this, [this] { FirstRunTick(); });
  // The overlay's delayed redraw runs only while it counts.
  mRefresh = new QTimer(this);
  mRefresh->setObjectName("timer1stDoRefresh");
  mRefresh->setInterval(50);
  connect(mRefresh, &QTimer::timeout, this, [this] { RefreshTick(); });

#ifndef QT_NO_SESSIONMANAGER
  // The session's end asks the close question; a cancel keeps the session.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (mCloseConfirmed) return;
    if (ConfirmDiscard("Exit application")) {
      manager.cancel();
      return;
    }
    mCloseConfirmed = true;
  });
#endif

  resize(cnDesignWidth, cnDesignHeight);
  // The panes take their designed width once the window has its size.
  resizeDocks({mPanelBrowse, mPanelEditor}, {290, 290}, Qt::Horizontal);
  InitialZoom();
  qApp->installEventFilter(this);
  mUpdating = false;
}

// ---- the start page's tiles ----

void TFormDesigner::BindStartTiles(bool bind) {
  struct rTileAction {
    rStartTile* tile;
    std::function<void()> action;
  };
  const rTileAction actions[] = {
      {gDesignerStartTiles.newCallout, [this] { NewCalloutToolClick(); }},
      {gDesignerStartTiles.newTypeTool, [this] { ShowNewTypeToolMenu(); }},
      {gDesignerStartTiles.newMagnifier, [this] { NewMagnifierToolClick(); }},
      {gDesignerStartTiles.open, [this] {
         QAction* open = Command("actionOpen");
         if (open && open->isEnabled()) open->trigger();
       }},
  };
  for (const rTileAction& row : actions) {
    if (!row.tile) continue;
    delete row.tile->onClick;
    row.tile->onClick = nullptr;
    if (bind) row.tile->onClick = new tNotifyEvent([action = row.action](cBase*) { action(); });
  }
}

// ---- showing, hiding, closing ----

void TFormDesigner::setVisible(bool visible) {
  // The placement goes to the window manager with the window's first map: a move after it
  // lands where the frame it adds is not yet counted.
  if (visible && !isVisible() && gAppCommons) gAppCommons->form_main.ApplyTo(this, false);
  QMainWindow::setVisible(visible);
}

void TFormDesigner::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || mShownOnce) return;
  mShownOnce = true;
  FormShow();
  // The keyboard starts on the canvas tools (the canvas takes it once it is there).
  window_keyboard_on_show(this, mToolsBar);
  OrderFloatingPanes();
}

void TFormDesigner::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (event->spontaneous() || !mShownOnce) return;
  mShownOnce = false;
  FormHide();
}

void TFormDesigner::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The layout while the panes still show: a floating pane hides with the window.
  SaveLayout();
  QMainWindow::closeEvent(event);
  if (mEndProgramOnClose && event->isAccepted()) QCoreApplication::quit();
}

void TFormDesigner::FormShow() {
  mCloseConfirmed = false;
  mRenderingInfo->clear();
  LoadLayout();
  // A floating pane restored before this window mapped would stay below it.
  QTimer::singleShot(0, this, [this] {
    for (QDockWidget* pane : {mPanelBrowse, mPanelEditor})
      if (pane->isFloating() && pane->isVisible()) pane->raise();
  });
  ApplySkinColors(false);
  SelectEditTool(false);
  mUpdating = true;
  SyncConfigurationMenu();
  ShowCanvasPattern();
  mUpdating = false;
  UpdateDocumentState(false);
  UpdatePanelSwitch();
  HideElementTree();
  ApplyPanelHeights();
  if (mFirstShowDone) return;
  mFirstShowDone = true;
  if (!CanvasSizeStored()) InitialZoom();
  ZoomFit();
  const rAppCommons* commons = gAppCommons;
  if (commons && commons->lastf_ro && commons->lastf_is) {
    mReopenDelay = TDelayed::Create(1000, [this](cBase*) { ReopenLastAndStart(); }, &mReopenDelay);
    return;
  }
  ShowBrowsePanel();
  StartFirstRun();
}

void TFormDesigner::ReopenLastAndStart() {
  if (!mReopen.empty()) ReopenDocument(mReopen.front());
  StartFirstRun();
}

void TFormDesigner::StartFirstRun() { mFirstRun->start(); }

void TFormDesigner::FirstRunTick() {
  if (gAppCommons && gAppCommons->sshow_hc) ShowHelpCentre();
}

void TFormDesigner::FormHide() {
  if (!gAppCommons) return;
  rAppCommons& commons = *gAppCommons;
  commons.form_main.CaptureFrom(this);
  commons.drw_cw = mPanel1->width();
  commons.drw_ch = mPanel1->height();
  TakePanelHeights();
  commons.item_h = mPanelHeights[PANEL_ITEM];
  commons.libr_h = mPanelHeights[PANEL_LIBRARY];
  commons.file_h = mPanelHeights[PANEL_FILES];
  SaveSettings();
}

bool TFormDesigner::FormCloseQuery() {
  if (!mCloseConfirmed) {
    if (ConfirmDiscard("Exit application")) return false;
    mCloseConfirmed = true;
  }
  // A failed save keeps the old file; the window closes all the same.
  SaveSettings();
  return true;
}

bool TFormDesigner::SaveSettings() {
  try {
    if (!save_app_commons(&mReopen, &mLibraries)) return false;
  } catch (...) {
    return false;
  }
  ++mSettingsWrites;
  return true;
}

// ---- the close request ----

bool TFormDesigner::ListenForRequests(std::string_view folder) {
  mRequests = std::make_unique<cInstanceMessages>();
  return mRequests->Listen(folder, cnDesignerInstanceName, [this](uint32_t message) {
    if (message != cnDesignerCloseMessage) return;
    // After the receipt has gone: the close question may take its time.
    QTimer::singleShot(0, this, [this] { CloseRequest(); });
  });
}

void TFormDesigner::CloseRequest() { close(); }

// ---- the layout file ----

std::string TFormDesigner::LayoutFileName() { return data_folder() + cnDesignerLayoutFile; }

void TFormDesigner::SaveLayout() {
  const QByteArray state = saveState(cnDesignerLayoutVersion);
  window_layout_write(LayoutFileName(), std::string_view(state.constData(), size_t(state.size())));
}

void TFormDesigner::LoadLayout() {
  std::string state;
  if (!window_layout_read(LayoutFileName(), state)) return;
  // A state Qt cannot read leaves the designed layout.
  restoreState(QByteArray(state.data(), qsizetype(state.size())), cnDesignerLayoutVersion);
}

// ---- timers ----

void TFormDesigner::RenderingTimerTick() {
  // Read without a lock: a stale count only delays the indicator by one tick.
  if (!rendering_indicator_changed(gRenderingBusy.load(std::memory_order_relaxed), gRenderingShown)) return;
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
}

void TFormDesigner::RequestOverlayRefresh() {
  mOverlay.Start();
  if (!mRefresh->isActive()) mRefresh->start();
}

void TFormDesigner::RefreshTick() {
  if (mOverlay.Tick()) RedrawOverlay();
  if (!mOverlay.Active()) mRefresh->stop();
}
