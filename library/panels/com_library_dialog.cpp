/*
 * Builds a window of a fixed-height heading over a body that derived dialogs fill, and gives them
 * shared key handling. Keys arrive by two routes: eventFilter sees those of the controls WatchKeys
 * has registered, keyPressEvent those that reach the dialog itself. Both close with Cancel on
 * Escape and hand Enter to dialog_enter_pressed, but only the filter offers keys to EnterIn and
 * KeyIn.
 */
#include "library/panels/com_library_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_qt.h"

TLibraryDialog::TLibraryDialog(QWidget* owner, const std::string& icon, const std::string& caption) : QDialog(owner) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(qstring_from_text(gAppTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mHeading = new TQLNHeading(this);
  mHeading->setFixedHeight(32);
  mHeading->SetFullHeight(true);
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(10);
  mHeading->SetFontStyle(1);
  mHeading->SetIcon(icon);
  mHeading->SetCaptionText(caption);
  layout->addWidget(mHeading);
  mBody = new QFrame(this);
  mBody->setAutoFillBackground(true);
  layout->addWidget(mBody, 1);
}

TLibraryDialog::~TLibraryDialog() = default;

void TLibraryDialog::WatchKeys() {
  // The search covers children at every depth, but only those that exist now: a control made later
  // goes unfiltered until this is called again. Repeated calls leave one filter per control.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->removeEventFilter(this);
    child->installEventFilter(this);
  }
}

QHBoxLayout* TLibraryDialog::ButtonRow(const char* apply_caption, QPushButton*& apply, QPushButton*& cancel) {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  apply = new QPushButton(apply_caption, mBody);
  cancel = new QPushButton("Cancel", mBody);
  for (QPushButton* button : {apply, cancel}) {
    button->setAutoDefault(false);
    button->setFixedSize(75, 25);
    row->addWidget(button);
  }
  // Only Cancel is wired here; the caller connects the apply button and puts the returned row into
  // a layout.
  connect(cancel, &QPushButton::clicked, this, [this] { done(DLG_RESULT_CANCEL); });
  return row;
}

bool TLibraryDialog::EnterIn(QObject*) { return false; }

bool TLibraryDialog::KeyIn(QObject*, QKeyEvent*) { return false; }

void TLibraryDialog::showEvent(QShowEvent* event) {
  // The theme colours are read at each show, so a change made while the dialog was hidden appears
  // the next time.
  widget_set_background(mBody, gUIColorPanel);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, true);
  QDialog::showEvent(event);
  // The first field is each dialog's own, given after this.
  window_keyboard_on_show(this, nullptr);
}

void TLibraryDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Taken before QDialog sees the key, since its own Escape handling calls reject() instead of
    // closing with this result.
    done(DLG_RESULT_CANCEL);
    return;
  }
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

bool TLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    done(DLG_RESULT_CANCEL);
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter is swallowed even when neither call acts on it, so KeyIn never receives Enter or
    // Escape.
    if (!EnterIn(watched)) dialog_enter_pressed(*this, key, nullptr);
    return true;
  }
  if (KeyIn(watched, key)) return true;
  return QDialog::eventFilter(watched, event);
}
