// TFormDesigner: the menu bar, the four tool bars, the status bar and the pop-up menus; the
// commands by system name; the start page's new documents and the type-tool menu; About
// and the licence.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "library/panels/com_file_dialog.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/window/com_designer_startup.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "platform/zef_platform_qt.h"

namespace {

QString qtext(const char* text) { return qstring_from_text(text); }

// The pictures of the menus, tool bars and pop-ups by command id.
struct rMenuImageRow {
  // The key the picture is registered under in mMenuImages; AddCommand and ShowInfo ask for a
  // picture by this number, so a changed id must change at its callers too.
  int32_t id;
  const char* file;
};
// Ids 311 to 315 must stay consecutive and in the order of cnTypeToolChoices, because the
// type-tool menu computes them instead of naming them.
constexpr rMenuImageRow cnDesignerMenuImages[] = {
    {110, "..\\menu_licence.png"},  {111, "..\\menu_about.png"},    {112, "..\\menu_help2.png"},
    {121, "..\\tool_arrow.png"},    {122, "..\\tool_pan.png"},      {123, "..\\tool_zoom.png"},
    {201, "..\\edit_add.png"},      {202, "..\\rclk_insert.png"},   {203, "..\\edit_opendir.png"},
    {204, "..\\edit_tree.png"},     {210, "..\\rclk_draw.png"},     {211, "..\\rclk_pen.png"},
    {212, "..\\rclk_fill.png"},     {213, "..\\rclk_shadow.png"},   {214, "..\\rclk_text.png"},
    {215, "..\\rclk_other.png"},    {216, "..\\rclk_object.png"},   {221, "..\\show_all.png"},
    {222, "..\\show_branch.png"},   {223, "..\\show_section.png"},  {224, "..\\show_this.png"},
    {225, "..\\show_one.png"},
    // The file commands and the type tools of the type-tool menu.
    {301, "..\\edit_new.png"},      {302, "..\\edit_open.png"},     {303, "..\\com_save.png"},
    {311, "..\\tool_line.png"},     {312, "..\\tool_ellipse.png"},  {313, "..\\tool_rectangle.png"},
    {314, "..\\tool_shape.png"},    {315, "..\\tool_text.png"},
};
// The picture id of the first type tool. ShowNewTypeToolMenu adds the index of the choice, so
// index 2 gives 313, the rectangle picture.
constexpr int32_t cnTypeToolImage = 311;

// "After application start": item and setting.
struct rStartOption {
  const char* item;
  const char* caption;
  // A pointer to the bool member behind the item, so that ticking and toggling can share one loop
  // over the table instead of a branch per setting.
  bool rAppCommons::*setting;
};
// The item names double as the object names of the actions. SyncConfigurationMenu uses what
// Command() finds without a null check, which holds because BuildMenus creates an action for each
// row here.
constexpr rStartOption cnStartOptions[] = {
    {"CheckforUpdate1", "Check for Updates", &rAppCommons::check_fu},
    {"ShowHelpCentre1", "Show Help Centre", &rAppCommons::sshow_hc},
    {"ReopenLastFile1", "Reopen last Opened File", &rAppCommons::lastf_ro},
};

// The four tool bars: title and system name.
struct rBarRow {
  const char* title;
  const char* name;
};
// Indexed by the BAR_ constants, so the rows must keep the order of that enumeration. The name is
// also the tail of the toggle action's name: "ToolbarQuick" gives "menuToolbarQuick".
constexpr rBarRow cnBars[BAR_COUNT] = {
    {"File Toolbar", "ToolbarQuick"},
    {"Drawing Tools", "ToolbarTools"},
    {"Rendering Zoom", "ToolbarZoom"},
    {"Canvas Rotation", "ToolbarRotate"},
};

// The tools tool bar: hint, picture and tool.
struct rToolRow {
  const char* hint;
  const char* image;
  int32_t tool;
};
constexpr rToolRow cnToolRows[3] = {
    {"Edit Tool", "..\\tool_arrow.png", DESIGN_TOOL_EDIT},
    {"Pan Tool", "..\\tool_pan.png", DESIGN_TOOL_PAN},
    {"Zoom Tool", "..\\tool_zoom.png", DESIGN_TOOL_ZOOM},
};

// Function-local statics hold the three replaceable runners. They belong to no window, so one that
// is set applies to every designer window of the process; an empty one means the real dialog or
// menu is shown.
std::function<void(TFormInfo&)>& info_runner() {
  static std::function<void(TFormInfo&)> runner;
  return runner;
}
std::function<std::string(const rFileQuestion&)>& file_answer() {
  static std::function<std::string(const rFileQuestion&)> answer;
  return answer;
}
std::function<QAction*(QMenu&, const QPoint&)>& menu_runner() {
  static std::function<QAction*(QMenu&, const QPoint&)> runner;
  return runner;
}

// A caption of the user's (a file name) as a menu shows it: "&" is no mnemonic there.
QString menu_caption(const std::string& text) { return qstring_from_file_name(text).replace('&', "&&"); }

}  // namespace

// Passing an empty function brings back the normal modal window, since ShowInfo tests the runner
// before each use.
void TFormDesigner::SetInfoRunner(std::function<void(TFormInfo&)> runner) { info_runner() = std::move(runner); }
void TFormDesigner::SetFileAnswer(std::function<std::string(const rFileQuestion&)> answer) {
  file_answer() = std::move(answer);
}
void TFormDesigner::SetMenuRunner(std::function<QAction*(QMenu&, const QPoint&)> runner) {
  menu_runner() = std::move(runner);
}

// The replaceable answer comes first and then no dialog opens; only without one is the user asked,
// with this window as the parent.
std::string TFormDesigner::AskFileName(const rFileQuestion& question) {
  if (file_answer()) return file_answer()(question);
  return ask_file_name(this, question);
}

// Blocks until the menu closes and returns the chosen action, or null when the menu is dismissed,
// so callers must test the result.
QAction* TFormDesigner::RunMenu(QMenu& menu, const QPoint& at) {
  if (menu_runner()) return menu_runner()(menu, at);
  return menu.exec(at);
}

// ---- commands ----

void TFormDesigner::RegisterMenuImages() {
  mMenuImages = std::make_unique<cMenuImages>();
  for (const rMenuImageRow& row : cnDesignerMenuImages) mMenuImages->Add(row.id, row.file, 0);
  // The element tree's: by kind, then by list id.
  for (int32_t kind = 1; kind <= 47; ++kind) mMenuImages->Add(cnTreeKindImage + kind, cnDesignerTreeImageNames[kind - 1], 0);
  // The 47 kinds above take entries 0 to 46, so the list pictures start at entry 47. Their ids are
  // offset by the character codes '5', '6' and '7' (53 to 55), not by the numbers 5 to 7.
  for (int32_t i = 0; i < 3; ++i) mMenuImages->Add(cnTreeListImage + '5' + i, cnDesignerTreeImageNames[47 + i], 0);
}

// Searches all descendants of the window by object name, so a command name must be unique among
// its actions. Returns null for a command that has not been added yet.
QAction* TFormDesigner::Command(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// Creates the command on the first call for a name. A later call with the same name only puts the
// existing action into another menu; its caption, handler and image are then ignored.
QAction* TFormDesigner::AddCommand(QMenu* menu, const char* name, const char* caption, std::function<void()> handler,
                                   int32_t image) {
  QAction* action = Command(name);
  if (!action) {
    // The window is the parent, not the menu: Command() can find the action even when it is in no
    // menu, and clearing a menu does not delete it.
    action = new QAction(qtext(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // An owned copy, because the lambda below outlives this call and the caller's pointer need
    // not.
    const std::string key(name);
    mCommands[key].handler = std::move(handler);
    // Captures the name and not the handler. The handler is looked up at each trigger, so one
    // bound later by BindCommand takes effect without connecting again.
    connect(action, &QAction::triggered, this, [this, key] {
      if (mUpdating) return;
      const rCommandState& state = mCommands[key];
      if (state.handler) state.handler();
    });
    // A negative id stands for a command without a picture.
    if (image >= 0) menu_action_picture(action, mMenuDraw.get(), image);
    // Must follow the storing of the handler: a command added with a null handler starts greyed
    // here and stays so until BindCommand supplies one.
    ApplyCommandState(action);
  }
  if (menu) menu->addAction(action);
  return action;
}

// A command is enabled only when it has a handler and is also wanted. Both parts are kept in
// mCommands, so either can change first and neither overwrites the other.
void TFormDesigner::ApplyCommandState(QAction* action) {
  const rCommandState& state = mCommands[action->objectName().toStdString()];
  action->setEnabled(state.handler && state.wanted);
}

// Gives an existing command its handler, replacing the earlier one. An unknown name is ignored
// silently, so the menus must be built before anything is bound.
void TFormDesigner::BindCommand(const char* name, std::function<void()> handler) {
  QAction* action = Command(name);
  if (!action) return;
  mCommands[name].handler = std::move(handler);
  ApplyCommandState(action);
  // The entries of the Reopen menu are enabled by whether actionOpen has a handler, so they are
  // rebuilt once that changes.
  if (std::string_view(name) == "actionOpen") FillReopenMenu();
}

// Records the wish even while the command has no handler: enabling an unbound actionNew leaves it
// greyed, and the later BindCommand then enables it.
void TFormDesigner::SetCommandEnabled(const char* name, bool on) {
  QAction* action = Command(name);
  if (!action) return;
  mCommands[name].wanted = on;
  ApplyCommandState(action);
}

// ---- the menu bar ----

void TFormDesigner::BuildMenus() {
  QMenuBar* bar = menuBar();
  menu_bar_keys(bar);
  auto menu = [&](const char* caption, const char* name) {
    QMenu* m = bar->addMenu(qtext(caption));
    m->setObjectName(QString::fromLatin1(name));
    menu_popup_track(m);
    return m;
  };

  QMenu* file = menu("&File", "menuFile");
  // The null handlers of the file commands are filled in by BindDocumentCommands; until then the
  // items are visible but greyed.
  AddCommand(file, "actionNew", "New", nullptr, 301)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  AddCommand(file, "actionOpen", "Open", nullptr, 302)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  AddCommand(file, "actionSave", "Save", nullptr, 303)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AddCommand(file, "menuSaveAs", "Save As ...", nullptr);
  AddCommand(file, "actionClose", "Close", nullptr);
  mReopenMenu = file->addMenu(qtext("Reopen"));
  mReopenMenu->setObjectName("menuReopen");
  menu_popup_track(mReopenMenu);
  file->addSeparator();
  AddCommand(file, "menuExit", "Exit Application", [this] { close(); });
  // The revert item and its separator live in the Reopen menu, after the list.
  QAction* separator = new QAction(this);
  // FillReopenMenu finds the separator by this name each time it rebuilds the menu.
  separator->setObjectName("sepRevert");
  separator->setSeparator(true);
  // No menu is given: the command is only registered here, and FillReopenMenu places it after the
  // file list.
  AddCommand(nullptr, "actionRevert", "Revert to Last Saved", nullptr);

  QMenu* configuration = menu("&Configuration", "menuConfiguration");
  QMenu* bars = configuration->addMenu(qtext("Toolbars"));
  // BuildToolBars looks this menu up by name to add the show and hide items, so BuildMenus has to
  // run first.
  bars->setObjectName("menuToolbars");
  menu_popup_track(bars);
  QMenu* panels = configuration->addMenu(qtext("Panels"));
  panels->setObjectName("menuPanels");
  menu_popup_track(panels);
  configuration->addSeparator();
  QMenu* start = configuration->addMenu(qtext("After application start"));
  start->setObjectName("menuAfterStart");
  menu_popup_track(start);
  for (const rStartOption& option : cnStartOptions) {
    // Capturing the bare pointer is fine here, as it points to a string literal of the constant
    // table and not to a temporary.
    const char* item = option.item;
    QAction* action = AddCommand(start, item, option.caption, [this, item] { ToggleStartOption(item); });
    action->setCheckable(true);
  }

  QMenu* help = menu("&Help", "menuHelpMenu");
  // The doubled "&" shows as a single one; a lone "&" would turn the next character into a
  // mnemonic.
  QAction* centre =
      AddCommand(help, "menuHelp", "Help, Samples && Support Centre", [this] { ShowHelpCentre(); }, 112);
  // F1 reaches it through the key preview; the menu shows the key.
  centre->setShortcut(QKeySequence(Qt::Key_F1));
  // Keeps the shortcut from acting window-wide, so that F1 is not taken here before the key
  // preview sees it.
  centre->setShortcutContext(Qt::WidgetShortcut);
  help->addSeparator();
  AddCommand(help, "menuAbout", "About", [this] { AboutClick(); }, 111);
  AddCommand(help, "menuLicence", "Licence Agreement", [this] { LicenceClick(); }, 110);
  // The designer has no update check of its own: "Check for Update of Software Now" is not
  // offered.
}

// Rebuilds the whole menu from mReopen. It runs when a file is added to the list and when
// actionOpen is bound, and does nothing while the menu does not exist.
void TFormDesigner::FillReopenMenu() {
  if (!mReopenMenu) return;
  // Deletes the file entries, which the menu owns. The separator and the revert action belong to
  // the window, so they survive and are added again below.
  mReopenMenu->clear();
  // The Reopen command opens documents once the document commands are bound.
  const bool can_open = mCommands["actionOpen"].handler != nullptr;
  for (const std::string& file : mReopen) {
    QAction* item = mReopenMenu->addAction(menu_caption(file));
    item->setEnabled(can_open);
    // The file name is captured as a copy, so the entry does not depend on mReopen, which
    // ReopenAdd reorders and shortens.
    connect(item, &QAction::triggered, this, [this, file] {
      if (!mUpdating) ReopenDocument(file);
    });
  }
  mReopenMenu->addAction(findChild<QAction*>("sepRevert"));
  mReopenMenu->addAction(Command("actionRevert"));
  UpdateRevertItems();
}

// Greys the Reopen item itself when nothing in its menu can be seen. Separators do not count, but
// a greyed entry does: with no files listed and the revert item hidden, Reopen is disabled.
void TFormDesigner::UpdateReopenMenu() {
  // An empty "Reopen" is not offered: it would open a menu of nothing.
  bool any = false;
  for (QAction* item : mReopenMenu->actions()) any = any || (item->isVisible() && !item->isSeparator());
  mReopenMenu->menuAction()->setEnabled(any);
}

// Sets the ticks from the settings; without gAppCommons all of them are cleared.
void TFormDesigner::SyncConfigurationMenu() {
  const bool was = mUpdating;
  mUpdating = true;
  for (const rStartOption& option : cnStartOptions)
    Command(option.item)->setChecked(gAppCommons && gAppCommons->*option.setting);
  // Puts back the earlier value instead of false, so that a caller already in the middle of an
  // update keeps its guard.
  mUpdating = was;
}

void TFormDesigner::ToggleStartOption(const char* item) {
  if (mUpdating || !gAppCommons) return;
  for (const rStartOption& option : cnStartOptions) {
    // Compares the text of the names, not the pointers.
    if (std::string_view(option.item) != item) continue;
    bool& setting = gAppCommons->*option.setting;
    setting = !setting;
  }
  // Qt has already flipped the tick of the clicked item; this sets it from the stored setting,
  // which is what counts.
  SyncConfigurationMenu();
}

// ---- the tool bars ----

void TFormDesigner::BuildToolBars() {
  QMenu* bars_menu = findChild<QMenu*>("menuToolbars");
  for (int32_t i = 0; i < BAR_COUNT; ++i) {
    // The break must come before the bar is added, since it decides the row that the next bar goes
    // to.
    if (i == BAR_ROTATE) addToolBarBreak();
    QToolBar* bar = addToolBar(qtext(cnBars[i].title));
    bar->setObjectName(QString::fromLatin1(cnBars[i].name));
    mBars[size_t(i)] = bar;
    // Qt's own action for the bar: its tick follows the bar's visibility, also when the bar is
    // closed by other means, so no handler is needed.
    QAction* toggle = bar->toggleViewAction();
    toggle->setObjectName(QString("menu%1").arg(QString::fromLatin1(cnBars[i].name)));
    bars_menu->addAction(toggle);
  }

  // The same action objects as in the File menu, so enabling, greying or binding a command shows
  // in both places.
  for (const char* name : {"actionNew", "actionOpen", "actionSave"}) mBars[BAR_QUICK]->addAction(Command(name));

  // The canvas tools: Edit, Pan and Zoom in one group, none down at first.
  QToolBar* tools = mBars[BAR_TOOLS];
  auto* tools_label = new QLabel(qtext("Tools "));
  tools_label->setObjectName("labelTools");
  tools->addWidget(tools_label);
  mToolsBar = new TQLNToolbar(nullptr, 5, 3);
  mToolsBar->setObjectName("PanelTools");
  for (int32_t i = 0; i < 3; ++i) {
    const rToolRow& row = cnToolRows[i];
    std::unique_ptr<cImage> picture = image_load_file(row.image);
    const int32_t tool = row.tool;
    // The tool number is copied into the handler. The buttons pass true to the Select functions,
    // where the pop-up menu's items for the same tools pass false.
    rToolbarEntry* entry = mToolsBar->AddEntry(row.hint, i + 1, picture.get(), true, [this, tool](rToolbarEntry*) {
      if (mUpdating) return;
      if (tool == DESIGN_TOOL_EDIT) SelectEditTool(true);
      if (tool == DESIGN_TOOL_PAN) SelectPanTool(true);
      if (tool == DESIGN_TOOL_ZOOM) SelectZoomTool(true);
    }, 1, false);
    // The entry takes over the picture only when it was made; if AddEntry returns null, the
    // unique_ptr still owns the picture and frees it.
    if (entry) (void)picture.release();
    mToolEntries[size_t(i)] = entry;
  }
  // Three columns of 26 pixels at spacing 5, the row gap 3: the 24-pixel pictures drawn on
  // whole pixels, as they are (a wider bar blurs them).
  mToolsBar->setFixedSize(5 + 3 * (26 + 5), 5 + 24 + 3);
  tools->addWidget(mToolsBar);

  // The zoom: its handlers come with the zoom commands.
  QToolBar* zoom = mBars[BAR_ZOOM];
  auto* zoom_panel = new QWidget();
  zoom_panel->setObjectName("zoomPanel");
  auto* zoom_row = new QHBoxLayout(zoom_panel);
  zoom_row->setContentsMargins(2, 0, 2, 0);
  zoom_row->setSpacing(3);
  zoom_row->addWidget(new QLabel(qtext("Zoom")));
  auto* track = new QSlider(Qt::Horizontal);
  track->setObjectName("TrackZoom1");
  track->setRange(10, 500);
  // Matches the "100 %" caption set below. Both are set before BindZoom, so the starting values do
  // not run handlers connected there.
  track->setValue(100);
  track->setTickInterval(100);
  track->setPageStep(1);
  zoom_row->addWidget(track, 1);
  mZoomLabel = new TQLNLabel();
  mZoomLabel->setObjectName("infoZoom");
  mZoomLabel->SetCaption("100 %");
  mZoomLabel->SetAlignHor(2);
  mZoomLabel->SetAlignVer(3);
  mZoomLabel->setFixedSize(64, 22);
  zoom_row->addWidget(mZoomLabel);
  // Adds each button to the row at once, so the order of the calls is the order on screen.
  auto zoom_button = [&](const char* name, const char* caption) {
    auto* button = new QToolButton();
    button->setObjectName(QString::fromLatin1(name));
    button->setText(qtext(caption));
    button->setAutoRaise(true);
    zoom_row->addWidget(button);
    return button;
  };
  zoom_button("ZoomMinus", "-");
  zoom_button("ZoomPlus", "+");
  zoom_button("ZoomFit", "Fit");
  zoom_button("Zoom11", "1:1");
  auto* pixels = new QSpinBox();
  pixels->setObjectName("valSzPx");
  pixels->setRange(0, 4096);
  pixels->setValue(380);
  zoom_row->addWidget(pixels);
  // The pixel size is not offered.
  zoom_button("btSzPix", "Pixels")->hide();
  pixels->hide();
  zoom_panel->setFixedWidth(494);
  zoom->addWidget(zoom_panel);
  // Comes last, when every zoom control exists under its object name.
  BindZoom();

  // The rotation (form_designer_rotation.cpp). It starts a row of its own.
  QToolBar* rotate = mBars[BAR_ROTATE];
  rotate->addWidget(new QLabel(qtext("Viewing Angle ")));
  for (const auto& [name, caption] : {std::pair{"RotateTo0", "0\xB0"}, std::pair{"RotatePlus90", "-90\xB0"},
                                      std::pair{"RotateMinus90", "+90\xB0"}}) {
    auto* button = new QToolButton();
    button->setObjectName(QString::fromLatin1(name));
    button->setText(qtext(caption));
    button->setAutoRaise(true);
    rotate->addWidget(button);
  }
  auto* spin = new QSpinBox();
  spin->setObjectName("spinRotate");
  // The same range as the slider below, so a value of either one fits the other.
  spin->setRange(-180, 180);
  spin->setSuffix(qtext(" \xB0"));
  rotate->addWidget(spin);
  auto* turn = new QSlider(Qt::Horizontal);
  turn->setObjectName("TrackRotate");
  turn->setRange(-180, 180);
  turn->setPageStep(1);
  turn->setTickInterval(100);
  turn->setTickPosition(QSlider::TicksBelow);
  turn->setFixedWidth(120);
  rotate->addWidget(turn);
  // As with the zoom, the binding waits until all the rotation controls have been created.
  BindRotation();
}

// ---- the status bar ----

void TFormDesigner::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  mHint = new QLabel(bar);
  mHint->setObjectName("sbarHint");
  // The stretch of 1 gives the hint the free width; the permanent widgets that follow stay at the
  // right and are not covered by temporary messages.
  bar->addWidget(mHint, 1);
  mFileNameStatus = new QLabel(bar);
  mFileNameStatus->setObjectName("sbarFileName");
  bar->addPermanentWidget(mFileNameStatus);
  mRenderingInfo = new QLabel(bar);
  mRenderingInfo->setObjectName("RenderingInfo");
  mRenderingInfo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  bar->addPermanentWidget(mRenderingInfo);
  // Makes a status bar button that opens its menu at once when pressed. The menu is a child of the
  // button and is returned empty for the caller to fill.
  auto sub = [&](const char* caption, const char* button_name, const char* name) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(button_name));
    button->setText(qtext(caption));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    auto* menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(name));
    menu_popup_track(menu);
    button->setMenu(menu);
    bar->addPermanentWidget(button);
    return menu;
  };
  mSkinMenu = sub("Skins", "buttonSkins", "menuSkins");
  mCanvasMenu = sub("Canvas", "buttonCanvas", "menuCanvas");
  // Needs mCanvasMenu, so it has to follow the line that creates it.
  BuildCanvasMenu();
}

// ---- pop-up menus ----

void TFormDesigner::PopupToolsMenu(const QPoint& global) {
  // Saving the drawing as an image needs a drawing.
  const bool has_document = mDocument.Current() != nullptr;
  // Relies on the order set in BuildPopups: three tools, a separator, then Save As Image. Of the
  // five actions, index 3 is the separator and index 4 the image command, so anything appended
  // after them would be hidden in their place.
  const QList<QAction*> actions = mMenuTools->actions();
  actions.at(actions.size() - 2)->setVisible(has_document);
  actions.back()->setVisible(has_document);
  // Returns at once, unlike RunMenu; the chosen item runs its own command handler.
  mMenuTools->popup(global);
}

void TFormDesigner::BuildPopups() {
  auto popup = [this](const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    menu_popup_track(menu);
    return menu;
  };
  mMenuTools = popup("menuTools");
  AddCommand(mMenuTools, "menuEditTool", "Edit Tool", [this] { SelectEditTool(false); }, 121);
  AddCommand(mMenuTools, "menuPanTool", "Pan Tool", [this] { SelectPanTool(false); }, 122);
  AddCommand(mMenuTools, "menuZoomTool", "Zoom Tool", [this] { SelectZoomTool(false); }, 123);
  mMenuTools->addSeparator();
  AddCommand(mMenuTools, "menuSaveAsImage", "Save As Image ...", [this] { imgSaveAsClick(); });
  // Left empty here, as ShowNewTypeToolMenu fills it afresh each time it opens.
  mPopupAddLib = popup("popupAddLib");
  // The element tree's, the thumbnails' and the library folder's menus: filled by their
  // panes.
  for (const char* name : {"popupRClk", "popupModifs", "popupThSize", "popupLibF"}) popup(name);
}

// ---- new documents of the start page ----

void TFormDesigner::NewCalloutToolClick() {
  SetCommandEnabled("actionNew", true);
  // The kind and subtype are stored before NewDocument, because that call is given nothing but the
  // window.
  mKind = '5';
  mSubtype = 0;
  mEditorTabs->setTabVisible(0, false);
  NewDocument();
}

void TFormDesigner::NewMagnifierToolClick() {
  SetCommandEnabled("actionNew", true);
  mKind = '6';
  mSubtype = 0;
  mEditorTabs->setTabVisible(0, false);
  NewDocument();
}

void TFormDesigner::ShowNewTypeToolMenu() {
  mPopupAddLib->clear();
  for (size_t i = 0; i < std::size(cnTypeToolChoices); ++i) {
    const rTypeToolChoice& choice = cnTypeToolChoices[i];
    QAction* item = mPopupAddLib->addAction(qtext(choice.caption));
    menu_action_picture(item, mMenuDraw.get(), cnTypeToolImage + int32_t(i));
    // Carries the subtype with the item, to be read back from the chosen action once the menu has
    // closed.
    item->setData(int(choice.subtype));
  }
  // Beside the tile just clicked, at its top-right corner as the start page draws it; at the
  // cursor when no tile is hovered or the view is too small to show the tiles.
  // Opened by the keyboard, beside the keyed tile and with its first entry lit.
  const bool by_keys = mCanvas && mCanvas->RunningKeyedTile();
  QPoint at = QCursor::pos();
  // A keyed tile is used for the keyboard and the hovered one for the mouse. Without a canvas, a
  // tile or a visible corner, the position stays at the cursor.
  if (const rStartTile* tile = !mCanvas ? nullptr : by_keys ? mCanvas->KeyedTile() : mCanvas->HoveredTile())
    at = mCanvas->StartTileCornerOnScreen(*tile).value_or(at);
  const QMetaObject::Connection light = by_keys ? menu_light_first_on_show(*mPopupAddLib) : QMetaObject::Connection();
  QAction* chosen = RunMenu(*mPopupAddLib, at);
  // The menu object is reused, so the connection must not outlast this showing, or a later mouse
  // opening would light the first entry too. For the mouse it is an empty connection, and
  // disconnecting that does nothing.
  QObject::disconnect(light);
  if (mCanvas) mCanvas->ClearHoveredTile();
  // Nothing is created when the menu was dismissed. The subtype goes through int, as it was
  // stored.
  if (chosen) NewTypeToolItemClick(uint8_t(chosen->data().toInt()));
}

void TFormDesigner::NewTypeToolItemClick(uint8_t subtype) {
  std::string first_line, extension, caption;
  // Called only to check that the subtype exists; the three texts are not used. An unknown subtype
  // returns before the kind, the commands or the tabs are touched.
  if (!DescribeKind('7', subtype, first_line, extension, caption)) return;
  mKind = '7';
  mSubtype = subtype;
  SetCommandEnabled("actionNew", true);
  mEditorTabs->setTabVisible(0, false);
  NewDocument();
}

// ---- About and the licence ----

void TFormDesigner::ShowInfo(int32_t image, const std::string& caption, const std::string& text) {
  // Declared before the window, so it lasts for the whole time the window is open and is destroyed
  // after it.
  cShellBusy busy;
  // Lives on the stack: an info runner gets it by reference and must not keep it after returning.
  TFormInfo window(this);
  // Takes the picture by its menu id, so RegisterMenuImages must have run before either window is
  // opened.
  window.SetIcon(mMenuImages->Get(image, 0), TFormInfo::cnDefaultIcon);
  window.SetContent(nullptr, caption, text, false);
  if (info_runner()) {
    info_runner()(window);
  } else {
    window.exec();
  }
}

// The skin name is read at each click, so the text names the skin in use at that moment.
void TFormDesigner::AboutClick() { ShowInfo(111, "About", about_window_text(skin_current().name)); }

void TFormDesigner::LicenceClick() {
  ShowInfo(110, "Licence Agreement", licence_window_text("Pictavon Tools Designer"));
}
