// The file dialog both editors ask their questions with (com_file_question.h): Qt's file
// dialog, or the folder dialog for a folder question.
//
//   std::string name = ask_file_name(window, {.title = "Open", .filter = "PNG|*.png"});  // "" when cancelled
//
// UI thread. The current directory of the process is never changed.
#pragma once

#include <string>
#include <string_view>

#include "library/model/com_file_question.h"

class QWidget;

// Qt's file dialog for the question, on the owner; "*.ext" patterns match in any case. A
// folder question opens browse_for_folder.
std::string ask_file_name(QWidget* owner, const rFileQuestion& question);
// "Caption|*.a;*.b|Other|*.c" as Qt's dialogs take filters, each pattern's letters in either
// case: "Caption (*.[aA] *.[bB]);;Other (*.[cC])". The chosen filter's index counts the pairs.
std::string file_dialog_filter(std::string_view filter);
