/*
 * Builds a fixed-size modal dialog that edits two variables of its caller through references. The
 * constructor lays out the controls and fills them from those variables, showEvent colours and
 * places the window, and ApplyClicked is the one place that writes back. form_href_def_run keeps
 * the dialog on the stack, so there the references need to stay valid only until exec returns;
 * whoever constructs the class directly must keep both variables alive as long as the dialog.
 */
#include "designer/pages/form_href_def.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "designer/pages/edit_obj_kit.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t cnHRefWidth = 334, cnHRefHeight = 153;
constexpr int32_t cnHRefHeadingHeight = 30, cnHRefBottomHeight = 39;

}  // namespace

TFormHRefDef::TFormHRefDef(QWidget* owner, int32_t x, int32_t y, std::string& href, uint8_t& use_href)
    : QDialog(owner), mX(x), mY(y), mTarget(href), mUse(use_href) {
  page_dialog_frame(*this, "FormHRefDef");
  setFixedSize(cnHRefWidth, cnHRefHeight);

  mHeading = page_dialog_heading(this, "Text Hyperlink");
  mHeading->setGeometry(0, 0, cnHRefWidth, cnHRefHeadingHeight);

  mBody = new QWidget(this);
  mBody->setObjectName("panelBody");
  // The body takes what the heading and the button strip leave: 153 - 30 - 39 = 84 pixels, rows 30
  // to 113.
  mBody->setGeometry(0, cnHRefHeadingHeight, cnHRefWidth, cnHRefHeight - cnHRefHeadingHeight - cnHRefBottomHeight);
  mUseHRef = new QCheckBox("Use Hyperlink", mBody);
  mUseHRef->setObjectName("useHRef");
  mUseHRef->setGeometry(16, 14, 200, 20);
  mUseHRef->setChecked(mUse != 0);
  mHRef = new QLineEdit(mBody);
  mHRef->setObjectName("href");
  mHRef->setGeometry(16, 42, cnHRefWidth - 32, mHRef->sizeHint().height());
  // A link target is an address, written as the program writes every name it opens.
  mHRef->setText(page_qstring(mTarget));

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  // At y = 112 the line covers the body's last two rows; created after mBody, it is stacked above
  // it and stays visible.
  line->setGeometry(0, cnHRefHeight - cnHRefBottomHeight - 2, cnHRefWidth, 2);
  mApply = new QPushButton("Apply", this);
  mApply->setObjectName("btnApply");
  mApply->setGeometry(cnHRefWidth - 150, cnHRefHeight - 32, 68, 25);
  mCancel = new QPushButton("Cancel", this);
  mCancel->setObjectName("btnCancel");
  mCancel->setGeometry(cnHRefWidth - 76, cnHRefHeight - 32, 68, 25);
  // Enter is the dialog's (keyPressEvent): no button is drawn as a default one.
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  QObject::connect(mApply, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  QObject::connect(mCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TFormHRefDef::~TFormHRefDef() = default;

void TFormHRefDef::showEvent(QShowEvent* event) {
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(mBody, gUIColorPanel);
  // Only the first show places the window; hiding and showing it again does not send it back to
  // (mX, mY).
  if (!mPlaced) {
    mPlaced = true;
    window_move_onscreen(this, mX, mY);
  }
  QDialog::showEvent(event);
  window_keyboard_on_show(this, mUseHRef);
}

void TFormHRefDef::ApplyClicked() {
  // Both variables are written before accept ends exec, because the caller reads them once it
  // returns. The target is stored even when the box is unchecked.
  mUse = mUseHRef->isChecked() ? 1 : 0;
  mTarget = page_text(mHRef->text());
  accept();
}

void TFormHRefDef::keyPressEvent(QKeyEvent* event) {
  // Only a focused button acts on Enter; Escape goes on to Cancel.
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

bool form_href_def_run(QWidget* owner, int32_t x, int32_t y, std::string& href, uint8_t& use_href) {
  TFormHRefDef dialog(owner, x, y, href, use_href);
  return dialog.exec() == QDialog::Accepted;
}
