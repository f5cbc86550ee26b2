/*
 * Offers three fixed thumbnail sizes and a free one, and passes the choice to a handler. The items
 * and the size field all end in Choose, which calls the handler given by the last Bind. The field
 * keeps the typed text beside its own value, because the value is held to the range while the
 * handler gets the number as typed. thumb_size_menu_create supplies a handler that stores into the
 * caller's pair and binds again at each opening.
 */
#include "tools/browser/com_thumb_size_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "controls/widgets/qln_menus.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_layout.h"

namespace {

// The size field: besides the sizes of its range it takes any decimal number typed (a
// fraction, a size outside the range), which it shows held to the range; Enter hands on the
// whole part of what was typed, which the owner stores as it likes.
class TThumbSizeSpin : public QSpinBox {
public:
  using QSpinBox::QSpinBox;
  // What the user typed since the menu was bound; empty when nothing.
  QString typed;

protected:
  // The base class alone would not accept "12.5" or "300"; up to six digits with an optional
  // fraction pass here, and other text keeps the base verdict.
  QValidator::State validate(QString& text, int& pos) const override {
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state == QValidator::Acceptable) return state;
    static const QRegularExpression decimal(QStringLiteral("^\\s*\\d{1,6}([.,]\\d*)?\\s*$"));
    return decimal.match(text).hasMatch() ? QValidator::Acceptable : state;
  }
  // "300" becomes 160 and "12.5" becomes 16; text that is no number keeps the present value.
  int valueFromText(const QString& text) const override {
    return std::clamp(typed_size(text).value_or(value()), minimum(), maximum());
  }

public:
  static std::optional<int32_t> typed_size(const QString& text) {
    bool ok = false;
    const double number = QString(text).trimmed().replace(u',', u'.').toDouble(&ok);
    // The bound keeps the conversion to int32_t in range; the fraction is then cut, so "99,9"
    // gives 99.
    if (!ok || !std::isfinite(number) || std::fabs(number) > 1e6) return std::nullopt;
    return int32_t(std::trunc(number));
  }
};

}  // namespace

int32_t thumb_class_size(uint8_t size_class, int32_t custom) {
  switch (size_class) {
    case THUMB_SIZE_SMALL: return 64;
    case THUMB_SIZE_MEDIUM: return 110;
    case THUMB_SIZE_LARGE: return 160;
    default: return std::clamp(custom, cnThumbSizeMin, cnThumbSizeMax);
  }
}

TThumbSizeMenu::TThumbSizeMenu(QWidget* parent) : QMenu(parent) {
  menu_popup_track(this);
  setToolTipsVisible(true);
  struct rSizeItem {
    const char* name;
    const char* caption;
    const char* hint;
  };
  constexpr rSizeItem cnItems[4] = {
      {"thszSmall", "Small", "Small Thumbnails"},
      {"thszMedium", "Medium", "Medium Thumbnails"},
      {"thszLarge", "Large", "Large Thumbnails"},
      {"thszCustom", "Custom", "Arbitrary Custom Thumbnail Size"},
  };
  for (uint8_t k = 0; k < 4; ++k) {
    if (k == THUMB_SIZE_CUSTOM) addSeparator();
    QAction* item = addAction(QString::fromLatin1(cnItems[k].caption));
    item->setObjectName(QString::fromLatin1(cnItems[k].name));
    item->setToolTip(QString::fromLatin1(cnItems[k].hint));
    item->setCheckable(true);
    // Passing no size lets the handler leave the custom size as it is.
    connect(item, &QAction::triggered, this, [this, k] { Choose(k, std::nullopt); });
    mItems[k] = item;
  }
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 2, 8, 2);
  auto* label = new QLabel(QString::fromLatin1("Thumbnail Size"), row);
  mSize = new TThumbSizeSpin(row);
  mSize->setObjectName("thszSize");
  mSize->setRange(cnThumbSizeMin, cnThumbSizeMax);
  mSize->setToolTip(QString::fromLatin1("Press ENTER key to Apply the value"));
  // textEdited reports the user's edits only, so the setValue in Bind does not count as typing.
  connect(mSize->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
          [this](const QString& text) { static_cast<TThumbSizeSpin*>(mSize)->typed = text; });
  label->setBuddy(mSize);
  layout->addWidget(label);
  layout->addWidget(mSize);
  auto* spin_item = new QWidgetAction(this);
  spin_item->setDefaultWidget(row);
  addAction(spin_item);
  connect(mSize, &QSpinBox::editingFinished, this, [this] {
    // Closing the menu ends the editing too: only Enter while it shows applies the value.
    if (isVisible()) AcceptSize();
  });
}

void TThumbSizeMenu::Bind(uint8_t size_class, int32_t custom, tChosen chosen) {
  mChosen = std::move(chosen);
  // setChecked does not emit triggered, so binding never calls the handler. It also undoes the
  // toggle that a click makes on a checkable item.
  for (uint8_t k = 0; k < 4; ++k) mItems[k]->setChecked(Item(size_class) == mItems[k]);
  mSize->setValue(thumb_class_size(THUMB_SIZE_CUSTOM, custom));
  static_cast<TThumbSizeSpin*>(mSize)->typed.clear();
}

void TThumbSizeMenu::AcceptSize() {
  auto* spin = static_cast<TThumbSizeSpin*>(mSize);
  spin->interpretText();
  // Closing comes before the handler runs: the menu is hidden by then, so a further
  // editingFinished fails the isVisible test and the size is not applied twice.
  close();
  // The typed number goes out unclamped, 300 as 300; without typing the field's value is used.
  const std::optional<int32_t> typed = spin->typed.isEmpty() ? std::nullopt : TThumbSizeSpin::typed_size(spin->typed);
  Choose(THUMB_SIZE_CUSTOM, typed.value_or(mSize->value()));
}

// Uses the size hint because the menu may not have its final width before it is shown: x = 500
// with a hint of 200 starts at 400.
void TThumbSizeMenu::PopupCentred(int32_t x, int32_t y) { popup(QPoint(x - sizeHint().width() / 2, y)); }

void TThumbSizeMenu::Choose(uint8_t size_class, std::optional<int32_t> size) {
  if (mChosen) mChosen(size_class, size);
}

QMenu* thumb_size_menu_create(QWidget* owner, uint8_t* size_class, int32_t* custom, std::function<void()> chosen) {
  auto* menu = new TThumbSizeMenu(owner);
  menu->setObjectName("popupThSize");
  auto bind = [menu, size_class, custom, chosen = std::move(chosen)] {
    menu->Bind(*size_class, *custom, [size_class, custom, chosen](uint8_t picked, std::optional<int32_t> size) {
      *size_class = picked;
      // A fixed class brings no size and leaves *custom alone. Both values are stored before
      // chosen runs, so it can read the new pair.
      if (size) *custom = std::clamp(*size, cnThumbSizeMin, cnThumbSizeMax);
      if (chosen) chosen();
    });
  };
  // Binds once at creation so that the checks and the handler are in place even before the first
  // opening.
  bind();
  // Each opening shows the pair as it stands now.
  QObject::connect(menu, &QMenu::aboutToShow, menu, bind);
  return menu;
}

void thumb_size_apply(TThumbControl& browser, uint8_t size_class, int32_t custom) {
  // Copies the name, as it is needed after the size change. With no current item it stays empty
  // and nothing is selected.
  const std::string current = browser.Current() ? browser.Current()->file_name : std::string();
  browser.SetThumbSize(thumb_class_size(size_class, custom));
  if (!current.empty()) browser.SelectByName(current);
  browser.setFocus();
}
