/*
 * Turns folder settings, chosen file names and gradient documents into what the gradient dialogs
 * and the library need. The folder functions try a setting first and fall back step by step to a
 * folder built from the data folder. Documents are read into a fresh record, which then replaces
 * the working gradient, gives it its colours, or is drawn as a thumbnail and discarded. Nothing is
 * kept between calls: the settings and the working record belong to the caller and are changed
 * through references.
 */
#include "tools/gradients/com_gradient_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "elements/model/com_gradient.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/system/zef_platform_file_name.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_layout.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace {

// The message of a failed save or load: the text, a line break and the name in blue.
std::string gradient_failure_text(std::string_view text, std::string_view file_name) {
  std::string message(text);
  message += " ~)~<ct=Blue>\"";
  message += file_name;
  message += "\"~> ...";
  return message;
}

}  // namespace

std::string gradient_with_slash(std::string_view folder) {
  std::string text(folder);
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

std::string gradient_default_folder(std::string_view data_folder) {
  const std::string folder = gradient_with_slash(data_folder) + "Gradients/";
  // The result of dir_create is not looked at, so the returned path may name a folder that does
  // not exist; gradient_library_folders therefore tests again before it answers true.
  if (!dir_exists(folder)) dir_create(folder, 0);
  return folder;
}

std::string gradient_start_folder(std::string_view path_grad, std::string_view data_folder) {
  if (!path_grad.empty() && dir_exists(path_grad)) return gradient_with_slash(path_grad);
  return gradient_default_folder(data_folder);
}

std::string gradient_image_start_folder(std::string_view path_imgs, std::string_view bmpfn,
                                        std::string_view data_folder) {
  if (!path_imgs.empty() && dir_exists(path_imgs)) return gradient_with_slash(path_imgs);
  if (!bmpfn.empty()) {
    const cFileName image(bmpfn);
    if (!image.FullPath().empty() && dir_exists(image.FullPath())) return gradient_with_slash(image.FullPath());
  }
  return gradient_with_slash(data_folder) + "Images/";
}

bool gradient_remember_folder(std::string& path_grad, std::string_view chosen_file) {
  const cFileName name(chosen_file);
  const std::string& folder = name.FullPath();
  if (folder.empty() || folder == path_grad) return false;
  path_grad = folder;
  return true;
}

std::string gradient_file_name(std::string_view chosen_file) {
  cFileName name(chosen_file);
  if (!name.SetExtension(cnGradientExtension)) return std::string(chosen_file);
  return name.FullName();
}

std::string gradient_proposed_name(std::string_view folder) {
  const std::string base = gradient_with_slash(folder);
  for (int32_t n = 1; n <= 99999; ++n) {
    char name[16];
    // Eight letters, five digits and the final zero take 14 of the 16 bytes; n = 7 gives
    // "Gradient00007". The extension is used only for the lookup, so the caller appends it to the
    // result.
    std::snprintf(name, sizeof name, "Gradient%05d", int(n));
    // Any case: the library lists ".gradient" files as its own too.
    tDirScan scan = dir_scan_first(base + name + std::string(cnGradientExtension));
    const bool taken = scan != nullptr;
    if (scan) dir_scan_close(scan);
    if (!taken) return name;
  }
  return {};
}

bool gradient_library_folders(std::string& path_grad, std::string& path_glib, std::string_view data_folder) {
  // The gradient folder is settled first because the library folder may fall back to it.
  if (path_grad.empty() || !dir_exists(path_grad)) path_grad = gradient_default_folder(data_folder);
  if (path_glib.empty() || !dir_exists(path_glib)) path_glib = path_grad;
  return !path_glib.empty() && dir_exists(path_glib);
}

bool gradient_folder_differs(std::string_view chosen, std::string_view current) {
  struct stat a {}, b {};
  // One failed lookup is enough to fall back to text, where "a/b" and "a/b/" still count as the
  // same folder.
  if (::stat(std::string(chosen).c_str(), &a) != 0 || ::stat(std::string(current).c_str(), &b) != 0)
    return gradient_with_slash(chosen) != gradient_with_slash(current);
  // Inode numbers are unique only within one device, so both must match.
  return a.st_dev != b.st_dev || a.st_ino != b.st_ino;
}

bool gradient_load_file(std::string_view file_name, std::unique_ptr<rGradient>& working, bool just_colors) {
  std::unique_ptr<rGradient> loaded = rGradient::Create();
  if (!loaded || !gradient_document_read(file_name, loaded.get())) return false;
  // Without a working record there is nothing to keep, so the whole loaded one is taken even when
  // just_colors is set.
  if (!working) {
    working = std::move(loaded);
    return true;
  }
  if (just_colors) {
    working->DropRenderer();
    working->stops = std::move(loaded->stops);
    working->c1 = loaded->c1;
    working->c2 = loaded->c2;
  } else {
    working = std::move(loaded);
  }
  return true;
}

std::string gradient_cant_save_text(std::string_view file_name) {
  return gradient_failure_text("Failed to save Quellon Gradient", file_name);
}

std::string gradient_cant_load_text(std::string_view file_name) {
  return gradient_failure_text("Failed to load Quellon Gradient", file_name);
}

int32_t gradient_thumb_size(uint8_t kind, int32_t custom) { return thumb_class_size(kind, custom); }

bool gradient_thumb_paint(const std::string& file_name, cRendererSurface& rs, int32_t size) {
  std::unique_ptr<rGradient> g = rGradient::Create();
  if (!g || !gradient_document_read(file_name, g.get()) || !g->RendererGradient()) return false;
  // The same square of 2500 units the editor's preview fills, so a thumbnail looks like it.
  rAffineMatrix world = affine_identity();
  matrix_viewport(world, ASPECT_XMIN_YMID, 0, 0, 2500, 2500, 0, 0, size, size);
  rs.SetWorldMatrix(world, true);
  rs.NoPen();
  g->SetFill(rs);
  // Read before Unset, so that the result does not depend on what Unset does to the flag; Unset
  // and the matrix reset run even when no fill was set.
  const bool filled = g->fill_set;
  if (filled) rs.RectangleXYWH(nullptr, 0, 0, 2500, 2500);
  g->Unset(rs);
  rs.ResetWorldMatrix(true);
  return filled;
}

// Has to be called before the deletion, while the current item still has its neighbours; the name
// is returned as a copy, so it outlives the item. With items A, B, C and C current, the answer is
// B.
std::string gradient_library_neighbour(const cThumbBrowser& browser) {
  const rThumbItem* current = browser.Current();
  if (!current) return {};
  const rThumbItem* next = browser.NextOfCurrent();
  if (!next) next = browser.PriorOfCurrent();
  return next ? next->file_name : std::string();
}
