/*
 * Builds and runs the dialogs through which an output image is sent and the stored accounts behind
 * it are edited. Both kinds of window talk to storage only through the callbacks of an
 * rAccountBinding, whose account positions count from 1, with 0 for none, while the combo boxes
 * count from 0. Fields are filled from the settings when a window is shown, and user edits flow
 * back through the setters given for each field. Filling raises mFilling, which the change
 * handlers check, so loading a value is not taken for an edit. Derived windows add their fields
 * after the base constructor and before the first show.
 */
#include "online/send/form_send_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene_frame.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "online/jobs/com_output_jobs.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_secrets.h"

namespace {

QString send_caption(std::string_view text) { return qstring_from_text(ui_text(text)); }

// The heading, panel and button row the kinds of windows share.
rInfoWindowFrame send_window_frame(QDialog& window, const std::string& icon, const std::string& heading,
                                   TColorTheme theme) {
  // The frame is handed back by value so that the caller can go on adding its own content to the
  // panel and the bottom row.
  const rInfoWindowFrame frame = info_window_frame(window);
  frame.heading->SetColorHeading(theme);
  frame.heading->SetIcon(icon);
  frame.heading->SetCaptionText(ui_text(heading));
  return frame;
}

// The heading's gradient and the panel's colour, as every send window shows them.
void send_window_colours(QWidget* window, TQLNHeading* heading) {
  // Both showEvent overrides come through here, so the colour globals are read at each show and
  // not just once at construction.
  heading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(window, gUIColorPanel);
}

QPushButton* send_button(QWidget* parent, std::string_view caption, const char* name) {
  auto* button = new QPushButton(send_caption(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Return is the window's (send_window_key): no button is drawn as a default one.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// ---- the preview ----

void TSendViewScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.Clear(0xFFFFFFFFu);
  // The margins take 10 px from each direction, so a control of 10 px or less would leave an empty
  // or negative target; 11 px still leaves one. The size test on the bitmap keeps a zero source
  // rectangle out of the viewport.
  if (mBitmap && mBitmap->Width() > 0 && mBitmap->Height() > 0 && width > 10 && height > 10) {
    const double w = mBitmap->Width(), h = mBitmap->Height();
    // The last two arguments are the far edges, not a size. A 1920 x 1080 image in a 460 x 140
    // control has a 450 x 130 target; the height limits the scale to about 0.12, so it is drawn
    // about 231 x 130.
    rs.SetViewport(ASPECT_XMID_YMID, 0, 0, w, h, 5, 5, width - 5, height - 5);
    // Bilinear: a smooth reduction of a screenshot to the preview's size.
    rs.SetImageFilter(1);
    rs.DrawBitmap(mBitmap, false, nullptr, 0, 0, w, h);
  }
  // Outside the condition, so the frame is drawn even when there is no image to show.
  scene_frame_paint(rs, width, height);
}

TSendViewControl::TSendViewControl(QWidget* owner, TSendViewScene* scene) : TQLNCustomControl(owner) {
  SetScene(scene);
}

TSendViewControl::~TSendViewControl() { SetScene(nullptr); }

// ---- shared behaviour ----

bool send_window_key(QDialog& window, QKeyEvent* event, QPushButton* default_button, QWidget* memo) {
  // A false result means the caller must pass the event on to QDialog::keyPressEvent, as both
  // window bases do. The order matters: Escape is tested before the memo, so it closes the window
  // even while the memo has the focus.
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    window.reject();
    return true;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  // Tested before the button handling, so that a line break meant for the message cannot press
  // Send.
  if (memo && memo->hasFocus()) return false;
  dialog_enter_pressed(window, event, default_button);
  // Swallowed whether or not a button took it: a disabled Send stays unpressed.
  event->accept();
  return true;
}

void send_window_present(QWidget* window, QWidget* owner_form) {
  if (owner_form || !window) return;
  force_foreground_window(window);
}

// ---- the send window ----

TFormSendBase::TFormSendBase(const rSendCall& call, const rSendWindowLook& look, rAccountBinding accounts,
                             tEditAccounts edit_accounts)
    : QDialog(call.owner_form),
      mOwnerForm(call.owner_form),
      mLook(look),
      mBinding(std::move(accounts)),
      mEditAccounts(std::move(edit_accounts)),
      mScene(std::make_unique<TSendViewScene>(call.bitmap)) {
  setWindowTitle(qstring_from_text(gAppTitle));
  resize(480, 440);
  // The window's layout comes from this frame: the preview, the form and the channel's fields go
  // into its panel from top to bottom, and the buttons into its bottom row.
  const rInfoWindowFrame frame = send_window_frame(*this, look.icon, look.heading, CT_BLUE);
  mHeading = frame.heading;

  auto* panel = new QWidget(frame.panel);
  panel->setObjectName(QStringLiteral("sendPanel"));
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  mPreview = new TSendViewControl(panel, mScene.get());
  mPreview->setMinimumHeight(140);
  panel_layout->addWidget(mPreview);
  // Stretch 1 gives the preview the spare height when the window grows.
  frame.panel_layout->addWidget(panel, 1);

  auto* form = new QFormLayout();
  form->setContentsMargins(0, 8, 0, 0);
  mFileName = new QLineEdit(frame.panel);
  mFileName->setObjectName(QStringLiteral("sendFN"));
  // The name is only shown here; the disabled edit cannot be changed by the user.
  mFileName->setEnabled(false);
  mFileName->setText(qstring_from_file_name(output_send_name(call.output_name, cnOutputNotWritten)));
  form->addRow(send_caption("File Name:"), mFileName);
  mAccounts = new QComboBox(frame.panel);
  mAccounts->setObjectName(QStringLiteral("currProf"));
  form->addRow(send_caption(look.account_caption), mAccounts);
  frame.panel_layout->addLayout(form);
  mFields = new QVBoxLayout();
  mFields->setContentsMargins(0, 0, 0, 0);
  frame.panel_layout->addLayout(mFields);

  mAccountButton = send_button(this, "Account Settings ...", "accountSettings");
  mSend = send_button(this, "Send", "sendButton");
  // Only the caption differs: with either one the button rejects the dialog.
  mCancel = send_button(this, call.skip ? "Skip" : "Cancel", "cancelButton");
  frame.bottom->addWidget(mAccountButton);
  frame.bottom->addStretch(1);
  frame.bottom->addWidget(mSend);
  frame.bottom->addWidget(mCancel);

  connect(mSend, &QPushButton::clicked, this, [this] {
    // accept is virtual, so a channel's override runs here and can copy its fields before the
    // dialog closes.
    if (mSend->isEnabled()) accept();
  });
  connect(mCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(mAccountButton, &QPushButton::clicked, this, [this] { EditAccounts(); });
  // activated comes only from a choice by the user, also when the same entry is picked again;
  // setCurrentIndex in FillAccounts does not raise it.
  connect(mAccounts, &QComboBox::activated, this, [this](int index) { ChooseAccount(index); });
}

TFormSendBase::~TFormSendBase() {
  // The preview goes with the window's children; it must not show the scene freed here.
  if (mPreview) mPreview->SetScene(nullptr);
}

void TFormSendBase::FillAccounts() {
  mFilling = true;
  // The list is rebuilt from the binding each time, because the account window may have added,
  // removed or renamed entries since the last fill.
  mAccounts->clear();
  if (mBinding.keys)
    for (const std::string& key : mBinding.keys()) mAccounts->addItem(qstring_from_text(key));
  const int32_t current = mBinding.find_current ? mBinding.find_current() : 0;
  // Position 3 selects index 2, and 0 gives -1, which is Qt's value for no selection.
  mAccounts->setCurrentIndex(current - 1);
  // Qt shows the placeholder only while nothing is selected. It is emptied when an account
  // matches, so the key of an earlier fill does not linger.
  mAccounts->setPlaceholderText(current > 0 || !mBinding.current_key ? QString()
                                                                    : qstring_from_text(mBinding.current_key()));
  mFilling = false;
}

void TFormSendBase::ChooseAccount(int32_t index) {
  if (mFilling || !mBinding.choose) return;
  // The index is turned back into a position, so the first entry asks for 1. When choose returns
  // false the focus stays where it is.
  if (mBinding.choose(index + 1)) mSend->setFocus(Qt::OtherFocusReason);
}

void TFormSendBase::EditAccounts() {
  if (!mEditAccounts) return;
  // Screen coordinates, since the account window is placed on the screen: a button at (300, 700)
  // gives (300, 500). The refill below relies on the callback returning only after that window has
  // closed.
  const QPoint at = mAccountButton->mapToGlobal(QPoint(0, 0));
  mEditAccounts(this, at.x(), at.y() - 200);
  FillAccounts();
}

void TFormSendBase::keyPressEvent(QKeyEvent* event) {
  if (send_window_key(*this, event, mSend, mMemo)) return;
  QDialog::keyPressEvent(event);
}

void TFormSendBase::showEvent(QShowEvent* event) {
  send_window_colours(this, mHeading);
  // Without a stored placement the window keeps the size set in the constructor.
  if (mLook.placement && !mLook.placement->IsUnset()) mLook.placement->ApplyTo(this, mLook.position_only);
  FillAccounts();
  QDialog::showEvent(event);
  // Each send window gives its first field the focus after this.
  window_keyboard_on_show(this, nullptr);
  send_window_present(this, mOwnerForm);
}

void TFormSendBase::hideEvent(QHideEvent* event) {
  // Runs on hiding, whichever way the dialog was closed, so a cancelled send also leaves its
  // placement for the next one.
  if (mLook.placement) mLook.placement->CaptureFrom(this);
  QDialog::hideEvent(event);
}

// ---- the settings windows ----

TFormSendSettings::TFormSendSettings(QWidget* owner_form, bool taskbar, int32_t left, int32_t top)
    : QDialog(owner_form), mOwnerForm(owner_form), mTaskbar(taskbar), mLeft(left), mTop(top) {
  setWindowTitle(qstring_from_text(gAppTitle));
}

TFormSendSettings::~TFormSendSettings() = default;

rInfoWindowFrame TFormSendSettings::BuildFrame(const std::string& icon, const std::string& heading,
                                               TColorTheme theme) {
  const rInfoWindowFrame frame = send_window_frame(*this, icon, heading, theme);
  // Kept for showEvent, which colours the window only when a heading has been built.
  mHeading = frame.heading;
  return frame;
}

void TFormSendSettings::keyPressEvent(QKeyEvent* event) {
  // No default: Return presses only a focused button.
  if (send_window_key(*this, event, nullptr, mMemo)) return;
  QDialog::keyPressEvent(event);
}

void TFormSendSettings::showEvent(QShowEvent* event) {
  if (mHeading) send_window_colours(this, mHeading);
  // Called here and not in the constructor: Fill is pure virtual, and the derived window's fields
  // exist only once its own constructor has run.
  Fill();
  // Both values must be -1 to centre; left -1 with top 40 is taken as a real position.
  if (mLeft == -1 && mTop == -1) {
    window_place_relative(this, mOwnerForm, PLACE_CENTER);
  } else {
    window_move_onscreen(this, mLeft, mTop);
  }
  QDialog::showEvent(event);
  // FirstFocus is asked after the fields are filled and the base has handled the show, so the
  // derived window names a field that is ready for the keys.
  window_keyboard_on_show(this, FirstFocus());
  if (mTaskbar) send_window_present(this, mOwnerForm);
}

// ---- the account window ----

TFormAccountBase::TFormAccountBase(QWidget* owner_form, bool taskbar, int32_t left, int32_t top,
                                   const std::string& icon, const std::string& heading, rAccountBinding accounts)
    : TFormSendSettings(owner_form, taskbar, left, top), mBinding(std::move(accounts)) {
  resize(420, 330);
  const rInfoWindowFrame frame = BuildFrame(icon, heading, CT_GREEN);
  Heading()->AddTool("..\\edit_new.png", ui_text("New Entry"), [this](TQLNHeading*) { NewEntry(); });

  auto* accounts_row = new QHBoxLayout();
  mAccounts = new QComboBox(frame.panel);
  mAccounts->setObjectName(QStringLiteral("currProf"));
  mAdd = send_button(frame.panel, "Add Account to Profiles", "addProf");
  mRemove = send_button(frame.panel, "Remove Account from Profiles", "delProf");
  accounts_row->addWidget(mAccounts, 1);
  frame.panel_layout->addLayout(accounts_row);
  auto* buttons_row = new QHBoxLayout();
  buttons_row->addWidget(mAdd);
  buttons_row->addWidget(mRemove);
  buttons_row->addStretch(1);
  frame.panel_layout->addLayout(buttons_row);
  // Starts empty; the Add...Field methods and AddNote append rows to it in the order they are
  // called.
  mForm = new QFormLayout();
  mForm->setContentsMargins(0, 8, 0, 0);
  frame.panel_layout->addLayout(mForm);
  frame.panel_layout->addStretch(1);

  // Where the password goes: the desktop's Secret Service, or the settings file without one.
  auto* note = new QLabel(send_caption(secret_service_available() ? cnAccountNoteSecrets : cnAccountNote), this);
  note->setObjectName(QStringLiteral("passwordNote"));
  mClose = send_button(this, "Close", "closeButton");
  frame.bottom->addWidget(note, 1);
  frame.bottom->addWidget(mClose);

  connect(mAdd, &QPushButton::clicked, this, [this] { AddAccount(); });
  connect(mRemove, &QPushButton::clicked, this, [this] { RemoveAccount(); });
  // There is no accept path: edits are already in the settings, so rejecting the dialog discards
  // nothing.
  connect(mClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(mAccounts, &QComboBox::activated, this, [this](int index) { ChooseAccount(index); });
}

TFormAccountBase::~TFormAccountBase() = default;

// The getter and setter are copied into the closures, so whatever they refer to must live as long
// as the window. The edit stays empty until a fill runs its entry in mFillers.
QLineEdit* TFormAccountBase::AddTextField(const std::string& caption, std::function<std::string()> get,
                                          std::function<void(const std::string&)> set, bool password) {
  auto* edit = new QLineEdit(this);
  if (password) edit->setEchoMode(QLineEdit::Password);
  mForm->addRow(send_caption(caption), edit);
  connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& text) {
    // Runs at each change of the text. Typing "host " stores "host", while the edit keeps the
    // blank until the next fill.
    if (!mFilling) set(trim_right(text_from_qstring(text)));
  });
  mFillers.push_back([edit, get] { edit->setText(qstring_from_text(get())); });
  // The first field added, of whichever kind, becomes the one focused on show and after "New
  // Entry".
  if (!mFirstField) mFirstField = edit;
  return edit;
}

QCheckBox* TFormAccountBase::AddFlagField(const std::string& caption, std::function<bool()> get,
                                          std::function<void(bool)> set) {
  auto* box = new QCheckBox(send_caption(caption), this);
  mForm->addRow(QString(), box);
  connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
    if (!mFilling) set(on);
  });
  mFillers.push_back([box, get] { box->setChecked(get()); });
  if (!mFirstField) mFirstField = box;
  return box;
}

// A note has no filler and no setter and never becomes the first field; its row spans both columns
// of the form.
QLabel* TFormAccountBase::AddNote(const std::string& text) {
  auto* label = new QLabel(send_caption(text), this);
  mForm->addRow(label);
  return label;
}

QSpinBox* TFormAccountBase::AddNumberField(const std::string& caption, int32_t minimum, int32_t maximum,
                                           std::function<int32_t()> get, std::function<void(int32_t)> set) {
  auto* spin = new QSpinBox(this);
  // The range must be set before a value is filled in, because the spin box clamps to it. With a
  // range of 1 to 65535, a stored 0 is shown as 1, and the settings keep 0 until the user changes
  // the number.
  spin->setRange(minimum, maximum);
  mForm->addRow(send_caption(caption), spin);
  connect(spin, &QSpinBox::valueChanged, this, [this, set](int value) {
    if (!mFilling) set(value);
  });
  mFillers.push_back([spin, get] { spin->setValue(get()); });
  if (!mFirstField) mFirstField = spin;
  return spin;
}

void TFormAccountBase::FillAccounts() {
  // The old state is put back at the end instead of plain false, so a fill called within another
  // one does not lift the outer guard too early.
  const bool filling = mFilling;
  mFilling = true;
  mAccounts->clear();
  if (mBinding.keys)
    for (const std::string& key : mBinding.keys()) mAccounts->addItem(qstring_from_text(key));
  mAccounts->setCurrentIndex((mBinding.find_current ? mBinding.find_current() : 0) - 1);
  mFilling = filling;
}

void TFormAccountBase::FillFields() {
  const bool filling = mFilling;
  mFilling = true;
  // The fillers run in the order the fields were added, each reading its getter anew.
  for (const auto& fill : mFillers) fill();
  mFilling = filling;
}

void TFormAccountBase::Refresh() {
  FillAccounts();
  FillFields();
}

void TFormAccountBase::AddAccount() {
  if (!mBinding.store_current) return;
  // Must be asked before storing: afterwards the current settings would match the account just
  // written, and a new one could not be told from an overwritten one.
  const bool existed = mBinding.find_current && mBinding.find_current() > 0;
  const int32_t position = mBinding.store_current();
  // No position means nothing was stored, so the combo is left alone.
  if (position <= 0) return;
  mFilling = true;
  if (!existed) mAccounts->addItem(qstring_from_text(mBinding.current_key()));
  // The text is read back from the stored keys by position, so position 3 rewrites item 2. A
  // binding that offers store_current must therefore also offer keys and current_key, which are
  // called here without a test.
  mAccounts->setItemText(position - 1, qstring_from_text(mBinding.keys()[size_t(position - 1)]));
  mAccounts->setCurrentIndex(position - 1);
  mFilling = false;
}

void TFormAccountBase::RemoveAccount() {
  if (!mBinding.remove) return;
  const int index = mAccounts->currentIndex();
  // The account is removed by its key, taken from the item's text, not by its position. With
  // nothing selected, or when remove returns false, the list stays unchanged.
  if (index < 0 || !mBinding.remove(text_from_qstring(mAccounts->itemText(index)))) return;
  mFilling = true;
  mAccounts->removeItem(index);
  // Removing an item can make Qt select a neighbour; this clears the selection so that no account
  // seems chosen whose values are not in the fields.
  mAccounts->setCurrentIndex(-1);
  mFilling = false;
}

void TFormAccountBase::ChooseAccount(int32_t index) {
  if (mFilling || !mBinding.choose) return;
  // The fields are refilled only after choose has put the account into the settings, since the
  // fillers read from there.
  if (mBinding.choose(index + 1)) FillFields();
}

void TFormAccountBase::NewEntry() {
  // Has to come before FillFields, which shows whatever the settings then hold; without a
  // clear_current callback the old values simply reappear.
  if (mBinding.clear_current) mBinding.clear_current();
  mFilling = true;
  mAccounts->setCurrentIndex(-1);
  mFilling = false;
  FillFields();
  if (mFirstField) mFirstField->setFocus(Qt::OtherFocusReason);
}

