/*
 * Maps name kinds and format codes to the radios, captions and filters that show them, and works
 * out output names and the folders where dialogs start. Nothing is kept between calls. The two
 * functions that choose a folder ask the disk whether their first choice exists and otherwise fall
 * back to "Captured/".
 */
#include "composer/panels/com_output_panel.h"

#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

const char* const cnOutputFormatCaptions[cnOutputFormatRadios] = {"JPEG", "PNG", "BMP", "JNG"};

namespace {

// Indexed by radio, so the order must match cnOutputFormatCaptions and the cases of
// output_format_radio: radio 3 is captioned "JNG", sets OUTPUT_JNG, and that code shows radio 3
// again.
constexpr uint8_t cnRadioFormats[cnOutputFormatRadios] = {OUTPUT_JPG, OUTPUT_PNG, OUTPUT_BMP, OUTPUT_JNG};

std::string captured_in(std::string_view documents) {
  return path_add_slash(documents.empty() ? documents_folder() : std::string(documents)) + "Captured/";
}

// The slash stays: "/a/b.png" gives "/a/". A bare "b.png" gives an empty string, which
// output_auto_start_folder takes as no folder.
std::string name_folder(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

}  // namespace

int32_t output_kind_radio(uint8_t kind) {
  return kind == FILE_NAME_INCR ? 0 : kind == FILE_NAME_DIRECT ? 1 : 2;
}

const char* output_folder_caption(uint8_t kind) {
  switch (kind) {
    case FILE_NAME_INCR: return "Configure";
    case FILE_NAME_DIRECT: return "Browse File";
    default: return "Browse Path";
  }
}

int32_t output_format_radio(uint8_t format) {
  switch (format) {
    case OUTPUT_JPG: return 0;
    case OUTPUT_PNG: return 1;
    case OUTPUT_JNG: return 3;
    default: return 2;
  }
}

uint8_t output_radio_format(int32_t radio) {
  // An index outside 0 ... 3, such as -1, gives JNG instead of reading past the table.
  return radio >= 0 && radio < cnOutputFormatRadios ? cnRadioFormats[radio] : uint8_t(OUTPUT_JNG);
}

std::string output_format_filter(uint8_t format) {
  switch (format) {
    case OUTPUT_JPG: return "JPEG File Interchange Format (JPEG, JPG)|*.jpg";
    case OUTPUT_PNG: return "Portable Network Graphics (PNG)|*.png";
    case OUTPUT_BMP: return "Windows Bitmap (BMP)|*.bmp";
    default: return "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng";
  }
}

rFileQuestion output_direct_question(uint8_t format, std::string_view path_save, std::string_view documents) {
  rFileQuestion question;
  question.save = true;
  question.title = "Save Output Image As ...";
  question.filter = output_format_filter(format);
  // path_save is passed on as it was given; the fallback is not tested for existence.
  question.folder = !path_save.empty() && dir_exists(path_save) ? std::string(path_save) : captured_in(documents);
  return question;
}

std::string output_name_with_format(std::string_view name, uint8_t format) {
  if (name.empty()) return {};
  std::string answer(name.substr(0, name.size() - string_extension(name).size()));
  // With no file part left, as for "/a/", the name becomes "/a/screenshot" before the extension is
  // added.
  if (answer.empty() || answer.back() == '/') answer += "screenshot";
  return answer + written_format_extension(format);
}

std::string output_auto_start_folder(std::string_view name, std::string_view documents) {
  const std::string folder = name_folder(name);
  return !folder.empty() && dir_exists(folder) ? folder : captured_in(documents);
}
