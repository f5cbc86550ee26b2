// What the pages that load a picture share ("Load" of the SVG and image pages): the file
// question that starts in the folder last used, and the message of a file that did not load.
#pragma once

#include <string>
#include <string_view>

class iPageHost;

// The host's file question with the title and filter ("Caption|*.a;*.b"), starting in the
// remembered folder when it exists, else in the data folder's sub-folder; a picked file's
// folder becomes the remembered one. The file's full name, empty when the user cancelled.
std::string page_ask_load_file(iPageHost& host, std::string_view title, std::string_view filter,
                               std::string& remembered_folder, std::string_view data_subfolder);

// "Can't Load": "Failed to load <what>" and the file's name quoted in blue, shown as written
// (a name is data, never mark-up).
void page_load_failed(iPageHost& host, std::string_view what, std::string_view name);
