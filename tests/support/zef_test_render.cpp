/*
 * Turns render state into values a test can compare and print. A graphics state, or a pen, fill or
 * shadow, is flattened into texts stored under field names; shared templates fill in the common
 * groups, so a snapshot object and the full state use the same names for the same fields. The
 * second half reads pixels: pixel_at turns a bitmap's byte order into r, g, b, a, and the canvas
 * methods compare, count and collect on top of it.
 */
#include "support/zef_test_render.h"

#include <cstdlib>
#include <sstream>

#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_style_snapshots.h"

namespace zef_test {

namespace {

template <class T>
std::string text(const T& value) {
  // The stream has its default precision, so floating values that differ only beyond six
  // significant digits give the same text: 1.0000001 and 1 both print as 1.
  std::ostringstream out;
  out << value;
  return out.str();
}
// A stream would print a uint8_t as a character, 65 as the letter A. This overload is preferred
// for that type and gives the number.
std::string text(uint8_t value) { return std::to_string(int(value)); }
// Only whether the pointer is set is recorded, as an address differs between objects and runs and
// would make equal states look different.
std::string pointer_text(const void* pointer) { return pointer ? "set" : "null"; }

std::string color(const rPaintColor& c) {
  std::string out = text(c.r) + "," + text(c.g) + "," + text(c.b) + "," + text(c.a);
  // The color is held both as channels and as the combined v. The mark appears when the two
  // disagree, so a color changed in only one of its forms shows up in a comparison.
  if (c.v != paint_color(c.r, c.g, c.b, c.a).v) out += "!v";
  return out;
}
// Adds the separate alpha kept beside the color, so 255,0,0,255/128 shows both alphas even when
// they differ.
std::string color(const rPaintColor& c, uint8_t own) { return color(c) + "/" + text(own); }

std::string gradient(uint8_t kind, const void* object) { return text(kind) + "/" + pointer_text(object); }

// The pen fields of a state or of a cPen, which share their names.
template <class P>
void add_pen(tFields& f, const P& p) {
  f["penPaintMode"] = text(p.penPaintMode);
  f["keptLineStyle"] = text(p.keptLineStyle);
  f["lineStyle"] = text(p.lineStyle);
  f["penGradientOn"] = text(p.penGradientOn);
  f["penColor"] = color(p.penColor, p.penAlpha);
  f["lineCap"] = text(p.lineCap);
  f["lineJoin"] = text(p.lineJoin);
  f["penReserved1"] = text(p.penReserved1);
  f["miterLimit"] = text(p.miterLimit);
  f["lineWidth"] = text(p.lineWidth);
  f["markerBaseScale"] = text(p.markerBaseScale);
  f["pipelineTransforms"] = text(p.pipelineTransforms);
  f["penReserved3"] = text(p.penReserved3);
  f["penDistortion"] = text(p.penDistortion);
  f["penReserved4"] = text(p.penReserved4);
  // Path and dash lists are represented by their counts, with the start offset for dashes; two
  // lists of equal length but other contents give the same text.
  f["dashes"] = text(p.dashes.Count()) + " from " + text(p.dashes.Start());
  f["markersOn"] = text(p.markersOn);
  f["beginMarkerOn"] = text(p.beginMarkerOn);
  f["finalMarkerOn"] = text(p.finalMarkerOn);
  f["markerSize"] = text(p.markerSize);
  f["markerSizeOn"] = text(p.markerSizeOn);
  f["beginMarkerScale"] = text(p.beginMarkerScale);
  f["finalMarkerScale"] = text(p.finalMarkerScale);
  f["beginMarker"] = text(p.beginMarker.Count());
  f["finalMarker"] = text(p.finalMarker.Count());
  f["vertexMarkersOn"] = text(p.vertexMarkersOn);
  f["vertexMarkerValues"] =
      text(p.vertexMarkerValue1) + " " + text(p.vertexMarkerValue2) + " " + text(p.vertexMarkerValue3);
  f["vertexMarker"] = text(p.vertexMarker.Count());
  f["vertexMarkerAtFirst"] = text(p.vertexMarkerAtFirst);
  f["vertexMarkerAtLast"] = text(p.vertexMarkerAtLast);
  f["vertexMarkerRotate"] = text(p.vertexMarkerRotate);
  f["vertexMarkerColor"] = color(p.vertexMarkerColor, p.vertexMarkerAlpha);
  f["imageLineOn"] = text(p.imageLineOn);
  // The settings are added up in an int, so the sum does not wrap at 256. It does not tell which
  // entry holds which value: 1, 0 and 0, 1 look alike.
  int settings = 0;
  for (uint8_t b : p.imageLineSettings) settings += b;
  f["imageLineSettings"] = text(settings) + " " + text(p.imageLineValue1) + " " + text(p.imageLineValue2);
  f["penGradient"] = gradient(p.penGradientKind, p.penGradient);
}

template <class F>
void add_fill(tFields& f, const F& p) {
  // Reads only members that a graphics state and a cFill have under the same names, so a field
  // added here must exist in both.
  f["fillPaintMode"] = text(p.fillPaintMode);
  f["keptFillMode"] = text(p.keptFillMode);
  f["fillMode"] = text(p.fillMode);
  f["fillColor"] = color(p.fillColor, p.fillAlpha);
  f["fillRule"] = text(p.fillRule);
  f["patternOn"] = text(p.patternOn);
  f["patternOption1"] = text(p.patternOption1);
  f["patternValues"] = text(p.patternValue1) + " " + text(p.patternValue2);
  f["patternOption2"] = text(p.patternOption2);
  f["fillGradient"] = gradient(p.fillGradientKind, p.fillGradient);
  f["distortion"] = text(p.distortionOn) + " " + text(p.waveOrder) + " " + text(p.swirlOrder) + " " +
                    text(p.distortionCenterX) + "," + text(p.distortionCenterY) + " " + text(p.distortionPeriod) +
                    " " + text(p.distortionAmplitude) + " " + text(p.distortionPhase);
}

template <class S>
void add_shadow(tFields& f, const S& p) {
  // Instantiated for a graphics state and for a cShadow, which must both offer these members.
  f["shadowPaintMode"] = text(p.shadowPaintMode);
  f["keptShadowMode"] = text(p.keptShadowMode);
  f["shadowMode"] = text(p.shadowMode);
  f["shadowEffect"] = text(p.shadowEffect);
  f["shadowDirection"] = text(p.shadowDirection);
  f["shadowColor"] = color(p.shadowColor, p.shadowAlpha);
  f["shadowBlur"] = text(p.shadowBlur);
  f["shadowDistance"] = text(p.shadowDistance);
  std::string cast;
  // The comma goes in front of the entries after the first, so the five values are joined without
  // one at the end.
  for (int i = 0; i < 5; ++i) cast += (i ? "," : "") + text(p.shadowCast[i]);
  f["shadowCast"] = cast;
  f["shadowFromFill"] = text(p.shadowFromFill);
  f["shadowGradient"] = pointer_text(p.shadowGradient);
}

}  // namespace

tFields state_fields(const rGraphicsState& s) {
  tFields f;
  f["antiAlias"] = text(s.antiAlias);
  f["skipInvisible"] = text(s.skipInvisible);
  f["compositionMode"] = text(s.compositionMode);
  f["masterAlpha"] = text(s.masterAlpha);
  f["gamma"] = text(s.gamma);
  f["pixelSnapOn"] = text(s.pixelSnapOn);
  f["pixelSnapX"] = text(s.pixelSnapX);
  f["pixelSnapY"] = text(s.pixelSnapY);
  f["effectOn"] = text(s.effectOn);
  f["effectCallback"] = s.effectCallback ? "set" : "none";
  f["effectMargin"] = text(s.effectMargin);
  f["tintColor"] = color(s.tintColor, s.tintAlpha);
  f["svgColor"] = color(s.svgColor, s.svgAlpha);
  f["transformations"] = text(s.transformations.Count());
  const rAffineMatrix& m = s.stateMatrix;
  // The order is sx, shy, shx, sy, tx, ty, so an untouched identity matrix reads 1,0,0,1,0,0.
  f["stateMatrix"] = text(m.sx) + "," + text(m.shy) + "," + text(m.shx) + "," + text(m.sy) + "," + text(m.tx) + "," +
                     text(m.ty);
  f["clipOn"] = text(s.clipOn);
  f["clipDirty"] = text(s.clipDirty);
  f["clipInside"] = text(s.clipInside);
  f["clipEachEntry"] = text(s.clipEachEntry);
  f["clipEntries"] = text(s.clipEntries.Count());
  f["clipReserved"] = text(s.clipReserved);
  // These three calls use the same templates as pen_fields, fill_fields and shadow_fields, so
  // their results can be matched against this one key by key.
  add_pen(f, s);
  add_fill(f, s);
  add_shadow(f, s);
  f["imageFilter"] = text(s.imageFilter);
  f["imageTintMode"] = text(s.imageTintMode);
  f["imageTintColor"] = color(s.imageTintColor);
  f["pixelZoom"] = text(s.pixelZoomMode) + " " + text(s.pixelZoomLimitX) + " " + text(s.pixelZoomLimitY);
  f["textMode"] = text(s.textMode);
  f["textColor"] = color(s.textColor, s.textAlpha);
  f["font"] = pointer_text(s.font);
  f["textAlign"] = text(s.textAlignH) + " " + text(s.textAlignV);
  f["textAngle"] = text(s.textAngle);
  f["textScale"] = text(s.textScaleX) + " " + text(s.textScaleY);
  f["lineSpacing"] = text(s.lineSpacing);
  f["textGradientMode"] = text(s.textGradientMode);
  f["glyphHinting"] = text(s.glyphHinting);
  f["kerning"] = text(s.kerning);
  f["textBackgroundOn"] = text(s.textBackgroundOn);
  f["textBackgroundReserved"] = text(s.textBackgroundReserved);
  f["textBackgroundColor"] = color(s.textBackgroundColor, s.textBackgroundAlpha);
  f["underline"] = text(s.underline) + " " + text(s.underlineWordsOnly) + " " + text(s.underlinePercent) + " " +
                   pointer_text(s.underlineReserved);
  f["strikeout"] = text(s.strikeout) + " " + text(s.strikeoutWordsOnly) + " " + text(s.strikeoutPercent) + " " +
                   pointer_text(s.strikeoutReserved);
  return f;
}

// Holds only the pen's keys; to compare it with state_fields, look up these keys there, since the
// full state has many more.
tFields pen_fields(const cPen& pen) {
  tFields f;
  add_pen(f, pen);
  return f;
}

tFields fill_fields(const cFill& fill) {
  tFields f;
  add_fill(f, fill);
  return f;
}

tFields shadow_fields(const cShadow& shadow) {
  tFields f;
  add_shadow(f, shadow);
  return f;
}

std::vector<uint8_t> mask_bytes(const rCoverageMask& mask) {
  std::vector<uint8_t> bytes;
  // An invalid mask gives an empty vector, unlike a valid mask without coverage, which gives width
  // * height zeros.
  if (!mask.IsValid()) return bytes;
  bytes.reserve(size_t(mask.Width()) * size_t(mask.Height()));
  for (int32_t y = 0; y < mask.Height(); ++y) {
    int32_t x1 = 0, x2 = 0;
    const uint8_t* row = mask.Row(y, x1, x2);
    // Row reports the covered span as x1 up to but not including x2, and row is read only inside
    // it. With a width of 5 and a span of 1 to 3, the output is 0, row[1], row[2], 0, 0.
    for (int32_t x = 0; x < mask.Width(); ++x) bytes.push_back(x >= x1 && x < x2 ? row[x] : 0);
  }
  return bytes;
}

// The order table gives the byte offset of each channel within a pixel, so callers need not know
// the bitmap's layout. A bitmap without an alpha byte answers 255 for it. A missing row or table
// gives four zeros, but x is not checked and must lie within the width.
rRGBA pixel_at(cBitmap& bitmap, int32_t x, int32_t y) {
  const uint8_t* row = bitmap.ScanLine(y);
  const uint8_t* order = bitmap.Order();
  if (!row || !order) return {0, 0, 0, 0};
  const bool wide = bitmap.Is32Bit();
  const uint8_t* p = row + x * (wide ? 4 : 3);
  return {p[order[0]], p[order[1]], p[order[2]], wide ? p[order[3]] : uint8_t(255)};
}

// The bitmap is painted in one color first, then the surface is bound to it, and only then is the
// surface attached to rs. Keep that order, as each step uses the result of the one before.
rCanvas::rCanvas(int32_t width, int32_t height, int32_t selector, uint32_t argb)
    : bitmap(bitmap_of(width, height, selector, [argb](int32_t, int32_t) { return argb; })) {
  EXPECT_TRUE(surface.Bind(bitmap.get(), true));
  EXPECT_TRUE(rs.Attach(&surface));
}

bool rCanvas::IsWhite(int32_t x, int32_t y) {
  const rRGBA p = At(x, y);
  return p.r == 255 && p.g == 255 && p.b == 255;
}

// Red sits in the lowest byte of rgba, so 0x0000FF asks for pure red and 0xFF0000 for pure blue.
// The alpha of the pixel and the top byte of rgba are ignored.
bool rCanvas::Is(int32_t x, int32_t y, uint32_t rgba) {
  const rRGBA p = At(x, y);
  return p.r == uint8_t(rgba) && p.g == uint8_t(rgba >> 8) && p.b == uint8_t(rgba >> 16);
}

// Four bytes per pixel in the order r, g, b, a whatever the bitmap's own format, so canvases of
// different formats can be compared.
std::vector<uint8_t> rCanvas::Pixels() {
  std::vector<uint8_t> all;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      const rRGBA p = At(x, y);
      all.insert(all.end(), {p.r, p.g, p.b, p.a});
    }
  }
  return all;
}

// Counts the pixels that are not pure white, which equals the changed ones only on a canvas that
// started out white.
int32_t rCanvas::ChangedPixels() {
  int32_t n = 0;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    for (int32_t x = 0; x < bitmap->Width(); ++x) n += IsWhite(x, y) ? 0 : 1;
  }
  return n;
}

int32_t rCanvas::Ink() {
  int32_t n = 0;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    // Relies on Inked rather than IsWhite, so this count can differ from ChangedPixels.
    for (int32_t x = 0; x < bitmap->Width(); ++x) n += Inked(x, y) ? 1 : 0;
  }
  return n;
}

// Walks this canvas's size, so the other one must be at least as large. The tolerance is inclusive
// and holds for each channel separately: with 2, the values 100 and 102 match and 100 and 103 do
// not. Alpha takes no part.
bool rCanvas::Same(rCanvas& other, int tolerance) {
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      const rRGBA a = At(x, y), b = other.At(x, y);
      if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace zef_test
