// The composer window's own rules that need no window: its file-name status, the tool
// Escape switches to, the width a dock panel takes when its selector shows it, and its
// layout file's name. The rules it shares with the tools designer (the key preview's
// routes, the layout file's form) are in library/model/com_window_rules.h.
//
//   rFileNameCaption c = file_name_caption(gCaptureFileName, gCaptureModified);  // "[ *New Composition ]", bold
//   int32_t w = selector_width(panels, 2);                                      // the width to give panel 2
//
// Pure routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/model/com_window_rules.h"

// ---- the file-name status ----

// "[ *" + path + " ]" bold, "[ " + path + " ]", "[ *New Composition ]" bold or
// "[ New Composition ]".
rFileNameCaption file_name_caption(std::string_view file_name, bool modified);
// The caption as it fits width (measure gives a text's width): whole when it fits; else the
// path loses its folders from the start ("[ *.../folder/name.Screenshot ]"), never the "*"
// or the file name, which stay even when they alone are wider.
std::string file_name_caption_fit(std::string_view file_name, bool modified, int32_t width,
                                  const std::function<int32_t(std::string_view text)>& measure);

// ---- the key preview's Escape ----

// Escape without a selection: in the output view pan becomes zoom and any other mode pan;
// outside it edit becomes pan and any other mode edit.
int32_t escape_next_mode(int32_t mode, bool output_view);

// ---- the panel selectors ----

// One panel of a selector group as the rule sees it, in the group's order.
struct rSelectorPanel {
  bool visible = false;
  int32_t dock = 0;    // the dock (area) it sits in
  int32_t width = 0;
};
// The width the panel at index takes when its selector shows it: -1 (keep its own) while
// it is visible; else the width of the last other visible panel of its dock whose width is
// above 0, or -1 when none.
int32_t selector_width(const std::vector<rSelectorPanel>& panels, size_t index);

// ---- the layout file ----

// The layout file's name in the data folder.
inline constexpr const char* cnComposeLayoutFile = "Quellon-Pictavon.ini";
