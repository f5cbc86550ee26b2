/*
 * Edits the animation settings of one value in a modal dialog and touches the caller's settings
 * only on Apply. The constructor copies them into mWorking and builds the controls; the first show
 * fills the controls and places the window. From then on the signal handlers write each change
 * into mWorking, and ApplyClicked copies it back. While mUpdating is above zero those handlers
 * ignore signals, which keeps filling the controls from changing the copy. An event filter on the
 * child widgets deals with Enter and Escape before the controls see them.
 */
#include "designer/pages/form_anim_def.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <utility>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "designer/pages/edit_obj_kit.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"

// Defining the hook with its value here means no registration call is needed before a page opens
// the dialog.
tAnimationDialog gPageAnimationDialog = form_anim_def_run;

namespace {

constexpr int32_t cnAnimDefWidth = 172, cnAnimDefHeight = 474;
constexpr int32_t cnHeadingHeight = 30, cnBevel = 2, cnBottomHeight = 39;
constexpr int32_t cnBodyTop = cnHeadingHeight + cnBevel;
// What is left between the two bevels: 474 - 32 - 2 - 39 = 401. The body then ends at y 433, where
// the lower bevel starts, and the button strip takes 435 to 474.
constexpr int32_t cnBodyHeight = cnAnimDefHeight - cnBodyTop - cnBevel - cnBottomHeight;
constexpr int32_t cnSpinX = 88, cnSpinWidth = 73;

QFrame* anim_def_bevel(QWidget* parent, int32_t y) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  line->setGeometry(0, y, cnAnimDefWidth, cnBevel);
  return line;
}

QFont anim_def_underlined(QFont font) {
  font.setUnderline(true);
  return font;
}

}  // namespace

// Any kind other than ANIM_PATH counts as linear, so exactly one of the two row sets is on while
// the animation is used. With used 1 and kind ANIM_PATH the result is kinds, path and common on,
// linear off; with used 0 all four are off.
rAnimDefEnabled anim_def_enabled(const cAnimation& animation) {
  const bool used = animation.used != 0;
  return {used, used && animation.kind != ANIM_PATH, used && animation.kind == ANIM_PATH, used};
}

// The result is also the row in mValPath, because Fill adds the names in this same order. An empty
// stored name matches just an offered name whose key is empty too.
int32_t anim_def_path_index(const std::vector<std::string>& names, const std::string& stored) {
  const std::string wanted = upper_trimmed(stored);
  for (size_t i = 0; i < names.size(); ++i)
    if (upper_trimmed(names[i]) == wanted) return int32_t(i);
  return -1;
}

TFormAnimDef::TFormAnimDef(QWidget* owner, int32_t x, int32_t y, cAnimation* animation,
                           std::vector<std::string> path_names)
    : QDialog(owner),
      mX(x),
      mY(y),
      mAnimation(animation),
      mWorking(std::make_unique<cAnimation>()),
      mPathNames(std::move(path_names)) {
  // Held until Build has ended, so that no signal raised during construction can alter the copy
  // taken on the next line.
  cPageUpdating updating(mUpdating);
  // With a null animation the dialog edits default settings instead.
  if (mAnimation) mWorking->Assign(*mAnimation);
  page_dialog_frame(*this, "FormAnimDef");
  setFixedSize(cnAnimDefWidth, cnAnimDefHeight);
  Build();
}

TFormAnimDef::~TFormAnimDef() = default;

QRadioButton* TFormAnimDef::AddOption(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y,
                                      int32_t width) {
  auto* option = new QRadioButton(QString::fromLatin1(caption), parent);
  option->setObjectName(name);
  option->setGeometry(x, y, width, 20);
  return option;
}

// The member pointer ties the spin edit to one number of the working copy, so a single handler
// serves minimum, maximum, shift and speed. The label goes back through caption because the row
// lists enable it together with its edit.
QDoubleSpinBox* TFormAnimDef::AddSpin(QWidget* body, const char* label, const char* name, int32_t y, double step,
                                      double cAnimation::*field, QLabel*& caption) {
  caption = new QLabel(QString::fromLatin1(label), body);
  caption->setGeometry(12, y + 2, cnSpinX - 16, 18);
  auto* spin = new QDoubleSpinBox(body);
  spin->setObjectName(name);
  spin->setGeometry(cnSpinX, y, cnSpinWidth, spin->sizeHint().height());
  // Values set later are rounded to these decimals for display: a stored 0.12345 shows as 0.123,
  // yet mWorking keeps 0.12345 until the user changes the number, since Fill runs with mUpdating
  // raised.
  spin->setDecimals(cnDecimals);
  spin->setRange(-cnLimit, cnLimit);
  spin->setSingleStep(step);
  // A typed number counts once it is committed (Enter, leaving, Apply), each arrow step at
  // once: not every keystroke of a number being typed.
  spin->setKeyboardTracking(false);
  QObject::connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field](double value) {
    if (mUpdating == 0) (*mWorking).*field = value;
  });
  return spin;
}

// The controls must exist before the loop at the end, because findChildren sees just the widgets
// made so far: one added after it would get Enter and Escape first, past eventFilter.
void TFormAnimDef::Build() {
  mHeading = page_dialog_heading(this, "Value Animation");
  mHeading->setGeometry(0, 0, cnAnimDefWidth, cnHeadingHeight);
  anim_def_bevel(this, cnHeadingHeight);

  mBody = new QWidget(this);
  mBody->setObjectName("panelBody");
  mBody->setGeometry(0, cnBodyTop, cnAnimDefWidth, cnBodyHeight);
  QWidget* body = mBody;

  mUseAnim = new QCheckBox("Use Animation", body);
  mUseAnim->setObjectName("useAnim");
  mUseAnim->setGeometry(12, 10, 150, 20);

  // Makes a band across the whole width and records it in mBars, which showEvent colours.
  auto bar = [&](int32_t y) {
    auto* panel = new QWidget(body);
    panel->setGeometry(0, y, cnAnimDefWidth, 25);
    mBars.push_back(panel);
    return panel;
  };
  QWidget* linear_bar = bar(35);
  mOptLinear = AddOption(linear_bar, "Linear Value", "optLinear", 8, 2, 150);
  mOptLinear->setFont(anim_def_underlined(mOptLinear->font()));
  mValMin = AddSpin(body, "Minimum", "valMin", 75, 1, &cAnimation::minv, mLbMin);
  mValMax = AddSpin(body, "Maximum", "valMax", 99, 1, &cAnimation::maxv, mLbMax);
  mValSh = AddSpin(body, "Shift", "valSh", 123, 1, &cAnimation::shft, mLbSh);

  QWidget* path_bar = bar(161);
  mOptPath = AddOption(path_bar, "Path Coordinate", "optPath", 8, 2, 150);
  mOptPath->setFont(anim_def_underlined(mOptPath->font()));
  mLbPath = new QLabel("Path", body);
  mLbPath->setObjectName("lbPath");
  mValPath = new QComboBox(body);
  mValPath->setObjectName("valPath");
  mValPath->setGeometry(40, 205, 121, mValPath->sizeHint().height());
  // The list takes its natural height first, and the label copies it so that the two line up.
  mLbPath->setGeometry(4, 205, 32, mValPath->height());
  mLbPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mOptX = AddOption(body, "X", "optX", 40, 246, 50);
  mOptY = AddOption(body, "Y", "optY", 100, 246, 50);

  QWidget* common_bar = bar(276);
  mLbCommon = new QLabel("Common Options", common_bar);
  mLbCommon->setObjectName("lbCommon");
  mLbCommon->setGeometry(12, 2, 150, 20);
  mLbCommon->setFont(anim_def_underlined(mLbCommon->font()));
  mValSpeed = AddSpin(body, "Speed", "valSpeed", 315, 0.1, &cAnimation::koef, mLbSpeed);
  mOptLoop = AddOption(body, "Loop", "optLoop", 12, 350, 70);
  mOptBounce = AddOption(body, "Bounce", "optBounce", 88, 350, 75);
  mOptForth = AddOption(body, "Forth", "optForth", 12, 374, 70);
  mOptBack = AddOption(body, "Back", "optBack", 88, 374, 75);

  // Each pair of options is one group; the two kinds stand in different bars.
  auto group = [this](QRadioButton* first, QRadioButton* second, uint8_t cAnimation::*field) {
    // Without groups, radio buttons exclude each other by parent: the six standing on body would
    // act as one set, and the two kinds would not exclude each other at all. The ids 0 and 1 are
    // the very values stored in the field.
    auto* buttons = new QButtonGroup(this);
    buttons->addButton(first, 0);
    buttons->addButton(second, 1);
    QObject::connect(buttons, &QButtonGroup::idClicked, this, [this, buttons, field](int id) {
      if (mUpdating) return;
      (*mWorking).*field = uint8_t(id);
      cPageUpdating updating(mUpdating);
      buttons->button(id)->setChecked(true);
      // The kind alone decides which rows take input, so the other three pairs need no refresh.
      if (field == &cAnimation::kind) ShowEnabled();
    });
    return buttons;
  };
  mKinds = group(mOptLinear, mOptPath, &cAnimation::kind);
  mCoords = group(mOptX, mOptY, &cAnimation::coor);
  mLoops = group(mOptLoop, mOptBounce, &cAnimation::loop);
  mHeads = group(mOptForth, mOptBack, &cAnimation::head);

  QObject::connect(mUseAnim, &QCheckBox::clicked, this, [this](bool checked) {
    if (mUpdating) return;
    mWorking->used = checked ? 1 : 0;
    ShowEnabled();
  });
  QObject::connect(mValPath, &QComboBox::currentIndexChanged, this, [this] {
    // Fill's clear and addItem change the index too. Without this check the first name added to
    // the empty list would replace the stored path.
    if (mUpdating) return;
    mWorking->path = page_text(mValPath->currentText());
  });

  anim_def_bevel(this, cnAnimDefHeight - cnBottomHeight - cnBevel);
  auto* bottom = new QWidget(this);
  bottom->setGeometry(0, cnAnimDefHeight - cnBottomHeight, cnAnimDefWidth, cnBottomHeight);
  mApply = new QPushButton("Apply", bottom);
  mApply->setObjectName("btnApply");
  mApply->setGeometry(51, 7, 53, 25);
  mCancel = new QPushButton("Cancel", bottom);
  mCancel->setObjectName("btnCancel");
  mCancel->setGeometry(110, 7, 53, 25);
  // Enter is the dialog's (eventFilter): no button is drawn as a default one.
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);
  QObject::connect(mApply, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  QObject::connect(mCancel, &QPushButton::clicked, this, [this] { reject(); });

  // Tab runs down the dialog as the controls stand: the order they were made in.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

std::vector<QWidget*> TFormAnimDef::LinearRow() const { return {mLbMin, mValMin, mLbMax, mValMax, mLbSh, mValSh}; }
std::vector<QWidget*> TFormAnimDef::PathRow() const { return {mLbPath, mValPath, mOptX, mOptY}; }
std::vector<QWidget*> TFormAnimDef::CommonRow() const {
  return {mLbCommon, mLbSpeed, mValSpeed, mOptLoop, mOptBounce, mOptForth, mOptBack};
}

// Reads mWorking and not the controls, so a handler has to store its change there before calling
// this.
void TFormAnimDef::ShowEnabled() {
  const rAnimDefEnabled enabled = anim_def_enabled(*mWorking);
  mOptLinear->setEnabled(enabled.kinds);
  mOptPath->setEnabled(enabled.kinds);
  for (QWidget* widget : LinearRow()) widget->setEnabled(enabled.linear);
  for (QWidget* widget : PathRow()) widget->setEnabled(enabled.path);
  for (QWidget* widget : CommonRow()) widget->setEnabled(enabled.common);
}

// Raises mUpdating for the whole pass, so neither rounded numbers nor list changes flow back into
// mWorking. The settings are then written by user actions alone.
void TFormAnimDef::Fill() {
  cPageUpdating updating(mUpdating);
  const cAnimation& a = *mWorking;
  mUseAnim->setChecked(a.used != 0);
  // An unknown kind shows as linear, in line with anim_def_enabled, and stays stored until the
  // user clicks one of the two.
  mKinds->button(a.kind == ANIM_PATH ? 1 : 0)->setChecked(true);
  ShowEnabled();
  mValMin->setValue(a.minv);
  mValMax->setValue(a.maxv);
  mValSh->setValue(a.shft);
  mValPath->clear();
  for (const std::string& name : mPathNames) mValPath->addItem(page_qstring(name));
  // No match: no selection and an empty text; the stored name stays until another is chosen.
  mValPath->setCurrentIndex(anim_def_path_index(mPathNames, a.path));
  mCoords->button(a.coor == ANIM_Y ? 1 : 0)->setChecked(true);
  mValSpeed->setValue(a.koef);
  mLoops->button(a.loop != 0 ? 1 : 0)->setChecked(true);
  mHeads->button(a.head != 0 ? 1 : 0)->setChecked(true);
}

// Computes the place without moving the window, so it can be asked for any monitor layout. The
// size used is the frame's, but at least the client size in each direction.
rScreenPoint TFormAnimDef::PlaceIn(const rMonitorLayout& layout) const {
  const QSize frame = frameGeometry().size().expandedTo(size());
  return window_move_onscreen_in(layout, frame.width(), frame.height(), mX, mY);
}

void TFormAnimDef::showEvent(QShowEvent* event) {
  // Colours are set on each show, so a change of the global colours is picked up the next time the
  // dialog opens.
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(mBody, gUIColorPanel);
  for (QWidget* bar : mBars) widget_set_background(bar, gUIColorBarLine);
  // Filling happens once: a second show keeps the edits made so far and the place the user moved
  // the window to.
  if (!mFilled) {
    mFilled = true;
    Fill();
    const rScreenPoint at = PlaceIn(monitors_current());
    move(at.x, at.y);
  }
  QDialog::showEvent(event);
  window_show_focus_marks(this);
}

void TFormAnimDef::ApplyClicked() {
  // A number typed and not yet committed counts as the user sees it.
  for (QDoubleSpinBox* spin : {mValMin, mValMax, mValSh, mValSpeed}) spin->interpretText();
  // Must follow interpretText, whose valueChanged signal brings a half-entered number into
  // mWorking. mAnimation is not owned and has to live as long as the dialog.
  if (mAnimation) mAnimation->Assign(*mWorking);
  accept();
}

void TFormAnimDef::keyPressEvent(QKeyEvent* event) {
  // Only a focused button acts on Enter; the dialog has no default button.
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

// Returning true keeps the key from the control. Escape rejects at once, even with a number half
// typed. For Enter outside the spin edits the result of dialog_enter_pressed decides whether the
// control still gets it.
bool TFormAnimDef::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
  // The key may arrive at the spin edit or at the line edit inside it, so both are compared.
  for (QDoubleSpinBox* spin : {mValMin, mValMax, mValSh, mValSpeed})
    if (watched == spin || watched == spin->findChild<QLineEdit*>()) {
      spin->interpretText();
      return true;
    }
  return dialog_enter_pressed(*this, key, nullptr);
}

// Every way of closing other than Apply returns false and leaves args.animation as it was.
bool form_anim_def_run(rAnimationDialogArgs& args) {
  TFormAnimDef dialog(args.owner, args.x, args.y, args.animation, args.path_names);
  return dialog.exec() == QDialog::Accepted;
}
