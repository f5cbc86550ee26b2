/*
 * Gives the property pages their Qt building blocks: fields pairing an edit or combo box with an
 * indicator button, dialog frames, resize anchors, previews and a tick-driven delayed apply. An
 * element's text enters a field through ShowText, which clears the pending mark, and goes back
 * through Text in its stored form. Typing sets the mark; the end of the edit or ApplyPending
 * clears it and calls OnApply, where the page's own code takes over. Fields hold raw pointers to
 * widgets owned by the parent, so their destructors cut the callbacks that capture the field. The
 * delayed apply has no timer: its owner must call Tick while the clock callback asks for it.
 */
#include "designer/pages/edit_obj_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

#include "library/panels/com_file_dialog.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/text/zef_stored_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "platform/zef_platform_qt.h"

// ---- the page host ----

std::unique_ptr<QWidget> iPageHost::WaitBalloon(int32_t, int32_t, std::string_view text) { return WaitWindow(text); }

std::unique_ptr<QWidget> iPageHost::WaitWindow(std::string_view text) { return wait_window_show(text, DialogOwner()); }

int32_t iPageHost::Message(const rMessageBoxOptions& options) {
  rMessageBoxOptions placed = options;
  // The options come in const, so the defaults go into a copy; an owner the caller has set is
  // kept.
  if (!placed.owner_form) placed.owner_form = DialogOwner();
  // Centred on the window, unless the box asks for a point of its own (6).
  if (placed.position != 6) placed.position = PLACE_CENTER;
  return message_box(placed);
}

std::string iPageHost::AskFileName(const rFileQuestion& question) { return ask_file_name(DialogOwner(), question); }

QIcon iPageHost::KindIcon(uint8_t kind) {
  constexpr uint8_t last_kind = 47;
  // The same constant bounds this test and the loop that registers the pictures, so the two agree
  // on the range when a kind is added.
  if (kind < 1 || kind > last_kind) return {};
  // One painter for every page, alive as long as the program (icons hold it), over the
  // tree's pictures by kind; a picture not registered draws nothing.
  static cCustomDraw* const painter = [] {
    auto* images = new cMenuImages();
    for (int32_t k = 1; k <= last_kind; ++k) images->Add(k, "..\\tree_kind_" + std::to_string(k) + ".png", 0);
    return new cCustomDraw(images);
  }();
  return menu_icon(painter, kind);
}

// ---- texts ----

QString page_qstring(std::string_view text) { return qstring_from_stored(text, cStoredTextPage::System()); }

std::string page_text(const QString& text) { return stored_from_qstring(text, cStoredTextPage::System()); }

std::string page_name_markup(std::string_view text) {
  // The mark of a byte the page leaves undefined shows as the unknown character.
  return zodizero_literal_of(cStoredTextPage::System().Read(text));
}

// ---- fields ----

namespace {

constexpr int32_t cnButtonWidth = 28, cnButtonHeight = 30;
// The button beside its edit: 4 pixels right of it, its middle on the edit's middle.
constexpr int32_t cnButtonGap = 4;

void place_beside(QWidget* edit, TQLNButton* button, int32_t x, int32_t y, int32_t width) {
  // The height comes from the widget's own size hint, so it follows the font. Place(70, 20, 150)
  // puts the button at x = 70 + 150 + 4 = 224; with an edit 20 high its y is 20 + (20 - 30) / 2 =
  // 15, above the edit's top because the button is the taller one.
  edit->setGeometry(x, y, width, edit->sizeHint().height());
  button->move(x + width + cnButtonGap, y + (edit->height() - cnButtonHeight) / 2);
}

// The connected lambdas capture the field, while the widgets belong to their parent and can live
// longer; a signal after the field's end would otherwise reach a freed object.
void disconnect_all(std::vector<QMetaObject::Connection>& connections) {
  for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
  connections.clear();
}

// The indicator: out of the tab order, so the button base would not take a press; a
// release of the left button over it is its click all the same (the animation dialog).
class TPageIndicatorButton : public TQLNButton {
public:
  using TQLNButton::TQLNButton;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    TQLNButton::mouseReleaseEvent(event);
    // Releasing outside the button cancels the click, as with an ordinary button. OnClick is
    // tested last because a button may have no handler.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick(this);
  }
};


}  // namespace

TQLNButton* page_indicator_button(QWidget* parent, std::string_view system_name) {
  auto* button = new TPageIndicatorButton(parent);
  button->setObjectName(qstring_from_text(system_name));
  button->SetButtonType(BTN_CANDY);
  button->SetButtonText("");
  button->SetColorIndex(CLR_GREEN);
  button->SetAlwaysActive(true);
  button->resize(cnButtonWidth, cnButtonHeight);
  // Without a focus policy a press leaves the keyboard focus in the edit, so clicking the
  // indicator does not by itself end the edit beside it.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

TPageValueField::TPageValueField(QWidget* parent, std::string_view edit_name, std::string_view button_name)
    : mName(edit_name), mEdit(new QLineEdit(parent)), mButton(page_indicator_button(parent, button_name)) {
  mEdit->setObjectName(qstring_from_text(edit_name));
  // textEdited comes from the user's typing and not from setText, so ShowText can fill the edit
  // without marking it pending.
  mConnections.push_back(QObject::connect(mEdit, &QLineEdit::textEdited, [this] { Edited(); }));
  mConnections.push_back(QObject::connect(mEdit, &QLineEdit::editingFinished, [this] { Finished(); }));
  // OnButton is looked up at the click, so the page can assign it after the field is constructed.
  mButton->OnClick = [this](TQLNButton*) {
    if (OnButton) OnButton(*this);
  };
}

TPageValueField::~TPageValueField() {
  disconnect_all(mConnections);
  // This handler captures the field too. The button is written to here, so the field must be
  // destroyed before the parent deletes its widgets.
  mButton->OnClick = nullptr;
}

void TPageValueField::Place(int32_t x, int32_t y, int32_t width) { place_beside(mEdit, mButton, x, y, width); }

void TPageValueField::MarkPending() {
  if (takes_text && !takes_text()) return;
  mPending = true;
  SetColor(CLR_ORANGE);
}

bool TPageValueField::ApplyPending() {
  if (!mPending) return false;
  // Cleared before the call, so an ApplyPending reached from inside OnApply finds nothing pending
  // and does not apply the same text twice.
  mPending = false;
  if (OnApply) OnApply(*this);
  return true;
}

void TPageValueField::ShowText(std::string_view text) {
  mPending = false;
  const QString shown = qstring_from_stored(text, Page());
  // Setting an equal text would still move the cursor to the end and drop the undo history, so it
  // is skipped.
  if (mEdit->text() != shown) mEdit->setText(shown);
}

std::string TPageValueField::Text() const { return stored_from_qstring(mEdit->text(), Page()); }

// ShowText and Text both convert on this page; using different pages for the two directions could
// alter a text that was merely shown.
const cStoredTextPage& TPageValueField::Page() const {
  return text_page ? text_page() : cStoredTextPage::System();
}

void TPageValueField::SetColor(TColorIndex color) {
  if (Color() != color) mButton->SetColorIndex(color);
}

TColorIndex TPageValueField::Color() const { return mButton->ButtonScene().color_index; }

void TPageValueField::Edited() { MarkPending(); }

// Does not test mPending, unlike ApplyPending: Enter on an untouched text runs OnApply again.
void TPageValueField::Finished() {
  mPending = false;
  if (OnApply) OnApply(*this);
}

TPageNameField::TPageNameField(QWidget* parent, std::string_view edit_name) : mEdit(new QLineEdit(parent)) {
  mEdit->setObjectName(qstring_from_text(edit_name));
  // A name has no indicator button, so typing sets the mark and shows no colour.
  mConnections.push_back(QObject::connect(mEdit, &QLineEdit::textEdited, [this] { mPending = true; }));
  mConnections.push_back(QObject::connect(mEdit, &QLineEdit::editingFinished, [this] {
    mPending = false;
    if (OnApply) OnApply(*this);
  }));
}

TPageNameField::~TPageNameField() { disconnect_all(mConnections); }

bool TPageNameField::ApplyPending() {
  if (!mPending) return false;
  mPending = false;
  if (OnApply) OnApply(*this);
  return true;
}

void TPageNameField::ShowText(std::string_view text) {
  mPending = false;
  const QString shown = page_qstring(text);
  if (mEdit->text() != shown) mEdit->setText(shown);
}

std::string TPageNameField::Text() const { return page_text(mEdit->text()); }

TPageReferenceCombo::TPageReferenceCombo(QWidget* parent, std::string_view combo_name, std::string_view button_name)
    : mCombo(new QComboBox(parent)), mButton(page_indicator_button(parent, button_name)) {
  mCombo->setObjectName(qstring_from_text(combo_name));
  mCombo->setEditable(true);
  // The names are the page's own list: Enter never adds the text to it.
  mCombo->setInsertPolicy(QComboBox::NoInsert);
  mCombo->setMaxVisibleItems(15);
  QLineEdit* edit = mCombo->lineEdit();
  mConnections.push_back(QObject::connect(edit, &QLineEdit::textEdited, [this] {
    // Typing ends the picked state, so the next end of the edit applies the text again.
    mPicked = false;
    mPending = true;
    SetColor(CLR_ORANGE);
  }));
  mConnections.push_back(QObject::connect(mCombo, &QComboBox::activated, [this](int index) { Pick(index); }));
  // Connected after the combo box's own: a typed text that equals an item is activated
  // (a pick) before this sees the end of the edit.
  mConnections.push_back(QObject::connect(edit, &QLineEdit::editingFinished, [this] {
    // After a pick OnApply has already run, so leaving the field must not run it a second time. A
    // field never picked from passes this test even when nothing was typed.
    if (mPicked && !mPending) return;
    mPending = false;
    if (OnApply) OnApply(*this);
  }));
}

TPageReferenceCombo::~TPageReferenceCombo() { disconnect_all(mConnections); }

void TPageReferenceCombo::Place(int32_t x, int32_t y, int32_t width) { place_beside(mCombo, mButton, x, y, width); }

bool TPageReferenceCombo::ApplyPending() {
  if (!mPending) return false;
  mPending = false;
  if (OnApply) OnApply(*this);
  return true;
}

// Also called directly by code, hence the index check. setCurrentIndex does not emit activated, so
// this does not call itself again.
void TPageReferenceCombo::Pick(int32_t index) {
  if (index < 0 || index >= mCombo->count()) return;
  if (mCombo->currentIndex() != index) mCombo->setCurrentIndex(index);
  // The index can be right while the text is not: with item 2 current and "abc" typed over it, the
  // index is still 2. OnApply reads the edit's text through Text, so the item's text has to be
  // back first.
  if (mCombo->currentText() != mCombo->itemText(index)) mCombo->setEditText(mCombo->itemText(index));
  mPicked = true;
  mPending = false;
  if (OnApply) OnApply(*this);
}

void TPageReferenceCombo::ShowText(std::string_view text) {
  mPending = false;
  const QString shown = page_qstring(text);
  // Changes the edit's text and leaves the current index and mPicked alone, so the index need not
  // match what is shown; read the field through Text.
  if (mCombo->currentText() != shown) mCombo->setEditText(shown);
}

std::string TPageReferenceCombo::Text() const { return page_text(mCombo->currentText()); }

void TPageReferenceCombo::SetColor(TColorIndex color) {
  if (Color() != color) mButton->SetColorIndex(color);
}

TColorIndex TPageReferenceCombo::Color() const { return mButton->ButtonScene().color_index; }

// ---- layout ----

QCheckBox* page_switch(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y, int32_t width) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(name);
  box->setGeometry(x, y, width, 20);
  return box;
}

QLabel* page_label(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width, bool right) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  // Beside an edit placed at the same y, as the pages place their captions.
  label->setGeometry(x, y + 3, width, 18);
  label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return label;
}

void page_dialog_frame(QDialog& dialog, const char* name) {
  // CustomizeWindowHint turns off the default title bar hints, leaving those listed here.
  dialog.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(qstring_from_text(gAppTitle));
  dialog.setObjectName(name);
  // Made for an 8-point face, as the property pages are.
  QFont face = dialog.font();
  // The dialog's own font is copied and only its size changed; child controls inherit it unless
  // they set their own.
  face.setPointSizeF(8);
  dialog.setFont(face);
}

TQLNHeading* page_dialog_heading(QWidget* parent, const char* caption) {
  auto* heading = new TQLNHeading(parent);
  heading->SetCaptionText(caption);
  heading->SetFontFace("Verdana");
  heading->SetFontSize(11);
  heading->SetFontStyle(1);
  heading->SetColorHeading(CT_YELLOW);
  heading->SetColorButton(CLR_ORANGE);
  heading->SetFullHeight(true);
  return heading;
}

void cPageAnchors::Add(QWidget* widget, bool stretch) {
  // A widget without a parent has no width to be measured against, so it is left out.
  if (!widget || !widget->parentWidget()) return;
  mAnchors.push_back({widget, widget->geometry(), widget->parentWidget()->width(), stretch});
}

void cPageAnchors::Stretch(QWidget* widget) { Add(widget, true); }
void cPageAnchors::Keep(QWidget* widget) { Add(widget, false); }

void cPageAnchors::Stretch(TPageValueField& field) {
  Stretch(field.Edit());
  Keep(field.Button());
}

void cPageAnchors::Stretch(TPageReferenceCombo& field) {
  Stretch(field.Combo());
  Keep(field.Button());
}

void cPageAnchors::Apply() const {
  for (const rAnchor& anchor : mAnchors) {
    // Works from the made geometry, so repeated calls do not add up. With a parent made 286 wide
    // and now 326, wider is 40: an edit of 150 becomes 190 and a button at x = 224 moves to 264.
    // The parent's width is read now, so a stretched group box must be resized earlier in the loop
    // than its children.
    const int32_t wider = std::max(0, anchor.widget->parentWidget()->width() - anchor.parent_width);
    if (anchor.stretch)
      anchor.widget->setGeometry(anchor.made.adjusted(0, 0, wider, 0));
    else
      anchor.widget->move(anchor.made.topLeft() + QPoint(wider, 0));
  }
}

// ---- previews ----

TPageViewScene::TPageViewScene(tPreviewContent content) : mContent(std::move(content)) {}

TPageViewScene::~TPageViewScene() = default;

void TPageViewScene::Render(int32_t width, int32_t height) { paint_checker_preview(*Renderer(), width, height, mContent); }

TPagePreview::TPagePreview(QWidget* parent, const QRect& place, tPreviewContent content)
    : mPanel(new QWidget(parent)), mScene(std::make_unique<TPageViewScene>(std::move(content))) {
  mPanel->setObjectName("Panel1");
  mPanel->setGeometry(place);
  mView = new TPageViewControl(mPanel, mScene.get());
}

TPagePreview::~TPagePreview() {
  // The body of a destructor runs before the members are destroyed, so the control is deleted
  // while mScene still exists. The panel is left to its parent.
  delete mView;
  mView = nullptr;
}

void TPagePreview::Invalidate() { mScene->Invalidate(true, 0, 0); }


// ---- delayed apply ----

cDelayedApply::cDelayedApply(tRunner runner) : mRunner(std::move(runner)) {}

// Slots are never removed, so the index stays valid for the life of this object.
int32_t cDelayedApply::AddSlot(tChange change) {
  mSlots.push_back({std::move(change), -1});
  return int32_t(mSlots.size()) - 1;
}

void cDelayedApply::Changed(int32_t slot) {
  if (slot < 0 || slot >= int32_t(mSlots.size())) return;
  // Restarts the count even when the slot is already pending: a change after three ticks needs
  // five more, not two.
  mSlots[size_t(slot)].ticks = 0;
  UpdateClock();
}

void cDelayedApply::ApplyNow(int32_t slot) {
  if (slot < 0 || slot >= int32_t(mSlots.size())) return;
  Run(mSlots[size_t(slot)]);
  UpdateClock();
}

void cDelayedApply::Tick() {
  for (rSlot& slot : mSlots)
    if (slot.ticks >= 0 && ++slot.ticks >= cnTicksToApply) Run(slot);
  UpdateClock();
}

void cDelayedApply::Flush() {
  for (rSlot& slot : mSlots)
    if (slot.ticks >= 0) Run(slot);
  UpdateClock();
}

void cDelayedApply::Forget() {
  for (rSlot& slot : mSlots) slot.ticks = -1;
  UpdateClock();
}

bool cDelayedApply::Pending() const {
  for (const rSlot& slot : mSlots)
    if (slot.ticks >= 0) return true;
  return false;
}

bool cDelayedApply::Pending(int32_t slot) const { return Ticks(slot) >= 0; }

int32_t cDelayedApply::Ticks(int32_t slot) const {
  // An index out of range reads as not pending, which Pending(slot) relies on.
  return slot >= 0 && slot < int32_t(mSlots.size()) ? mSlots[size_t(slot)].ticks : -1;
}

void cDelayedApply::Run(rSlot& slot) {
  // Not pending before it runs: a change that raises is not tried again at every tick.
  slot.ticks = -1;
  if (!slot.change) return;
  // Without a runner the change is called directly: its answer is dropped, and nothing here locks
  // or notifies.
  if (mRunner)
    mRunner(slot.change);
  else
    slot.change();
}

void cDelayedApply::UpdateClock() {
  const bool run = Pending();
  // The callback hears of transitions only: when one of two pending slots applies, the clock keeps
  // running without a call. The state is stored even with no callback set, so SetClock belongs
  // before the first Changed.
  if (run == mClockRunning) return;
  mClockRunning = run;
  if (mClock) mClock(run);
}
