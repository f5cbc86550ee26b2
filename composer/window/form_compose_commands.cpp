// TFormCompose: the object menu's picture commands, the start-up options, the update check,
// the skins and the canvas pattern of the status bar, the "Rendering" indicator and the help
// centre.
#include "composer/window/form_compose.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <mutex>

#include "capture/records/com_profiles.h"
#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_tool_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/window/com_compose_help.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_skin_ui.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "library/model/com_image_commands.h"
#include "online/help/com_help_jobs.h"
#include "platform/zef_platform_qt.h"

namespace {

// The start-up options of "After application start".
struct rStartOption {
  // The object name of the menu command; toggle_start_option compares against it and Command()
  // finds the action by it.
  const char* item;
  // A pointer to member, so one routine can read and flip whichever flag the row names.
  bool rCaptureCommons::*setting;
};
// An item has to name a command that exists when BuildImageCommands runs, because the loop there
// uses the action straight away.
constexpr rStartOption cnStartOptions[] = {
    {"CheckforUpdate1", &rCaptureCommons::check_fu},
    {"ShowImageComposer1", &rCaptureCommons::sshow_ic},
    {"ShowHelpCentre1", &rCaptureCommons::sshow_hc},
};

// The header strips of the scene pages and what sits on them: the bar-line colour.
constexpr const char* cnBarLineWidgets[] = {"SpTBXPanel9",  "SpTBXPanel10", "SpTBXPanel11", "SpTBXPanel12",
                                            "SpTBXPanel13", "SpTBXPanel14", "SpTBXPanel15", "SpTBXPanel21",
                                            "SpTBXPanel22", "backSolid",    "backImage",    "wmrkUseText",
                                            "wmrkUseImage"};
// The labels drawn on the panel colour.
constexpr const char* cnPanelLabels[] = {"infoDims", "IncFN", "SeeFN", "IncSendFN"};
// The tree lists of the library and the tool properties.
constexpr const char* cnTreeLists[] = {"vtLib", "vtTool"};

// Skins are loaded from the settings' list once per run, when the first window offers them.
bool gSkinsRestored = false;

void restore_skins() {
  // The flag is raised only once the settings and their skin list exist, so a call that comes too
  // early leaves the loading to a later window.
  if (gSkinsRestored || !gCaptureCommons || !gCaptureCommons->skin_files) return;
  gSkinsRestored = true;
  const int32_t current = skin_list_restore(skin_list(), *gCaptureCommons->skin_files, gCaptureCommons->app_skin);
  // If the restored index matches no skin, the current skin and the interface colours stay as they
  // were.
  if (const rSkin* skin = skin_list().At(current)) {
    skin_set_current(*skin);
    ui_colors_from_skin();
  }
}

}  // namespace

TRenderingScene* TFormCompose::BackdropScene() const { return mCheckerScene.get(); }
TRenderingScene* TFormCompose::ToolPreviewScene() const { return mToolScene.get(); }

// ---- creation ----

void TFormCompose::BuildImageCommands() {
  // Looks a command up by name and ties it to a member function. A name without a command gives
  // null and connects nothing.
  auto bind = [this](const char* name, void (TFormCompose::*handler)()) {
    QAction* action = Command(name);
    if (!action) return action;
    // The guard is read when the command fires, not when it is connected, so a trigger that
    // arrives while the window fills its own controls is dropped.
    connect(action, &QAction::triggered, this, [this, handler] {
      if (!mUpdating) (this->*handler)();
    });
    action->setProperty("unbound", false);
    action->setEnabled(true);
    return action;
  };
  bind("ReplaceImage1", &TFormCompose::ReplaceImage1Click);
  bind("SaveImageAs1", &TFormCompose::SaveImageAs1Click);
  bind("CheckforUpdate1", &TFormCompose::CheckforUpdate1Click);
  bind("ShowImageComposer1", &TFormCompose::ShowImageComposer1Click);
  bind("ShowHelpCentre1", &TFormCompose::ShowHelpCentre1Click);
  bind("menuHelp", &TFormCompose::menuHelpClick);
  bind("CheckforUpdateNow1", &TFormCompose::CheckforUpdateNow1Click);
  for (const rStartOption& option : cnStartOptions) {
    QAction* item = Command(option.item);
    item->setCheckable(true);
    menu_action_picture(item, mMenuDraw.get(), cnMenuImageCheck);
    // QAction::setChecked emits toggled but not triggered, so setting the first tick does not run
    // the handler and flip the option. Without settings the item starts unticked.
    item->setChecked(gCaptureCommons && gCaptureCommons->*option.setting);
  }
  connect(mHelpUpdates, &QToolButton::clicked, this, [this] {
    if (!mUpdating) helpUpdatesClick();
  });

  mRenderingInfo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  // A window opened during rendering must show the caption at once, since the timer writes the
  // label only when the state changes.
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
  mRenderingTimer = new QTimer(this);
  mRenderingTimer->setObjectName(QStringLiteral("Timer1"));
  mRenderingTimer->setInterval(100);
  connect(mRenderingTimer, &QTimer::timeout, this, [this] { RenderingTimerTick(); });
  mRenderingTimer->start();
  // The window opens in the current skin's colours.
  ApplySkinColors(false);
}

// The order matters: FillSkinMenu works on mSkinMenu, and the skins have to be in the list before
// the menu is filled from it.
void TFormCompose::BuildSkinMenu(QMenu* menu) {
  mSkinMenu = menu;
  restore_skins();
  FillSkinMenu();
}

// Runs at creation and again after a skin file adds an entry. The earlier value of mUpdating is
// put back at the end, so a caller that already raised the guard keeps it.
void TFormCompose::FillSkinMenu() {
  const bool was = mUpdating;
  mUpdating = true;
  QAction* load = AddCommand(nullptr, "SpTBXItem1", "Load Skin", [this] { LoadSkinClick(); });
  skin_menu_fill(*mSkinMenu, load, [this](int32_t index) {
    if (!mUpdating) SkinChange(index);
  });
  for (QAction* item : mSkinMenu->actions())
    if (item->isCheckable()) menu_action_picture(item, mMenuDraw.get(), cnMenuImageCheck);
  mUpdating = was;
}

void TFormCompose::BuildCanvasMenu(QMenu* menu) {
  mCanvasMenu = menu;
  for (const rCanvasMenuItem& row : cnCanvasMenu) {
    // Copied for the handler, which runs long after this loop has ended.
    const uint8_t value = row.value;
    AddCommand(menu, row.item, row.caption, [this, value] { CanvasPatternClick(value); }, cnMenuImageCheck)
        ->setCheckable(true);
  }
  // Comes after the loop because it finds the items to tick by their command names.
  ShowCanvasPattern();
}

// ---- the object menu's picture commands ----

void TFormCompose::ReplaceImage1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (target && ReplaceEntryImage(*this, target)) UpdateNewCommand();
}

// One command with two meanings: an image entry is saved to a file, while for other kinds the
// command switches the magnifier's frozen state.
void TFormCompose::SaveImageAs1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  if (target->kind == CAP_IMAGE) {
    SaveEntryImage(*this, target);
    return;
  }
  bool dropped = false;
  // A false result ends the command before anything is redrawn or the document is marked as
  // modified.
  if (!ToggleMagnifierFreeze(target, dropped)) return;
  // The lens shows the live content again: sampled anew from a fresh surface.
  if (dropped && mCaptureScene) mCaptureScene->RefreshSamplingSurface(true, true);
  if (mCanvas) mCanvas->InvalidateLayers();
  // The flag and the frozen content belong to the document.
  MarkModified();
}

// ---- start-up options and the update check ----

namespace {

// Flips the stored flag and then makes the tick follow it. With a flag of false, the click has
// already ticked the item, the flag becomes true and setChecked(true) confirms it; had the two
// differed, the flag would win.
void toggle_start_option(TFormCompose& window, const char* item) {
  if (window.Updating() || !gCaptureCommons) return;
  for (const rStartOption& option : cnStartOptions) {
    // The string_view makes this a comparison of the characters, not of the two pointers.
    if (std::string_view(option.item) != item) continue;
    bool& setting = gCaptureCommons->*option.setting;
    setting = !setting;
    window.SetUpdating(true);
    window.Command(item)->setChecked(setting);
    // Lowering the guard outright is correct here, because the function has already returned if it
    // was raised on entry.
    window.SetUpdating(false);
  }
}

}  // namespace

void TFormCompose::ShowImageComposer1Click() { toggle_start_option(*this, "ShowImageComposer1"); }
void TFormCompose::ShowHelpCentre1Click() { toggle_start_option(*this, "ShowHelpCentre1"); }
void TFormCompose::CheckforUpdate1Click() { toggle_start_option(*this, "CheckforUpdate1"); }

void TFormCompose::CheckforUpdateNow1Click() {
  if (!compose_check_for_update(this)) return;
  // The setup program takes over: the program ends through its usual closing.
  if (QWidget* main = main_window()) main->close();
}

// ---- skins ----

void TFormCompose::LoadSkinClick() {
  if (!gCaptureCommons) return;
  rCaptureCommons& commons = *gCaptureCommons;
  // The question goes through AskFileName, so an answer set with SetFileAnswer replaces the dialog
  // here too.
  const rSkinLoad load = skin_load_chosen(commons.path_skin, *commons.skin_files, data_folder() + "Skins/",
                                          [this](const rFileQuestion& question) { return AskFileName(question); });
  // The menu is refilled before SkinChange, so an index for a newly added skin already has its
  // item. A negative index selects nothing.
  if (load.added) FillSkinMenu();
  if (load.current >= 0) SkinChange(load.current);
}

void TFormCompose::SkinChange(int32_t index) {
  if (skin_menu_choose(*mSkinMenu, index)) ApplySkinColors(true);
}

// Creation passes false, as it needs the colours alone; a change of skin passes true, so the
// checker scene and the tool preview are drawn again as well.
void TFormCompose::ApplySkinColors(bool rerender) {
  // A step that fails leaves the colours partly applied; the window goes on.
  try {
    rSkinRecolor what{.tool_bars = {mToolsBar, mEditBar, mCaptureBar},
                      .bar_labels = {mZoomLabel},
                      .panels = {mToolPane}};
    what.bar_line_widgets.assign(std::begin(cnBarLineWidgets), std::end(cnBarLineWidgets));
    what.panel_labels.assign(std::begin(cnPanelLabels), std::end(cnPanelLabels));
    what.tree_lists.assign(std::begin(cnTreeLists), std::end(cnTreeLists));
    window_apply_skin_colors(*this, what);
    if (mMenuDraw) mMenuDraw->ResetColors();
    if (rerender) {
      if (mCheckerScene) mCheckerScene->Invalidate(true, 0, 0);
      RenderToolPreview();
    }
  } catch (...) {
  }
}

// ---- the canvas pattern ----

void TFormCompose::CanvasPatternClick(uint8_t value) {
  if (mUpdating || !gCaptureCommons) return;
  // Stored first, because ShowCanvasPattern takes the value to tick from the settings.
  gCaptureCommons->scn_canv = value;
  ShowCanvasPattern();
  if (mCheckerScene) mCheckerScene->Invalidate(true, 0, 0);
  RenderToolPreview();
}

void TFormCompose::ShowCanvasPattern() {
  // A value without a menu row gives a negative index, and the ticks then stay as they are.
  const int32_t index = canvas_menu_index(gCaptureCommons ? gCaptureCommons->scn_canv : 0);
  if (index < 0) return;
  const bool was = mUpdating;
  mUpdating = true;
  // Goes through the whole table, so ticking the new row also clears the old one.
  for (int32_t i = 0; i < cnCanvasMenuCount; ++i)
    if (QAction* item = Command(cnCanvasMenu[i].item)) item->setChecked(i == index);
  mUpdating = was;
}

// ---- the "Rendering" indicator ----

void TFormCompose::RenderingTimerTick() {
  // Read without a lock: a stale count only delays the indicator by one tick.
  if (!rendering_indicator_changed(gRenderingBusy.load(std::memory_order_relaxed), gRenderingShown)) return;
  // Reached only on a change of state, so the label is not rewritten at every tick, ten times a
  // second.
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
}

// ---- the help centre ----

void TFormCompose::menuHelpClick() { ShowHelpCentre(false); }

void TFormCompose::ShowHelpCentre(bool open_on_new) {
  // The closed callback captures this window, so the window has to be alive when the help centre
  // closes.
  show_help_centre({.owner = this,
                    .updates = HelpUpdatesShown(),
                    .closed = [this] { HelpCentreClosed(); },
                    .composer = this,
                    .open_on_new = open_on_new});
}

void TFormCompose::helpUpdatesClick() {
  // An accepted question only raises the request flag; no merging is done in this handler.
  if (ask_help_update(this, false)) gHelpMergeRequest = true;
}

// Sets the tick of the start-up option from the stored flag again, under the guard.
void TFormCompose::HelpCentreClosed() {
  if (!gCaptureCommons) return;
  const bool was = mUpdating;
  mUpdating = true;
  Command("ShowHelpCentre1")->setChecked(gCaptureCommons->sshow_hc);
  mUpdating = was;
}
