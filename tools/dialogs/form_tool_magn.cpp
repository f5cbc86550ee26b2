#include "tools/dialogs/form_tool_magn.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_dialog_widgets.h"
#include "tools/dialogs/com_shadow_group.h"
#include "tools/dialogs/com_shadow_headings.h"
#include "tools/dialogs/com_tool_dialog_frame.h"

namespace {

// The page shown when the last magnifier dialog of the run closed.
int32_t gToolMagnTabIndex = 0;

struct rMagnifierFilter {
  uint8_t code;
  const char* caption;
};
constexpr rMagnifierFilter cnMagnifierFilterBox[cnMagnifierFilters] = {
    {0, "None"},     {1, "Bilinear (fastest)"}, {3, "Hermite"},  {2, "Hanning"},  {11, "Hamming"},
    {12, "Kaiser"},  {14, "Gaussian"},          {4, "Quadric"},  {13, "Mitchell"}, {5, "Bicubic (slowest)"},
};

const rSpinForm cnMagnFactorSpin{"", true, 2, 0.05, 1, 20};
const rSpinForm cnMagnBorderSpin{"", true, 2, 0.1, 0.1, 20};
const rSpinForm cnMagnRoundingSpin{"", true, 0, 1, 1, 999};
// The dilation of a lens glass; a deep glass starts higher.
constexpr double cnLensDilationMin = 0.01, cnDeepDilationMin = 0.96, cnDilationMax = 7;

constexpr int32_t cnMagnWidth = 700, cnMagnHeight = 430, cnMagnHeading = 32, cnMagnPageHeading = 28;

}  // namespace

int32_t magnifier_filter_index(uint8_t code) {
  for (int32_t i = 0; i < cnMagnifierFilters; ++i)
    if (cnMagnifierFilterBox[i].code == code) return i;
  return 0;
}

uint8_t magnifier_filter_code(int32_t index) {
  return index >= 0 && index < cnMagnifierFilters ? cnMagnifierFilterBox[index].code : 0;
}

const char* magnifier_filter_caption(int32_t index) {
  return index >= 0 && index < cnMagnifierFilters ? cnMagnifierFilterBox[index].caption : "";
}

rToolMagnOptions magnifier_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, cBitmap* image,
                                      rTMagnAttr* object, rTMagnAttr* current_tool, const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .sample = image,
          .record = object,
          .current_tool = current_tool,
          .caption = "Magnifier Effect Object Properties",
          .web_safe = web_safe};
}

rToolMagnOptions magnifier_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTMagnAttr* tool,
                                            const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .sample = nullptr,
          .record = tool,
          .current_tool = nullptr,
          .caption = "The Current Magnifier Effect Tool Properties",
          .web_safe = web_safe};
}

TFormToolMagn::TFormToolMagn(const rToolMagnOptions& options)
    : QDialog(options.owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mSample(options.sample),
      mCurrentTool(options.current_tool),
      mRecord(options.record),
      mWorking(rTMagnAttr::Create()),
      mSettings(options.settings ? options.settings : gCaptureCommons) {
  if (!mSettings) {
    mOwnSettings = std::make_unique<rCaptureCommons>();
    mSettings = mOwnSettings.get();
  }
  mWorking->Assign(mRecord);
  EnsureShadow();
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  mProfileBox =
      std::make_unique<cProfileBox>(cProfileBox::Of<rTMagnAttr>(gMagnifierProfiles.get(), save_magnifier_profiles));
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildFrame();
  mScene = std::make_unique<TViewScene>(this);
  mView = new TViewControl(mPreviewPanel, this, mScene.get());
  BindHandlers();
}

TFormToolMagn::~TFormToolMagn() {
  qApp->removeEventFilter(this);
  delete mView;
  mView = nullptr;
}

// ---- building ----

void TFormToolMagn::BuildFrame() {
  setFixedSize(cnMagnWidth, cnMagnHeight);
  widget_set_background(this, gUIColorPanel);
  mTopHeading = new TQLNHeading(this);
  mTopHeading->setGeometry(0, 0, cnMagnWidth, cnMagnHeading);
  mTopHeading->SetFullHeight(true);
  mTopHeading->SetIcon("..\\tool_set_magn.png");
  mTopHeading->SetButtonTipType(BTT_WINDOW);
  mTopHeading->ButtonTip = "Get Help about this Window";
  mTopHeading->SetAHelpFile("quellon-pictavon-doc-tool-magnifier.chm");

  auto* left = new QTabWidget(this);
  left->setGeometry(6, cnMagnHeading + 4, 322, 348);
  auto* profiles_page = new QWidget;
  left->addTab(profiles_page, "Profiles && Preview");
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setMaxVisibleItems(20);
  mProfiles->setGeometry(8, 8, 200, 26);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setGeometry(214, 8, 40, 26);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setGeometry(260, 8, 40, 26);
  mPreviewPanel = new QWidget(profiles_page);
  mPreviewPanel->setGeometry(8, 44, 300, 250);

  mTabs = new QTabWidget(this);
  mTabs->setGeometry(334, cnMagnHeading + 4, 360, 348);
  const char* captions[TOOLMAGN_PAGES][3] = {
      {"Effect", "Magnifier Effect", "quellon-pictavon-doc-tab-magnifier-effect.chm"},
      {"Shadow", "Magnifier Shadow", "quellon-pictavon-doc-tab-shadow.chm"}};
  for (int32_t p = 0; p < TOOLMAGN_PAGES; ++p) {
    auto* page = new QWidget;
    widget_set_background(page, gUIColorPanel);
    mTabs->addTab(page, captions[p][0]);
    mPages[p] = page;
    auto* heading = new TQLNHeading(page);
    heading->setFixedHeight(cnMagnPageHeading);
    heading->SetFullHeight(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading);
    column->addStretch(1);
    heading->SetCaptionText(captions[p][1]);
    heading->SetFontSize(10);
    heading->SetButtonTipType(BTT_TAB);
    heading->ButtonTip = "Get Help about this Tab";
    heading->SetAHelpFile(captions[p][2]);
    mHeadings[p] = heading;
  }
  BuildEffectPage(mPages[TOOLMAGN_EFFECT]);
  auto* holder = new QWidget(mPages[TOOLMAGN_SHADOW]);
  holder->setGeometry(0, cnMagnPageHeading, 354, 290);
  mShadow = std::make_unique<cShadowGroup>(holder, "Use Magnifier Shape Shadow ", SHADOW_OUTLINE_WITH_USE, &mGuard);
  mShadowHeadings = std::make_unique<cShadowHeadings>();
  mShadowHeadings->Add(mHeadings[TOOLMAGN_SHADOW], mShadow.get(), false);

  mAlsoCurrent = dialog_check(this, "Set also as The Current Tool", 12, cnMagnHeight - 34, 260);
  mApply = new QPushButton("Apply", this);
  mApply->setGeometry(cnMagnWidth - 186, cnMagnHeight - 36, 84, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(cnMagnWidth - 94, cnMagnHeight - 36, 84, 28);
}

void TFormToolMagn::BuildEffectPage(QWidget* page) {
  dialog_label(page, "Magnification (x)", 12, 36, 160);
  mFactor = dialog_spin(page, 12, 58, cnMagnFactorSpin);
  dialog_label(page, "Lens shape", 180, 36, 160);
  mShape = new QComboBox(page);
  mShape->setGeometry(180, 58, 164, 26);
  mUseBorder = dialog_check(page, "Use Lens Border (px)", 12, 96, 166);
  mBorder = dialog_spin(page, 12, 120, cnMagnBorderSpin);
  dialog_label(page, "Rounding (px)", 180, 98, 160);
  mRounding = dialog_spin(page, 180, 120, cnMagnRoundingSpin);
  mBorderColor = dialog_color_button(page, "Border Color", 12, 158);
  dialog_label(page, "Glass Effect", 12, 196, 160);
  mGlass = new QComboBox(page);
  mGlass->setGeometry(12, 218, 150, 26);
  dialog_label(page, "Dilation", 180, 196, 160);
  mDilation = dialog_spin(page, 180, 218, {"", true, 2, 0.01, cnLensDilationMin, cnDilationMax});
  dialog_label(page, "Upsampling Filter", 12, 256, 200);
  mFilter = new QComboBox(page);
  mFilter->setGeometry(12, 278, 200, 26);
}

rColorButton TFormToolMagn::BorderBinding() const {
  return {mBorderColor, {&mWorking->mag_boclr, &mWorking->mag_bogrd}};
}

// ---- handlers ----

void TFormToolMagn::BindHandlers() {
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  dialog_profiles_bind(Profiles(), mWorking.get(), [this] {
    EnsureShadow();
    LoadControls();
    Redraw();
  });

  mColorPopup->OnChanged = [this] { Changed(); };
  mBorderColor->OnClick = [this](TQLNColorButton*) {
    if (Idle()) mColorPopup->Open(BorderBinding());
  };
  mBorderColor->OnRClick = [this](TQLNColorButton*) {
    if (Idle()) mColorPopup->RightClick(BorderBinding());
  };
  cShadowGroup& group = *mShadow;
  group.OnChanged = [this] { Changed(); };
  const auto binding = [&group](TQLNColorButton* button) {
    return rColorButton{button, {group.Shadow() ? &group.Shadow()->shd_shclr : nullptr, nullptr}};
  };
  group.OnColorClick = [this, binding](TQLNColorButton* button) { mColorPopup->Open(binding(button)); };
  group.OnColorRClick = [this, binding](TQLNColorButton* button) { mColorPopup->Mixer(binding(button)); };
  mShadowHeadings->OnChanged = [this] { Changed(); };

  const auto spin = [this](TSpinEditGauge* edit, double rTMagnAttr::*field) {
    edit->OnChange = [this, field](TSpinEditGauge* sender) {
      if (!Idle() || !sender->isEnabled()) return;
      (*mWorking).*field = dialog_spin_clamped(sender);
      Changed();
    };
  };
  spin(mFactor, &rTMagnAttr::mag_factr);
  spin(mBorder, &rTMagnAttr::mag_borsz);
  spin(mRounding, &rTMagnAttr::mag_round);
  spin(mDilation, &rTMagnAttr::mag_efdil);
  for (uint8_t code = 0; code < 3; ++code) {
    mShape->addItem(QString::fromStdString(lens_shape_caption(code)));
    mGlass->addItem(QString::fromStdString(glass_effect_caption(code)));
  }
  for (int32_t i = 0; i < cnMagnifierFilters; ++i) mFilter->addItem(magnifier_filter_caption(i));
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->mag_shape = uint8_t(index);
    ShowRounding();
    Changed();
  });
  mUseBorder->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->mag_usebo = box->Checked();
    Changed();
  };
  connect(mGlass, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->mag_gleff = uint8_t(index);
    UpdateDilationRange();
    Changed();
  });
  connect(mFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->mag_filtr = magnifier_filter_code(index);
    Changed();
  });
}

void TFormToolMagn::Changed() {
  SyncProfile();
  Redraw();
}

void TFormToolMagn::Redraw() {
  if (mScene) mScene->Invalidate(false, 0, 0);
}

void TFormToolMagn::SyncProfile() { dialog_profiles_sync(Profiles(), *mWorking); }

rDialogProfiles TFormToolMagn::Profiles() {
  return {this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
}

// ---- records ----

void TFormToolMagn::EnsureShadow() {
  if (!mWorking->shadow) mWorking->shadow = rShadowAttr::Create();
}

void TFormToolMagn::LoadControls() {
  cDialogGuard hold(&mGuard);
  EnsureShadow();
  rTMagnAttr& w = *mWorking;
  mFactor->SetValue(w.mag_factr);
  mUseBorder->SetChecked(w.mag_usebo);
  mBorder->SetValue(w.mag_borsz);
  mRounding->SetValue(w.mag_round);
  color_button_show(BorderBinding());
  mShape->setCurrentIndex(w.mag_shape < 3 ? int32_t(w.mag_shape) : -1);
  mGlass->setCurrentIndex(w.mag_gleff < 3 ? int32_t(w.mag_gleff) : -1);
  ShowRounding();
  UpdateDilationRange();
  // A code the box does not list shows "None" and stays stored until the box is changed.
  mFilter->setCurrentIndex(magnifier_filter_index(w.mag_filtr));
  mShadow->Bind(w.shadow.get());
}

void TFormToolMagn::ShowRounding() { mRounding->setEnabled(mWorking->mag_shape == LENS_RRECT); }

// Lens 0.01 to 7, Deep 0.96 to 7, None disabled; the stored value is held to the range,
// stored back and shown.
void TFormToolMagn::UpdateDilationRange() {
  cDialogGuard hold(&mGuard);
  const uint8_t effect = mWorking->mag_gleff;
  if (effect != GLASS_WLENS && effect != GLASS_DEEP) {
    mDilation->setEnabled(false);
    return;
  }
  const double low = effect == GLASS_DEEP ? cnDeepDilationMin : cnLensDilationMin;
  mDilation->SetRange(low, cnDilationMax);
  mDilation->SetGaugeRange(low, cnDilationMax, low);
  mDilation->setEnabled(true);
  const double value = mWorking->mag_efdil;
  mWorking->mag_efdil = std::isnan(value) ? low : std::clamp(value, low, cnDilationMax);
  mDilation->SetValue(mWorking->mag_efdil);
}

// ---- ending ----

void TFormToolMagn::Apply() {
  if (!mApply->isEnabled() || !mRecord) return;
  if (mWorking->shadow && !mWorking->shadow->shd_using) mWorking->shadow.reset();
  mRecord->Assign(mWorking.get());
  if (mCurrentTool && mAlsoCurrent->Checked()) mCurrentTool->Assign(mWorking.get());
  EnsureShadow();
  mShadow->Bind(mWorking->shadow.get());
  accept();
}

void TFormToolMagn::Cancel() { reject(); }

void TFormToolMagn::ShowPage(eToolMagnPage page) { mTabs->setCurrentIndex(page); }

void TFormToolMagn::showEvent(QShowEvent* event) {
  mTopHeading->SetCaptionText(mCaption);
  mTopHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  for (TQLNHeading* heading : mHeadings) heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  LoadControls();
  mAlsoCurrent->setVisible(mCurrentTool != nullptr);
  mAlsoCurrent->SetChecked(false);
  dialog_profiles_fill(Profiles());
  SyncProfile();
  mShadowHeadings->ShowPasteEnabled();
  if (mSettings->form_setm.IsUnset()) window_move_onscreen(this, mX, mY);
  else mSettings->form_setm.ApplyTo(this, true);
  mTabs->setCurrentIndex(gToolMagnTabIndex);
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  tool_dialog_keyboard_on_show(this, mProfiles);
  Redraw();
}

void TFormToolMagn::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  mSettings->form_setm.CaptureFrom(this);
  gToolMagnTabIndex = mTabs->currentIndex();
  QDialog::hideEvent(event);
}

bool TFormToolMagn::eventFilter(QObject* watched, QEvent* event) {
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
