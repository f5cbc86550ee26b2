// The composition: one program-wide, ordered list of objects (images, annotations, text
// boxes, shapes, lines, magnifiers and placed vector tools). The list order is the drawing
// order, first at the bottom. Every walk over or change of the list holds gCaptureLock;
// the list's own operations take no lock.
//
//   std::lock_guard hold(gCaptureLock);
//   rCapEntry* entry = gCapture->AppendEntry();          // the defaults below
//   entry->kind = CAP_IMAGE;
//   gCapture->Write(flow, "  ");                         // the ~[cap_entries] block
//   const rTCToken* token = ...; gCapture->Read(token);  // and back
//
// The block, one key per line (each line after the caller's indent):
//
//   ~[cap_entries]
//     ~[cap_entry]
//       ~<kind = IMAGE>
//       ~<edit = no>
//       ...                             every key of cnCapEntryFields, in its order
//       ~[tool_annot <...>] ... ~]      the attribute records the entry holds
//       ~{shadow_attr@obj <...>}        its own shadow
//       ~<cref = 1>                     container keys above 0
//       ~{skin_view <nodata=yes>}       the tool view's options
//     ~]
//   ~]
//
// Pictures and tool blobs never travel in the block: cref, rref and dref are keys into the
// document's container, which the document jobs resolve.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/core/zef_base_array.h"
#include "framework/raster/zef_bitmaps.h"

class cComplexText;
class cHitTest;
class cViewTool;
class cWriteFlow;
class rSkinSingleRoot;
struct rLocaleEntry;
struct rShadowAttr;
struct rTAnnotAttr;
struct rTCToken;
struct rTLineAttr;
struct rTMagnAttr;
struct rTShapeAttr;
struct rTTextAttr;

// Object kinds; the names are the texts of the "kind" key.
enum eCapKind : uint8_t {
  CAP_NONE = 0,
  CAP_IMAGE = 1,
  CAP_ANNOT = 2,
  CAP_TEXT = 3,
  CAP_SHAPE = 4,
  CAP_LINE = 5,
  CAP_MAGN = 6,
  CAP_TOOL_LINE = 7,
  CAP_TOOL_ELL = 8,
  CAP_TOOL_RECT = 9,
  CAP_TOOL_SHAPE = 10,
  CAP_TOOL_TEXT = 11,
  CAP_TOOL_CALLOUT = 12,
  CAP_TOOL_MAGNIF = 13,
};

// "IMAGE" ...; "NONE" for any value outside 1 to 13.
std::string kind_to_text(uint8_t kind);
// Exact, case-sensitive; any other text is CAP_NONE.
uint8_t kind_from_text(std::string_view text);
// Kinds 7 to 13: placed vector tools with a root and a view.
bool kind_is_tool(uint8_t kind);
// Kinds that turn and take a perspective: images, clouds, texts, shapes, magnifiers and the
// placed ellipse, rectangle, shape and text tools (not lines, callouts or placed magnifiers).
bool kind_is_transformable(uint8_t kind);
// A new empty view of the kind's class (cViewSingle for 7 to 9, cViewShape, cViewText,
// cViewCallout, cViewMagnifier); null for the other kinds.
std::unique_ptr<cViewTool> kind_make_view(uint8_t kind);
// Whether the view is of the class kind_make_view makes for the kind.
bool kind_view_matches(uint8_t kind, const cViewTool* view);
// Whether a shape keeps its proportions when resized: false for RECTANGLE (1) and for
// ELLIPSE (2) without the circle flag, true for every other kind and for a circle.
bool shape_keeps_aspect(uint8_t shape_kind, bool circle);

using tCapBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// One object. It owns everything it points to but text_font; a new entry is all zero but
// tran 255 and ispn 50.
struct rCapEntry {
  uint8_t kind = CAP_NONE;
  std::unique_ptr<cHitTest> hit_body;
  std::unique_ptr<cHitTest> hit_pointer;
  std::unique_ptr<cHitTest> hit_number;
  bool edit = false;  // "Individual Rotation"
  double dims_dx = 0, dims_dy = 0;
  double offs_x = 0, offs_y = 0;
  double dcrr_dx = 0, dcrr_dy = 0;
  double rang = 0;
  int32_t crop_l = 0, crop_t = 0, crop_r = 0, crop_b = 0;
  bool locked = false;
  bool pset = false;
  bool puse = false;
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0, p4x = 0, p4y = 0;
  bool refl = false;
  bool iref = false;
  int32_t refl_height = 0;
  std::unique_ptr<rTAnnotAttr> tool_annot;
  std::unique_ptr<rTTextAttr> tool_text;
  std::unique_ptr<rTShapeAttr> tool_shape;
  std::unique_ptr<rTLineAttr> tool_line;
  std::unique_ptr<rShadowAttr> shadow;
  std::unique_ptr<rTMagnAttr> tool_magn;
  double exts_dx = 0, exts_dy = 0;
  bool iuse = false;
  double igap = 0;
  int32_t ispn = 50;
  tCapBitmap img_display;
  tCapBitmap img_reduced;
  tCapBitmap img_source;
  tCapBitmap img_sample;
  tCapBitmap img_fade;
  // Whether the part of a picture the canvas draws is opaque throughout, noted for the
  // pixels it was found in (their memory, serials and part): the canvas draws only what an
  // opaque picture leaves visible of the pictures below it.
  struct rOpaqueNote {
    uint64_t buffer = 0;
    int32_t serial = 0, size_serial = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool opaque = false;
  } img_opaque;
  int32_t cbox_l = 0, cbox_t = 0, cbox_r = 0, cbox_b = 0;
  double bbox_t = 0, bbox_l = 0, bbox_r = 0, bbox_b = 0;
  double rbox_t = 0, rbox_l = 0, rbox_r = 0, rbox_b = 0;
  // The box the entry's drawing covers (strokes, rings, glyphs, shadows), which may reach
  // past bbox: set by the scene layout and moved with the entry; not stored.
  bool ink_known = false;
  double ink_l = 0, ink_t = 0, ink_r = 0, ink_b = 0;
  bool tuse = false;
  int32_t tran = 255;
  std::string text;
  std::unique_ptr<cComplexText> text_layout;
  const rLocaleEntry* text_font = nullptr;  // the locale table's, not owned
  double lnfr_x = 0, lnfr_y = 0, lnto_x = 0, lnto_y = 0;
  bool empty = false;
  bool iscapt = false;
  std::string num_text;
  std::string num_shown;
  bool num_changed = false;
  std::unique_ptr<cComplexText> num_layout;
  double num_x = 0, num_y = 0, num_tw = 0, num_th = 0, num_dx = 0, num_dy = 0;
  bool lock = false;
  int32_t cref = 0;
  int32_t rref = 0;
  int32_t dref = 0;
  // The root before its view, so that the view (which refers to it) goes first.
  std::unique_ptr<rSkinSingleRoot> tool_root;
  std::unique_ptr<cViewTool> tool_view;

  rCapEntry();
  ~rCapEntry();
  rCapEntry(rCapEntry&&) noexcept;
  rCapEntry& operator=(rCapEntry&&) noexcept;
};

class cCapture : public cObjectArray {
  ZEF_KIND(cCapture, cObjectArray)

public:
  static constexpr int32_t cnDefaultSceneWidth = 500;
  static constexpr int32_t cnDefaultSceneHeight = 380;

  // Empty, both links; fixed_size false, the sizes 0.
  cCapture();
  ~cCapture() override;

  bool fixed_size = false;  // always the inverse of the scene setting ss_autosz
  int32_t scene_dx = 0, scene_dy = 0;
  int32_t output_dx = 0, output_dy = 0;

  // A new entry at the end, or inserted before the 1-based index; null when the list
  // cannot grow.
  rCapEntry* AppendEntry();
  rCapEntry* InsertEntry(int32_t index);
  rCapEntry* FirstEntry() const { return EntryOf(First()); }
  rCapEntry* LastEntry() const { return EntryOf(Last()); }
  rCapEntry* NextEntry(const rCapEntry* entry) const { return entry ? EntryOf(Next(ItemOf(entry))) : nullptr; }
  rCapEntry* PrevEntry(const rCapEntry* entry) const { return entry ? EntryOf(Prev(ItemOf(entry))) : nullptr; }
  rCapEntry* EntryAt(int32_t index) const { return EntryOf(Item(index)); }
  // The 1-based index of the entry; 0 when it is not in the list.
  int32_t IndexOfEntry(const rCapEntry* entry) const { return entry ? IndexOf(ItemOf(entry)) : 0; }
  // Removes the entry, freeing what it owns; false when it is not in the list.
  bool RemoveEntry(const rCapEntry* entry);
  int32_t CountImages() const;
  // Exchanges the complete contents of the two entries; the links stay, so the objects
  // exchange their places in the drawing order.
  static void Swap(rCapEntry* a, rCapEntry* b);
  // Moves every entry of the source to the end of this list, in order; the source is
  // empty afterwards. False, with the source's entries that did not fit left in it, when
  // the list cannot grow.
  bool TakeEntries(cCapture& source);

  // The ~[cap_entries] block, each line after the indent. What the writer raises (a full
  // memory) passes up.
  bool Write(cWriteFlow& flow, std::string_view indent) const;
  // Reads a cap_entries block at the cursor into the list, which it clears first: false,
  // with the list untouched, for any other token. Any failure inside (a tool view that
  // refuses its skin_view, an embedded picture that cannot be read, a kind repeated after
  // skin_view so that the view no longer fits, a record reader that raises) empties the
  // list and answers false. The cursor is left on the block's close (null when the tokens
  // end first).
  bool Read(const rTCToken*& cursor);

protected:
  void InitializeItems(void* first, int32_t count) override;
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }

private:
  rCapEntry* EntryOf(void* item) const { return item ? static_cast<rCapEntry*>(Payload(item)) : nullptr; }
  void* ItemOf(const rCapEntry* entry) const {
    return const_cast<char*>(reinterpret_cast<const char*>(entry)) - LinkBytes();
  }
  bool ReadEntries(const rTCToken*& cursor);
};

// ---- the program-wide composition, made by composer_model_start before any window ----

extern cCapture* gCapture;
// Re-entrant for the thread that holds it.
extern std::recursive_mutex gCaptureLock;
extern std::atomic<bool> gCaptureModified;
// Full path of the document last opened or saved; empty for a new composition. UI thread.
extern std::string gCaptureFileName;
// Raised while a document job runs: the UI thread then holds gCaptureLock under the
// progress box, whose event loop still ticks the canvas, which must leave the list alone.
extern std::atomic<int32_t> gCaptureJobRunning;

// Raises gCaptureJobRunning while it lives.
class cCaptureJobMark {
public:
  cCaptureJobMark() { ++gCaptureJobRunning; }
  ~cCaptureJobMark() { --gCaptureJobRunning; }
  cCaptureJobMark(const cCaptureJobMark&) = delete;
  cCaptureJobMark& operator=(const cCaptureJobMark&) = delete;
};

// Makes gCapture (empty), clears gCaptureModified and gCaptureFileName and makes the
// empty composition profile list; a second call keeps what the first made.
void composer_model_start();
// Frees both.
void composer_model_end();
