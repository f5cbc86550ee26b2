#include "tools/dialogs/form_tool_figure.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "capture/records/com_shadow_attr.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "tools/common/com_profile_box.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_dialog_widgets.h"
#include "tools/dialogs/com_shadow_headings.h"
#include "tools/dialogs/com_tool_dialog_frame.h"

namespace {

constexpr int32_t cnFigureHeading = 32, cnFigurePageHeading = 28, cnFigureGap = 6, cnFigureBottom = 44;
// The right tabs: wide enough for the shared shadow group.
constexpr int32_t cnFigureRightWidth = 352;

}  // namespace

TFormToolFigure::TFormToolFigure(const rToolFigureOptions& options, const rToolFigureLook& look,
                                 std::unique_ptr<cProfileBox> box)
    : QDialog(options.owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      mLook(look),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mWithCurrentTool(options.with_current_tool),
      mSettings(options.settings ? options.settings : gCaptureCommons),
      mProfileBox(std::move(box)) {
  if (!mSettings) {
    mOwnSettings = std::make_unique<rCaptureCommons>();
    mSettings = mOwnSettings.get();
  }
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildFrame();
  mScene = std::make_unique<TViewScene>(this);
  mView = new TViewControl(mPreviewPanel, this, mScene.get());
  BindFrame();
}

TFormToolFigure::~TFormToolFigure() {
  qApp->removeEventFilter(this);
  delete mView;
  mView = nullptr;
}

void TFormToolFigure::BuildFrame() {
  const int32_t w = mLook.width, h = mLook.height;
  setFixedSize(w, h);
  widget_set_background(this, gUIColorPanel);
  mTopHeading = new TQLNHeading(this);
  mTopHeading->setGeometry(0, 0, w, cnFigureHeading);
  mTopHeading->SetFullHeight(true);
  mTopHeading->SetIcon(mLook.icon);
  mTopHeading->SetButtonTipType(BTT_WINDOW);
  mTopHeading->ButtonTip = "Get Help about this Window";
  mTopHeading->SetAHelpFile(mLook.help_file);

  const int32_t top = cnFigureHeading + 4, tabs_height = h - top - cnFigureBottom;
  const int32_t left_width = w - 3 * cnFigureGap - cnFigureRightWidth;
  auto* left = new QTabWidget(this);
  left->setGeometry(cnFigureGap, top, left_width, tabs_height);
  auto* profiles_page = new QWidget;
  widget_set_background(profiles_page, gUIColorPanel);
  left->addTab(profiles_page, "Profiles && Preview");
  const int32_t inner = left_width - 14;  // the page's width inside the tab frame
  const int32_t preview_left = (inner - mLook.preview_width) / 2;
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setMaxVisibleItems(20);
  mProfiles->setGeometry(preview_left, 8, mLook.preview_width - 2 * 40, 26);
  QFont bold = font();
  bold.setBold(true);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setFont(bold);
  mAddProfile->setGeometry(preview_left + mLook.preview_width - 2 * 40 + 4, 8, 36, 26);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setFont(bold);
  mDeleteProfile->setGeometry(preview_left + mLook.preview_width - 36, 8, 36, 26);
  mPreviewPanel = new QWidget(profiles_page);
  mPreviewPanel->setGeometry(preview_left, 42, mLook.preview_width, mLook.preview_height);

  mTabs = new QTabWidget(this);
  mTabs->setGeometry(w - cnFigureGap - cnFigureRightWidth, top, cnFigureRightWidth, tabs_height);
  for (int32_t p = 0; p < FIGURE_PAGES; ++p) {
    auto* page = new QWidget;
    widget_set_background(page, gUIColorPanel);
    mTabs->addTab(page, mLook.tabs[p]);
    mPages[p] = page;
    auto* heading = new TQLNHeading(page);
    heading->setFixedHeight(cnFigurePageHeading);
    heading->SetFullHeight(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading);
    column->addStretch(1);
    heading->SetCaptionText(mLook.headings[p]);
    heading->SetFontSize(10);
    heading->SetButtonTipType(BTT_TAB);
    heading->ButtonTip = "Get Help about this Tab";
    heading->SetAHelpFile(mLook.tab_help[p]);
    mHeadings[p] = heading;
  }
  auto* holder = new QWidget(mPages[FIGURE_SHADOW_PAGE]);
  holder->setGeometry(0, cnFigurePageHeading, cnFigureRightWidth - 6, tabs_height - cnFigurePageHeading - 30);
  mShadow = std::make_unique<cShadowGroup>(holder, mLook.shadow_use, mLook.shadow_outline, &mGuard);
  mShadow->SetZoomAndOutlineVisible(mLook.zoom_shown);
  mShadowHeadings = std::make_unique<cShadowHeadings>();
  mShadowHeadings->Add(mHeadings[FIGURE_SHADOW_PAGE], mShadow.get(), mLook.paste_as_drop);

  mAlsoCurrent = dialog_check(this, "Set also as The Current Tool", 12, h - 34, 260);
  mApply = new QPushButton("Apply", this);
  mApply->setGeometry(w - 186, h - 36, 84, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(w - 94, h - 36, 84, 28);
}

void TFormToolFigure::BindFrame() {
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  mColorPopup->OnChanged = [this] { Changed(); };
  cShadowGroup& group = *mShadow;
  group.OnChanged = [this] { Changed(); };
  const auto binding = [&group](TQLNColorButton* button) {
    return rColorButton{button, {group.Shadow() ? &group.Shadow()->shd_shclr : nullptr, nullptr}};
  };
  group.OnColorClick = [this, binding](TQLNColorButton* button) { mColorPopup->Open(binding(button)); };
  group.OnColorRClick = [this, binding](TQLNColorButton* button) { mColorPopup->Mixer(binding(button)); };
  mShadowHeadings->OnChanged = [this] { Changed(); };
}

void TFormToolFigure::Changed() {
  SyncProfile();
  Redraw();
}

void TFormToolFigure::Redraw() {
  if (mScene) mScene->Invalidate(false, 0, 0);
}

rDialogProfiles TFormToolFigure::Profiles() {
  return {this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
}

void TFormToolFigure::ShowShadow(rShadowAttr* shadow) { mShadow->Bind(shadow); }

void TFormToolFigure::Apply() {
  if (!mApply->isEnabled()) return;
  StoreRecord(mWithCurrentTool && mAlsoCurrent->Checked());
  accept();
}

void TFormToolFigure::showEvent(QShowEvent* event) {
  mTopHeading->SetCaptionText(mCaption);
  mTopHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  for (TQLNHeading* heading : mHeadings) heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  {
    cDialogGuard hold(&mGuard);
    LoadControls();
  }
  mAlsoCurrent->setVisible(mWithCurrentTool);
  mAlsoCurrent->SetChecked(false);
  dialog_profiles_fill(Profiles());
  SyncProfile();
  mShadowHeadings->ShowPasteEnabled();
  const rFormConfig& placement = mSettings->*mLook.placement;
  if (placement.IsUnset()) window_move_onscreen(this, mX, mY);
  else placement.ApplyTo(this, true);
  mTabs->setCurrentIndex(*mLook.remembered_tab);
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  tool_dialog_keyboard_on_show(this, mProfiles);
  Redraw();
}

void TFormToolFigure::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  (mSettings->*mLook.placement).CaptureFrom(this);
  *mLook.remembered_tab = mTabs->currentIndex();
  QDialog::hideEvent(event);
}

bool TFormToolFigure::eventFilter(QObject* watched, QEvent* event) {
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
