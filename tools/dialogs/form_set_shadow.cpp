/*
 * Edits one shadow on a working copy and previews it as it changes. Three preset functions fill
 * the options for the different openings, and the constructor then settles settings and picture,
 * copies the target and builds the frame, the scene and the handlers in that order, each needing
 * the one before. An edit in the shadow group, colour popup or headings ends in Changed, which
 * matches the profile and redraws; a chosen profile goes the other way and refreshes the controls.
 * The scene holds no shadow itself but asks the dialog for shadow, picture and shape at each
 * render.
 */
#include "tools/dialogs/form_set_shadow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

constexpr int32_t cnSetShadowWidth = 640, cnSetShadowHeight = 402;
constexpr int32_t cnSetShadowHeading = 32, cnSetShadowBottom = 39;
constexpr int32_t cnSetShadowPreviewW = 259, cnSetShadowPreviewH = 252;
constexpr char cnSetShadowSample[] = "..\\window_256.png";

// The preview shows the picture in the checker of the view: one that cannot be read leaves
// the plain rectangle.
class cShadowPreviewControl : public TQLNCustomControl {
public:
  // The layout belongs to the panel and stretches this control over it without margins, so the
  // view takes its size from the panel's geometry.
  cShadowPreviewControl(QWidget* panel, TRenderingScene* scene) : TQLNCustomControl(panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    SetScene(scene);
  }
  // Lets go of the scene, which the dialog owns, so the scene must still be alive when this runs.
  ~cShadowPreviewControl() override { SetScene(nullptr); }
};

}  // namespace

// Defined here because the header only declares it; the dialog's destructor sits in this file too,
// where the unique_ptr can see the full type.
struct TFormSetShadow::rOwnedPicture {
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
};

TShadowScene::TShadowScene(cShadowPreviewSubject* dialog) : mDialog(dialog), mKept(std::make_unique<cKeptLayer>()) {}
// Defaulted here and not in the header, where cKeptLayer is incomplete and the unique_ptr could
// not delete it.
TShadowScene::~TShadowScene() = default;

// A null dialog and a null shadow both end in the bare checker, so past that return mDialog is
// known to be set. The kept layer is handed to the drawing so that it can outlast one render.
void TShadowScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  const rShadowAttr* shadow = mDialog ? mDialog->PreviewShadow() : nullptr;
  if (!shadow) {
    paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CHECKER);
    return;
  }
  draw_shadow_preview(rs, width, height, *shadow, mDialog->PreviewPicture(), mDialog->PreviewShape(), mKept.get());
}

// The target is the default shadow itself, so default_shadow stays null; that hides the "Set also"
// check box and skips the second copy in Apply.
rSetShadowOptions set_shadow_for_default(QWidget* owner, int32_t dock_left, int32_t dock_top,
                                         rShadowAttr* default_shadow, const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .target = default_shadow,
          .default_shadow = nullptr,
          .caption = "Default Image Shadow Properties",
          .web_safe = web_safe,
          .picture = nullptr,
          .sample_picture = true};
}

// The image is only borrowed and must outlive the dialog. A null image brings up no sample, since
// sample_picture keeps its false.
rSetShadowOptions set_shadow_for_image(QWidget* owner, int32_t dock_left, int32_t dock_top, rShadowAttr* shadow,
                                       rShadowAttr* default_shadow, cBitmap* image, const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .target = shadow,
          .default_shadow = default_shadow,
          .caption = "Image Shadow Properties",
          .web_safe = web_safe,
          .picture = image};
}

rSetShadowOptions set_shadow_for_magnifier(QWidget* owner, int32_t dock_left, int32_t dock_top, rShadowAttr* shadow,
                                           rShadowAttr* default_shadow, const cColorsPool* web_safe) {
  return {.owner = owner,
          .x = dock_left,
          .y = dock_top + 2,
          .target = shadow,
          .default_shadow = default_shadow,
          .caption = "Magnifier Effect Shadow Properties",
          .web_safe = web_safe};
}

TFormSetShadow::TFormSetShadow(const rSetShadowOptions& options)
    : QDialog(options.owner, Qt::Tool),
      mCaption(options.caption),
      mX(options.x),
      mY(options.y),
      mTarget(options.target),
      mDefault(options.default_shadow),
      mWorking(rShadowAttr::Create()),
      mSettings(options.settings ? options.settings : gCaptureCommons),
      mPicture(options.picture) {
  // Settled before anything else is built, because the colour popup, the preview shape and the
  // saved placement all go through mSettings.
  if (!mSettings) {
    // Without the program's settings (a test, a tool run alone) the dialog keeps its own.
    mOwnSettings = std::make_unique<rCaptureCommons>();
    mSettings = mOwnSettings.get();
  }
  // A picture given by the caller wins over the sample. The loaded bitmap is owned by the dialog,
  // while mPicture is the plain pointer used in both cases; it stays null if loading returns
  // nothing.
  if (!mPicture && options.sample_picture) {
    mOwnPicture = std::make_unique<rOwnedPicture>();
    mOwnPicture->bitmap = bitmap_load_file(cnSetShadowSample);
    mPicture = mOwnPicture->bitmap.get();
  }
  // The only place where the target is read. Showing the same dialog again goes on with whatever
  // the working copy holds by then.
  mWorking->Assign(mTarget);
  setModal(true);
  setWindowTitle(QString::fromStdString(gAppTitle));
  mProfileBox = std::make_unique<cProfileBox>(cProfileBox::Of<rShadowAttr>(gShadowProfiles.get(), save_shadow_profiles));
  mColorPopup = std::make_unique<cColorPopup>(this, mSettings, options.web_safe);
  BuildFrame();
  mScene = std::make_unique<TShadowScene>(this);
  mView = new cShadowPreviewControl(mPreviewPanel, mScene.get());
  BindHandlers();
}

TFormSetShadow::~TFormSetShadow() {
  qApp->removeEventFilter(this);
  // Left to Qt, the view would go with the child widgets in the base destructor, after the member
  // mScene is already destroyed, and its own destructor would then reach a dead scene.
  delete mView;  // before the scene it shows
  mView = nullptr;
}

const rTShapeAttr* TFormSetShadow::PreviewShape() const { return mSettings->tool_shape.get(); }

void TFormSetShadow::BuildFrame() {
  setFixedSize(cnSetShadowWidth, cnSetShadowHeight);
  widget_set_background(this, gUIColorPanel);
  mHeading = new TQLNHeading(this);
  mHeading->setGeometry(0, 0, cnSetShadowWidth, cnSetShadowHeading);
  mHeading->SetFullHeight(true);
  mHeading->SetIcon("..\\tool_set_shadow.png");
  mHeading->SetButtonTipType(BTT_WINDOW);
  mHeading->ButtonTip = "Get Help about this Window";
  mHeading->SetAHelpFile("quellon-pictavon-doc-shadow.chm");

  // The height between heading and button bar, less 8 for gaps: 402 - 32 - 39 - 8 = 323.
  const int32_t body = cnSetShadowHeight - cnSetShadowHeading - cnSetShadowBottom - 8;
  auto* left = new QTabWidget(this);
  left->setGeometry(6, cnSetShadowHeading + 4, cnSetShadowPreviewW + 18, body);
  auto* profiles_page = new QWidget;
  left->addTab(profiles_page, "Profiles && Preview");
  mProfiles = new QComboBox(profiles_page);
  mProfiles->setGeometry(6, 6, cnSetShadowPreviewW - 92, 26);
  mProfiles->setMaxVisibleItems(20);
  mAddProfile = new QPushButton("+", profiles_page);
  mAddProfile->setGeometry(cnSetShadowPreviewW - 80, 6, 40, 26);
  mDeleteProfile = new QPushButton("-", profiles_page);
  mDeleteProfile->setGeometry(cnSetShadowPreviewW - 34, 6, 40, 26);
  for (QPushButton* button : {mAddProfile, mDeleteProfile}) {
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
  }
  mPreviewPanel = new QWidget(profiles_page);
  // The height is the smaller of the wanted 252 and what the tab page leaves; here 323 - 38 - 36 =
  // 249, so the panel is 249 high.
  mPreviewPanel->setGeometry(6, 38, cnSetShadowPreviewW, body - 38 - 36 > cnSetShadowPreviewH ? cnSetShadowPreviewH
                                                                                            : body - 38 - 36);

  auto* right = new QTabWidget(this);
  right->setGeometry(cnSetShadowPreviewW + 30, cnSetShadowHeading + 4, cnSetShadowWidth - cnSetShadowPreviewW - 36, body);
  auto* options = new QWidget;
  widget_set_background(options, gUIColorPanel);
  right->addTab(options, "Options");
  // The group gets the address of mGuard, the same flag ShowValues holds and Profiles passes on,
  // so all of them see one state.
  mGroup = std::make_unique<cShadowGroup>(options, "Use Shadow ", SHADOW_OUTLINE_WITH_USE, &mGuard);
  mHeadings = std::make_unique<cShadowHeadings>();
  mHeadings->Add(mHeading, mGroup.get(), false);

  const int32_t bar = cnSetShadowHeight - cnSetShadowBottom;
  mAsDefault = dialog_check(this, "Set also as The Current Default Shadow", 12, bar + 8, 330);
  mApply = new QPushButton("Apply", this);
  mApply->setGeometry(cnSetShadowWidth - 200, bar + 6, 92, 28);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setGeometry(cnSetShadowWidth - 100, bar + 6, 92, 28);
}

void TFormSetShadow::BindHandlers() {
  // Qt makes buttons in a dialog auto-default, which lets Enter press them; these two opt out.
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  // A profile changes the working copy behind the controls' back, so they are reloaded before the
  // redraw.
  dialog_profiles_bind(Profiles(), mWorking.get(), [this] {
    ShowValues();
    Redraw();
  });
  mColorPopup->OnChanged = [this] { Changed(); };
  mGroup->OnChanged = [this] { Changed(); };
  // Points the popup straight at the colour inside the working copy. The address stays good
  // because mWorking is assigned into but never replaced. The handlers below keep their own copy
  // of this local lambda.
  const auto binding = [this](TQLNColorButton* button) {
    return rColorButton{button, {&mWorking->shd_shclr, nullptr}};
  };
  mGroup->OnColorClick = [this, binding](TQLNColorButton* button) { mColorPopup->Open(binding(button)); };
  mGroup->OnColorRClick = [this, binding](TQLNColorButton* button) { mColorPopup->Mixer(binding(button)); };
  mHeadings->OnChanged = [this] { Changed(); };
}

void TFormSetShadow::ShowValues() {
  // Held while the group is bound, so that filling the controls is not taken for an edit by the
  // user.
  cDialogGuard hold(&mGuard);
  mGroup->Bind(mWorking.get());
}

void TFormSetShadow::Changed() {
  SyncProfile();
  Redraw();
}

void TFormSetShadow::Redraw() {
  // The scene is created only after BuildFrame, so a redraw asked for earlier has nothing to
  // invalidate.
  if (mScene) mScene->Invalidate(false, 0, 0);
}

void TFormSetShadow::SyncProfile() { dialog_profiles_sync(Profiles(), *mWorking); }

// Made afresh on each call from pointers into the dialog. RunNameForm and AskRemove go by address,
// so a replacement set after construction is what the pointers lead to.
rDialogProfiles TFormSetShadow::Profiles() {
  return {this, mProfileBox.get(), mProfiles, mAddProfile, mDeleteProfile, &mGuard, &RunNameForm, &AskRemove};
}

// Being public, it checks the button's state itself instead of relying on a click. Without a
// target it returns and the dialog stays open. The copies are made before accept, so the caller
// finds the new values once exec returns.
void TFormSetShadow::Apply() {
  if (!mApply->isEnabled() || !mTarget) return;
  mTarget->Assign(mWorking.get());
  if (mDefault && mAsDefault->Checked()) mDefault->Assign(mWorking.get());
  accept();
}

void TFormSetShadow::Cancel() { reject(); }

void TFormSetShadow::showEvent(QShowEvent* event) {
  mHeading->SetCaptionText(mCaption);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  ShowValues();
  mAsDefault->setVisible(mDefault != nullptr);
  // Cleared on each show, so an earlier tick never carries over to the next Apply.
  mAsDefault->SetChecked(false);
  // The list has to be filled before SyncProfile can select the entry matching the working copy.
  dialog_profiles_fill(Profiles());
  SyncProfile();
  mHeadings->ShowPasteEnabled();
  if (mSettings->form_sets.IsUnset())
    window_move_onscreen(this, mX, mY);
  else
    mSettings->form_sets.ApplyTo(this, true);
  // Installed on the application, the filter sees events of every widget, not just this dialog's,
  // so it is kept only while the dialog is shown. The destructor removes it as well, because a
  // dialog destroyed while visible no longer reaches this class's hideEvent.
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
  tool_dialog_keyboard_on_show(this, mProfiles);
  Redraw();
}

// Stores the placement however the dialog was closed, Cancel included; the next show then uses it
// instead of mX and mY. With the dialog's own settings it lasts only as long as the dialog.
void TFormSetShadow::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  mSettings->form_sets.CaptureFrom(this);
  QDialog::hideEvent(event);
}

bool TFormSetShadow::eventFilter(QObject* watched, QEvent* event) {
  // A key taken by the shared handler stops here and does not reach its widget; the rest takes the
  // normal path.
  return tool_dialog_key(this, watched, event) || QDialog::eventFilter(watched, event);
}
