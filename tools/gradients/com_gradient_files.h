// What the gradient editor does with files, without its window: the folders it starts in
// and remembers, the name it proposes for a save, loading a document whole or only its
// colours, its messages, the library's folders, thumbnail sizes and thumbnails, and the
// item that stays current after a deletion.
//
//   std::string folder = gradient_start_folder(settings.path_grad, data_folder());
//   std::string name = folder + gradient_proposed_name(folder) + ".Gradient";
//   ... the user picks file ...
//   gradient_remember_folder(settings.path_grad, file);
//   if (!gradient_document_write(gradient_file_name(file), working)) show(gradient_cant_save_text(file));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cRendererSurface;
class cThumbBrowser;
struct rGradient;

inline constexpr std::string_view cnGradientExtension = ".Gradient";
inline constexpr std::string_view cnGradientMask = "*.Gradient";
inline constexpr std::string_view cnGradientCantSave = "Can't Save";
inline constexpr std::string_view cnGradientCantLoad = "Can't Load";

// ---- folders ----

// The folder with a final "/" (an empty text stays empty).
std::string gradient_with_slash(std::string_view folder);
// "Gradients/" in the data folder, made when missing (a failure leaves it to the dialogs).
std::string gradient_default_folder(std::string_view data_folder);
// Where the file dialogs start: the gradient folder setting when it is an existing folder,
// else the default folder.
std::string gradient_start_folder(std::string_view path_grad, std::string_view data_folder);
// Where the BITMAP image chooser starts: the images folder setting when it is an existing
// folder, else the folder of the current image file when that exists, else "Images/" in the
// data folder.
std::string gradient_image_start_folder(std::string_view path_imgs, std::string_view bmpfn,
                                        std::string_view data_folder);
// After a dialog's OK: the setting becomes the chosen file's folder when the text differs;
// true when it changed.
bool gradient_remember_folder(std::string& path_grad, std::string_view chosen_file);
// The chosen name with its extension forced to ".Gradient".
std::string gradient_file_name(std::string_view chosen_file);
// "Gradient" and five digits: the smallest number from 1 for which the folder holds no such
// ".Gradient" file (any case); empty when all 99999 are taken.
std::string gradient_proposed_name(std::string_view folder);
// The library's folders when it is set up: an empty or missing gradient folder becomes the
// default folder, a missing library folder the gradient folder. True when the library
// folder then exists.
bool gradient_library_folders(std::string& path_grad, std::string& path_glib, std::string_view data_folder);
// Whether a folder the user chose is another than the library folder: by file identity, so
// that two spellings of one folder (a link, a "..", a trailing "/") are the same, and two
// folders whose names differ only in case are not. Names that cannot be looked at compare
// as text.
bool gradient_folder_differs(std::string_view chosen, std::string_view current);

// ---- loading ----

// Reads the document into a new default record and hands it over: with just_colors only
// its stops, c1 and c2 go into working (the renderer gradient dropped, every other value
// kept); otherwise working becomes the loaded record. False, working unchanged, when the
// document cannot be read; a document without gradient loads the defaults.
bool gradient_load_file(std::string_view file_name, std::unique_ptr<rGradient>& working, bool just_colors);

// ---- messages (the message box's mark-up: a line break and the file name in blue) ----

std::string gradient_cant_save_text(std::string_view file_name);
std::string gradient_cant_load_text(std::string_view file_name);

// ---- the library's browser ----

// Thumbnail kinds of the setting thkn_grad.
enum eGradientThumbKind : uint8_t {
  GRADIENT_THUMB_SMALL = 0,
  GRADIENT_THUMB_MEDIUM = 1,
  GRADIENT_THUMB_LARGE = 2,
  GRADIENT_THUMB_CUSTOM = 3,
};
// 64, 110, 160, or the custom size held to 16..160 (any other kind counts as custom).
int32_t gradient_thumb_size(uint8_t kind, int32_t custom);
// The thumbnail of a gradient document: the gradient filling the size x size square; false
// when the file gives no gradient to draw.
bool gradient_thumb_paint(const std::string& file_name, cRendererSurface& rs, int32_t size);
// The file to make current after the current item is deleted: the one after it, or before
// it when it is the last; empty without a current item or another one.
std::string gradient_library_neighbour(const cThumbBrowser& browser);
