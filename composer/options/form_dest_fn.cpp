/*
 * Builds a three-tab window over a cDestFNEditor and keeps its controls in step with the naming
 * the editor holds. A signal from a control stores its value in the editor, and the Show methods
 * then write the editor's results back into the controls. Those writes would raise the same
 * signals again, so they run inside Guarded, and the handlers return while mUpdating is set.
 * Values are loaded in showEvent, not in the constructor, so each show starts from the naming as
 * it then stands.
 */
#include "composer/options/form_dest_fn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

#include "capture/settings/com_dest_fn.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"

namespace {

QString dest_qstring(const std::string& text) { return QString::fromStdString(text); }

QPlainTextEdit* dest_preview(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  memo->setFixedHeight(48);
  // Tab moves on to the next control instead of staying in the preview.
  memo->setTabChangesFocus(true);
  return memo;
}

}  // namespace

TFormDestFN::TFormDestFN(QWidget* owner, const std::string& heading, rDestFN& naming, const rDestFNContext& context,
                         QPoint at, tAskFileName ask)
    : TLibraryDialog(owner, "..\\btn_oncapt.png", heading),
      mEditor(naming, context),
      mHeadingText(heading),
      mAt(at),
      mAsk(std::move(ask)) {
  setObjectName("FormDestFN");
  Build();
  WatchKeys();
}

TFormDestFN::~TFormDestFN() = default;

void TFormDestFN::Build() {
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(8, 8, 8, 8);
  mTabs = new QTabWidget(Body());
  layout->addWidget(mTabs, 1);

  // "Filename"
  auto* file_page = new QWidget();
  auto* file_layout = new QVBoxLayout(file_page);
  auto* kinds = new QHBoxLayout();
  const char* kind_captions[] = {"Incremental", "Direct", "Auto"};
  // The button's index is also the of_fnkind value it stands for: ShowKind compares the two
  // directly, so the captions must keep this order.
  for (uint8_t kind = 0; kind < 3; ++kind) {
    mKinds[kind] = new QRadioButton(kind_captions[kind], file_page);
    kinds->addWidget(mKinds[kind]);
    connect(mKinds[kind], &QRadioButton::clicked, this, [this, kind] { ChooseKind(kind); });
  }
  kinds->addStretch(1);
  mAutoOver = new QCheckBox("Auto overwrite", file_page);
  kinds->addWidget(mAutoOver);
  file_layout->addLayout(kinds);
  auto* name_row = new QHBoxLayout();
  mOutFN = new QLineEdit(file_page);
  mKindAction = new QPushButton(file_page);
  // Without this, Enter in the name field could press the button, since a dialog gives Enter to
  // its auto-default buttons.
  mKindAction->setAutoDefault(false);
  mKindAction->setMinimumWidth(95);
  name_row->addWidget(mOutFN, 1);
  name_row->addWidget(mKindAction);
  file_layout->addLayout(name_row);
  file_layout->addWidget(new QLabel("Destination Filename Preview", file_page));
  mSeeFN = dest_preview(file_page);
  file_layout->addWidget(mSeeFN);
  file_layout->addStretch(1);
  mTabs->addTab(file_page, "Filename");

  // "Incremental"
  auto* incr_page = new QWidget();
  auto* grid = new QGridLayout(incr_page);
  grid->addWidget(new QLabel("Destination Directory", incr_page), 0, 0, 1, 3);
  mIncrDPath = new QLineEdit(incr_page);
  mIncrBrowse = new QPushButton("...", incr_page);
  mIncrBrowse->setAutoDefault(false);
  mIncrBrowse->setFixedWidth(30);
  auto* folder_row = new QHBoxLayout();
  folder_row->setSpacing(2);
  folder_row->addWidget(mIncrDPath, 1);
  folder_row->addWidget(mIncrBrowse);
  grid->addLayout(folder_row, 1, 0, 1, 3);
  grid->addWidget(new QLabel("Base Filename", incr_page), 2, 0);
  grid->addWidget(new QLabel("Counter", incr_page), 2, 1);
  mIncrBaseFN = new QLineEdit(incr_page);
  mIncrCount = new QSpinBox(incr_page);
  // A QSpinBox starts with the range 0 to 99, so without this a stored counter of 250 would be
  // shown as 99.
  mIncrCount->setRange(0, INT_MAX);
  grid->addWidget(mIncrBaseFN, 3, 0);
  grid->addWidget(mIncrCount, 3, 1);
  mIncrUseDig = new QCheckBox("Digits", incr_page);
  mIncrDigits = new QSpinBox(incr_page);
  mIncrDigits->setRange(1, cnCounterDigitsMax);
  grid->addWidget(mIncrUseDig, 4, 0);
  grid->addWidget(mIncrDigits, 4, 1);
  mIncrUseSuf = new QCheckBox("Suffix", incr_page);
  mIncrSuffix = new QLineEdit(incr_page);
  grid->addWidget(mIncrUseSuf, 5, 0);
  grid->addWidget(mIncrSuffix, 5, 1);
  mIncrUseDt = new QCheckBox("Date (_yyyy-mm-dd)", incr_page);
  grid->addWidget(mIncrUseDt, 6, 0, 1, 2);
  grid->addWidget(new QLabel("Incremental Filename Preview", incr_page), 7, 0, 1, 3);
  mIncFN = dest_preview(incr_page);
  grid->addWidget(mIncFN, 8, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(9, 1);
  mTabs->addTab(incr_page, "Incremental");

  // "Format"
  mFormatPage = new QWidget();
  auto* format_layout = new QVBoxLayout(mFormatPage);
  auto* group = new QGroupBox(" Image Format ", mFormatPage);
  auto* group_layout = new QVBoxLayout(group);
  const char* format_captions[] = {"JPEG", "PNG", "BMP", "JNG"};
  for (int32_t row = 0; row < 4; ++row) {
    mFormats[row] = new QRadioButton(format_captions[row], group);
    group_layout->addWidget(mFormats[row]);
    // The handler gets the row on the page, not the stored format. ChooseFormat turns it into a
    // format with dest_fn_row_format, and ShowFormat goes back with dest_fn_format_row.
    connect(mFormats[row], &QRadioButton::clicked, this, [this, row] { ChooseFormat(row); });
  }
  format_layout->addWidget(group);
  format_layout->addStretch(1);
  mTabs->addTab(mFormatPage, "Format");

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  mClose = new QPushButton("Close", Body());
  mClose->setAutoDefault(false);
  mClose->setFixedSize(75, 25);
  bottom->addWidget(mClose);
  layout->addLayout(bottom);
  resize(420, 330);

  connect(mClose, &QPushButton::clicked, this, [this] { done(DLG_RESULT_CANCEL); });
  // The editor flips its own flag and the box is then set from it, so the box shows the stored
  // value whatever state the click left it in.
  connect(mAutoOver, &QCheckBox::clicked, this, [this] {
    if (mUpdating) return;
    mEditor.ToggleOverwrite();
    Guarded([this] { mAutoOver->setChecked(mEditor.Naming().of_overex); });
  });
  connect(mKindAction, &QPushButton::clicked, this, [this] { KindActionClick(); });
  connect(mIncrBrowse, &QPushButton::clicked, this, [this] { IncrBrowseClick(); });
  // While the user types, only the preview below is rewritten. Calling ShowNames here would
  // replace the text being edited and move the cursor to its end.
  connect(mOutFN, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (mUpdating) return;
    mEditor.EditName(text.toStdString());
    Guarded([this] { mSeeFN->setPlainText(dest_qstring(mEditor.ResultName())); });
  });
  // Qt raises editingFinished on Enter as well as when the field loses focus, so OutFNExit can run
  // while the cursor is still in the field.
  connect(mOutFN, &QLineEdit::editingFinished, this, [this] { OutFNExit(); });
  // Each incremental field stores its value and previews the names at once.
  auto on_text = [this](QLineEdit* edit, void (cDestFNEditor::*store)(std::string_view)) {
    connect(edit, &QLineEdit::textChanged, this, [this, store](const QString& text) {
      if (mUpdating) return;
      (mEditor.*store)(text.toStdString());
      ShowNames();
    });
  };
  on_text(mIncrDPath, &cDestFNEditor::SetFolder);
  on_text(mIncrBaseFN, &cDestFNEditor::SetBaseName);
  on_text(mIncrSuffix, &cDestFNEditor::SetSuffix);
  auto on_spin = [this](QSpinBox* spin, void (cDestFNEditor::*store)(int32_t)) {
    connect(spin, &QSpinBox::valueChanged, this, [this, store](int value) {
      if (mUpdating) return;
      (mEditor.*store)(value);
      ShowNames();
    });
  };
  on_spin(mIncrCount, &cDestFNEditor::SetCounter);
  on_spin(mIncrDigits, &cDestFNEditor::SetDigits);
  // toggled, unlike clicked, also fires on setChecked, so loading the boxes would store them again
  // without the mUpdating test.
  auto on_check = [this](QCheckBox* box, void (cDestFNEditor::*store)(bool)) {
    connect(box, &QCheckBox::toggled, this, [this, store](bool on) {
      if (mUpdating) return;
      (mEditor.*store)(on);
      ShowNames();
    });
  };
  on_check(mIncrUseDig, &cDestFNEditor::UseDigits);
  on_check(mIncrUseSuf, &cDestFNEditor::UseSuffix);
  on_check(mIncrUseDt, &cDestFNEditor::UseDate);
}

// Gives null for a kind above 2 instead of reading past the array.
QRadioButton* TFormDestFN::KindButton(uint8_t kind) const { return kind < 3 ? mKinds[kind] : nullptr; }

bool TFormDestFN::FormatTabShown() const { return mTabs->isTabVisible(mTabs->indexOf(mFormatPage)); }

// Holds mUpdating for as long as fn runs. Signals between objects of one thread are delivered
// during the call that raises them, so the handlers they reach see the flag and return.
void TFormDestFN::Guarded(const std::function<void()>& fn) {
  cUpdateGuard hold(mUpdating);
  fn();
}

// The field and the preview under it get the same result name, while the preview on the second tab
// gets the incremental name whichever kind is chosen.
void TFormDestFN::ShowNames() {
  Guarded([this] {
    mOutFN->setText(dest_qstring(mEditor.ResultName()));
    mSeeFN->setPlainText(dest_qstring(mEditor.ResultName()));
    mIncFN->setPlainText(dest_qstring(mEditor.IncrementalName()));
  });
}

void TFormDestFN::ShowKind() {
  Guarded([this] {
    const uint8_t kind = mEditor.Naming().of_fnkind;
    // Qt ignores setChecked(false) on the checked button of an exclusive set, so the old choice is
    // cleared only when the loop checks the new one. Going from 0 to 2, button 0 stays checked
    // until k reaches 2.
    for (uint8_t k = 0; k < 3; ++k) mKinds[k]->setChecked(k == kind);
    mKindAction->setText(dest_fn_kind_button(kind));
  });
}

void TFormDestFN::ShowFormat() {
  // The row is used as an index without a test, so dest_fn_format_row must return 0 to 3.
  Guarded([this] { mFormats[dest_fn_format_row(mEditor.Naming().of_format)]->setChecked(true); });
}

void TFormDestFN::LoadControls() {
  // The editor is refreshed before anything is shown, because the names and fields below are all
  // read from it.
  mEditor.Refresh(true);
  const rDestFN& n = mEditor.Naming();
  ShowNames();
  ShowKind();
  ShowFormat();
  // One guard covers all the fields. Without it, setting the folder would store it and rebuild the
  // names while the counter and suffix controls still held their earlier values.
  Guarded([&] {
    mAutoOver->setChecked(n.of_overex);
    mIncrDPath->setText(dest_qstring(n.inc_dpath));
    mIncrBaseFN->setText(dest_qstring(n.inc_bsfnm));
    mIncrCount->setValue(n.inc_count);
    mIncrUseDig->setChecked(n.inc_dguse);
    mIncrDigits->setValue(n.inc_digts);
    mIncrUseSuf->setChecked(n.inc_sfuse);
    mIncrSuffix->setText(dest_qstring(n.inc_sufix));
    mIncrUseDt->setChecked(n.inc_dtuse);
  });
  mTabs->setTabVisible(mTabs->indexOf(mFormatPage), mEditor.FormatShown());
}

// Loading comes before the focus is chosen, because the first focus goes to the radio that loading
// has checked. The Incremental button takes it if none is checked.
void TFormDestFN::showEvent(QShowEvent* event) {
  Heading()->SetCaptionText(mHeadingText);
  LoadControls();
  TLibraryDialog::showEvent(event);
  QWidget* first = mKinds[0];
  for (QRadioButton* kind : mKinds)
    if (kind->isChecked()) first = kind;
  window_first_focus(this, first);
  window_move_onscreen(this, mAt.x(), mAt.y());
}

// The radios are set from the stored kind even when nothing changed, so they show the editor's
// state and not just the click. The names are rebuilt only on a change.
void TFormDestFN::ChooseKind(uint8_t kind) {
  if (mUpdating) return;
  const bool changed = mEditor.ChooseKind(kind);
  ShowKind();
  if (changed) ShowNames();
}

void TFormDestFN::OutFNExit() {
  if (mUpdating) return;
  mEditor.LeaveName(mOutFN->text().toStdString());
  // Leaving the name can change the stored folder, so the folder field is read back. The guard
  // keeps this from calling SetFolder with a value the editor already has.
  Guarded([this] { mIncrDPath->setText(dest_qstring(mEditor.Naming().inc_dpath)); });
  ShowNames();
}

// The button's action depends on the kind: incremental opens the second tab, where its parts are
// edited, direct asks for a file, and any other kind asks for a folder. A direct answer goes to
// the editor even when empty, and TakeDirectFile decides whether the names need showing, while an
// empty folder is dropped here. Without mAsk the last two do nothing.
void TFormDestFN::KindActionClick() {
  switch (mEditor.Naming().of_fnkind) {
    case FILE_NAME_INCR:
      mTabs->setCurrentIndex(1);
      break;
    case FILE_NAME_DIRECT:
      if (mAsk && mEditor.TakeDirectFile(mAsk(mEditor.DirectQuestion()))) ShowNames();
      break;
    default: {
      const std::string folder = mAsk ? mAsk(mEditor.AutoFolderQuestion()) : std::string();
      if (folder.empty()) break;
      mEditor.TakeAutoFolder(folder);
      ShowNames();
      break;
    }
  }
}

// An empty answer, from a cancelled dialog or a missing mAsk, keeps the present folder.
void TFormDestFN::IncrBrowseClick() {
  const std::string folder = mAsk ? mAsk(mEditor.IncrementalFolderQuestion()) : std::string();
  if (folder.empty()) return;
  // Through the field, which stores it and previews the names.
  mIncrDPath->setText(dest_qstring(folder));
}

void TFormDestFN::ChooseFormat(int32_t row) {
  // The bounds match the four radios and keep other rows, which a direct call could pass, away
  // from dest_fn_row_format.
  if (mUpdating || row < 0 || row > 3) return;
  mEditor.ChooseFormat(dest_fn_row_format(row));
  ShowNames();
  ShowFormat();
}
