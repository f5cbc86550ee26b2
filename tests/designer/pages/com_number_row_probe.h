// What the tests of the number pages do to a number row as a user does: type into its spin
// edit, press Enter there, drag its slider; and the page's clock stepped by hand.
#pragma once

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include <string>

#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_number.h"
#include "tests/designer/pages/com_recording_page_host.h"

namespace page_test {

// The text typed over the spin edit's number, each character a key (keyboard tracking
// makes each a change).
inline void type_number(TPageNumberRow& row, const std::string& text) {
  QLineEdit* edit = row.Spin()->findChild<QLineEdit*>();
  edit->selectAll();
  for (char c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    QApplication::sendEvent(row.Spin(), &press);
  }
}
inline void press_enter(TPageNumberRow& row) { press_key(row.Spin(), Qt::Key_Return); }
// The slider dragged through each position to the last.
inline void drag_slider(TPageNumberRow& row, std::initializer_list<int> positions) {
  for (int position : positions) row.Slider()->setValue(position);
}
inline void tick(TEditObjBase& page, int32_t ticks) {
  for (int32_t i = 0; i < ticks; ++i) page.Delayed().Tick();
}

}  // namespace page_test
