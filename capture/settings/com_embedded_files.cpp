/*
 * Looks up files built into the program by name and registers them as resources. The generated
 * tables of names, data and sizes run in parallel: a binary search finds the position in the
 * names, and that position selects the bytes and their length. Registration walks a list of names,
 * looks each one up and hands the result on, counting the successes. A smaller table ties the
 * embedded tool files to the tool codes they stand for.
 */
#include "capture/settings/com_embedded_files.h"

#include <algorithm>
#include <cstring>

#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_lists.h"

// Written by zef_embed_files from resources/embedded/, sorted by name.
extern const int32_t cnEmbeddedFileCount;
// The lookup depends on this being sorted by plain byte order, the order std::string_view compares
// in. So "..\\menu_reset.png" comes before "..\\menu_reset2.png", since "." is a lower byte than
// "2", and "..\\menu_reset_sel.png" follows both. The "..\\" prefix is part of the name.
extern const char* const cnEmbeddedFileNames[];
// Entry i belongs to name i, here and in the sizes, so the three tables must keep the same order
// and length.
extern const unsigned char* const cnEmbeddedFileData[];
// The length has to be kept apart, since image data can hold zero bytes and so has no end mark of
// its own.
extern const int64_t cnEmbeddedFileSizes[];

// Message boxes, headings, buttons, commands, editing, sharing, menus, tools, shapes,
// colours, more editing, capture kinds, downloads, the help centre's refresh and item kinds,
// the window icon, the built-in tools and the logos: the order every earlier version
// registered them in, the help centre's icons added after the downloads'.
const char* const cnEmbeddedNames[cnEmbeddedNameCount] = {
    "..\\dlg_confirmation.png", "..\\dlg_custom.png", "..\\dlg_error.png", "..\\dlg_information.png",
    "..\\dlg_warning.png",
    "..\\head_color.png", "..\\head_info.png", "..\\head_print.png", "..\\head_shot.png",
    "..\\btn_oncapt.png", "..\\btn_toolsedit.png", "..\\btn_help.png",
    "..\\com_save.png", "..\\com_gradient.png", "..\\com_redo.png", "..\\com_undo.png",
    "..\\edit_del.png", "..\\edit_folder.png", "..\\edit_open.png", "..\\edit_opendir.png",
    "..\\edit_size.png", "..\\edit_tree.png", "..\\edit_rename.png", "..\\edit_reload.png",
    "..\\edit_add.png", "..\\edit_selects.png", "..\\edit_reset.png", "..\\edit_new.png",
    "..\\social_email.png", "..\\social_evernote.png", "..\\social_facebook.png", "..\\social_flickr.png",
    "..\\social_ftp.png", "..\\social_picasa.png", "..\\social_twitter.png",
    "..\\menu_about.png", "..\\menu_checked.png", "..\\menu_clearall1.png", "..\\menu_exit2.png",
    "..\\menu_help2.png", "..\\menu_hotkeys.png", "..\\menu_licence.png", "..\\menu_save1.png",
    "..\\menu_open1.png", "..\\menu_default1.png", "..\\menu_winlogo.png", "..\\menu_reset.png",
    "..\\menu_reset2.png", "..\\menu_reset_sel.png", "..\\menu_objbott2.png", "..\\menu_objdn2.png",
    "..\\menu_objtop2.png", "..\\menu_objup2.png", "..\\menu_copy1.png", "..\\menu_paste1.png",
    "..\\menu_picker1.png", "..\\menu_clip.png", "..\\menu_ftp.png", "..\\menu_info.png",
    "..\\menu_mail.png", "..\\menu_view.png", "..\\menu_button.png", "..\\menu_clear.png",
    "..\\menu_color.png", "..\\menu_snedit1.png",
    "..\\tool_aa.png", "..\\tool_arrow.png", "..\\tool_pan.png", "..\\tool_zoom.png", "..\\tool_image.png",
    "..\\tool_anno.png", "..\\tool_text.png", "..\\tool_line.png", "..\\tool_shape.png",
    "..\\tool_folder.png", "..\\tool_magn.png", "..\\tool_ellipse.png", "..\\tool_rectangle.png",
    "..\\tool_set_pen.png", "..\\tool_set_fill.png", "..\\tool_set_shadow.png", "..\\tool_set_text.png",
    "..\\tool_set_shape.png", "..\\tool_set_annot.png", "..\\tool_set_line.png", "..\\tool_set_magn.png",
    "..\\tool_predef.png", "..\\tool_profile.png", "..\\tool_plus.png", "..\\tool_minus.png",
    "..\\tool_download.png", "..\\tool_open.png", "..\\tool_preview.png",
    "..\\shape_rect.png", "..\\shape_rrect.png", "..\\shape_circle.png", "..\\shape_ellipse.png",
    "..\\shape_polygon.png", "..\\shape_star.png", "..\\shape_rect_red.png", "..\\shape_rrect_red.png",
    "..\\shape_circle_red.png", "..\\shape_ellipse_red.png", "..\\shape_polygon_red.png",
    "..\\shape_star_red.png",
    "..\\color_border.png", "..\\color_fill.png", "..\\color_text.png", "..\\color_shadow.png",
    "..\\edit_lock.png", "..\\edit_unlock.png", "..\\edit_crop.png", "..\\edit_shadow.png",
    "..\\edit_persp.png", "..\\edit_transf.png",
    "..\\capt_dall.png", "..\\capt_dcurr.png", "..\\capt_object.png", "..\\capt_transp.png",
    "..\\capt_window.png",
    "..\\down_alladd.png", "..\\down_alldel.png", "..\\down_hdd.png", "..\\down_tabadd.png",
    "..\\down_tabdel.png",
    "..\\help_refresh.png", "..\\help_refresh_new.png", "..\\help_kind_none.png", "..\\help_kind_chm.png",
    "..\\help_kind_jpeg.png", "..\\help_kind_png.png", "..\\help_kind_screenshot.png", "..\\help_kind_http.png",
    "..\\help_kind_pdf.png", "..\\help_kind_webvideo.png", "..\\help_kind_faq.png", "..\\help_kind_exe.png",
    "..\\help_kind_zip.png",
    "..\\window_256.png",
    "..\\embed_line1.tool", "..\\embed_ellipse1.tool", "..\\embed_rect1.tool", "..\\embed_shape1.tool",
    "..\\embed_text1.tool", "..\\embed_callout1.tool", "..\\embed_magn1.tool",
    "..\\logo-pictavon.svg", "..\\tq_color.svg",
};

// The first five rows share TOOL_TYPE and are told apart by the third value; the callout and the
// magnifier are known by their tool code alone and carry 0. Each name here also stands in
// cnEmbeddedNames, which is what gets its bytes registered, so a renamed tool file has to change
// in both lists.
const rEmbeddedTool cnEmbeddedTools[cnEmbeddedToolCount] = {
    {"..\\embed_line1.tool", TOOL_TYPE, TYPE_TOOL_LINE},
    {"..\\embed_ellipse1.tool", TOOL_TYPE, TYPE_TOOL_ELLIPSE},
    {"..\\embed_rect1.tool", TOOL_TYPE, TYPE_TOOL_RECTANGLE},
    {"..\\embed_shape1.tool", TOOL_TYPE, TYPE_TOOL_SHAPE},
    {"..\\embed_text1.tool", TOOL_TYPE, TYPE_TOOL_TEXT},
    {"..\\embed_callout1.tool", TOOL_TEXT, 0},
    {"..\\embed_magn1.tool", TOOL_MAGNIFIER, 0},
};

// The match is exact, letter case and prefix included. On success data points into the program's
// own tables, so nothing is allocated and the caller must not free it. On false both outputs keep
// the values they had.
bool embedded_file_data(std::string_view name, const void*& data, int64_t& size) {
  const char* const* first = cnEmbeddedFileNames;
  const char* const* last = cnEmbeddedFileNames + cnEmbeddedFileCount;
  // Gives the first name not below the one asked for, which need not be equal. Among "a" and "c",
  // a search for "b" lands on "c" and a search for "d" on the end.
  const char* const* found = std::lower_bound(
      first, last, name, [](const char* item, std::string_view key) { return std::string_view(item) < key; });
  // The end is tested first, because there is no entry to read there; the comparison then turns
  // away a mere neighbour.
  if (found == last || std::string_view(*found) != name) return false;
  const auto index = found - first;
  data = cnEmbeddedFileData[index];
  size = cnEmbeddedFileSizes[index];
  return true;
}

// The array converts to a span with its length, so the whole list is walked without a count passed
// by hand. A result below cnEmbeddedNameCount means that some names were not found or not
// accepted.
int32_t embedded_files_register() { return embedded_names_register(cnEmbeddedNames); }

// A failed name doesn't stop the walk; the rest are still tried. Three names with one absent from
// the tables give at most 2, and an empty list gives 0. The result tells how many failed, not
// which.
int32_t embedded_names_register(std::span<const char* const> names) {
  int32_t registered = 0;
  for (const char* name : names) {
    const void* data = nullptr;
    int64_t size = 0;
    // The order matters: resource_add runs only after the lookup has filled data and size, so a
    // name that isn't found never reaches it with a null pointer.
    if (embedded_file_data(name, data, size) && resource_add(name, data, size)) ++registered;
  }
  return registered;
}
