/*
 * Checks a renderer surface pixel by pixel and field by field, from attaching a bitmap to
 * detaching it again. Most drawing goes through one path: a helper fills the surface's scratch
 * path, makes it the current path and paints the fill source, which reads that path through the
 * transformations. Settings therefore have to be in place before the painting call, and clipped
 * drawing reaches the bitmap when the clip period ends, by EndClip, ResetClip(true) or Detach.
 * Many tests are tables of named cases, each run on a fresh canvas or renderer so that no state
 * carries over. The later clip tests compare whole pictures, either with recorded hashes or with a
 * second canvas drawn another way.
 */
#include "framework/render/context/zef_renderer.h"

#include <agg_bounding_rect.h>
#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/geometry/zef_transformations.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::has_record;
using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::rRGBA;
using zef_test::state_fields;

using zef_test::cnQuad;

// A bitmap of one colour (R in the lowest byte).
BitmapPtr plain_bitmap(int32_t width, int32_t height, int32_t selector, uint32_t rgba) {
  // Swaps the lowest and the third byte and leaves alpha and green where they are, since bitmap_of
  // is given ARGB values. For example 0xFF302010 becomes 0xFF102030.
  const uint32_t argb = (rgba & 0xFF00FF00u) | ((rgba & 0xFF) << 16) | ((rgba >> 16) & 0xFF);
  return zef_test::bitmap_of(width, height, selector, [argb](int32_t, int32_t) { return argb; });
}

// The rectangle filled through the canvas's fill source in the colour.
void fill_rect(rCanvas& canvas, double x1, double y1, double x2, double y2, const rPaintColor& color) {
  // The scratch path belongs to the surface and is used again by each call, so it must be cleared
  // first; otherwise the outlines of earlier rectangles would be filled again with this one.
  cPath& path = canvas.rs.ScratchPath();
  path.Clear();
  path.MoveTo(x1, y1);
  path.LineTo(x2, y1);
  path.LineTo(x2, y2);
  path.LineTo(x1, y2);
  path.ClosePolygon();
  // The surface keeps a pointer to these vertices, so the path must stay alive and unchanged until
  // the painting is done. A shape position of (0, 0) leaves the path where its coordinates put it.
  canvas.rs.SetCurrentPath(&path.Vertices(), 0, 0);
  // The colour is handed over directly and the fill colour in the state is not consulted. A caller
  // that wants the stored, alpha-adjusted fill colour has to pass its alpha in.
  canvas.rs.PaintSolid(canvas.rs.FillSource(), true, 0, color);
}

// Opaque red over white leaves the red channel at 255 and takes green from 255 down to 0, so the
// tests below read green as the measure of coverage: half a pixel covered leaves about 127.
const rPaintColor cnRedPaint = paint_color(255, 0, 0, 255);

// ---- attach ----

// A scene that shows only part of a large picture draws in the picture's coordinates with
// the part's position, negated, as the origin.
TEST(RendererSurface, OriginMovesEverythingDrawnFromTheNextAttach) {
  BitmapPtr bitmap = plain_bitmap(20, 10, bmf_32BGRA, 0xFFFFFFFFu);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  EXPECT_EQ(rs.Width(), 0);
  EXPECT_FALSE(rs.HasOrigin());
  // The origin has to be set before Attach, because calls made while attached are dropped:
  // SetOrigin(5, 5) and ResetOrigin further down leave (-100, 0) in place.
  rs.SetOrigin(-100, 0);
  EXPECT_TRUE(rs.HasOrigin());
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  EXPECT_EQ(rs.Width(), 20);
  EXPECT_EQ(rs.Height(), 10);
  // Ignored while attached.
  rs.SetOrigin(5, 5);
  rs.ResetOrigin();
  int32_t dx = 0, dy = 0;
  rs.GetOrigin(dx, dy);
  EXPECT_EQ(dx, -100);
  EXPECT_EQ(dy, 0);
  // The picture's x 104..108 lands on device pixels 4..8, through any world matrix.
  rs.SetWorldMatrix(affine_identity(), true);
  cPath& path = rs.ScratchPath();
  path.Clear();
  path.MoveTo(104, 2);
  path.LineTo(108, 2);
  path.LineTo(108, 6);
  path.LineTo(104, 6);
  path.ClosePolygon();
  rs.SetCurrentPath(&path.Vertices(), 0, 0);
  rs.PaintSolid(rs.FillSource(), true, 0, cnRedPaint);
  // Columns 3 and 8 are the neighbours just outside the square: 104 - 100 = 4 is the first column
  // covered and 108 - 100 = 8 the first one past it, so an origin off by one pixel fails on one
  // side or the other.
  EXPECT_EQ(pixel_at(*bitmap, 3, 4).g, 255);
  EXPECT_EQ(pixel_at(*bitmap, 4, 4).g, 0);
  EXPECT_EQ(pixel_at(*bitmap, 7, 4).g, 0);
  EXPECT_EQ(pixel_at(*bitmap, 8, 4).g, 255);
  rs.Detach();
  EXPECT_EQ(rs.Width(), 0);

  // (0, 0) switches it off; so does ResetOrigin.
  rs.SetOrigin(0, 0);
  EXPECT_FALSE(rs.HasOrigin());
  // One coordinate other than 0 is enough for an origin to count as set.
  rs.SetOrigin(0, 3);
  EXPECT_TRUE(rs.HasOrigin());
  rs.ResetOrigin();
  EXPECT_FALSE(rs.HasOrigin());
  rs.GetOrigin(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

// A failed Attach does more than refuse the new surface: it also lets go of the one attached
// before and logs which condition failed.
TEST(RendererSurface, AttachFailuresKeepItDetached) {
  BitmapPtr bitmap = plain_bitmap(4, 4, bmf_32BGRA, 0xFFFFFFFFu);
  cSurfaceBitmap never_bound;
  cPath not_a_surface;
  struct Case {
    const char* name;
    cBase* surface;
    // The condition's text as it is looked for in the log, together with errPreCondition.
    // Rewording the condition in the renderer means changing it here too.
    const char* tag;
  } cases[] = {
      {"null", nullptr, "{surface=NIL}"},
      {"a path", &not_a_surface, "{not surface.Identify(id_cSurface )}"},
      {"never bound", &never_bound, "{not surface.IsAssigned}"},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    cSurfaceBitmap good;
    // A good surface is attached first, so that the checks after the failing call show the old
    // attachment being dropped and not merely a renderer that was detached from the start.
    ASSERT_TRUE(good.Bind(bitmap.get(), true));
    ASSERT_TRUE(rs.Attach(&good));
    EXPECT_FALSE(rs.Attach(c.surface)) << c.name;
    EXPECT_FALSE(rs.IsAttached()) << c.name;
    EXPECT_EQ(rs.Surface(), nullptr) << c.name;
    EXPECT_TRUE(has_record(rs, errPreCondition, c.tag)) << c.name << ": " << zef_test::log_text(rs);
    // Drawing while detached changes nothing.
    rs.FillSurface(0xFF0000FFu);
    EXPECT_EQ(pixel_at(*bitmap, 1, 1).r, 255) << c.name;
  }
}

// Detach treats the two kinds of surface differently, and code that reuses a surface object has to
// know which kind it holds.
TEST(RendererSurface, BindingAfterDetach) {
  BitmapPtr bitmap = plain_bitmap(8, 8, bmf_24BGR, 0xFFFFFFFFu);
  cRendererSurface rs;
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  EXPECT_TRUE(rs.IsAttached());
  EXPECT_EQ(rs.VisibleArea().x2, 8);
  EXPECT_EQ(rs.VisibleArea().y2, 8);
  rs.Detach();
  EXPECT_FALSE(rs.IsAttached());
  EXPECT_FALSE(surface.IsAssigned());  // a bitmap surface is bound anew for every pass
  // With its binding gone the same surface object is refused until Bind is called again, so a
  // bitmap surface needs one Bind for each Attach.
  EXPECT_FALSE(rs.Attach(&surface));
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  EXPECT_TRUE(rs.Attach(&surface));
  rs.Detach();

  rRGBABuffer buffer;
  ASSERT_TRUE(buffer.Allocate(5, 5));
  cSurfaceBitmapRGBA rgba;
  ASSERT_TRUE(rgba.Bind(&buffer));
  ASSERT_TRUE(rs.Attach(&rgba));
  rs.Detach();
  EXPECT_TRUE(rgba.IsAssigned());  // an RGBA copy stays bound
  // No second Bind here, in contrast to the bitmap surface above.
  EXPECT_TRUE(rs.Attach(&rgba));
}

TEST(RendererSurface, AttachResetsTheWholeState) {
  rCanvas canvas(20, 20);
  cRendererSurface& rs = canvas.rs;
  // The expected values come from a newly built rGraphicsState, not from a list written out here.
  // A field is covered by this test once state_fields reports it.
  const auto defaults = state_fields(rGraphicsState());
  rs.SetAntiAlias(false);
  rs.SetAlpha(100);
  rs.SetGamma(2);
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetSkipInvisible(true);
  rs.Translate(5, 5);
  rs.SetViewport(ASPECT_STRETCH, 0, 0, 1, 1, 0, 0, 10, 10);
  rs.SetWorldMatrix({2, 0, 0, 2, 0, 0}, true);
  rs.ClipToRect(1, 1, 5, 5);
  rs.State().lineWidth = 5;
  rs.State().dashes.Add(1, 1);
  rs.State().fillMode = FILL_NONE;
  rs.State().shadowMode = SHADOW_DROP;
  rs.State().textAngle = 30;
  rs.StoreSvgColor(0x80112233u);
  rs.State().imageFilter = 4;
  // Bind and Attach run over the existing attachment, with no Detach or Reset between, so the
  // reset that is checked must follow from Attach.
  ASSERT_TRUE(canvas.surface.Bind(canvas.bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&canvas.surface));
  EXPECT_EQ(state_fields(rs.State()), defaults);
  EXPECT_TRUE(matrix_is_identity(rs.WorldMatrix()));
  // Under the identity a length of 1 is 1 on the device and the scale is twice that, 2.0. The
  // doubling world matrix set above must no longer count.
  EXPECT_NEAR(rs.ApproximationScale(), 2.0, 1e-6);
  double x = 3, y = 4;
  rs.TransformPoint(x, y, true);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// ---- render options ----

TEST(RendererSurface, RenderOptions) {
  struct Case {
    const char* name;
    // The format matters for the composition mode: mode 15 is refused on 24 bits and stored as 0.
    int32_t selector;
    std::function<void(cRendererSurface&)> set;
    // The key of the field to read after the setter has run. Values are compared as text, such as
    // "0.25" for a snap of 0.25.
    std::string field;
    std::string expected;
  } cases[] = {
      {"SetAlpha(300)", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetAlpha(300); }, "masterAlpha", "255"},
      {"SetAlpha(-4)", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetAlpha(-4); }, "masterAlpha", "0"},
      {"SetAlpha(128)", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetAlpha(128); }, "masterAlpha", "128"},
      {"MULTIPLY on 24-bit", bmf_24BGR, [](cRendererSurface& rs) { rs.SetCompositionMode(15); }, "compositionMode",
       "0"},
      {"mode 200", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetCompositionMode(200); }, "compositionMode", "0"},
      {"mode 29", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetCompositionMode(29); }, "compositionMode", "0"},
      {"pixel snap", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetPixelSnap(0.5, 0.25); }, "pixelSnapY", "0.25"},
      {"pixel snap off", bmf_32BGRA,
       [](cRendererSurface& rs) {
         // The snap is switched on first so that PixelSnapOff has something to undo; -1 is the
         // stored value for no snapping.
         rs.SetPixelSnap(0.5, 0.5);
         rs.PixelSnapOff();
       },
       "pixelSnapX", "-1"},
      {"skip invisible", bmf_32BGRA, [](cRendererSurface& rs) { rs.SetSkipInvisible(true); }, "skipInvisible", "1"},
      {"svg colour aliased at alpha 128", bmf_32BGRA,
       [](cRendererSurface& rs) {
         // Both options are set before the colour is stored, because the stored alpha is worked
         // out from them: 255 * 128 / 255 = 128, with the colour's own 255 kept behind the slash.
         // The red byte is the lowest, so 0xFF332211 reads 0x11, 0x22, 0x33, that is 17, 34, 51.
         rs.SetAntiAlias(false);
         rs.SetAlpha(128);
         rs.StoreSvgColor(0xFF332211u);
       },
       "svgColor", "17,34,51,128/255"},
      {"svg colour anti-aliased", bmf_32BGRA,
       [](cRendererSurface& rs) {
         // The same colour and master alpha with anti-aliasing left on: the stored alpha stays
         // 255, since the master alpha is not multiplied into the colours in this mode.
         rs.SetAlpha(128);
         rs.StoreSvgColor(0xFF332211u);
       },
       "svgColor", "17,34,51,255/255"},
      {"reset svg colour", bmf_32BGRA,
       [](cRendererSurface& rs) {
         rs.StoreSvgColor(0xFF332211u);
         rs.ResetSvgColor();
       },
       "svgColor", "0,0,0,0/0"},
      {"reset render options", bmf_32BGRA,
       [](cRendererSurface& rs) {
         rs.SetAntiAlias(false);
         rs.SetAlpha(9);
         // Written straight into the state, to show that ResetRenderOptions clears the tint along
         // with the options that have setters.
         rs.State().tintColor = paint_color(1, 1, 1, 1);
         rs.ResetRenderOptions();
       },
       "tintColor", "0,0,0,0/0"},
  };
  for (const Case& c : cases) {
    rCanvas canvas(4, 4, c.selector);
    c.set(canvas.rs);
    EXPECT_EQ(state_fields(canvas.rs.State()).at(c.field), c.expected) << c.name;
  }
}

// Covers what SetEffect stores and refuses. A refusal returns false and also switches off an
// effect that was running.
TEST(RendererSurface, Effects) {
  cRendererSurface rs;
  int data = 0;
  const tEffectCallback callback = [](cBitmap*, bool&) {};
  // What the effect needs travels with it.
  EXPECT_TRUE(rs.SetEffect([&data](cBitmap*, bool&) { ++data; }, 0));
  EXPECT_EQ(rs.State().effectOn, 1);
  bool keep = false;
  // Calling the stored function raises data from 0 to 1, which shows that the captured reference
  // came along. The null bitmap does no harm because the lambda ignores its arguments.
  rs.State().effectCallback(nullptr, keep);
  EXPECT_EQ(data, 1);
  rs.ClearEffect();
  EXPECT_EQ(rs.State().effectOn, 0);
  EXPECT_TRUE(rs.SetEffect(callback, 3));
  // The effect set with 3 on the line before is running at this point, so effectOn going to 0
  // shows that a negative value ends it instead of leaving the old effect in place.
  EXPECT_FALSE(rs.SetEffect(callback, -1));
  EXPECT_EQ(rs.State().effectOn, 0);
  // A NaN compares false with everything, so a test for "less than zero" alone would let it
  // through; it has to be refused as well.
  EXPECT_FALSE(rs.SetEffect(callback, std::nan("")));
  EXPECT_FALSE(rs.SetEffect(nullptr, 2));
  EXPECT_EQ(rs.State().effectOn, 0);
}

// With anti-aliasing off the master alpha is in the colours; with it on, in the gamma. A
// fill colour of alpha 255 is drawn at 128 either way.
TEST(RendererSurface, AliasedMasterAlpha) {
  struct Case {
    bool anti_alias;
    int32_t master;
    uint8_t stored;   // the fill colour's alpha as stored
    uint8_t painted;  // red over white: 255 - painted red... the green left
  } cases[] = {
      {false, 128, 128, 127},
      {true, 128, 255, 127},
      {false, 255, 255, 0},
      {true, 255, 255, 0},
      {false, 0, 0, 255},
      {true, 0, 255, 255},
  };
  for (const Case& c : cases) {
    rCanvas canvas(10, 10);
    canvas.rs.SetAntiAlias(c.anti_alias);
    canvas.rs.SetAlpha(c.master);
    // ResetFill comes after the two options, since the stored alpha is worked out from them: with
    // a master alpha of 128 it is 128 aliased and 255 anti-aliased.
    canvas.rs.ResetFill();
    EXPECT_EQ(canvas.rs.State().fillColor.a, c.stored) << c.anti_alias << " " << c.master;
    // The colour's own alpha is kept apart from the adjusted one, so the adjusted one can be
    // worked out anew when the options change.
    EXPECT_EQ(canvas.rs.State().fillAlpha, 255);
    // The stored alpha goes into the painted colour. Aliased, that is the whole effect of the
    // master alpha, while anti-aliased the coverage table brings it in; both leave 255 - 128 = 127
    // of the white's green.
    fill_rect(canvas, 2, 2, 8, 8, paint_color(255, 0, 0, canvas.rs.State().fillColor.a));
    EXPECT_NEAR(canvas.At(5, 5).g, c.painted, 1) << c.anti_alias << " " << c.master;
    EXPECT_EQ(canvas.At(5, 5).r, 255);
    EXPECT_EQ(canvas.At(0, 0).g, 255);
  }
  // Switching anti-aliasing on gives the colour its own alpha back.
  rCanvas canvas(4, 4);
  canvas.rs.SetAntiAlias(false);
  canvas.rs.SetAlpha(128);
  canvas.rs.State().textAlpha = 200;
  // Recomputes the stored alphas from the colours' own: the text's 200 * 128 / 255 = 100.4 is kept
  // as 100, and the pen's 255 becomes 128.
  canvas.rs.ApplyAlphaToColours();
  EXPECT_EQ(canvas.rs.State().textColor.a, 100);
  EXPECT_EQ(canvas.rs.State().penColor.a, 128);
  canvas.rs.SetAntiAlias(true);
  EXPECT_EQ(canvas.rs.State().textColor.a, 200);
  EXPECT_EQ(canvas.rs.State().penColor.a, 255);
}

TEST(RendererSurface, GammaShapesCoverage) {
  // Half of a pixel column covered: coverage 128 plain, lower with gamma 2, none aliased
  // below the threshold.
  struct Case {
    bool anti_alias;
    double gamma;
    int green;  // left in the half-covered pixel
  } cases[] = {
      {true, 1.0, 127},
      {true, 2.0, 191},  // 0.5^2 = 0.25 covered
      {false, 1.0, 0},   // 0.5 reaches the threshold
  };
  for (const Case& c : cases) {
    rCanvas canvas(10, 10);
    canvas.rs.SetAntiAlias(c.anti_alias);
    canvas.rs.SetGamma(c.gamma);
    fill_rect(canvas, 2, 2, 5.5, 8, cnRedPaint);
    // The green left is 255 * (1 - coverage): 0.5 gives 127 and 0.25 gives 191. The tolerance of 2
    // allows for rounding in 8-bit covers.
    EXPECT_NEAR(canvas.At(5, 4).g, c.green, 2) << c.anti_alias << " " << c.gamma;
    // This pixel is fully covered, and 1 raised to a power is still 1, so the gamma must not
    // lighten it.
    EXPECT_EQ(canvas.At(3, 4).g, 0);
  }
}

// A table made from an alpha or a power is kept and given back when its settings come back
// (a translucent drawing sets its alpha and the full one again each time): drawn after other
// settings, fills and strokes (the second rasteriser) cover exactly as on a fresh surface.
TEST(RendererSurface, GammaSettingsThatComeBackCoverAsWhenFirstSet) {
  struct rSetting {
    bool anti_alias;
    double gamma;
    int32_t alpha;
  };
  // The rows vary alpha alone, gamma alone and both together, in both edge modes, with alphas
  // close to either end of the range, so that a kept table mistaken for another shows up as
  // different covers.
  const rSetting settings[] = {{true, 1.0, 100}, {true, 1.0, 1},  {true, 1.0, 254}, {true, 2.2, 255},
                               {true, 0.6, 100}, {false, 1.0, 100}, {false, 1.7, 37}};
  // The setters run one after the other, so tables are also asked for in half-changed settings,
  // such as the new gamma with the old alpha.
  const auto set = [](rCanvas& canvas, const rSetting& s) {
    canvas.rs.SetAntiAlias(s.anti_alias);
    canvas.rs.SetGamma(s.gamma);
    canvas.rs.SetAlpha(s.alpha);
  };
  // Curved and slanted edges, so that the covers take many values.
  const auto draw = [](rCanvas& canvas) {
    canvas.rs.SetFillColor(0xFF2040C0u);
    canvas.rs.SetLineColor(0xFFC02010u);
    canvas.rs.SetLineWidth(2.5);
    canvas.rs.Ellipse(nullptr, 15.3, 14.7, 11.6, 9.2);
    canvas.rs.NoFill();
    canvas.rs.Line(nullptr, 1.2, 30.4, 30.7, 2.9);
  };
  for (const rSetting& s : settings) {
    SCOPED_TRACE(std::to_string(s.anti_alias) + " " + std::to_string(s.gamma) + " " + std::to_string(s.alpha));
    rCanvas fresh(32, 32);
    set(fresh, s);
    draw(fresh);
    // Set and left for the full alpha and back, then for another setting kept in its place,
    // then set again.
    rCanvas back(32, 32);
    set(back, s);
    set(back, {s.anti_alias, 1.0, 255});
    set(back, s);
    set(back, {!s.anti_alias, 1.3, 200});
    set(back, s);
    // Nothing was drawn while the settings changed, so a difference in the bytes can only come
    // from the settings that were given back.
    draw(back);
    EXPECT_EQ(back.Pixels(), fresh.Pixels());
  }
}

TEST(RendererSurface, FillSurface) {
  rCanvas canvas(6, 3, bmf_24BGR);
  canvas.rs.ClipToRect(0, 0, 1, 1);  // neither the clip nor the device box applies
  // The red byte is the lowest, so the colour is red 0x10, green 0x20, blue 0x30. If the one-pixel
  // clip above were obeyed, 17 of the 18 pixels would keep their old colour.
  canvas.rs.FillSurface(0xFF302010u);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const rRGBA p = canvas.At(x, y);
      EXPECT_EQ(p.r, 0x10);
      EXPECT_EQ(p.g, 0x20);
      EXPECT_EQ(p.b, 0x30);
    }
  }
}

// Checks which modes are accepted for which format and that an accepted mode gives the same
// colours with and without a clip layer in between.
TEST(RendererSurface, CompositionModes) {
  struct Case {
    const char* name;
    int32_t selector;
    uint8_t mode;
    bool clipped;
    // The mode found in the state afterwards; 0 means that the mode was refused and drawing blends
    // by alpha.
    uint8_t stored;
    // MULTIPLY gives 255 * 128 / 255 = 128 for red and green and 0 for blue. SCREEN leaves 255
    // where the yellow is full and the grey's 128 where it has no blue.
    rRGBA inside;  // yellow drawn over grey 128
  } cases[] = {
      {"alpha", bmf_32BGRA, COMPOSITION_ALPHA, false, 0, {255, 255, 0, 255}},
      {"MULTIPLY", bmf_32BGRA, COMPOSITION_MULTIPLY, false, 15, {128, 128, 0, 255}},
      {"MULTIPLY, other order", bmf_32ARGB, COMPOSITION_MULTIPLY, false, 15, {128, 128, 0, 255}},
      {"MULTIPLY into the clip layer", bmf_32BGRA, COMPOSITION_MULTIPLY, true, 15, {128, 128, 0, 255}},
      {"SCREEN into the clip layer", bmf_32RGBA, COMPOSITION_SCREEN, true, 16, {255, 255, 128, 255}},
      {"MULTIPLY on 24-bit blends by alpha", bmf_24BGR, COMPOSITION_MULTIPLY, false, 0, {255, 255, 0, 255}},
      {"mode 200 blends by alpha", bmf_32BGRA, 200, false, 0, {255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    rCanvas canvas(20, 20, c.selector, 0xFF808080u);
    // Another mode is set first, so that a refused mode must be seen to go back to 0 and not just
    // to leave the state as it was.
    canvas.rs.SetCompositionMode(COMPOSITION_DIFFERENCE);
    canvas.rs.SetCompositionMode(c.mode);
    EXPECT_EQ(canvas.rs.State().compositionMode, c.stored) << c.name;
    if (c.clipped) canvas.rs.ClipToRect(5, 5, 15, 15);
    fill_rect(canvas, 0, 0, 20, 20, paint_color(255, 255, 0, 255));
    // Detach ends the clip period and brings the layer onto the bitmap; the clipped cases would
    // read the untouched background without it.
    canvas.rs.Detach();
    const rRGBA p = canvas.At(10, 10);
    EXPECT_NEAR(p.r, c.inside.r, 1) << c.name;
    EXPECT_NEAR(p.g, c.inside.g, 1) << c.name;
    EXPECT_NEAR(p.b, c.inside.b, 1) << c.name;
    // Pixel (2, 2) lies outside the clip of 5 to 15: clipped cases keep the grey's blue of 128
    // there, the others have the same blue as the centre.
    EXPECT_EQ(canvas.At(2, 2).b, c.clipped ? 128 : c.inside.b) << c.name;
  }
  // Attach (its reset) returns to blending by alpha.
  rCanvas canvas(4, 4, bmf_32BGRA, 0xFF808080u);
  canvas.rs.SetCompositionMode(COMPOSITION_MULTIPLY);
  ASSERT_TRUE(canvas.surface.Bind(canvas.bitmap.get(), true));
  ASSERT_TRUE(canvas.rs.Attach(&canvas.surface));
  EXPECT_EQ(canvas.rs.State().compositionMode, 0);
  fill_rect(canvas, 0, 0, 4, 4, paint_color(255, 255, 0, 255));
  // Had MULTIPLY survived the second Attach, red would be 255 * 128 / 255 = 128 here.
  EXPECT_EQ(canvas.At(1, 1).r, 255);
  // Without a surface there is nothing to compose with.
  cRendererSurface detached;
  detached.SetCompositionMode(COMPOSITION_MULTIPLY);
  EXPECT_EQ(detached.State().compositionMode, 0);
}

// ---- transformations ----

TEST(RendererSurface, Transformations) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> build;
    // Affine calls in a row are merged into one entry. A perspective cannot be merged, so
    // Translate, Perspective, Rotate makes three entries where Translate, Scale makes one.
    std::vector<uint8_t> kinds;  // of the list's entries
    double x, y;                 // a point
    double dx, dy;               // where it goes (all kinds)
  } cases[] = {
      {"Translate(10, 0) then Scale(2, 2)",
       [](cRendererSurface& rs) {
         // Calls take effect in the order they are made: (5 + 10) * 2 = 30 and 3 * 2 = 6.
         rs.Translate(10, 0);
         rs.Scale(2, 2);
       },
       {TRANSFORM_AFFINE}, 5, 3, 30, 6},
      {"Scale then Translate",
       [](cRendererSurface& rs) {
         // The other order gives 5 * 2 + 10 = 20, so swapping the calls moves the picture.
         rs.Scale(2, 2);
         rs.Translate(10, 0);
       },
       {TRANSFORM_AFFINE}, 5, 3, 20, 6},
      {"Rotate(450) is Rotate(90)", [](cRendererSurface& rs) { rs.Rotate(450); }, {TRANSFORM_AFFINE}, 10, 0, 0, 10},
      {"Rotate(-90) is Rotate(270)", [](cRendererSurface& rs) { rs.Rotate(-90); }, {TRANSFORM_AFFINE}, 10, 0, 0, -10},
      {"Skew", [](cRendererSurface& rs) { rs.Skew(std::atan(0.5), 0); }, {TRANSFORM_AFFINE}, 0, 10, 5, 10},
      {"Translate, Perspective, Rotate",
       [](cRendererSurface& rs) {
         // The translation takes (-10, 0) to (0, 0), the perspective takes that corner of the
         // square to (10, 20), and the quarter turn takes it to (-20, 10).
         rs.Translate(10, 0);
         rs.Perspective(cnQuad, 0, 0, 100, 100);
         rs.Rotate(90);
       },
       {TRANSFORM_AFFINE, TRANSFORM_PERSPECTIVE, TRANSFORM_AFFINE}, -10, 0, -20, 10},
      {"viewport", [](cRendererSurface& rs) { rs.SetViewport(ASPECT_STRETCH, 0, 0, 10, 10, 100, 100, 200, 300); },
       {TRANSFORM_AFFINE}, 5, 5, 150, 200},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    c.build(rs);
    const cTransformationsStack& list = rs.State().transformations;
    ASSERT_EQ(size_t(list.Count()), c.kinds.size()) << c.name;
    // The list counts its entries from 1, the vector of expected kinds from 0.
    for (int32_t i = 1; i <= list.Count(); ++i) EXPECT_EQ(list.Entry(i)->kind, c.kinds[i - 1]) << c.name;
    double x = c.x, y = c.y;
    rs.TransformPoint(x, y, true);
    EXPECT_NEAR(x, c.dx, 1e-9) << c.name;
    EXPECT_NEAR(y, c.dy, 1e-9) << c.name;
    // x and y still hold the transformed point, so this is a round trip back to the point the case
    // started with.
    rs.InverseTransformPoint(x, y, true);
    EXPECT_NEAR(x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(y, c.y, 1e-9) << c.name;
    // The perspective case is the one with three kinds, so the count stands in for "has an entry
    // that is not affine". A new case with another mixture needs a different expectation here.
    EXPECT_EQ(rs.HasNonAffine(), c.kinds.size() == 3) << c.name;
  }
}

TEST(RendererSurface, DeviceLengths) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> build;
    // Uneven scales are averaged over the diagonal: Scale(2, 1) gives 10 * sqrt(2 * 2 + 1 * 1) *
    // 0.7071 = 15.8, between the two factors, while Scale(2, 2) gives exactly twice the length.
    double device;  // of the length 10
    bool uniform;   // UserLength undoes it
  } cases[] = {
      {"none", [](cRendererSurface&) {}, 10, true},
      {"Scale(2, 2)", [](cRendererSurface& rs) { rs.Scale(2, 2); }, 20, true},
      {"Scale(2, 1)", [](cRendererSurface& rs) { rs.Scale(2, 1); }, 10 * std::sqrt(5.0) * 0.7071068, false},
      {"rotation keeps it", [](cRendererSurface& rs) { rs.Rotate(33); }, 10, true},
      {"world matrix", [](cRendererSurface& rs) { rs.SetWorldMatrix({3, 0, 0, 3, 7, 7}, true); }, 30, true},
      {"perspective is left out",
       [](cRendererSurface& rs) {
         // Scale(2, 2) alone accounts for the 20; the perspective has no single factor for the
         // whole plane and adds nothing to the length.
         rs.Scale(2, 2);
         rs.Perspective(cnQuad, 0, 0, 100, 100);
       },
       20, true},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    c.build(rs);
    EXPECT_NEAR(rs.DeviceLength(10), c.device, 1e-5) << c.name;
    if (c.uniform) {
      EXPECT_NEAR(rs.UserLength(rs.DeviceLength(10)), 10, 1e-5) << c.name;
    }
    // The curve approximation works at twice the device length of 1, passed through the helper
    // that limits it to usable values.
    EXPECT_NEAR(rs.ApproximationScale(), approximation_scale_valid(rs.DeviceLength(1) * 2), 1e-12) << c.name;
  }
  // The state matrix holds the viewports alone: list translations and scalings do not
  // reach it, the world matrix does.
  cRendererSurface state;
  // These two go into the list and must leave no trace in the state matrix: (1, 1) is doubled by
  // the viewport to (2, 2), then moved by the world matrix to (9, 2). With the translation of 100
  // included, x would be far larger.
  state.Translate(100, 0);
  state.Scale(5, 5);
  state.SetViewport(ASPECT_STRETCH, 0, 0, 10, 10, 0, 0, 20, 20);
  state.SetWorldMatrix({1, 0, 0, 1, 7, 0}, true);
  double sx = 1, sy = 1;
  state.StateTransformPoint(sx, sy);
  EXPECT_EQ(sx, 9);
  EXPECT_EQ(sy, 2);
  EXPECT_NEAR(state.StateDeviceLength(10), 20, 1e-5);

  cRendererSurface rs;
  rs.SetWorldMatrix({2, 0, 0, 4, 1, 1}, false);
  // A list entry made to be ignored: the World functions use the world matrix alone, so (1, 1)
  // goes to 1 * 2 + 1 = 3 and 1 * 4 + 1 = 5.
  rs.Scale(3, 3);
  EXPECT_NEAR(rs.WorldDeviceLength(1), std::hypot(2, 4) * 0.7071068, 1e-12);
  double x = 1, y = 1;
  rs.WorldTransformPoint(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 5);
  rs.WorldInverseTransformPoint(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

// The inverse undoes the entries from the last back: in list order it would not, unless
// the entries commute.
TEST(RendererSurface, InverseOfAMixedList) {
  // The x, y pairs of four corners that form neither a rectangle nor a parallelogram, so the
  // bilinear entry cannot be replaced by an affine one.
  const double bilinear[8] = {-5, 0, 90, 10, 110, 95, 5, 120};
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> build;
  } cases[] = {
      {"perspective then rotation",
       [](cRendererSurface& rs) {
         rs.Perspective(cnQuad, 0, 0, 100, 100);
         rs.Rotate(30);
       }},
      {"translation, perspective, scale, bilinear, world",
       [&](cRendererSurface& rs) {
         rs.Translate(3, -7);
         rs.Perspective(cnQuad, 0, 0, 100, 100);
         rs.Scale(1.5, 0.75);
         // Put into the list directly, behind the merged affine entries, so that the inverse has
         // to cross four entries of three kinds before the world matrix is counted.
         rs.State().transformations.Add(TRANSFORM_BILINEAR)->SetBilinear(0, 0, 100, 100, bilinear);
         rs.SetWorldMatrix({0.5, 0.1, -0.2, 2, 40, 9}, true);
       }},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    c.build(rs);
    for (double px : {0.0, 17.0, 60.0}) {
      for (double py : {5.0, 44.0, 90.0}) {
        double x = px, y = py;
        rs.TransformPoint(x, y, true);
        // Takes the result of the line before as its input. For the first case the rotation of 30
        // degrees has to be undone before the perspective.
        rs.InverseTransformPoint(x, y, true);
        EXPECT_NEAR(x, px, 1e-6) << c.name << " at " << px << ", " << py;
        EXPECT_NEAR(y, py, 1e-6) << c.name << " at " << px << ", " << py;
      }
    }
  }
}

// ResetStyles clears pen, fill, clip and render options but leaves the geometry and the SVG colour
// alone; Reset clears those as well.
TEST(RendererSurface, ResetStylesKeepsTheTransformations) {
  rCanvas canvas(10, 10);
  cRendererSurface& rs = canvas.rs;
  rs.Translate(3, 4);
  rs.SetViewport(ASPECT_STRETCH, 0, 0, 1, 1, 0, 0, 2, 2);
  rs.SetWorldMatrix({1, 0, 0, 1, 5, 5}, true);
  rs.StoreSvgColor(0xFF0000FFu);
  rs.State().lineWidth = 7;
  rs.State().fillMode = FILL_NONE;
  rs.ClipToRect(0, 0, 1, 1);
  rs.SetAlpha(3);
  rs.ResetStyles();
  // The translation and the viewport share one affine entry. The viewport's scale of 2 / 1 is also
  // in the state matrix, which has to survive too.
  EXPECT_EQ(rs.State().transformations.Count(), 1);
  EXPECT_EQ(rs.State().stateMatrix.sx, 2);
  EXPECT_EQ(rs.WorldMatrix().tx, 5);
  // The stored SVG colour outlives ResetStyles, with its alpha of 255, and goes with the full
  // Reset further down.
  EXPECT_EQ(rs.State().svgAlpha, 255);
  EXPECT_EQ(rs.State().lineWidth, 1);
  EXPECT_EQ(rs.State().fillMode, FILL_SOLID);
  EXPECT_EQ(rs.State().clipEntries.Count(), 0);
  EXPECT_EQ(rs.State().masterAlpha, 255);
  rs.Reset();
  EXPECT_EQ(rs.State().transformations.Count(), 0);
  EXPECT_TRUE(matrix_is_identity(rs.WorldMatrix()));
  EXPECT_EQ(rs.State().svgAlpha, 0);
}

// Transformations taken from one renderer and set on another must place points alike, the world
// matrix included.
TEST(RendererSurface, TransformationsTravel) {
  cRendererSurface rs;
  rs.Translate(4, 0);
  rs.Perspective(cnQuad, 0, 0, 100, 100);
  rs.State().transformations.Add(7);  // kinds above 3 are never copied
  rs.SetWorldMatrix({2, 0, 0, 2, 1, 1}, true);
  std::unique_ptr<cTransformations> copy = rs.GetTransformations();
  // Three entries were added, and the one of kind 7 is left behind.
  ASSERT_EQ(copy->List().Count(), 2);
  EXPECT_EQ(copy->Matrix().sx, 2);

  cRendererSurface other;
  // Must be replaced by the copied list, not placed in front of it; a leftover turn of 10 degrees
  // would make the two renderers disagree below.
  other.Rotate(10);
  other.SetTransformations(copy.get(), true);
  // A null argument leaves the transformations as they are. If it cleared them, the points
  // compared below would no longer agree.
  other.SetTransformations(nullptr, true);
  for (double px : {3.0, 50.0}) {
    double x1 = px, y1 = 20, x2 = px, y2 = 20;
    rs.TransformPoint(x1, y1, true);
    other.TransformPoint(x2, y2, true);
    EXPECT_NEAR(x1, x2, 1e-9);
    EXPECT_NEAR(y1, y2, 1e-9);
  }
  // Two calls are needed because the world matrix is kept apart from the list. Both ask for an
  // update, so the approximation scale is back at 2.0 afterwards.
  other.ResetTransformations(true);
  other.ResetWorldMatrix(true);
  EXPECT_EQ(other.State().transformations.Count(), 0);
  EXPECT_NEAR(other.ApproximationScale(), 2.0, 1e-6);
}

// ---- pipeline ----

// The box of what a source gives.
rRectD source_box(rVertexSource& source) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // agg::bounding_rect_single returns false when the source gives no vertices, so an empty source
  // fails here and is not taken for a box of zeros.
  EXPECT_TRUE(agg::bounding_rect_single(source, 0, &x1, &y1, &x2, &y2));
  // Filled by member name, because the struct is laid out as y1, x1, x2, y2 and a braced list in
  // the usual order would swap the coordinates.
  rRectD box{};
  box.x1 = x1;
  box.y1 = y1;
  box.x2 = x2;
  box.y2 = y2;
  return box;
}

TEST(RendererSurface, SourceVertices) {
  // A line from (10, 20) to (30, 20), stroked 4 wide with butt caps. rRectD is y1, x1, x2, y2.
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> build;
    // Where the corner of the path's box is to go, not a distance: with (100, 50) the line from x
    // 10 to 30 comes out at 100 to 120. A position of zero, or as close to it as 1e-15, means
    // "leave it where it is".
    double sx, sy;  // the shape position
    // The stroke is made before the transformations, so its width is transformed with the line:
    // half the width is 2, giving y 18 to 22, and a world matrix that triples y turns that into 54
    // to 66. Butt caps add nothing to x.
    rRectD fill, stroke;
  } cases[] = {
      {"plain", [](cRendererSurface&) {}, 0, 0, {20, 10, 30, 20}, {18, 10, 30, 22}},
      {"stroke width scales", [](cRendererSurface& rs) { rs.Scale(2, 2); }, 0, 0, {40, 20, 60, 40}, {36, 20, 60, 44}},
      {"world matrix too", [](cRendererSurface& rs) { rs.SetWorldMatrix({1, 0, 0, 3, 0, 0}, true); }, 0, 0,
       {60, 10, 30, 60}, {54, 10, 30, 66}},
      {"shape position moves the box corner", [](cRendererSurface&) {}, 100, 50, {50, 100, 120, 50},
       {48, 100, 120, 52}},
      {"shape position (0, 0) never moves", [](cRendererSurface&) {}, 0, 1e-15, {20, 10, 30, 20}, {18, 10, 30, 22}},
      {"dashed",
       [](cRendererSurface& rs) {
         // Dashes of 5 and gaps of 5 start at x 10, so the drawn pieces are 10 to 15 and 20 to 25,
         // and the stroke's box ends at 25. The fill source ignores the dashes and still reaches
         // 30.
         rs.State().lineStyle = LINE_DASHED;
         rs.State().dashes.Add(5, 5);
       },
       0, 0, {20, 10, 30, 20}, {18, 10, 25, 22}},
      {"pixel snap", [](cRendererSurface& rs) { rs.SetPixelSnap(0.5, 0.5); }, 0, 0, {20.5, 10.5, 30.5, 20.5},
       {18.5, 10.5, 30.5, 22.5}},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    c.build(rs);
    // The pen and dash settings are written straight into the state, so the strokers must be told
    // and the pipeline rebuilt before a source is read; without these calls the sources would
    // still work with the earlier settings.
    rs.State().lineWidth = 4;
    rs.ApplyPenToStrokers();
    rs.RebuildPipeline();
    agg::path_storage line;
    line.move_to(10, 20);
    line.line_to(30, 20);
    rs.SetCurrentPath(&line, c.sx, c.sy);
    EXPECT_EQ(rs.CurrentPath(), &line);
    // Both sources read the same current path, one after the other, from a single SetCurrentPath
    // call.
    for (const auto& [source, expected] :
         {std::pair<rVertexSource*, rRectD>{&rs.FillSource(), c.fill}, {&rs.StrokeSource(), c.stroke}}) {
      const rRectD box = source_box(*source);
      EXPECT_NEAR(box.x1, expected.x1, 1e-9) << c.name;
      EXPECT_NEAR(box.y1, expected.y1, 1e-9) << c.name;
      EXPECT_NEAR(box.x2, expected.x2, 1e-9) << c.name;
      EXPECT_NEAR(box.y2, expected.y2, 1e-9) << c.name;
    }
  }
}

// Without update the approximation scale stays, but the sources never read through the
// entries that are gone (the sanitizer build sees a read of a freed entry).
TEST(RendererSurface, ResetsWithoutUpdateRechainTheSources) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> reset;
  } cases[] = {
      {"ResetTransformations", [](cRendererSurface& rs) { rs.ResetTransformations(false); }},
      {"SetTransformations", [](cRendererSurface& rs) {
         // An empty set replaces the entries by none, which has to behave like the plain reset.
         cTransformations none;
         rs.SetTransformations(&none, false);
       }},
  };
  for (const Case& c : cases) {
    cRendererSurface rs;
    rs.Scale(3, 3);
    rs.Perspective(cnQuad, 0, 0, 100, 100);
    // Noted before the reset, because passing false must leave this number alone even though the
    // entries it was worked out from are gone.
    const double scale = rs.ApproximationScale();
    c.reset(rs);
    EXPECT_EQ(rs.ApproximationScale(), scale) << c.name;
    agg::path_storage line;
    line.move_to(10, 20);
    line.line_to(30, 20);
    rs.SetCurrentPath(&line, 0, 0);
    // Reading the source walks the whole chain. The line comes back at its own 10 and 30; with
    // Scale(3, 3) still chained in, x would be changed from the first vertex on.
    const rRectD box = source_box(rs.FillSource());
    EXPECT_EQ(box.x1, 10) << c.name;
    EXPECT_EQ(box.x2, 30) << c.name;
    EXPECT_FALSE(rs.HasNonAffine()) << c.name;
  }
}

TEST(RendererSurface, ApplyTransformList) {
  cRendererSurface rs;
  rs.Translate(10, 0);
  rs.Perspective(cnQuad, 0, 0, 100, 100);
  rs.SetWorldMatrix({2, 0, 0, 2, 0, 0}, true);  // not part of the list
  agg::path_storage path;
  path.move_to(-10, 0);  // the square's corners after the translation
  path.line_to(90, 100);
  path.close_polygon();
  // Rewrites the vertices in place. (-10, 0) is moved to (0, 0), which the perspective takes to
  // (10, 20); (90, 100) goes to (100, 100) and then (150, 140). Had the world matrix been applied
  // too, the first would be (20, 40).
  rs.ApplyTransformList(path);
  double x = 0, y = 0;
  path.vertex(0u, &x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 20, 1e-9);
  path.vertex(1u, &x, &y);
  EXPECT_NEAR(x, 150, 1e-9);
  EXPECT_NEAR(y, 140, 1e-9);
  // The closing command is stored as an entry of its own: two points and the close make three, and
  // applying the list neither drops nor adds one.
  EXPECT_EQ(path.total_vertices(), 3u);
}

// Lets drawing calls accept an arbitrary object as their hit test: something of another type, like
// null, comes back as null, and no cast is tried on it.
TEST(RendererSurface, ValidHitTest) {
  cHitTest hit;
  cPath path;
  EXPECT_EQ(cRendererSurface::ValidHitTest(&hit), &hit);
  EXPECT_EQ(cRendererSurface::ValidHitTest(&path), nullptr);
  EXPECT_EQ(cRendererSurface::ValidHitTest(nullptr), nullptr);
}

// ---- clipping ----

bool is_white(const rRGBA& p) { return p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255; }

// Every pixel outside the box [x1, x2) x [y1, y2) is white.
void expect_white_outside(rCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name) {
  // Counts the changed pixels and checks the sum once, so a clip in the wrong place gives one
  // failure and not one for each pixel.
  int changed = 0;
  for (int32_t y = 0; y < canvas.bitmap->Height(); ++y) {
    for (int32_t x = 0; x < canvas.bitmap->Width(); ++x) {
      // An empty box such as (0, 0, 0, 0) skips no pixel, which is how callers ask for the whole
      // canvas to be white.
      if (x >= x1 && x < x2 && y >= y1 && y < y2) continue;
      if (!is_white(canvas.At(x, y))) ++changed;
    }
  }
  EXPECT_EQ(changed, 0) << name;
}

TEST(RendererSurface, NothingOutsideClipToRectChanges) {
  for (int32_t selector : {bmf_32BGRA, bmf_24RGB, bmf_32ARGB}) {
    rCanvas canvas(40, 40, selector);
    cRendererSurface& rs = canvas.rs;
    // The fractions give partly covered borders: column 10 and column 20 are half covered, row 20
    // a quarter.
    rs.ClipToRect(10.5, 10.5, 20.5, 20.25);
    EXPECT_TRUE(rs.IsClipping());
    fill_rect(canvas, 0, 0, 40, 40, cnRedPaint);
    // The drawing is in the layer until the clip ends.
    expect_white_outside(canvas, 0, 0, 0, 0, "before EndClip");
    EXPECT_TRUE(rs.ClipLayerPending());
    rs.EndClip();
    EXPECT_FALSE(rs.IsClipping());
    EXPECT_FALSE(rs.ClipLayerPending());
    // The box takes in the partly covered pixels: 10.5 rounds down to 10, and 20.5 and 20.25 round
    // up to 21.
    expect_white_outside(canvas, 10, 10, 21, 21, "after EndClip");
    EXPECT_EQ(canvas.At(15, 15).g, 0);
    // Anti-aliased edges: half of the left column, a quarter of the bottom row.
    EXPECT_NEAR(canvas.At(10, 15).g, 127, 2);
    // A quarter covered leaves 255 * 0.75 = 191 of the green.
    EXPECT_NEAR(canvas.At(15, 20).g, 191, 2);
    EXPECT_NEAR(canvas.At(20, 15).g, 127, 2);
    // Drawing after EndClip is not clipped.
    fill_rect(canvas, 0, 0, 1, 1, cnRedPaint);
    EXPECT_EQ(canvas.At(0, 0).g, 0);
  }
}

TEST(RendererSurface, AliasedClipEdgesCopyOnlyFullCoverage) {
  rCanvas canvas(40, 40);
  canvas.rs.SetAntiAlias(false);
  // Half of columns 10 and 20 is covered. An aliased fill would count 0.5 as drawn, but the mask
  // lets through full coverage alone, so columns and rows 11 to 19 are what remains.
  canvas.rs.ClipToRect(10.5, 10.5, 20.5, 20.5);
  fill_rect(canvas, 0, 0, 40, 40, cnRedPaint);
  canvas.rs.EndClip();
  EXPECT_EQ(canvas.At(15, 15).g, 0);
  EXPECT_TRUE(is_white(canvas.At(10, 15)));
  expect_white_outside(canvas, 11, 11, 20, 20, "aliased");
}

TEST(RendererSurface, ResetClipWithoutComposeDropsTheDrawing) {
  rCanvas canvas(30, 30);
  cRendererSurface& rs = canvas.rs;
  rs.ClipToRect(5, 5, 25, 25);
  fill_rect(canvas, 0, 0, 30, 30, cnRedPaint);
  // Passing false throws away the layer with the red in it and removes the clip entries as well.
  rs.ResetClip(false);
  EXPECT_EQ(rs.State().clipEntries.Count(), 0);
  EXPECT_FALSE(rs.IsClipping());
  // Detach normally brings pending drawing onto the bitmap, so it is called here to show that
  // nothing of the dropped layer is left to bring.
  rs.Detach();
  expect_white_outside(canvas, 0, 0, 0, 0, "dropped");

  // Composed, and by Detach.
  for (bool by_detach : {false, true}) {
    rCanvas other(30, 30);
    other.rs.ClipToRect(5, 5, 25, 25);
    fill_rect(other, 0, 0, 30, 30, cnRedPaint);
    // Detach closes an open clip period by itself and has to give the same picture as
    // ResetClip(true).
    if (by_detach) {
      other.rs.Detach();
    } else {
      other.rs.ResetClip(true);
    }
    EXPECT_EQ(other.At(10, 10).g, 0) << by_detach;
    expect_white_outside(other, 5, 5, 25, 25, by_detach ? "detach" : "reset(true)");
  }
}

// The bytes of every pixel (R, G, B, A) of a canvas, as one FNV-1a number.
uint64_t pixels_hash(rCanvas& canvas) {
  // The start value and the multiplier are the standard 64-bit FNV-1a constants, and the product
  // wraps around as unsigned numbers do. The hashes recorded in the table below depend on both and
  // on the byte order of Pixels().
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t byte : canvas.Pixels()) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// Clip periods of every kind give the same bytes as the clip layer has always given (the
// numbers were taken from the layer drawn and composed as a whole): shapes, formats,
// coverage, composition, master alpha and gamma, and solid fills mixed with other drawing.
TEST(RendererSurface, ClippedDrawingKeepsItsBytes) {
  const rPaintColor half_blue = paint_color(0, 0, 255, 128);
  const rPaintColor green = paint_color(0, 200, 40, 255);
  struct Case {
    const char* name;
    int32_t selector;
    uint32_t background;
    std::function<void(rCanvas&)> draw;
    uint64_t hash;
  };
  // Makes a drawing function for one colour. The colour is captured by value, because the
  // parameter is gone by the time the table's functions are called.
  auto ellipse_fill = [](const rPaintColor& color) {
    return [color](rCanvas& c) {
      c.rs.ClipToEllipse(30.3, 22.6, 25.2, 17.7);
      fill_rect(c, -5, -5, 70, 60, color);
      c.rs.EndClip();
    };
  };
  // The half-transparent ellipse has the same hash on 32 and on 24 bits: over an opaque background
  // both formats give the same R, G, B, A bytes.
  const Case cases[] = {
      {"ellipse, opaque", bmf_32BGRA, 0xFFFFFFFFu, ellipse_fill(cnRedPaint), 0xa7e990f03b744c91ull},
      {"ellipse, half transparent", bmf_32BGRA, 0xFFFFFFFFu, ellipse_fill(half_blue), 0xa5a3bf785f1b9f81ull},
      {"ellipse on 24 bits", bmf_24RGB, 0xFFFFFFFFu, ellipse_fill(half_blue), 0xa5a3bf785f1b9f81ull},
      {"ellipse on a transparent ARGB bitmap", bmf_32ARGB, 0x00000000u, ellipse_fill(half_blue), 0x35b8ffcdf34f2e83ull},
      {"aliased",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.SetAntiAlias(false);
         ellipse_fill(half_blue)(c);
       },
       0x34df330731681229ull},
      {"fills overlapping in order, partly outside the clip",
       bmf_32BGRA, 0xFF808080u,
       [&](rCanvas& c) {
         c.rs.ClipToRect(7.25, 5.5, 49.75, 40.4);
         fill_rect(c, 0.5, 0.5, 30.3, 30.7, green);
         fill_rect(c, 20.2, 10.1, 66, 44.5, half_blue);
         fill_rect(c, 2, 35.5, 15.5, 80, cnRedPaint);
         c.rs.EndClip();
       },
       0xe3bff0068dc632ffull},
      {"an ellipse and a triangle, one mask",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         cPathGroup group;
         rPathGroupItem* item = group.NewItem();
         item->Path().move_to(35, 3);
         item->Path().line_to(58.5, 9.3);
         item->Path().line_to(44.2, 45.8);
         item->Path().close_polygon();
         c.rs.ClipToEllipse(15, 20, 12.5, 14.2);
         c.rs.ClipToPaths(&group, 0, 0);
         // With 0 the two shapes are rendered in one pass rather than entry by entry. They do not
         // touch: the ellipse ends at x 27.5 and the triangle starts at 35.
         c.rs.State().clipEachEntry = 0;
         fill_rect(c, 0, 0, 61, 47, half_blue);
         c.rs.EndClip();
       },
       0xb4f5da30940b6c45ull},
      {"outside the shape",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.ClipToEllipse(30, 23, 18.4, 11.1);
         c.rs.State().clipInside = 0;
         fill_rect(c, 3, 3, 58, 44, half_blue);
         c.rs.EndClip();
       },
       0x68be9ac6af0c50cfull},
      {"a stroke",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.ClipToEllipse(30, 23, 22, 15);
         c.rs.SetLineWidth(3.5);
         cPath& path = c.rs.ScratchPath();
         path.Clear();
         path.MoveTo(2, 40);
         path.LineTo(59, 3.5);
         path.LineTo(40, 45);
         c.rs.SetCurrentPath(&path.Vertices(), 0, 0);
         // The second argument is false for the stroke source, where the fills pass true.
         c.rs.PaintSolid(c.rs.StrokeSource(), false, 0, green);
         c.rs.EndClip();
       },
       0xc02cb9ce12d613e0ull},
      {"master alpha and gamma",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.SetAlpha(150);
         c.rs.SetGamma(1.7);
         ellipse_fill(cnRedPaint)(c);
       },
       0xbb202378ae6e5c0bull},
      {"a composition mode, changed within the period",
       bmf_32BGRA, 0xFF40C0E0u,
       [&](rCanvas& c) {
         c.rs.SetCompositionMode(COMPOSITION_MULTIPLY);
         c.rs.ClipToEllipse(30, 23, 24, 16.5);
         fill_rect(c, 0, 0, 40, 47, half_blue);
         // Changes the mode while the first fill may still be waiting for the clip's end. That
         // fill must be composed by MULTIPLY and the next one by XOR, so kept fills cannot simply
         // be drawn later in the mode then current.
         c.rs.SetCompositionMode(COMPOSITION_XOR);
         fill_rect(c, 20, 10, 61, 47, green);
         c.rs.EndClip();
       },
       0x0e4fbf11cbc8ed69ull},
      {"fills with a line and a bitmap between them",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         BitmapPtr picture = plain_bitmap(9, 7, bmf_32BGRA, 0xC0306090u);
         c.rs.ClipToEllipse(30, 23, 26, 19);
         fill_rect(c, 0, 0, 61, 30, half_blue);
         // The line and the bitmap are drawn by other painters than the solid fills around them.
         // Fills kept so far have to be in the layer before the line goes in, or the order of
         // overlapping colours would change.
         c.rs.Line(nullptr, 1.5, 44, 59, 2.5);
         fill_rect(c, 10, 20, 50, 47, green);
         c.rs.DrawBitmap(picture.get(), false, nullptr, 12, 8, 40.5, 30.5);
         fill_rect(c, 25, 5, 35, 45, half_blue);
         c.rs.EndClip();
       },
       0x33aee69bdd35e4acull},
      {"more fills than are kept",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.ClipToEllipse(30, 23, 27, 20);
         // Scatters the rectangles by arithmetic, so each run draws the same ones: i = 2 gives x =
         // 74 % 55 = 19, y = 26 and an alpha of 42. The colour bytes wrap at 256 on purpose of the
         // cast.
         for (int i = 0; i < 3000; ++i) {
           const double x = (i * 37) % 55, y = (i * 13) % 40;
           fill_rect(c, x + 0.25, y, x + 6.5, y + 47.5, paint_color(uint8_t(i * 7), uint8_t(i), 200, uint8_t(40 + i % 200)));
         }
         c.rs.EndClip();
       },
       0x2dd864b2f32ab19full},
      {"two periods, the second with both entries, then dropped drawing",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         c.rs.ClipToEllipse(15, 15, 12, 9);
         fill_rect(c, 0, 0, 61, 47, green);
         c.rs.EndClip();
         // The ellipse is still in the list, because EndClip leaves the entries there, so the blue
         // fill shows in both shapes.
         c.rs.ClipToRect(30.5, 20.5, 55, 44);
         fill_rect(c, 0, 0, 61, 47, half_blue);
         c.rs.EndClip();
         // Removes both entries, so the period that follows is clipped by its own rectangle alone.
         // Its red is then dropped by ResetClip(false), and the small green square is drawn
         // without a clip.
         c.rs.ResetClip(true);
         c.rs.ClipToRect(0, 0, 61, 47);
         fill_rect(c, 0, 0, 61, 47, cnRedPaint);
         c.rs.ResetClip(false);
         fill_rect(c, 40, 0, 45, 5, green);
       },
       0x78d01e8b7075c466ull},
      {"turned by the world matrix, ended by Detach",
       bmf_32BGRA, 0xFFFFFFFFu,
       [&](rCanvas& c) {
         // A pure turn: 0.8 * 0.8 + 0.6 * 0.6 = 1, so lengths stay as they are and the ellipse is
         // tilted but not resized.
         c.rs.SetWorldMatrix({0.8, 0.6, -0.6, 0.8, 25, -5}, true);
         c.rs.ClipToEllipse(20, 20, 22, 9);
         fill_rect(c, -20, -20, 80, 80, half_blue);
         c.rs.Detach();
       },
       0xb634e1091461a8adull},
  };
  // With this environment variable set, even to nothing, the test prints the hashes it found as
  // literals that fit the table. That is the way to take new numbers after a wanted change of the
  // drawing.
  const bool print = std::getenv("ZEF_PRINT_CLIP_HASHES") != nullptr;
  for (const Case& c : cases) {
    rCanvas canvas(61, 47, c.selector, c.background);
    c.draw(canvas);
    const uint64_t hash = pixels_hash(canvas);
    if (print) std::printf("%s: 0x%016llxull\n", c.name, static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, c.hash) << c.name;
  }
}

// The clip and the fills drawn twice, kept for the clip's end and into the layer made ready
// for drawing first (as every other painter makes it): the same bytes, and some changed.
void expect_kept_as_layered(const char* name, int32_t selector, uint32_t background,
                            const std::function<void(cRendererSurface&)>& clip,
                            const std::function<void(rCanvas&)>& fills) {
  rCanvas kept(61, 47, selector, background), layered(61, 47, selector, background);
  // The untouched picture, for the last check of this function.
  const std::vector<uint8_t> before = kept.Pixels();
  clip(kept.rs);
  fills(kept);
  kept.rs.EndClip();
  clip(layered.rs);
  rVertexSource* source = &layered.rs.FillSource();
  // An empty BeginPaint and EndPaint pair gets the layer ready without drawing, so the fills after
  // it go straight in, while on the other canvas they wait for EndClip. A failed ASSERT leaves
  // this helper only; the calling test goes on with its next case.
  ASSERT_TRUE(layered.rs.BeginPaint(source)) << name;
  layered.rs.EndPaint();
  fills(layered);
  layered.rs.EndClip();
  EXPECT_TRUE(kept.Pixels() == layered.Pixels()) << name;
  // Two canvases on which nothing was drawn would be equal as well, so a case whose clip or fills
  // miss the surface is made to fail here.
  EXPECT_FALSE(kept.Pixels() == before) << name;
}

// Solid fills kept for the clip's end give the bytes the layer gives when it is made ready
// for drawing first (as every other painter makes it), over a table of clip shapes.
TEST(RendererSurface, KeptFillsComposeAsTheLayerDoes) {
  struct Case {
    const char* name;
    int32_t selector;
    uint32_t background;
    std::function<void(cRendererSurface&)> clip;
  };
  const Case cases[] = {
      {"overlapping ellipses, each entry by itself", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         // The ellipses share the columns from 17.5 to 36.3, where the way the entries are
         // combined would show.
         rs.ClipToEllipse(20, 20, 16.3, 12.2);
         rs.ClipToEllipse(36.5, 27, 19, 15.5);
         rs.State().clipEachEntry = 1;
       }},
      {"overlapping ellipses, one pass", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         rs.ClipToEllipse(20, 20, 16.3, 12.2);
         rs.ClipToEllipse(36.5, 27, 19, 15.5);
         rs.State().clipEachEntry = 0;
       }},
      {"a thin ring of rectangles", bmf_32BGRA, 0xFF336699u,
       [](cRendererSurface& rs) {
         // The strips overlap at the corners, and the upright ones are so thin that no column is
         // fully covered: the left one, from 2.5 to 3.7, takes half of column 2 and 0.7 of column
         // 3.
         rs.ClipToRect(2.5, 2.5, 58.5, 4.25);
         rs.ClipToRect(2.5, 40.75, 58.5, 44.5);
         rs.ClipToRect(2.5, 2.5, 3.7, 44.5);
         rs.ClipToRect(57.2, 2.5, 58.5, 44.5);
       }},
      {"a turned ellipse", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         // Another pure turn, as 0.6 * 0.6 + 0.8 * 0.8 = 1. It is set before the clip is added and
         // stays on for the fills, which are turned with it.
         rs.SetWorldMatrix({0.6, 0.8, -0.8, 0.6, 40, -10}, true);
         rs.ClipToEllipse(20, 20, 26, 8);
       }},
      {"outside an ellipse", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         rs.ClipToEllipse(30, 23, 14.6, 9.9);
         rs.State().clipInside = 0;
       }},
      {"aliased", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         rs.SetAntiAlias(false);
         rs.ClipToEllipse(30, 23, 24.4, 17.1);
       }},
      {"24 bits", bmf_24BGR, 0xFFFFFFFFu, [](cRendererSurface& rs) { rs.ClipToEllipse(30, 23, 24.4, 17.1); }},
      {"a transparent bitmap", bmf_32BGRA, 0x00000000u,
       [](cRendererSurface& rs) { rs.ClipToEllipse(30, 23, 24.4, 17.1); }},
      {"beyond the surface", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) { rs.ClipToEllipse(55, -3, 30, 20); }},
  };
  // One opaque fill beyond the borders, then two translucent ones with fractional edges that
  // overlap it and each other, so both the order and the partial covers count.
  auto fills = [](rCanvas& canvas) {
    fill_rect(canvas, -10, -10, 80, 60, paint_color(200, 30, 30, 255));
    fill_rect(canvas, 5.5, 8.25, 44.7, 39.9, paint_color(20, 90, 240, 100));
    fill_rect(canvas, 25.1, -4, 37.3, 70, paint_color(250, 250, 0, 180));
  };
  for (const Case& c : cases) expect_kept_as_layered(c.name, c.selector, c.background, c.clip, fills);
}

// Rows whose only kept fill is an opaque run are composed in place from the fill's pixel
// value: the same bytes as the layer, at the clip's edges, on one-pixel spans, on rows where
// the run covers only part of the clip, beside rows of other fills, and at the surface's
// border; half-transparent fills and backgrounds go the general way and must agree too.
TEST(RendererSurface, OpaqueFillRowsComposeAsTheLayerDoes) {
  const rPaintColor red = paint_color(230, 20, 10, 255), green = paint_color(10, 200, 40, 255);
  const rPaintColor half = paint_color(20, 90, 240, 128);
  struct Case {
    const char* name;
    int32_t selector;
    uint32_t background;
    std::function<void(cRendererSurface&)> clip;
    std::function<void(rCanvas&)> fills;
  };
  auto whole = [red](rCanvas& c) { fill_rect(c, 0, 0, 61, 47, red); };
  // Reaches from x 3.2 to 57.8 and from y 3.65 to 42.85, which leaves a margin inside the 61 by 47
  // canvas.
  auto ellipse = [](cRendererSurface& rs) { rs.ClipToEllipse(30.5, 23.25, 27.3, 19.6); };
  const Case cases[] = {
      {"an ellipse over one opaque fill", bmf_32BGRA, 0xFFFFFFFFu, ellipse, whole},
      {"a run that stops inside the clip's edges", bmf_32BGRA, 0xFFFFFFFFu, ellipse,
       [red](rCanvas& c) { fill_rect(c, 6, 0, 52, 47, red); }},
      {"a fill with edges of its own", bmf_32BGRA, 0xFFFFFFFFu, ellipse,
       [red](rCanvas& c) { fill_rect(c, 4.3, 2.6, 55.8, 44.1, red); }},
      {"two colours in bands of rows", bmf_32BGRA, 0xFFFFFFFFu, ellipse,
       [red, green](rCanvas& c) {
         // The bands meet at row 20 exactly, so no row holds both colours and each stays a row
         // with one opaque run, though with a different pixel value above and below.
         fill_rect(c, 0, 0, 61, 20, red);
         fill_rect(c, 0, 20, 61, 47, green);
       }},
      {"a second fill over some rows", bmf_32BGRA, 0xFFFFFFFFu, ellipse,
       [red, green](rCanvas& c) {
         fill_rect(c, 0, 0, 61, 47, red);
         // Rows 12 to 29 now hold two fills and the others one, so both ways of composing are used
         // within one clip.
         fill_rect(c, 10, 12, 61, 30, green);
       }},
      {"one-pixel spans", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         // The rectangle covers 0.6 of column 10 and 0.2 of column 11, and the red strip fills
         // column 10 alone. The ellipse is at most 1.2 wide and touches columns 39 and 40. A run's
         // first pixel is thus often its last.
         rs.ClipToRect(10.4, 3.5, 11.2, 40.5);
         rs.ClipToEllipse(40, 23, 0.6, 15);
       },
       [red](rCanvas& c) {
         fill_rect(c, 10, 0, 11, 47, red);
         fill_rect(c, 39, 0, 41, 47, red);
       }},
      {"an ellipse past every border", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) { rs.ClipToEllipse(30.5, 23.5, 36, 27); }, whole},
      {"the clip the surface itself, the fill beyond it", bmf_32BGRA, 0xFF336699u,
       [](cRendererSurface& rs) { rs.ClipToRect(0, 0, 61, 47); },
       [red](rCanvas& c) { fill_rect(c, -5, -5, 70, 60, red); }},
      {"a half-transparent background", bmf_32BGRA, 0x80402010u, ellipse, whole},
      {"a transparent background", bmf_32BGRA, 0x00000000u, ellipse, whole},
      {"a half-transparent fill", bmf_32BGRA, 0x80402010u, ellipse,
       [half](rCanvas& c) { fill_rect(c, 0, 0, 61, 47, half); }},
      {"24 bits", bmf_24BGR, 0xFFFFFFFFu, ellipse, whole},
      {"RGBA order", bmf_32RGBA, 0xFFFFFFFFu, ellipse, whole},
      {"aliased", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         rs.SetAntiAlias(false);
         rs.ClipToEllipse(30.5, 23.25, 27.3, 19.6);
       },
       whole},
      // Rectangles on whole pixels are kept without the rasteriser.
      {"a rectangle drawn the other way round, even-odd", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         rs.SetFillRule(FILL_EVENODD);
         rs.ClipToEllipse(30.5, 23.25, 27.3, 19.6);
       },
       [red](rCanvas& c) { fill_rect(c, 58, 44, 3, 2, red); }},
      {"under a master alpha and a gamma", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         // An alpha of 255 in the fill is not enough to treat a row as opaque: under a master
         // alpha of 150 the same red is translucent.
         rs.SetAlpha(150);
         rs.SetGamma(1.7);
         rs.ClipToEllipse(30.5, 23.25, 27.3, 19.6);
       },
       whole},
      {"rectangles of no width and no height", bmf_32BGRA, 0xFFFFFFFFu, ellipse,
       [red, green](rCanvas& c) {
         fill_rect(c, 0, 0, 61, 47, red);
         // Neither of these two rectangles has an area, so the red below must show no green line
         // at x 20 or y 30.
         fill_rect(c, 20, 0, 20, 47, green);
         fill_rect(c, 0, 30, 61, 30, green);
       }},
      {"moved by whole pixels, and scaled onto half pixels", bmf_32BGRA, 0xFFFFFFFFu,
       [](cRendererSurface& rs) {
         // Moves the fill of 4 to 50 by 6 to 40 onto 7 to 53 by 4 to 38, still whole pixels, and
         // the clip's centre to (30.5, 23.25).
         rs.SetWorldMatrix({1, 0, 0, 1, 3, -2}, true);
         rs.ClipToEllipse(27.5, 25.25, 27.3, 19.6);
       },
       [red, green](rCanvas& c) {
         fill_rect(c, 4, 6, 50, 40, red);
         // Replaces the world matrix between two fills. The second rectangle lands on 10.5 to 30.5
         // by 15.5 to 34.5, with half-covered borders, so whether a fill lies on whole pixels must
         // be decided after the transformation.
         c.rs.SetWorldMatrix({0.5, 0, 0, 0.5, 0, 0}, true);
         fill_rect(c, 21, 31, 61, 69, green);
       }},
  };
  for (const Case& c : cases) expect_kept_as_layered(c.name, c.selector, c.background, c.clip, c.fills);
}

// A hit test in a clip period of kept fills has the mask made from the kept clip: the hit
// stays inside the clip and the picture is the one drawn without the test.
TEST(RendererSurface, AHitTestAmongKeptFillsLeavesThePicture) {
  rCanvas tested(61, 47), plain(61, 47);
  for (rCanvas* canvas : {&tested, &plain}) {
    canvas->rs.ClipToEllipse(30.3, 22.6, 20.2, 15.7);
    canvas->rs.StoreFillColor(0x80FF0000u);
    canvas->rs.NoPen();
    cHitTest hit;
    // Both canvases draw this rectangle; the hit test passed to one of them is the sole difference
    // between the two.
    canvas->rs.Rectangle(canvas == &tested ? &hit : nullptr, 0, 0, 61, 47);
    fill_rect(*canvas, 20.5, 10.25, 40.75, 35.5, paint_color(0, 200, 40, 255));
    canvas->rs.EndClip();
    if (canvas == &tested) {
      // The rectangle covers all three points, but (3, 3) and (58, 44) are outside the ellipse,
      // which spans 10.1 to 50.5 by 6.9 to 38.3. They must not count as hits.
      EXPECT_NE(hit.HitAt(30, 22), 0);
      EXPECT_EQ(hit.HitAt(3, 3), 0);
      EXPECT_EQ(hit.HitAt(58, 44), 0);
    }
  }
  EXPECT_TRUE(tested.Pixels() == plain.Pixels());
  // Keeps the comparison above from passing on two blank canvases.
  EXPECT_GT(tested.ChangedPixels(), 0);
  expect_white_outside(tested, 10, 6, 51, 39, "hit test");
}

// A clip of more scanlines than are kept is rendered while it is built: entries rendered
// before that point are in the mask once, as if nothing had been kept (the copies of the
// second rectangle lie on whole pixels, so any number of them masks the same).
TEST(RendererSurface, AClipOfManyEntriesKeepsTheFirstOnes) {
  auto period = [](rCanvas& canvas, int copies) {
    canvas.rs.ClipToRect(2.25, 3.5, 20.75, 40.5);
    for (int i = 0; i < copies; ++i) canvas.rs.ClipToRect(35, 5, 59, 42);
    fill_rect(canvas, 0, 0, 61, 47, paint_color(0, 0, 255, 128));
    canvas.rs.EndClip();
  };
  rCanvas many(61, 47), few(61, 47);
  period(many, 4000);
  period(few, 1);
  EXPECT_TRUE(many.Pixels() == few.Pixels());
  // The three points lie in the first rectangle, in the repeated one and in the gap between them
  // from 20.75 to 35. The first would be white if the early entry were lost on the way.
  EXPECT_FALSE(many.IsWhite(10, 20));
  EXPECT_FALSE(many.IsWhite(45, 20));
  EXPECT_TRUE(many.IsWhite(28, 20));
}

TEST(RendererSurface, AClipPeriodWithoutDrawingChangesNothing) {
  rCanvas canvas(30, 30);
  canvas.rs.ClipToEllipse(15, 15, 10, 10);
  canvas.rs.EndClip();
  // The mask is made when something is first drawn in the clip, so a period without drawing
  // allocates nothing.
  EXPECT_EQ(canvas.rs.ClipMask(), nullptr);  // nothing was built
  expect_white_outside(canvas, 0, 0, 0, 0, "empty period");
}

TEST(RendererSurface, OverlappingRectanglesClipToTheirUnion) {
  // Runs with the entries rendered one by one and in a single pass; the union has to be the same.
  for (uint8_t each : {1, 0}) {
    rCanvas canvas(40, 40);
    cRendererSurface& rs = canvas.rs;
    rs.ClipToRect(5, 5, 20, 20);
    rs.ClipToRect(15, 15, 30, 30);
    rs.State().clipEachEntry = each;
    // Half transparent on purpose: composed once, the green is 127, but composed twice in the
    // overlap it would sink to about 63. An opaque colour would hide that.
    fill_rect(canvas, 0, 0, 40, 40, paint_color(255, 0, 0, 128));
    rs.EndClip();
    // Not doubled where they overlap.
    const rRGBA single = canvas.At(7, 7);
    EXPECT_NEAR(single.g, 127, 1);
    EXPECT_EQ(canvas.At(17, 17).g, single.g) << int(each);
    EXPECT_EQ(canvas.At(27, 27).g, single.g) << int(each);
    // These two corners are inside the box around both rectangles but in neither of them, so a
    // clip to the common box would colour them.
    EXPECT_TRUE(is_white(canvas.At(7, 27))) << int(each);
    EXPECT_TRUE(is_white(canvas.At(27, 7))) << int(each);
    expect_white_outside(canvas, 5, 5, 30, 30, "union");
  }
}

// EndClip closes the period but keeps the list, so shapes add up from one period to the next until
// ResetClip is called.
TEST(RendererSurface, EntriesOutliveEndClip) {
  rCanvas canvas(40, 40);
  cRendererSurface& rs = canvas.rs;
  rs.ClipToRect(0, 0, 10, 10);
  fill_rect(canvas, 0, 0, 40, 40, cnRedPaint);
  rs.EndClip();
  EXPECT_EQ(rs.State().clipEntries.Count(), 1);
  rs.ClipToRect(20, 20, 30, 30);
  fill_rect(canvas, 0, 0, 40, 40, paint_color(0, 0, 255, 255));
  rs.EndClip();
  EXPECT_EQ(canvas.At(5, 5).b, 255);  // the old entry clips again
  EXPECT_EQ(canvas.At(5, 5).r, 0);
  EXPECT_EQ(canvas.At(25, 25).b, 255);
  EXPECT_TRUE(is_white(canvas.At(15, 15)));
  // Empties the list. The green fill after it is therefore held to the second square, and (5, 5)
  // keeps its blue.
  rs.ResetClip(true);
  rs.ClipToRect(20, 20, 30, 30);
  fill_rect(canvas, 0, 0, 40, 40, paint_color(0, 255, 0, 255));
  rs.EndClip();
  EXPECT_EQ(canvas.At(5, 5).b, 255);
  EXPECT_EQ(canvas.At(25, 25).g, 255);
}

TEST(RendererSurface, TheMaskStaysAtFullStrengthUnderMasterAlpha) {
  rCanvas clipped(30, 30), plain(30, 30);
  for (rCanvas* canvas : {&clipped, &plain}) {
    canvas->rs.SetAlpha(128);
    canvas->rs.SetGamma(1.5);
  }
  clipped.rs.ClipToRect(5, 5, 25, 25);
  // If the mask were weakened by the master alpha as well, the clipped canvas would get 128 * 128
  // / 255 = 64 of the red and keep about 191 of the green, not 127.
  for (rCanvas* canvas : {&clipped, &plain}) fill_rect(*canvas, 0, 0, 30, 30, cnRedPaint);
  clipped.rs.EndClip();
  EXPECT_NEAR(plain.At(10, 10).g, 127, 1);  // full coverage: gamma keeps it
  EXPECT_EQ(clipped.At(10, 10).g, plain.At(10, 10).g);
  EXPECT_EQ(clipped.At(5, 24).g, plain.At(5, 24).g);
  EXPECT_TRUE(is_white(clipped.At(2, 2)));
}

TEST(RendererSurface, ATransparentBitmapKeepsDrawnAlpha) {
  // The bitmap starts with zeros in all four channels, so the alpha read back later comes from the
  // drawing alone.
  rCanvas canvas(30, 30, bmf_32BGRA, 0x00000000u);
  canvas.rs.ClipToRect(5.5, 5, 25, 25);
  fill_rect(canvas, 0, 0, 30, 30, cnRedPaint);
  canvas.rs.EndClip();
  const rRGBA inside = canvas.At(10, 10);
  EXPECT_EQ(inside.a, 255);
  EXPECT_EQ(inside.r, 255);
  EXPECT_NEAR(canvas.At(5, 10).a, 127, 2);  // the anti-aliased edge
  EXPECT_EQ(canvas.At(2, 2).a, 0);
  EXPECT_EQ(canvas.At(27, 27).a, 0);
}

// Translate and its like move what is drawn but not the clip; viewports and the world matrix move
// both.
TEST(RendererSurface, ClipShapesArePlacedByViewportsAndTheWorldMatrixOnly) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> build;
    // The viewport stretches 10 by 10 to 20 by 30, and the world matrix moves the square to 5..15
    // by 7..17. The translation by 20 leaves it at 0..10.
    int32_t x1, y1, x2, y2;  // where ClipToRect(0, 0, 10, 10) lands
  } cases[] = {
      {"a translation of the list", [](cRendererSurface& rs) { rs.Translate(20, 0); }, 0, 0, 10, 10},
      {"a viewport", [](cRendererSurface& rs) { rs.SetViewport(ASPECT_STRETCH, 0, 0, 10, 10, 0, 0, 20, 30); }, 0, 0,
       20, 30},
      {"the world matrix", [](cRendererSurface& rs) { rs.SetWorldMatrix({1, 0, 0, 1, 5, 7}, true); }, 5, 7, 15,
       17},
  };
  for (const Case& c : cases) {
    rCanvas canvas(50, 50);
    c.build(canvas.rs);
    canvas.rs.ClipToRect(0, 0, 10, 10);
    // Far larger than the canvas, so that it still covers the whole surface after each case's own
    // transformation and the clip alone decides what shows.
    fill_rect(canvas, -100, -100, 200, 200, cnRedPaint);
    canvas.rs.EndClip();
    EXPECT_EQ(canvas.At(c.x1, c.y1).g, 0) << c.name;
    EXPECT_EQ(canvas.At(c.x2 - 1, c.y2 - 1).g, 0) << c.name;
    expect_white_outside(canvas, c.x1, c.y1, c.x2, c.y2, c.name);
  }
}

TEST(RendererSurface, EllipsesAndPaths) {
  rCanvas canvas(60, 40);
  cRendererSurface& rs = canvas.rs;
  rs.ClipToEllipse(20, 20, 10, 5);
  cPathGroup group;
  rPathGroupItem* item = group.NewItem();
  item->Path().move_to(40, 10);
  item->Path().line_to(50, 10);
  item->Path().line_to(50, 30);
  item->Path().close_polygon();
  rs.ClipToPaths(&group, 0, 0);
  cPath not_a_group;
  // An object of another type and a null are both passed over without adding an entry, which is
  // why the count stays at 2.
  rs.ClipToPaths(&not_a_group, 0, 0);
  rs.ClipToPaths(nullptr, 0, 0);
  EXPECT_EQ(rs.State().clipEntries.Count(), 2);
  fill_rect(canvas, 0, 0, 60, 40, cnRedPaint);
  rs.EndClip();
  EXPECT_EQ(canvas.At(20, 20).g, 0);
  EXPECT_EQ(canvas.At(28, 20).g, 0);
  EXPECT_TRUE(is_white(canvas.At(20, 27)));
  EXPECT_TRUE(is_white(canvas.At(31, 20)));
  // The slanted side runs from (40, 10) to (50, 30). At y 13 the triangle starts at x 41.5, so 48
  // is inside; at y 25 it starts at 47.5, so 42 is outside.
  EXPECT_EQ(canvas.At(48, 13).g, 0);
  EXPECT_TRUE(is_white(canvas.At(42, 25)));
  expect_white_outside(canvas, 10, 10, 50, 30, "ellipse and triangle");
}

TEST(RendererSurface, GroupItemsAreMovedAsTheGroupIsDrawn) {
  struct Case {
    const char* name;
    // An item offset names the place of the corner and does not add to the recorded position: (30,
    // 2) puts the square at 30..40 by 2..12 with its centre at (35, 7). The group offset is then
    // added, and 5 more moves the centre to x 40.
    double dx, dy, item_dx, item_dy;
    int32_t x, y;  // a pixel inside the moved square, which lies at (10, 10)-(20, 20) unmoved
  } cases[] = {
      {"no offsets: where recorded", 0, 0, 0, 0, 15, 15},
      {"an item offset puts the group's corner there", 0, 0, 30, 2, 35, 7},
      {"an offset adds to it", 5, 0, 30, 2, 40, 7},
  };
  for (const Case& c : cases) {
    rCanvas canvas(60, 40);
    cPathGroup group;
    rPathGroupItem* item = group.NewItem();
    item->Path().move_to(10, 10);
    item->Path().line_to(20, 10);
    item->Path().line_to(20, 20);
    item->Path().line_to(10, 20);
    item->Path().close_polygon();
    item->dx = c.item_dx;
    item->dy = c.item_dy;
    canvas.rs.ClipToPaths(&group, c.dx, c.dy);
    fill_rect(canvas, 0, 0, 60, 40, cnRedPaint);
    canvas.rs.EndClip();
    EXPECT_EQ(canvas.At(c.x, c.y).g, 0) << c.name;
    expect_white_outside(canvas, c.x - 5, c.y - 5, c.x + 5, c.y + 5, c.name);
  }
}

TEST(RendererSurface, RectanglesByCorner) {
  rCanvas canvas(30, 30);
  // This kind takes a corner and a size: 5, 6, 10, 4 covers columns 5 to 14 and rows 6 to 9.
  canvas.rs.State().clipEntries.Add(CLIP_RECT_XYWH, 5, 6, 10, 4);
  // The entry was put into the list by hand, so clipping must also be switched on and marked as
  // changed here; with the ClipTo calls the tests do not need these two lines.
  canvas.rs.State().clipOn = 1;
  canvas.rs.State().clipDirty = 1;
  fill_rect(canvas, 0, 0, 30, 30, cnRedPaint);
  canvas.rs.EndClip();
  EXPECT_EQ(canvas.At(5, 6).g, 0);
  EXPECT_EQ(canvas.At(14, 9).g, 0);
  expect_white_outside(canvas, 5, 6, 15, 10, "x, y, width, height");
}

TEST(RendererSurface, DrawingOutsideTheShapes) {
  rCanvas canvas(30, 30);
  canvas.rs.ClipToRect(10, 10, 20, 20);
  // With 0 the mask is turned round: the rectangle stays untouched and drawing goes to what lies
  // around it.
  canvas.rs.State().clipInside = 0;
  fill_rect(canvas, 0, 0, 30, 30, cnRedPaint);
  canvas.rs.EndClip();
  EXPECT_TRUE(is_white(canvas.At(15, 15)));
  EXPECT_EQ(canvas.At(5, 5).g, 0);
  EXPECT_EQ(canvas.At(25, 25).g, 0);
}

TEST(RendererSurface, ClipShapesFromAnywhereStayBounded) {
  // Each must end: the ellipse's steps are bounded whatever its radius, and coordinates
  // the rasteriser cannot take are held back.
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> clip;
    // Shapes with no usable outline mask nothing in, so the centre stays white; shapes that are
    // merely huge must still cover it.
    bool covers;  // the centre pixel is drawn
  } cases[] = {
      {"huge ellipse", [](cRendererSurface& rs) { rs.ClipToEllipse(0, 0, 1e300, 1e300); }, true},
      {"ellipse of radius 1e9", [](cRendererSurface& rs) { rs.ClipToEllipse(10, 10, 1e9, 1e9); }, true},
      {"infinite rectangle: no outline", [&](cRendererSurface& rs) { rs.ClipToRect(-inf, -inf, inf, inf); }, false},
      {"huge rectangle", [](cRendererSurface& rs) { rs.ClipToRect(-1e300, -1e300, 1e300, 1e300); }, true},
      {"not a number", [&](cRendererSurface& rs) { rs.ClipToEllipse(nan, 5, 3, nan); }, false},
      {"zero radius", [](cRendererSurface& rs) { rs.ClipToEllipse(10, 10, 0, 0); }, false},
      {"huge scale", [](cRendererSurface& rs) {
         // The scale and the tiny ellipse cancel out: 5e-200 * 2e200 = 10 for the centre and for
         // the radii. The clip is an ordinary circle about (10, 10), though the numbers on the way
         // are extreme.
         rs.SetWorldMatrix({2e200, 0, 0, 2e200, 0, 0}, true);
         rs.ClipToEllipse(5e-200, 5e-200, 5e-200, 5e-200);
       },
       true},
  };
  for (const Case& c : cases) {
    rCanvas canvas(20, 20);
    c.clip(canvas.rs);
    fill_rect(canvas, 0, 0, 20, 20, cnRedPaint);
    canvas.rs.EndClip();
    EXPECT_EQ(canvas.At(10, 10).g == 0, c.covers) << c.name;
  }
}

// The clip buffers belong to the renderer and last from one attachment to the next; they are made
// anew when a surface does not fit into them.
TEST(RendererSurface, ClipBuffersAreReusedWhenTheSurfaceShrinks) {
  cRendererSurface rs;
  BitmapPtr large = plain_bitmap(100, 80, bmf_32BGRA, 0xFFFFFFFFu);
  BitmapPtr small = plain_bitmap(50, 60, bmf_24BGR, 0xFFFFFFFFu);
  BitmapPtr wider = plain_bitmap(120, 10, bmf_32BGRA, 0xFFFFFFFFu);
  cSurfaceBitmap surface;
  auto pass = [&](cBitmap* bitmap) {
    // Bound in each pass, because the Detach at the end of the pass before has released the
    // bitmap.
    ASSERT_TRUE(surface.Bind(bitmap, true));
    ASSERT_TRUE(rs.Attach(&surface));
    rs.ClipToRect(10, 10, 20, 20);
    cPath& path = rs.ScratchPath();
    path.Clear();
    path.MoveTo(0, 0);
    path.LineTo(200, 0);
    path.LineTo(200, 200);
    path.LineTo(0, 200);
    path.ClosePolygon();
    rs.SetCurrentPath(&path.Vertices(), 0, 0);
    rs.PaintSolid(rs.FillSource(), true, 0, cnRedPaint);
    rs.Detach();
    EXPECT_EQ(pixel_at(*bitmap, 15, 15).g, 0);
    EXPECT_TRUE(is_white(pixel_at(*bitmap, 5, 5)));
    EXPECT_TRUE(is_white(pixel_at(*bitmap, 25, 5)));
  };
  pass(large.get());
  // Read after Detach: the mask is still there, and the same address after the next pass shows
  // that the buffer was used again.
  const uint8_t* mask = rs.ClipMask();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(rs.ClipCapacityWidth(), 100);
  EXPECT_EQ(rs.ClipCapacityHeight(), 80);
  pass(small.get());
  EXPECT_EQ(rs.ClipMask(), mask);
  EXPECT_EQ(rs.ClipCapacityWidth(), 100);
  EXPECT_EQ(rs.ClipCapacityHeight(), 80);
  // The pitch follows the buffer's width of 100 and not the surface's 50, so code that walks the
  // mask must step rows by ClipMaskPitch().
  EXPECT_EQ(rs.ClipMaskPitch(), 100);
  pass(wider.get());
  // One side that is too small is enough for new buffers, and they take both sides from the new
  // surface: the height goes down from 80 to 10 and does not stay at the largest seen so far.
  EXPECT_EQ(rs.ClipCapacityWidth(), 120);
  EXPECT_EQ(rs.ClipCapacityHeight(), 10);
}

}  // namespace
