// One refresh of the setup window's install log at 400 lines, offscreen: the log's text
// laid out again, scrolled to its end and painted, as the window's one-second tick does
// when a line came.
//
// Ours: TFormInstall::RefreshLog over a cWorkEntries of 400 lines as the install job writes
// them (a head, the steps and the unpacked files' paths in the smaller size), and the page
// text painted. Peer: a QTextEdit of the same size given the same lines as HTML (the files'
// paths in the smaller size, a break after each), scrolled to its end and painted: the view
// a Qt program would take for a growing log.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons_ui.h"
#include "setup/com_setup_pictures.h"
#include "setup/com_setup_state.h"
#include "setup/com_setup_wizard.h"
#include "setup/com_work_entries.h"
#include "setup/form_install.h"

namespace {

constexpr int cnLines = 400;

std::string file_of(int line) {
  return "/home/ann/.local/opt/Pictavon-Free/iData/Tools/Folder " + std::to_string(line / 20) + "/Tool number " +
         std::to_string(line) + ".VectorCalloutTool";
}

void BM_refresh_ours(benchmark::State& state) {
  auto setup = std::make_shared<rSetupState>();
  TFormInstall window(setup);
  window.show();
  QApplication::processEvents();
  cWorkEntries& log = window.Log();
  log.Clear();
  log.Add(setup_log_head(SETUP_NEW));
  log.Add("Extracting installation files:~(p) ");
  for (int line = 1; line < cnLines - 1; ++line) log.Add("~<fs:pt=\"-3\">" + path_markup(file_of(line)) + "~>~)");
  for (auto _ : state) {
    window.RefreshLog();
    benchmark::DoNotOptimize(window.PageControl()->grab());
  }
}

void BM_refresh_qtextedit(benchmark::State& state) {
  QString html = QStringLiteral("<p style=\"font-family:Arial;font-size:12pt\"><b>Wait please, Installing Pictavon Free "
                                "3.20</b></p><p style=\"font-family:Arial;font-size:12pt\">Extracting installation "
                                "files:</p><p style=\"font-family:Arial\">");
  for (int line = 1; line < cnLines - 1; ++line)
    html += QStringLiteral("<span style=\"font-size:9pt\">") + QString::fromStdString(file_of(line)).toHtmlEscaped() +
            QStringLiteral("</span><br>");
  html += QStringLiteral("</p>");
  QTextEdit view;
  view.setReadOnly(true);
  view.resize(520, 273);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.setHtml(html);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    benchmark::DoNotOptimize(view.grab());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("refresh/ours", BM_refresh_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("refresh/QTextEdit", BM_refresh_qtextedit)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv,
                                  {.start =
                                       [] {
                                         commons_ui_start();
                                         setup_pictures_register();
                                       },
                                   .summary =
                                       [](const zef_bench::MeanReporter& reporter) {
                                         zef_bench::print_time_ratio(reporter, "log refresh at 400 lines",
                                                                     "refresh/ours", "refresh/QTextEdit", "QTextEdit",
                                                                     "ms");
                                       },
                                   .end = [] { commons_ui_end(); }});
}
