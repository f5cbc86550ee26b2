/*
 * Works out captions, the mode after Escape and a panel's width from the arguments alone. The
 * fitted caption starts as the full one and loses leading folders until the caller's measure
 * accepts it.
 */
#include "composer/commands/com_compose_rules.h"

#include "composer/canvas/com_canvas_modes.h"

rFileNameCaption file_name_caption(std::string_view file_name, bool modified) {
  return file_name_caption(file_name, modified, "New Composition");
}

std::string file_name_caption_fit(std::string_view file_name, bool modified, int32_t width,
                                  const std::function<int32_t(std::string_view text)>& measure) {
  std::string caption = file_name_caption(file_name, modified).caption;
  if (file_name.empty() || measure(caption) <= width) return caption;
  const std::string head = modified ? "[ *..." : "[ ...", tail = " ]";
  // Folders go one by one from the start; the name after the last "/" always stays.
  const size_t last = file_name.rfind('/');
  if (last == std::string_view::npos) return caption;
  // The search starts at 1 to pass over a leading slash: "/a/b/c.png" is tried as ".../b/c.png",
  // then as ".../c.png", each cut keeping its slash.
  for (size_t cut = file_name.find('/', 1); cut != std::string_view::npos && cut <= last;
       cut = file_name.find('/', cut + 1)) {
    caption = head + std::string(file_name.substr(cut)) + tail;
    if (measure(caption) <= width) return caption;
  }
  // Reached with the shortest form still too wide, or with the whole caption when the path's only
  // slash is its first character.
  return caption;
}

int32_t escape_next_mode(int32_t mode, bool output_view) {
  if (output_view) return mode == CM_PAN ? CM_ZOOM : CM_PAN;
  return mode == CM_EDIT ? CM_PAN : CM_EDIT;
}

int32_t selector_width(const std::vector<rSelectorPanel>& panels, size_t index) {
  if (index >= panels.size() || panels[index].visible) return -1;
  int32_t width = -1;
  // There is no break on a match, so the later panel wins: other visible panels of this dock with
  // widths 200, 0 and 260 give 260.
  for (size_t i = 0; i < panels.size(); ++i) {
    const rSelectorPanel& other = panels[i];
    if (i == index || !other.visible || other.dock != panels[index].dock || other.width <= 0) continue;
    width = other.width;
  }
  return width;
}

