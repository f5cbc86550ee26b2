// How pictures enter the composition: a capture or an image file becomes an IMAGE object,
// placed, laid out and shown, whether or not a composer window is shown; with the display
// copies every image carries (framed, and reduced when large), and the small routines the
// composer's commands share over the composition and the canvas.
//
//   AddCapturedImage(gComposerWindow, bitmap, {.cbox_r = w, .cbox_b = h, .title = title,
//                                             .is_capture = true, .show = true});
//   // bitmap is null now: the composition owns the picture
//
// UI thread. The list and the layout change under gCaptureLock; the presentation runs after
// it is left. window null: no composer is shown.
#pragma once

#include <cstdint>
#include <string>

#include "composer/canvas/com_canvas_view.h"
#include "composer/model/com_capture.h"

class TCaptureControl;
class iComposeWindow;

struct rAddImageOptions {
  int32_t cbox_l = 0, cbox_t = 0, cbox_r = 0, cbox_b = 0;  // the content box
  std::string title{};     // names an empty composition (the capture title)
  bool is_capture = false; // a capture: no default shadow; nw_afcapt clears first
  int32_t x = 0, y = 0;    // the place; 0: automatic for that coordinate
  bool show = true;        // present it (or ask the shell to open the composer)
  bool clear = false;      // start a new composition with it
  bool keep = false;       // a capture added to what is there, whatever nw_afcapt says
};

// Takes the bitmap over (the variable becomes null) and appends it as an IMAGE entry; an
// empty variable does nothing at all. With show on the composition counts as changed,
// whether a composer is shown or not (without one the shell is asked to open the composer
// at its next tick), so nothing captured is dropped without the unsaved-changes question.
void AddCapturedImage(iComposeWindow* window, cBitmap*& bitmap, const rAddImageOptions& options);

// "Add Image": asks for an image file (in path_imgs, else the data folder's "Images/") and
// adds it with its top-left corner at the scene point (x, y), 0 meaning automatic. The
// folder is remembered whatever the file holds; a file no codec reads gives "Can't Load"
// and leaves the composition as it was. True when an image was added.
bool AddImageAtPoint(iComposeWindow& window, int32_t x, int32_t y);

// "Replace Image" on an IMAGE entry of the composition: asks for an image file (as "Add
// Image" does, and remembering its folder the same way), and on a readable one gives the
// entry the new picture: under gCaptureLock its size, content box (from its old top-left
// corner), crop (none: the whole picture) and display copies follow the picture, its place in the
// list, name, shadow and reflection stay, and the scene is laid out again as after any
// edit; then the canvas is refitted and the size fields refreshed. A file no codec reads
// gives "Can't Load" and leaves the entry as it was. True when the picture was replaced.
bool ReplaceEntryImage(iComposeWindow& window, rCapEntry* entry);
// The same change with a picture in hand (taken over, also on failure): false, the entry
// untouched, for a null or empty picture or an entry that is no IMAGE of the composition.
bool ReplaceEntryPicture(iComposeWindow* window, rCapEntry* entry, tCapBitmap picture);
// "Save Image As ..." on an IMAGE entry: asks for a name (starting in path_simg, else the
// documents' "Captured/"), gives it the chosen format's extension, remembers its folder, and
// writes a copy of the entry's picture through a temporary file that replaces the target
// only once complete. Then asks "Show Image ?" and opens the file on Yes; a failed write
// gives "Can't Save" and leaves any earlier file as it was. True when the file was written.
bool SaveEntryImage(iComposeWindow& window, rCapEntry* entry);
// "Freeze Magnified Content" on a magnifier (MAGN or TOOL_MAGNIF) of the composition: its
// lock flips under gCaptureLock. A frozen lens keeps its sample (and the document stores it);
// unfreezing drops that sample, so the next render takes the live content again (dropped
// tells whether there was one: the sampling surface is then due). False, nothing changed,
// for any other entry.
bool ToggleMagnifierFreeze(rCapEntry* entry, bool& dropped);
// The canvas after the scene size changed: zoomed to fit when the scene no longer fits the
// view, else 1:1.
void RefitCanvas(iComposeWindow& window);
// Shows the composition after its content changed as a whole: the composition view, 1:1 or
// fitted, the sampling surface, no selection, the output names and the New command.
void PresentComposition(iComposeWindow& window);

// The object the object commands act on: the canvas's selected entry (how 1), else the one
// selected through its pointer or line (how 2), else null (how 0).
rCapEntry* SelectedEntry(const TCaptureControl* canvas, int32_t& how);

// zoom_step and zoom_centred_scroll, which the zoom commands use, are the canvas's
// (com_canvas_view.h): its zoom tool steps the same way.

// Whether this build has the tools designer: its command and start tile stay disabled
// without it (the build defines ZEF_TOOLS_DESIGNER once the designer's program is there).
bool tools_designer_built();
// Starts the tools designer ("Pictavon-Tools-Designer" in the program folder) as a
// program, no shell and no file association; "Can't Start" with the system's reason
// (tools_designer_failure_text) when it cannot be started. True when started.
bool tools_editor(iComposeWindow& window);
std::string tools_designer_failure_text(std::string_view program, int32_t error_number);

// ---- display copies ----

// framed: the source drawn at (2, 2) into a transparent (width + 4) x (height + 4) bitmap
// (0: the source's size), bilinear; reduced, unless is_capture, for a size above 1000
// pixels: the source with 1000 pixels on its longer side, framed the same way. False, with
// the failed copy null, when a copy cannot be made. New bitmaps take the next serial.
bool MakeFramedImage(const cBitmap* source, tCapBitmap& framed, tCapBitmap& reduced, bool premultiplied,
                       int32_t width, int32_t height, bool is_capture);
// A tile of width x height with the 2-pixel frame: the source's inner part (without its own
// 2-pixel frame) scaled when the size differs, the whole source when it does not.
bool MakeScaledFramedImage(const cBitmap* source, tCapBitmap& out, int32_t width, int32_t height);

// ---- small routines over the composition and the canvas ----

// True when the composition holds no object.
bool IsCompositionEmpty();
// Empties a non-empty composition: the list, the prepared and embedded scene pictures
// (their "embed" settings off), the selection; then the scene is rebuilt and the composer
// refreshed. Nothing for an empty one. window null: no composer.
void clear_composition(iComposeWindow* window);
// Clears a selected or hovered object of the canvas; true when there was one (the hint is
// refreshed then). Null canvas: false.
bool canvas_clear_selection(TCaptureControl* canvas, iComposeWindow* window);
// The canvas lets go of every entry it points to (selected, through a pointer, hovered):
// before the list is emptied or replaced. Null canvas: nothing.
void canvas_forget_entries(TCaptureControl* canvas);
// Frees the selected magnifier's sample unless it is frozen, so the next render samples anew.
void canvas_drop_magnifier_sample(TCaptureControl* canvas);
// The output size from the scene size and the resize settings; the size texts refreshed.
void UpdateOutputSize(iComposeWindow* window);
