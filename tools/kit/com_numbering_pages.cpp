/*
 * Builds the numbering controls on two pages and keeps them in step with the bound record in both
 * directions. Load copies the record into the controls while holding the dialog's guard, so that
 * the change handlers this sets off do not write back. Handlers for the user's input write the
 * record, refresh the controls that depend on it under the guard, and report through Changed. Bind
 * has to supply a record before there is anything to edit, and each later Bind reloads the
 * controls. Copy and Paste exchange the numbering with a clipboard shared through
 * gNumberingClipboard.
 */
#include "tools/kit/com_numbering_pages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "capture/records/com_numbering_attr.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "framework/text/zef_stored_text.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_shape_spins.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

const rSpinForm cnPaddingSpin{"", true, 2, 0.2, 1, 199};
const rSpinForm cnDilationSpin{"", true, 2, 0.2, -99, 99};
const rSpinForm cnNumberShiftSpin{"", true, 2, 0.05, -9, 9};
const rSpinForm cnBorderSpin{"", true, 2, 0.2, 0.1, 99};

// The position radios' cells in the 3 x 3 grid (no middle cell), in eNumberingPosition order.
constexpr int32_t cnPositionCell[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

TQLNColorButton* numbering_color_button(QWidget* parent, const char* caption, int32_t x, int32_t y) {
  auto* button = new TQLNColorButton(parent);
  button->SetButtonText(caption);
  button->setGeometry(x, y, 150, 28);
  return button;
}

}  // namespace

// The guard is the dialog's own flag, shared by pointer, so it must outlive the pages. The pop-up
// may be null; clicks on the colour buttons then do nothing.
cNumberingPages::cNumberingPages(QWidget* type_page, QWidget* shape_page, bool* guard, cColorPopup* colors)
    : mGuard(guard), mColors(colors) {
  // ---- Type ----
  mUse = dialog_check(type_page, "Use Numbering ", 12, 40, 170);
  mOnly = dialog_check(type_page, "Use Only Numbering", 190, 40, 180);
  mPositionBox = new QGroupBox(" Position ", type_page);
  mPositionBox->setGeometry(12, 70, 104, 98);
  // Radio 4 has the cell {2, 1} and so stands at x = 10 + 2 * 30 = 70, y = 20 + 1 * 24 = 44 in the
  // box.
  for (int32_t i = 0; i < 8; ++i)
    mPosition[i] = dialog_check(mPositionBox, "", 10 + cnPositionCell[i][0] * 30, 20 + cnPositionCell[i][1] * 24, 24, true);
  mAuto = dialog_check(type_page, "Auto Numbering", 130, 74, 200, true);
  mCustom = dialog_check(type_page, "Custom Numbering", 130, 100, 200, true);
  mCustomText = new QLineEdit(type_page);
  mCustomText->setGeometry(130, 130, 210, 26);
  mFont = dialog_button(type_page, "Font", 12, 180, 104, 28, BTN_ROUND);
  mNumberColor = numbering_color_button(type_page, "Number Color", 130, 180);
  mPaddingLabel = dialog_label(type_page, "Padding (px)", 12, 218, 150);
  mPadding = dialog_spin(type_page, 12, 240, cnPaddingSpin);
  mDilationLabel = dialog_label(type_page, "Dilation (px)", 190, 218, 150);
  mDilation = dialog_spin(type_page, 190, 240, cnDilationSpin);
  mShiftXLabel = dialog_label(type_page, "ShiftX", 12, 274, 150);
  mShiftX = dialog_spin(type_page, 12, 296, cnNumberShiftSpin);
  mShiftYLabel = dialog_label(type_page, "ShiftY", 190, 274, 150);
  mShiftY = dialog_spin(type_page, 190, 296, cnNumberShiftSpin);

  // ---- Shape ----
  mUseShape = dialog_check(shape_page, "Use Numbering Shape ", 12, 40, 250);
  mShape = new QComboBox(shape_page);
  mShape->setGeometry(12, 70, 200, 26);
  // Filled before the change handler is connected below, because the first item added makes the
  // combo box select it and signal a change.
  for (int32_t i = 0; i < cnBadgeShapes; ++i) mShape->addItem(badge_shape_caption(i));
  mSpins = std::make_unique<cShapeSpins>(shape_page, 12, 104, guard);
  mBackColor = numbering_color_button(shape_page, "Background", 12, 222);
  mBorderColor = numbering_color_button(shape_page, "Border Color", 190, 222);
  mUseBorder = dialog_check(shape_page, "Use Shape Border (px)", 12, 260, 200);
  mBorder = dialog_spin(shape_page, 12, 284, cnBorderSpin);

  // ---- handlers ----
  mUse->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    const bool cleared = numbering_set_using(*mNumbering, *mOnlyNumbering, box->Checked());
    {
      // The inner block ends the guard before Changed, so the owner's callback finds the flag as
      // it was before the click.
      cDialogGuard hold(mGuard);
      if (cleared) mOnly->SetChecked(false);
      ShowEnabled();
      ShowMode();
    }
    Changed();
  };
  mOnly->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    // Switching the numbering on runs its own handler, which syncs and redraws.
    if (numbering_set_only(*mNumbering, *mOnlyNumbering, box->Checked())) {
      // No guard is held here: it would silence that handler, and the change would go unreported.
      mUse->SetChecked(true);
    } else {
      Changed();
    }
  };
  for (int32_t i = 0; i < 8; ++i) {
    // The index is captured by value, since the handler runs long after the loop has ended.
    mPosition[i]->OnClick = [this, i](TQLNCheckBox*) {
      if (!Idle()) return;
      numbering_set_position(*mNumbering, i);
      {
        cDialogGuard hold(mGuard);
        // Sets all eight radios from the record, so the one ticked before is cleared.
        ShowPosition();
      }
      Changed();
    };
  }
  mAuto->OnClick = [this](TQLNCheckBox*) {
    if (!Idle()) return;
    mNumbering->num_auto = true;
    {
      cDialogGuard hold(mGuard);
      // Both mode radios are set from the single flag num_auto, which keeps them opposite.
      ShowMode();
    }
    Changed();
  };
  mCustom->OnClick = [this](TQLNCheckBox*) {
    if (!Idle()) return;
    mNumbering->num_auto = false;
    {
      cDialogGuard hold(mGuard);
      ShowMode();
    }
    // Comes after ShowMode, which may just have enabled the edit; Qt gives no focus to a disabled
    // widget.
    mCustomText->setFocus();
    Changed();
  };
  // This signal also fires when code sets the text, as Load does, so the handler depends on the
  // guard to tell loading from typing.
  QObject::connect(mCustomText, &QLineEdit::textChanged, mCustomText, [this](const QString& text) {
    if (!Idle()) return;
    mNumbering->num_cust = numbering_custom_text(stored_from_qstring(text, Page()));
    Changed();
  });
  mFont->OnClick = [this](TQLNButton* button) {
    if (Idle() && OnFontClick) OnFontClick(button);
  };
  // One helper connects four spins, each with the member it edits: mShiftX set to 0.25 stores 0.25
  // in shift_x. The inner handler copies the member pointer, so it stays good after this local
  // helper is gone.
  const auto spin = [this](TSpinEditGauge* edit, double rTNumbering::*field) {
    edit->OnChange = [this, field](TSpinEditGauge* sender) {
      if (!Idle()) return;
      mNumbering->*field = sender->Value();
      Changed();
    };
  };
  spin(mPadding, &rTNumbering::txt_padng);
  spin(mDilation, &rTNumbering::txt_dilat);
  spin(mShiftX, &rTNumbering::shift_x);
  spin(mShiftY, &rTNumbering::shift_y);
  mUseShape->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mNumbering->num_shuse = box->Checked();
    Changed();
  };
  QObject::connect(mShape, &QComboBox::currentIndexChanged, mShape, [this](int index) {
    // The combo box reports -1 when nothing is selected, which is no shape to store.
    if (!Idle() || index < 0) return;
    // The new choice is worked out from the present one and the index, then written back. This
    // must precede ShowShapeParams, which loads the spins from the record's shape.
    shape_choice_store(mNumbering->shape, badge_shape_choose(shape_choice_of(mNumbering->shape), index));
    ShowShapeParams();
    Changed();
  });
  mSpins->OnStore = [this](int32_t which, double value) {
    if (!Idle()) return;
    // The position of a spin does not name its value by itself, so the parameter set of the spins
    // goes along with it.
    shape_spin_store(mNumbering->shape, mSpins->Params(), which, value);
    Changed();
  };
  mUseBorder->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mNumbering->shape.shp_usebo = box->Checked();
    Changed();
  };
  mBorder->OnChange = [this](TSpinEditGauge* sender) {
    if (!Idle()) return;
    mNumbering->shape.shp_borsz = sender->Value();
    Changed();
  };
  // The order must match the cases in ColorBinding: number, background, border.
  TQLNColorButton* buttons[3] = {mNumberColor, mBackColor, mBorderColor};
  for (int32_t i = 0; i < 3; ++i) {
    buttons[i]->OnClick = [this, i](TQLNColorButton*) {
      // The binding is made at the click and not in the constructor, so it points into the record
      // bound at that moment.
      if (Idle() && mColors) mColors->Open(ColorBinding(i));
    };
    buttons[i]->OnRClick = [this, i](TQLNColorButton*) {
      if (Idle() && mColors) mColors->RightClick(ColorBinding(i));
    };
  }
}

cNumberingPages::~cNumberingPages() = default;

// The binding holds pointers into the bound record and must not be used once that record is gone.
// Without a record it is empty, and color_button_show and the pop-up's Open ignore a binding
// without a colour.
rColorButton cNumberingPages::ColorBinding(int32_t index) const {
  if (!mNumbering) return {};
  switch (index) {
    case 0: return {mNumberColor, {&mNumbering->txt_color, &mNumbering->txt_grad}};
    case 1: return {mBackColor, {&mNumbering->shape.shp_bgclr, &mNumbering->shape.shp_bggrd}};
    case 2: return {mBorderColor, {&mNumbering->shape.shp_boclr, &mNumbering->shape.shp_bogrd}};
    default: return {};
  }
}

// Both pointers stay the owner's and must remain good until the next Bind. With a null record Load
// returns at once, and the controls keep what they showed.
void cNumberingPages::Bind(rTNumbering* numbering, bool* only_numbering) {
  mNumbering = numbering;
  mOnlyNumbering = only_numbering;
  Load();
}

// Asked anew for each conversion, so a changed text page takes effect with the next load or store.
const cStoredTextPage& cNumberingPages::Page() const { return TextPage ? TextPage() : cStoredTextPage::System(); }

// Stores what the edit holds now, using the present text page. It neither looks at the guard nor
// calls Changed, so reporting is up to the caller.
void cNumberingPages::StoreCustomText() {
  if (mNumbering) mNumbering->num_cust = numbering_custom_text(stored_from_qstring(mCustomText->text(), Page()));
}

void cNumberingPages::Load() {
  if (!mNumbering) return;
  // Held to the end of the function, so it also covers the Show functions and LoadShape called
  // below.
  cDialogGuard hold(mGuard);
  ShowEnabled();
  mUse->SetChecked(mNumbering->num_using);
  mOnly->SetChecked(mOnlyNumbering && *mOnlyNumbering);
  ShowMode();
  mCustomText->setText(qstring_from_stored(mNumbering->num_cust, Page()));
  mUseShape->SetChecked(mNumbering->num_shuse);
  ShowPosition();
  for (int32_t i = 0; i < 3; ++i) color_button_show(ColorBinding(i));
  mPadding->SetValue(mNumbering->txt_padng);
  mDilation->SetValue(mNumbering->txt_dilat);
  mShiftX->SetValue(mNumbering->shift_x);
  mShiftY->SetValue(mNumbering->shift_y);
  LoadShape();
}

// Takes no guard of its own and relies on the one Load holds; without it, setting the combo box
// would run the handler and store into the record being loaded.
void cNumberingPages::LoadShape() {
  const int32_t index = badge_shape_index(shape_choice_of(mNumbering->shape));
  mShape->setCurrentIndex(index);
  // Called directly because the combo box's handler, which would do this after a user's choice,
  // does nothing under the guard.
  ShowShapeParams();
  mUseBorder->SetChecked(mNumbering->shape.shp_usebo);
  mBorder->SetValue(mNumbering->shape.shp_borsz);
}

void cNumberingPages::ShowShapeParams() {
  const int32_t index = mShape->currentIndex();
  // With no shape selected the parameter lookup is skipped, so it never gets an index of -1.
  mSpins->Show(index < 0 ? SHAPE_PARAMS_NONE : badge_shape_params(index), mNumbering->shape);
}

// The "Use Numbering" and "Use Only Numbering" boxes are not touched, so the numbering can be
// switched on again from here.
void cNumberingPages::ShowEnabled() {
  const bool on = mNumbering->num_using;
  mPositionBox->setEnabled(on);
  for (TQLNCheckBox* radio : mPosition) radio->SetEnabled(on);
  mAuto->SetEnabled(on);
  mCustom->SetEnabled(on);
  mUseShape->SetEnabled(on);
  mFont->setEnabled(on);
  mNumberColor->SetEnabled(on);
  // The casts give the braced list one element type; spins and labels mixed would not compile in a
  // range-for.
  for (QWidget* widget : {static_cast<QWidget*>(mShiftX), static_cast<QWidget*>(mShiftY), static_cast<QWidget*>(mPadding),
                          static_cast<QWidget*>(mDilation), static_cast<QWidget*>(mPaddingLabel),
                          static_cast<QWidget*>(mDilationLabel), static_cast<QWidget*>(mShiftXLabel),
                          static_cast<QWidget*>(mShiftYLabel)})
    widget->setEnabled(on);
  // Follows a rule on the whole record instead of the flag alone; ShowMode applies the same rule
  // when the mode changes.
  mCustomText->setEnabled(numbering_custom_enabled(*mNumbering));
}

void cNumberingPages::ShowMode() {
  mAuto->SetChecked(mNumbering->num_auto);
  mCustom->SetChecked(!mNumbering->num_auto);
  mCustomText->setEnabled(numbering_custom_enabled(*mNumbering));
}

// The two alignments are turned into one radio index. An index of 3 ticks only the left cell of
// the middle row, and one outside 0 to 7 would leave all eight clear.
void cNumberingPages::ShowPosition() {
  const int32_t shown = numbering_position_radio(mNumbering->num_alhor, mNumbering->num_alver);
  for (int32_t i = 0; i < 8; ++i) mPosition[i]->SetChecked(i == shown);
}

void cNumberingPages::AddHeadingTools(TQLNHeading* heading) {
  // Kept because the tools' marks and enabled states are set later through the heading.
  mHeading = heading;
  heading_clipboard_tools(heading, "Copy Numbering", "Paste Numbering", [this] { Copy(); }, [this] { Paste(); },
                          mCopyTool, mPasteTool);
}

void cNumberingPages::ShowPasteEnabled() {
  // Does nothing until AddHeadingTools has supplied the heading and the paste tool, so it may be
  // called earlier.
  if (mHeading && mPasteTool) mHeading->SetToolEnabled(mPasteTool, gNumberingClipboard != nullptr);
}

void cNumberingPages::Copy() {
  if (!mNumbering) return;
  // The copy comes first, since ShowPasteEnabled looks at the clipboard to decide whether pasting
  // is possible.
  numbering_clipboard_copy(*mNumbering);
  if (mHeading && mCopyTool) mHeading->SetToolMarked(mCopyTool, true);
  ShowPasteEnabled();
}

void cNumberingPages::Paste() {
  // When the clipboard gives nothing, the controls stay as they are and no callback runs.
  if (!mNumbering || !numbering_clipboard_paste(*mNumbering)) return;
  // The controls show the pasted values before OnPasted and then OnChanged run, so both callbacks
  // find the pages and the record in agreement.
  Load();
  if (OnPasted) OnPasted();
  Changed();
}

// OnChanged may be left empty, and calling an empty std::function would throw.
void cNumberingPages::Changed() {
  if (OnChanged) OnChanged();
}
