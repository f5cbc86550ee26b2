/*
 * Keeps the content of an SVG image and works out its boxes and gradient coordinates. Style
 * records, stops and gradients live in linked lists, and each style record names its path in the
 * shared AGG storage by path id. Gradients own their id texts, their own stops and possibly a
 * ramp, while style records only point at gradients. ComputeBounds walks the paths once records
 * and geometry are in place, and Viewport falls back on the box it leaves. Coordinates in per cent
 * are resolved later, when a gradient is asked for them.
 */
#include "framework/vector/zef_svg.h"

#include <agg_path_storage.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_flow.h"

std::unique_ptr<cExceptionString> svg_error_string(int32_t code) {
  static constexpr rErrorText entries[] = {
      {errSVG, "errSVG", "SVG parser failure."},
      {errSVGCorrupt, "errSVGCorrupt", "SVG internal structure is corrupted."},
      {errSVGColor, "errSVGColor", "Unknown color definition."},
      {errSVGPath, "errSVGPath", "SVG Path parsing syntax error."},
  };
  return unit_error_string(code, svg_error_string, entries);
}

// ---- colours and records ----

rSVGColor svg_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // The weights add up to 256, so white stays 255 and the shift cannot overflow the byte; pure red
  // gives 77 * 255 >> 8 = 76.
  return {uint8_t((77 * r + 150 * g + 29 * b) >> 8), r, g, b, a};
}

rSVGAttributes svg_default_attributes() {
  // Fields not set below stay zero: no gradients, both opacity bytes 0, even_odd off and an empty
  // box.
  rSVGAttributes record{};
  record.fill_color = svg_color(0, 0, 0, 255);
  record.stroke_color = svg_color(0, 0, 0, 255);
  record.fill_on = true;
  record.stroke_on = false;
  record.line_join = SVG_JOIN_MITER;
  record.line_cap = SVG_CAP_BUTT;
  record.miter_limit = 4.0;
  record.stroke_width = 1.0;
  record.transform = affine_identity();
  return record;
}

cSVGAttributes::cSVGAttributes() : cObjectArray(static_cast<int32_t>(sizeof(rSVGAttributes)), 6, ARRAY_NEXT) {}

// The records refer to gradients of their image by address, which a stream cannot carry.
cArray* cSVGAttributes::NewEmptyCopy() const { return new (std::nothrow) cSVGAttributes(); }

// ---- stops ----

cSVGColorStops::cSVGColorStops() : cObjectArray(static_cast<int32_t>(sizeof(rSVGColorStop)), 5, ARRAY_NEXT) {}

rSVGColorStop* cSVGColorStops::AddStop() {
  auto* stop = static_cast<rSVGColorStop*>(Append(1));
  if (stop) stop->color = svg_color(0, 0, 0, 255);
  return stop;
}

void cSVGColorStops::FinalizeItems(void* first, int32_t count) {
  auto* stop = static_cast<rSVGColorStop*>(first);
  for (int32_t i = 0; i < count && stop; ++i, stop = stop->next) item_text_free(stop->id);
}

// A plain copy of a stop would share its id text, which both lists would then free, so copying is
// refused.
bool cSVGColorStops::CopyItems(const void*, void*, int32_t) { return false; }
cArray* cSVGColorStops::NewEmptyCopy() const { return new (std::nothrow) cSVGColorStops(); }

// ---- gradients ----

void svg_gradient_set_ramp(rSVGGradient& gradient, cGradientColorRamp* ramp, tSVGRampFree ramp_free) {
  // Passing the ramp already held does not free it, and a ramp that came without a free function
  // is only let go.
  if (gradient.ramp && gradient.ramp_free && gradient.ramp != ramp) gradient.ramp_free(gradient.ramp);
  gradient.ramp = ramp;
  gradient.ramp_free = ramp ? ramp_free : nullptr;
}

cSVGGradients::cSVGGradients() : cObjectArray(static_cast<int32_t>(sizeof(rSVGGradient)), 5, ARRAY_NEXT) {}

rSVGGradient* cSVGGradients::AddGradient(uint8_t kind) {
  auto* gradient = static_cast<rSVGGradient*>(Append(1));
  if (gradient) {
    gradient->kind = kind;
    gradient->gradient_transform = affine_identity();
  }
  return gradient;
}

void cSVGGradients::FinalizeItems(void* first, int32_t count) {
  auto* gradient = static_cast<rSVGGradient*>(first);
  for (int32_t i = 0; i < count && gradient; ++i, gradient = gradient->next) {
    item_text_free(gradient->id);
    item_text_free(gradient->reference_text);
    // Borrowed stops belong to the referenced gradient, so deleting them here would free them
    // twice. Clearing the fields afterwards leaves nothing for a second pass to free.
    if (gradient->owns_stops) delete gradient->stops;
    gradient->stops = nullptr;
    gradient->owns_stops = false;
    svg_gradient_set_ramp(*gradient, nullptr, nullptr);
  }
}

bool cSVGGradients::CopyItems(const void*, void*, int32_t) { return false; }
cArray* cSVGGradients::NewEmptyCopy() const { return new (std::nothrow) cSVGGradients(); }

rSVGGradient* gradient_find_by_ref(const cSVGGradients* gradients, std::string_view id) {
  if (!gradients) return nullptr;
  for (rSVGGradient* gradient = gradients->FirstGradient(); gradient; gradient = cSVGGradients::NextGradient(gradient)) {
    if (same_key(gradient->id.View(), id)) return gradient;
  }
  return nullptr;
}

// ---- the image ----

namespace {

// The box of the curves and lines of one path, exact at curve extremes, so that neither
// the size of a curve nor its coordinates make the work grow.
class rBoundsWalker {
public:
  explicit rBoundsWalker(rRectD& box, bool& any) : mBox(box), mAny(any) {}

  void Add(double x, double y) {
    // The first point replaces the box. Extending the zero box instead would pull the origin into
    // the bounds of a path that lies far from it.
    if (!mAny) {
      mBox = rRectD{y, x, x, y};
      mAny = true;
      return;
    }
    mBox.x1 = std::min(mBox.x1, x);
    mBox.x2 = std::max(mBox.x2, x);
    mBox.y1 = std::min(mBox.y1, y);
    mBox.y2 = std::max(mBox.y2, y);
  }

  // p0 the start, p1 the control point, p2 the end (x and y in pairs).
  void AddQuadratic(const double* p0, const double* p1, const double* p2) {
    // On each axis the derivative is zero at t = (p0 - p1) / (p0 - 2 p1 + p2). For 0, 10, 0 that
    // is -10 / -20 = 0.5, where the curve reaches 5, not the control point's 10. With d zero the
    // axis has no turning point, so the ends suffice. The start is not added here: walk_path adds
    // it as the end of the preceding segment.
    for (int axis = 0; axis < 2; ++axis) {
      const double d = p0[axis] - 2 * p1[axis] + p2[axis];
      if (d == 0) continue;
      const double t = (p0[axis] - p1[axis]) / d;
      if (t > 0 && t < 1) {
        const double u = 1 - t;
        Add(u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]);
      }
    }
    Add(p2[0], p2[1]);
  }

  void AddCubic(const double* p0, const double* p1, const double* p2, const double* p3) {
    for (int axis = 0; axis < 2; ++axis) {
      // The derivative, divided by 3: a t^2 + b t + c.
      const double a = -p0[axis] + 3 * p1[axis] - 3 * p2[axis] + p3[axis];
      const double b = 2 * (p0[axis] - 2 * p1[axis] + p2[axis]);
      const double c = p1[axis] - p0[axis];
      double roots[2];
      int count = 0;
      // Without the square term one root is left: for 0, 10, 10, 0, a is 0, b is -20 and c is 10,
      // so t is 0.5 and the extreme 7.5.
      if (a == 0) {
        if (b != 0) roots[count++] = -c / b;
      } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
          // Giving the root the sign of b adds two values of like sign, which avoids cancellation
          // when a is small. For 0, 30, -30, 0 (a 180, b -180, c 30) q is about 141.96, and the
          // roots are q / a = 0.789 and c / q = 0.211.
          const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
          roots[count++] = q / a;
          // q is zero only when b and c are both zero; the double root is then t = 0, the start
          // point, so nothing is lost.
          if (q != 0) roots[count++] = c / q;
        }
      }
      for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        // Written as a negation so that a NaN root is dropped too.
        if (!(t > 0 && t < 1)) continue;
        const double u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        Add(w0 * p0[0] + w1 * p1[0] + w2 * p2[0] + w3 * p3[0], w0 * p0[1] + w1 * p1[1] + w2 * p2[1] + w3 * p3[1]);
      }
    }
    Add(p3[0], p3[1]);
  }

private:
  rRectD& mBox;
  bool& mAny;
};

}  // namespace

cImageSVG::cImageSVG()
    : mAttributes(std::make_unique<cSVGAttributes>()), mPaths(std::make_unique<agg::path_storage>()) {}

// Defined here because deleting the path storage needs its complete type, which the header only
// declares.
cImageSVG::~cImageSVG() = default;

rSVGAttributes* cImageSVG::new_attributes(const rSVGAttributes* record, int32_t path_id) {
  if (!record) return nullptr;
  auto* added = static_cast<rSVGAttributes*>(mAttributes->Append(1));
  if (!added) return nullptr;
  // The assignment overwrites the whole record, link included, so the list's own link is saved and
  // put back; otherwise the list would continue into the source record's neighbours.
  rSVGAttributes* next = added->next;
  *added = *record;
  added->next = next;
  added->path_id = path_id;
  return added;
}

cSVGGradients& cImageSVG::EnsureGradients() {
  if (!mGradients) mGradients = std::make_unique<cSVGGradients>();
  return *mGradients;
}

// Records go before the gradients they point at. mOpened is left as it is.
void cImageSVG::Reset() {
  mTitle.clear();
  mViewportWidth = 0;
  mViewportHeight = 0;
  mAttributes->Clear();
  mGradients.reset();
  mPaths->free_all();
  mBounds = rRectD{};
}

namespace {

// Adds every point of the path (curves at their extremes) through the matrix, or as they
// are without one.
void walk_path(agg::path_storage& paths, unsigned path_id, const rAffineMatrix* m, rBoundsWalker& walker) {
  auto map = [m](double x, double y, double* p) {
    if (m) matrix_transform_point(*m, x, y);
    p[0] = x;
    p[1] = y;
  };
  double last[2] = {0, 0};
  double points[3][2];
  paths.rewind(path_id);
  double x = 0, y = 0;
  unsigned command = paths.vertex(&x, &y);
  // command always holds a vertex not yet used, so each branch has to fetch the next one before
  // the loop comes round.
  while (!agg::is_stop(command)) {
    if (agg::is_move_to(command) || agg::is_line_to(command)) {
      map(x, y, last);
      walker.Add(last[0], last[1]);
      command = paths.vertex(&x, &y);
    } else if (command == agg::path_cmd_curve3 || command == agg::path_cmd_curve4) {
      // The control points and the end of one curve; they follow each other.
      const unsigned kind = command;
      // AGG stores a quadratic as two vertices and a cubic as three, all with the curve's command.
      // Counting them separates curves in a row: six curve4 vertices are two cubics.
      const int needed = kind == agg::path_cmd_curve3 ? 2 : 3;
      int got = 0;
      while (got < needed && command == kind) {
        map(x, y, points[got++]);
        command = paths.vertex(&x, &y);
      }
      if (got == needed) {
        if (kind == agg::path_cmd_curve3) {
          walker.AddQuadratic(last, points[0], points[1]);
        } else {
          walker.AddCubic(last, points[0], points[1], points[2]);
        }
      } else {
        // A curve cut short still counts with the points it has. At least one was read, so
        // points[got - 1] below is valid.
        for (int i = 0; i < got; ++i) walker.Add(points[i][0], points[i][1]);
      }
      last[0] = points[got - 1][0];
      last[1] = points[got - 1][1];
    } else {
      command = paths.vertex(&x, &y);  // end of a polygon
    }
  }
}

}  // namespace

void cImageSVG::ComputeBounds() {
  mBounds = rRectD{};
  bool any = false;
  rBoundsWalker image(mBounds, any);
  for (rSVGAttributes* record = mAttributes->FirstRecord(); record; record = cSVGAttributes::NextRecord(record)) {
    record->box = rRectD{};
    bool own_any = false;
    rBoundsWalker own(record->box, own_any);
    const unsigned id = static_cast<unsigned>(record->path_id);
    walk_path(*mPaths, id, nullptr, own);
    // A path without vertices must not add its zero box to the image.
    if (!own_any) continue;
    if (matrix_is_identity(record->transform)) {
      image.Add(record->box.x1, record->box.y1);
      image.Add(record->box.x2, record->box.y2);
    } else {
      // The path is walked again because transforming the corners of its box would overstate the
      // result: a circle of radius 10 turned by 45 degrees would reach about 14.1 from its centre.
      // Transforming the control points first gives the exact transformed curve.
      walk_path(*mPaths, id, &record->transform, image);
    }
  }
}

void cImageSVG::Viewport(double& width, double& height) const {
  // Each side falls back on its own, so a given width can go with a height taken from the
  // geometry.
  width = mViewportWidth > 0 ? mViewportWidth : mBounds.x2 - mBounds.x1;
  height = mViewportHeight > 0 ? mViewportHeight : mBounds.y2 - mBounds.y1;
}

double svg_gradient_coordinate(const rSVGGradient& gradient, uint16_t bit, double viewport_width,
                               double viewport_height) {
  double value = 0;
  switch (bit) {
    case SVG_GRAD_X1: value = gradient.x1; break;
    case SVG_GRAD_Y1: value = gradient.y1; break;
    case SVG_GRAD_X2: value = gradient.x2; break;
    case SVG_GRAD_Y2: value = gradient.y2; break;
    case SVG_GRAD_CX: value = gradient.cx; break;
    case SVG_GRAD_CY: value = gradient.cy; break;
    case SVG_GRAD_R: value = gradient.r; break;
    case SVG_GRAD_FX: value = gradient.fx; break;
    case SVG_GRAD_FY: value = gradient.fy; break;
    default: return 0;
  }
  if (!(gradient.per_cent & bit)) return value;
  // Any units but user space count as fractions of the box, so 50% becomes 0.5.
  if (gradient.units != SVG_UNITS_USER_SPACE) return value / 100.0;
  double side = viewport_width;
  if (bit & (SVG_GRAD_Y1 | SVG_GRAD_Y2 | SVG_GRAD_CY | SVG_GRAD_FY)) side = viewport_height;
  // For a viewport of 300 by 400 the side is sqrt(125000), about 353.6, so a radius of 50% is
  // about 176.8.
  if (bit == SVG_GRAD_R) side = std::sqrt((viewport_width * viewport_width + viewport_height * viewport_height) / 2);
  return value / 100.0 * side;
}

std::unique_ptr<cImageSVG> svg_load_file(std::string_view name) {
  try {
    if (!file_name_extension_in(name, {".svg"})) return nullptr;
    std::unique_ptr<cFlow> flow = flow_open_by_name(name);
    if (!flow) return nullptr;
    auto image = std::make_unique<cImageSVG>();
    // When Open fails the image is destroyed, and the reason in its log goes with it; callers see
    // only null.
    return image->Open(flow.get()) ? std::move(image) : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}
