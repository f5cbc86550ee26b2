/*
 * Fills the globals behind the designer's start page: the list of tiles, direct pointers to single
 * tiles, the background bitmap and three parsed outlines. The prepare step first runs the release
 * step, then registers encodings, digit glyphs and three tables of picture names, and only then
 * builds the page, because the background, the icons and the logo are asked for by names from
 * those tables. The tile pointers come from the list, so both are cleared in one call. The objects
 * are held as raw pointers, and designer_startup_release is where they are freed.
 */
#include "designer/window/com_designer_startup.h"

#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_shell.h"
#include "elements/kinds/com_skins_digits.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/text/zef_encoding_cjk.h"

// Made with new in prepare and deleted in release. The tiles it hands out are not deleted
// separately.
cStartEntries* gDesignerStartEntries = nullptr;
rDesignerStartTiles gDesignerStartTiles{};
// Holds one reference, which is given back with Release and not with delete.
cBitmap* gDesignerStartBackground = nullptr;
std::array<cPath*, 3> gDesignerLogoPaths{};

// The logos, the start page and its tiles, the message boxes, menus, headings, commands,
// canvas tools, editing, the tree's right-click menu and show commands, downloads and the
// last few: the order every window's pictures were always registered in; then the heading
// picture of the "SVG Path" and "Image Crop" dialogs, which they ask for by name too.
const char* const cnDesignerEmbeddedNames[cnDesignerEmbeddedNameCount] = {
    "..\\qln.svg", "..\\tq_color.svg",
    "..\\start_blue.png", "..\\btn_open.png", "..\\btn_help.png", "..\\btn_sndr_text.png", "..\\btn_sndr_magn.png",
    "..\\btn_sndr_shape.png", "..\\btn_sndr_image.png", "..\\btn_sndr_butt.png", "..\\btn_sndr_sticky.png",
    "..\\edit_filter.png",
    "..\\dlg_confirmation.png", "..\\dlg_custom.png", "..\\dlg_error.png", "..\\dlg_information.png",
    "..\\dlg_warning.png",
    "..\\menu_about.png", "..\\menu_licence.png", "..\\menu_clock1.png", "..\\menu_inst_clock1.png",
    "..\\menu_copy1.png", "..\\menu_paste1.png", "..\\menu_picker1.png",
    "..\\head_color.png", "..\\head_info.png", "..\\head_print.png",
    "..\\com_undo.png", "..\\com_redo.png", "..\\com_gradient.png", "..\\com_save.png",
    "..\\tool_arrow.png", "..\\tool_pan.png", "..\\tool_zoom.png",
    "..\\edit_add.png", "..\\edit_del.png", "..\\edit_down.png", "..\\edit_up.png", "..\\edit_modifs.png",
    "..\\edit_tocurves.png", "..\\edit_addlib.png", "..\\edit_folder.png", "..\\edit_rename.png",
    "..\\edit_size.png", "..\\edit_selects.png", "..\\edit_opendir.png", "..\\edit_tree.png",
    "..\\edit_reload.png", "..\\edit_open.png", "..\\menu_applyt.png",
    "..\\rclk_object.png", "..\\rclk_draw.png", "..\\rclk_fill.png", "..\\rclk_insert.png", "..\\rclk_other.png",
    "..\\rclk_pen.png", "..\\rclk_shadow.png", "..\\rclk_text.png",
    "..\\show_all.png", "..\\show_branch.png", "..\\show_section.png", "..\\show_this.png", "..\\show_one.png",
    "..\\down_alladd.png", "..\\down_alldel.png", "..\\down_hdd.png", "..\\down_tabadd.png",
    "..\\down_tabdel.png",
    "..\\menu_help2.png", "..\\tool_preview.png", "..\\comp_img.png",
    "..\\menu_snedit1.png",
};

// The bound is fixed in the header: a surplus name does not compile, while a missing one leaves a
// null pointer at the end of the array. Change the constant together with the list.
const char* const cnDesignerImageListNames[cnDesignerImageListNameCount] = {
    "..\\edit_new.png", "..\\tool_line.png", "..\\tool_ellipse.png", "..\\tool_rectangle.png", "..\\tool_shape.png",
    "..\\tool_text.png", "..\\text_align_left.png", "..\\text_align_center.png", "..\\text_align_right.png",
    "..\\text_apply.png", "..\\text_fit.png",
};

// The 47 kinds and 3 list ids together make the 50 entries the header's constant asks for.
const char* const cnDesignerTreeImageNames[cnDesignerTreeImageNameCount] = {
    "..\\tree_kind_1.png", "..\\tree_kind_2.png", "..\\tree_kind_3.png", "..\\tree_kind_4.png", "..\\tree_kind_5.png",
    "..\\tree_kind_6.png", "..\\tree_kind_7.png", "..\\tree_kind_8.png", "..\\tree_kind_9.png",
    "..\\tree_kind_10.png", "..\\tree_kind_11.png", "..\\tree_kind_12.png", "..\\tree_kind_13.png",
    "..\\tree_kind_14.png", "..\\tree_kind_15.png", "..\\tree_kind_16.png", "..\\tree_kind_17.png",
    "..\\tree_kind_18.png", "..\\tree_kind_19.png", "..\\tree_kind_20.png", "..\\tree_kind_21.png",
    "..\\tree_kind_22.png", "..\\tree_kind_23.png", "..\\tree_kind_24.png", "..\\tree_kind_25.png",
    "..\\tree_kind_26.png", "..\\tree_kind_27.png", "..\\tree_kind_28.png", "..\\tree_kind_29.png",
    "..\\tree_kind_30.png", "..\\tree_kind_31.png", "..\\tree_kind_32.png", "..\\tree_kind_33.png",
    "..\\tree_kind_34.png", "..\\tree_kind_35.png", "..\\tree_kind_36.png", "..\\tree_kind_37.png",
    "..\\tree_kind_38.png", "..\\tree_kind_39.png", "..\\tree_kind_40.png", "..\\tree_kind_41.png",
    "..\\tree_kind_42.png", "..\\tree_kind_43.png", "..\\tree_kind_44.png", "..\\tree_kind_45.png",
    "..\\tree_kind_46.png", "..\\tree_kind_47.png", "..\\tree_list_5.png", "..\\tree_list_6.png",
    "..\\tree_list_7.png",
};

// The tile's outline (a rounded square of about 67.6), its face inset by 2.6, and the
// face's lower part below a curve: drawn behind a hovered or pressed tile.
const char* const cnDesignerLogoPathTexts[3] = {
    "M 51.472613,67.184718 L 16.304291,67.184718 C 7.3548341,67.184718 0.075155584,59.902813 0.075155584,50.952243 "
    "L 0.075155584,15.785035 C 0.075155584,6.8361345 7.3548341,-0.44632422 16.304291,-0.44632422 L 51.473169,"
    "-0.44632422 C 60.422072,-0.44632422 67.704533,6.8361345 67.704533,15.785035 L 67.704533,50.952799 C "
    "67.703977,59.902813 60.421515,67.184718 51.472613,67.184718 L 51.472613,67.184718 z",
    "M 65.086877,50.954469 C 65.086877,58.472369 58.991628,64.567061 51.472613,64.567061 L 16.304291,64.567061 C "
    "8.7852777,64.567061 2.6911421,58.472369 2.6911421,50.954469 L 2.6911421,15.785035 C 2.6911421,8.2660218 "
    "8.7852777,2.1707728 16.304291,2.1707728 L 51.473169,2.1707728 C 58.992184,2.1707728 65.087433,8.2660218 "
    "65.087433,15.785035 L 65.087433,50.954469 L 65.086877,50.954469 z",
    "M 31.094634,28.510974 C 20.270015,25.35231 10.621478,20.619044 2.7178586,14.951815 C 2.7011608,15.226772 "
    "2.6911421,15.503399 2.6911421,15.785035 L 2.6911421,50.955026 C 2.6911421,58.472925 8.7852777,64.567618 "
    "16.304291,64.567618 L 51.473169,64.567618 C 58.992184,64.567618 65.087433,58.472925 65.087433,50.955026 L "
    "65.087433,32.139403 C 54.653541,33.080602 42.960637,31.974652 31.094634,28.510974 z",
};

namespace {

// One command tile of the start page.
struct rDesignerTile {
  // Names the field of gDesignerStartTiles that receives the tile, so one loop can fill them all.
  // A new tile needs a field there and a row in the table below.
  rStartTile* rDesignerStartTiles::*slot;
  const char* caption;
  const char* hint;
  double x, y;
  const char* icon;
};

// Equals the step between the positions below: 160 + 70 = 230 and 230 + 70 = 300 across, 90 + 70 =
// 160 down. Neighbouring tiles therefore touch without overlapping, and a new side length needs
// new positions too.
constexpr double cnTileSide = 70;

constexpr rDesignerTile cnDesignerTiles[] = {
    {&rDesignerStartTiles::newCallout, "New ~<b>Callout Tool~>",
     "Click to create a new Text, Callout or Numbering Tool ...", 160, 90, "..\\btn_sndr_text.png"},
    {&rDesignerStartTiles::newTypeTool, "New ~<b>Type Tool~>",
     "Click to create a new Type Tool - Line, Circle, Rectangle, Star, Polygon, etc. ...", 230, 90,
     "..\\btn_sndr_shape.png"},
    {&rDesignerStartTiles::newMagnifier, "New ~<b>Magnifier~>", "Click to create a new Magnifying Glass Tool ...",
     300, 90, "..\\btn_sndr_magn.png"},
    {&rDesignerStartTiles::open, "~<b>Open~>~)Tool", "Click to invoke Open Pictavon Tool Dialog ...", 300, 160,
     "..\\btn_open.png"},
};

}  // namespace

int32_t designer_startup_prepare() {
  // Frees what an earlier call made before the globals are overwritten, since the assignments
  // below would otherwise leak it. On the first call the pointers are still null and there is
  // nothing to free.
  designer_startup_release();
  encodings_register_windows();
  digit_glyph_sets_build();
  // Only this table's count is kept for the return value; the results of the next two calls are
  // dropped.
  const int32_t registered = embedded_names_register(cnDesignerEmbeddedNames);
  embedded_names_register(cnDesignerImageListNames);
  embedded_names_register(cnDesignerTreeImageNames);

  gDesignerStartEntries = new cStartEntries();
  // The loader's result gives up its ownership to the raw global. It may be null, and the rest of
  // the page is built all the same.
  gDesignerStartBackground = bitmap_load_file("..\\start_blue.png").release();
  // Stores each new tile through the row's member pointer: the first row makes a 70 by 70 tile at
  // (160, 90) and puts it into newCallout.
  for (const rDesignerTile& tile : cnDesignerTiles)
    gDesignerStartTiles.*tile.slot =
        gDesignerStartEntries->AddEntry(tile.caption, tile.hint, tile.icon, tile.x, tile.y, cnTileSide, cnTileSide,
                                        nullptr);
  // A height of 0: the picture's own proportions decide.
  rStartTile* site =
      gDesignerStartEntries->AddSvgEntry("Click to visit our homepage on internet ...", "..\\qln.svg", {}, 20, 262, 75, 0);
  // Short of memory the link keeps no target and opens nothing.
  if (site) gDesignerStartEntries->SetTarget(site, cnProductSite);
  // Stored even when null, so code that uses the link has to check it first.
  gDesignerStartTiles.site = site;
  // The index ties each path to its text: 0 is the outline, 1 the face, 2 the face's lower part.
  // Ownership passes to the array, whose elements the release deletes.
  for (size_t i = 0; i < gDesignerLogoPaths.size(); ++i)
    gDesignerLogoPaths[i] = svg_path_parse(cnDesignerLogoPathTexts[i]).release();
  return registered;
}

// Can be called repeatedly, because each pointer is set to null once its object is freed. The
// encodings and picture names have no counterpart here; a second prepare simply registers them
// again.
void designer_startup_release() {
  delete gDesignerStartEntries;
  gDesignerStartEntries = nullptr;
  // These pointers came from the list deleted above, so they must not outlive it.
  gDesignerStartTiles = {};
  // Unlike delete, a method call needs the null check.
  if (gDesignerStartBackground) gDesignerStartBackground->Release();
  gDesignerStartBackground = nullptr;
  // Taken by reference, so that the null reaches the array element and not a copy.
  for (cPath*& path : gDesignerLogoPaths) {
    delete path;
    path = nullptr;
  }
  // Pairs with digit_glyph_sets_build. Prepare reaches this before its first build, so it has to
  // work with no sets built.
  digit_glyph_sets_release();
}
