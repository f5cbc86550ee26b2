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
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/window/com_compose_help.h"
#include "composer/commands/com_image_commands.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "online/help/com_help_jobs.h"
#include "platform/zef_platform_qt.h"

namespace {

// The start-up options of "After application start".
struct rStartOption {
  const char* item;
  bool rCaptureCommons::*setting;
};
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

QColor qcolor(uint32_t argb) { return QColor::fromRgba(argb | 0xFF000000u); }

// Skins are loaded from the settings' list once per run, when the first window offers them.
bool gSkinsRestored = false;

void restore_skins() {
  if (gSkinsRestored || !gCaptureCommons || !gCaptureCommons->skin_files) return;
  gSkinsRestored = true;
  const int32_t current = skin_list_restore(skin_list(), *gCaptureCommons->skin_files, gCaptureCommons->app_skin);
  if (const rSkin* skin = skin_list().At(current)) {
    skin_set_current(*skin);
    ui_colors_from_skin();
  }
}

bool same_skin_name(const std::string& a, const std::string& b) { return skin_list().Find(a) == skin_list().Find(b); }

}  // namespace

TRenderingScene* TFormCompose::BackdropScene() const { return mCheckerScene.get(); }
TRenderingScene* TFormCompose::ToolPreviewScene() const { return mToolScene.get(); }

// ---- creation ----

void TFormCompose::BuildImageCommands() {
  auto bind = [this](const char* name, void (TFormCompose::*handler)()) {
    QAction* action = Command(name);
    if (!action) return action;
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
    item->setChecked(gCaptureCommons && gCaptureCommons->*option.setting);
  }
  connect(mHelpUpdates, &QToolButton::clicked, this, [this] {
    if (!mUpdating) helpUpdatesClick();
  });

  mRenderingInfo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
  mRenderingTimer = new QTimer(this);
  mRenderingTimer->setObjectName(QStringLiteral("Timer1"));
  mRenderingTimer->setInterval(100);
  connect(mRenderingTimer, &QTimer::timeout, this, [this] { RenderingTimerTick(); });
  mRenderingTimer->start();
  // The window opens in the current skin's colours.
  ApplySkinColors(false);
}

void TFormCompose::BuildSkinMenu(QMenu* menu) {
  mSkinMenu = menu;
  restore_skins();
  FillSkinMenu();
}

void TFormCompose::FillSkinMenu() {
  const bool was = mUpdating;
  mUpdating = true;
  mSkinMenu->clear();
  const std::string& current = skin_current().name;
  for (int32_t i = 0; i < skin_list().Count(); ++i) {
    const rSkin* skin = skin_list().At(i);
    QAction* item = mSkinMenu->addAction(qstring_from_text(skin->name));
    item->setObjectName(QStringLiteral("skin%1").arg(i));
    item->setCheckable(true);
    menu_action_picture(item, mMenuDraw.get(), cnMenuImageCheck);
    item->setChecked(same_skin_name(skin->name, current));
    connect(item, &QAction::triggered, this, [this, i] {
      if (!mUpdating) SkinChange(i);
    });
  }
  mSkinMenu->addSeparator();
  AddCommand(mSkinMenu, "SpTBXItem1", "Load Skin", [this] { LoadSkinClick(); });
  mUpdating = was;
}

void TFormCompose::BuildCanvasMenu(QMenu* menu) {
  mCanvasMenu = menu;
  for (const rCanvasMenuItem& row : cnCanvasMenu) {
    const uint8_t value = row.value;
    AddCommand(menu, row.item, row.caption, [this, value] { CanvasPatternClick(value); }, cnMenuImageCheck)
        ->setCheckable(true);
  }
  ShowCanvasPattern();
}

// ---- the object menu's picture commands ----

void TFormCompose::ReplaceImage1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (target && ReplaceEntryImage(*this, target)) UpdateNewCommand();
}

void TFormCompose::SaveImageAs1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  if (target->kind == CAP_IMAGE) {
    SaveEntryImage(*this, target);
    return;
  }
  bool dropped = false;
  if (!ToggleMagnifierFreeze(target, dropped)) return;
  // The lens shows the live content again: sampled anew from a fresh surface.
  if (dropped && mCaptureScene) mCaptureScene->RefreshSamplingSurface(true, true);
  if (mCanvas) mCanvas->InvalidateLayers();
  // The flag and the frozen content belong to the document.
  MarkModified();
}

// ---- start-up options and the update check ----

namespace {

void toggle_start_option(TFormCompose& window, const char* item) {
  if (window.Updating() || !gCaptureCommons) return;
  for (const rStartOption& option : cnStartOptions) {
    if (std::string_view(option.item) != item) continue;
    bool& setting = gCaptureCommons->*option.setting;
    setting = !setting;
    window.SetUpdating(true);
    window.Command(item)->setChecked(setting);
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
  std::error_code error;
  const bool remembered = !commons.path_skin.empty() && std::filesystem::is_directory(commons.path_skin, error);
  const std::string file = AskFileName(
      {.title = cnLoadSkinTitle, .filter = cnLoadSkinFilter, .folder = remembered ? commons.path_skin : data_folder() + "Skins/"});
  if (file.empty()) return;
  commons.path_skin = std::filesystem::path(file).parent_path().string() + "/";
  const rSkinLoad load = skin_load(skin_list(), *commons.skin_files, file);
  if (load.added) FillSkinMenu();
  if (load.current >= 0) SkinChange(load.current);
}

void TFormCompose::SkinChange(int32_t index) {
  const rSkin* skin = skin_list().At(index);
  if (!skin) return;
  skin_set_current(*skin);
  const bool was = mUpdating;
  mUpdating = true;
  for (int32_t i = 0; i < skin_list().Count(); ++i)
    if (QAction* item = mSkinMenu->findChild<QAction*>(QStringLiteral("skin%1").arg(i))) item->setChecked(i == index);
  mUpdating = was;
  ApplySkinColors(true);
}

void TFormCompose::ApplySkinColors(bool rerender) {
  // A step that fails leaves the colours partly applied; the window goes on.
  try {
    ui_colors_from_skin();
    RecolorWidgets();
    if (mMenuDraw) mMenuDraw->ResetColors();
    if (rerender) {
      if (mCheckerScene) mCheckerScene->Invalidate(true, 0, 0);
      RenderToolPreview();
    }
  } catch (...) {
  }
}

void TFormCompose::RecolorWidgets() {
  // The Qt widgets take the shared colours through the window's palette.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qcolor(gUIColorPanel));
  palette.setColor(QPalette::Button, qcolor(gUIColorBarFill));
  // The selection colour is a light one: the selected text is drawn black on it, as the
  // library dialogs draw theirs.
  palette.setColor(QPalette::Highlight, qcolor(gUIColorSelection));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(palette);

  for (const char* name : cnBarLineWidgets)
    if (QWidget* widget = findChild<QWidget*>(QString::fromLatin1(name))) widget_set_background(widget, gUIColorBarLine);
  for (TQLNToolbar* bar : {mToolsBar, mEditBar, mCaptureBar})
    if (bar) bar->SetGradientColors(true, gUIColorBarFill, gUIColorBarLine, true);
  if (mZoomLabel) {
    QPalette zoom = mZoomLabel->palette();
    zoom.setColor(QPalette::Window, qcolor(gUIColorBarFill));
    mZoomLabel->setAutoFillBackground(true);
    mZoomLabel->setPalette(zoom);
  }
  for (const char* name : cnPanelLabels) {
    // The own controls have no meta-object of their own: found as widgets, then cast.
    QWidget* widget = findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* label = dynamic_cast<TQLNLabel*>(widget)) {
      label->SetGradientColors(true, gUIColorPanel, gUIColorPanel, true);
    } else if (widget) {
      widget_set_background(widget, gUIColorPanel);
    }
  }
  for (const char* name : cnTreeLists) {
    if (auto* tree = findChild<QTreeView*>(QString::fromLatin1(name))) {
      QPalette colours = tree->palette();
      colours.setColor(QPalette::Base, qcolor(gUIColorPanel));
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, qcolor(gUIColorSelection));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
      }
      tree->setPalette(colours);
    }
  }
  for (QWidget* widget : findChildren<QWidget*>()) {
    if (qobject_cast<QScrollArea*>(widget) || qobject_cast<QGroupBox*>(widget)) {
      widget_set_background(widget, gUIColorPanel);
    } else if (auto* button = dynamic_cast<TQLNColorButton*>(widget)) {
      button->Redraw();
    } else if (auto* heading = dynamic_cast<TQLNHeading*>(widget)) {
      heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
    }
  }
  // The forms docked in the tool pane (their buttons were redrawn above).
  if (mToolPane) widget_set_background(mToolPane, gUIColorPanel);
  // The menus' selection: the skin's highlight, dark enough to be seen and read on them.
  menu_apply_selection(this);
}

// ---- the canvas pattern ----

void TFormCompose::CanvasPatternClick(uint8_t value) {
  if (mUpdating || !gCaptureCommons) return;
  gCaptureCommons->scn_canv = value;
  ShowCanvasPattern();
  if (mCheckerScene) mCheckerScene->Invalidate(true, 0, 0);
  RenderToolPreview();
}

void TFormCompose::ShowCanvasPattern() {
  const int32_t index = canvas_menu_index(gCaptureCommons ? gCaptureCommons->scn_canv : 0);
  if (index < 0) return;
  const bool was = mUpdating;
  mUpdating = true;
  for (int32_t i = 0; i < cnCanvasMenuCount; ++i)
    if (QAction* item = Command(cnCanvasMenu[i].item)) item->setChecked(i == index);
  mUpdating = was;
}

// ---- the "Rendering" indicator ----

void TFormCompose::RenderingTimerTick() {
  // Read without a lock: a stale count only delays the indicator by one tick.
  if (!rendering_indicator_changed(gRenderingBusy.load(std::memory_order_relaxed), gRenderingShown)) return;
  mRenderingInfo->setText(gRenderingShown ? qstring_from_text(cnRenderingCaption) : QString());
}

// ---- the help centre ----

void TFormCompose::menuHelpClick() { ShowHelpCentre(false); }

void TFormCompose::ShowHelpCentre(bool open_on_new) {
  show_help_centre({.owner = this,
                    .updates = HelpUpdatesShown(),
                    .closed = [this] { HelpCentreClosed(); },
                    .composer = this,
                    .open_on_new = open_on_new});
}

void TFormCompose::helpUpdatesClick() {
  if (ask_help_update(this, false)) gHelpMergeRequest = true;
}

void TFormCompose::HelpCentreClosed() {
  if (!gCaptureCommons) return;
  const bool was = mUpdating;
  mUpdating = true;
  Command("ShowHelpCentre1")->setChecked(gCaptureCommons->sshow_hc);
  mUpdating = was;
}
