/*
 * Builds the window that edits the global capture settings: what happens to a new image, where
 * automatic output goes and which scene profile is applied. LoadControls fills the controls from
 * gCaptureCommons on each show, and every handler writes its change straight back to that record,
 * so closing the window has nothing left to save. UpdateRules then enables the controls that suit
 * the stored settings. Destination names are edited in a TFormDestFN opened on top, which works on
 * the same record. mUpdating keeps changes made by code from being handled as the user's, and
 * without gCaptureCommons the handlers do nothing.
 */
#include "composer/options/form_on_capture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_qt.h"

namespace {

// Pixels by which choices are set in under their mode. The destination rows add it a second time,
// so they start 48 pixels in while their check boxes start at 24.
constexpr int32_t cnOnCaptureIndent = 24;

// A label showing a path cut in the middle to its own width, so that its file name stays
// readable; cut again whenever its width changes, whatever changed it (the window, its row's
// layout, the window manager), so the path never shows cut at the label's edge.
class cPathLabel : public QLabel {
public:
  explicit cPathLabel(QWidget* parent) : QLabel(parent) {}
  // The whole path is kept in mPath and in the tooltip. The label's text may be the shortened
  // form, so it must not be read back as a path.
  void SetPath(const QString& path) {
    mPath = path;
    setToolTip(path);
    Elide();
  }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

private:
  // The frame's indent and the glyphs' overhang are not in the metrics' elided width: the
  // room shrinks until the label's own measure of its text fits.
  void Elide() {
    // With 198 pixels of contents the first try has room for 192. If the label then asks for 205
    // pixels but is 200 wide, over is 5 and the next try has 187. Room shrinks by at least one
    // pixel each time round and the loop ends once it is 10 or less, so it stops even for a label
    // too narrow for any text.
    int32_t room = contentsRect().width() - 6;
    for (;;) {
      setText(fontMetrics().elidedText(mPath, Qt::ElideMiddle, std::max(10, room)));
      const int32_t over = sizeHint().width() - width();
      if (over <= 0 || room <= 10) return;
      room -= over;
    }
  }
  QString mPath;
};

QLabel* on_capture_name_label(QWidget* parent) {
  auto* label = new cPathLabel(parent);
  // Qt paints the palette's Window colour behind a child widget only when this is set. Both
  // colours are fixed, so the path stays black on white under a dark theme too.
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->setFrameShape(QFrame::StyledPanel);
  label->setMinimumWidth(60);
  // The width the text asks for is ignored, so a long path cannot widen the window. The label
  // takes what its row has to spare, down to the minimum of 60.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// The cast holds only for labels made by on_capture_name_label, which returns its cPathLabel as a
// plain QLabel.
void on_capture_show_name(QLabel* label, const std::string& name) {
  static_cast<cPathLabel*>(label)->SetPath(QString::fromStdString(name));
}

}  // namespace

TFormOnCapture::TFormOnCapture(QWidget* owner, QPoint at, rOnCaptureCalls calls)
    : TLibraryDialog(owner, "..\\btn_oncapt.png", "On Capture -> What to do with image just being captured ?"),
      mAt(at),
      mCalls(std::move(calls)) {
  // A caller's own dialog function is kept. The default captures this window as the owner of the
  // dialogs it opens, and destination windows get a copy, so they must not outlive this window.
  if (!mCalls.ask_file) mCalls.ask_file = [this](const rFileQuestion& question) { return ask_file_name(this, question); };
  setObjectName("FormOnCapture");
  setSizeGripEnabled(true);
  Build();
  WatchKeys();
}

TFormOnCapture::~TFormOnCapture() = default;

void TFormOnCapture::Build() {
  TQLNHeading* heading = Heading();
  heading->SetFontSize(11);
  heading->SetButtonType(BTN_CANDY);
  heading->SetButtonTipType(BTT_WINDOW);

  QFrame* body = Body();
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(10, 10, 10, 8);
  layout->setSpacing(6);

  mAddToComp = new QRadioButton("Add To Image Composer (Interactive Annotation Mode)", body);
  mAddToComp->setObjectName("addToComp");
  layout->addWidget(mAddToComp);
  mInteractive = new QFrame(body);
  auto* interactive = new QVBoxLayout(mInteractive);
  interactive->setContentsMargins(cnOnCaptureIndent, 0, 0, 4);
  mAsNewComp = new QRadioButton("As the only image of a New Image Composition", mInteractive);
  mAddExComp = new QRadioButton("Add image to the Existing Image Composition", mInteractive);
  interactive->addWidget(mAsNewComp);
  interactive->addWidget(mAddExComp);
  layout->addWidget(mInteractive);

  mSaveAsImage = new QRadioButton("Save To Disk, Copy To Clipboard or Send To  (Automation Mode)", body);
  mSaveAsImage->setObjectName("saveAsImage");
  layout->addWidget(mSaveAsImage);
  // The two modes and the two ways of the first, each pair in a group of its own: the
  // platform takes the radios of a box and of the boxes inside it for one group when it
  // chooses which of them Tab stops at, and dropped the inner pair from the Tab order once
  // a mode took the focus.
  auto* modes = new QButtonGroup(this);
  modes->addButton(mAddToComp);
  modes->addButton(mSaveAsImage);
  auto* ways = new QButtonGroup(this);
  ways->addButton(mAsNewComp);
  ways->addButton(mAddExComp);
  auto* automatic_panel = new QFrame(body);
  auto* automatic = new QVBoxLayout(automatic_panel);
  automatic->setContentsMargins(cnOnCaptureIndent, 0, 0, 0);
  mSaveAsSS = new QCheckBox("Save As *.Screenshot File (editable composition with thumbnail preview) ", automatic_panel);
  automatic->addWidget(mSaveAsSS);
  // Takes the pointers by reference in order to fill in the members. The row is added at the end
  // of the panel, so each call has to follow the check box it belongs to.
  auto destination_row = [&](QLabel*& label, QPushButton*& button) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(cnOnCaptureIndent, 0, 0, 0);
    label = on_capture_name_label(automatic_panel);
    button = new QPushButton("Destination File", automatic_panel);
    button->setAutoDefault(false);
    row->addWidget(label, 1);
    row->addWidget(button);
    automatic->addLayout(row);
  };
  destination_row(mSSDestFN, mSSFN);
  mSaveAsBM = new QCheckBox("Save As Bitmap Image File (non-editable final bitmap) ", automatic_panel);
  automatic->addWidget(mSaveAsBM);
  destination_row(mBMDestFN, mBMFN);
  mCopyToClip = new QCheckBox("Copy To Clipboard", automatic_panel);
  mSendTo = new QCheckBox("Send To (according to settings on the Send To panel)", automatic_panel);
  automatic->addWidget(mCopyToClip);
  automatic->addWidget(mSendTo);
  mSaveAsNote = new QLabel("Note: The last captured image will be viewable in Image Composer.", automatic_panel);
  mSaveAsNote->setAlignment(Qt::AlignCenter);
  mSaveAsNote->setWordWrap(true);
  automatic->addWidget(mSaveAsNote);
  layout->addWidget(automatic_panel);
  layout->addStretch(1);

  auto* bottom = new QHBoxLayout();
  mApplyProfile = new QCheckBox("Apply Scene Profile", body);
  mSceneProfile = new QComboBox(body);
  mSceneProfile->setPlaceholderText("Select Scene Profile");
  mSceneProfile->setMinimumWidth(160);
  mClose = new QPushButton("Close", body);
  mClose->setAutoDefault(false);
  mClose->setFixedSize(75, 25);
  bottom->addWidget(mApplyProfile);
  bottom->addWidget(mSceneProfile);
  bottom->addStretch(1);
  bottom->addWidget(mClose);
  layout->addLayout(bottom);

  resize(560, 462);
  setMinimumSize(370, 285);

  connect(mClose, &QPushButton::clicked, this, [this] { done(DLG_RESULT_CANCEL); });
  // The radios and check boxes use clicked, which Qt does not raise for setChecked, so loading
  // them does not run these handlers.
  connect(mAddToComp, &QRadioButton::clicked, this, [this] { ChooseMode(AFTER_CAPTURE_COMPOSE); });
  connect(mSaveAsImage, &QRadioButton::clicked, this, [this] { ChooseMode(AFTER_CAPTURE_OUTPUT); });
  connect(mAsNewComp, &QRadioButton::clicked, this, [this] { ChooseNewComposition(true); });
  connect(mAddExComp, &QRadioButton::clicked, this, [this] { ChooseNewComposition(false); });
  // The settings field is passed as a pointer to member, which lets one Toggle serve all five
  // check boxes.
  connect(mSaveAsSS, &QCheckBox::clicked, this, [this] { Toggle(mSaveAsSS, &rCaptureCommons::as_savess); });
  connect(mSaveAsBM, &QCheckBox::clicked, this, [this] { Toggle(mSaveAsBM, &rCaptureCommons::as_savebm); });
  connect(mCopyToClip, &QCheckBox::clicked, this, [this] { Toggle(mCopyToClip, &rCaptureCommons::as_toclip); });
  connect(mSendTo, &QCheckBox::clicked, this, [this] { Toggle(mSendTo, &rCaptureCommons::as_sendto); });
  connect(mApplyProfile, &QCheckBox::clicked, this, [this] { Toggle(mApplyProfile, &rCaptureCommons::ac_applyp); });
  // currentIndexChanged also fires when code clears the list or selects a row, so
  // SceneProfileChange depends on the mUpdating test.
  connect(mSceneProfile, &QComboBox::currentIndexChanged, this, [this](int row) { SceneProfileChange(row); });
  connect(mSSFN, &QPushButton::clicked, this, [this] { DocumentDestinationClick(); });
  connect(mBMFN, &QPushButton::clicked, this, [this] { ImageDestinationClick(); });
}

void TFormOnCapture::Guarded(const std::function<void()>& fn) {
  cUpdateGuard hold(mUpdating);
  fn();
}

// on_capture_controls decides from the settings alone and this method only applies the answer. It
// must run after a field has been written, or the controls would follow the old value.
void TFormOnCapture::UpdateRules() {
  if (!gCaptureCommons) return;
  const rOnCaptureControls state = on_capture_controls(*gCaptureCommons);
  mAsNewComp->setEnabled(state.interactive);
  mAddExComp->setEnabled(state.interactive);
  for (QWidget* w : std::initializer_list<QWidget*>{mSaveAsSS, mSaveAsBM, mCopyToClip, mSendTo, mSaveAsNote})
    w->setEnabled(state.automatic);
  mSSDestFN->setEnabled(state.document_destination);
  mSSFN->setEnabled(state.document_destination);
  mBMDestFN->setEnabled(state.image_destination);
  mBMFN->setEnabled(state.image_destination);
  mSceneProfile->setEnabled(state.profile);
}

// Both labels are filled from names kept in the window, which LoadControls sets at first and
// EditDestination replaces after an edit.
void TFormOnCapture::ShowDestinations() {
  on_capture_show_name(mSSDestFN, mDocumentName);
  on_capture_show_name(mBMDestFN, mImageName);
}

void TFormOnCapture::LoadControls() {
  rCaptureCommons* c = gCaptureCommons;
  if (!c) return;
  Guarded([&] {
    // Any stored mode other than AFTER_CAPTURE_OUTPUT is shown as adding to the composer, so one
    // of the two radios is always checked.
    const bool automatic = c->aft_captr == AFTER_CAPTURE_OUTPUT;
    mSaveAsImage->setChecked(automatic);
    mAddToComp->setChecked(!automatic);
    mAsNewComp->setChecked(c->nw_afcapt);
    mAddExComp->setChecked(!c->nw_afcapt);
    mSaveAsSS->setChecked(c->as_savess);
    mDocumentName = on_capture_destination_name(c->savess, false);
    mSaveAsBM->setChecked(c->as_savebm);
    mImageName = on_capture_destination_name(c->savebm, true);
    ShowDestinations();
    mCopyToClip->setChecked(c->as_toclip);
    mSendTo->setChecked(c->as_sendto);
    mApplyProfile->setChecked(c->ac_applyp);
    // The list is rebuilt on each show, which picks up profiles added or removed since the last
    // one. Outside the guard, clearing it would report row -1 to SceneProfileChange and on to the
    // stored profile.
    mSceneProfile->clear();
    if (composition_profiles) {
      // Rows follow the order of the records, so the row later given to on_capture_pick_profile is
      // a position in that order. With no profiles, no row is selected and the combo box shows its
      // placeholder.
      for (const rToolProfile* item = composition_profiles->FirstRecord(); item;
           item = composition_profiles->NextRecord(item))
        mSceneProfile->addItem(qstring_from_text(item->name));
      if (mSceneProfile->count() > 0)
        mSceneProfile->setCurrentIndex(on_capture_profile_row(*composition_profiles, c->ac_profil));
    }
    UpdateRules();
  });
}

// Loading comes first because the focus goes to the radio of the stored mode.
void TFormOnCapture::showEvent(QShowEvent* event) {
  LoadControls();
  TLibraryDialog::showEvent(event);
  window_first_focus(this, mSaveAsImage->isChecked() ? mSaveAsImage : mAddToComp);
  // Only -1 in both coordinates means that no point was given, and the window is then placed by
  // its owner. A point such as (-1, 300), which a monitor to the left can produce, is used as it
  // is.
  if (mAt.x() == -1 && mAt.y() == -1)
    window_place_relative(this, parentWidget(), 1);
  else
    window_move_onscreen(this, mAt.x(), mAt.y());
}

// The radio is set here as well, so a direct call has the same effect as a click. Checking one
// radio clears the other through their button group.
void TFormOnCapture::ChooseMode(uint8_t mode) {
  if (mUpdating || !gCaptureCommons) return;
  Guarded([&] {
    gCaptureCommons->aft_captr = mode;
    (mode == AFTER_CAPTURE_OUTPUT ? mSaveAsImage : mAddToComp)->setChecked(true);
    UpdateRules();
  });
}

// One flag stands for both radios: true starts a new composition, false adds to the existing one.
void TFormOnCapture::ChooseNewComposition(bool on) {
  if (mUpdating || !gCaptureCommons) return;
  Guarded([&] {
    gCaptureCommons->nw_afcapt = on;
    (on ? mAsNewComp : mAddExComp)->setChecked(true);
  });
}

// The stored value is flipped and the box is set from it, so the box's own state is never read. If
// the setting is true, a click clears the box, the setting becomes false and setChecked(false)
// confirms it. A direct call, with no click before it, ends in the same state.
void TFormOnCapture::Toggle(QCheckBox* box, bool rCaptureCommons::*field) {
  if (mUpdating || !gCaptureCommons) return;
  Guarded([&] {
    bool& value = gCaptureCommons->*field;
    value = !value;
    box->setChecked(value);
    UpdateRules();
  });
}

void TFormOnCapture::SceneProfileChange(int32_t row) {
  // Changes made while LoadControls fills the list stop here, as do calls made without settings or
  // profiles.
  if (mUpdating || !gCaptureCommons || !composition_profiles) return;
  on_capture_pick_profile(*composition_profiles, row, gCaptureCommons->ac_profil);
}

void TFormOnCapture::EditDestination(const char* heading, bool image_file, int32_t lower) {
  if (!gCaptureCommons) return;
  rCaptureCommons& c = *gCaptureCommons;
  // naming refers to the global settings and the window edits it in place, so there is no result
  // to test or copy back when it closes.
  rDestFN& naming = image_file ? c.savebm : c.savess;
  // Over the middle of the interactive choices, so the window does not hide its own button.
  const QPoint at = mapToGlobal(mInteractive->mapTo(this, QPoint(mInteractive->width() / 2, lower)));
  TFormDestFN form(this, heading, naming, {.image_file = image_file, .title = c.doc_title}, at, mCalls.ask_file);
  // run_dialog, when set, takes the place of exec. It must not return before the editing is over,
  // because form is a local object and the new name is read right afterwards.
  if (mCalls.run_dialog)
    mCalls.run_dialog(form);
  else
    form.exec();
  (image_file ? mImageName : mDocumentName) = naming.last_name;
  // Only the text of the labels can have changed, so the other controls are not loaded again.
  ShowDestinations();
}

void TFormOnCapture::DocumentDestinationClick() { EditDestination("Save As *.Screenshot File", false, 0); }

void TFormOnCapture::ImageDestinationClick() { EditDestination("Save As Bitmap Image File", true, 10); }
