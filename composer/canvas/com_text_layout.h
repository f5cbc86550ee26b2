// The text and number badge layout of callouts (ANNOT) and text boxes (TEXT): their size
// follows from the laid-out text, their numbers from the list order.
//
//   int32_t next = renumber_entries(*gCapture);              // takes gCaptureLock
//   refresh_numbering(*gCapture, scratch, scene_font);       // badges whose number changed
//   ... then the scene layout (com_scene_layout.h) ...
//
// layout_entry_text, layout_number_text and place_number_badge expect the caller to hold
// gCaptureLock or to own the entry. Layout failures never raise: a text the locale's
// encoding cannot read or the font cannot show is laid out as a message, and one that
// cannot be laid out at all leaves the entry without layout at the 20 x 20 fallback size.
#pragma once

#include <cstdint>

class cCapture;
class cFont;
class cRendererSurface;
class cStoredTextPage;
struct rCapEntry;

// What an entry marked empty shows until text is entered.
inline constexpr char cnEmptyTextPlaceholder[] = "Double Click to enter|your text here ...";
// The side of a text block or badge that could not be laid out.
inline constexpr double cnNoLayoutSide = 20;

// Lays out the text of an ANNOT or TEXT entry and sets its extent and size (centred on its
// pointer end with recentre); other kinds are left alone. The font is reconfigured.
void layout_entry_text(cRendererSurface& scratch, cFont& font, rCapEntry& entry, bool recentre);

// The same with a drawing context and font of its own (the composition scene's belong to its
// render thread), for the UI thread; false when they cannot be made.
bool layout_entry_text_alone(rCapEntry& entry, bool recentre);

// The automatic numbers in list order, under gCaptureLock; the number the next numbered
// object will get.
int32_t renumber_entries(cCapture& capture);

// Lays out the badge text of an ANNOT or TEXT entry and sizes the badge; a number-only entry
// becomes a square of the badge's width.
void layout_number_text(cRendererSurface& scratch, cFont& font, rCapEntry& entry, bool recentre);

// The code page an ANNOT's or TEXT's text and custom number are stored in: its locale's
// (framework/text/zef_stored_text.h); the system page for other kinds.
const cStoredTextPage& entry_text_page(const rCapEntry& entry);

// num_x, num_y of a numbered entry, in its unrotated frame.
void place_number_badge(rCapEntry& entry);

// Lays out and places again every badge whose number changed, under gCaptureLock; numbered
// callout tools are marked for layout at their next drawing.
void refresh_numbering(cCapture& capture, cRendererSurface& scratch, cFont& font);
