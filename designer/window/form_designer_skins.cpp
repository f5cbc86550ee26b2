// TFormDesigner: the skins of the status bar's "Skins" menu and their colours, the canvas
// backgrounds of its "Canvas" menu, what the canvas asks of the window (the zoom label, the
// help centre's newer list) and the canvas menu's "Save As Image ...".
#include "designer/window/form_designer.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>

#include <mutex>

#include "capture/records/com_profiles.h"
#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_skin.h"
#include "controls/scenes/qln_skin_file.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_skin_ui.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/window/com_designer_help.h"
#include "designer/window/com_designer_image.h"
#include "elements/files/com_skins_root.h"
#include "library/model/com_file_question.h"
#include "library/model/com_image_commands.h"
#include "online/help/com_help_jobs.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_qt.h"

// ---- skins ----

void TFormDesigner::RestoreSkins() {
  if (!gAppCommons || !gAppCommons->skin_files) return;
  // The skins the user loaded, then the one the settings name; a name no loaded skin has
  // keeps the skin in use (no skin is built in besides "Default").
  const int32_t named = skin_list_restore(skin_list(), *gAppCommons->skin_files, gAppCommons->app_skin);
  if (const rSkin* skin = skin_list().At(named)) skin_set_current(*skin);
  ui_colors_from_skin();
}

void TFormDesigner::FillSkinMenu() {
  QAction* load = AddCommand(nullptr, "menuLoadSkin", "Load Skin", [this] { LoadSkinClick(); });
  skin_menu_fill(*mSkinMenu, load, [this](int32_t index) {
    if (!mUpdating) SkinChange(index);
  });
}

void TFormDesigner::LoadSkinClick() {
  if (!gAppCommons) return;
  rAppCommons& commons = *gAppCommons;
  const rSkinLoad load = skin_load_chosen(commons.path_skin, *commons.skin_files, designer_folder(DESIGNER_FOLDER_SKINS),
                                          [this](const rFileQuestion& question) { return AskFileName(question); });
  if (load.added) FillSkinMenu();
  if (load.current >= 0) SkinChange(load.current);
}

void TFormDesigner::SkinChange(int32_t index) {
  if (skin_menu_choose(*mSkinMenu, index)) ApplySkinColors(true);
}

void TFormDesigner::ApplySkinColors(bool redraw) {
  // A step that fails leaves the colours partly applied; the window goes on.
  try {
    window_apply_skin_colors(*this, {.tool_bars = {mToolsBar}, .tree_lists = {"vtList", "vtLib"}, .panels = {mEditPane}});
    // The zoom label shares the tool bar's gradient, the other way round.
    if (mZoomLabel) mZoomLabel->SetGradientColors(true, gUIColorBarLine, gUIColorBarFill, true);
    if (mZoomLabel) mZoomLabel->SetFrame(1, 0xFFA9A9A9u, true, 1);
    // The menus are the platform's, in its colours.
    menuBar()->setPalette(QApplication::palette(menuBar()));
    if (mMenuDraw) mMenuDraw->ResetColors();
    // The canvas scene is drawn again once the canvas is there.
    (void)redraw;
  } catch (...) {
  }
}

// ---- the canvas background ----

void TFormDesigner::BuildCanvasMenu() {
  for (const rCanvasMenuItem& row : cnCanvasMenu) {
    const uint8_t value = row.value;
    AddCommand(mCanvasMenu, row.item, row.caption, [this, value] { CanvasPatternClick(value); })->setCheckable(true);
  }
}

void TFormDesigner::CanvasPatternClick(uint8_t value) {
  if (mUpdating || !gAppCommons) return;
  gAppCommons->scn_canv = value;
  ShowCanvasPattern();
  ShowCanvasBackground();
}

void TFormDesigner::ShowCanvasBackground() {
  if (!mCanvasScene || !mCanvas) return;
  const uint8_t pattern = mDocument.Current() ? (gAppCommons ? gAppCommons->scn_canv : 0) : cnStartPagePattern;
  if (pattern == mCanvasScene->Pattern() && mCanvas->GetLayerWidth(mCanvasScene.get()) > 0) return;
  mCanvasScene->SetPattern(pattern);
  mCanvas->InvalidateLayers();
}

void TFormDesigner::ShowZoom(const std::string& label, int32_t track) {
  if (mZoomLabel) mZoomLabel->SetCaption(label);
  if (auto* slider = findChild<QSlider*>("TrackZoom1")) {
    const bool was = mUpdating;
    mUpdating = true;
    slider->setValue(track);
    mUpdating = was;
  }
  UpdateZoomButtons();
}

void TFormDesigner::MergeHelpUpdates() {
  const std::string local_list = data_folder() + cnDesignerHelpList;
  const std::string installed_list = app_folder() + cnDesignerHelpList;
  if (!merge_help_updates(this, installed_list, false, local_list, HELP_DESIGNER)) return;
  if (gAppCommons) gAppCommons->help_lid = gHelpNewestListId;
  show_help_centre(this, true, false);
}

void TFormDesigner::StepPathPoint(bool next) {
  TEditObjPath* page = nullptr;
  {
    std::lock_guard hold(mEditContext.lock);
    page = dynamic_cast<TEditObjPath*>(mEditContext.page);
  }
  // Outside the context's lock: the page's selection redraws the overlay, which takes it.
  if (!page) return;
  if (next)
    page->SelectNext();
  else
    page->SelectPrevious();
}

void TFormDesigner::ShowHelpCentre() { show_help_centre(this, false, false); }

void TFormDesigner::imgSaveAsClick() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || !mCanvas) return;
  // The rectangle the design scene draws the design in, at the canvas's zoom.
  const rDesignView view = mCanvas->View();
  rRectD layout;
  if (view.one_to_one)
    mCanvas->GetOneToOneView(view.extent_width, view.extent_height, layout);
  else
    mCanvas->GetFitView(view.extent_width, view.extent_height, layout);
  design_image_save({.owner = this,
                     .root = std::move(root),
                     .focused = FocusedTreeEntry(),
                     .layout = layout,
                     .last_folder = gAppCommons ? &gAppCommons->path_bimg : nullptr,
                     .ask = [this](const rFileQuestion& question) { return AskFileName(question); }});
}

void TFormDesigner::ShowHint(const std::string& text) {
  if (mHint) mHint->setText(qstring_from_text(text));
}

bool TFormDesigner::AutoFit() const { return gAppCommons ? gAppCommons->auto_fit : true; }

void TFormDesigner::SetAutoFit(bool on) {
  if (gAppCommons) gAppCommons->auto_fit = on;
}

void TFormDesigner::ShowCanvasPattern() {
  const int32_t index = canvas_menu_index(gAppCommons ? gAppCommons->scn_canv : 0);
  if (index < 0) return;
  const bool was = mUpdating;
  mUpdating = true;
  for (int32_t i = 0; i < cnCanvasMenuCount; ++i)
    if (QAction* item = Command(cnCanvasMenu[i].item)) item->setChecked(i == index);
  mUpdating = was;
}
