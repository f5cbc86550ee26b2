// The SVG image: a vector image read from SVG text into one AGG path storage (one path per
// drawn element), a style record per path, the gradients and the bounding box of all
// geometry. It is read once by cImageSVG::Open and then only read by the drawing.
//
// AGG stays out of this header: the path storage is declared forward (zef_agg_forward.h),
// and a unit that walks it includes <agg_path_storage.h>. Matrices are rAffineMatrix,
// field for field AGG's trans_affine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"

class cFlow;
class cGradientColorRamp;
class cImageSVG;

// ---- codes ----

enum : int32_t {
  errSVG = 299,
  errSVGCorrupt = 300,
  errSVGColor = 301,
  errSVGPath = 302,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> svg_error_string(int32_t code);

// Gradient kinds; GR_NONE is the reader's state outside any gradient.
enum : uint8_t {
  GR_NONE = 0,
  GR_LINEAR = 1,
  GR_RADIAL = 2,
};

// Gradient units and spread methods.
enum : uint8_t {
  SVG_UNITS_USER_SPACE = 1,
  SVG_UNITS_BOUNDING_BOX = 2,
};
enum : uint8_t {
  SVG_SPREAD_PAD = 1,
  SVG_SPREAD_REFLECT = 2,
  SVG_SPREAD_REPEAT = 3,
};

// Bits of rSVGGradient::given and ::per_cent.
enum : uint16_t {
  SVG_GRAD_X1 = 0x1,
  SVG_GRAD_Y1 = 0x2,
  SVG_GRAD_X2 = 0x4,
  SVG_GRAD_Y2 = 0x8,
  SVG_GRAD_CX = 0x10,
  SVG_GRAD_CY = 0x20,
  SVG_GRAD_R = 0x40,
  SVG_GRAD_FX = 0x80,
  SVG_GRAD_FY = 0x100,
};

// Line joins and caps, with AGG's numbers.
enum : int32_t {
  SVG_JOIN_MITER = 0,
  SVG_JOIN_ROUND = 2,
  SVG_JOIN_BEVEL = 3,
};
enum : int32_t {
  SVG_CAP_BUTT = 0,
  SVG_CAP_SQUARE = 1,
  SVG_CAP_ROUND = 2,
};

// ---- colours ----

// A colour with its grey value, (77 R + 150 G + 29 B) >> 8.
struct rSVGColor {
  uint8_t grey;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;
};

// The colour of r, g, b and a, with the grey value worked out.
rSVGColor svg_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// ---- style records ----

struct rSVGGradient;

// The style of one path. Defaults: fill black and on, stroke black and off, miter join,
// butt cap, miter limit 4, width 1, identity matrix.
struct rSVGAttributes {
  rSVGAttributes* next;  // kept by the list
  int32_t path_id;       // id of the path in the image's path storage
  rSVGColor fill_color;  // its alpha is the colour's own times the opacities
  rSVGColor stroke_color;
  rSVGGradient* fill_gradient;  // not owned; null when the fill is a colour
  rSVGGradient* stroke_gradient;
  // The opacities (fill-opacity or stroke-opacity times opacity) as alpha bytes, which a
  // gradient's colours are multiplied by.
  uint8_t fill_alpha;
  uint8_t stroke_alpha;
  bool fill_on;
  bool stroke_on;
  bool even_odd;  // nothing in the reader sets it: the drawing fills non-zero
  int32_t line_join;
  int32_t line_cap;
  double miter_limit;
  double stroke_width;
  rAffineMatrix transform;  // the element's own transform inside those of its groups
  // The box of the element's geometry in its own user space (before transform), which
  // gradients in objectBoundingBox units are laid onto; set when the image is read.
  rRectD box;
};

// A record with the defaults.
rSVGAttributes svg_default_attributes();

// One rSVGAttributes per path, in document order. No stream form.
class cSVGAttributes : public cObjectArray {
  ZEF_KIND(cSVGAttributes, cObjectArray)

public:
  cSVGAttributes();
  ~cSVGAttributes() override { Clear(); }

  rSVGAttributes* FirstRecord() const { return static_cast<rSVGAttributes*>(First()); }
  rSVGAttributes* LastRecord() const { return static_cast<rSVGAttributes*>(Last()); }
  rSVGAttributes* Record(int32_t index) const { return static_cast<rSVGAttributes*>(Item(index)); }
  static rSVGAttributes* NextRecord(const rSVGAttributes* record) { return record ? record->next : nullptr; }

protected:
  cArray* NewEmptyCopy() const override;
};

// ---- gradients ----

struct rSVGColorStop {
  rSVGColorStop* next;  // kept by the list
  rItemText id;
  double offset;  // 0..1
  rSVGColor color;
};

// The stops of one gradient, in document order. The list frees the ids. No stream form
// and no copy.
class cSVGColorStops : public cObjectArray {
  ZEF_KIND(cSVGColorStops, cObjectArray)

public:
  cSVGColorStops();
  ~cSVGColorStops() override { Clear(); }

  // A new stop at offset 0, opaque black; null when the list cannot grow.
  rSVGColorStop* AddStop();
  rSVGColorStop* FirstStop() const { return static_cast<rSVGColorStop*>(First()); }
  rSVGColorStop* Stop(int32_t index) const { return static_cast<rSVGColorStop*>(Item(index)); }
  static rSVGColorStop* NextStop(const rSVGColorStop* stop) { return stop ? stop->next : nullptr; }

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// Frees a colour ramp that the drawing gave to a gradient record (the drawing's own kind,
// which this unit does not know).
using tSVGRampFree = void (*)(cGradientColorRamp* ramp);

struct rSVGGradient {
  rSVGGradient* next;  // kept by the list
  uint8_t kind;        // GR_LINEAR or GR_RADIAL
  rItemText id;
  // The colour ramp the drawing builds on first use from the stops, and how to free it;
  // both null until then. Set it with svg_gradient_set_ramp.
  cGradientColorRamp* ramp;
  tSVGRampFree ramp_free;
  uint8_t units;   // SVG_UNITS_*; inherited through references
  uint8_t spread;  // SVG_SPREAD_*
  rAffineMatrix gradient_transform;
  bool transform_given;
  // The gradient's own stops, or those of the gradient it refers to (owns_stops false)
  // while it has none of its own; null without any.
  cSVGColorStops* stops;
  bool owns_stops;
  rItemText reference_text;  // the id given by xlink:href, without "#"
  rSVGGradient* referenced;  // not owned
  uint16_t given;            // SVG_GRAD_* bits: the value is set
  uint16_t per_cent;         // SVG_GRAD_* bits: written with "%" (defaults count as such)
  // As written: a number, or with its per-cent bit the number before "%". In
  // objectBoundingBox units a number is a fraction of the element's box and a per-cent
  // value the hundredth part of that; in userSpaceOnUse units a per-cent value is a share of
  // the image's viewport (svg_gradient_coordinate resolves them).
  double x1, y1, x2, y2;     // linear: defaults 0, 0, 100, 0
  double length;             // linear: distance from (x1, y1) to (x2, y2)
  double angle;              // linear: direction from (x1, y1) to (x2, y2), degrees 0..360
  double cx, cy, r, fx, fy;  // radial: defaults 50 each
};

// Gives the gradient its colour ramp, freeing the one it had.
void svg_gradient_set_ramp(rSVGGradient& gradient, cGradientColorRamp* ramp, tSVGRampFree ramp_free);

// The gradients of an image, in document order. The list frees ids, reference texts, own
// stop lists and ramps. No stream form and no copy.
class cSVGGradients : public cObjectArray {
  ZEF_KIND(cSVGGradients, cObjectArray)

public:
  cSVGGradients();
  ~cSVGGradients() override { Clear(); }

  // A new gradient of the kind with nothing set; null when the list cannot grow.
  rSVGGradient* AddGradient(uint8_t kind);
  rSVGGradient* FirstGradient() const { return static_cast<rSVGGradient*>(First()); }
  rSVGGradient* Gradient(int32_t index) const { return static_cast<rSVGGradient*>(Item(index)); }
  static rSVGGradient* NextGradient(const rSVGGradient* gradient) { return gradient ? gradient->next : nullptr; }

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// The first gradient whose id equals the given one (both upper-cased and trimmed on the
// right); null when none or for a null list.
rSVGGradient* gradient_find_by_ref(const cSVGGradients* gradients, std::string_view id);

// A coordinate of the gradient (one SVG_GRAD_* bit) in the units the gradient's units ask
// for: a fraction of the element's box (objectBoundingBox), or user units, a per-cent value
// taken of the viewport's width (x, cx, fx), height (y, cy, fy) or normalised diagonal
// sqrt((w^2 + h^2) / 2) (r).
double svg_gradient_coordinate(const rSVGGradient& gradient, uint16_t bit, double viewport_width,
                               double viewport_height);

// ---- the image ----

class cSVG;

// Asked while an image is read, with the share of the text still to read (100 first, then
// falling); false stops the reading with 297 (errProgressBreak).
using tSVGProgress = std::function<bool(cSVG* image, double percent)>;

// Base of SVG images.
class cSVG : public cException {
  ZEF_KIND(cSVG, cException)

public:
  virtual bool Open(cFlow* flow, const tSVGProgress& progress) = 0;
  virtual bool IsOpened() const = 0;
  virtual agg::path_storage& PathStorage() = 0;
  virtual cSVGAttributes* Attributes() = 0;
  virtual void Bounds(rRectD& bounds) const = 0;
};

class cImageSVG : public cSVG {
  ZEF_KIND(cImageSVG, cSVG)

public:
  // An empty image: not opened, no title, records, gradients or paths, zero bounds.
  cImageSVG();
  ~cImageSVG() override;

  // Reads the SVG text from the flow's position to its end. True when the image was read;
  // on failure the image stays empty and not opened, with the reason in its log, and a
  // later Open tries again from the flow's position. Once opened, Open answers true at
  // once without reading.
  bool Open(cFlow* flow, const tSVGProgress& progress = nullptr) override;
  bool IsOpened() const override { return mOpened; }
  agg::path_storage& PathStorage() override { return *mPaths; }
  cSVGAttributes* Attributes() override { return mAttributes.get(); }
  // The box of all transformed vertices (curves included, stroke widths not); zeros when
  // there is no vertex.
  void Bounds(rRectD& bounds) const override { bounds = mBounds; }

  // The text of the title elements, joined in document order, in UTF-8 as the XML gave it.
  const std::string& Title() const { return mTitle; }
  // The size user-space per-cent values refer to: the outermost svg element's viewBox, else
  // its width and height, else (for either side that has none) the box of the geometry.
  void Viewport(double& width, double& height) const;
  // Null until the first gradient element.
  cSVGGradients* Gradients() const { return mGradients.get(); }

  // Appends a copy of the record with the path id; null for a null record or when the list
  // cannot grow.
  rSVGAttributes* new_attributes(const rSVGAttributes* record, int32_t path_id);
  // The last record, null when none.
  rSVGAttributes* top_attributes() const { return mAttributes->LastRecord(); }

private:
  friend class cSVGParser;

  void Reset();
  void ComputeBounds();
  cSVGGradients& EnsureGradients();

  bool mOpened = false;
  std::string mTitle;
  std::unique_ptr<cSVGAttributes> mAttributes;
  std::unique_ptr<cSVGGradients> mGradients;
  std::unique_ptr<agg::path_storage> mPaths;
  rRectD mBounds{};
  // Set by the outermost svg element; 0 for a side it does not give.
  double mViewportWidth = 0;
  double mViewportHeight = 0;
};

// Reads the SVG of that name from the embedded files, or else from disk (read-only); null
// when it cannot be read or the name does not end in ".svg" (in any case).
std::unique_ptr<cImageSVG> svg_load_file(std::string_view name);
