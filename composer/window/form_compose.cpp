// TFormCompose: creation of the menus, bars, panels, pop-ups and the canvas; showing,
// hiding, closing and destruction; the file-name status and the new composition.
#include "composer/window/form_compose.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_main_startup.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/canvas/com_tool_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_rules.h"
#include "composer/model/com_capture.h"
#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_option_windows.h"
#include "composer/options/com_scene_resize.h"
#include "composer/panels/com_browse_panel.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_start_entries.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/system/zef_platform_file.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"

// Builds the image composer's main window and runs its life from construction to destruction. The
// constructor calls the builders in a fixed order, because later ones look up actions and menus
// that earlier ones created by object name, and it then settles the first view. FormShow and
// FormHide carry settings, placement and pending notices between one window and the next through
// globals such as gCaptureCommons and gComposer. The composition itself lives in gCapture, read
// under gCaptureLock; the update methods derive command states, the modified flag and the
// file-name status from it. Handlers test mUpdating, so that filling a control from code does not
// start a command.
TFormCompose* gComposer = nullptr;

// One shared set of callbacks into the rest of the program, created at the first call. The click
// handlers read it afresh when they run, but the enabled state of their items is taken while the
// window is being built. The callbacks must therefore be filled in before a TFormCompose is
// constructed, or those items stay disabled.
rComposerTrayCalls& composer_tray_calls() {
  static rComposerTrayCalls calls;
  return calls;
}

namespace {

QString qtext(const char* text) { return qstring_from_text(text); }

// The gradient of the own tool bars (and the zoom label's, the other way round).
constexpr uint32_t cnBarEdge = 0xFFFCFDFEu;    // RGB(252, 253, 254)
constexpr uint32_t cnBarMiddle = 0xFFD3DAEDu;  // RGB(211, 218, 237)

// The id is the number that callers hand to AddCommand as its image, not a position in the table.
// Save1 passes 15, for instance, and gets menu_save1.png.
struct rMenuImageRow {
  int32_t id;
  const char* file;
};
// The ids have gaps (21 is followed by 51), so a new picture needs an unused id and may stand in
// any row.
constexpr rMenuImageRow cnComposeMenuImages[] = {
    {0, "..\\menu_checked.png"},    {1, "..\\menu_objtop2.png"},     {2, "..\\menu_objbott2.png"},
    {3, "..\\menu_objup2.png"},     {4, "..\\menu_objdn2.png"},      {5, "..\\menu_reset2.png"},
    {6, "..\\menu_reset.png"},      {7, "..\\menu_clear.png"},       {8, "..\\menu_hotkeys.png"},
    {9, "..\\menu_color.png"},      {10, "..\\tool_set_annot.png"},  {11, "..\\tool_set_text.png"},
    {12, "..\\tool_set_shape.png"}, {13, "..\\tool_set_line.png"},   {14, "..\\tool_set_shadow.png"},
    {15, "..\\menu_save1.png"},     {16, "..\\tool_set_magn.png"},   {17, "..\\head_color.png"},
    {18, "..\\menu_help2.png"},     {19, "..\\edit_crop.png"},       {20, "..\\menu_reset_sel.png"},
    {21, "..\\com_gradient.png"},   {51, "..\\tool_anno.png"},       {52, "..\\tool_text.png"},
    {53, "..\\tool_shape.png"},     {54, "..\\tool_line.png"},       {55, "..\\tool_magn.png"},
    {91, "..\\tool_predef.png"},    {92, "..\\tool_profile.png"},    {101, "..\\shape_rect.png"},
    {102, "..\\shape_rrect.png"},   {103, "..\\shape_circle.png"},   {104, "..\\shape_ellipse.png"},
    {105, "..\\shape_polygon.png"}, {106, "..\\shape_star.png"},     {201, "..\\shape_rect_red.png"},
    {202, "..\\shape_rrect_red.png"}, {203, "..\\shape_circle_red.png"}, {204, "..\\shape_ellipse_red.png"},
    {205, "..\\shape_polygon_red.png"}, {206, "..\\shape_star_red.png"}, {111, "..\\color_border.png"},
    {112, "..\\color_fill.png"},    {113, "..\\color_text.png"},     {114, "..\\color_shadow.png"},
    {121, "..\\capt_dall.png"},     {122, "..\\capt_dcurr.png"},     {123, "..\\capt_object.png"},
    {124, "..\\capt_transp.png"},   {125, "..\\capt_window.png"},    {303, "..\\edit_opendir.png"},
    {304, "..\\edit_tree.png"},     {305, "..\\btn_toolsedit.png"},  {306, "..\\btn_oncapt.png"},
};

// The annotation tools bar: hint, image and canvas mode of slots 1 to 11.
struct rModeEntry {
  const char* hint;
  const char* image;
  int32_t mode;
};
// The position sets the slot: row 0 becomes slot 1 and row 10 slot 11. A new row also needs the
// loop bound, the icon_bar_size argument and mToolEntries in BuildOwnBars to grow with it.
constexpr rModeEntry cnModeEntries[11] = {
    {"Edit Tool", "..\\tool_arrow.png", CM_EDIT},
    {"Pan Tool", "..\\tool_pan.png", CM_PAN},
    {"Zoom Tool", "..\\tool_zoom.png", CM_ZOOM},
    {"Add Image Tool", "..\\tool_image.png", CM_ADD_IMAGE},
    {"Line Tool", "..\\tool_line.png", CM_LINE},
    {"Ellipse Tool", "..\\tool_ellipse.png", CM_ELLIPSE},
    {"Rectangle Tool", "..\\tool_rectangle.png", CM_RECTANGLE},
    {"Shape Tool", "..\\tool_shape.png", CM_SHAPE},
    {"Text Tool", "..\\tool_text.png", CM_TEXT},
    {"Callout Tool", "..\\tool_anno.png", CM_CALLOUT},
    {"Magnifier Effect Tool", "..\\tool_magn.png", CM_MAGNIFIER},
};

// Serves two tables, and key means something different in each: for cnEditEntries it is passed to
// AddEntry as the group, for cnEditAlternatives it is the key under which AddAlternative files the
// picture.
struct rImageEntry {
  const char* hint;
  const char* image;
  int32_t key;
};
constexpr rImageEntry cnEditEntries[4] = {
    {"Default Image Shadow Properties", "..\\edit_shadow.png", 1},
    {"Edit Perspective 3D or Transformations on Selected Object", "..\\edit_persp.png", 2},
    {"Lock or Unlock Selected Object", "..\\edit_unlock.png", 4},
    {"Crop Image", "..\\edit_crop.png", 4},
};
constexpr rImageEntry cnEditAlternatives[8] = {
    {"Selected Image Shadow Properties", "..\\tool_set_shadow.png", 100},
    {"Edit Perspective 3D or Transformations on Selected Object", "..\\edit_transf.png", 101},
    {"Lock or Unlock Selected Object", "..\\edit_lock.png", 102},
    {"Selected Shape Properties", "..\\tool_set_shape.png", 1},
    {"Selected Text Properties", "..\\tool_set_text.png", 2},
    {"Selected Arrow Cloud Properties", "..\\tool_set_annot.png", 3},
    {"Selected Line Properties", "..\\tool_set_line.png", 4},
    {"Selected Magnifier Effect Properties", "..\\tool_set_magn.png", 5},
};

struct rCaptureEntry {
  const char* hint;
  const char* image;
  uint8_t request;
};
// Row 0 becomes slot 1 of the capture bar. The slot number is also passed as the group, so each of
// these entries has a group of its own.
constexpr rCaptureEntry cnCaptureEntries[5] = {
    {"Capture Window", "..\\capt_window.png", CAPTURE_REQUEST_IWINDOW},
    {"Capture Window or Object", "..\\capt_object.png", CAPTURE_REQUEST_IOBJECT},
    {"Capture Transparent Window with Shadow", "..\\capt_transp.png", CAPTURE_REQUEST_ITRANSP},
    {"Capture Desktop on Current Monitor (by Mouse Cursor)", "..\\capt_dcurr.png", CAPTURE_REQUEST_MONITOR},
    {"Capture Desktop on All Monitors", "..\\capt_dall.png", CAPTURE_REQUEST_ALL},
};

// The capture-key items: system name and caption by cap_what.
constexpr const char* cnKeyNames[8] = {"ckeyAWindow", "ckeyAObject", "ckeyATransp", "ckeyIWindow",
                                       "ckeyIObject", "ckeyITransp", "ckeyDCurr",   "ckeyDAll"};
// Index i belongs to cap_what i + 1, as in cnKeyNames: cap_what 7 is index 6, "ckeyDCurr", with
// the caption for the current monitor. Captions repeat between indexes 0 to 2 and 3 to 5, because
// the section headings in the menu tell active from interactive capture.
constexpr const char* cnKeyItemCaptions[8] = {
    "Window", "Window or Object (by Mouse Cursor)", "Transparent Window with Shadow",
    "Window", "Window or Object", "Transparent Window with Shadow",
    "Current Monitor (by Mouse Cursor)", "All Monitors",
};

// name and caption go to the dock, selector and selector_caption to the button above the canvas.
// Qt files a dock's saved place under its object name, so changing name makes a stored layout miss
// that panel.
struct rPanelRow {
  const char* name;
  const char* caption;
  const char* selector;
  const char* selector_caption;
};
// The rows follow the order of eComposePanel, since the loop index is cast to that type and used
// for mPanels and mSelectors as well. BuildPanels puts rows up to PANEL_STYLES on the left and the
// others on the right.
constexpr rPanelRow cnPanels[PANEL_COUNT] = {
    {"PanelBrowse", "Browse Compositions", "selectBrowse", " Browse  "},
    {"PanelScene", "Scene Rendering Options", "selectRendering", " Scene  "},
    {"PanelInfo", "Scene Editing", "selectNumeric", " Editing  "},
    {"PanelStyles", "Annotation Tools Library ", "selectStyles", " Tools Library  "},
    {"PanelOutput", "Save As Image", "selectOutput", "Save As Image  "},
    {"PanelSendTo", "Send To", "selectSendTo", " Send To  "},
};

// Loads the picture and lends it to the bar. Only when the bar returns an entry does this function
// give up ownership; if it returns null, the picture is freed here and the caller gets null, so
// callers test the result before changing the entry.
rToolbarEntry* add_bar_entry(TQLNToolbar* bar, const char* hint, int32_t slot, const char* image, int32_t group,
                             tToolbarHandler click) {
  std::unique_ptr<cImage> picture = image_load_file(image);
  rToolbarEntry* entry = bar->AddEntry(hint, slot, picture.get(), true, std::move(click), group, false);
  if (entry) (void)picture.release();
  return entry;
}

// A bar of 24-pixel icons at spacing 5 and row gap 3 that draws each at its own size on
// whole pixels: columns 26 pixels wide with the icon centred, and room above and below for
// the spacing and the row gap. A bar any smaller shrinks every icon, and blurs it.
QSize icon_bar_size(int32_t icons) { return QSize(5 + icons * (26 + 5), 5 + 24 + 3); }

}  // namespace

// ---- creation ----

TFormCompose::TFormCompose(QWidget* parent) : QMainWindow(parent) {
  // Raised before a control exists. The builders below set values and add items, which can send
  // signals, and the handlers connected here test this flag and do nothing while it is set.
  mUpdating = true;
  mLoading = false;
  // Closing the window deletes it, so nothing kept in its members outlives a close. What the next
  // window needs has to go to the settings, the layout file or a global in FormHide or the
  // destructor.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("FormCompose");
  setWindowTitle(qstring_from_text(std::string(gAppTitle.empty() ? "Quellon-Pictavon" : gAppTitle) + title_suffix()));
  setMinimumSize(cnComposeMinWidth, cnComposeMinHeight);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  // The drawing helper gets a plain pointer to the image list, so the list is made first. Both
  // must exist before BuildMenus, where AddCommand hands mMenuDraw on for each item with a
  // picture.
  mMenuImages = std::make_unique<cMenuImages>();
  for (const rMenuImageRow& row : cnComposeMenuImages) mMenuImages->Add(row.id, row.file, 0);
  mMenuDraw = std::make_unique<cCustomDraw>(mMenuImages.get());
  mWebColors = std::make_unique<cPoolWebSafe>();
  mPresetSizes = std::make_unique<cPredSz>();
  resize_fill_presets(*mPresetSizes);
  // The option windows work on a reference to the settings, so without settings the pointer stays
  // null. The menu handlers that open them test for this.
  if (gCaptureCommons) {
    mOptionWindows = std::make_unique<cSceneOptionWindows>(rSceneEdit{*gCaptureCommons, *this});
  }

  relayout_placed_tools();
  // The order matters. BuildCentral makes the sheet that BuildCanvas fills; BuildMenus creates the
  // actions that BuildToolBars places and the empty Toolbars and Panels menus that the bar and
  // panel builders append to; SettleInitialView needs the canvas, its scenes and the zoom slider.
  BuildCentral();
  BuildCanvas();
  BuildMenus();
  BuildToolBars();
  BuildOwnBars();
  BuildPanels();
  BuildObjectPages();
  PlaceSceneDimensions();
  BuildStatusBar();
  BuildPopups();
  BuildImageCommands();
  BindOutputCommands();
  BindStartTiles(true);
  SettleInitialView();

  mSavedAutoFit = gCaptureCommons && gCaptureCommons->auto_fit;
  mOutputView = false;
  FillReopenMenu();
  mBrowse->Start();
  if (mCanvas) mCanvas->setFocus();
  // The filter sees events of the whole application, so it is installed once the controls stand,
  // and the destructor removes it as its first step.
  qApp->installEventFilter(this);
  // The size a first start opens at (a saved placement replaces it when shown): room for the
  // panels at their designed widths beside the canvas, within the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  resize(FirstSize(screen ? screen->availableGeometry().size() : QSize(cnComposeWidth, cnComposeHeight)));
  // The docks take their designed widths only once the window has its size: the scene panel
  // and the "Save As Image" pages (232 px) without a sideways scroll bar.
  resizeDocks({mPanels[PANEL_SCENE], mPanels[PANEL_OUTPUT]}, {270, 256}, Qt::Horizontal);
  mUpdating = false;
}

// Works out the first size and, as a side effect, decides whether the zoom bar gets a row of its
// own. With tools 900, zoom 300 and file 500 pixels wide on a screen of 1100, 900 + 300 + 16
// exceeds 1100, so the zoom bar moves down and the row needs 900 + 8. On a screen of 1920 it stays
// beside the tools and the row needs 1208.
QSize TFormCompose::FirstSize(QSize available) {
  QSize size(cnComposeWidth, cnComposeHeight);
  // Wide enough for each row of tool bars whole, in the fonts in use; a frame of a few
  // pixels stands around the window.
  constexpr int32_t cnFrameRoom = 8;
  int32_t tools = 0;
  // The bars may be missing, in which case they count as zero width.
  for (QToolBar* bar : {mAnnotationBar, mEditFunctionsBar, mCaptureNowBar})
    if (bar) tools += bar->sizeHint().width();
  const int32_t zoom = mZoomBar ? mZoomBar->sizeHint().width() : 0;
  const int32_t file = mFileBar ? mFileBar->sizeHint().width() : 0;
  const bool own_row = tools + zoom + 2 * cnFrameRoom > available.width();
  // The break is touched only when its present state differs from the wanted one, so calling this
  // again does not pile up breaks before the zoom bar.
  if (mZoomBar && own_row != toolBarBreak(mZoomBar)) {
    if (own_row) {
      insertToolBarBreak(mZoomBar);
    } else {
      removeToolBarBreak(mZoomBar);
    }
  }
  const int32_t row = std::max(file, own_row ? std::max(tools, zoom) : tools + zoom) + cnFrameRoom;
  // The screen limit is applied after the widening, so a row too wide for the screen is cut to the
  // available width less the frame room.
  size.setWidth(std::min(std::max(size.width(), row), available.width() - cnFrameRoom));
  // A tenth of the screen's height stays free; its width goes to the panels' tabs and the
  // tool bars where the screen is narrow.
  size.setHeight(std::min(size.height(), available.height() * 9 / 10));
  // The window's minimum is applied last and so wins even over a screen that is smaller than it.
  return size.expandedTo(minimumSize());
}

// Takes the window apart in the reverse sense of the builders: first it cuts the ways by which
// others can call in, then it stores the layout while bars and docks still stand, and then it
// deletes the views before the scenes they show. Moving a step up or down can leave a pointer to
// something already gone.
TFormCompose::~TFormCompose() {
  qApp->removeEventFilter(this);
  // The base destructor hides the docks and frees the controls: none of their signals may
  // reach this window's handlers any more.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  // FormHide has usually cleared this already. The comparison keeps the entry of another window
  // that has been shown since.
  if (gComposer == this) gComposer = nullptr;
  // The start tiles are global and their callbacks hold this window's pointer, so they must be
  // emptied before the window goes.
  BindStartTiles(false);
  SaveLayout();
  // The canvas goes before its scenes: its layers and tools refer to them.
  delete mToolView;
  mToolView = nullptr;
  mToolScene.reset();
  // The thumbnail control goes before its scene, the same order as for the canvas below.
  delete mLibThumbs;
  mLibThumbScene.reset();
  delete mBrowse;
  mBrowse = nullptr;
  // Deleting a child widget here takes it off its parent's list, so the base destructor does not
  // delete it a second time.
  delete mCanvas;
  mCanvas = nullptr;
  mCheckerScene.reset();
  mCaptureScene.reset();
  mEditScene.reset();
}

// Looks through all descendants by object name and returns null for an unknown name. Most callers
// use the result unchecked, so a renamed command must be renamed in each of these look-ups too.
QAction* TFormCompose::Command(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// Creates the action on the first use of a name and reuses it afterwards. On reuse the caption and
// handler passed in are ignored, while the picture and the menu still apply, so one action can
// stand in several menus. The action belongs to the window, not to the menu, and a negative image
// means no picture.
QAction* TFormCompose::AddCommand(QMenu* menu, const char* name, const char* caption, std::function<void()> handler,
                                  int32_t image) {
  QAction* action = findChild<QAction*>(QString::fromLatin1(name));
  if (!action) {
    action = new QAction(qtext(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // The flag is tested when the action fires, not when it is connected. With an empty handler
    // nothing is connected at all.
    if (handler) connect(action, &QAction::triggered, this, [this, handler] {
        if (!mUpdating) handler();
      });
  }
  if (image >= 0) menu_action_picture(action, mMenuDraw.get(), image);
  if (menu) menu->addAction(action);
  return action;
}

// Adds an entry without a handler and greyed out. Some of these are switched on later:
// UpdateOutputCommands, for instance, enables OutputImage2 or CopytoClipboard2 by name. Called for
// a name that already exists, it disables that shared action everywhere it is shown.
QAction* TFormCompose::AddDisabled(QMenu* menu, const char* name, const char* caption, int32_t image) {
  QAction* action = AddCommand(menu, name, caption, nullptr, image);
  action->setEnabled(false);
  return action;
}

void TFormCompose::BuildMenus() {
  QMenuBar* bar = menuBar();
  // The bar's mnemonics: the captions themselves stay as the program names them.
  auto menu = [&](const char* caption, const char* name) {
    // The menus appear on the bar in the order they are added, which is why BuildCaptureMenus is
    // called between the File and the Configuration menu.
    QMenu* m = bar->addMenu(qtext(caption));
    m->setObjectName(name);
    menu_popup_track(m);
    return m;
  };
  BuildFileMenu(menu("&File", "menuFile"));
  BuildCaptureMenus();
  BuildConfigurationMenu(menu("&Configuration", "menuConfiguration"));
  BuildHelpMenu(menu("&Help", "menuHelpMain"));
  // Runs after the last menu has been added, so that it meets the complete bar.
  menu_bar_keys(bar);
}

void TFormCompose::BuildFileMenu(QMenu* menu) {
  QAction* added = AddCommand(menu, "New1", "New", [this] { NewComposition(); });
  added->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // UpdateNewCommand enables and disables the actions in this list together, depending on whether
  // the composition is empty.
  mNewCommands.push_back(added);
  AddCommand(menu, "Open1", "Open", [this] { Open1Click(*this); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  AddCommand(menu, "Save1", "Save", [this] { SaveComposition(this); }, 15)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AddCommand(menu, "SaveAs1", "Save As ...", [this] { SaveCompositionAs(this); });
  mReopenMenu = menu->addMenu(qtext("Reopen"));
  mReopenMenu->setObjectName("menuReopen");
  menu->addSeparator();
  AddDisabled(menu, "OutputImage2", "Save As Image")->setShortcut(QKeySequence(Qt::Key_F2));
  // Starts disabled, although it has a handler; UpdateShowLastSaved enables it once the last saved
  // file is known and exists.
  AddCommand(menu, "ShowLastOutput1", "Show Last Saved Image", [this] { ShowLastSavedImage(); })->setEnabled(false);
  AddDisabled(menu, "OutFolder1", "Show Save As Image Folder", 303);
  menu->addSeparator();
  AddDisabled(menu, "CopytoClipboard2", "Copy to Clipboard");
  AddDisabled(menu, "SendbyEmail2", "Send by Email");
  AddDisabled(menu, "UploadtoFTP2", "Send to FTP");
  AddDisabled(menu, "SendToTwitter2", "Send to Twitter\tCtrl+T")->setVisible(false);
  // Qt shows the part of a caption after the tab as a short cut beside the item, but registers
  // nothing for it. The F3 here is text only.
  AddDisabled(menu, "actSendAll", "Send To All\tF3");
  // The Twitter short cut lives on an action of the window, outside the menu.
  QAction* twitter = AddDisabled(nullptr, "actSendTwitter", "Send To Twitter");
  twitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  addAction(twitter);
  menu->addSeparator();
  // Shown disabled while the build has no designer to start.
  AddCommand(menu, "ToolsEditor1", "Pictavon Tools Designer", [this] { ToolsEditor(); }, 305)
      ->setEnabled(tools_designer_built());
  menu->addSeparator();
  AddCommand(menu, "Close1", "Close", [this] { close(); })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  QAction* exit = AddCommand(menu, "Exit1", "Exit Pictavon", [] {
    if (composer_tray_calls().exit) composer_tray_calls().exit();
  });
  // Without an exit callback the item stays visible but disabled.
  exit->setEnabled(bool(composer_tray_calls().exit));
}

void TFormCompose::BuildCaptureMenus() {
  QMenuBar* bar = menuBar();
  const rComposerTrayCalls& tray = composer_tray_calls();
  // The returned closure holds only the request number and looks the callback up at the click, so
  // replacing the callback later is honoured.
  auto capture = [](uint8_t request) {
    return [request] {
      if (composer_tray_calls().capture) composer_tray_calls().capture(request);
    };
  };
  // Adding a ready-made menu to a menu bar does not pass ownership, so the window is given as
  // parent and frees it.
  QMenu* now = new QMenu(qtext("Capture &Now"), this);
  now->setObjectName("menuCaptureNow");
  menu_popup_track(now);
  bar->addMenu(now);
  now->addSection(qtext("Interactive Capture of"));
  AddCommand(now, "captIWindow", "Window", capture(CAPTURE_REQUEST_IWINDOW), 125);
  AddCommand(now, "captIObject", "Window or Object", capture(CAPTURE_REQUEST_IOBJECT), 123);
  AddCommand(now, "captITransp", "Transparent Window with Shadow", capture(CAPTURE_REQUEST_ITRANSP), 124);
  AddDisabled(now, "captITrNoSh", "Transparent Window without Shadow")->setVisible(false);
  now->addSection(qtext("Capture Desktop on"));
  AddCommand(now, "captCDesktop", "Current Monitor (by Mouse Cursor)", capture(CAPTURE_REQUEST_MONITOR), 122);
  AddCommand(now, "caprDesktops", "All Monitors", capture(CAPTURE_REQUEST_ALL), 121);
  for (const char* name : {"captIWindow", "captIObject", "captITransp", "captCDesktop", "caprDesktops"})
    Command(name)->setEnabled(bool(tray.capture));

  QMenu* keys = new QMenu(qtext("Capture &Key"), this);
  keys->setObjectName("menuCaptureKey");
  menu_popup_track(keys);
  bar->addMenu(keys);
  // The eight items fall into three sections that begin at 0, 3 and 6. The capture type is the
  // index plus one: item 3, "ckeyIWindow", stores 4 in cap_what.
  for (int32_t i = 0; i < 8; ++i) {
    if (i == 0) keys->addSection(qtext("Capture of Active"));
    if (i == 3) keys->addSection(qtext("Interactive Capture of"));
    if (i == 6) keys->addSection(qtext("Capture Desktop on"));
    const uint8_t what = uint8_t(i + 1);
    QAction* item = AddCommand(keys, cnKeyNames[i], cnKeyItemCaptions[i], [this, what] { CaptureKeyClick(what); },
                               cnMenuImageCheck);
    // The items are checkable without an action group, so a click merely toggles the one clicked.
    // SyncCaptureModeMenu then restores a single mark, also when the user clicks the item that was
    // already marked.
    item->setCheckable(true);
    mCaptureKeys[size_t(i)] = item;
    if (i == 2 || i == 5) AddDisabled(keys, i == 2 ? "ckeyATrNoSh" : "ckeyITrNoSh", "Transparent Window without Shadow")->setVisible(false);
  }
  keys->addSeparator();
  QAction* delay = AddDisabled(keys, "ckeyUseDelay", "Use Capture Key Delay");
  delay->setCheckable(true);
  auto* spin_action = new QWidgetAction(keys);
  spin_action->setObjectName("ckeyDelay");
  // Made without a parent because the widget action takes ownership when the box becomes its
  // default widget.
  auto* spin = new QSpinBox();
  spin->setPrefix(qtext("Delay "));
  spin->setEnabled(false);
  spin_action->setDefaultWidget(spin);
  keys->addAction(spin_action);
  keys->addSeparator();
  QAction* settings = AddCommand(keys, "ckeySettings", "Capture Key Settings", [] {
    if (composer_tray_calls().key_options) composer_tray_calls().key_options();
  }, 8);
  settings->setEnabled(bool(tray.key_options));
}

// Also creates the Toolbars and Panels menus, still empty. BuildToolBars, BuildOwnBars and
// BuildPanels find them by object name and add the show and hide actions, so these names must stay
// as they are and this must run before them.
void TFormCompose::BuildConfigurationMenu(QMenu* menu) {
  QMenu* bars = menu->addMenu(qtext("Toolbars"));
  bars->setObjectName("menuToolbars");
  QMenu* panels = menu->addMenu(qtext("Panels"));
  panels->setObjectName("menuPanels");
  menu->addSeparator();
  AddCommand(menu, "OnCaptSett", "On Capture Settings", [this] { OnCaptSettClick(); }, 306);
  // The name differs from the "ckeySettings" of the capture menu; with the same name AddCommand
  // would hand back that action instead of making one.
  QAction* key_settings = AddCommand(menu, "ckeySettings2", "Capture Key Settings", [] {
    if (composer_tray_calls().key_options) composer_tray_calls().key_options();
  }, 8);
  key_settings->setEnabled(bool(composer_tray_calls().key_options));
  QAction* instructions = AddCommand(menu, "OnCapInstrIM1", "Show Instructions", [this] { ShowInstructionsClick(); });
  instructions->setCheckable(true);
  // Setting a mark from code sends toggled, not triggered, so ShowInstructionsClick does not run
  // here.
  instructions->setChecked(gCaptureCommons && gCaptureCommons->instr_im);
  menu->addSeparator();
  AddDisabled(menu, "FTPSettings1", "FTP Settings");
  AddDisabled(menu, "Emailsettings1", "Email Settings");
  AddDisabled(menu, "SMTPServerSettings1", "SMTP Server Settings");
  AddDisabled(menu, "TwitterAccSettings", "Twitter Account Settings")->setVisible(false);
  menu->addSeparator();
  QMenu* scene = menu->addMenu(qtext("Scene Option Windows"));
  scene->setObjectName("menuSceneOptions");
  for (eOptionWindow kind : cSceneOptionWindows::Kinds()) {
    QAction* item = scene->addAction(qtext(option_window_heading(kind)));
    item->setObjectName(QString("optionWindow%1").arg(int(kind)));
    // These items do not pass through AddCommand, so the handler tests mUpdating itself, and the
    // pointer too, because no option windows exist without settings.
    connect(item, &QAction::triggered, this, [this, kind] {
      if (mOptionWindows && !mUpdating) mOptionWindows->Open(kind, mPanels[PANEL_SCENE]);
    });
  }
  menu->addSeparator();
  QMenu* start = menu->addMenu(qtext("After application start"));
  AddDisabled(start, "CheckforUpdate1", "Check for Updates");
  AddDisabled(start, "ShowImageComposer1", "Show Image Composer");
  AddDisabled(start, "ShowHelpCentre1", "Show Help Centre");
  QAction* windows = AddCommand(menu, "StartwithWindows1", "Start at Login", [this] {
    if (composer_tray_calls().start_with_windows) composer_tray_calls().start_with_windows();
    // The mark shows what reads back, also when the entry could not be written.
    if (gCaptureCommons) SetStartWithWindows(gCaptureCommons->start_ww);
  }, cnMenuImageCheck);
  windows->setCheckable(true);
  windows->setChecked(gCaptureCommons && gCaptureCommons->start_ww);
  windows->setEnabled(bool(composer_tray_calls().start_with_windows));
}

void TFormCompose::BuildHelpMenu(QMenu* menu) {
  // The doubled ampersand shows as a single one; a lone ampersand would mark a mnemonic.
  AddDisabled(menu, "menuHelp", "Help, Samples && Support Centre", 18)->setShortcut(QKeySequence(Qt::Key_F1));
  menu->addSeparator();
  AddCommand(menu, "SpTBXItem9", "About", [] {
    if (composer_tray_calls().about) composer_tray_calls().about();
  })->setEnabled(bool(composer_tray_calls().about));
  AddCommand(menu, "SpTBXItem10", "Licence Agreement", [] {
    if (composer_tray_calls().licence) composer_tray_calls().licence();
  })->setEnabled(bool(composer_tray_calls().licence));
  menu->addSeparator();
  AddDisabled(menu, "CheckforUpdateNow1", "Check for Update of Software Now");
}

void TFormCompose::BuildToolBars() {
  mFileBar = addToolBar(qtext("File Toolbar"));
  mFileBar->setObjectName("tbFile");
  // The bar shows the very actions of the File menu, so enabling, disabling or triggering one acts
  // in both places.
  for (const char* name : {"New1", "Open1", "Save1"}) mFileBar->addAction(Command(name));
  mFileBar->addSeparator();
  for (const char* name : {"CopytoClipboard2", "SendbyEmail2", "UploadtoFTP2", "actSendAll", "ShowLastOutput1",
                           "OutFolder1", "OutputImage2"})
    mFileBar->addAction(Command(name));

  mZoomBar = addToolBar(qtext("Rendering Zoom"));
  mZoomBar->setObjectName("tbZoom");
  mZoomBar->addWidget(new QLabel(qtext("Zoom ")));
  mTrackZoom = new QSlider(Qt::Horizontal);
  mTrackZoom->setObjectName("TrackZoom1");
  mTrackZoom->setRange(20, 2000);
  // The value is set before the signal is connected, so the starting position does not call
  // TrackZoomChange.
  mTrackZoom->setValue(100);
  mTrackZoom->setFixedWidth(120);
  connect(mTrackZoom, &QSlider::valueChanged, this, [this](int value) { TrackZoomChange(value); });
  mZoomBar->addWidget(mTrackZoom);
  mZoomLabel = new QLabel(qtext("Fit"));
  mZoomLabel->setObjectName("QLNLabel6");
  mZoomLabel->setMinimumWidth(60);
  mZoomLabel->setAlignment(Qt::AlignCenter);
  mZoomLabel->setFrameShape(QFrame::Box);
  mZoomBar->addWidget(mZoomLabel);
  // Makes one button of the zoom bar. With a handler, clicks pass through the mUpdating test;
  // without one, the button is disabled instead.
  auto button = [&](const char* name, const char* caption, std::function<void()> click) {
    auto* b = new QToolButton();
    b->setObjectName(name);
    b->setText(qtext(caption));
    b->setAutoRaise(true);
    if (click) {
      connect(b, &QToolButton::clicked, this, [this, click] {
        if (!mUpdating) click();
      });
    } else {
      b->setEnabled(false);
    }
    mZoomBar->addWidget(b);
    return b;
  };
  button("ZoomMinus_OLD", "-", [this] { ZoomStep(false); });
  button("ZoomPlus_OLD", "+", [this] { ZoomStep(true); });
  mZoomFit = button("ZoomFit_OLD", "Fit", [this] { ZoomFit(); });
  mZoom11 = button("Zoom11_OLD", "1:1", [this] { ZoomActualSize(); });
  mZoomOut = button("ZoomOut_OLD", "Out", [this] { ZoomOutClick(true); });

  QMenu* bars = findChild<QMenu*>("menuToolbars");
  for (QToolBar* bar : {mFileBar, mZoomBar}) bars->addAction(bar->toggleViewAction());
}

void TFormCompose::BuildOwnBars() {
  // Wraps a self-drawn bar in a normal Qt tool bar: the holder gives docking, the view action and
  // a place in the saved layout, the inner bar draws the entries. Spacing 5 goes with a row gap of
  // 3, and spacing 8 with 8. Both pointers are returned because the holder is measured and moved
  // while the inner bar receives the entries.
  auto own_bar = [this](const char* title, const char* name, int32_t spacing) {
    QToolBar* holder = addToolBar(qtext(title));
    holder->setObjectName(name);
    auto* bar = new TQLNToolbar(nullptr, spacing, spacing == 8 ? 8 : 3);
    bar->SetGradientColors(true, cnBarEdge, cnBarMiddle, false);
    holder->addWidget(bar);
    findChild<QMenu*>("menuToolbars")->addAction(holder->toggleViewAction());
    return std::make_pair(holder, bar);
  };
  // Ends the first row, so the self-drawn bars start on a second one.
  addToolBarBreak();
  auto [tools_holder, tools] = own_bar("Annotation Tools", "tbAnnotation", 5);
  mAnnotationBar = tools_holder;
  mToolsBar = tools;
  mToolsBar->setObjectName("PanelTools");
  for (int32_t slot = 1; slot <= 11; ++slot) {
    const rModeEntry& row = cnModeEntries[slot - 1];
    const int32_t mode = row.mode;
    // All eleven tools share group 1. Their handler leaves the pressed state alone, unlike those
    // of the edit and capture bars, which release their entry at once.
    mToolEntries[size_t(slot - 1)] = add_bar_entry(mToolsBar, row.hint, slot, row.image, 1, [this, mode](rToolbarEntry*) {
      if (!mUpdating) UseCanvasMode(mode);
    });
  }
  // For eleven icons this gives 5 + 11 * 31 = 346 by 32 pixels.
  mToolsBar->setFixedSize(icon_bar_size(11));

  auto [edit_holder, edit] = own_bar("Edit Functions", "tbEdit", 5);
  mEditFunctionsBar = edit_holder;
  mEditBar = edit;
  mEditBar->setObjectName("PanelEdits");
  for (int32_t slot = 1; slot <= 4; ++slot) {
    const rImageEntry& row = cnEditEntries[slot - 1];
    // The object properties, perspective, lock and crop; each releases its entry first.
    mEditEntries[size_t(slot - 1)] = add_bar_entry(mEditBar, row.hint, slot, row.image, row.key, [this, slot](rToolbarEntry* e) {
      mEditBar->SetEntryDown(e, false);
      EditBarClick(slot);
    });
    // Only slot 1 starts enabled. An entry that could not be added is null and is skipped.
    if (mEditEntries[size_t(slot - 1)]) mEditBar->SetEntryEnabled(mEditEntries[size_t(slot - 1)], slot == 1);
  }
  // These pictures are not slots of their own; they are filed under their key. Ownership goes to
  // the bar with the call, without the check on the result that add_bar_entry makes.
  for (const rImageEntry& row : cnEditAlternatives) {
    std::unique_ptr<cImage> picture = image_load_file(row.image);
    mEditBar->AddAlternative(row.hint, picture.release(), true, row.key);
  }
  mEditBar->setFixedSize(icon_bar_size(4));

  auto [capture_holder, capture] = own_bar("Capture Now", "tbCapture", 8);
  mCaptureNowBar = capture_holder;
  mCaptureBar = capture;
  mCaptureBar->setObjectName("PanelCapture");
  for (int32_t slot = 1; slot <= 5; ++slot) {
    const rCaptureEntry& row = cnCaptureEntries[slot - 1];
    const uint8_t request = row.request;
    rToolbarEntry* entry = add_bar_entry(mCaptureBar, row.hint, slot, row.image, slot, [this, request](rToolbarEntry* e) {
      mCaptureBar->SetEntryDown(e, false);
      if (!mUpdating && composer_tray_calls().capture) composer_tray_calls().capture(request);
    });
    // Greyed out when no capture callback is set at building time; the click handler tests again,
    // since the callback may have changed since.
    if (entry && !composer_tray_calls().capture) mCaptureBar->SetEntryEnabled(entry, false);
  }
  mCaptureBar->setFixedSize(5 * 34 + 16, 30);
  // At first start the zoom bar closes the second row: beside the file bar it overflowed the
  // first one at the window's first size. A layout the user saved is restored over this.
  addToolBar(Qt::TopToolBarArea, mZoomBar);
}

// Stacks three rows: the panel selectors, the tab row with the file-name status, and the sheets
// that share the remaining height. The canvas is not created here, only the sheet it goes into.
void TFormCompose::BuildCentral() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(2);
  // The selectors of the left panels and, at the right, of the output panels.
  auto* selectors = new QHBoxLayout();
  selectors->setSpacing(2);
  for (int32_t i = 0; i < PANEL_COUNT; ++i) {
    // The stretch in front of the first output panel pushes its selector and the following one to
    // the right edge. It relies on the output panels coming last in the panel order.
    if (i == PANEL_OUTPUT) selectors->addStretch(1);
    auto* selector = new QToolButton(central);
    selector->setObjectName(cnPanels[i].selector);
    selector->setText(qtext(cnPanels[i].selector_caption));
    selector->setAutoRaise(true);
    const auto panel = eComposePanel(i);
    connect(selector, &QToolButton::clicked, this, [this, panel] {
      if (!mUpdating) SelectPanel(panel);
    });
    mSelectors[size_t(i)] = selector;
    selectors->addWidget(selector);
  }
  column->addLayout(selectors);
  // The tab row: the two tabs, the new-composition button and the file-name status.
  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  mTabs = new QTabBar(central);
  mTabs->setObjectName("tabsMain");
  mTabs->addTab(qtext("Image Composition"));
  mTabs->addTab(qtext("Final Output Image"));
  mTabs->setDrawBase(false);
  mTabs->setExpanding(false);
  // Short of room the tab captions give way (the output tab's size part first), not the
  // file-name status beside them.
  mTabs->setElideMode(Qt::ElideRight);
  mTabs->setUsesScrollButtons(false);
  // The shown tab's caption bold, the other regular. The bar's own font is the bold one:
  // captions are shortened by its measure, so a bold one is never wider than its tab.
  QFont tabs_font = mTabs->font();
  tabs_font.setBold(true);
  mTabs->setFont(tabs_font);
  mTabs->setStyleSheet("QTabBar::tab:!selected { font-weight: normal; }");
  // Connected after the tabs were added, because adding the first tab already changes the current
  // index. mShowingTab stops a change that the program itself is making from calling ShowTab
  // again.
  connect(mTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (mUpdating || mShowingTab) return;
    ShowTab(index);
  });
  row->addWidget(mTabs);
  auto* new_button = new QToolButton(central);
  new_button->setObjectName("SpTBXItem16");
  new_button->setText(qtext("+"));
  new_button->setToolTip(qtext("New Image Composition"));
  new_button->setAutoRaise(true);
  connect(new_button, &QToolButton::clicked, this, [this] {
    if (!mUpdating) NewImageComposition();
  });
  row->addWidget(new_button);
  mFileName = new QLabel(central);
  mFileName->setObjectName("sbarFileName");
  mFileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for the whole caption of a new composition in bold, at any window size.
  QFont bold = mFileName->font();
  bold.setBold(true);
  mFileName->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(qtext("[ *New Composition ]")) + 8);
  // With the width ignored, the label's text no longer asks for space: it takes what the row
  // leaves over, down to its minimum width. Otherwise a long path would force the window wider.
  mFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(mFileName, 1);
  column->addLayout(row);
  mSheets = new QStackedWidget(central);
  mPanelCompose = new QWidget(mSheets);
  mPanelCompose->setObjectName("panelCompose");
  mPanelPreview = new QWidget(mSheets);
  mPanelPreview->setObjectName("panelPreview");
  // Each sheet gets a layout without margins. BuildCanvas depends on it, as it adds the canvas
  // through the layout of mPanelCompose.
  for (QWidget* sheet : {mPanelCompose, mPanelPreview}) {
    auto* fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    mSheets->addWidget(sheet);
  }
  column->addWidget(mSheets, 1);
  setCentralWidget(central);
}

// Returns the text as it stands in the label, so possibly with the first folders cut off. The
// uncut caption is in mFileCaption.
std::string TFormCompose::ShownFileCaption() const { return file_name_from_qstring(mFileName->text()); }

// Fits the caption twice: once to the label's present width for the text shown, once to width 0 to
// learn the shortest form. The second result sets the label's minimum width. It works from
// mShownName, mShownModified, mFileCaption and the label's font, so UpdateFileNameStatus sets
// these first.
void TFormCompose::ShowFileCaption() {
  // A long path loses its first folders, never the "*" or the name; the whole of it is the
  // tool tip. The caption holds the file name: its bytes cross through the file-name codec.
  const QFontMetrics metrics = mFileName->fontMetrics();
  const std::string fitted =
      file_name_caption_fit(mShownName, mShownModified, mFileName->width(), [&metrics](std::string_view text) {
        return int32_t(metrics.horizontalAdvance(qstring_from_file_name(text)));
      });
  mFileName->setText(qstring_from_file_name(fitted));
  mFileName->setToolTip(qstring_from_file_name(mFileCaption));
  // Never narrower than the least the caption shortens to: the mark and the name in brackets.
  const std::string least = file_name_caption_fit(mShownName, mShownModified, 0, [&metrics](std::string_view text) {
    return int32_t(metrics.horizontalAdvance(qstring_from_file_name(text)));
  });
  QFont bold = mFileName->font();
  bold.setBold(true);
  // The wider of the two wins. If the standard caption measures 130 pixels in bold and the
  // shortest form of the present name 210, the minimum becomes 210 + 8 = 218.
  const int32_t least_width = std::max(QFontMetrics(bold).horizontalAdvance(qtext("[ *New Composition ]")),
                                       metrics.horizontalAdvance(qstring_from_file_name(least)));
  // A changed minimum makes Qt lay out the row again, so it is set only when it differs.
  if (mFileName->minimumWidth() != least_width + 8) mFileName->setMinimumWidth(least_width + 8);
}

// The canvas comes first because the scenes take a pointer to it. The window owns the scenes and
// the canvas gets plain pointers, which is why the destructor deletes the canvas before it resets
// them. The layers that show the scenes are added later, in SettleInitialView.
void TFormCompose::BuildCanvas() {
  mCanvas = new TCaptureControl(mPanelCompose, this);
  mCanvas->setObjectName("mCanvas");
  mCanvas->setFocusPolicy(Qt::StrongFocus);
  mPanelCompose->layout()->addWidget(mCanvas);
  mCheckerScene = std::make_unique<TCheckerScene>();
  mCaptureScene = std::make_unique<TCaptureScene>(mCanvas, this);
  mEditScene = std::make_unique<TEditScene>(mCanvas);
  mCanvas->SetScenes(mCaptureScene.get(), mEditScene.get(), mCheckerScene.get());
  mToolScene = std::make_unique<TToolScene>(mCanvas);
}

void TFormCompose::BuildPanels() {
  QMenu* menu = findChild<QMenu*>("menuPanels");
  for (int32_t i = 0; i < PANEL_COUNT; ++i) {
    auto* dock = new QDockWidget(qtext(cnPanels[i].caption), this);
    dock->setObjectName(cnPanels[i].name);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    mPanels[size_t(i)] = dock;
    // Rests on the order of eComposePanel: values up to PANEL_STYLES belong to the left group. The
    // same test picks which selectors are restyled when the panel appears or disappears.
    const bool left = i <= PANEL_STYLES;
    addDockWidget(left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, dock);
    menu->addAction(dock->toggleViewAction());
    connect(dock, &QDockWidget::visibilityChanged, this, [this, left](bool) {
      if (left) {
        StyleLeftSelectors();
      } else {
        StyleOutputSelectors();
      }
      // Tab follows the panels where they now stand.
      if (mShownOnce) window_tab_order(this);
    });
  }
  BuildBrowsePanel();

  BuildScenePanel();

  // Scene editing: Image, Object and Tool; the tool page holds the tool preview.
  mEditingTabs = new QTabWidget(mPanels[PANEL_INFO]);
  mEditingTabs->setObjectName("tabsEditing");
  mEditingTabs->addTab(new QWidget(), qtext("Image"));
  mEditingTabs->addTab(new QWidget(), qtext("Object"));
  // Runs before the next line because that line adds mToolPane as the third tab.
  BuildToolPage();
  mEditingTabs->addTab(mToolPane, qtext("Tool"));
  mEditingTabs->setMinimumWidth(150);
  mPanels[PANEL_INFO]->setWidget(mEditingTabs);

  // The annotation tools library.
  BuildLibraryPane();

  // "Save As Image" with its format tabs, and "Send To".
  BuildOutputPanel();
  BuildSendToPanel();

  // The designed layout: one panel of each group shown.
  for (eComposePanel hidden : {PANEL_BROWSE, PANEL_INFO, PANEL_STYLES, PANEL_SENDTO}) mPanels[hidden]->hide();
}

void TFormCompose::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  mHint = new QLabel(bar);
  mHint->setObjectName("sbarHint");
  bar->addWidget(mHint, 1);
  mRenderingInfo = new QLabel(bar);
  mRenderingInfo->setObjectName("RenderingInfo");
  bar->addPermanentWidget(mRenderingInfo);
  mHelpUpdates = new QToolButton(bar);
  mHelpUpdates->setObjectName("helpUpdates");
  mHelpUpdates->setText(qtext("Update"));
  mHelpUpdates->setToolTip(qtext("There is an Update of Help Centre items content available"));
  mHelpUpdates->setAutoRaise(true);
  // Hidden explicitly, so that HelpUpdatesShown, which asks for this very state, answers no from
  // the start.
  mHelpUpdates->setVisible(false);
  bar->addPermanentWidget(mHelpUpdates);
  // Adds a button to the status bar that opens its menu at once when pressed. A tool button does
  // not own the menu set on it, so the button is made its parent.
  auto sub = [&](const char* caption, const char* name) {
    auto* button = new QToolButton(bar);
    button->setText(qtext(caption));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    auto* menu = new QMenu(button);
    menu->setObjectName(name);
    menu_popup_track(menu);
    button->setMenu(menu);
    bar->addPermanentWidget(button);
    return menu;
  };
  BuildSkinMenu(sub("Skins", "menuSkins"));
  BuildCanvasMenu(sub("Canvas", "menuCanvas"));
}

void TFormCompose::BuildPopups() {
  BuildObjectMenu();
  BuildToolMenu();
  BuildLibraryFolderMenu();
}

// Connects the global start tiles to this window or, with false, only removes their callbacks. The
// constructor and the destructor call it as a pair. Nothing is done when no start entries exist,
// and single tiles that are missing are skipped.
void TFormCompose::BindStartTiles(bool bind) {
  if (!gStartEntries) return;
  struct rTileAction {
    rStartTile* tile;
    std::function<void()> action;
  };
  auto capture = [](uint8_t request) {
    return [request] {
      if (composer_tray_calls().capture) composer_tray_calls().capture(request);
    };
  };
  const rTileAction actions[] = {
      {gStartTiles.captureWindow, capture(CAPTURE_REQUEST_IWINDOW)},
      {gStartTiles.captureObject, capture(CAPTURE_REQUEST_IOBJECT)},
      {gStartTiles.captureTransparent, capture(CAPTURE_REQUEST_ITRANSP)},
      {gStartTiles.captureDesktop, capture(CAPTURE_REQUEST_MONITOR)},
      {gStartTiles.captureAllDesktops, capture(CAPTURE_REQUEST_ALL)},
      {gStartTiles.addImage, [this] { ::AddImageAtPoint(*this, 0, 0); }},
      {gStartTiles.toolsDesigner, [this] { ToolsEditor(); }},
      {gStartTiles.captureKey, [] {
         if (composer_tray_calls().key_options) composer_tray_calls().key_options();
       }},
      {gStartTiles.onCapture, [this] { OnCaptSettClick(); }},
  };
  if (gStartTiles.toolsDesigner) gStartTiles.toolsDesigner->disabled = !tools_designer_built();
  for (const rTileAction& row : actions) {
    if (!row.tile) continue;
    // Each tile keeps its callback on the heap. The old one is deleted whether binding or
    // unbinding, so a second binding leaves no earlier callback behind.
    delete row.tile->onClick;
    row.tile->onClick = nullptr;
    // The action is copied into the new callback, since the local table is gone when this method
    // returns.
    if (bind && row.action) row.tile->onClick = new tNotifyEvent([action = row.action](cBase*) { action(); });
  }
}

// Chooses the first zoom and then adds the canvas layers. The reference view is the canvas size
// stored by the last window or, without one, the canvas size now. mFittedAtCreate tells FormShow
// whether it still has to fit the view.
void TFormCompose::SettleInitialView() {
  if (!mCanvas) return;
  mUpdating = true;
  const rViewExtent extent = mCanvas->GetViewExtent();
  const rCaptureCommons* commons = gCaptureCommons;
  const bool saved = commons && commons->cap_cw > 0 && commons->cap_ch > 0;
  // At least 1, because the reference width is divided by below and the canvas may not have a size
  // yet.
  const int32_t ref_w = saved ? commons->cap_cw : std::max(1, mCanvas->width());
  const int32_t ref_h = saved ? commons->cap_ch : std::max(1, mCanvas->height());
  const bool fit = commons && commons->auto_fit;
  mCreateViewWidth = ref_w;
  mCreateViewHeight = ref_h;
  // A composition larger than the reference view starts at 100. It counts as fitted only when a
  // stored size was used; otherwise FormShow calls ZoomFit once the canvas has its real size.
  if (extent.width > ref_w || extent.height > ref_h) {
    mFittedAtCreate = saved;
    mCanvas->SetZoom(100, ref_w, ref_h, fit);
    SetZoomTrackBar(100);
  } else {
    mFittedAtCreate = true;
    // Only the widths decide. An extent 600 wide in a view of 800 gives 600 / 8 = 75. Exact halves
    // round to the even number in the default rounding mode, so 500 in 800, which is 62.5, gives
    // 62.
    const int32_t zoom = int32_t(std::nearbyint(double(extent.width) / (double(ref_w) / 100.0)));
    mCanvas->SetZoomActualSize(zoom, extent.width, extent.height, 0, fit);
    SetZoomTrackBar(zoom);
  }
  // The layers: the backdrop fixed at the client size, the composition and the overlay at
  // the view size, the overlay always rendering only its window.
  mCanvas->AddLayer(0, 0, std::max(1, mCanvas->width()), std::max(1, mCanvas->height()), mCheckerScene.get(), false, true);
  // The flag that is fixed to true for the overlay depends on the zoom here, so the layers are
  // added after the zoom has been set.
  mCanvas->AddLayer(0, 0, ref_w, ref_h, mCaptureScene.get(), IsZoomOver150(), false);
  mCanvas->AddLayer(0, 0, ref_w, ref_h, mEditScene.get(), true, false);
  mUpdating = false;
}

// ---- the layout file ----

std::string TFormCompose::LayoutFileName() { return data_folder() + cnComposeLayoutFile; }

// Stores the places of bars and docks, not the window's position, which goes through form_comp.
// The state is binary and may contain zero bytes, so it is passed on with its length.
void TFormCompose::SaveLayout() {
  const QByteArray state = saveState(cnWindowLayoutVersion);
  window_layout_write(LayoutFileName(), std::string_view(state.constData(), size_t(state.size())));
}

// Without a readable file the designed layout stays. Qt accepts a state only under the version
// number it was saved with, so raising cnWindowLayoutVersion drops older layouts.
void TFormCompose::LoadLayout() {
  std::string state;
  if (!window_layout_read(LayoutFileName(), state)) return;
  // A state Qt cannot read leaves the designed layout.
  restoreState(QByteArray(state.data(), qsizetype(state.size())), cnWindowLayoutVersion);
}

// ---- showing, hiding, closing ----

void TFormCompose::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window returns,
  // and must not reload layout and settings. mShownOnce is cleared again on hiding, so FormShow
  // runs once for each showing by the program.
  if (event->spontaneous() || mShownOnce) return;
  mShownOnce = true;
  FormShow();
}

void TFormCompose::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // The counterpart of showEvent: minimising is ignored, and FormHide runs only after a FormShow.
  if (event->spontaneous() || !mShownOnce) return;
  mShownOnce = false;
  FormHide();
}

void TFormCompose::FormShow() {
  gComposer = this;
  // Filling the controls never changes the composition's modified flag.
  const bool modified = gCaptureModified;
  mRenderingInfo->clear();
  LoadLayout();
  rCaptureCommons* commons = gCaptureCommons;
  mUpdating = true;
  if (commons) {
    // The stored index is checked against the tabs that exist, since the settings may hold a
    // number from elsewhere.
    if (commons->tab_scene >= 0 && commons->tab_scene < mSceneTabs->count()) mSceneTabs->setCurrentIndex(commons->tab_scene);
    if (commons->tab_outim >= 0 && commons->tab_outim < mOutputTabs->count()) mOutputTabs->setCurrentIndex(commons->tab_outim);
  }
  mUpdating = false;
  if (mCanvas) mCanvas->SetMode(CM_EDIT);
  PressModeEntry(CM_EDIT);
  bool empty = true;
  {
    // The lock is held only for the test, because methods called further down take it themselves.
    std::lock_guard hold(gCaptureLock);
    empty = !gCapture || !gCapture->FirstEntry();
  }
  if (empty) ResetSceneSize();
  StyleLeftSelectors();
  StyleOutputSelectors();
  mUpdating = true;
  SyncCaptureModeMenu();
  mUpdating = false;
  // Left undone at creation when the composition was larger than the view and no stored size was
  // available.
  if (!mFittedAtCreate) ZoomFit();
  UpdateHint();
  SyncControls();
  SyncSceneProfile(false);
  UpdateNewCommand();
  UpdateShowLastSaved();
  gCaptureModified = modified;
  // Forced, because name and flag may equal the remembered values although the label has not been
  // filled yet.
  UpdateFileNameStatus(true);
  if (gHelpUpdatesPending) {
    gHelpUpdatesPending = false;
    ShowHelpUpdates(true);
  }
  if (commons) commons->form_comp.ApplyTo(this, false);
  // The placed text tools are laid out again with this window's scene.
  if (mCanvas && !empty) {
    std::lock_guard hold(gCaptureLock);
    int32_t count = 0;
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
      if (e->kind == CAP_ANNOT || e->kind == CAP_TEXT) ++count;
    // One request is enough for any number of text or callout entries, and it is left out when
    // there are none.
    if (count > 0) mCanvas->RequestUpdate(cnUpdateRebuild, 0);
  }
  for (const char* name : {"TwitterAccSettings", "SendToTwitter2"}) Command(name)->setVisible(false);
  // The canvas starts with the keys.
  window_keyboard_on_show(this, mCanvas);
}

// Puts the window's state where the next window finds it: placement, canvas size and tab choices
// in the settings, the pending update notice in a global. SettleInitialView reads the canvas size
// back as its reference view.
void TFormCompose::FormHide() {
  if (gComposer == this) gComposer = nullptr;
  rCaptureCommons* commons = gCaptureCommons;
  if (commons) {
    commons->form_comp.CaptureFrom(this);
    if (mCanvas) {
      commons->cap_cw = mCanvas->width();
      commons->cap_ch = mCanvas->height();
    }
    commons->tab_scene = mSceneTabs->currentIndex();
    commons->tab_outim = mOutputTabs->currentIndex();
    // Writing the settings may fail; the window goes on releasing what it holds.
    try {
      commons->MRU = std::make_unique<std::vector<std::string>>(reopen_list());
      save_capture_config(commons->MRU.get(), commons->TLF.get(), gLastImageFile);
    } catch (...) {
    }
  }
  option_windows_close_all();
  // The next window shows the help-centre update button again.
  if (HelpUpdatesShown()) gHelpUpdatesPending = true;
  // The next window loads the tools again: the canvas that owns them goes with this one.
  for (rCanvasToolRow& row : gCanvasTools) {
    row.attrs_changed = false;
    row.root = nullptr;
  }
}

void TFormCompose::closeEvent(QCloseEvent* event) {
  // A close arriving inside the progress box's loop waits until the document job has
  // ended: the job's caller holds gCaptureLock, and destroying the scenes joins their
  // render threads, which wait for that lock.
  if (document_job_running()) {
    event->ignore();
    // Keeps a single timer pending however many close requests arrive. The retry comes back
    // through this event, and if the job still runs it waits another 100 ms.
    if (!mCloseWaiting) {
      mCloseWaiting = true;
      QTimer::singleShot(100, this, [this] {
        mCloseWaiting = false;
        close();
      });
    }
    return;
  }
  QMainWindow::closeEvent(event);
}

// ---- status and commands ----

void TFormCompose::UpdateFileNameStatus(bool force) {
  if (mLoading) return;
  const bool modified = gCaptureModified;
  // Makes repeated calls cheap: without force, nothing is measured or drawn unless the name or the
  // modified flag has changed.
  if (!force && gCaptureFileName == mShownName && modified == mShownModified) return;
  mShownName = gCaptureFileName;
  mShownModified = modified;
  const rFileNameCaption caption = file_name_caption(mShownName, mShownModified);
  QFont font = mFileName->font();
  // The font is set before ShowFileCaption, which measures the text with it; the other way round a
  // bold caption would be fitted with the wrong widths.
  font.setBold(caption.bold);
  mFileName->setFont(font);
  mFileCaption = caption.caption;
  ShowFileCaption();
}

// An empty composition does not count as modified, so this clears the flag when nothing is placed.
// The lock is released before the status is drawn.
void TFormCompose::MarkModified() {
  {
    std::lock_guard hold(gCaptureLock);
    gCaptureModified = gCapture && gCapture->FirstEntry();
  }
  UpdateFileNameStatus(false);
}

// A composition is empty when gCapture is missing or has no first entry. The lock is released on
// return, so the answer holds for the moment of the call.
bool TFormCompose::CompositionEmpty() const {
  std::lock_guard hold(gCaptureLock);
  return !gCapture || !gCapture->FirstEntry();
}

void TFormCompose::UpdateOutputCommands() {
  // Until the output commands are bound they have nothing to run, so they stay disabled.
  if (!mOutputBound) return;
  // An empty composition has no output image: nothing to save, copy or send.
  const bool empty = CompositionEmpty();
  for (const char* name : {"OutputImage2", "CopytoClipboard2", "SendbyEmail2", "UploadtoFTP2"})
    if (QAction* command = Command(name)) command->setEnabled(!empty);
  UpdateSendToAll();
}

// Brings the commands and the modified flag in line with the composition after a change. It does
// not only refresh: a composition with entries is marked modified, so a caller that changed
// nothing must keep and restore gCaptureModified, as FormShow does.
void TFormCompose::UpdateNewCommand() {
  const bool empty = CompositionEmpty();
  for (QAction* action : mNewCommands) action->setEnabled(!empty);
  UpdateOutputCommands();
  if (empty) {
    gCaptureModified = false;
    UpdateFileNameStatus(false);
  } else {
    MarkModified();
  }
}

void TFormCompose::UpdateModified() { UpdateNewCommand(); }

void TFormCompose::UpdateShowLastSaved() {
  // The file is looked up at this moment only; deleting it later does not grey the command until
  // the next call.
  Command("ShowLastOutput1")->setEnabled(!gLastImageFile.empty() && file_exists(gLastImageFile));
}

void TFormCompose::ShowLastSavedImage() {
  const std::string file = gLastImageFile;
  // Our own file, offered as the one local target the desktop may open.
  if (!file.empty()) ShellOpen(file, file);
}

// Returns the scene to its automatic default size in the three places that hold it: the
// composition, the stored scene settings and the canvas. Each is skipped when missing, and the
// lock covers only the composition.
void TFormCompose::ResetSceneSize() {
  {
    std::lock_guard hold(gCaptureLock);
    if (gCapture) gCapture->fixed_size = false;
  }
  if (gCaptureCommons) {
    rComposition* scene = gCaptureCommons->composition.get();
    if (scene) {
      scene->ss_autosz = true;
      scene->ss_width = cCapture::cnDefaultSceneWidth;
      scene->ss_height = cCapture::cnDefaultSceneHeight;
    }
  }
  if (mCanvas) mCanvas->ResetSceneSize();
}

void TFormCompose::RefreshSceneSizeControls() {
  bool empty = true;
  {
    std::lock_guard hold(gCaptureLock);
    empty = !gCapture || !gCapture->FirstEntry();
  }
  // A composition with entries keeps its size; only an empty one goes back to the default.
  if (empty) ResetSceneSize();
}

void TFormCompose::NewComposition() {
  // A true result means that the user stopped, so the present composition stays untouched.
  if (confirm_save_changes(this, "the New Composition")) return;
  ShowCompositionTab(false);
  bool empty = true;
  {
    std::lock_guard hold(gCaptureLock);
    empty = !gCapture || !gCapture->FirstEntry();
  }
  // With nothing to clear, only the change of tab above takes effect, and the file name stays as
  // it is.
  if (empty) return;
  clear_composition(this);
  mUpdating = true;
  ResetSceneSize();
  mUpdating = false;
  // Flag and name are cleared before the commands are refreshed, so the status is drawn with the
  // values of the new composition.
  gCaptureModified = false;
  gCaptureFileName.clear();
  UpdateNewCommand();
  UpdateFileNameStatus(false);
}

// Gives the checkable items the behaviour of radio buttons: cap_what 4 marks index 3 and clears
// the others. A value outside 1 to 8, or missing settings, leaves the marks alone. The previous
// mUpdating is restored, not just cleared, because FormShow calls this with the flag already set.
void TFormCompose::SyncCaptureModeMenu() {
  const uint8_t what = gCaptureCommons ? gCaptureCommons->cap_what : 0;
  if (what < 1 || what > 8) return;
  const bool was = mUpdating;
  mUpdating = true;
  for (size_t i = 0; i < mCaptureKeys.size(); ++i) mCaptureKeys[i]->setChecked(i + 1 == what);
  mUpdating = was;
}

void TFormCompose::CaptureKeyClick(uint8_t what) {
  if (mUpdating) return;
  // Stores the choice first, since the marks are then drawn from the stored value and not from the
  // click.
  if (gCaptureCommons) gCaptureCommons->cap_what = what;
  SyncCaptureModeMenu();
}

void TFormCompose::ShowInstructionsClick() {
  if (mUpdating || !gCaptureCommons) return;
  // The setting is the reference: it is flipped, and the mark is set to match it, whatever the
  // click has made of the mark.
  gCaptureCommons->instr_im = !gCaptureCommons->instr_im;
  mUpdating = true;
  Command("OnCapInstrIM1")->setChecked(gCaptureCommons->instr_im);
  mUpdating = false;
}

// Changes only the mark in the menu, neither the setting nor the login entry itself.
void TFormCompose::SetStartWithWindows(bool checked) {
  const bool was = mUpdating;
  mUpdating = true;
  Command("StartwithWindows1")->setChecked(checked);
  mUpdating = was;
}

void TFormCompose::ShowHelpUpdates(bool shown) { mHelpUpdates->setVisible(shown); }
// Asks for the button's own hidden state. Its visibility would be false as soon as the window
// around it is hidden, and FormHide would then lose the pending notice.
bool TFormCompose::HelpUpdatesShown() const { return !mHelpUpdates->isHidden(); }

void TFormCompose::ToolsEditor() { tools_editor(*this); }

void TFormCompose::UseCanvasMode(int32_t mode) {
  if (!mCanvas) return;
  mCanvas->SetMode(mode);
  UpdateHint();
  // Edit, pan and zoom have no tool page to show; each other mode, adding an image included,
  // brings the Tool tab forward.
  if (mode != CM_EDIT && mode != CM_PAN && mode != CM_ZOOM) ShowToolTab();
}

// ---- the zoom warnings ----

namespace {

// Inserts a comma before each group of three digits, working from the right so that the positions
// still to come stay valid. For 1234567 the commas go in at 4 and then at 1, giving 1,234,567. The
// sign is taken off first and does not count as a digit.
std::string grouped(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int64_t at = int64_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string zoom_request_too_large_text(int64_t percent) {
  return "You are requesting to zoom to a " + grouped(percent) + " %.~(p) This program can zoom up to a maximum of " +
         grouped(900000) + " %.~(p)~<ct=green>Please, select a smaller rectangle to zoom in.~>";
}

// The figures are only wording: nothing here compares a zoom with them, so they have to be kept in
// step with the limits by hand.
std::string zoom_large_warning_text() {
  return "Zoom factor is going to exceed " + grouped(40000) + " %.~(p) This program can zoom up to a " +
         grouped(900000) +
         " %, but it requires a small amount of time (10-20 secs) to reconfigure its internal rasterizer engine.~(p) "
         "~<ct=green>Click OK and please, wait a while ... ~>";
}

void zoom_request_too_large(QWidget* owner, int64_t percent) {
  message_box({.kind = 2,
               .title = "Zoom request too large",
               .text = zoom_request_too_large_text(percent),
               .buttons = DLG_BIT_OK,
               .width = 420,
               .height = 250,
               .owner_form = owner,
               .position = 1,
               .default_result = DLG_RESULT_OK});
}

void zoom_large_warning(QWidget* owner) {
  rCaptureCommons* commons = gCaptureCommons;
  // Without settings there is nowhere to keep the user's choice, and the warning is left out.
  // Otherwise the box gets the address of the same flag that is tested here, so ticking it
  // silences later calls.
  if (!commons || commons->dont_znf) return;
  message_box({.kind = 2,
               .title = "Going to zoom large ...",
               .text = zoom_large_warning_text(),
               .buttons = DLG_BIT_OK,
               .width = 420,
               .height = 280,
               .owner_form = owner,
               .position = 1,
               .default_result = DLG_RESULT_OK,
               .dont_show = &commons->dont_znf});
}

void TFormCompose::ZoomRequestTooLarge(int64_t percent) { zoom_request_too_large(this, percent); }
