/*
 * Asks the user for a file or folder name and translates the caller's filter text into the form Qt
 * expects. ask_file_name goes either to the folder browser or to a QFileDialog, whose filter comes
 * from file_dialog_filter. An empty answer means nothing was chosen.
 */
#include "library/panels/com_file_dialog.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>

#include "controls/scenes/qln_commons.h"

namespace {

// "*.a;*.b" with each letter in either case: "*.[aA] *.[bB]".
std::string any_case_patterns(std::string_view patterns) {
  std::string result;
  while (!patterns.empty()) {
    const size_t end = std::min(patterns.find(';'), patterns.size());
    const std::string_view pattern = patterns.substr(0, end);
    // The last pattern has no ';' after it, so end + 1 would pass the end of the view; the limit
    // keeps remove_prefix in range.
    patterns.remove_prefix(std::min(end + 1, patterns.size()));
    if (pattern.empty()) continue;
    if (!result.empty()) result += ' ';
    for (const char c : pattern) {
      // The cast matters because tolower and toupper are undefined for negative char values, which
      // bytes beyond ASCII can have.
      const char lower = char(std::tolower(static_cast<unsigned char>(c)));
      const char upper = char(std::toupper(static_cast<unsigned char>(c)));
      if (lower != upper)
        result += std::string("[") + lower + upper + "]";
      else
        result += c;
    }
  }
  return result;
}

}  // namespace

std::string file_dialog_filter(std::string_view filter) {
  // Caption and patterns alternate; Qt lists the filters apart by ";;".
  std::string result;
  // "Images|*.png|All|*" becomes "Images (*.[pP][nN][gG]);;All (*)". A trailing caption without a
  // bar is passed on as it stands.
  while (!filter.empty()) {
    const size_t bar = filter.find('|');
    if (!result.empty()) result += ";;";
    if (bar == std::string_view::npos) return result + std::string(filter);
    result += std::string(filter.substr(0, bar)) + " (";
    filter.remove_prefix(bar + 1);
    const size_t next = std::min(filter.find('|'), filter.size());
    result += any_case_patterns(filter.substr(0, next)) + ")";
    filter.remove_prefix(std::min(next + 1, filter.size()));
  }
  return result;
}

std::string ask_file_name(QWidget* owner, const rFileQuestion& question) {
  // Picking a folder uses only the title and the start folder; the filter, proposed name and
  // chosen_filter play no part.
  if (question.pick_folder) {
    std::string folder;
    browse_for_folder(question.title, question.folder, true, folder);
    return folder;
  }
  QFileDialog dialog(owner, QString::fromStdString(question.title),
                     QString::fromStdString(file_dialog_start_folder(question.folder)),
                     QString::fromStdString(file_dialog_filter(question.filter)));
  // The patterns spell each letter in both cases: the list shows the caption alone.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!question.proposed.empty()) dialog.selectFile(QString::fromStdString(question.proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  if (question.chosen_filter) {
    // The answer counts from 1, and a filter not found in the list reads as the first. A cancelled
    // dialog has already returned, leaving chosen_filter untouched.
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    *question.chosen_filter = index < 0 ? 1 : int32_t(index) + 1;
  }
  return dialog.selectedFiles().first().toStdString();
}
