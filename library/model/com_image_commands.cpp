/*
 * Carries out the decisions behind the editors' image and skin commands, leaving the dialogs and
 * windows to the caller. A skin passes from the asked file name through skin_load into the skin
 * list and the settings' list, and skin_list_restore later reloads the skins from that second
 * list. Saving takes its format and extension from one filter index, and the box builders wrap the
 * texts made here.
 */
#include "library/model/com_image_commands.h"

#include <filesystem>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_skin_file.h"
#include "framework/core/zef_base_translate.h"
#include "library/model/com_file_question.h"
#include "online/send/com_send_frame.h"
#include "platform/zef_platform_process.h"

bool gRenderingShown = false;

// Index and value part ways after the gap: value 4 is index 3, value 6 is index 4, and value 5
// gives -1.
int32_t canvas_menu_index(uint8_t value) {
  for (int32_t i = 0; i < cnCanvasMenuCount; ++i)
    if (cnCanvasMenu[i].value == value) return i;
  return -1;
}

rSkinLoad skin_load(cSkinList& skins, cSkinFiles& files, std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // "/s/Dark.v2.skn" gives "Dark.v2"; a leading dot is kept, so the name never becomes empty
  // through this cut.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  rSkinLoad load;
  rSkin skin;
  const bool read = skin_file_load(path, skin);
  load.current = read ? skins.Add(skin) : -1;
  if (load.current >= 0) {
    load.added = true;
    // The settings' list is keyed by the file's name, which can differ from the name inside the
    // skin.
    if (!files.FindByName(name)) {
      if (rSkinFile* item = files.Add()) *item = {.name = std::string(name), .srcf = std::string(path), .loaded = true};
    }
    return load;
  }
  load.current = skins.Find(name);
  // skin.name is consulted only after a successful read, since otherwise nothing was loaded into
  // it.
  if (load.current < 0 && read) load.current = skins.Find(skin.name);
  return load;
}

rSkinLoad skin_load_chosen(std::string& path_skin, cSkinFiles& files, const std::string& default_folder,
                           const std::function<std::string(const rFileQuestion&)>& ask) {
  std::error_code error;
  // The error_code overload reports a folder that cannot be examined as false instead of throwing.
  const bool remembered = !path_skin.empty() && std::filesystem::is_directory(path_skin, error);
  const std::string file =
      ask ? ask({.title = cnLoadSkinTitle, .filter = cnLoadSkinFilter, .folder = remembered ? path_skin : default_folder})
          : std::string();
  if (file.empty()) return {};
  // Set before the load, so the next dialog starts here even when this file adds no skin.
  path_skin = std::filesystem::path(file).parent_path().string() + "/";
  return skin_load(skin_list(), files, file);
}

int32_t skin_list_restore(cSkinList& skins, const cSkinFiles& files, std::string_view current) {
  for (rSkinFile* item = files.FirstRecord(); item; item = files.NextRecord(item)) {
    rSkin skin;
    // An entry that fails to read or that Add refuses stays listed, marked as not loaded.
    item->loaded = skin_file_load(item->srcf, skin) && skins.Add(skin) >= 0;
  }
  return skins.Find(current);
}

// The cases follow the order of the pairs in cnSaveImageFilter, counted from 1, so both must
// change together.
rSaveImageFormat save_image_format(int32_t filter_index) {
  switch (filter_index) {
    case 2: return {OUTPUT_JPG, ".jpg"};
    case 3: return {OUTPUT_JNG, ".jng"};
    case 4: return {OUTPUT_BMP, ".bmp"};
    default: return {OUTPUT_PNG, ".png"};
  }
}

std::string save_image_name(std::string_view file, int32_t filter_index) {
  const size_t slash = file.rfind('/');
  const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  // In "/a.b/pic" the dot at 2 lies before base 5, so filter 2 gives "/a.b/pic.jpg".
  const size_t dot = file.rfind('.');
  // A dot in a folder name, or the leading dot of a hidden name, starts no extension.
  const size_t end = dot != std::string_view::npos && dot > base ? dot : file.size();
  return std::string(file.substr(0, end)) + save_image_format(filter_index).extension;
}

std::string image_load_failure_text(std::string_view file) {
  return ui_text("Failed to load image ~)~<ct=Blue>") + "\"" + send_markup_literal(file) + "\"~> ...";
}

std::string save_failure_text(std::string_view file, int32_t system_error) {
  const std::string text = ui_text("Failed to save Image As ~)~<ct=Blue>") + "\"" + path_markup(file) + "\"~>";
  // A zero error means no reason is known, and the text then just ends in dots.
  return system_error ? text_with_reason(text, system_error_text(system_error)) : text + " ...";
}

std::string save_show_question_text(std::string_view file) {
  // Breakable after each slash, as in the failure box: a long path is not cut at the right.
  return ui_text("Image was saved As ~)~<ct=Blue>") + "\"" + path_markup(file) + "\"~>~(p) " +
         ui_text("~<ct=green>Do you want to show it now with system associated image viewer ?~> ");
}

rMessageBoxOptions save_failure_box(std::string_view file, int32_t system_error, QWidget* owner) {
  return {.kind = 1,
          .title = "Can't Save",
          .text = save_failure_text(file, system_error),
          .buttons = DLG_BIT_OK,
          .width = 400,
          .height = 200,
          .owner_form = owner,
          .position = PLACE_CENTER};
}

rMessageBoxOptions save_show_question_box(std::string_view file, QWidget* owner) {
  return {.kind = 3,
          .title = "Show Image ?",
          .text = save_show_question_text(file),
          .buttons = DLG_BIT_YES | DLG_BIT_NO,
          .width = 380,
          .height = 240,
          .owner_form = owner,
          .position = PLACE_CENTER,
          .default_result = DLG_RESULT_YES};
}

bool rendering_indicator_changed(int32_t busy, bool& shown) {
  const bool rendering = busy > 0;
  // Only crossing zero counts: busy going from 1 to 3 changes nothing, from 1 to 0 does.
  if (rendering == shown) return false;
  shown = rendering;
  return true;
}
