/*
 * Turns a help item picked in the window into a decision, then carries that decision out.
 * help_open_check maps the item's kind to a way of opening; files go through checked_file, which
 * wants a real path inside the help folder and then the extension and leading bytes listed in
 * cnHelpFileKinds. For web pages and files, a refusal is an empty target with the way left at
 * HELP_OPEN_NOTHING. help_open_chosen acts on the finished decision and does not repeat the file
 * tests, so the check has to come first.
 */
#include "online/help/com_help_open.h"
#include "online/help/com_help_support.h"

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons.h"
#include "elements/files/com_document_signatures.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/system/zef_platform_file_inside.h"
#include "online/send/com_send_frame.h"

namespace {

struct rHelpFileKind {
  uint8_t kind;
  std::string_view extensions[2];
  std::string_view lead;  // empty: the container signature
};

constexpr rHelpFileKind cnHelpFileKinds[] = {
    {HELP_JPEG, {".jpg", ".jpeg"}, std::string_view("\xFF\xD8\xFF", 3)},
    {HELP_PNG, {".png", {}}, std::string_view("\x89PNG\r\n\x1A\n", 8)},
    {HELP_PDF, {".pdf", {}}, "%PDF-"},
    {HELP_ZIP, {".zip", {}}, std::string_view("PK\x03\x04", 4)},
    {HELP_SCREENSHOT, {".screenshot", {}}, {}},
};

// A container starts with the signature's length in one byte, then the signature.
std::string container_lead() {
  return std::string(1, char(cnCompositionSignature.size())) + std::string(cnCompositionSignature);
}

// The name must be longer than the ending, so a file called just ".png" (4 characters against 4)
// does not match. An empty ending is refused because kinds with one extension leave their second
// slot empty, and that slot would otherwise fit every name.
bool ends_with_ignoring_case(std::string_view name, std::string_view ending) {
  return !ending.empty() && name.size() > ending.size() &&
         upper_ascii(name.substr(name.size() - ending.size())) == upper_ascii(ending);
}

// Null for a kind without a row, which help_file_kind_matches turns into a refusal.
const rHelpFileKind* file_kind(uint8_t kind) {
  for (const rHelpFileKind& entry : cnHelpFileKinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

// The item's file, when it passes: its real path; else empty.
std::string checked_file(uint8_t kind, std::string_view target, std::string_view data_folder) {
  if (data_folder.empty() || target.empty()) return {};
  const std::string folder = path_add_slash(data_folder) + std::string(cnHelpCentreFolder);
  rFileInside file;
  if (!file_inside_folder(folder, target, container_lead().size(), file)) return {};
  // Help files have no row in cnHelpFileKinds, so help_file_kind_matches would refuse them; they
  // are judged by place and extension alone.
  if (kind == HELP_CHM) return ends_with_ignoring_case(file.real_path, ".chm") ? file.real_path : std::string();
  return help_file_kind_matches(kind, file.real_path, file.head) ? file.real_path : std::string();
}

}  // namespace

bool help_file_kind_matches(uint8_t kind, std::string_view name, std::string_view head) {
  const rHelpFileKind* entry = file_kind(kind);
  if (!entry) return false;
  if (!ends_with_ignoring_case(name, entry->extensions[0]) && !ends_with_ignoring_case(name, entry->extensions[1]))
    return false;
  const std::string lead = entry->lead.empty() ? container_lead() : std::string(entry->lead);
  // substr gives back only what the head holds, so a 5-byte head compared with the 8-byte PNG lead
  // is unequal and the file is refused without a separate length test.
  return head.substr(0, lead.size()) == lead;
}

rHelpOpen help_open_check(const rOpenParams& params, std::string_view data_folder) {
  rHelpOpen open;
  open.kind = params.action;
  switch (params.action) {
    case HELP_HTTP:
    case HELP_WEBVIDEO:
      open.target = help_web_address(params.target);
      if (!open.target.empty()) open.way = HELP_OPEN_WEB;
      break;
    case HELP_JPEG:
    case HELP_PNG:
    case HELP_PDF:
    case HELP_SCREENSHOT:
      open.target = checked_file(params.action, params.target, data_folder);
      // The way is set only once a path came back, so a file that fails its check keeps
      // HELP_OPEN_NOTHING.
      if (!open.target.empty()) open.way = params.action == HELP_SCREENSHOT ? HELP_OPEN_SAMPLE : HELP_OPEN_FILE;
      break;
    case HELP_CHM:
      // No help viewer here: the item is offered from its alternative address.
      open.way = HELP_OPEN_HELP_FILE;
      open.target = help_web_address(params.alternative);
      open.file = checked_file(HELP_CHM, params.target, data_folder);
      break;
    default:
      // FAQ, EXE, ZIP, separators and unknown kinds: the comment, never the file.
      open.way = HELP_OPEN_MESSAGE;
      open.message = params.comment;
      break;
  }
  return open;
}

bool help_open_chosen(const rHelpOpen& open, QWidget* owner) {
  switch (open.way) {
    case HELP_OPEN_WEB:
      if (link_open(open.target)) return true;
      show_web_open_failure(nullptr, open.target, owner, PLACE_CENTER);
      return false;
    case HELP_OPEN_FILE:
      // Offered as the document it is: the desktop opens it with its viewer.
      if (link_open(open.target, open.target)) return true;
      show_shell_open_failure(nullptr, open.target, owner, PLACE_CENTER);
      return false;
    case HELP_OPEN_MESSAGE:
      if (open.message.empty()) return false;
      message_box({.kind = 2,
                   .title = ui_text("Information"),
                   .text = open.message,
                   .buttons = DLG_BIT_OK,
                   .width = 400,
                   .height = 240,
                   .position = PLACE_CENTER});
      return true;
    case HELP_OPEN_HELP_FILE: {
      // Without an address there is nothing to offer. The failure box appears only when a checked
      // help file exists to be named in it; otherwise the call ends silently.
      if (open.target.empty()) {
        if (!open.file.empty()) show_shell_open_failure(nullptr, open.file, owner, PLACE_CENTER);
        return false;
      }
      // The host comes from the item's address while the text around it is mark-up, so it passes
      // through send_markup_literal before it is joined in.
      const int32_t answer = message_box(
          {.kind = 3,
           .title = ui_text("Open on Internet ?"),
           .text = ui_text("HtmlHelp is not present on your system. ~(p) ~<ct=green>Do you wish to display the "
                           "selected Help Topic from an alternative link on our ") +
                   send_markup_literal(help_site_host(open.target)) + ui_text(" web page ?~>"),
           .buttons = DLG_BIT_YES | DLG_BIT_NO,
           .width = 380,
           .height = 220,
           .owner_form = owner,
           .position = PLACE_CENTER});
      if (answer != DLG_RESULT_YES) return false;
      if (link_open(open.target)) return true;
      show_shell_open_failure(nullptr, open.target, owner, PLACE_CENTER);
      return false;
    }
    // HELP_OPEN_NOTHING and HELP_OPEN_SAMPLE end here; a caller that wants samples opened must
    // handle that way before calling.
    default: return false;
  }
}
