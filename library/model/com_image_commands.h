// The rules behind the editors' small image commands and status-bar menus (the composer's
// and the tools designer's), without a window: the canvas menu's items, the formats of
// "Save Image As ...", the texts of their message boxes, and when the "Rendering" indicator
// changes.
//
//   int32_t item = canvas_menu_index(commons.scn_canv);          // -1: no item is checked
//   std::string name = save_image_name(chosen, filter_index);    // "a.png" under JNG: "a.jng"
//   write_image_file(bitmap, name, save_image_format(filter_index).output_format);
//   if (rendering_indicator_changed(gRenderingBusy.load(), gRenderingShown)) ...
//
// Pure routines, UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;
class cSkinFiles;
class cSkinList;
struct rFileQuestion;
struct rMessageBoxOptions;

// ---- the "Canvas" menu of the status bar ----

struct rCanvasMenuItem {
  const char* item;     // the menu item's object name
  const char* caption;
  uint8_t value;        // scn_canv (eCanvasPattern)
};
// In menu order; value 5 has no item.
inline constexpr rCanvasMenuItem cnCanvasMenu[] = {
    {"CanvChecker1", "Checkerboard", 1}, {"CanvPattern1", "Pattern", 2}, {"CanvSolid1", "Solid", 3},
    {"CanvGradient1", "Gradient", 4},    {"CanvNotepad", "Notepad", 6},  {"CanvTechnic", "Technic", 7},
    {"CanvTicTac", "Tic Tac Toe", 8},
};
inline constexpr int32_t cnCanvasMenuCount = int32_t(sizeof(cnCanvasMenu) / sizeof(cnCanvasMenu[0]));
// The index in cnCanvasMenu of the item that shows the value; -1 when none does (the menu
// then stays as it is).
int32_t canvas_menu_index(uint8_t value);

// ---- "Load Skin" ----

inline constexpr const char* cnLoadSkinTitle = "Load User Interface Skin";
inline constexpr const char* cnLoadSkinFilter = "SKN - Skin Definition|*.skn";

struct rSkinLoad {
  int32_t current = -1;  // the skin list's index to make current; -1: nothing changes
  bool added = false;    // a new skin: the skin menu rebuilds its items
};
// Loads a chosen skin file into the list. A new skin is added, and its (file name without
// folder and extension, path) recorded in the settings' list unless a skin of that name is
// listed there; a file that is not added (unreadable, or a skin of its name loaded already)
// only makes the loaded skin of its name current, looked up by the file's name and then by
// the name inside it.
rSkinLoad skin_load(cSkinList& skins, cSkinFiles& files, std::string_view path);

// "Load Skin" as a window runs it: asks ask for a ".skn" file, starting in path_skin when that
// is a folder, else in default_folder; a chosen file's folder becomes path_skin (with "/")
// and the file is loaded into skin_list() (skin_load). Nothing chosen: current -1, nothing
// added.
rSkinLoad skin_load_chosen(std::string& path_skin, cSkinFiles& files, const std::string& default_folder,
                           const std::function<std::string(const rFileQuestion&)>& ask);

// Loads every skin file the settings list into the skins (a file that does not read is
// passed over) and answers the index of the skin named current, -1 when none is listed.
int32_t skin_list_restore(cSkinList& skins, const cSkinFiles& files, std::string_view current);

// ---- "Replace Image" and "Save Image As ..." ----

inline constexpr const char* cnReplaceImageTitle = "Replace Image ...";
inline constexpr const char* cnReplaceImageFilter = "JPG, JPEG, PNG, JNG - Image Files|*.jpg;*.jpeg;*.png;*.jng";
inline constexpr const char* cnSaveImageTitle = "Save Selected Image As ...";
inline constexpr const char* cnSaveImageFilter =
    "Portable Network Graphics (PNG)|*.png|JPEG File Interchange Format (JPG)|*.jpg|"
    "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng|Windows Bitmap (BMP)|*.bmp";

struct rSaveImageFormat {
  uint8_t output_format;  // eOutputFormat, as write_image_file takes it (JPEG at quality 95)
  const char* extension;  // with its dot
};
// The format of the save dialog's filter: 1 PNG, 2 JPEG, 3 JNG, 4 BMP; any other index PNG.
rSaveImageFormat save_image_format(int32_t filter_index);
// The chosen name with the extension of its last component replaced by the format's (or
// the format's appended when it has none).
std::string save_image_name(std::string_view file, int32_t filter_index);

// The mark-up of the boxes; the file name shows as written, whatever it holds.
std::string image_load_failure_text(std::string_view file);  // "Can't Load" of "Add Image" and "Replace Image"
// "Can't Save", with the system's reason on a line of its own when there is one.
std::string save_failure_text(std::string_view file, int32_t system_error = 0);
std::string save_show_question_text(std::string_view file);    // "Show Image ?"
// The boxes after an image was saved or failed to be, centred on the owner: "Can't Save"
// (error kind, OK, 400 x 200) with save_failure_text, and "Show Image ?" (Yes and No, Yes
// the default, 380 x 240) with save_show_question_text.
rMessageBoxOptions save_failure_box(std::string_view file, int32_t system_error, QWidget* owner);
rMessageBoxOptions save_show_question_box(std::string_view file, QWidget* owner);

// ---- the "Rendering" indicator ----

inline constexpr const char* cnRenderingCaption = "Rendering";
// The indicator's last shown state: false at start, kept for the whole program.
extern bool gRenderingShown;
// Whether the indicator must change for the render count read now (busy above 0 is
// rendering); when it must, shown takes the new state. A stale count only delays by a tick.
bool rendering_indicator_changed(int32_t busy, bool& shown);
