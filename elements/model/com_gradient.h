// The gradient record: one gradient description held by every owner of a gradient (scene
// settings, tool attributes, the gradient elements of vector tools, the gradient editor).
// It keeps its stored values, builds the renderer's gradient from them once and caches it,
// puts it on a drawing context as fill or pen and takes it off again, and writes and reads
// itself as the gradient block that settings, profile and tool documents embed:
//
//   ~[gradient@name <kind=LINEAR_X;used=no;patt=NONE;...;maxs=5;refn=0>]
//     ~{color_stop <offs=0.500000;color=[255,0,0,255]>}
//   ~]
//
//   auto gradient = rGradient::Create();      // the defaults: white to black along x
//   gradient->kind = GRADIENT_RADIAL;
//   gradient->DropRenderer();                 // after every change the drawing depends on
//   if (gradient->SetFill(surface)) surface.Rectangle(...);
//   gradient->Unset(surface);
//
// Kinds and patterns are the renderer's eGradientKind and eGradientPattern values; names in
// documents compare exactly (case matters) and fall back to a fixed value when unknown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/jobs/qln_gradient_fill.h"
#include "framework/core/zef_base_array.h"
#include "framework/raster/zef_bitmaps.h"

class cGradient;
class cHitTest;
class cRendererSurface;
class cWriteFlow;
struct rTCToken;

// Which distortions a gradient switches on, in that order.
enum eGradientDistortion : uint8_t {
  GRADIENT_DIST_WAVE = 0,
  GRADIENT_DIST_SWIRL = 1,
  GRADIENT_DIST_WAVE_SWIRL = 2,
  GRADIENT_DIST_SWIRL_WAVE = 3,
};

// ---- name tables ----

// "NONE" .. "GOURAUD_RECTANGLES" by value; a value outside 0..14 is "NONE".
std::string_view gradient_kind_name(uint8_t kind);
// The value of a name, exactly as written; any other text is 0.
uint8_t gradient_kind_from_name(std::string_view name);
// 1 "REPEAT", 2 "REFLECT", anything else "NONE"; reading the same, anything else 0.
std::string_view gradient_pattern_name(uint8_t pattern);
uint8_t gradient_pattern_from_name(std::string_view name);
// "WAVE", "SWIRL", "WAVE_SWIRL"; anything else "SWIRL_WAVE"; reading any other text gives 3.
std::string_view gradient_distortion_name(uint8_t distortion);
uint8_t gradient_distortion_from_name(std::string_view name);

// ---- colour stops ----

// One inner stop of a gradient. The offset is kept as given (the list is not sorted, and
// values beyond 0..1 stay): drawing clamps it.
struct rColorEntry {
  double offs = 0;     // 0 the initial end, 1 the terminal end
  uint32_t color = 0;  // 0xAARRGGBB
  cHitTest* hit = nullptr;  // owned: made by the colour-ramp view when it first draws the stop

  rColorEntry() = default;
  ~rColorEntry();
  rColorEntry(const rColorEntry&) = delete;
  // Copies the offset and the colour; the hit test stays with its stop.
  rColorEntry& operator=(const rColorEntry& source);
};

class cColorEntries : public tArray<rColorEntry> {
public:
  cColorEntries() : tArray<rColorEntry>(5) {}
  // A stop at the end; null when the list cannot grow.
  rColorEntry* AddStop(double offs, uint32_t color);
};

// A new list with the offsets and colours of the list (no hit tests); null for null or
// when memory is short.
std::unique_ptr<cColorEntries> color_entries_copy(const cColorEntries* list);
// Both none, or the same length with, stop by stop in order, offsets equal by float_equal
// and the same colours.
bool color_entries_equal(const cColorEntries* a, const cColorEntries* b);

// ---- the randomizer's history ----

// One stop set the randomizer made: the two end colours and its own copy of the stops.
struct rStopsDef {
  uint32_t c1 = 0, c2 = 0;
  std::unique_ptr<cColorEntries> stops;

  rStopsDef() = default;
  rStopsDef(const rStopsDef&) = delete;
  // Copies the colours and the stops (a list of its own).
  rStopsDef& operator=(const rStopsDef& source);
};

class cStopsDefs : public tArray<rStopsDef> {
public:
  cStopsDefs() : tArray<rStopsDef>(5) {}
  // A set at the end with a copy of stops (none stays none); null when the list cannot grow.
  rStopsDef* AddSet(uint32_t c1, uint32_t c2, const cColorEntries* stops);

protected:
  cArray* NewEmptyCopy() const override { return new (std::nothrow) cStopsDefs(); }
};

// ---- the record ----

// The record is also the gradient a colour button shows (cGradientFill): the button copies
// it, fills with it and frees it through that interface.
struct rGradient : public cGradientFill {
  // ---- stored values, under the keys of the block ----
  uint8_t used = 0;  // the owner paints with the gradient instead of its plain colour
  uint8_t kind = 1;  // eGradientKind: LINEAR_X
  uint8_t patt = 0;  // eGradientPattern: beyond d1..d2; for BITMAP 2 mirrors the tile
  uint8_t fitto = 1;
  uint8_t tieto = 1;
  uint8_t flips = 0;    // every stop offset t is drawn at 1 - t
  int32_t alpha = 255;  // 0..255, multiplied into each stop's alpha
  int32_t steps = 256;  // colours of the renderer's colour table
  double d1 = 0;
  double d2 = 1000;  // also the radius of RADIAL_FOCUS
  double fx = 0, fy = 0;  // focal point of RADIAL_FOCUS
  uint32_t c1 = 0xFFFFFFFF;  // at offset 0
  uint32_t c2 = 0xFF000000;  // at offset 1
  double ofsx = 0, ofsy = 0;  // translation
  double skwx = 0, skwy = 0;  // skew, radians
  double szdx = 0, szdy = 0;  // scaled by (2500 + szd) / 2500
  double rang = 0;            // rotation, degrees
  std::string bmpfn;          // image file of a BITMAP gradient
  std::unique_ptr<cColorEntries> stops;  // the inner stops, or none
  uint8_t duse = 0;  // distortion on
  uint8_t dist = GRADIENT_DIST_WAVE;
  double dscx = 0, dscy = 0;  // distortion centre
  int32_t dsms = 10;          // animation interval, ms
  double dspe = 1.0;          // wave period and its step per tick
  double dipe = 0.5;
  double dsam = 100.0;  // amplitude and its step
  double diam = 0.5;
  double dsph = 0.0;  // phase and its step
  double diph = 0.1;
  uint8_t dxpe = 0, dxam = 0, dxph = 1;  // which of the three are animated
  uint8_t stoo = 0;  // the editor's randomizer also makes stops
  int32_t maxs = 5;  // the most stops it makes
  // The key of the bitmap in a tool file's container, set by the vector element model just
  // before it writes an element's gradient; 0 elsewhere.
  int32_t refn = 0;

  // ---- run-time parts, never stored ----
  std::unique_ptr<cGradient> renderer_cache;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap_cache;
  double step_period = 0, step_amplitude = 0, step_phase = 0;  // running animation steps
  bool pen_set = false, fill_set = false, text_fill_set = false, pen_was_on = false;
  // Whether a BITMAP gradient may load bmpfn from disk. A gradient read from a tool
  // document must not: the document is outside input and would name any local file; its
  // bitmap comes from the tool file's container instead.
  bool file_loading = true;

  uint32_t LightestColor() const override;

  rGradient();
  ~rGradient() override;
  rGradient(const rGradient&) = delete;
  rGradient& operator=(const rGradient&) = delete;

  // A new record with the defaults.
  static std::unique_ptr<rGradient> Create();
  // Releases the image file name, the stops and both caches; the record keeps its other
  // values. A second call does nothing more.
  void FreeParts() override;
  // A new record, owned by the caller, with every stored value, the running steps and a
  // copy of the stops; no caches, nothing set. It may load its image file only when this
  // one may.
  rGradient* Clone() const override;
  // False for none. Else whether every stored value but refn is the same (the doubles by
  // float_equal, bmpfn as exact text), the running steps exactly, and the stops by
  // color_entries_equal.
  bool Equals(const rGradient* other) const;
  // Hands source's values to this record: every stored value and running step is copied,
  // and source's stops and image move here (source keeps its values without them); both
  // renderer gradients are dropped. False for none, when only this renderer gradient is
  // dropped; true, changing nothing, for the record itself.
  bool Take(rGradient* source);

  // ---- the renderer gradient ----

  // The cached renderer gradient, built on first call: none for a kind without one (NONE,
  // CONTOUR, the Gouraud kinds, values outside the table) and for a BITMAP whose image
  // cannot be had.
  cGradient* RendererGradient();
  // Drops the renderer gradient (the bitmap stays). Every change of a value it depends on
  // (kind, pattern, fit-to, tie-to, flips, alpha, steps, d1, d2, focus, colours, stops,
  // transformation) must be followed by it.
  void DropRenderer();

  // ---- on a drawing context ----
  // Each leaves the context alone when there is no renderer gradient (and answers false).

  // The fill, on the drawn shape's box (any fixed box of the gradient cleared). Whether
  // there was a gradient to fill with, fill_set tells (or RendererGradient beforehand).
  void SetFill(cRendererSurface& surface) override;
  // The fill on the gradient's fixed box, kept; the distortion is reset first.
  bool SetFillKeepBox(cRendererSurface& surface);
  // The pen, solid, with the distortion warping it too.
  bool SetPen(cRendererSurface& surface) override;
  bool SetPenKeepBox(cRendererSurface& surface);
  // Text drawn with the gradient: text mode FULL with the pen off (pen_was_on tells Unset to
  // switch it on again) and the gradient as the fill, spanning each drawn glyph run.
  bool SetTextFill(cRendererSurface& surface) override;
  // The same spanning the box instead, so that one gradient runs over a whole text block.
  bool SetTextFillInBox(cRendererSurface& surface, double x, double y, double width, double height) override;
  // The used flag.
  bool InUse() const override { return used != 0; }
  // With duse: the distortions of dist in their order, the centre, period, amplitude and
  // phase.
  void ApplyDistortion(cRendererSurface& surface) const;
  // Clears what the last Set... recorded, text mode flat, distortion reset. A fill or pen
  // that still paints with this gradient is taken off it (the fill solid again), so that
  // the context never refers to a gradient that may be freed next.
  void Unset(cRendererSurface& surface) override;

  // ---- the block ----

  // Writes the block, each line after indentation and ended by CR LF: the head
  // "~[gradient" ("@" name) " <" extra "kind=..." ... ";refn=..." ">]", one line per stop two
  // blanks deeper, and "~]". extra goes in verbatim (callers end it with ";").
  void Write(cWriteFlow& flow, std::string_view indentation, std::string_view name, std::string_view extra) const;
  // Reads the block whose structure start is at the cursor, of that class (none: a block
  // without class): false, changing nothing, for any other token. Keys compare without
  // regard to case and trailing blanks; a value of the wrong type leaves its field as it
  // was; the stops replace those held. The cursor is left on the block's close (null when
  // the tokens end first).
  bool Read(const rTCToken*& cursor, std::string_view name);

private:
  void SetTextFillOn(cRendererSurface& surface, cGradient& gradient);
};

// ---- gradient documents ----

// The largest gradient document read; a larger file is refused before it is parsed.
constexpr int64_t cnGradientDocumentMaxBytes = 1 << 20;
// The most stops a block gives a record; further stops are skipped.
constexpr int32_t cnGradientMaxStops = 4096;

// The document text of a gradient: the header with the save time, the section
// "~\quellon@gradient\" and the block at two blanks; 8-bit, lines ended by CR LF.
std::string gradient_document_text(const rGradient& g);
// Saves the document through a temporary file in the folder that replaces the old file in
// one step: false for none or on any failure, and then the old file is as it was and no
// temporary file is left.
bool gradient_document_write(std::string_view file_name, const rGradient* g);
// Reads the first block without class of the section "~\quellon@gradient\" into g. False
// for none, a file that cannot be read or parsed or is larger than
// cnGradientDocumentMaxBytes; true for any parsed document, also one without gradient.
bool gradient_document_read(std::string_view file_name, rGradient* g);
// The same on the bytes of a document.
bool gradient_document_read_bytes(std::string_view bytes, rGradient* g);

// ---- distortion animation ----

// One running step of an animated value: the running step takes the step's size (and its
// sign, turned when the two have opposite signs), is added, and turns when the value has
// left -limit..limit (the value is not clamped). The gradient editor's timer runs the same
// rule on the record.
void gradient_animation_step(double& value, double& running, double step, double limit);

// The limits of the three animated values.
constexpr double cnAnimPeriodLimit = 99.99;
constexpr double cnAnimAmplitudeLimit = 999.9;
constexpr double cnAnimPhaseLimit = 499.9;

// The distortion animation of a gradient while tools are drawn: the values of the record's
// distortion and their running steps, advanced by Tick.
struct rGradientAnimation {
  bool on = false;
  int32_t interval = 10;  // ms between ticks
  double period = 1.0, periodStep = 0.5;
  double amplitude = 100.0, amplitudeStep = 0.5;
  double phase = 0.0, phaseStep = 0.1;
  bool animPeriod = false, animAmplitude = false, animPhase = true;
  double runPeriod = 0, runAmplitude = 0, runPhase = 0;  // signed running steps
  double lastTick = 0;                                    // ms

  static rGradientAnimation Create() { return {}; }
  // The distortion values and running steps of g, the tick time back to 0; nothing for none.
  void Load(const rGradient* g);
  // With on, once interval ms have passed since the last tick: each animated value one
  // running step further (gradient_animation_step).
  void Tick(double now);
  // With on: the current period, amplitude and phase on the surface.
  void Apply(cRendererSurface& surface) const;
};
