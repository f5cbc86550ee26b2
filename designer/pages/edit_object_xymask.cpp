/*
 * Shows one form for a dozen element roles by hiding and renaming its rows instead of building a
 * form for each. The constructor makes every row once and records it in mRows; FormShow asks
 * xymask_role what the entry's role needs, sets the rows accordingly and fills them from the
 * element. Changes made here go back through ChangeElement or the shared field helpers, and the
 * handlers do nothing while Updating() is true. mImage, set on each show, decides whether the
 * radius row edits the space value or the lang field.
 */
#include "designer/pages/edit_object_xymask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_words.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_object_xymask_create(iPageHost& host) {
  return std::make_unique<TEditObjectXYMask>(host);
}

// Starts with every flag false and every caption null, so a case names just what it adds to the
// bare point. A null caption makes FormShow use the form's own: the alarm renames the rotation to
// "Angle Shift" but its radius row still reads "radius".
rXYMaskRole xymask_role(uint8_t role) {
  rXYMaskRole shown;
  switch (role) {
    case ROLE_AM:
    case ROLE_PM:
      shown.angle = shown.scale_x = shown.scale_y = shown.scale_buttons = shown.text = shown.locale = true;
      shown.text_caption = role == ROLE_AM ? "AM Label Text" : "PM Label Text";
      break;
    case ROLE_ALARM:
      shown.angle = shown.scale_x = shown.backward = shown.text = shown.locale = shown.radius = true;
      shown.angle_caption = "Angle Shift";
      shown.scale_x_caption = "Speed";
      shown.text_caption = "Alarm Text";
      break;
    case ROLE_BUTTON_ROTATE:
    case ROLE_BUTTON_PERSP:
      // The locale stays off for these two roles because lang holds their image name.
      shown.scale_x = shown.backward = shown.text = shown.radius = shown.image = true;
      shown.scale_x_caption = "Sizing";
      shown.backward_caption = "Alternative Function";
      shown.text_caption = "Function";
      shown.radius_caption = "Image";
      break;
    default:  // the hour number and the other buttons: the point alone
      break;
  }
  return shown;
}

namespace {

// The edit names are also the keys by which show_row, Caption and ValueField find a row, so a
// rename here must be made there too.
constexpr rPageBoxField cnXYRows[] = {
    {PLACE_X, "x", "valX", "okX", 64, 13, 183},
    {PLACE_Y, "y", "valY", "okY", 64, 45, 183},
    {PLACE_ANGLE, "Rotation", "valAn", "okAn", 64, 77, 183},
};
constexpr int32_t cnBackwardX = 150, cnBackwardY = 143;

}  // namespace

TEditObjectXYMask::TEditObjectXYMask(iPageHost& host)
    : TEditObjectPage(host, PAGE_OBJECT_XYMASK,
                      {ROLE_HOUR, ROLE_AM, ROLE_PM, ROLE_ALARM, ROLE_BUTTON_CLOSE, ROLE_BUTTON_ROTATE,
                       ROLE_BUTTON_RESIZE, ROLE_BUTTON_PERSP, ROLE_BUTTON_STOP, ROLE_BUTTON_INFO,
                       ROLE_BUTTON_REMINDER, ROLE_BUTTON_HISTORY}) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjectXYMask");
  resize(286, 280);

  for (const rPageBoxField& row : cnXYRows) {
    QLabel* label = nullptr;
    TPageValueField& field = AddObjectBoxField(this, row, 2, false, &label);
    mRows.push_back({row.edit, label, {field.Edit(), field.Button()}});
  }
  QLabel* label = page_label(this, "Scaling X", 2, 108, 60);
  QDoubleSpinBox* spin = AddScaleSpin(this, false, 64, 108, 80);
  mOkScX = page_indicator_button(this, "okScX");
  // Centres the indicator on the spin edit, whose height depends on the style: a 24-pixel edit and
  // a 16-pixel button give y = 108 + 4 = 112.
  mOkScX->move(148, 108 + (spin->height() - mOkScX->height()) / 2);
  TQLNButton* one = AddOneToOne(this, 190, 106, 60, 28);
  mRows.push_back({"valScX", label, {spin}});
  label = page_label(this, "Scaling Y", 2, 140, 60);
  spin = AddScaleSpin(this, true, 64, 140, 80);
  mOkScY = page_indicator_button(this, "okScY");
  mOkScY->move(148, 140 + (spin->height() - mOkScY->height()) / 2);
  mRows.push_back({"valScY", label, {spin}});
  // A row of its own, since these follow scale_buttons and not the scale flags: the alarm shows
  // scale x as "Speed" without them.
  mRows.push_back({"buttons", nullptr, {mOkScX, mOkScY, one}});
  mBackward = page_switch(this, "Backwards", "useBackward", cnBackwardX, cnBackwardY, 130);
  mBackward->hide();
  // The clicked signal comes from the user and not from setChecked, so filling the page does not
  // call BackwardClicked.
  QObject::connect(mBackward, &QCheckBox::clicked, this, [this] { BackwardClicked(); });

  label = page_label(this, "Text", 9, 166, 239);
  label->setObjectName("lbText");
  TPageValueField& text = AddMaskField(this, 8, 187, 239);
  mRows.push_back({"valText", label, {text.Edit(), text.Button()}});
  label = AddLocaleList(this, 2, 48, 217, 230, true);
  mRows.push_back({"textLocale", label, {TextLocale()}});
  label = page_label(this, "radius", 2, 250, 60);
  mRadius = &AddOptionalValueField(this, "valRadius", "okRadius",
                                   [this] { return Element() ? &Element()->space : nullptr; });
  mRadius->Place(64, 250, 183);
  Anchors().Stretch(*mRadius);
  mRadius->OnApply = [this](TPageValueField& field) { ApplyRadius(field); };
  mRows.push_back({"valRadius", label, {mRadius->Edit(), mRadius->Button()}});
}

TEditObjectXYMask::~TEditObjectXYMask() = default;

// Compares the text of the names, not the pointers. Returns null for an unknown name and for
// "buttons", which has no label.
QLabel* TEditObjectXYMask::Caption(const char* row) const {
  for (const rRow& each : mRows)
    if (std::strcmp(each.name, row) == 0) return each.label;
  return nullptr;
}

void TEditObjectXYMask::FormShow() {
  rObject* element = TakeElement();
  if (!element) return;
  cPageUpdating updating(UpdatingCount());
  const rXYMaskRole shown = xymask_role(Entry()->role);
  mImage = shown.image;
  // Writes the caption on each show, since an earlier show may have left another role's words on
  // the label.
  auto show_row = [this](const char* name, bool visible, const char* caption, const char* made) {
    for (rRow& row : mRows) {
      if (std::strcmp(row.name, name) != 0) continue;
      if (row.label) {
        row.label->setVisible(visible);
        row.label->setText(QString::fromLatin1(caption ? caption : made));
      }
      for (QWidget* widget : row.widgets) widget->setVisible(visible);
    }
  };
  show_row("valAn", shown.angle, shown.angle_caption, "Rotation");
  show_row("valScX", shown.scale_x, shown.scale_x_caption, "Scaling X");
  show_row("valScY", shown.scale_y, nullptr, "Scaling Y");
  show_row("buttons", shown.scale_buttons, nullptr, "");
  show_row("valText", shown.text, shown.text_caption, "Text");
  show_row("textLocale", shown.locale, nullptr, "Locale");
  show_row("valRadius", shown.radius, shown.radius_caption, "radius");
  // The image and function rows have no indicator: what they hold is not checked.
  if (shown.image) {
    // This has to follow show_row, which has just made both buttons visible along with their rows.
    ValText()->Button()->hide();
    mRadius->Button()->hide();
  }
  mBackward->setVisible(shown.backward);
  mBackward->setText(QString::fromLatin1(shown.backward_caption ? shown.backward_caption : "Backwards"));
  // The image roles hide the "Scaling Y" row, so their longer caption can start at the left, at x
  // 10 instead of 150.
  mBackward->move(shown.image ? 10 : cnBackwardX, cnBackwardY);

  // Made on show, unreported, also where the row is hidden.
  ZeroEmptyBoxValues({PLACE_X, PLACE_Y, PLACE_ANGLE});
  for (const char* name : {"valX", "valY", "valAn"}) ShowValue(*ValueField(name));
  ShowScales();
  {
    cToolRootLock lock(Root());
    // Any value but 0 counts as on, while BackwardClicked writes just 0 or 1.
    mBackward->setChecked(element->onpath != 0);
  }
  if (shown.text) ShowMask();
  if (shown.locale) ShowLocale();
  if (Entry()->role == ROLE_ALARM) {
    {
      cToolRootLock lock(Root());
      std::string text;
      if (element->space) element->space->AsText(text);
      // A missing space value and one with no text both leave text empty, so both become "0"
      // before ShowValue reads them.
      if (text.empty()) element->SetSpace("0", Root(), List());
    }
    ShowValue(*mRadius);
  } else if (shown.image) {
    std::string image;
    {
      cToolRootLock lock(Root());
      image = element->lang;
    }
    mRadius->ShowText(image);
  }
}

// Commits the row by the mode the last FormShow left in mImage: the optional space value, or the
// image name in lang.
void TEditObjectXYMask::ApplyRadius(TPageValueField& field) {
  if (Updating() || !Element()) return;
  if (!mImage) {
    ApplyOptionalValueEdit(field, Element()->space);
    return;
  }
  // The image is an entry name the element looks up; it is stored as typed.
  const std::string image = field.Text();
  // An unchanged name returns false before anything is written, so committing without an edit
  // keeps the image already found.
  ChangeElement([&] {
    if (Element()->lang == image) return false;
    Element()->lang = image;
    // The image found for the old name is looked up again.
    Element()->button_image = nullptr;
    return true;
  });
}

// Stores the one on-path flag under either of its captions, "Backwards" for the alarm and
// "Alternative Function" for the image buttons.
void TEditObjectXYMask::BackwardClicked() {
  if (Updating() || !Element()) return;
  const uint8_t value = mBackward->isChecked() ? 1 : 0;
  ChangeElement([&] {
    Element()->onpath = value;
    return true;
  });
}
