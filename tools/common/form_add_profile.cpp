/*
 * Runs a modal dialog that turns a typed or picked profile name into a position and a name for the
 * caller. Build creates the controls once; Fill loads the grid from the caller's list, both at
 * construction and again on every show. SetMode switches between the two halves, and every text
 * change goes through UpdateSave, so the Save button's enabled state is the single record of
 * whether the input is acceptable. The caller's position and name are written in SaveClicked
 * alone, just before the dialog ends with 1. Rows are painted by a delegate that calls back into
 * the form.
 */
#include "tools/common/form_add_profile.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "capture/records/com_profiles.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnFormWidth = 350, cnFormHeight = 402, cnFormMinHeight = 400;
constexpr int32_t cnRowHeight = 20;
// Grid rows count from 0 and list positions from 1, so row r shows position r + 3; Fill, RowName
// and SaveClicked all convert with this constant and must stay in step.
constexpr int32_t cnFirstUserPosition = 3;  // "<Default>" and "<Last>" come first
constexpr uint32_t cnRowPlain = 0xFFFFFFFF, cnRowSelectedIdle = 0xFFDCDCDC, cnRowText = 0xFF000000;
constexpr char cnEmptyList[] = "List is empty. Add some profiles first ...";

QString caption(std::string_view text) {
  std::string out;
  ui_caption(text, 0, out);
  return qstring_from_text(out);
}

// Rows drawn by the form with the renderer.
class cProfileRowDelegate : public QStyledItemDelegate {
public:
  // The form is also the delegate's parent, because a Qt view does not take ownership of its
  // delegate; this way the delegate is deleted with the form that mForm points to.
  explicit cProfileRowDelegate(TFormAddProfile* form) : QStyledItemDelegate(form), mForm(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = mForm->Grid()->hasFocus();
    mForm->PaintRow(*painter, index.row(), option.rect.x(), option.rect.y(), option.rect.width(),
                    option.rect.height(), selected, focused);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), cnRowHeight);
  }

private:
  TFormAddProfile* mForm;
};

}  // namespace

// Judges the text alone and does not look into the list. "<LAST>  " is trimmed to "<LAST>" and
// refused, while " <Last>" passes because the left side is not trimmed.
bool profile_name_acceptable(std::string_view name) {
  const std::string trimmed = trim_right(name);
  return !trimmed.empty() && !same_key(trimmed, "<default>") && !same_key(trimmed, "<last>");
}

// The three pointers are kept, not copied from, so what they point to must outlive the form. Build
// has to run before Fill, which writes into the controls.
TFormAddProfile::TFormAddProfile(QWidget* owner, int32_t x, int32_t y, const cProfiles* list, int32_t* position,
                                 std::string* name)
    : QDialog(owner),
      mList(list),
      mPosition(position),
      mName(name),
      mX(x),
      mY(y),
      mDraw(std::make_unique<cCustomDraw>(nullptr)),
      mFont(std::make_unique<cFontWinTT>()) {
  // CustomizeWindowHint drops the platform's default title bar buttons, so the title and the close
  // button have to be asked for by name.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(qstring_from_text(gAppTitle));
  setMinimumSize(cnFormWidth, cnFormMinHeight);
  resize(cnFormWidth, cnFormHeight);
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(10);
  Build();
  Fill();
}

TFormAddProfile::~TFormAddProfile() = default;

void TFormAddProfile::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  mHeading = new TQLNHeading(this);
  mHeading->setFixedHeight(32);
  mHeading->SetCaptionText("Add or Update Profile");
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11);
  mHeading->SetFontStyle(1);
  mHeading->SetFullHeight(true);
  mHeading->SetButtonText("?");
  layout->addWidget(mHeading);

  mBody = new QFrame(this);
  mBody->setAutoFillBackground(true);
  auto* body = new QVBoxLayout(mBody);
  body->setContentsMargins(12, 10, 12, 10);
  body->setSpacing(6);
  mExisting = new QRadioButton(caption("Save into an existing profile "), mBody);
  body->addWidget(mExisting);
  auto* existing = new QVBoxLayout();
  existing->setContentsMargins(20, 0, 0, 0);
  mGrid = new QListWidget(mBody);
  mGrid->setItemDelegate(new cProfileRowDelegate(this));
  mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  mGrid->setUniformItemSizes(true);
  mGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  existing->addWidget(mGrid, 1);
  mRenameLabel = new QLabel(caption("Rename to"), mBody);
  existing->addWidget(mRenameLabel);
  mRename = new QLineEdit(mBody);
  mRenameLabel->setBuddy(mRename);
  existing->addWidget(mRename);
  body->addLayout(existing, 1);
  body->addSpacing(6);
  mNew = new QRadioButton(caption("Save into a new profile "), mBody);
  body->addWidget(mNew);
  auto* fresh = new QVBoxLayout();
  fresh->setContentsMargins(20, 0, 0, 0);
  mNewName = new QLineEdit(mBody);
  fresh->addWidget(mNewName);
  body->addLayout(fresh);
  layout->addWidget(mBody, 1);

  mBottom = new QFrame(this);
  mBottom->setFixedHeight(46);
  auto* bottom = new QHBoxLayout(mBottom);
  bottom->setContentsMargins(8, 8, 8, 8);
  bottom->addStretch(1);
  mSave = new QPushButton(caption("Save"), mBottom);
  mCancel = new QPushButton(caption("Cancel"), mBottom);
  for (QPushButton* button : {mSave, mCancel}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them.
    button->setAutoDefault(false);
    button->setFixedSize(75, 25);
    bottom->addWidget(button);
  }
  layout->addWidget(mBottom);

  // The radios are one choice each: clicking one unchecks the other.
  mExisting->setAutoExclusive(false);
  // An auto-exclusive radio refuses to be unchecked by code, which SetMode does. Without it a
  // click on the checked radio unchecks it, and the SetMode call in the handler checks it again.
  mNew->setAutoExclusive(false);
  // Connected to clicked, which setChecked does not emit, so SetMode can set both radios without
  // running these handlers again.
  connect(mExisting, &QRadioButton::clicked, this, [this] {
    SetMode(true);
    mGrid->setFocus(Qt::MouseFocusReason);
  });
  connect(mNew, &QRadioButton::clicked, this, [this] {
    SetMode(false);
    mNewName->setFocus(Qt::MouseFocusReason);
  });
  // Both signals are needed: currentRowChanged follows the arrow keys, while itemClicked also
  // fires on the row that is already current and so puts its stored name back over an edited one.
  connect(mGrid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { RowClicked(mGrid->row(item)); });
  connect(mGrid, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) RowClicked(row);
  });
  // textChanged fires for setText as well as for typing, so a name filled in by RowClicked also
  // updates Save.
  connect(mRename, &QLineEdit::textChanged, this, [this] { UpdateSave(); });
  connect(mNewName, &QLineEdit::textChanged, this, [this] { UpdateSave(); });
  connect(mSave, &QPushButton::clicked, this, [this] { SaveClicked(); });
  // Ends with 2 instead of calling reject, whose result would be 0.
  connect(mCancel, &QPushButton::clicked, this, [this] { done(2); });
  // The form sees Return and Escape before any of its controls.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Takes off the two fixed entries: a count of 5 gives 3 rows, for positions 3, 4 and 5. A null
// list, or one holding just the fixed entries, gives 0.
int32_t TFormAddProfile::ProfileRows() const {
  return mList ? std::max(0, mList->Count() - (cnFirstUserPosition - 1)) : 0;
}

// Without user profiles any row yields the placeholder text, so callers that need a real name
// check ProfileRows first. A position without a record yields an empty name.
std::string TFormAddProfile::RowName(int32_t row) const {
  if (ProfileRows() == 0) return cnEmptyList;
  const rToolProfile* entry = mList->RecordAt(row + cnFirstUserPosition);
  return entry ? entry->name : std::string();
}

// Resets the whole form, so text put into the fields before the form is shown is lost.
void TFormAddProfile::Fill() {
  mGrid->clear();
  // At least one row is made, to carry the placeholder; this also keeps the upper bound of the
  // clamp below from going negative.
  const int32_t rows = std::max(ProfileRows(), 1);
  for (int32_t row = 0; row < rows; ++row) {
    auto* item = new QListWidgetItem(qstring_from_text(RowName(row)), mGrid);
    item->setSizeHint(QSize(0, cnRowHeight));
  }
  mExisting->setEnabled(ProfileRows() > 0);
  const int32_t entry = mPosition ? *mPosition : 0;
  // With 4 rows, position 5 selects row 2, position 9 is held to row 3, and 0 or -1 falls back to
  // row 0.
  const int32_t row = std::clamp(entry - cnFirstUserPosition, 0, rows - 1);
  {
    // Selecting the row would otherwise run RowClicked through currentRowChanged; the rename field
    // is set explicitly below instead.
    const QSignalBlocker quiet(mGrid);
    mGrid->setCurrentRow(row);
  }
  mNewName->clear();
  mRename->setText(ProfileRows() > 0 ? qstring_from_text(RowName(row)) : QString());
  SetMode(false);
}

// UpdateSave comes last because it reads the radio set here to decide which of the two fields
// counts.
void TFormAddProfile::SetMode(bool existing) {
  mExisting->setChecked(existing);
  mNew->setChecked(!existing);
  mGrid->setEnabled(existing);
  mRenameLabel->setEnabled(existing);
  mRename->setEnabled(existing);
  mNewName->setEnabled(!existing);
  UpdateSave();
}

void TFormAddProfile::UpdateSave() {
  const bool existing = mExisting->isChecked();
  const bool ok = existing ? ProfileRows() > 0 && profile_name_acceptable(text_from_qstring(mRename->text()))
                           : profile_name_acceptable(text_from_qstring(mNewName->text()));
  mSave->setEnabled(ok);
}

// Leaves the rename field alone for the placeholder row, so its message can never be taken for a
// profile name.
void TFormAddProfile::RowClicked(int32_t row) {
  if (ProfileRows() == 0 || row < 0) return;
  mRename->setText(qstring_from_text(RowName(row)));
}

// The check is repeated on the current texts before anything is written, and the name gets the
// same trimming that the check used.
void TFormAddProfile::SaveClicked() {
  UpdateSave();
  if (!mSave->isEnabled()) return;
  const bool existing = mExisting->isChecked();
  const std::string name = trim_right(text_from_qstring(existing ? mRename->text() : mNewName->text()));
  // Row 2 gives position 5; no current row (-1) counts as row 0 and gives 3. Either pointer may be
  // null, and that part of the answer is then left out.
  if (mPosition) *mPosition = existing ? std::max(mGrid->currentRow(), 0) + cnFirstUserPosition : -1;
  if (mName) *mName = name;
  done(1);
}

// Composes the row in an off-screen buffer at origin (0, 0) and then paints it at (x, y). When no
// buffer can be had the row stays unpainted.
void TFormAddProfile::PaintRow(QPainter& painter, int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool selected, bool focused) {
  cRendererSurface* rs = nullptr;
  cBitmap* buffer = mDraw->BeginDraw(std::max(width, 1), std::max(height, 1), rs);
  if (!buffer || !rs) return;
  if (selected && focused) {
    rs->Clear(cnRowPlain);
    mDraw->DrawSelection(0, 0, width, height);
  } else {
    // A selected row is grey while the grid lacks the focus, which includes the whole time a new
    // name is being entered, as the grid is disabled then.
    rs->Clear(selected ? cnRowSelectedIdle : cnRowPlain);
  }
  const std::string name = RowName(row);
  rs->SetFont(mFont.get());
  rs->SetTextColor(cnRowText);
  rs->SetTextAlign(ALIGN_LEFT, ALIGN_CENTER);
  const double anchor_x = 5, anchor_y = height / 2;
  const double text_width = rs->TextWidth(name);
  // The 10 px are a 5 px margin on each side. In a 350 px cell a 680 px name is scaled by 340 /
  // 680 = 0.5 and ends at 345; shorter names are never enlarged.
  if (text_width > width - 10 && text_width > 0) {
    // A long name is scaled down about its anchor to the cell.
    const double scale = std::max(width - 10, 1) / text_width;
    rs->Translate(-anchor_x, -anchor_y);
    rs->Scale(scale, scale);
    rs->Translate(anchor_x, anchor_y);
  }
  rs->DrawText(name, nullptr, anchor_x, anchor_y);
  rs->Detach();
  bitmap_paint(painter, x, y, buffer);
}

// Colours are read from the globals on each show, and Fill picks up a list or position changed
// since construction. The focus goes to the new-name field last, which works because Fill has just
// enabled it.
void TFormAddProfile::showEvent(QShowEvent* event) {
  widget_set_background(mBody, gUIColorPanel);
  widget_set_background(mBottom, gUIColorPanel);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
  Fill();
  QDialog::showEvent(event);
  window_move_onscreen(this, mX, mY);
  window_show_focus_marks(this);
  mNewName->setFocus(Qt::OtherFocusReason);
}

// Handles keys that reach the dialog itself. Escape must not get to QDialog, which would reject
// with 0 instead of 2.
void TFormAddProfile::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    done(2);
    return;
  }
  // Return presses a focused button; it never saves by itself.
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

// Installed on the children that existed at the end of Build; a control created later would need
// the filter too. Returning true keeps the key from the control, so Enter reaches it only when
// dialog_enter_pressed returns false.
bool TFormAddProfile::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      done(2);
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return dialog_enter_pressed(*this, key, nullptr);
  }
  return QDialog::eventFilter(watched, event);
}
