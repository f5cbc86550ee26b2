#include "framework/render/context/zef_renderer_saver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::cnGreen;
using zef_test::cnRed;
using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::state_fields;
using zef_test::tFields;


cGradientLinearY* ramp_of(cGradientLinearY& gradient) {
  gradient.AddStopARGB(0, 0xFFFFFF00u);
  gradient.AddStopARGB(1, 0xFFFF0000u);
  return &gradient;
}

// The fields of each part as the state dump names them, and one of them that the scope
// below always changes.
struct rSavedPart {
  eSavedParts part;
  std::vector<std::string> fields;
  std::string changed;
};
const std::vector<rSavedPart>& parts() {
  static const std::vector<rSavedPart> table = {
      {eSavedParts::Pen,
       {"lineStyle", "keptLineStyle", "penColor", "lineWidth", "lineCap", "lineJoin", "miterLimit", "dashes",
        "markerBaseScale", "beginMarker", "beginMarkerOn", "markersOn", "penGradient", "penGradientOn"},
       "lineWidth"},
      {eSavedParts::Fill,
       {"fillMode", "keptFillMode", "fillColor", "fillRule", "fillGradient", "patternOn", "distortion"},
       "fillRule"},
      {eSavedParts::Shadow,
       {"shadowMode", "keptShadowMode", "shadowEffect", "shadowColor", "shadowBlur", "shadowDistance",
        "shadowFromFill", "shadowGradient"},
       "shadowMode"},
      {eSavedParts::Font, {"font", "textAlign", "textMode"}, "textAlign"},
  };
  return table;
}

// Changes every part in a scope of its own, with gradients, a ramp and a font that die with
// it, and draws with them; then, when asked, leaves the scope by an exception.
void change_everything(cRendererSurface& rs, eSavedParts parts, bool raise) {
  cRendererSaver keep(rs, parts);
  cGradientLinearY fill(0, 100), pen(0, 100), ramp(0, 100);
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 12);
  rs.SetLineWidth(7);
  rs.SetLineCap(CAP_ROUND);
  rs.AddDash(3, 2);
  rs.SetDefaultBeginMarker();
  rs.SetPenGradient(ramp_of(pen));
  rs.SetFillRule(FILL_EVENODD);
  rs.AddWave();
  rs.SetFillGradient(ramp_of(fill));
  rs.SetDropShadow(4);
  rs.SetShadowColor(0xFF123456u);
  rs.SetShadowBlur(3);
  ramp_of(ramp);
  rs.SetShadowGradient(&ramp);
  rs.SetFont(&font);
  rs.SetTextAlign(ALIGN_RIGHT, ALIGN_TOP);
  rs.SetTextMode(TEXT_FULL);
  rs.Rectangle(nullptr, 5, 5, 30, 30);
  if (raise) throw std::runtime_error("drawing failed");
}

// Each part comes back whole, on a normal exit and when an exception passes; the parts
// not saved keep what the scope did.
TEST(RendererSaver, GivesBackTheSavedPartsOnExitAndThroughAnException) {
  cGradientLinearY outer(0, 100);
  cFontWinTT outer_font;
  outer_font.Select("DejaVu Sans", 0, 20);
  const struct {
    const char* name;
    eSavedParts parts;
  } cases[] = {
      {"pen", eSavedParts::Pen},
      {"fill", eSavedParts::Fill},
      {"shadow", eSavedParts::Shadow},
      {"font", eSavedParts::Font},
      {"all", eSavedParts::All},
  };
  for (const auto& c : cases) {
    for (const bool raise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (raise ? ", exception" : ", normal exit"));
      rCanvas canvas(40, 40);
      cRendererSurface& rs = canvas.rs;
      // A state of the caller's own, a gradient fill among it.
      rs.SetLineColor(cnGreen);
      rs.SetLineWidth(2);
      rs.SetFillGradient(ramp_of(outer));
      rs.SetShadowColor(0xFF00FF00u);
      rs.SetFont(&outer_font);
      rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
      const tFields before = state_fields(rs.State());
      try {
        change_everything(rs, c.parts, raise);
        EXPECT_FALSE(raise);
      } catch (const std::runtime_error&) {
        EXPECT_TRUE(raise);
      }
      const tFields after = state_fields(rs.State());
      if (c.parts == eSavedParts::All) {
        EXPECT_EQ(after, before);
      }
      for (const rSavedPart& p : parts()) {
        if (has_part(c.parts, p.part)) {
          for (const std::string& field : p.fields) EXPECT_EQ(after.at(field), before.at(field)) << field;
        } else {
          EXPECT_NE(after.at(p.changed), before.at(p.changed)) << p.changed << " was not saved";
        }
      }
      if (has_part(c.parts, eSavedParts::Fill)) {
        EXPECT_EQ(rs.State().fillGradient, &outer);
      }
      if (has_part(c.parts, eSavedParts::Font)) {
        EXPECT_EQ(rs.GetFont(), &outer_font);
      }
    }
  }
}

// Gradients, a shadow ramp and a font set inside the scope never survive it; a context
// that had none has none again. (Under the sanitizer a pointer kept would be a use after
// the scope's objects died.)
TEST(RendererSaver, NothingSetInsideSurvivesTheScope) {
  rCanvas canvas(40, 40);
  cRendererSurface& rs = canvas.rs;
  for (const bool raise : {false, true}) {
    try {
      change_everything(rs, eSavedParts::All, raise);
    } catch (const std::runtime_error&) {
    }
    const rGraphicsState& s = rs.State();
    EXPECT_EQ(s.fillGradient, nullptr);
    EXPECT_EQ(s.fillGradientKind, 0);
    EXPECT_EQ(s.penGradient, nullptr);
    EXPECT_EQ(s.penGradientKind, 0);
    EXPECT_EQ(s.shadowGradient, nullptr);
    EXPECT_EQ(rs.ShadowTable(), nullptr);
    EXPECT_EQ(s.font, nullptr);
  }
  // And the context draws as a fresh one does.
  rs.SetFillColor(0xFFFF0000u);
  rs.NoPen();
  rs.Rectangle(nullptr, 10, 10, 20, 20);
  const zef_test::rRGBA inside = pixel_at(*canvas.bitmap, 15, 15);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.g, 0);
}

// A fill that is solid or off while still naming an earlier gradient comes back as it was:
// the snapshot's own SetFill would make it a gradient fill again.
TEST(RendererSaver, AFillThatKeptItsGradientComesBackSolid) {
  cGradientLinearY earlier(0, 100);
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "off" : "solid");
    rCanvas canvas(40, 40);
    cRendererSurface& rs = canvas.rs;
    rs.SetFillGradient(ramp_of(earlier));
    rs.StoreFillColor(cnRed);  // solid again, the gradient still named
    if (off) rs.NoFill();
    const uint8_t mode = rs.State().fillMode, kept = rs.State().keptFillMode;
    {
      cRendererSaver keep(rs, eSavedParts::Fill);
      cGradientLinearY inner(0, 100);
      rs.SetFillGradient(ramp_of(inner));
    }
    EXPECT_EQ(rs.State().fillMode, mode);
    EXPECT_EQ(rs.State().keptFillMode, kept);
    EXPECT_EQ(rs.State().fillGradient, &earlier);
    rs.RestoreFill();
    rs.NoPen();
    rs.Rectangle(nullptr, 10, 10, 20, 20);
    const zef_test::rRGBA inside = pixel_at(*canvas.bitmap, 15, 15);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
  }
}

}  // namespace
