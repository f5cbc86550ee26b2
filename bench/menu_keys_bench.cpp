// Two costs of using the program from the keyboard that a user meets inside one frame
// (16 ms), offscreen.
//
// file_menu/*: opening the composer's "File" menu and drawing it once, as F10 or Alt+F do:
// the first opening of a fresh window (the menu's items measured and their pictures drawn
// for the first time) and a later one. Ours: the composer's menu, the platform's items with
// the painter's pictures. Peer: plain QMenus a Qt program would make, with the same
// captions, short-cut keys and pictures given as ready QIcons of the same pixels. At the
// first opening each side opens the File menu of a fresh top-level window of its own each
// round, 1280 x 900, made, shown and settled untimed: ours the composer window, the peer a
// QMainWindow whose menu bar holds copies of all the composer's menus. Both start in a
// process that has had one composer window (the one the peer's menus are copied from).
//
// page_down/*: one Page Down in a 5,000-line text and the frame it shows. Ours: the info
// control (message box, info window, help centre), which renders the rows of the text laid
// out once that the window shows. Peer: QTextBrowser, the text view a user would otherwise
// take, with the same lines, one Page Down and the viewport painted.
//
// open_text/*: opening a 5,000-line text: the content set and the first frame drawn. Ours:
// the info window's SetContent and a grab of its text view; peer: QTextBrowser's setHtml and
// a grab of its viewport.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTextBrowser>
#include <QWidgetAction>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_info.h"

namespace {

constexpr double cnFrameMs = 16;
constexpr int32_t cnLines = 5000;

QMenu* file_menu(TFormCompose& window) { return window.findChild<QMenu*>("menuFile"); }

// A fresh window's scenes render on their threads for a while: the menu is opened once they
// are done, as a user's first key comes after the window showed.
void settle() {
  const QDeadlineTimer end(300);
  while (!end.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Opens the menu (it lays itself out) and draws it as its first paint does.
void open_and_draw(QMenu* menu) {
  menu->popup(QPoint(20, 20));
  QPixmap frame = menu->grab();
  benchmark::DoNotOptimize(frame);
}

void close_menu(QMenu* menu) {
  menu->close();
  QApplication::processEvents();
}

// The menu opened and drawn each iteration, closed untimed.
void open_each_time(benchmark::State& state, QMenu* menu) {
  for (auto _ : state) {
    open_and_draw(menu);
    state.PauseTiming();
    close_menu(menu);
    state.ResumeTiming();
  }
}

// The peer's menus, below; made before the first rounds of either side.
class cPeerPattern;
const cPeerPattern& peer_pattern();

void BM_file_first_ours(benchmark::State& state) {
  peer_pattern();
  for (auto _ : state) {
    state.PauseTiming();
    // Made and gone untimed: its end removes the temporary user folder, which took longer
    // than the menu itself.
    auto bench = std::make_unique<zef_bench::cComposeWindowBench>();
    QMenu* menu = file_menu(bench->Open());
    settle();
    state.ResumeTiming();
    open_and_draw(menu);
    state.PauseTiming();
    close_menu(menu);
    bench->Close();
    bench.reset();
    state.ResumeTiming();
  }
}

void BM_file_later_ours(benchmark::State& state) {
  zef_bench::cComposeWindowBench bench;
  QMenu* menu = file_menu(bench.Open());
  open_and_draw(menu);
  close_menu(menu);
  open_each_time(state, menu);
  bench.Close();
}

// The peer's menus: the composer's items as a Qt program writes them (captions, short-cut
// keys, sections, submenus, marks), each picture the pixels the composer's icon gives at the
// menu's size. Copies from into to; the same copy takes the pattern from the composer once
// and makes each fresh peer window's menus from it.
void copy_menu(const QMenu* from, QMenu* to) {
  const int side = to->style()->pixelMetric(QStyle::PM_SmallIconSize);
  for (QAction* a : from->actions()) {
    if (a->isSeparator()) {
      if (a->text().isEmpty()) {
        to->addSeparator();
      } else {
        to->addSection(a->text());
      }
      continue;
    }
    QAction* copy = nullptr;
    if (a->menu() != nullptr) {
      QMenu* sub = to->addMenu(a->text());
      copy_menu(a->menu(), sub);
      copy = sub->menuAction();
    } else if (auto* widget = qobject_cast<QWidgetAction*>(a)) {
      auto* held = new QWidgetAction(to);
      auto* spin = new QSpinBox();
      if (auto* pattern = qobject_cast<QSpinBox*>(widget->defaultWidget())) spin->setPrefix(pattern->prefix());
      held->setDefaultWidget(spin);
      to->addAction(held);
      copy = held;
    } else {
      copy = to->addAction(a->text());
    }
    if (!a->icon().isNull()) copy->setIcon(QIcon(a->icon().pixmap(side, side)));
    copy->setShortcut(a->shortcut());
    copy->setCheckable(a->isCheckable());
    copy->setChecked(a->isChecked());
    copy->setEnabled(a->isEnabled());
    copy->setVisible(a->isVisible());
  }
}

std::unique_ptr<QMenu> peer_menu(const QMenu* pattern) {
  auto menu = std::make_unique<QMenu>();
  copy_menu(pattern, menu.get());
  return menu;
}

// The composer's menu bar as the pattern of the peer's windows, taken from a composer window
// that is gone again before either side's rounds.
class cPeerPattern {
public:
  cPeerPattern() {
    zef_bench::cComposeWindowBench bench;
    TFormCompose& window = bench.Open();
    for (QAction* a : window.menuBar()->actions()) {
      if (a->menu() == nullptr) continue;
      mMenus.push_back(std::make_unique<QMenu>(a->text()));
      copy_menu(a->menu(), mMenus.back().get());
    }
    bench.Close();
  }

  // A fresh top-level window of the composer's kind and size with these menus in its bar,
  // shown; its first menu is the File menu.
  std::unique_ptr<QMainWindow> Window() const {
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QWidget());
    for (const auto& pattern : mMenus) copy_menu(pattern.get(), window->menuBar()->addMenu(pattern->title()));
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
    return window;
  }

private:
  std::vector<std::unique_ptr<QMenu>> mMenus;
};

QMenu* first_menu(QMainWindow& window) { return window.menuBar()->actions().front()->menu(); }

// Made by whichever first-opening line runs first, so that both run after the same windows
// came and went; gone before the application.
std::unique_ptr<cPeerPattern> gPattern;

const cPeerPattern& peer_pattern() {
  if (!gPattern) gPattern = std::make_unique<cPeerPattern>();
  return *gPattern;
}

// As ours: each round a fresh window, made, settled and gone untimed, and the first opening
// of its File menu timed.
void BM_file_first_peer(benchmark::State& state) {
  const cPeerPattern& pattern = peer_pattern();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<QMainWindow> window = pattern.Window();
    QMenu* menu = first_menu(*window);
    settle();
    state.ResumeTiming();
    open_and_draw(menu);
    state.PauseTiming();
    close_menu(menu);
    window->close();
    window.reset();
    state.ResumeTiming();
  }
}

void BM_file_later_peer(benchmark::State& state) {
  zef_bench::cComposeWindowBench bench;
  std::unique_ptr<QMenu> menu = peer_menu(file_menu(bench.Open()));
  open_and_draw(menu.get());
  close_menu(menu.get());
  open_each_time(state, menu.get());
  menu.reset();
  bench.Close();
}

std::string lines_markup() {
  std::string text;
  for (int32_t i = 1; i <= cnLines; ++i) text += "Line " + std::to_string(i) + " of a long licence text.~(p)";
  return text;
}

QString lines_html() {
  QString text;
  for (int32_t i = 1; i <= cnLines; ++i) text += QStringLiteral("<p>Line %1 of a long licence text.</p>").arg(i);
  return text;
}

void press(QWidget* target, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
}

void BM_open_text_ours(benchmark::State& state) {
  const std::string text = lines_markup();
  TFormInfo info;
  info.resize(550, 412);
  info.show();
  QApplication::processEvents();
  auto* view = info.findChild<TQLNCompositeCustomControl*>("TextView");
  for (auto _ : state) {
    info.SetContent(nullptr, "Licence Agreement", text, false);
    QPixmap frame = view->grab();
    benchmark::DoNotOptimize(frame);
    // Another text each time, as the window is opened for one: the laid-out text is not
    // kept for the next opening.
    state.PauseTiming();
    info.SetContent(nullptr, "Licence Agreement", "", false);
    state.ResumeTiming();
  }
  info.hide();
}

void BM_open_text_peer(benchmark::State& state) {
  const QString text = lines_html();
  QTextBrowser view;
  view.resize(550 - 22, 313);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.setHtml(text);
    QPixmap frame = view.viewport()->grab();
    benchmark::DoNotOptimize(frame);
    state.PauseTiming();
    view.setHtml(QString());
    state.ResumeTiming();
  }
}

void BM_page_down_ours(benchmark::State& state) {
  TFormInfo info;
  info.resize(550, 412);
  info.SetContent(nullptr, "Licence Agreement", lines_markup(), false);
  info.show();
  QApplication::processEvents();
  auto* text = info.findChild<TQLNCompositeCustomControl*>("TextView");
  text->grab();
  for (auto _ : state) {
    // Back to the top before the end, untimed.
    if (text->GetScrollY() + 2 * text->height() > text->ContentHeight()) {
      state.PauseTiming();
      press(text, Qt::Key_Home);
      text->grab();
      state.ResumeTiming();
    }
    press(text, Qt::Key_PageDown);
    QPixmap frame = text->grab();
    benchmark::DoNotOptimize(frame);
  }
  info.hide();
}

void BM_page_down_peer(benchmark::State& state) {
  QTextBrowser view;
  view.resize(550 - 22, 313);
  view.setHtml(lines_html());
  view.show();
  QApplication::processEvents();
  view.viewport()->grab();
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() + 2 * bar->pageStep() > bar->maximum()) {
      state.PauseTiming();
      press(&view, Qt::Key_Home);
      bar->setValue(0);
      view.viewport()->grab();
      state.ResumeTiming();
    }
    press(&view, Qt::Key_PageDown);
    QPixmap frame = view.viewport()->grab();
    benchmark::DoNotOptimize(frame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return zef_bench::run_offscreen(
      argc, argv,
      {.start =
           [] {
             benchmark::RegisterBenchmark("file_menu/first/ours", BM_file_first_ours)
                 ->Unit(benchmark::kMillisecond)
                 ->Iterations(5);
             benchmark::RegisterBenchmark("file_menu/first/peer", BM_file_first_peer)
                 ->Unit(benchmark::kMillisecond)
                 ->Iterations(5);
             benchmark::RegisterBenchmark("file_menu/later/ours", BM_file_later_ours)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("file_menu/later/peer", BM_file_later_peer)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("open_text/ours", BM_open_text_ours)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("open_text/peer", BM_open_text_peer)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("page_down/ours", BM_page_down_ours)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("page_down/peer", BM_page_down_peer)->Unit(benchmark::kMillisecond);
           },
       .summary =
           [](const zef_bench::MeanReporter& reporter) {
             std::printf("Against a frame of %.0f ms:\n", cnFrameMs);
             for (const char* what : {"file_menu/first", "file_menu/later", "open_text", "page_down"}) {
               const double ours = reporter.MeanTime(std::string(what) + "/ours");
               zef_bench::print_time_ratio(reporter, what, std::string(what) + "/ours", std::string(what) + "/peer",
                                           "qt", "ms", ours <= cnFrameMs ? " (within the frame)" : " (over the frame)");
             }
           },
       .end = [] { gPattern.reset(); }});
}
