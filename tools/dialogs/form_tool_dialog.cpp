/*
 * Carries a tool settings dialog from construction to closing, with the look supplying the
 * geometry, pages and shadow groups, and mRecords holding the data. The constructor builds the
 * window and the pages; the derived class then adds its controls and calls BuildShadows() and
 * FinishFrame(), in that order. Showing the dialog loads the working record into the controls
 * under mGuard, which keeps handlers from taking the loading for an edit. An edit comes back
 * through Changed(), which updates the profile box and the preview. Hiding the dialog saves its
 * placement and open tabs.
 */
#include "tools/dialogs/form_tool_dialog.h"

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
#include "tools/dialogs/com_tool_dialog_records.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The heights of the top heading and of a page's heading.
constexpr int32_t cnToolDialogHeading = 32, cnToolDialogPageHeading = 28;

}  // namespace

// The settings pointer stays null, so the dialog falls back on gCaptureCommons. A dock top of 100
// gives y = 102.
rToolDialogOptions tool_dialog_below_dock(QWidget* owner, int32_t dock_left, int32_t dock_top, std::string caption,
                                          const cColorsPool* web_safe) {
  return {.owner = owner, .x = dock_left, .y = dock_top + 2, .caption = std::move(caption), .web_safe = web_safe};
}

TFormToolDialog::TFormToolDialog(const rToolDialogOptions& options, const rToolDialogLook& look,
                                 std::unique_ptr<cToolDialogRecords> records)
    : QDialog(options.owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      mLook(look),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mSettings(options.settings ? options.settings : gCaptureCommons),
      mRecords(std::move(records)) {
  if (!mSettings) {
    // Without the program's settings (a test, a tool run alone) the dialog keeps its own.
    mOwnSettings = std::make_unique<rCaptureCommons>();
    mSettings = mOwnSettings.get();
  }
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  // Made after mSettings has its final value, because the pop-up takes that pointer. It is
  // declared after mOwnSettings and so is destroyed before it.
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildWindow();
  BuildPages();
}

TFormToolDialog::~TFormToolDialog() {
  // Covers a dialog destroyed while still shown, when this class's hideEvent() no longer runs.
  // Removing a filter that is not installed does nothing.
  qApp->removeEventFilter(this);
  // Members are destroyed after this body has run, mScene among them, so the view has to go by
  // hand here.
  delete mView;  // before the scene it shows
  mView = nullptr;
}

// ---- building ----

void TFormToolDialog::BuildWindow() {
  setFixedSize(mLook.width, mLook.height);
  widget_set_background(this, gUIColorPanel);
  mTopHeading = new TQLNHeading(this);
  mTopHeading->setGeometry(0, 0, mLook.width, cnToolDialogHeading);
  mTopHeading->SetFullHeight(true);
  mTopHeading->SetIcon(mLook.icon);
  mTopHeading->SetButtonTipType(BTT_WINDOW);
  mTopHeading->ButtonTip = "Get Help about this Window";
  mTopHeading->SetAHelpFile(mLook.help_file);

  auto* left = new QTabWidget(this);
  left->setGeometry(mLook.left);
  auto* profiles_page = new QWidget;
  widget_set_background(profiles_page, gUIColorPanel);
  // Qt takes a single & in a tab caption as a shortcut mark; && shows one ampersand.
  left->addTab(profiles_page, "Profiles && Preview");
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setMaxVisibleItems(20);
  mProfiles->setGeometry(mLook.profiles);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setGeometry(mLook.add);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setGeometry(mLook.remove);
  if (mLook.bold_profile_buttons) {
    QFont bold = font();
    bold.setBold(true);
    mAddProfile->setFont(bold);
    mDeleteProfile->setFont(bold);
  }
  mPreviewPanel = new QWidget(profiles_page);
  mPreviewPanel->setGeometry(mLook.preview);
}

void TFormToolDialog::BuildPages() {
  mTabs = new QTabWidget(this);
  mTabs->setGeometry(mLook.right);
  for (const char* caption : mLook.tabs) {
    auto* pages = new QTabWidget;
    pages->setTabPosition(QTabWidget::South);
    mTabs->addTab(pages, caption);
    mSubTabs.push_back(pages);
  }
  for (const rToolDialogPage& info : mLook.pages) {
    auto* page = new QWidget;
    widget_set_background(page, gUIColorPanel);
    (mSubTabs.empty() ? mTabs : mSubTabs[size_t(info.tab)])->addTab(page, info.caption);
    // mPages and mHeadings grow in step, so an index into either is the page's position in
    // mLook.pages. Page(), ShowPage() and BuildShadows() rely on this.
    mPages.push_back(page);
    // The heading spans the page whatever width the tabs leave it; the controls below sit
    // where each page puts them.
    auto* heading = new TQLNHeading(page);
    heading->setFixedHeight(cnToolDialogPageHeading);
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
    mHeadings.push_back(heading);
  }
}

// Must run before FinishFrame(), even for a look without shadows, because BindFrame() uses
// mShadowHeadings unchecked. The headings get plain pointers to the groups, which mShadows owns
// and which outlive the headings by member order.
void TFormToolDialog::BuildShadows() {
  mShadowHeadings = std::make_unique<cShadowHeadings>();
  for (const rToolDialogShadow& info : mLook.shadows) {
    auto* holder = new QWidget(mPages[size_t(info.page)]);
    holder->setGeometry(0, cnToolDialogPageHeading, mLook.shadow_area.width(), mLook.shadow_area.height());
    auto group = std::make_unique<cShadowGroup>(holder, info.use_caption, info.outline, &mGuard);
    if (info.zoom_hidden) group->SetZoomAndOutlineVisible(false);
    mShadowHeadings->Add(mHeadings[size_t(info.page)], group.get(), info.paste_as_drop);
    mShadows.push_back(std::move(group));
  }
}

void TFormToolDialog::FinishFrame() {
  const int32_t w = mLook.width, h = mLook.height;
  mAlsoCurrent = dialog_check(this, "Set also as The Current Tool", 12, h - 34, 260);
  mApply = new QPushButton("Apply", this);
  // With a width of 600, Apply spans x 414 to 498 and Cancel 506 to 590, leaving 8 pixels between
  // them and 10 at the right edge.
  mApply->setGeometry(w - 186, h - 36, 84, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(w - 94, h - 36, 84, 28);
  mScene = std::make_unique<TViewScene>(this);
  mView = new TViewControl(mPreviewPanel, this, mScene.get());
  BindFrame();
}

void TFormToolDialog::BindFrame() {
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // them.
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  // Here the record has changed and the controls must follow, the reverse of Changed().
  mRecords->BindProfiles(Profiles(), [this] {
    LoadControls();
    Redraw();
  });
  mColorPopup->OnChanged = [this] { Changed(); };
  for (const std::unique_ptr<cShadowGroup>& owned : mShadows) {
    cShadowGroup* group = owned.get();
    group->OnChanged = [this] { Changed(); };
    // The shadow is looked up at click time, because BindShadows() may have bound the group to
    // another one since. Without a shadow the colour pointer is null.
    const auto binding = [group](TQLNColorButton* button) {
      return rColorButton{button, {group->Shadow() ? &group->Shadow()->shd_shclr : nullptr, nullptr}};
    };
    group->OnColorClick = [this, binding](TQLNColorButton* button) { mColorPopup->Open(binding(button)); };
    group->OnColorRClick = [this, binding](TQLNColorButton* button) { mColorPopup->Mixer(binding(button)); };
  }
  mShadowHeadings->OnChanged = [this] { Changed(); };
}

// ---- the working record ----

void TFormToolDialog::Changed() {
  SyncProfile();
  Redraw();
}

void TFormToolDialog::Redraw() {
  // There is no scene until FinishFrame() has made it.
  if (mScene) mScene->Invalidate(false, 0, 0);
}

void TFormToolDialog::SyncProfile() { mRecords->SyncProfile(Profiles()); }

rDialogProfiles TFormToolDialog::Profiles() {
  return {this, &mRecords->Box(), mProfiles, mAddProfile, mDeleteProfile, &mGuard};
}

void TFormToolDialog::BindShadows() {
  mRecords->EnsureShadows();
  // Group s takes the record's shadow s, so the order of mLook.shadows must match the numbering
  // used by the records.
  for (size_t s = 0; s < mShadows.size(); ++s) mShadows[s]->Bind(mRecords->Shadow(int32_t(s)));
}

void TFormToolDialog::BindColorButton(TQLNColorButton* button, std::function<rColorButton()> binding) {
  button->OnClick = [this, binding](TQLNColorButton*) {
    if (Idle()) mColorPopup->Open(binding());
  };
  button->OnRClick = [this, binding](TQLNColorButton*) {
    if (Idle()) mColorPopup->RightClick(binding());
  };
}

void TFormToolDialog::LoadControls() {
  cDialogGuard hold(&mGuard);
  // The shadow groups are bound first, because ShowRecord() may work on them.
  BindShadows();
  ShowRecord();
}

// ---- ending ----

void TFormToolDialog::Apply() {
  // Apply() can be called without a click, so the button's state is checked here too. If Store()
  // fails the dialog stays open.
  if (!mApply->isEnabled() || !mRecords->Store(mAlsoCurrent->Checked())) return;
  accept();
}

void TFormToolDialog::ShowPage(int32_t page) {
  const rToolDialogPage& info = mLook.pages[size_t(page)];
  // Without top tabs the page number is itself the tab index. With them the page is found by its
  // widget, so its position among the sub-tabs is not needed.
  if (mSubTabs.empty()) {
    mTabs->setCurrentIndex(page);
    return;
  }
  mTabs->setCurrentIndex(info.tab);
  mSubTabs[size_t(info.tab)]->setCurrentWidget(mPages[size_t(page)]);
}

void TFormToolDialog::showEvent(QShowEvent* event) {
  mTopHeading->SetCaptionText(mCaption);
  mTopHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  for (TQLNHeading* heading : mHeadings) heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  LoadControls();
  mAlsoCurrent->setVisible(mRecords->HasCurrentTool());
  // Starts unticked at each showing, so Apply() passes false when the box is hidden.
  mAlsoCurrent->SetChecked(false);
  dialog_profiles_fill(Profiles());
  SyncProfile();
  ShowExtras();
  mShadowHeadings->ShowPasteEnabled();
  const rFormConfig& placement = mSettings->*mLook.placement;
  if (placement.IsUnset()) window_move_onscreen(this, mX, mY);
  else placement.ApplyTo(this, true);
  // Entry 0 is the top tab and entry t + 1 the page open in top tab t: three top tabs use entries
  // 0 to 3. hideEvent() writes the same layout.
  mTabs->setCurrentIndex(mLook.remembered[0]);
  for (size_t t = 0; t < mSubTabs.size(); ++t) mSubTabs[t]->setCurrentIndex(mLook.remembered[t + 1]);
  // A filter on the application sees events for widgets outside this dialog too, so it is in place
  // only while the dialog is shown.
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  tool_dialog_keyboard_on_show(this, mProfiles);
  Redraw();
}

void TFormToolDialog::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  (mSettings->*mLook.placement).CaptureFrom(this);
  // mLook is the dialog's own copy, but remembered points to an array outside it, so the values
  // outlast the dialog.
  mLook.remembered[0] = mTabs->currentIndex();
  for (size_t t = 0; t < mSubTabs.size(); ++t) mLook.remembered[t + 1] = mSubTabs[t]->currentIndex();
  QDialog::hideEvent(event);
}

bool TFormToolDialog::eventFilter(QObject* watched, QEvent* event) {
  // A true result from tool_dialog_key() ends the event here, and the watched widget does not
  // receive it.
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
