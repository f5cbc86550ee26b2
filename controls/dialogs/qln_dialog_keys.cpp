#include "controls/dialogs/qln_dialog_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "controls/scenes/qln_control.h"

namespace {
bool is_return(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }
}  // namespace

bool dialog_button_return(QWidget* focused, QKeyEvent* event) {
  if (focused == nullptr || event == nullptr || !is_return(event)) return false;
  if (auto* own = dynamic_cast<TQLNCustomControl*>(focused)) {
    if (!own->ReturnKey()) return false;
    event->accept();
    return true;
  }
  // Check boxes and radio buttons toggle with Space: Return on them is the window's.
  auto* button = qobject_cast<QAbstractButton*>(focused);
  if (button == nullptr || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return false;
  event->accept();
  if (button->isVisible() && button->isEnabled()) button->click();
  return true;
}

bool dialog_enter_pressed(QWidget& window, QKeyEvent* event, QPushButton* default_button) {
  if (!is_return(event)) return false;
  event->accept();
  if (dialog_button_return(window.focusWidget(), event)) return true;
  if (default_button != nullptr && default_button->isVisible() && default_button->isEnabled()) default_button->click();
  return true;
}

namespace {

// The platform controls whose focus mark is a faint tint in the window's highlight colour, lost
// where a window made that a pale selection colour or on a page's own colours.
bool marked_by_frame(const QWidget* widget) {
  return qobject_cast<const QTabBar*>(widget) || qobject_cast<const QToolButton*>(widget) ||
         qobject_cast<const QPushButton*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
         qobject_cast<const QRadioButton*>(widget);
}

// The platform's style with a plain focus mark on those controls: the frame the own controls
// show.
class cFocusMarkStyle : public QProxyStyle {
public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect && widget != nullptr && marked_by_frame(widget)) {
      if (option->state & State_KeyboardFocusChange) paint_focus_frame(*painter, widget, option->rect);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  // The platform frames a focused tab from inside its label drawing and a focused push button
  // from inside its panel, past this style: they are drawn without the focus and framed here.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButton && button != nullptr && (button->state & State_HasFocus)) {
      QStyleOptionButton plain(*button);
      plain.state &= ~State_HasFocus;
      QProxyStyle::drawControl(element, &plain, painter, widget);
      if (button->state & State_KeyboardFocusChange) paint_focus_frame(*painter, widget, button->rect);
      return;
    }
    if ((element == CE_CheckBox || element == CE_RadioButton) && button != nullptr && (button->state & State_HasFocus)) {
      paint_switch(element, *button, painter, widget);
      return;
    }
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element != CE_TabBarTabLabel || tab == nullptr || !(tab->state & State_HasFocus)) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionTab label(*tab);
    label.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &label, painter, widget);
    if (tab->state & State_KeyboardFocusChange) paint_focus_frame(*painter, widget, tab->rect.adjusted(2, 2, -2, -2));
  }

private:
  // A check box or radio button: its box and caption framed together, inside the control (the
  // caption alone leaves the frame touching its first letter; the width a layout gives the
  // control beyond them takes no click, so it is not marked either).
  void paint_switch(ControlElement element, const QStyleOptionButton& button, QPainter* painter,
                    const QWidget* widget) const;
};

void cFocusMarkStyle::paint_switch(ControlElement element, const QStyleOptionButton& button, QPainter* painter,
                                   const QWidget* widget) const {
  QStyleOptionButton plain(button);
  plain.state &= ~State_HasFocus;
  QProxyStyle::drawControl(element, &plain, painter, widget);
  if (!(button.state & State_KeyboardFocusChange)) return;
  const bool check = element == CE_CheckBox;
  const QRect indicator = subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, &button, widget);
  const QRect caption = subElementRect(check ? SE_CheckBoxFocusRect : SE_RadioButtonFocusRect, &button, widget);
  paint_focus_frame(*painter, widget, (indicator | caption).adjusted(-2, -2, 2, 2) & button.rect);
}

QStyle* focus_mark_style() {
  // One style for every window, kept by the application.
  static QPointer<QStyle> style;
  if (!style) {
    style = new cFocusMarkStyle();
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

void window_show_focus_marks(QWidget* window) {
  if (window == nullptr) return;
  QWidget* form = window->window();
  form->setAttribute(Qt::WA_KeyboardFocusChange, true);
  controls_show_focus_marks(form);
}

void controls_show_focus_marks(QWidget* part) {
  if (part == nullptr) return;
  // Only controls in the application's style: one with a style of its own keeps it.
  for (QWidget* w : part->findChildren<QWidget*>())
    if (marked_by_frame(w) && w->style() == QApplication::style())
      w->setStyle(focus_mark_style());
}

// ---- Tab order ----

namespace {

QWidget* deepest_proxy(const QWidget* widget) {
  QWidget* proxy = widget->focusProxy();
  while (proxy != nullptr && proxy->focusProxy() != nullptr) proxy = proxy->focusProxy();
  return proxy;
}

// Whether a descendant of `widget` outside `part` (and outside what passes its focus to
// `part`) could take the focus by Tab.
bool other_stop_inside(const QWidget* widget, const QWidget* part) {
  for (const QWidget* child : widget->findChildren<QWidget*>()) {
    if (child == part || part->isAncestorOf(child) || child->isWindow()) continue;
    if (deepest_proxy(child) == part) continue;
    if (child->focusPolicy() & Qt::TabFocus) return true;
  }
  return false;
}

// A control Tab should stop at (now or once it can act): a focus policy with Tab, or an own
// control that wishes to be a stop. A compound control (a spin gauge passing its focus to
// the spin inside, and holding nothing else that takes it) is one stop as a whole; a part
// that passes its focus out (a spin box's edit) is none. A box that passes its focus to one
// of several controls inside (a tab widget to its tabs) is no stop: its controls are.
bool tab_candidate(const QWidget* widget) {
  if (widget->isWindow()) return false;
  if (QWidget* proxy = deepest_proxy(widget))
    return widget->isAncestorOf(proxy) && (proxy->focusPolicy() & Qt::TabFocus) && !other_stop_inside(widget, proxy);
  if (widget->focusPolicy() & Qt::TabFocus) return true;
  const auto* own = dynamic_cast<const TQLNCustomControl*>(widget);
  return own != nullptr && own->TabStop();
}

struct rPlaced {
  QWidget* widget;
  QRect box;
  bool stop;     // Tab stops here
  bool descend;  // and at the stops inside
};

// Reading order by cuts through the gaps between the widgets: the widgets above a line
// that none of them crosses (by much) come first (top-down); where no such line runs
// across, those left of an upright line do (left to right); each part is ordered the same
// way. A column
// beside a tall list thus follows the list, and a row of fields reads left to right
// however their tops differ. Widgets that overlap with no gap between them go by their top,
// then their left.
void reading_order(std::vector<rPlaced>& items) {
  if (items.size() < 2) return;
  // A line counts as a gap where widgets on either side overlap it by less than half the
  // smaller one's size: a button that starts a few pixels above the bottom of the check box
  // to its right still reads after it.
  const auto cut = [&items](bool across) -> size_t {
    std::stable_sort(items.begin(), items.end(), [across](const rPlaced& a, const rPlaced& b) {
      return across ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    const auto start = [across](const QRect& r) { return across ? r.top() : r.left(); };
    const auto end = [across](const QRect& r) { return across ? r.bottom() : r.right(); };
    const auto size = [across](const QRect& r) { return across ? r.height() : r.width(); };
    int reach = end(items[0].box), reach_size = size(items[0].box);
    for (size_t i = 1; i < items.size(); ++i) {
      const QRect& box = items[i].box;
      const int overlap = reach - start(box) + 1;
      if (overlap * 2 < std::min(reach_size, size(box))) return i;
      if (end(box) > reach) {
        reach = end(box);
        reach_size = size(box);
      }
    }
    return 0;
  };
  size_t at = cut(true);
  if (at == 0) at = cut(false);
  if (at == 0) {
    std::stable_sort(items.begin(), items.end(), [](const rPlaced& a, const rPlaced& b) {
      return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    return;
  }
  std::vector<rPlaced> first(items.begin(), items.begin() + std::ptrdiff_t(at));
  std::vector<rPlaced> rest(items.begin() + std::ptrdiff_t(at), items.end());
  reading_order(first);
  reading_order(rest);
  items = std::move(first);
  items.insert(items.end(), rest.begin(), rest.end());
}

bool holds_candidate(const QWidget* container) {
  for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    if (tab_candidate(child) || holds_candidate(child)) return true;
  }
  return false;
}

void collect_stops(QWidget* container, std::vector<QWidget*>& stops) {
  std::vector<rPlaced> items;
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    const bool stop = tab_candidate(child);
    // A compound control moves as one: its parts are no stops of their own.
    const QWidget* proxy = deepest_proxy(child);
    const bool compound = stop && proxy != nullptr && child->isAncestorOf(proxy);
    const bool descend = !compound && holds_candidate(child);
    if (stop || descend) items.push_back({child, child->geometry(), stop, descend});
  }
  reading_order(items);
  for (const rPlaced& item : items) {
    if (item.stop) stops.push_back(item.widget);
    if (item.descend) collect_stops(item.widget, stops);
  }
}

}  // namespace

std::vector<QWidget*> window_tab_stops(QWidget* window) {
  std::vector<QWidget*> stops;
  if (window != nullptr) collect_stops(window, stops);
  return stops;
}

void window_tab_order(QWidget* window) {
  if (window == nullptr) return;
  // A box that passes its focus to one of several controls inside (a tab widget to its
  // tabs) passes it no longer: Tab's walk takes such a box for a stop wherever it lies in
  // the chain and jumps to the control from there, out of order (or sticks, when that
  // control is hidden). Its controls are stops in their places instead.
  for (QWidget* box : window->findChildren<QWidget*>()) {
    QWidget* part = box->focusProxy();
    if (box->window() != window || part == nullptr || !box->isAncestorOf(part) || !other_stop_inside(box, part)) continue;
    const Qt::FocusPolicy part_policy = part->focusPolicy();
    box->setFocusProxy(nullptr);
    box->setFocusPolicy(Qt::NoFocus);
    part->setFocusPolicy(part_policy);
  }
  const std::vector<QWidget*> stops = window_tab_stops(window);
  // QWidget::setTabOrder passes over controls without a focus policy: those that cannot act
  // yet, and compound controls whose part takes the focus, take one for the while. A policy
  // set on a compound control goes on to its part, whose own is put back after.
  struct rKept {
    QWidget* widget;
    QWidget* part;
    Qt::FocusPolicy part_policy;
  };
  std::vector<rKept> kept;
  for (QWidget* stop : stops)
    if (stop->focusPolicy() == Qt::NoFocus) {
      QWidget* part = deepest_proxy(stop);
      kept.push_back({stop, part, part ? part->focusPolicy() : Qt::NoFocus});
      stop->setFocusPolicy(Qt::TabFocus);
    }
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
  for (const rKept& k : kept) {
    k.widget->setFocusPolicy(Qt::NoFocus);
    if (k.part) k.part->setFocusPolicy(k.part_policy);
  }
}

void window_first_focus(QWidget* window, QWidget* first) {
  if (window == nullptr || first == nullptr) return;
  first->setFocus(Qt::OtherFocusReason);
  // The showing may still move it (activation, a platform default button): set once more
  // when the event loop turns, while the window is the one on top.
  QPointer<QWidget> target(first), form(window->window());
  QTimer::singleShot(0, first, [target, form] {
    if (!target || !form || !target->isVisible() || !target->isEnabled()) return;
    if (QApplication::activePopupWidget() != nullptr) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != form) return;
    if (form->focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
  });
}

void window_keyboard_on_show(QWidget* window, QWidget* first) {
  if (window == nullptr) return;
  window_tab_order(window);
  window_show_focus_marks(window);
  window_first_focus(window, first);
}
