// The image painter: a source rectangle of a bitmap (or the pattern canvas) mapped onto a
// parallelogram, drawn inside the current path through the transformations, the image
// filter, the tint and the clip layer, with the image's own alpha recorded into a hit
// test. And the pattern painter, which renders the fill's tile over the shape's box into
// the pattern canvas and draws that as an image.
#include <agg_bounding_rect.h>
#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_scanline.h>
#include <agg_span_converter.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_span_pattern_rgba.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "framework/core/zef_2D_agg.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/paint/zef_gradient_paint.h"
#include "framework/render/paint/zef_image_resample.h"

namespace {

using tSourcePixels = cImageSourceClip::tPixels;
using tSource = cImageSourceClip;
using tAffine = agg::span_interpolator_linear<agg::trans_affine>;
using tBase = rRendererPipeline::tBase;

// Source coordinates beyond this (in pixels) cannot be handed to AGG's interpolators,
// which work in 1/256 pixel in an int.
constexpr double cnImageMaxCoordinate = 4194304.0;  // 2^22

// The alpha of an image span as grey, for the hit mask.
template <class Generator>
class rAlphaSpan {
public:
  using color_type = agg::gray8;
  rAlphaSpan(Generator& generator, agg::span_allocator<agg::rgba8>& colours)
      : mGenerator(generator), mColours(colours) {}
  void prepare() { mGenerator.prepare(); }
  void generate(agg::gray8* span, int x, int y, unsigned len) {
    agg::rgba8* colours = mColours.allocate(len);
    mGenerator.generate(colours, x, y, len);
    for (unsigned i = 0; i < len; ++i) span[i] = agg::gray8(colours[i].a, 255);
  }

private:
  Generator& mGenerator;
  agg::span_allocator<agg::rgba8>& mColours;
};

// Where a drawing's rows come from: the rasteriser's sweep of its outline or, for a
// rectangle on whole pixels, that rectangle's rows, one solid span each, without cells.
class rImageRows {
public:
  explicit rImageRows(rRendererPipeline& p) : mPipeline(p) {}

  // The rows of the source (path 0) under the rasteriser's clip box and gamma as they
  // stand; rectangles: whether a rectangle on whole pixels may be taken as its rows.
  void Add(rVertexSource& source, bool rectangles) {
    rRectI rect{};
    mRectangle = rectangles && whole_pixel_rectangle(source, 0, rect) && mRows.Init(mPipeline.rasterizer, rect);
    if (mRectangle) return;
    mPipeline.rasterizer.reset();
    mPipeline.rasterizer.add_path(source, 0);
  }
  // draw(rows, scanline): rows the rasteriser or the rectangle's rows, with a scan line.
  template <class Draw>
  void Sweep(Draw&& draw) {
    if (mRectangle) {
      draw(mRows, mPipeline.scanlinePacked);
    } else {
      draw(mPipeline.rasterizer, mPipeline.scanline);
    }
  }

private:
  rRendererPipeline& mPipeline;
  rRectangleRows mRows;
  bool mRectangle = false;
};

template <class Generator>
void render_spans(rImageRows& outline, tBase& target, agg::span_allocator<agg::rgba8>& spans, Generator& generator,
                  rImageSpanFinish& finish) {
  outline.Sweep([&](auto& sweep, auto& scanline) {
    if (finish.Idle()) {
      agg::render_scanlines_aa(sweep, scanline, target, spans, generator);
    } else {
      agg::span_converter<Generator, rImageSpanFinish> converted(generator, finish);
      agg::render_scanlines_aa(sweep, scanline, target, spans, converted);
    }
  });
}

// As render_spans, leaving out the pixels of each span that lie in the covered boxes (device
// boxes the caller will paint over with opaque pixels): the parts left are generated as
// parts of the whole span (the interpolator begins the whole and steps on), so each pixel
// drawn is the one the whole span gives it. The boxes are those that meet the drawing.
template <class Rows, class Scanline, class Generator>
void render_spans_uncovered(Rows& rasterizer, Scanline& scanline, tBase& target, agg::span_allocator<agg::rgba8>& spans,
                            Generator& generator, rImageSpanFinish& finish, rSpanInterpolatorLinear& interpolator,
                            const std::vector<rRectI>& covered) {
  if (!rasterizer.rewind_scanlines()) return;
  scanline.reset(rasterizer.min_x(), rasterizer.max_x());
  generator.prepare();
  std::vector<std::pair<int, int>> runs;  // the covered runs of a row, sorted by start
  runs.reserve(covered.size());
  while (rasterizer.sweep_scanline(scanline)) {
    const int y = scanline.y();
    runs.clear();
    for (const rRectI& box : covered)
      if (y >= box.y1 && y < box.y2) runs.emplace_back(box.x1, box.x2);
    std::sort(runs.begin(), runs.end());
    unsigned count = scanline.num_spans();
    for (auto span = scanline.begin(); count; --count, ++span) {
      const int x = span->x, len = std::abs(int(span->len));
      // A solid span (negative length) has one cover for all its pixels.
      const agg::int8u* covers = span->len < 0 ? nullptr : span->covers;
      const auto draw = [&](int from, int to) {
        const unsigned part = unsigned(to - from);
        interpolator.Within(unsigned(from - x), unsigned(len));
        agg::rgba8* colours = spans.allocate(part);
        generator.generate(colours, from, y, part);
        if (!finish.Idle()) finish.generate(colours, from, y, part);
        target.blend_color_hspan(from, y, part, colours, covers ? covers + (from - x) : nullptr, *span->covers);
      };
      int at = x;
      const int end = x + len;
      for (const auto& [from, to] : runs) {
        if (to <= at) continue;
        if (from >= end) break;
        if (from > at) draw(at, from);
        at = std::max(at, to);
        if (at >= end) break;
      }
      if (at < end) draw(at, end);
    }
  }
  interpolator.Within(0, 0);
}

// Whether every point of the device box maps into the range the interpolators take.
template <class Transformer>
bool maps_within_range(const Transformer& inverse, const rRectI& box) {
  const double xs[2] = {double(box.x1), double(box.x2)};
  const double ys[2] = {double(box.y1), double(box.y2)};
  for (double x0 : xs) {
    for (double y0 : ys) {
      double x = x0, y = y0;
      inverse.transform(&x, &y);
      if (!(std::fabs(x) <= cnImageMaxCoordinate && std::fabs(y) <= cnImageMaxCoordinate)) return false;
    }
  }
  return true;
}

// The device box of a source (floor of the minima, ceiling of the maxima), cut to a box;
// false when nothing is left or the source has no finite vertex.
bool device_box(rVertexSource& source, unsigned path_id, const rRectI& limit, rRectI& box) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!agg::bounding_rect_single(source, path_id, &x1, &y1, &x2, &y2)) return false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  box.x1 = std::max(limit.x1, trunc_to_int(std::floor(x1)));
  box.y1 = std::max(limit.y1, trunc_to_int(std::floor(y1)));
  box.x2 = std::min(limit.x2, trunc_to_int(std::ceil(x2)));
  box.y2 = std::min(limit.y2, trunc_to_int(std::ceil(y2)));
  return box.x1 < box.x2 && box.y1 < box.y2;
}

// The pixels an image is drawn from: rows top to bottom, 4 bytes a pixel, R, G, B, A or
// (swapRedBlue) B, G, R, A.
struct rImagePixels {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int pitch = 0;
  bool swapRedBlue = false;

  void Copy(const rRGBABuffer& buffer) {
    if (!buffer.IsValid() || !buffer.Pixels()) return;
    data = buffer.Pixels();
    width = buffer.Width();
    height = buffer.Height();
    pitch = buffer.Pitch();
    swapRedBlue = false;
  }

  // The bitmap's own memory when nothing needs converting: a pre-multiplied 32-bit bitmap
  // with red at byte 0 or 2 and alpha at byte 3 (the filters work channel by channel, so
  // red and blue are swapped after filtering). Not when it shares memory with the surface
  // drawn on, whose pixels change under the drawing.
  bool InPlace(const cBitmap* bitmap, bool premultiplied, cSurface* surface) {
    if (!premultiplied || !bitmap->IsOpened() || !bitmap->Data()) return false;
    const uint8_t format = bitmap->PixelGeometry()->pixel_format;
    if (format != px32RGBA && format != px32BGRA) return false;
    const int32_t w = bitmap->Width(), h = bitmap->Height();
    const int64_t stride = bitmap->Stride();
    if (w < 1 || h < 1 || stride < int64_t(w) * 4 || stride > std::numeric_limits<int>::max()) return false;
    const uint8_t* begin = bitmap->Data();
    const uint8_t* end = begin + size_t(stride) * size_t(h - 1) + 4 * size_t(w);
    if (cPixelAccess* target = surface ? surface->Accessor(ACCESSOR_PLAIN) : nullptr; target && target->height()) {
      const uint8_t* first = target->row(0).ptr;
      const uint8_t* last = target->row(int(target->height()) - 1).ptr;
      const uint8_t* low = std::min(first, last);
      const uint8_t* high = std::max(first, last) + 4 * size_t(target->width());
      if (std::less<>()(begin, high) && std::less<>()(low, end)) return false;
    }
    data = begin;
    width = w;
    height = h;
    pitch = int(stride);
    swapRedBlue = format == px32BGRA;
    return true;
  }
};

// Whether every pixel of a 32-bit bitmap with alpha at byte 3 has alpha 255.
// Whether the straight-alpha bitmap is opaque throughout, kept for an unchanged bitmap.
bool straight_opaque(rImageResources& image, const cBitmap* bitmap) {
  const uint64_t id = bitmap->BufferId();
  if (id == 0) return false;
  // As the RGBA copy: a negative serial is never taken as unchanged.
  if (image.opaqueId != id || image.opaqueSerial != bitmap->Serial() || image.opaqueStamp != bitmap->SizeSerial() ||
      image.opaqueSerial < 0 || image.opaqueStamp < 0) {
    image.opaque = bitmap_alpha_opaque(bitmap, 0, 0, bitmap->Width(), bitmap->Height());
    image.opaqueId = id;
    image.opaqueSerial = bitmap->Serial();
    image.opaqueStamp = bitmap->SizeSerial();
  }
  return image.opaque;
}

// The resampling filter's working memory, kept for the thread's later pictures (a
// generator is made for every picture; it draws nothing else while it lives, so one
// room serves them all).
rSpanImageResample::cRoom& resample_room() {
  thread_local rSpanImageResample::cRoom room;
  return room;
}

}  // namespace

void cRendererSurface::NoteOpaqueBitmap(const cBitmap* bitmap) {
  if (!bitmap || bitmap->BufferId() == 0) return;
  rImageResources& image = ImageResources();
  image.opaque = true;
  image.opaqueId = bitmap->BufferId();
  image.opaqueSerial = bitmap->Serial();
  image.opaqueStamp = bitmap->SizeSerial();
}

rImageResources& cRendererSurface::ImageResources() {
  if (!mImage) mImage = std::make_unique<rImageResources>();
  rImageResources& image = *mImage;
  if (image.lutFilter != mState.imageFilter) {
    image_filter_lut_compute(image.lut, mState.imageFilter);
    image.lutFilter = mState.imageFilter;
  }
  return image;
}

void cRendererSurface::PaintImage(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                  const double parallelogram[6], bool premultiplied, cHitTest* hit) {
  mLastImageSampler = IMAGE_SAMPLER_NONE;
  if (!mAttached) return;
  rImageResources& image = ImageResources();
  // The filters mix pixels with each other and with the transparent black around the
  // source, which only pre-multiplied colours take: a straight-alpha bitmap is multiplied
  // once (the copy keeps it), so that its edges blend to what lies below, not to black. The
  // pattern canvas is drawn by a context, whose colours are pre-multiplied already. A
  // pre-multiplied bitmap in R, G, B, A or B, G, R, A order is read where it lies.
  // An opaque straight bitmap's pixels are pre-multiplied as they stand.
  rImagePixels pixels;
  if (bitmap) {
    const bool as_premultiplied = premultiplied || straight_opaque(image, bitmap);
    if (!pixels.InPlace(bitmap, as_premultiplied, mSurface)) {
      if (!image.buffer.FillFromBitmap(bitmap, !premultiplied)) return;
      pixels.Copy(image.buffer);
    }
  } else {
    pixels.Copy(image.patternCanvas);
  }
  if (!pixels.data) return;
  // A composition mode composes straight colours: the filtered ones are divided again.
  const bool straight_target = !premultiplied && mState.compositionMode != 0;
  sx1 = std::max(sx1, 0);
  sy1 = std::max(sy1, 0);
  sx2 = std::min(sx2, pixels.width);
  sy2 = std::min(sy2, pixels.height);
  if (sx2 <= sx1 || sy2 <= sy1) return;
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(parallelogram[i])) return;
  }

  // Where the image goes: the effect layer (the outline moved onto it), the clip layer or
  // the surface, through the pre-multiplied blender unless a composition mode composes.
  rRendererPipeline& p = *mPipeline;
  rVertexSource& device_shape = FillSource();
  rVertexSource* shape_source = &device_shape;
  if (!BeginPaint(shape_source)) return;
  rVertexSource& shape = *shape_source;
  const bool clipping = mState.clipOn != 0;
  const bool effect = EffectOpen();
  tBase effect_pre;
  tBase* target = p.target;
  if (!straight_target) {
    if (effect) {
      cPixelAccess* pre = mEffectSurface ? mEffectSurface->Accessor(ACCESSOR_PRE) : nullptr;
      if (!pre) return;
      effect_pre.attach(*pre);
      target = &effect_pre;
    } else {
      target = clipping ? &p.layerBasePre : &p.basePre;
    }
  }
  if (!target || !target->ren().width()) return;

  // The source: the part of the RGBA copy, so that nothing outside it is read.
  const int32_t width = sx2 - sx1;
  const int32_t height = sy2 - sy1;
  agg::rendering_buffer rows(const_cast<agg::int8u*>(pixels.data) + size_t(sy1) * size_t(pixels.pitch) + 4 * size_t(sx1),
                            unsigned(width), unsigned(height), pixels.pitch);
  tSourcePixels source_pixels(rows);
  tSource source(source_pixels, agg::rgba8(0, 0, 0, 0));

  // The painted box (on the effect layer while one is open) and the device box.
  rRectI limit = mDeviceClip;
  if (effect) rect_int_init(limit, 0, 0, mEffectBitmap->Width(), mEffectBitmap->Height());
  rRectI box{};
  if (!device_box(shape, 0, limit, box)) return;

  // The mapping from the source part onto the parallelogram and through the
  // transformations, as the clip shape goes through them.
  const bool list = mState.pipelineTransforms != 0;
  const bool world = !matrix_is_identity(mWorld);
  bool affine = !(list && HasNonAffine());
  agg::trans_affine forward(0, 0, width, height, parallelogram);
  double quad[8] = {parallelogram[0], parallelogram[1], parallelogram[2], parallelogram[3],
                    parallelogram[4], parallelogram[5], parallelogram[0] + parallelogram[4] - parallelogram[2],
                    parallelogram[1] + parallelogram[5] - parallelogram[3]};
  if (list) {
    for (int32_t i = 1; i <= mState.transformations.Count(); ++i) {
      const rTransformEntry* entry = mState.transformations.Entry(i);
      if (entry->kind > TRANSFORM_WARP_MAGNIFIER) continue;
      if (affine) {
        forward *= affine_to_agg(entry->affine);
      } else {
        for (int c = 0; c < 4; ++c) entry->Transform(quad[2 * c], quad[2 * c + 1]);
      }
    }
  }
  if (world) {
    if (affine) {
      forward *= affine_to_agg(mWorld);
    } else {
      for (int c = 0; c < 4; ++c) matrix_transform_point(mWorld, quad[2 * c], quad[2 * c + 1]);
    }
  }
  // The hit test records in device pixels, the painting on the effect layer.
  const agg::trans_affine device_forward = forward;
  double device_quad[8];
  std::copy(quad, quad + 8, device_quad);
  if (effect) {
    forward *= agg::trans_affine_translation(-mEffectX, -mEffectY);
    for (int c = 0; c < 4; ++c) {
      quad[2 * c] -= mEffectX;
      quad[2 * c + 1] -= mEffectY;
    }
  }

  rImageTintSpan tint;
  if (mState.fillPaintMode == PAINT_CENTERLINE) {
    tint.Init(COMPOSITION_INVERT_RGB, mState.tintColor);
  } else {
    tint.Init(mState.imageTintMode, mState.imageTintColor);
  }
  rImageSpanFinish finish(tint, straight_target, pixels.swapRedBlue);

  // Sampling: nearest pixel, bilinear, resampling when shrunk, or a kernel.
  auto choose = [&](double scale_x, double scale_y) {
    if (!mState.antiAlias ||
        (mState.pixelZoomMode == 1 && (scale_x < mState.pixelZoomLimitX || scale_y < mState.pixelZoomLimitY))) {
      return IMAGE_SAMPLER_NEAREST;
    }
    if (mState.imageFilter == 0) return IMAGE_SAMPLER_BILINEAR;
    if (affine && (scale_x > 1.125 || scale_y > 1.125)) return IMAGE_SAMPLER_RESAMPLE;
    if (mState.imageFilter == 1) return IMAGE_SAMPLER_BILINEAR;
    if (image.lut.diameter() == 2) return IMAGE_SAMPLER_FILTER_2X2;
    return IMAGE_SAMPLER_FILTER;
  };

  rImageRows outline(p);
  outline.Add(shape, mPictureRectangleRows);
  agg::span_allocator<agg::rgba8>& spans = image.spans;
  // The wave and swirl of the fill move the image as they move gradients: sampled bilinear
  // (nearest while aliased) over the distorted points.
  rPeriodicDistortion distortion;
  const bool distorted = mState.fillPaintMode == PAINT_NORMAL && gradient_distortion(mState, distortion);
  auto render_distorted = [&](const auto& inverse) {
    using tTransformer = std::remove_cv_t<std::remove_reference_t<decltype(inverse)>>;
    rDistortedInterpolator<tTransformer> interpolator;
    interpolator.Init(inverse, distortion);
    if (mState.antiAlias) {
      mLastImageSampler = IMAGE_SAMPLER_BILINEAR;
      rSpanImageBilinearClip<rDistortedInterpolator<tTransformer>> generator;
      generator.Init(rows, interpolator, agg::rgba8(0, 0, 0, 0), rChannelOrder{});
      render_spans(outline, *target, spans, generator, finish);
    } else {
      mLastImageSampler = IMAGE_SAMPLER_NEAREST;
      rSpanImageNearestClip<rDistortedInterpolator<tTransformer>> generator;
      generator.Init(rows, interpolator, agg::rgba8(0, 0, 0, 0), rChannelOrder{});
      render_spans(outline, *target, spans, generator, finish);
    }
  };
  if (distorted) {
    if (affine) {
      agg::trans_affine inverse = forward;
      const double determinant = forward.determinant();
      if (!(std::fabs(determinant) > 1e-300) || !std::isfinite(determinant)) return;
      inverse.invert();
      render_distorted(inverse);
    } else {
      rPerspectiveInverse inverse;
      if (!inverse.Init(quad, width, height)) return;
      render_distorted(inverse);
    }
  } else if (affine) {
    agg::trans_affine inverse = forward;
    const double determinant = forward.determinant();
    if (!(std::fabs(determinant) > 1e-300) || !std::isfinite(determinant)) return;
    inverse.invert();
    if (!maps_within_range(inverse, box)) return;
    tAffine interpolator(inverse);
    double scale_x = 1, scale_y = 1;
    inverse.scaling_abs(&scale_x, &scale_y);
    mLastImageSampler = choose(scale_x, scale_y);
    switch (mLastImageSampler) {
      case IMAGE_SAMPLER_NEAREST: {
        rSpanImageNearest<tAffine> generator(rows, interpolator);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
      case IMAGE_SAMPLER_BILINEAR: {
        // The generator puts red and blue back itself.
        rSpanImageBilinear<tAffine> generator(rows, interpolator, pixels.swapRedBlue);
        rImageSpanFinish in_order(tint, straight_target);
        if (in_order.Idle()) {
          outline.Sweep([&](auto& sweep, auto& scanline) {
            render_image_spans(sweep, scanline, *target, spans, generator, pixels.swapRedBlue, mPictureWholeRows);
          });
        } else {
          render_spans(outline, *target, spans, generator, in_order);
        }
        break;
      }
      case IMAGE_SAMPLER_RESAMPLE: {
        rSpanImageResample::tInterpolator step(inverse);
        rSpanImageResample generator(rows, step, image.lut, eResamplePath::best, &resample_room());
        // Only on the surface itself, where the covered boxes lie.
        std::vector<rRectI> covered;
        if (!effect && !clipping)
          for (const rRectI& c : mCovered)
            if (c.x1 < box.x2 && c.x2 > box.x1 && c.y1 < box.y2 && c.y2 > box.y1) covered.push_back(c);
        if (covered.empty()) {
          render_spans(outline, *target, spans, generator, finish);
        } else {
          outline.Sweep([&](auto& sweep, auto& scanline) {
            render_spans_uncovered(sweep, scanline, *target, spans, generator, finish, step, covered);
          });
        }
        break;
      }
      case IMAGE_SAMPLER_FILTER_2X2: {
        agg::span_image_filter_rgba_2x2<tSource, tAffine> generator(source, interpolator, image.lut);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
      default: {
        agg::span_image_filter_rgba<tSource, tAffine> generator(source, interpolator, image.lut);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
    }
  } else {
    rPerspectiveInverse inverse;
    if (!inverse.Init(quad, width, height) || !maps_within_range(inverse, box)) return;
    using tInterpolator = rPointInterpolator<rPerspectiveInverse>;
    tInterpolator interpolator(inverse);
    // The scale at the middle of the drawn box.
    double mx = (box.x1 + box.x2) * 0.5, my = (box.y1 + box.y2) * 0.5;
    double ax = mx, ay = my, bx = mx + 1, by = my, cx = mx, cy = my + 1;
    inverse.transform(&ax, &ay);
    inverse.transform(&bx, &by);
    inverse.transform(&cx, &cy);
    mLastImageSampler = choose(std::hypot(bx - ax, by - ay), std::hypot(cx - ax, cy - ay));
    switch (mLastImageSampler) {
      case IMAGE_SAMPLER_NEAREST: {
        agg::span_image_filter_rgba_nn<tSource, tInterpolator> generator(source, interpolator);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
      case IMAGE_SAMPLER_BILINEAR: {
        agg::span_image_filter_rgba_bilinear<tSource, tInterpolator> generator(source, interpolator);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
      case IMAGE_SAMPLER_FILTER_2X2: {
        agg::span_image_filter_rgba_2x2<tSource, tInterpolator> generator(source, interpolator, image.lut);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
      default: {
        agg::span_image_filter_rgba<tSource, tInterpolator> generator(source, interpolator, image.lut);
        render_spans(outline, *target, spans, generator, finish);
        break;
      }
    }
  }
  EndPaint();

  if (!hit) return;
  // Recording areas: the outline itself, holes and all.
  if (hit->RecordAreas()) {
    RecordHit(device_shape, 0, hit, true);
    return;
  }
  rRectI hit_box{};
  if (!device_box(device_shape, 0, mDeviceClip, hit_box)) return;
  if (!hit->RecordBox(hit_box.x1, hit_box.y1, hit_box.x2, hit_box.y2, 0, mDeviceClip, mOriginX, mOriginY)) return;
  // The image's own alpha into the hit mask, so that transparent pixels do not hit.
  rCoverageMask& mask = hit->MaskPixels();
  if (!mask.IsValid()) return;
  const int32_t mx = mask.X1(), my = mask.Y1();
  rGray8Pixels grey(mask);
  agg::renderer_base<agg::pixfmt_gray8> hit_target(grey.Format());
  const rAffineMatrix to_mask{1, 0, 0, 1, -double(mx), -double(my)};
  rAffineTransformer mover{&to_mask};
  tTransformLink<rAffineTransformer> moved;
  moved.Bind(&mover, &device_shape);
  p.SetClipBox(p.rasterizer, 0, 0, mask.Width(), mask.Height());
  outline.Add(moved, mPictureRectangleRows);
  auto render_colours = [&](auto& colours) {
    rAlphaSpan<std::remove_reference_t<decltype(colours)>> alpha(colours, image.spans);
    outline.Sweep([&](auto& sweep, auto& scanline) {
      agg::render_scanlines_aa(sweep, scanline, hit_target, image.graySpans, alpha);
    });
  };
  auto render_alpha = [&](auto& interpolator) {
    using tInterpolator = std::remove_reference_t<decltype(interpolator)>;
    // The same pixels either way; the affine mapping through the faster generators.
    if constexpr (std::is_same_v<tInterpolator, tAffine>) {
      if (mState.antiAlias) {
        rSpanImageBilinear<tAffine> colours(rows, interpolator);
        render_colours(colours);
      } else {
        rSpanImageNearest<tAffine> colours(rows, interpolator);
        render_colours(colours);
      }
    } else if (mState.antiAlias) {
      agg::span_image_filter_rgba_bilinear<tSource, tInterpolator> colours(source, interpolator);
      render_colours(colours);
    } else {
      agg::span_image_filter_rgba_nn<tSource, tInterpolator> colours(source, interpolator);
      render_colours(colours);
    }
  };
  if (affine) {
    agg::trans_affine inverse = agg::trans_affine_translation(mx, my);
    agg::trans_affine back = device_forward;
    back.invert();
    inverse *= back;
    tAffine interpolator(inverse);
    render_alpha(interpolator);
  } else {
    // The checks of the painting, for the device's quadrilateral and the mask's box.
    rPerspectiveInverse inverse;
    if (!inverse.Init(device_quad, width, height)) {
      RestoreClipBox();
      return;
    }
    inverse.dx = mx;
    inverse.dy = my;
    const rRectI mask_box{0, 0, mask.Width(), mask.Height()};
    if (!maps_within_range(inverse, mask_box)) {
      RestoreClipBox();
      return;
    }
    rPointInterpolator<rPerspectiveInverse> interpolator(inverse);
    render_alpha(interpolator);
  }
  if (hit->ClipWithLayer() && clipping && mMask) hit->ClipToLayer(ClipMask(), mBuiltWidth, mBuiltHeight, ClipMaskPitch());
  RestoreClipBox();
}

void cRendererSurface::PaintPattern(rVertexSource& source, const rRectD& box, unsigned path_id, cHitTest* hit) {
  (void)source;  // the image painter fills the current path's own fill source
  (void)path_id;
  const rRGBABuffer* tile = mState.fillPattern.get();
  if (!mAttached || !mState.patternOn || !tile || !tile->IsValid()) return;
  const double box_width = std::round(box.x2 - box.x1);
  const double box_height = std::round(box.y2 - box.y1);
  if (!(box_width >= 1 && box_height >= 1) || box_width * box_height > double(cnPatternCanvasMaxPixels)) return;
  const int32_t w = int32_t(box_width), h = int32_t(box_height);
  rImageResources& image = ImageResources();
  if (!image.patternCanvas.Allocate(w, h)) return;

  // The phase of the tile grid: at the box's corner, or from the origin of user space.
  const int64_t tile_w = tile->Width(), tile_h = tile->Height();
  const bool repeat = mState.patternOption2 == 1;
  int64_t ox = mState.patternValue1, oy = mState.patternValue2;
  if (mState.patternOption1 == 0) {
    const int64_t pw = mState.patternOption2 == 2 ? 2 * tile_w : tile_w;
    const int64_t ph = mState.patternOption2 == 2 ? 2 * tile_h : tile_h;
    ox = (int64_t(std::clamp(std::floor(box.x1), -1e15, 1e15)) + ox) % pw;
    oy = (int64_t(std::clamp(std::floor(box.y1), -1e15, 1e15)) + oy) % ph;
  }
  // Brought into one period of the wrap, which changes nothing but keeps x + offset small.
  const int64_t period_w = repeat ? tile_w : 2 * tile_w, period_h = repeat ? tile_h : 2 * tile_h;
  ox = (ox % period_w + period_w) % period_w;
  oy = (oy % period_h + period_h) % period_h;

  agg::rendering_buffer tile_rows(tile->Pixels(), unsigned(tile_w), unsigned(tile_h), tile->Pitch());
  tSourcePixels tile_pixels(tile_rows);
  agg::rendering_buffer canvas_rows(image.patternCanvas.Pixels(), unsigned(w), unsigned(h), image.patternCanvas.Pitch());
  tSourcePixels canvas(canvas_rows);
  auto fill = [&](auto& wrapped) {
    agg::span_pattern_rgba<std::remove_reference_t<decltype(wrapped)>> pattern(wrapped, unsigned(ox), unsigned(oy));
    agg::rgba8* span = image.spans.allocate(unsigned(w));
    for (int32_t y = 0; y < h; ++y) {
      pattern.generate(span, 0, y, unsigned(w));
      canvas.copy_color_hspan(0, y, unsigned(w), span);
    }
  };
  if (repeat) {
    agg::image_accessor_wrap<tSourcePixels, agg::wrap_mode_repeat_auto_pow2, agg::wrap_mode_repeat_auto_pow2> wrapped(
        tile_pixels);
    fill(wrapped);
  } else {
    agg::image_accessor_wrap<tSourcePixels, agg::wrap_mode_reflect_auto_pow2, agg::wrap_mode_reflect_auto_pow2>
        wrapped(tile_pixels);
    fill(wrapped);
  }

  double parallelogram[6] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2};
  for (int c = 0; c < 3; ++c) matrix_transform_point(mShapeMatrix, parallelogram[2 * c], parallelogram[2 * c + 1]);
  PaintImage(nullptr, 0, 0, w, h, parallelogram, false, hit);
}
