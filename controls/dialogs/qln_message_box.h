// The message box's model: the chain of custom button descriptions, where its buttons sit and
// which one takes the focus, the look of each kind, and the texts of the ready-made boxes.
// Kept free of Qt so the arithmetic can be checked without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/widgets/qln_heading.h"

// Standard button ids of a cButton.
enum eDlgButtonId : uint8_t { DLG_YES = 0, DLG_NO = 1, DLG_OK = 2, DLG_CANCEL = 3 };
// Bits of the buttons set.
enum eDlgButtonBits : uint16_t { DLG_BIT_YES = 1, DLG_BIT_NO = 2, DLG_BIT_OK = 4, DLG_BIT_CANCEL = 8 };
// Results of the box.
enum eDlgResult : int32_t { DLG_RESULT_OK = 1, DLG_RESULT_CANCEL = 2, DLG_RESULT_YES = 6, DLG_RESULT_NO = 7 };

class TFormDlg;
class cWorker;

// One custom description of a standard button; a chain is built innermost first and belongs
// to the box once passed.
class cButton {
 public:
  using tOnClick = std::function<void(TFormDlg* sender)>;

  static cButton* Create(uint8_t id, std::string_view caption, uint8_t code, cButton* next,
                         tOnClick on_click = {});
  static cButton* CreateWithWidth(uint8_t id, std::string_view caption, uint8_t code, int32_t width,
                                  cButton* next, tOnClick on_click = {});
  static cButton* CreateWithFont(uint8_t id, std::string_view caption, uint8_t code, int32_t width,
                                 double font_size, cButton* next, tOnClick on_click = {});
  // Frees this button and every one after it.
  static void FreeChain(cButton* first);
  // The first button of the chain with that id, or nullptr.
  static cButton* Find(cButton* first, uint8_t id);

  uint8_t id = 0;
  std::string caption;
  uint8_t code = 0;
  uint8_t reserved = 0;
  double font_size = 9;
  int32_t width = 87;
  tOnClick OnClick;
  cButton* next = nullptr;
};

// The gap between neighbouring buttons of a window's button row.
constexpr int32_t cnDlgButtonGap = 7;

// Where the shown buttons sit and which control gets the focus.
struct rDlgButtonLayout {
  bool shown[4] = {false, false, false, false};  // indexed by eDlgButtonId
  int32_t left[4] = {0, 0, 0, 0};
  int32_t width[4] = {75, 75, 75, 75};
  std::string caption[4];
  // eDlgButtonId of the focused button, which is also the default one (Enter presses it
  // wherever the focus is but on another button); -1: no button is shown.
  int32_t focus = -1;
};

// Places the buttons of `buttons` (a set of eDlgButtonBits) from right to left in the order
// Cancel, OK, No, Yes in a client area `client_width` wide, taking captions and widths from the
// chain, and chooses the focus from `default_result`.
rDlgButtonLayout dlg_button_layout(uint16_t buttons, int32_t client_width, cButton* chain,
                                   int32_t default_result);

// The client size of the box: 0 or less gives 450 x 200.
void dlg_client_size(int32_t width, int32_t height, int32_t& out_width, int32_t& out_height);

// The heading theme and the default icon name of a kind (0 warning, 1 error, 2 information,
// 3 confirmation, any other custom).
TColorTheme dlg_kind_theme(uint8_t kind);
const char* dlg_kind_icon(uint8_t kind);

// The width at which the message text is laid out: the info control's width minus 50, or the
// text panel's when the control is narrower than 51 px; never below 0.
int32_t dlg_text_layout_width(int32_t control_width, int32_t panel_width);

// A path for a box's text: quoted data, so no character of it adds mark-up, with a zero-width
// space after each "/" and each space kept as a space, so that a long path wraps there
// instead of running off the box.
std::string path_markup(std::string_view path);
// Any other outside text for a box's text: quoted data as above, each space kept as a space
// where a long text wraps.
std::string words_markup(std::string_view text);
// A failure's text followed by the reason (the system's, or what a server or connection said)
// on a line of its own, in bold, as words_markup; the text alone when there is no reason.
std::string text_with_reason(std::string_view text, std::string_view reason);

// Texts of the ready-made boxes. The web address goes into the link target and into the
// visible text as quoted data, so no character of it can add mark-up or another target; a
// file is named as text only (links open web and mail addresses).
std::string missing_font_text(std::string_view face);
std::string shell_open_failure_text(std::string_view file_name);
std::string web_open_failure_text(std::string_view address);

// Starts the box's job (threaded). A job that Start refuses is marked JOB_FAILED with a
// run-time error text and the answer is false: the box then closes at once with 1 rather than
// wait for an end that never comes.
bool dlg_start_job(cWorker* job, bool threaded = true);
