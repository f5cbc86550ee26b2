#include "tools/dialogs/form_tool_arr_cloud.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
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

// The four tab indices the dialogs of a run share: top tabs, then the sub-tabs of
// "Annotation", "Shape" and "Numbering".
int32_t gArrCloudTabIndex[4] = {0, 0, 0, 0};

const rSpinForm cnTextPaddingSpin{"", true, 2, 0.2, 1, 199};
const rSpinForm cnTextSpacingSpin{"", true, 2, 0.2, 1, 99};
const rSpinForm cnTextShiftSpin{"", true, 2, 0.05, -19, 19};
const rSpinForm cnOutlineSpin{"", true, 2, 0.2, 0.1, 99};

struct rArrCloudPageInfo {
  int32_t tab;
  const char* tab_caption;
  const char* heading;
  const char* help;
};
constexpr rArrCloudPageInfo cnArrCloudPages[ARRCLOUD_PAGES] = {
    {0, "Text && Type", "Annotation Text & Type", "quellon-pictavon-doc-tab-annotation-text.chm"},
    {0, "Text Shadow", "Annotation Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {1, "Form", "Cloud Shape Form", "quellon-pictavon-doc-tab-shape-form.chm"},
    {1, "Line", "Cloud Arrow Line", "quellon-pictavon-doc-tab-cloud-arrow-line.chm"},
    {1, "Form Shadow", "Cloud Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {1, "Line Shadow", "Cloud Arrow Line Shadow", "quellon-pictavon-doc-tab-line-shadow.chm"},
    {2, "Type", "Numbering Type & Text", "quellon-pictavon-doc-tab-numbering-and.chm"},
    {2, "Shape", "Numbering Shape", "quellon-pictavon-doc-tab-shape-form.chm"},
    {2, "Text Shadow", "Numbering Text Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
    {2, "Shape Shadow", "Numbering Shape Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
};

struct rArrCloudShadowInfo {
  eArrCloudPage page;
  const char* use_caption;
  eShadowOutline outline;
};
constexpr rArrCloudShadowInfo cnArrCloudShadows[ARRCLOUD_SHADOWS] = {
    {ARRCLOUD_TEXT_SHADOW, "Use Annotation Text Shadow ", SHADOW_OUTLINE_NONE},
    {ARRCLOUD_FORM_SHADOW, "Use Shape Shadow ", SHADOW_OUTLINE_WITH_USE},
    {ARRCLOUD_LINE_SHADOW, "Use Line Shadow ", SHADOW_OUTLINE_FREE},
    {ARRCLOUD_NUMBERING_TEXT_SHADOW, "Use Numbering Text Shadow ", SHADOW_OUTLINE_NONE},
    {ARRCLOUD_NUMBERING_SHAPE_SHADOW, "Use Numbering Shape Shadow ", SHADOW_OUTLINE_WITH_USE},
};

// The heights of the dialog's bands.
constexpr int32_t cnArrCloudHeading = 32, cnArrCloudPageHeading = 28;

std::unique_ptr<rShadowAttr>& shadow_slot(rTAnnotAttr& record, int32_t which) {
  switch (which) {
    case ARRCLOUD_SHADOW_TEXT: return record.text_shadow;
    case ARRCLOUD_SHADOW_SHAPE: return record.shape_shadow;
    case ARRCLOUD_SHADOW_LINE: return record.arrow_shadow;
    case ARRCLOUD_SHADOW_NUMBER: return record.numbering.text_shadow;
    default: return record.numbering.shape.shadow;
  }
}

}  // namespace

rToolArrCloudOptions arr_cloud_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTAnnotAttr* object,
                                          rTAnnotAttr* current_tool, const std::string& text,
                                          const std::string& number, const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .record = object,
          .current_tool = current_tool,
          .caption = "Arrow Cloud Object Properties",
          .sample_text = text,
          .sample_number = number,
          .web_safe = web_safe};
}

rToolArrCloudOptions arr_cloud_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTAnnotAttr* tool,
                                                const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .record = tool,
          .current_tool = nullptr,
          .caption = "The Current Arrow Cloud Tool Properties",
          .sample_text = "",
          .sample_number = "1",
          .web_safe = web_safe};
}

TFormToolArrCloud::TFormToolArrCloud(const rToolArrCloudOptions& options)
    : QDialog(options.owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      mSampleText(options.sample_text),
      mSampleNumber(options.sample_number),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mCurrentTool(options.current_tool),
      mRecord(options.record),
      mWorking(rTAnnotAttr::Create()),
      mSettings(options.settings ? options.settings : gCaptureCommons),
      mFontPanel(options.font_panel),
      mFontState(std::make_unique<rFontState>()) {
  if (!mSettings) {
    // Without the program's settings (a test, a tool run alone) the dialog keeps its own.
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
  mProfileBox = std::make_unique<cProfileBox>(cProfileBox::Of<rTAnnotAttr>(gAnnotationProfiles.get(), save_annotation_profiles));
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildFrame();
  mLocaleBox = std::make_unique<cLocaleBox>(mLocales);
  mScene = std::make_unique<TViewScene>(this);
  mView = new TViewControl(mPreviewPanel, this, mScene.get());
  BindHandlers();
}

TFormToolArrCloud::~TFormToolArrCloud() {
  qApp->removeEventFilter(this);
  if (mFontPanel && mFontPanel->Attached()) mFontPanel->DetachFont();
  delete mView;  // before the scene it shows
  mView = nullptr;
}

// ---- building ----

void TFormToolArrCloud::BuildFrame() {
  setFixedSize(581, 462);
  widget_set_background(this, gUIColorPanel);
  mTopHeading = new TQLNHeading(this);
  mTopHeading->setGeometry(0, 0, 581, cnArrCloudHeading);
  mTopHeading->SetFullHeight(true);
  mTopHeading->SetIcon("..\\tool_set_annot.png");
  mTopHeading->SetButtonTipType(BTT_WINDOW);
  mTopHeading->ButtonTip = "Get Help about this Window";
  mTopHeading->SetAHelpFile("quellon-pictavon-doc-tool-arrow-cloud.chm");

  auto* left = new QTabWidget(this);
  left->setGeometry(6, cnArrCloudHeading + 4, 196, 382);
  auto* profiles_page = new QWidget;
  left->addTab(profiles_page, "Profiles && Preview");
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setGeometry(6, 8, 180, 26);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setGeometry(6, 40, 40, 26);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setGeometry(52, 40, 40, 26);
  mPreviewPanel = new QWidget(profiles_page);
  mPreviewPanel->setGeometry(6, 74, 180, 270);

  mTabs = new QTabWidget(this);
  mTabs->setGeometry(208, cnArrCloudHeading + 4, 367, 382);
  const char* tab_captions[3] = {"Annotation", "Shape", "Numbering"};
  for (int32_t t = 0; t < 3; ++t) {
    mSubTabs[t] = new QTabWidget;
    mSubTabs[t]->setTabPosition(QTabWidget::South);
    mTabs->addTab(mSubTabs[t], tab_captions[t]);
  }
  for (int32_t p = 0; p < ARRCLOUD_PAGES; ++p) {
    const rArrCloudPageInfo& info = cnArrCloudPages[p];
    auto* page = new QWidget;
    widget_set_background(page, gUIColorPanel);
    mSubTabs[info.tab]->addTab(page, info.tab_caption);
    mPages[p] = page;
    // The heading spans the page whatever width the tabs leave it; the controls below sit
    // where each page puts them.
    auto* heading = new TQLNHeading(page);
    heading->setFixedHeight(cnArrCloudPageHeading);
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
  BuildTextPage(mPages[ARRCLOUD_TEXT]);
  BuildFormPage(mPages[ARRCLOUD_FORM]);
  BuildLinePage(mPages[ARRCLOUD_LINE]);
  BuildShadowPages();
  mNumbering = std::make_unique<cNumberingPages>(mPages[ARRCLOUD_NUMBERING_TYPE], mPages[ARRCLOUD_NUMBERING_SHAPE], &mGuard,
                                                 mColorPopup.get());
  mNumbering->AddHeadingTools(mHeadings[ARRCLOUD_NUMBERING_TYPE]);
  mNumbering->TextPage = [this]() -> const cStoredTextPage& {
    return cStoredTextPage::ForLocale(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
  };

  mAlsoCurrent = dialog_check(this, "Set also as The Current Tool", 12, 428, 260);
  mApply = new QPushButton("Apply", this);
  mApply->setGeometry(395, 426, 84, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(487, 426, 84, 28);
}

void TFormToolArrCloud::BuildTextPage(QWidget* page) {
  mTextFont = dialog_button(page, "Font", 12, 38, 104, 28, BTN_ROUND);
  mTextColor = dialog_color_button(page, "Text Color", 130, 38);
  dialog_label(page, "Padding (px)", 12, 76, 150);
  mTextPadding = dialog_spin(page, 12, 98, cnTextPaddingSpin);
  dialog_label(page, "Spacing (px)", 190, 76, 150);
  mTextSpacing = dialog_spin(page, 190, 98, cnTextSpacingSpin);
  dialog_label(page, "Text Align", 12, 134, 150);
  mTextAlign = new QComboBox(page);
  mTextAlign->setGeometry(12, 156, 150, 26);
  for (const char* entry : {"Left", "Center", "Right"}) mTextAlign->addItem(entry);
  dialog_label(page, "Text Locale", 190, 134, 150);
  mLocales = new QComboBox(page);
  mLocales->setGeometry(190, 156, 160, 26);
  dialog_label(page, "ShiftX", 12, 192, 150);
  mTextShiftX = dialog_spin(page, 12, 214, cnTextShiftSpin);
  dialog_label(page, "ShiftY", 190, 192, 150);
  mTextShiftY = dialog_spin(page, 190, 214, cnTextShiftSpin);
  mTextSingle = dialog_check(page, "Apply gradient to Text as a whole", 12, 256, 330);
}

void TFormToolArrCloud::BuildFormPage(QWidget* page) {
  mShape = new QComboBox(page);
  mShape->setGeometry(12, 38, 200, 26);
  mShapeSpins = std::make_unique<cShapeSpins>(page, 12, 72, &mGuard);
  mShapeBack = dialog_color_button(page, "Background", 12, 190);
  mBorderColor = dialog_color_button(page, "Border Color", 190, 190);
  mUseShapeBorder = dialog_check(page, "Use Shape Border (px)", 12, 228, 220);
  mShapeBorder = dialog_spin(page, 12, 252, cnOutlineSpin);
}

void TFormToolArrCloud::BuildLinePage(QWidget* page) {
  mLineType = new QComboBox(page);
  mLineType->setGeometry(12, 38, 200, 26);
  // The label and the check box trade the two caption places (50 and 108 px below the
  // page's controls' top) by line kind.
  mLineWidthLabel = dialog_label(page, "Line Width (px)", 12, 78, 170);
  mLineWidth = dialog_spin(page, 12, 100, cnOutlineSpin);
  mUseLineArrow = dialog_check(page, "Use Line Arrow (%)", 12, 136, 170);
  mLineArrow = dialog_spin(page, 12, 158, {"", true, 0, 1, 10, 999});
  mLineColor = dialog_color_button(page, "Border", 190, 100);
  mLineFill = dialog_color_button(page, "Fill", 190, 158);
  mLeftWideLabel = dialog_label(page, "Left Widening (px)", 12, 196, 170);
  mLeftWide = dialog_spin(page, 12, 218, {"", true, 2, 0.2, 0, 99});
  mRightWideLabel = dialog_label(page, "Right Widening (px)", 190, 196, 170);
  mRightWide = dialog_spin(page, 190, 218, {"", true, 2, 0.2, 0, 99});
  mCombine = dialog_check(page, "Combine line with cloud shape", 12, 260, 330);
}

void TFormToolArrCloud::BuildShadowPages() {
  mShadowHeadings = std::make_unique<cShadowHeadings>();
  for (int32_t s = 0; s < ARRCLOUD_SHADOWS; ++s) {
    const rArrCloudShadowInfo& info = cnArrCloudShadows[s];
    auto* holder = new QWidget(mPages[info.page]);
    holder->setGeometry(0, cnArrCloudPageHeading, 357, 300);
    mShadows[s] = std::make_unique<cShadowGroup>(holder, info.use_caption, info.outline, &mGuard);
    mShadowHeadings->Add(mHeadings[info.page], mShadows[s].get(), s == ARRCLOUD_SHADOW_LINE);
  }
}

rColorButton TFormToolArrCloud::ColorBinding(int32_t index) const {
  rTAnnotAttr& w = *mWorking;
  switch (index) {
    case 0: return {mTextColor, {&w.txt_color, &w.txt_grad}};
    case 1: return {mShapeBack, {&w.shp_bgclr, &w.shp_bggrd}, false, true};
    case 2: return {mBorderColor, {&w.shp_boclr, &w.shp_bogrd}};
    case 3: return {mLineColor, {&w.pen_color, &w.pen_grad}};
    case 4: return {mLineFill, {&w.cll_bgclr, &w.cll_bggrd}};
    default: return {};
  }
}

// ---- handlers ----

void TFormToolArrCloud::BindHandlers() {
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
                                 .colors = 5,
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
  for (int32_t i = 0; i < cnBodyShapes; ++i) mShape->addItem(body_shape_caption(i));
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    shape_choice_store(*mWorking, body_shape_choose(shape_choice_of(*mWorking), index));
    ShowShapeParams();
    Changed();
  });
  mShapeSpins->OnStore = [this](int32_t which, double value) {
    if (!Idle()) return;
    shape_spin_store(*mWorking, mShapeSpins->Params(), which, value);
    Changed();
  };

  // Line page.
  mLineType->addItem("Arrow Line Cloud");
  mLineType->addItem("Callout Cloud");
  connect(mLineType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->cll_kind = uint8_t(index);
    ShowLineParams();
    UpdateLineEnabled();
    Changed();
  });
  mUseLineArrow->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    const rLineLayout layout = callout_line_layout(mWorking->cll_kind);
    if (!layout.changes) return;
    (layout.bubble ? mWorking->cll_bouse : mWorking->pen_frarr) = box->Checked();
    Changed();
  };
  mLineArrow->OnChange = [this](TSpinEditGauge* sender) {
    if (!Idle()) return;
    const double value = dialog_spin_clamped(sender);
    switch (mWorking->cll_kind) {
      case CALLOUT_TALK: mWorking->cll_curve = value; break;
      case CALLOUT_THINK: mWorking->cll_mingp = value; break;
      default:
        if (!callout_line_layout(mWorking->cll_kind).changes) return;
        mWorking->pen_arrsz = int32_t(value);
        break;
    }
    Changed();
  };
  const auto side = [this](TSpinEditGauge* edit, double rTAnnotAttr::*talk, double rTAnnotAttr::*think) {
    edit->OnChange = [this, talk, think](TSpinEditGauge* sender) {
      if (!Idle()) return;
      if (mWorking->cll_kind == CALLOUT_TALK) (*mWorking).*talk = dialog_spin_clamped(sender);
      else if (mWorking->cll_kind == CALLOUT_THINK) (*mWorking).*think = dialog_spin_clamped(sender);
      else return;
      Changed();
    };
  };
  side(mLeftWide, &rTAnnotAttr::cll_lwide, &rTAnnotAttr::cll_radfr);
  side(mRightWide, &rTAnnotAttr::cll_rwide, &rTAnnotAttr::cll_radto);
  mCombine->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->cll_lcomb = box->Checked();
    if (mWorking->cll_lcomb) mWorking->cll_ltran = true;
    UpdateLineEnabled();
    Changed();
  };
}

void TFormToolArrCloud::OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes) {
  font_button_open(mFontPanel, button, *mFontState, {face, size, attributes}, [this] { Changed(); });
}

void TFormToolArrCloud::Changed() {
  SyncProfile();
  Redraw();
}

void TFormToolArrCloud::Redraw() {
  if (mScene) mScene->Invalidate(false, 0, 0);
}

void TFormToolArrCloud::SyncProfile() { dialog_profiles_sync(Profiles(), *mWorking); }

rDialogProfiles TFormToolArrCloud::Profiles() {
  return {this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
}

// ---- records ----

void TFormToolArrCloud::EnsureShadows() {
  for (int32_t s = 0; s < ARRCLOUD_SHADOWS; ++s) {
    std::unique_ptr<rShadowAttr>& slot = shadow_slot(*mWorking, s);
    if (!slot) slot = rShadowAttr::Create();
  }
}

void TFormToolArrCloud::BindShadows() {
  for (int32_t s = 0; s < ARRCLOUD_SHADOWS; ++s) mShadows[s]->Bind(shadow_slot(*mWorking, s).get());
}

void TFormToolArrCloud::LoadControls() {
  cDialogGuard hold(&mGuard);
  EnsureShadows();
  rTAnnotAttr& w = *mWorking;
  // Text page.
  for (int32_t i = 0; i < 5; ++i) color_button_show(ColorBinding(i));
  tool_text_show(TextControls(), w);
  // Form page.
  mShape->setCurrentIndex(body_shape_index(shape_choice_of(w)));
  ShowShapeParams();
  mShapeBorder->SetValue(w.shp_borsz);
  // Line page.
  mLineType->setCurrentIndex(w.cll_kind <= CALLOUT_TALK ? int32_t(w.cll_kind) : -1);
  BindShadows();
  ShowLineParams();
  mCombine->SetChecked(w.cll_lcomb);
  UpdateLineEnabled();
  // Numbering.
  mNumbering->Bind(&w.numbering, &w.txt_jnumb);
}

void TFormToolArrCloud::ShowShapeParams() {
  cDialogGuard hold(&mGuard);
  const int32_t index = mShape->currentIndex();
  mShapeSpins->Show(index < 0 ? SHAPE_PARAMS_NONE : body_shape_params(index), *mWorking);
}

void TFormToolArrCloud::ShowLineParams() {
  cDialogGuard hold(&mGuard);
  rTAnnotAttr& w = *mWorking;
  const rLineLayout layout = callout_line_layout(w.cll_kind);
  if (!layout.changes) return;
  // The two caption places above the width and the second spin.
  QWidget* upper = layout.bubble ? static_cast<QWidget*>(mUseLineArrow) : static_cast<QWidget*>(mLineWidthLabel);
  QWidget* lower = layout.bubble ? static_cast<QWidget*>(mLineWidthLabel) : static_cast<QWidget*>(mUseLineArrow);
  upper->move(12, 78);
  lower->move(12, 136);
  mUseLineArrow->SetCaption(layout.check_caption);
  mUseLineArrow->SetChecked(layout.bubble ? w.cll_bouse : w.pen_frarr);
  mLineWidthLabel->setText(QString::fromStdString(layout.label_caption));
  mLineWidth->SetValue(w.pen_width);
  color_button_show(ColorBinding(3));
  mLineFill->setVisible(layout.bubble_controls_shown);
  if (layout.bubble_controls_shown) color_button_show(ColorBinding(4));
  dialog_spin_form(mLineArrow, layout.second);
  mLineArrow->SetGaugeRange(layout.second.minimum, layout.second.maximum, layout.second_centre);
  mLineArrow->SetValue(w.cll_kind == CALLOUT_TALK ? w.cll_curve : w.cll_kind == CALLOUT_THINK ? w.cll_mingp : double(w.pen_arrsz));
  for (QWidget* widget : {static_cast<QWidget*>(mLeftWideLabel), static_cast<QWidget*>(mLeftWide),
                          static_cast<QWidget*>(mRightWideLabel), static_cast<QWidget*>(mRightWide),
                          static_cast<QWidget*>(mCombine)})
    widget->setVisible(layout.bubble_controls_shown);
  if (layout.bubble) {
    mLeftWideLabel->setText(QString::fromStdString(layout.left_caption));
    mRightWideLabel->setText(QString::fromStdString(layout.right_caption));
    dialog_spin_form(mLeftWide, layout.left);
    dialog_spin_form(mRightWide, layout.right);
    mLeftWide->SetGaugeRange(layout.left.minimum, layout.left.maximum, layout.side_centre);
    mRightWide->SetGaugeRange(layout.right.minimum, layout.right.maximum, layout.side_centre);
    const bool talk = w.cll_kind == CALLOUT_TALK;
    mLeftWide->SetValue(talk ? w.cll_lwide : w.cll_radfr);
    mRightWide->SetValue(talk ? w.cll_rwide : w.cll_radto);
  }
  cShadowGroup& line = *mShadows[ARRCLOUD_SHADOW_LINE];
  if (layout.arrow_shadow_drop && w.arrow_shadow && w.arrow_shadow->shd_type != 1) {
    w.arrow_shadow->shd_type = 1;
    line.Load();
  }
  line.SetZoomAndOutlineVisible(layout.bubble);
}

void TFormToolArrCloud::UpdateLineEnabled() {
  const bool on = callout_line_controls_enabled(mWorking->cll_kind, mWorking->cll_lcomb);
  mUseLineArrow->SetEnabled(on);
  mLineWidth->setEnabled(on);
  mLineColor->SetEnabled(on);
  mLineFill->SetEnabled(on);
}

void TFormToolArrCloud::FillLocales() { mLocaleBox->Fill(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt, &mGuard); }

void TFormToolArrCloud::StoreLocale() {
  mLocaleBox->Store(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt);
  // The custom number is stored in the page of the locale chosen.
  mNumbering->StoreCustomText();
}

rToolTextControls TFormToolArrCloud::TextControls() const {
  return {mTextFont, mTextPadding, mTextAlign, mTextSpacing, mLocales, mTextShiftX, mTextShiftY, mTextSingle,
          mShapeBorder, mUseShapeBorder};
}

// ---- ending ----

void TFormToolArrCloud::Apply() {
  if (!mApply->isEnabled() || !mRecord) return;
  for (int32_t s = 0; s < ARRCLOUD_SHADOWS; ++s) {
    std::unique_ptr<rShadowAttr>& slot = shadow_slot(*mWorking, s);
    if (slot && !slot->shd_using) slot.reset();
  }
  mRecord->Assign(mWorking.get());
  if (mCurrentTool && mAlsoCurrent->Checked()) mCurrentTool->Assign(mWorking.get());
  // The dialog may be shown again: its groups need their shadows back.
  EnsureShadows();
  BindShadows();
  accept();
}

void TFormToolArrCloud::Cancel() { reject(); }

void TFormToolArrCloud::ShowPage(eArrCloudPage page) {
  const int32_t tab = cnArrCloudPages[page].tab;
  mTabs->setCurrentIndex(tab);
  mSubTabs[tab]->setCurrentWidget(mPages[page]);
}

void TFormToolArrCloud::showEvent(QShowEvent* event) {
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
  tool_text_tabs_restore(mTabs, mSubTabs, gArrCloudTabIndex);
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  Redraw();
}

void TFormToolArrCloud::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  mSettings->form_seta.CaptureFrom(this);
  tool_text_tabs_keep(mTabs, mSubTabs, gArrCloudTabIndex);
  QDialog::hideEvent(event);
}

bool TFormToolArrCloud::eventFilter(QObject* watched, QEvent* event) {
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
