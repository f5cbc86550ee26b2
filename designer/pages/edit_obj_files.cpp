/*
 * Wraps the host's file question and its error message for the pages that load pictures; the
 * caller owns the remembered folder, which is read before the question and written after a pick.
 */
#include "designer/pages/edit_obj_files.h"

#include "capture/settings/com_installs.h"
#include "library/model/com_file_question.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "designer/pages/edit_obj_kit.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/system/zef_platform_file_name.h"
#include "online/send/com_send_frame.h"

std::string page_ask_load_file(iPageHost& host, std::string_view title, std::string_view filter,
                               std::string& remembered_folder, std::string_view data_subfolder) {
  rFileQuestion question;
  question.title = title;
  question.filter = filter;
  question.folder = dir_exists(remembered_folder) ? remembered_folder : data_folder() + std::string(data_subfolder);
  std::string name = host.AskFileName(question);
  // A cancelled question gives an empty name, and the folder then keeps its old value.
  if (!name.empty()) remembered_folder = cFileName(name).FullPath();
  return name;
}

void page_load_failed(iPageHost& host, std::string_view what, std::string_view name) {
  // The text is mark-up, so the name is made literal first; otherwise characters in a file name
  // could act as formatting.
  host.Message({.kind = 1,
                .title = "Can't Load",
                .text = "Failed to load " + std::string(what) + " ~)~<ct=Blue>\"" + send_markup_literal(name) + "\"~> ...",
                .buttons = DLG_BIT_OK,
                .width = 400,
                .height = 200});
}
