#include "capture/settings/com_capture_config.h"

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"

std::string capture_config_seed_text(bool start_ww, bool only_current_user) {
  std::string text = "~\\config@capture_commons\\\r\n\r\n";
  text += std::string("  ~<start_ww = ") + (start_ww ? "true" : "false") + ">\r\n";
  text += std::string("  ~<OnlyCurr = ") + (only_current_user ? "true" : "false") + ">\r\n";
  text += "\r\n~\\\\\r\n";
  return text;
}

bool save_capture_config_seed(std::string_view folder, bool start_ww, bool only_current_user) {
  if (folder.empty()) return false;
  return file_write_whole(path_add_slash(folder) + std::string(cnCaptureConfigName),
                          capture_config_seed_text(start_ww, only_current_user));
}
