/*
 * Turns pictures, whether captured or loaded from disk, into entries of the shared gCapture list
 * and keeps layout, canvas and composer window in step with them. A picture is taken over, placed,
 * given its framed display copies and stored under gCaptureLock; the layout is then rebuilt, and
 * only after the lock is left does the window present the result. Replacing follows the same path
 * for an entry already listed, with its new copies made before the lock is taken. The remaining
 * routines save an entry's picture, freeze magnifiers, clear the list or refit the view, and they
 * share the scene settings in gCaptureCommons.
 */
#include "composer/commands/com_compose_captures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_scene_layout.h"
#include "composer/commands/com_compose_window.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "library/model/com_image_commands.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_process.h"

namespace {

constexpr int32_t cnReducedSide = 1000;
constexpr int32_t cnAutomaticStep = 50;
// A quarter of the int32_t range below zero: far outside any scene, yet with room left for adding
// offsets to it without overflow.
constexpr int32_t cnFarAway = -(1 << 29);

// The composition's current scene settings; the record exists from the settings' start.
rComposition& scene_settings() { return *gCaptureCommons->composition; }

// The empty composition takes the named after-capture profile's scene settings, when that
// is a composition profile with a record.
void apply_after_capture_profile() {
  // Each missing piece (the option off, no profile list, no profile of that name, another kind, no
  // record) leaves the current settings as they are.
  if (!gCaptureCommons->ac_applyp || !composition_profiles) return;
  const rToolProfile* profile = composition_profiles->FindByName(gCaptureCommons->ac_profil);
  if (!profile || profile->kind != PROFILE_COMPOSITION) return;
  const auto* record = std::get_if<std::unique_ptr<rComposition>>(&profile->record);
  if (!record || !*record) return;
  rComposition& settings = scene_settings();
  // Assign brings the profile's own scene size along, so the size fields have to be reset after
  // it, not before.
  settings.Assign(record->get());
  // The scene size goes back to automatic.
  gCapture->fixed_size = false;
  settings.ss_autosz = true;
  settings.ss_width = cCapture::cnDefaultSceneWidth;
  settings.ss_height = cCapture::cnDefaultSceneHeight;
}

// One framed copy: the source drawn at (2, 2) into a cleared (width + 4) x (height + 4)
// bitmap, from the source rectangle given (the whole source by default). A whole source
// in the framed copy's own format is framed in one pass over its rows; when that finds it
// opaque, the renderer is told, so that the reduced copy drawn next reads it as it lies
// without a pass of its own.
tCapBitmap framed_copy(cSurfaceBitmap& surface, cRendererSurface& rs, const cBitmap& source, int32_t width,
                       int32_t height, bool premultiplied, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                       bool scaled) {
  // A side below one pixel gives null instead of a bitmap that is nothing but frame.
  if (width < 1 || height < 1) return nullptr;
  // True when no pixel changes place relative to the others: unscaled, from the origin, with the
  // source part as large as the target. Callers pass the source's full size for sw and sh in that
  // case.
  const bool whole = !scaled && sx == 0 && sy == 0 && sw == width && sh == height;
  if (whole && source.PixelGeometry()->pixel_format == px32BGRA) {
    // The bitmap starts unfilled, so this path relies on bitmap_frame to write the 2-pixel border
    // as well as the picture.
    tCapBitmap framed = scene_bitmap(width + 4, height + 4, eScenePixels::unfilled);
    if (!framed) return nullptr;
    bool opaque = false;
    if (!bitmap_frame(&source, framed.get(), 2, 2, !premultiplied, &opaque)) return nullptr;
    if (opaque) rs.NoteOpaqueBitmap(&source);
    return framed;
  }
  tCapBitmap framed = scene_bitmap(width + 4, height + 4, eScenePixels::transparent);
  if (!framed) return nullptr;
  // The drawing calls take a non-const bitmap; the source is only read from here.
  cBitmap* from = const_cast<cBitmap*>(&source);
  {
    // The attachment lasts for this block only, so the renderer has let go of the bitmap before
    // Premultiply below works on its pixels.
    cAttached drawing(surface, rs, framed.get());
    if (!drawing) return nullptr;
    if (whole && source.Is32Bit()) {
      // Pixel for pixel: copied as they are, then pre-multiplied as a drawing would leave them.
      rs.BlitBitmap(from, 2, 2, width, height, false);
    } else {
      rs.ResetTransformations(false);
      // Filter 1 is for scaled drawing; a whole source that is not 32-bit also comes this way,
      // unscaled, and is drawn with filter 0 so its pixels stay sharp.
      rs.SetImageFilter(scaled ? 1 : 0);
      rs.DrawBitmapPart(from, sx, sy, sw, sh, 2, 2, width, height, premultiplied, nullptr);
      // This path returns at once: DrawBitmapPart was told whether the source is pre-multiplied,
      // and running the step below as well would multiply the colours by alpha twice.
      return framed;
    }
  }
  // Reached by the plain blit alone, which left the source's colours as they were. A source
  // already pre-multiplied needs nothing more.
  if (!premultiplied && !framed->Premultiply(bm_keep_serial)) return nullptr;
  return framed;
}

}  // namespace

void canvas_forget_entries(TCaptureControl* canvas) {
  if (!canvas) return;
  // Both the entry selected directly and the one selected through its pointer are dropped by this
  // one call.
  canvas->Select(nullptr, nullptr);
  // A point outside every object and tile: the hovered object goes too.
  canvas->HoverAt(cnFarAway, cnFarAway, -1, -1, false, false);
}

// ---- display copies ----

bool MakeFramedImage(const cBitmap* source, tCapBitmap& framed, tCapBitmap& reduced, bool premultiplied,
                     int32_t width, int32_t height, bool is_capture) {
  // Both results are emptied first, so a refused source or a failed copy never leaves an older
  // picture in the caller's variables.
  framed.reset();
  reduced.reset();
  if (!source || !source->IsOpened()) return false;
  const int32_t sw = source->Width(), sh = source->Height();
  // Each side defaults on its own: width 0 with height 300 keeps the source's width and changes
  // only the height.
  if (width == 0) width = sw;
  if (height == 0) height = sh;
  // One surface and one renderer serve both copies; what framed_copy notes about the source's
  // opacity during the first is still known to the second.
  cSurfaceBitmap surface;
  cRendererSurface rs;
  framed = framed_copy(surface, rs, *source, width, height, premultiplied, 0, 0, sw, sh, width != sw || height != sh);
  bool result = framed != nullptr;
  // The requested size decides whether a reduced copy is made, while its proportions come from the
  // source. Captures go without one at any size.
  if (!is_capture && (width > cnReducedSide || height > cnReducedSide) && sw > 0 && sh > 0) {
    // 1000 pixels on the source's longer side, the other in proportion (truncated).
    const int32_t rw = sw > sh ? cnReducedSide : int32_t(double(sw) / sh * cnReducedSide);
    // A 1920 x 1080 source gives rw = 1000 and rh = 562 (562.5 truncated), so the reduced bitmap
    // is 1004 x 566 with its frame. A 2000 x 2000 source takes the other branch on both lines and
    // gives 1000 x 1000.
    const int32_t rh = sw > sh ? int32_t(double(sh) / sw * cnReducedSide) : cnReducedSide;
    reduced = framed_copy(surface, rs, *source, rw, rh, premultiplied, 0, 0, sw, sh, true);
    result = result && reduced != nullptr;
  }
  return result;
}

bool MakeScaledFramedImage(const cBitmap* source, tCapBitmap& out, int32_t width, int32_t height) {
  out.reset();
  if (!source || !source->IsOpened()) return false;
  const int32_t sw = source->Width(), sh = source->Height();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  // A 104 x 54 source asked for at 200 x 100 is read from (2, 2) as 100 x 50 and drawn into a 204
  // x 104 bitmap; its old frame is left out so that it is not stretched into the picture. A source
  // with a side of 4 or less has no inner part: when the size differs, out stays null and the
  // result is false.
  if (width == sw && height == sh)
    out = framed_copy(surface, rs, *source, width, height, false, 0, 0, sw, sh, false);
  else if (sw > 4 && sh > 4)
    out = framed_copy(surface, rs, *source, width, height, false, 2, 2, sw - 4, sh - 4, true);
  return out != nullptr;
}

// ---- adding ----

void AddCapturedImage(iComposeWindow* window, cBitmap*& bitmap, const rAddImageOptions& o) {
  if (!bitmap) return;
  // Ownership moves before anything else can fail, so an exception further down frees the picture
  // and the caller's variable is already null.
  tCapBitmap picture(bitmap);
  bitmap = nullptr;
  rCaptureCommons& commons = *gCaptureCommons;
  rSceneLayout& layout = commons.scene_layout;
  bool single = false;
  {
    std::lock_guard hold(gCaptureLock);
    // A capture empties the list when nw_afcapt asks for it, unless keep is set; clear empties it
    // for any picture, even with keep.
    if ((o.is_capture && commons.nw_afcapt && !o.keep) || o.clear) {
      // The canvas holds plain pointers to entries, so it lets go of them before Clear destroys
      // what they point to.
      canvas_forget_entries(window ? window->Canvas() : nullptr);
      gCapture->Clear();
    }
    // Tested before AppendEntry, while the list can still be empty: the profile and the title
    // apply only to the picture that starts a composition.
    if (!gCapture->FirstEntry()) {
      apply_after_capture_profile();
      commons.doc_title = o.title;
    }
    rCapEntry* entry = gCapture->AppendEntry();
    if (!entry) throw std::bad_alloc();
    // The kind is set before CountImages is called below, because the new entry has to be counted
    // as an image there.
    entry->kind = CAP_IMAGE;
    entry->refl = true;
    entry->cbox_l = o.cbox_l, entry->cbox_t = o.cbox_t, entry->cbox_r = o.cbox_r, entry->cbox_b = o.cbox_b;
    if (commons.shadow_attr && commons.shadow_attr->shd_using && !o.is_capture) {
      // The entry gets a shadow record of its own, so later edits to it do not reach the shared
      // default.
      entry->shadow = rShadowAttr::Create();
      entry->shadow->Assign(commons.shadow_attr.get());
    }
    // Automatic places step 50 pixels right and down per image already there.
    const rComposition& s = scene_settings();
    // With a fixed scene size the default margins are not added to automatic places.
    const bool margins = s.df_margin && s.ss_autosz;
    const int32_t margin_x = margins ? s.mg_margdx : 0, margin_y = margins ? s.mg_margdy : 0;
    // CountImages includes the entry just appended, hence the minus one. The third image with a
    // margin of 20 lands at 2 * 50 + 20 = 120.
    const double step = double(gCapture->CountImages() - 1) * cnAutomaticStep;
    // A given coordinate is used as it is, without margin or step; x and y are decided separately,
    // so one may be given and the other automatic.
    entry->offs_x = o.x != 0 ? o.x : step + margin_x;
    entry->offs_y = o.y != 0 ? o.y : step + margin_y;
    entry->dims_dx = picture->Width();
    entry->dims_dy = picture->Height();
    if (s.df_rotuse && std::fabs(s.df_rangle) >= 1e-14) entry->rang = angle_normalize(s.df_rangle);
    entry->iscapt = o.is_capture;
    // The copies are made while picture still owns the bitmap; the next line moves it into the
    // entry.
    MakeFramedImage(picture.get(), entry->img_display, entry->img_reduced, false, 0, 0, o.is_capture);
    entry->img_source = std::move(picture);

    // The boxes, the content at the margins, the scene and output size.
    const rSceneRebuild done = scene_layout_rebuild(*gCapture, s, layout);
    TCaptureScene* scene = window ? window->Scene() : nullptr;
    if (done.automatic && scene) scene->RefreshSamplingSurface(false, done.margins_changed);
    // The first and last entry are the same only when the list holds exactly one. This is read
    // under the lock and used after it.
    single = gCapture->FirstEntry() == gCapture->LastEntry();
  }
  // Background and watermark renders are requested when this picture is the only entry; further
  // pictures join a scene that already asked for them.
  if (window && single) {
    if (commons.UsesBackgroundImage()) window->RequestBackgroundRender(0, 100);
    if (commons.UsesWatermarkImage()) window->RequestWatermarkRender(100);
  }
  // Without show the caller gets the entry and its layout only: nothing is presented and the
  // changed mark stays as it was.
  if (!o.show) return;
  // Shown or waiting for the composer, the picture is work that New and Exit must not drop
  // unasked.
  gCaptureModified = true;
  if (window) {
    PresentComposition(*window);
    window->UpdateDimensionsInfo();
    window->BringToFront();
  } else {
    gOpenComposerRequest = true;
  }
}

namespace {

// The picture file of "Add Image" and "Replace Image", its folder remembered; empty when
// cancelled. The first time it opens in the user's pictures (or documents) folder.
std::string AskPictureFile(iComposeWindow& window, const char* title) {
  rCaptureCommons& commons = *gCaptureCommons;
  std::error_code error;
  // The error_code form of is_directory does not throw, so a remembered folder that was deleted or
  // cannot be read just leads to the pictures folder.
  const bool remembered = !commons.path_imgs.empty() && std::filesystem::is_directory(commons.path_imgs, error);
  const std::string file = window.AskFileName(
      {.title = title,
       .filter = cnReplaceImageFilter,
       .folder = file_dialog_start_folder(remembered ? commons.path_imgs : pictures_root_folder())});
  // The folder is stored with a trailing slash as soon as a file is chosen, before anyone knows
  // whether that file can be loaded.
  if (!file.empty()) commons.path_imgs = std::filesystem::path(file).parent_path().string() + "/";
  return file;
}

void ShowCantLoad(iComposeWindow& window, const std::string& file) {
  window.MessageBox({.kind = 1,
                     .title = "Can't Load",
                     .text = image_load_failure_text(file),
                     .buttons = DLG_BIT_OK,
                     .width = 400,
                     .height = 200,
                     .owner_form = window.Form(),
                     .position = PLACE_CENTER});
}

// The entry is still one of the composition's (under gCaptureLock).
bool entry_listed(const rCapEntry* entry) {
  // Only addresses are compared, so the entry passed in is not read, and null matches nothing.
  for (const rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
    if (e == entry) return true;
  return false;
}

}  // namespace

bool AddImageAtPoint(iComposeWindow& window, int32_t x, int32_t y) {
  const std::string file = AskPictureFile(window, "Add Image ...");
  if (file.empty()) return false;
  window.ShowWait("    Loading Image ... ");
  tCapBitmap picture = bitmap_load_file(file);
  window.HideWait();
  if (!picture || !picture->IsOpened()) {
    ShowCantLoad(window, file);
    return false;
  }
  // The size is read before release, since the picture belongs to AddCapturedImage once the call
  // starts. That function takes a raw pointer by reference, which is why the bitmap goes through a
  // variable.
  const int32_t w = picture->Width(), h = picture->Height();
  cBitmap* taken = picture.release();
  AddCapturedImage(&window, taken, {.cbox_r = w, .cbox_b = h, .x = x, .y = y});
  window.RefreshSceneSizeControls();
  return true;
}

bool ReplaceEntryImage(iComposeWindow& window, rCapEntry* entry) {
  {
    // An early check, so that no file dialog opens for an entry that cannot be replaced. The lock
    // is not held while the user chooses, so ReplaceEntryPicture repeats the check before it
    // changes anything.
    std::lock_guard hold(gCaptureLock);
    if (!entry || entry->kind != CAP_IMAGE || !entry->img_source || !entry_listed(entry)) return false;
  }
  const std::string file = AskPictureFile(window, cnReplaceImageTitle);
  if (file.empty()) return false;
  window.ShowWait("    Loading Image ... ");
  tCapBitmap picture = bitmap_load_file(file);
  if (!picture || !picture->IsOpened()) {
    window.HideWait();
    ShowCantLoad(window, file);
    return false;
  }
  // The wait window stays up through this call, because building the framed copies of a large
  // picture takes time too.
  const bool replaced = ReplaceEntryPicture(&window, entry, std::move(picture));
  window.HideWait();
  if (!replaced) return false;
  // The canvas is refitted after the layout has changed, since the new picture may have altered
  // the scene size.
  RefitCanvas(window);
  window.UpdateDimensionsInfo();
  window.RefreshSceneSizeControls();
  return true;
}

bool ReplaceEntryPicture(iComposeWindow* window, rCapEntry* entry, tCapBitmap picture) {
  if (!picture || !picture->IsOpened() || picture->Width() <= 0 || picture->Height() <= 0) return false;
  tCapBitmap framed, reduced;
  // The slow and fallible work happens before the lock and into local variables; a failure here
  // returns with the entry untouched.
  if (!MakeFramedImage(picture.get(), framed, reduced, false, 0, 0, false)) return false;
  std::lock_guard hold(gCaptureLock);
  if (!entry || entry->kind != CAP_IMAGE || !entry_listed(entry)) return false;
  const int32_t w = picture->Width(), h = picture->Height();
  entry->dims_dx = w;
  entry->dims_dy = h;
  // The box keeps its left and top: with cbox_l at 10 and a 300-pixel-wide picture, cbox_r becomes
  // 310.
  entry->cbox_r = entry->cbox_l + w;
  entry->cbox_b = entry->cbox_t + h;
  // The crop is kept as what is cut from each side: none, the whole picture shows.
  entry->crop_l = entry->crop_t = entry->crop_r = entry->crop_b = 0;
  // From here the three bitmaps are only moved, so source and display copies always change
  // together.
  entry->img_display = std::move(framed);
  entry->img_reduced = std::move(reduced);
  entry->img_source = std::move(picture);
  // Boxes, content at the margins, scene and output size: as after any edit.
  const rSceneRebuild done = scene_layout_rebuild(*gCapture, scene_settings(), gCaptureCommons->scene_layout);
  TCaptureScene* scene = window ? window->Scene() : nullptr;
  if (done.automatic && scene) scene->RefreshSamplingSurface(false, done.margins_changed);
  return true;
}

bool ToggleMagnifierFreeze(rCapEntry* entry, bool& dropped) {
  dropped = false;
  std::lock_guard hold(gCaptureLock);
  if (!entry || (entry->kind != CAP_MAGN && entry->kind != CAP_TOOL_MAGNIF) || !entry_listed(entry)) return false;
  entry->lock = !entry->lock;
  // Freezing keeps whatever sample is there and takes none itself. Unfreezing a lens that had no
  // sample leaves dropped false, so the caller has nothing to refresh.
  if (!entry->lock && entry->img_sample) {
    entry->img_sample.reset();
    dropped = true;
  }
  return true;
}

bool SaveEntryImage(iComposeWindow& window, rCapEntry* entry) {
  tCapBitmap copy;
  {
    std::lock_guard hold(gCaptureLock);
    if (!entry || entry->kind != CAP_IMAGE || !entry->img_source || !entry_listed(entry)) return false;
    // The function holds its own handle on the picture, so the dialogs below can run without the
    // lock even if the entry is changed or removed meanwhile.
    copy.reset(entry->img_source->Share());
  }
  if (!copy) return false;
  rCaptureCommons& commons = *gCaptureCommons;
  std::error_code error;
  const bool remembered = !commons.path_simg.empty() && std::filesystem::is_directory(commons.path_simg, error);
  int32_t filter = 1;
  const std::string chosen = window.AskFileName({.save = true,
                                                 .title = cnSaveImageTitle,
                                                 .filter = cnSaveImageFilter,
                                                 .folder = remembered ? commons.path_simg : documents_folder() + "Captured/",
                                                 .chosen_filter = &filter});
  if (chosen.empty()) return false;
  // The filter number chosen in the dialog picks both the extension here and the output format at
  // the write, so the name and the content agree.
  const std::string file = save_image_name(chosen, filter);
  const std::string folder = std::filesystem::path(file).parent_path().string() + "/";
  if (folder != commons.path_simg) commons.path_simg = folder;
  window.ShowWait("    Saving Selected Image ... ");
  bool written = false;
  int32_t save_error = 0;
  {
    std::lock_guard hold(gCaptureLock);
    written = write_image_file(copy.get(), file, save_image_format(filter).output_format, {}, &save_error);
  }
  window.HideWait();
  if (!written) {
    window.MessageBox(save_failure_box(file, save_error, window.Form()));
    return false;
  }
  // Asked after the file is complete; neither a No nor a viewer that fails to open changes the
  // true result, which stands for the written file.
  const int32_t answer = window.MessageBox(save_show_question_box(file, window.Form()));
  // Offered as the document it is: the desktop opens it with its viewer.
  if (answer == DLG_RESULT_YES && !link_open(file, file))
    show_shell_open_failure(nullptr, file, window.Form(), PLACE_CENTER);
  return true;
}

void RefitCanvas(iComposeWindow& window) {
  TCaptureControl* canvas = window.Canvas();
  if (!canvas) return;
  // The output view is left and the new scene size taken first, because the extent measured next
  // has to be that of the current scene.
  canvas->LeaveOutputView();
  canvas->TakeSceneSize();
  const rViewExtent extent = canvas->GetViewExtent();
  // One side too small is enough: an 800 x 600 canvas with a 1000 x 500 extent is zoomed to fit.
  if (canvas->width() < extent.width || canvas->height() < extent.height)
    window.ZoomFit();
  else
    window.ZoomActualSize();
}

void PresentComposition(iComposeWindow& window) {
  TCaptureControl* canvas = window.Canvas();
  TCaptureScene* scene = window.Scene();
  // A window without a canvas skips the refit and the selection, while the scene, the file names
  // and the New command are still updated.
  RefitCanvas(window);
  if (scene) scene->RefreshSamplingSurface(true, true);
  canvas_clear_selection(canvas, &window);
  window.BuildOutputFileName();
  window.BuildSendFileName();
  window.UpdateNewCommand();
}

rCapEntry* SelectedEntry(const TCaptureControl* canvas, int32_t& how) {
  how = 0;
  if (!canvas) return nullptr;
  if (rCapEntry* entry = canvas->Selected()) {
    how = 1;
    return entry;
  }
  if (rCapEntry* entry = canvas->SelectedPointer()) {
    how = 2;
    return entry;
  }
  return nullptr;
}

bool tools_designer_built() {
#ifdef ZEF_TOOLS_DESIGNER
  return true;
#else
  return false;
#endif
}

std::string tools_designer_failure_text(std::string_view program, int32_t error_number) {
  // An error number of 0 means the system gave no reason, and an empty one is passed on.
  return text_with_reason("The Pictavon Tools Designer could not be started:~(p) ~<ct=Blue>" + path_markup(program) +
                              "~>~(p) ",
                          error_number ? system_error_text(error_number) : std::string());
}

bool tools_editor(iComposeWindow& window) {
  const std::string program = app_folder() + "Pictavon-Tools-Designer";
  // Started as the program it is, never through a shell or a file association.
  int32_t error = 0;
  if (process_start_detached(program, {}, &error)) return true;
  window.MessageBox({.kind = 1,
                     .title = "Can't Start",
                     .text = tools_designer_failure_text(program, error),
                     .buttons = DLG_BIT_OK,
                     .width = 420,
                     .height = 230,
                     .owner_form = window.Form(),
                     .position = PLACE_CENTER});
  return false;
}

// ---- small routines ----

bool IsCompositionEmpty() {
  // Checked before the lock, so the question can be asked before any composition exists; the
  // answer is then true.
  if (!gCapture) return true;
  std::lock_guard hold(gCaptureLock);
  return gCapture->FirstEntry() == nullptr;
}

void clear_composition(iComposeWindow* window) {
  if (IsCompositionEmpty()) return;
  rCaptureCommons& commons = *gCaptureCommons;
  TCaptureControl* canvas = window ? window->Canvas() : nullptr;
  {
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
    commons.ReleaseImages();
    canvas_forget_entries(canvas);
    commons.embedded_background.reset();
    // The embed settings go off together with the pictures they refer to, so the settings do not
    // claim an embedded picture that is gone.
    commons.composition->bc_embedded = false;
    commons.composition->wm_embedded = false;
    commons.wm_image.reset();
  }
  if (TCaptureScene* scene = window ? window->Scene() : nullptr) {
    scene->DropOutputImage();
    scene->DropSamplingSurface();
  }
  if (canvas) {
    canvas->RebuildScene();
    canvas->SetModified(true);
  } else {
    // Without a canvas nobody else would lay out the scene, so the boxes and sizes are recomputed
    // here for the now empty list.
    scene_layout_rebuild(*gCapture, *commons.composition, commons.scene_layout);
  }
  if (window) {
    PresentComposition(*window);
    window->UpdateDimensionsInfo();
  }
}

bool canvas_clear_selection(TCaptureControl* canvas, iComposeWindow* window) {
  // False also tells the caller that the hint was not refreshed, as nothing had changed.
  if (!canvas || !(canvas->Selected() || canvas->SelectedPointer() || canvas->Hovered())) return false;
  canvas_forget_entries(canvas);
  if (window) window->UpdateHint();
  return true;
}

void canvas_drop_magnifier_sample(TCaptureControl* canvas) {
  rCapEntry* entry = canvas ? canvas->Selected() : nullptr;
  // A selection of any other kind is ignored. Only the sample is freed; asking for a new render is
  // up to the caller.
  if (!entry || (entry->kind != CAP_MAGN && entry->kind != CAP_TOOL_MAGNIF) || entry->lock) return;
  std::lock_guard hold(gCaptureLock);
  entry->img_sample.reset();
}

void UpdateOutputSize(iComposeWindow* window) {
  {
    std::lock_guard hold(gCaptureLock);
    // The size is computed under the lock, and the window's texts are refreshed after it is left.
    compute_output_size(*gCapture, *gCaptureCommons->composition);
  }
  if (window) window->UpdateDimensionsInfo();
}
