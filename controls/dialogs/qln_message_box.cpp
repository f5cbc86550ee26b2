/*
 * Supplies the parts message boxes are built from: chains of custom buttons, the placing of the
 * standard ones, sizes, themes and icons, and the mark-up of failure texts. A cButton chain is
 * built first and then given to dlg_button_layout, which only reads captions and widths from it,
 * so the chain still has to be freed through FreeChain. The text functions keep their own wording
 * as mark-up and turn names, addresses and reasons into quoted data before joining the two.
 * dlg_start_job stands apart and reports a background job that did not start.
 */
#include "controls/dialogs/qln_message_box.h"

#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_translate.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "platform/zef_platform_qt.h"

cButton* cButton::Create(uint8_t id, std::string_view caption, uint8_t code, cButton* next,
                         tOnClick on_click) {
  return CreateWithFont(id, caption, code, 87, 9, next, std::move(on_click));
}

cButton* cButton::CreateWithWidth(uint8_t id, std::string_view caption, uint8_t code, int32_t width,
                                  cButton* next, tOnClick on_click) {
  return CreateWithFont(id, caption, code, width, 9, next, std::move(on_click));
}

// The new button goes in front of next, so nested calls build a chain whose head is the outermost
// call's button. Zero for width or font_size selects the default, 87 or 9; other values are taken
// unchecked.
cButton* cButton::CreateWithFont(uint8_t id, std::string_view caption, uint8_t code, int32_t width,
                                 double font_size, cButton* next, tOnClick on_click) {
  auto* button = new cButton();
  button->id = id;
  button->caption = std::string(caption);
  button->code = code;
  button->width = width == 0 ? 87 : width;
  button->font_size = font_size == 0 ? 9 : font_size;
  button->next = next;
  button->OnClick = std::move(on_click);
  return button;
}

void cButton::FreeChain(cButton* first) {
  while (first != nullptr) {
    // The link is read before the delete, since it lies inside the freed button.
    cButton* next = first->next;
    delete first;
    first = next;
  }
}

// With duplicate ids the button nearest the head wins.
cButton* cButton::Find(cButton* first, uint8_t id) {
  for (cButton* button = first; button != nullptr; button = button->next)
    if (button->id == id) return button;
  return nullptr;
}

// Places the requested buttons from right to left, Cancel outermost, then OK, No and Yes. In a
// client width of 450, a custom Cancel 100 wide gets left 450 - 100 - 15 = 335, and a custom OK 80
// wide then gets 335 - (80 + cnDlgButtonGap).
rDlgButtonLayout dlg_button_layout(uint16_t buttons, int32_t client_width, cButton* chain,
                                   int32_t default_result) {
  static const char* const kCaptions[4] = {"Yes", "No", "OK", "Cancel"};
  // Button ids index this table, the captions and the layout's arrays, so the order Yes, No, OK,
  // Cancel must match the values of the DLG_ ids.
  static const uint16_t kBits[4] = {DLG_BIT_YES, DLG_BIT_NO, DLG_BIT_OK, DLG_BIT_CANCEL};
  static const uint8_t kOrder[4] = {DLG_CANCEL, DLG_OK, DLG_NO, DLG_YES};
  rDlgButtonLayout layout;
  for (int i = 0; i < 4; ++i) layout.caption[i] = kCaptions[i];
  bool first = true;
  int32_t left = 0;
  for (uint8_t id : kOrder) {
    if ((buttons & kBits[id]) == 0) continue;
    if (cButton* custom = cButton::Find(chain, id)) {
      layout.caption[id] = custom->caption;
      layout.width[id] = custom->width;
    }
    layout.shown[id] = true;
    left = first ? client_width - layout.width[id] - 15 : left - (layout.width[id] + cnDlgButtonGap);
    layout.left[id] = left;
    // The rightmost shown button has the focus unless default_result names another shown one
    // below. Cancel needs no line there, because when shown it is already the first.
    if (first) layout.focus = id;
    first = false;
  }
  if (layout.shown[DLG_OK] && default_result == DLG_RESULT_OK) layout.focus = DLG_OK;
  if (layout.shown[DLG_NO] && default_result == DLG_RESULT_NO) layout.focus = DLG_NO;
  if (layout.shown[DLG_YES] && default_result == DLG_RESULT_YES) layout.focus = DLG_YES;
  return layout;
}

// Each dimension falls back on its own: width 0 with height 300 gives 450 by 300.
void dlg_client_size(int32_t width, int32_t height, int32_t& out_width, int32_t& out_height) {
  out_width = width > 0 ? width : 450;
  out_height = height > 0 ? height : 200;
}

// The kind numbers are the same as in dlg_kind_icon, so a new kind needs a case in both.
TColorTheme dlg_kind_theme(uint8_t kind) {
  switch (kind) {
    case 0: return CT_YELLOW;
    case 1: return CT_RED;
    case 2: return CT_BLUE;
    case 3: return CT_GREEN;
    default: return CT_BLUEGRAY;
  }
}

const char* dlg_kind_icon(uint8_t kind) {
  switch (kind) {
    case 0: return "..\\dlg_warning.png";
    case 1: return "..\\dlg_error.png";
    case 2: return "..\\dlg_information.png";
    case 3: return "..\\dlg_confirmation.png";
    default: return "..\\dlg_custom.png";
  }
}

// Takes 50 off the control's width, or off the panel's when the control is too narrow to leave
// anything: control 51 gives 1, control 40 in a panel of 300 gives 250. A panel of 50 or less
// gives 0, never a negative width.
int32_t dlg_text_layout_width(int32_t control_width, int32_t panel_width) {
  int32_t width = control_width < 51 ? panel_width - 50 : control_width - 50;
  return width < 1 ? 0 : width;
}

std::string missing_font_text(std::string_view face) {
  // The face name is shown as quoted data: a name holding "~" adds no mark-up.
  return "The following font is not installed on your computer:~(p) ~<ct=Blue>~(" + zodizero_quoted(face) + ")" +
         "~>~(p) If you will continue to a font selection now, "
         "a new font (from already installed) will be associated.~(p) "
         "~<ct=green>Do You want to set a new Font now ?~>";
}

namespace {

// The target inside href as a quoted value and the visible name as an inserted quoted data
// sequence (quotes doubled in both), so the name cannot close the link early, add a second target or mark-up.
std::string open_failure_text(std::string_view head, std::string_view target, std::string_view tail) {
  std::string quoted = zodizero_quoted(target);
  // Only head and tail pass through ui_text; the target is inserted as it is. The href stays open
  // here, so tail has to begin with the closing "~>".
  return ui_text(head) + "~<href=" + quoted + ">~(" + quoted + ")" + ui_text(tail);
}

// Quoted data piece by piece: each space as a space of its own, where a line may break (a run
// of them is not folded into one), and with slashes, a zero-width space after each "/". A
// path's pieces are file names: their characters, as the file-name codec reads the bytes.
std::string breakable_markup(std::string_view text, bool break_after_slash) {
  const auto piece = [break_after_slash](std::string_view bytes) {
    if (!break_after_slash) return "~(" + zodizero_quoted(bytes) + ")";
    const QList<uint> characters = qstring_from_file_name(bytes).toUcs4();
    return zodizero_literal_of(std::u32string(characters.begin(), characters.end()));
  };
  std::string markup;
  size_t start = 0;
  // Runs one step past the last character, so that the piece after the last break is written too.
  // With slashes, "/a b" becomes the piece "/", a zero-width space, "a", a space and "b".
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool slash = i < text.size() && text[i] == '/' && break_after_slash;
    if (i < text.size() && !slash && text[i] != ' ') continue;
    if (slash) {
      markup += piece(text.substr(start, i + 1 - start));
      // A slash at the very end gets no break after it, as nothing follows to go on a new line.
      if (i + 1 < text.size()) markup += "~($200B)";
    } else {
      // Between two neighbouring spaces the piece is empty and skipped, while each space still
      // writes its own "~(sp)".
      if (i > start) markup += piece(text.substr(start, i - start));
      if (i < text.size()) markup += "~(sp)";
    }
    start = i + 1;
  }
  return markup;
}

}  // namespace

std::string path_markup(std::string_view path) { return breakable_markup(path, true); }

std::string words_markup(std::string_view text) { return breakable_markup(text, false); }

// The text is taken as finished mark-up, whereas the reason is treated as data and quoted word by
// word.
std::string text_with_reason(std::string_view text, std::string_view reason) {
  if (reason.empty()) return std::string(text);
  return std::string(text) + "~)~<b>" + words_markup(reason) + "~>";
}

std::string shell_open_failure_text(std::string_view file_name) {
  return ui_text("No application of this desktop is set to open this kind of file:~(p) ~<ct=Blue>") +
         path_markup(file_name) +
         ui_text("~>~(p) Choose one in the desktop's settings, or with the command ~<b>xdg-mime default~>.~(p) "
                 "Saved images are shown only while ~<b>Show Saved Image~> is on; switch it off to stop "
                 "showing them. ");
}

std::string web_open_failure_text(std::string_view address) {
  return open_failure_text(
      "Failed to open the requested web page.~(p) Most probably there is no application associated "
      "with http:// web page requests.~(p) You can test now, if this is the case.~) Click on the http "
      "link below:~(p) ",
      address,
      "~>~(p) If nothing happened, it is the problem with NO http requests association.~(p) "
      "Alternatively, you can open your web browser manually and go to the above displayed web "
      "address. ");
}

// False covers both a null job and a failed Start; only the failed one is told, through
// FailUnstarted. True means the job was started, not that its work succeeded.
bool dlg_start_job(cWorker* job, bool threaded) {
  if (job == nullptr) return false;
  if (job->Start(threaded)) return true;
  std::string text;
  ui_text("The background job could not be started.", 0, text);
  job->FailUnstarted(text);
  return false;
}
