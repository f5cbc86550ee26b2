#include "tools/dialogs/form_tool_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_dialog_widgets.h"
#include "tools/dialogs/com_font_button.h"
#include "framework/text/zef_stored_text.h"
#include "tools/dialogs/com_numbering_pages.h"
#include "tools/dialogs/com_shadow_group.h"
#include "tools/dialogs/com_shadow_headings.h"
#include "tools/dialogs/com_shape_spins.h"
#include "tools/dialogs/com_tool_dialog_frame.h"
#include "tools/dialogs/com_tool_text_frame.h"

namespace {

// The text dialogs' tab indices of a run: top tabs, then the sub-tabs of "Annotation",
// "Shape" and "Numbering".
int32_t gToolTextTabIndex[4] = {0, 0, 0, 0};

const rSpinForm cnToolTextPaddingSpin{"", true, 2, 0.2, 1, 199};
const rSpinForm cnToolTextSpacingSpin{"", true, 2, 0.2, 1, 99};
const rSpinForm cnToolTextShiftXSpin{"", true, 2, 0.05, -19, 19};
const rSpinForm cnToolTextShiftYSpin{"", true, 2, 0.05, -9, 9};
const rSpinForm cnToolTextBorderSpin{"", true, 2, 0.2, 0.1, 99};

struct rToolTextPageInfo {
  int32_t tab;
  const char* tab_caption;
  const char* heading;
  const char* help;
};
constexpr rToolTextPageInfo cnToolTextPages[TOOLTEXT_PAGES] = {
    {0, "Text", "Annotation Text", "quellon-pictavon-doc-tab-annotation-text.chm"},
    {0, "Text Shadow", "Annotation Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {1, "Form", "Cloud Shape Form", "quellon-pictavon-doc-tab-shape-form.chm"},
    {1, "Form Shadow", "Cloud Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {2, "Type", "Numbering Type & Text", "quellon-pictavon-doc-tab-numbering-and.chm"},
    {2, "Shape", "Numbering Shape", "quellon-pictavon-doc-tab-shape-form.chm"},
    {2, "Text Shadow", "Numbering Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {2, "Shape Shadow", "Numbering Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
};

struct rToolTextShadowInfo {
  eToolTextPage page;
  const char* use_caption;
  eShadowOutline outline;
};
constexpr rToolTextShadowInfo cnToolTextShadows[TOOLTEXT_SHADOWS] = {
    {TOOLTEXT_TEXT_SHADOW, "Use Annotation Text Shadow ", SHADOW_OUTLINE_NONE},
    {TOOLTEXT_FORM_SHADOW, "Use Shape Shadow ", SHADOW_OUTLINE_WITH_USE},
    {TOOLTEXT_NUMBERING_TEXT_SHADOW, "Use Numbering Text Shadow ", SHADOW_OUTLINE_NONE},
    {TOOLTEXT_NUMBERING_SHAPE_SHADOW, "Use Numbering Shape Shadow ", SHADOW_OUTLINE_WITH_USE},
};

constexpr int32_t cnToolTextHeading = 32, cnToolTextPageHeading = 28;

std::unique_ptr<rShadowAttr>& text_shadow_slot(rTTextAttr& record, int32_t which) {
  switch (which) {
    case TOOLTEXT_SHADOW_TEXT: return record.text_shadow;
    case TOOLTEXT_SHADOW_SHAPE: return record.shape_shadow;
    case TOOLTEXT_SHADOW_NUMBER: return record.numbering.text_shadow;
    default: return record.numbering.shape.shadow;
  }
}

}  // namespace

rToolTextOptions text_tool_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTTextAttr* object,
                                      rTTextAttr* current_tool, const std::string& text, const std::string& number,
                                      const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .record = object,
          .current_tool = current_tool,
          .caption = "Text Object Properties",
          .sample_text = text,
          .sample_number = number,
          .web_safe = web_safe};
}

rToolTextOptions text_tool_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTTextAttr* tool,
                                            const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .record = tool,
          .current_tool = nullptr,
          .caption = "The Current Text Tool Properties",
          .sample_text = "",
          .sample_number = "1",
          .web_safe = web_safe};
}

TFormToolText::TFormToolText(const rToolTextOptions& options)
    : QDialog(options.owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      mSampleText(options.sample_text),
      mSampleNumber(options.sample_number),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mCurrentTool(options.current_tool),
      mRecord(options.record),
      mWorking(rTTextAttr::Create()),
      mSettings(options.settings ? options.settings : gCaptureCommons),
      mFontPanel(options.font_panel),
      mFontState(std::make_unique<rFontState>()) {
  if (!mSettings) {
    mOwnSettings = std::make_unique<rCaptureCommons>();
    mSettings = mOwnSettings.get();
  }
  if (!mFontPanel) {
    mOwnFontPanel = std::make_unique<TFormPanelFont>();
    mFontPanel = mOwnFontPanel.get();
  }
  mWorking->Assign(mRecord);
  EnsureShadows();
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  mProfileBox = std::make_unique<cProfileBox>(cProfileBox::Of<rTTextAttr>(gTextProfiles.get(), save_text_profiles));
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildFrame();
  mLocaleBox = std::make_unique<cLocaleBox>(mLocales);
  mScene = std::make_unique<TViewScene>(this);
  mView = new TViewControl(mPreviewPanel, this, mScene.get());
  BindHandlers();
}

TFormToolText::~TFormToolText() {
  qApp->removeEventFilter(this);
  if (mFontPanel && mFontPanel->Attached()) mFontPanel->DetachFont();
  delete mView;
  mView = nullptr;
}

// ---- building ----

void TFormToolText::BuildFrame() {
  setFixedSize(581, 462);
  widget_set_background(this, gUIColorPanel);
  mTopHeading = new TQLNHeading(this);
  mTopHeading->setGeometry(0, 0, 581, cnToolTextHeading);
  mTopHeading->SetFullHeight(true);
  mTopHeading->SetIcon("..\\tool_set_text.png");
  mTopHeading->SetButtonTipType(BTT_WINDOW);
  mTopHeading->ButtonTip = "Get Help about this Window";
  mTopHeading->SetAHelpFile("quellon-pictavon-doc-tool-text.chm");

  auto* left = new QTabWidget(this);
  left->setGeometry(6, cnToolTextHeading + 4, 196, 382);
  auto* profiles_page = new QWidget;
  left->addTab(profiles_page, "Profiles && Preview");
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setMaxVisibleItems(20);
  mProfiles->setGeometry(6, 8, 180, 26);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setGeometry(6, 40, 40, 26);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setGeometry(52, 40, 40, 26);
  mPreviewPanel = new QWidget(profiles_page);
  mPreviewPanel->setGeometry(6, 74, 180, 270);

  mTabs = new QTabWidget(this);
  mTabs->setGeometry(208, cnToolTextHeading + 4, 367, 382);
  const char* tab_captions[3] = {"Annotation", "Shape", "Numbering"};
  for (int32_t t = 0; t < 3; ++t) {
    mSubTabs[t] = new QTabWidget;
    mSubTabs[t]->setTabPosition(QTabWidget::South);
    mTabs->addTab(mSubTabs[t], tab_captions[t]);
  }
  for (int32_t p = 0; p < TOOLTEXT_PAGES; ++p) {
    const rToolTextPageInfo& info = cnToolTextPages[p];
    auto* page = new QWidget;
    widget_set_background(page, gUIColorPanel);
    mSubTabs[info.tab]->addTab(page, info.tab_caption);
    mPages[p] = page;
    auto* heading = new TQLNHeading(page);
    heading->setFixedHeight(cnToolTextPageHeading);
    heading->SetFullHeight(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading);
    column->addStretch(1);
    heading->SetCaptionText(info.heading);
    heading->SetFontSize(10);
    heading->SetButtonTipType(BTT_TAB);
    heading->ButtonTip = "Get Help about this Tab";
    heading->SetAHelpFile(info.help);
    mHeadings[p] = heading;
  }
  BuildTextPage(mPages[TOOLTEXT_TEXT]);
  BuildFormPage(mPages[TOOLTEXT_FORM]);
  mShadowHeadings = std::make_unique<cShadowHeadings>();
  for (int32_t s = 0; s < TOOLTEXT_SHADOWS; ++s) {
    const rToolTextShadowInfo& info = cnToolTextShadows[s];
    auto* holder = new QWidget(mPages[info.page]);
    holder->setGeometry(0, cnToolTextPageHeading, 357, 300);
    mShadows[s] = std::make_unique<cShadowGroup>(holder, info.use_caption, info.outline, &mGuard);
    mShadowHeadings->Add(mHeadings[info.page], mShadows[s].get(), false);
  }
  mNumbering = std::make_unique<cNumberingPages>(mPages[TOOLTEXT_NUMBERING_TYPE], mPages[TOOLTEXT_NUMBERING_SHAPE],
                                                 &mGuard, mColorPopup.get());
  mNumbering->AddHeadingTools(mHeadings[TOOLTEXT_NUMBERING_TYPE]);
  mNumbering->TextPage = [this]() -> const cStoredTextPage& {
    return cStoredTextPage::ForLocale(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
  };

  mAlsoCurrent = dialog_check(this, "Set also as The Current Tool", 12, 428, 260);
  mApply = new QPushButton("Apply", this);
  mApply->setGeometry(395, 426, 84, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(487, 426, 84, 28);
}

void TFormToolText::BuildTextPage(QWidget* page) {
  mTextFont = dialog_button(page, "Font", 12, 38, 104, 28, BTN_ROUND);
  mTextColor = dialog_color_button(page, "Text Color", 130, 38);
  dialog_label(page, "Padding (px)", 12, 76, 150);
  mTextPadding = dialog_spin(page, 12, 98, cnToolTextPaddingSpin);
  dialog_label(page, "Spacing (px)", 190, 76, 150);
  mTextSpacing = dialog_spin(page, 190, 98, cnToolTextSpacingSpin);
  dialog_label(page, "Text Align", 12, 134, 150);
  mTextAlign = new QComboBox(page);
  mTextAlign->setGeometry(12, 156, 150, 26);
  for (const char* entry : {"Left", "Center", "Right"}) mTextAlign->addItem(entry);
  dialog_label(page, "Text Locale", 190, 134, 150);
  mLocales = new QComboBox(page);
  mLocales->setGeometry(190, 156, 160, 26);
  dialog_label(page, "ShiftX", 12, 192, 150);
  mTextShiftX = dialog_spin(page, 12, 214, cnToolTextShiftXSpin);
  dialog_label(page, "ShiftY", 190, 192, 150);
  mTextShiftY = dialog_spin(page, 190, 214, cnToolTextShiftYSpin);
  mTextSingle = dialog_check(page, "Apply gradient to Text as a whole", 12, 256, 330);
}

void TFormToolText::BuildFormPage(QWidget* page) {
  mUseShape = dialog_check(page, "Use Shape for Text", 12, 36, 200);
  mShape = new QComboBox(page);
  mShape->setObjectName("textType");
  mShape->setGeometry(12, 62, 200, 26);
  mShapeSpins = std::make_unique<cShapeSpins>(page, 12, 94, &mGuard);
  mShapeBack = dialog_color_button(page, "Background", 12, 210);
  mBorderColor = dialog_color_button(page, "Border Color", 190, 210);
  mUseShapeBorder = dialog_check(page, "Use Shape Border (px)", 12, 246, 220);
  mShapeBorder = dialog_spin(page, 12, 270, cnToolTextBorderSpin);
}

rColorButton TFormToolText::ColorBinding(int32_t index) const {
  rTTextAttr& w = *mWorking;
  switch (index) {
    case 0: return {mTextColor, {&w.txt_color, &w.txt_grad}};
    case 1: return {mShapeBack, {&w.shp_bgclr, &w.shp_bggrd}, false, true};
    case 2: return {mBorderColor, {&w.shp_boclr, &w.shp_bogrd}};
    default: return {};
  }
}

// ---- handlers ----

void TFormToolText::BindHandlers() {
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  dialog_profiles_bind(Profiles(), mWorking.get(), [this] {
    EnsureShadows();
    LoadControls();
    Redraw();
  });

  std::vector<cShadowGroup*> shadows;
  for (auto& group : mShadows) shadows.push_back(group.get());
  tool_text_bind(rToolTextWiring{.owner = this,
                                 .guard = &mGuard,
                                 .popup = mColorPopup.get(),
                                 .colors = 3,
                                 .color = [this](int32_t index) { return ColorBinding(index); },
                                 .shadows = shadows,
                                 .headings = mShadowHeadings.get(),
                                 .numbering = mNumbering.get(),
                                 .text = TextControls(),
                                 .changed = [this] { Changed(); },
                                 .pasted =
                                     [this] {
                                       EnsureShadows();
                                       BindShadows();
                                     },
                                 .store_locale = [this] { StoreLocale(); },
                                 .open_font = [this](QWidget* button, std::string* face, int32_t* size,
                                                     uint8_t* attributes) { OpenFont(button, face, size, attributes); }},
                 mWorking.get());

  // Form page.
  mUseShape->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->shp_using = box->Checked();
    ShowShapeControls();
    Changed();
  };
  for (int32_t i = 0; i < cnBodyShapes; ++i) mShape->addItem(body_shape_caption(i));
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    shape_choice_store(*mWorking, body_shape_choose(shape_choice_of(*mWorking), index));
    ShowShapeControls();
    Changed();
  });
  mShapeSpins->OnStore = [this](int32_t which, double value) {
    if (!Idle() || !mWorking->shp_using) return;
    shape_spin_store(*mWorking, mShapeSpins->Params(), which, value);
    Changed();
  };
}

void TFormToolText::OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes) {
  font_button_open(mFontPanel, button, *mFontState, {face, size, attributes}, [this] { Changed(); });
}

void TFormToolText::Changed() {
  SyncProfile();
  Redraw();
}

void TFormToolText::Redraw() {
  if (mScene) mScene->Invalidate(false, 0, 0);
}

void TFormToolText::SyncProfile() { dialog_profiles_sync(Profiles(), *mWorking); }

rDialogProfiles TFormToolText::Profiles() {
  return {this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
}

// ---- records ----

void TFormToolText::EnsureShadows() {
  for (int32_t s = 0; s < TOOLTEXT_SHADOWS; ++s) {
    std::unique_ptr<rShadowAttr>& slot = text_shadow_slot(*mWorking, s);
    if (!slot) slot = rShadowAttr::Create();
  }
}

void TFormToolText::BindShadows() {
  for (int32_t s = 0; s < TOOLTEXT_SHADOWS; ++s) mShadows[s]->Bind(text_shadow_slot(*mWorking, s).get());
}

void TFormToolText::LoadControls() {
  cDialogGuard hold(&mGuard);
  EnsureShadows();
  rTTextAttr& w = *mWorking;
  color_button_show(ColorBinding(0));
  tool_text_show(TextControls(), w);
  mUseShape->SetChecked(w.shp_using);
  ShowShapeControls();
  BindShadows();
  mNumbering->Bind(&w.numbering, &w.txt_jnumb);
}

// With the shape off every Form page control is disabled and the shape box, its
// parameters and the border width are blank; with it on they show the stored shape.
void TFormToolText::ShowShapeControls() {
  cDialogGuard hold(&mGuard);
  rTTextAttr& w = *mWorking;
  const bool on = w.shp_using;
  mShape->setEnabled(on);
  mShapeBack->SetEnabled(on);
  mBorderColor->SetEnabled(on);
  mUseShapeBorder->SetEnabled(on);
  mShapeBorder->setEnabled(on);
  if (!on) {
    mShape->setCurrentIndex(-1);
    mShapeSpins->ShowValues(SHAPE_PARAMS_NONE, 0, 0, 0, 0);
    return;
  }
  const int32_t index = body_shape_index(shape_choice_of(w));
  mShape->setCurrentIndex(index);
  mShapeSpins->Show(index < 0 ? SHAPE_PARAMS_NONE : body_shape_params(index), w);
  mShapeBorder->SetValue(w.shp_borsz);
  color_button_show(ColorBinding(1));
  color_button_show(ColorBinding(2));
}

void TFormToolText::FillLocales() { mLocaleBox->Fill(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt, &mGuard); }

void TFormToolText::StoreLocale() {
  mLocaleBox->Store(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
  // The custom number is stored in the page of the locale chosen.
  mNumbering->StoreCustomText();
}

rToolTextControls TFormToolText::TextControls() const {
  return {mTextFont, mTextPadding, mTextAlign, mTextSpacing, mLocales, mTextShiftX, mTextShiftY, mTextSingle,
          mShapeBorder, mUseShapeBorder};
}

// ---- ending ----

void TFormToolText::Apply() {
  if (!mApply->isEnabled() || !mRecord) return;
  for (int32_t s = 0; s < TOOLTEXT_SHADOWS; ++s) {
    std::unique_ptr<rShadowAttr>& slot = text_shadow_slot(*mWorking, s);
    if (slot && !slot->shd_using) slot.reset();
  }
  mRecord->Assign(mWorking.get());
  if (mCurrentTool && mAlsoCurrent->Checked()) mCurrentTool->Assign(mWorking.get());
  EnsureShadows();
  BindShadows();
  accept();
}

void TFormToolText::Cancel() { reject(); }

void TFormToolText::ShowPage(eToolTextPage page) {
  const int32_t tab = cnToolTextPages[page].tab;
  mTabs->setCurrentIndex(tab);
  mSubTabs[tab]->setCurrentWidget(mPages[page]);
}

void TFormToolText::showEvent(QShowEvent* event) {
  if (mFontPanel && mFontPanel->Attached()) mFontPanel->DetachFont();
  mTopHeading->SetCaptionText(mCaption);
  mTopHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  for (TQLNHeading* heading : mHeadings) heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  LoadControls();
  mAlsoCurrent->setVisible(mCurrentTool != nullptr);
  mAlsoCurrent->SetChecked(false);
  dialog_profiles_fill(Profiles());
  SyncProfile();
  FillLocales();
  mShadowHeadings->ShowPasteEnabled();
  mNumbering->ShowPasteEnabled();
  mProfiles->setFocus();
  if (mSettings->form_seta.IsUnset()) window_move_onscreen(this, mX, mY);
  else mSettings->form_seta.ApplyTo(this, true);
  tool_text_tabs_restore(mTabs, mSubTabs, gToolTextTabIndex);
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  Redraw();
}

void TFormToolText::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  mSettings->form_seta.CaptureFrom(this);
  tool_text_tabs_keep(mTabs, mSubTabs, gToolTextTabIndex);
  QDialog::hideEvent(event);
}

bool TFormToolText::eventFilter(QObject* watched, QEvent* event) {
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
