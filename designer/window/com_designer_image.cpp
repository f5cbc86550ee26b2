/*
 * Turns the open design, or its thumbnail box alone, into a picture file. design_image_save drives
 * the steps in a fixed order: the crop first, since the dialog's title depends on it, then the
 * dialog, and only then the drawing, because the filter chosen there decides the background. That
 * same filter index also settles the file's extension and the format written.
 */
#include "designer/window/com_designer_image.h"

#include <cmath>
#include <filesystem>

#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons.h"
#include "designer/model/com_app_commons.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"
#include "library/model/com_file_question.h"
#include "library/model/com_image_commands.h"

namespace {

// The formats written with an alpha channel start transparent; the others on white.
bool keeps_transparency(int32_t filter_index) {
  const uint8_t format = save_image_format(filter_index).output_format;
  return format == OUTPUT_PNG || format == OUTPUT_JNG;
}

}  // namespace

rToolPictureCrop designer_image_crop(rSkinSingleRoot& root, const rDrawEntry* focused) {
  if (!focused || focused->kind != DK_OBJECT || focused->role != ROLE_THUMBBOX || !focused->Element()) return {};
  rObjectArea area;
  rElementRoutines* box = root.ThumbnailBox();
  if (!box || !box->ObjectArea(area)) return {};
  rToolPictureCrop crop;
  // One value that cannot be cut to an int32 gives up the whole crop, so the design is saved
  // entire rather than with a half-filled rectangle.
  if (!cut_to_int32(area.x, crop.x) || !cut_to_int32(area.y, crop.y) || !cut_to_int32(area.dx, crop.w) ||
      !cut_to_int32(area.dy, crop.h))
    return {};
  // In a 400 by 300 document a box of 0, 0, 400, 300 leaves the crop off, while 0, 0, 400, 299
  // turns it on. The sizes are compared after the cut to whole numbers.
  crop.on = crop.x != 0 || crop.y != 0 || double(crop.w) != root.Width() || double(crop.h) != root.Height();
  return crop;
}

tToolBitmap designer_render_image(rSkinSingleRoot& root, uint8_t kind, const rRectD& layout,
                                  const rToolPictureCrop& crop, int32_t filter_index) {
  int32_t width = 0, height = 0;
  // A layout from x 10 to x 650.7 gives a picture 640 pixels wide; a side that does not fit an
  // int32 gives no picture.
  if (!cut_to_int32(layout.x2 - layout.x1, width) || !cut_to_int32(layout.y2 - layout.y1, height)) return {};
  return tool_picture(root, {.width = width,
                             .height = height,
                             .background = keeps_transparency(filter_index) ? 0u : 0xFFFFFFFFu,
                             .kind = kind,
                             .take_lock = true,
                             .crop = crop});
}

bool design_image_save(const rDesignImageSave& save) {
  if (!save.root || !save.ask) return false;
  const std::string last = save.last_folder ? *save.last_folder : std::string();
  std::error_code error;
  // The error_code form of is_directory does not throw for a folder that is gone; it answers false
  // and the default folder is used.
  const bool remembered = !last.empty() && std::filesystem::is_directory(last, error);
  int32_t filter = 1;
  const rToolPictureCrop crop = designer_image_crop(*save.root, save.focused);
  const std::string chosen = save.ask({.save = true,
                                       .title = crop.on ? cnDesignImageTitle : cnDesignSceneImageTitle,
                                       .filter = cnSaveImageFilter,
                                       .folder = remembered ? last : designer_folder(DESIGNER_FOLDER_DOCUMENT_IMAGES),
                                       .chosen_filter = &filter});
  if (chosen.empty()) return false;
  const std::string file = save_image_name(chosen, filter);
  // The slash is added before the comparison because the stored folder carries one too:
  // "/home/a/pic.png" is remembered as "/home/a/". This happens before the write, so a failed save
  // still moves the remembered folder.
  const std::string folder = std::filesystem::path(file).parent_path().string() + "/";
  if (save.last_folder && folder != *save.last_folder) *save.last_folder = folder;

  bool written = false;
  int32_t save_error = 0;
  {
    // The inner block ends the wait window before either message box below opens, and frees the
    // bitmap with it.
    const std::unique_ptr<TFormWait> wait = wait_window_show(
        crop.on ? "    Saving Thumbnail Box Image ... " : "    Saving Scene As an Image ... ", save.owner);
    tToolBitmap image = designer_render_image(*save.root, save.root->list_id, save.layout, crop, filter);
    // Without an image the write is skipped and save_error stays 0, which is then what the failure
    // box is given.
    written = image && write_image_file(image.get(), file, save_image_format(filter).output_format, {}, &save_error);
  }
  if (!written) {
    message_box(save_failure_box(file, save_error, save.owner));
    return false;
  }
  const int32_t answer = message_box(save_show_question_box(file, save.owner));
  // Offered as the document it is: the desktop opens it with its viewer.
  if (answer == DLG_RESULT_YES && !link_open(file, file))
    show_shell_open_failure(nullptr, file, save.owner, PLACE_CENTER);
  return true;
}
