// Button faces: what is drawn and hit, by size, shape and clip.
#include "controls/widgets/qln_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "controls/scenes/qln_bitmap.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

using tPaint = std::function<void(cRendererSurface&, const std::string&, bool clip, double x, double y, double w,
                                  double h, bool glow, cHitTest*)>;

struct rStyle {
  const char* name;
  tPaint paint;
  double min_w, min_h;
};

rStyle styles(TButtonType type, TColorIndex color = CLR_BLUE, bool anisotropic = false) {
  switch (type) {
    case BTN_ROUND:
      return {"round", [=](auto& rs, auto& t, bool c, double x, double y, double w, double h, bool g, cHitTest* hit) {
                paint_button_round(rs, t, c, x, y, w, h, color, g, hit);
              }, 2, 2};
    case BTN_BOX:
      return {"box", [=](auto& rs, auto& t, bool c, double x, double y, double w, double h, bool g, cHitTest* hit) {
                paint_button_box(rs, t, c, x, y, w, h, color, g, hit);
              }, 2, 2};
    case BTN_GLASS:
      return {"glass", [=](auto& rs, auto& t, bool c, double x, double y, double w, double h, bool g, cHitTest* hit) {
                paint_button_glass(rs, t, c, x, y, w, h, color, g, hit);
              }, 4, 4};
    case BTN_GEL:
      return {"gel", [=](auto& rs, auto& t, bool c, double x, double y, double w, double h, bool g, cHitTest* hit) {
                paint_button_gel(rs, t, c, x, y, w, h, color, g, hit);
              }, 10, 6};
    case BTN_CANDY:
      break;
  }
  return {"candy", [=](auto& rs, auto& t, bool c, double x, double y, double w, double h, bool g, cHitTest* hit) {
            paint_button_candy(rs, t, c, x, y, w, h, color, g, anisotropic, hit, nullptr, false, 0, 0);
          }, 2, 2};
}

const TButtonType cnTypes[] = {BTN_ROUND, BTN_BOX, BTN_GLASS, BTN_GEL, BTN_CANDY};

// A white 200 x 100 picture with a context and DejaVu Sans 16 px in black.
struct rFacePicture {
  rFacePicture() : bitmap(platform_bitmap_create(px32BGRA, 200, 100)) {
    bitmap_fill(bitmap.get(), 0xFFFFFFFFu);
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_TRUE(rs.Attach(&surface));
    font.Select("DejaVu Sans", 0, 16);
    rs.SetFont(&font);
    rs.StoreTextColor(0xFF000000u);
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return pixel_at(bitmap.get(), x, y); }
  // Pixels that are not white in columns x1..x2 of rows y1..y2.
  int32_t Inked(int32_t x1, int32_t x2, int32_t y1, int32_t y2) const {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += Pixel(x, y) != 0xFFFFFFFFu;
    return n;
  }
  // Pixels in columns x1..x2 of rows y1..y2 that differ from the other picture's.
  int32_t Differing(const rFacePicture& other, int32_t x1, int32_t x2, int32_t y1, int32_t y2) const {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += Pixel(x, y) != other.Pixel(x, y);
    return n;
  }
  tPlatformBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
  cHitTest hit;
};

constexpr double cnNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double cnInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(ButtonFaces, BelowTheMinimumNothingIsDrawnOrHit) {
  for (TButtonType type : cnTypes) {
    const rStyle style = styles(type);
    const struct {
      double w, h;
    } sizes[] = {{style.min_w - 0.5, 40}, {100, style.min_h - 0.5}, {0, 0},   {-100, 40},
                 {100, -40},              {cnNaN, 40},              {100, cnInf}};
    for (const auto& size : sizes) {
      rFacePicture p;
      style.paint(p.rs, "OK", false, 50, 30, size.w, size.h, true, &p.hit);
      p.rs.Detach();
      EXPECT_EQ(p.Inked(0, 199, 0, 99), 0) << style.name << " " << size.w << " x " << size.h;
      EXPECT_TRUE(p.hit.IsEmpty()) << style.name << " " << size.w << " x " << size.h;
    }
    // At the minimum the body is drawn and recorded.
    rFacePicture p;
    style.paint(p.rs, "", false, 50, 30, style.min_w, style.min_h, false, &p.hit);
    p.rs.Detach();
    EXPECT_GT(p.Inked(40, 70, 20, 50), 0) << style.name;
    EXPECT_FALSE(p.hit.IsEmpty()) << style.name;
  }
}

TEST(ButtonFaces, TheBodyIsHitWhereItIsSeen) {
  for (TButtonType type : cnTypes) {
    for (uint8_t color = CLR_BLUE; color <= CLR_GRAY; ++color) {
      const rStyle style = styles(type, TColorIndex(color));
      rFacePicture p;
      style.paint(p.rs, "", false, 50, 30, 100, 40, false, &p.hit);
      p.rs.Detach();
      EXPECT_NE(p.hit.HitAt(100, 50), 0) << style.name << int(color);
      EXPECT_EQ(p.hit.HitAt(20, 50), 0) << style.name << int(color);
      EXPECT_NE(p.Pixel(100, 50), 0xFFFFFFFFu) << style.name << int(color);
      EXPECT_EQ(p.Pixel(10, 10), 0xFFFFFFFFu) << style.name << int(color);
    }
  }
}

// The focus glow is a halo around the face: it inks pixels just outside it.
TEST(ButtonFaces, TheGlowInksAroundTheFace) {
  for (TButtonType type : cnTypes) {
    const rStyle style = styles(type, CLR_GREEN);
    rFacePicture plain, glowing;
    style.paint(plain.rs, "", false, 50, 30, 100, 40, false, nullptr);
    style.paint(glowing.rs, "", false, 50, 30, 100, 40, true, nullptr);
    plain.rs.Detach();
    glowing.rs.Detach();
    // Rows above the face (the candy's circle reaches the face's top edge too).
    EXPECT_GT(glowing.Differing(plain, 90, 110, 26, 28), 0) << style.name;
    EXPECT_EQ(glowing.Differing(plain, 0, 199, 0, 20), 0) << style.name << ": the halo is narrow";
  }
}

// In 100 x 40 the ball is a circle of radius 20 in the middle, or anisotropic the ellipse
// with radii 50 and 20 that fills the rectangle.
TEST(ButtonFaces, CandyIsACircleOrAnEllipse) {
  struct Probe {
    int32_t x, y;
    bool hit;
  };
  struct Case {
    bool anisotropic;
    std::vector<Probe> probes;
  } cases[] = {
      {false, {{100, 50, true}, {82, 50, true}, {118, 50, true}, {100, 32, true}, {77, 50, false}, {123, 50, false},
               {55, 50, false}, {144, 50, false}}},
      {true, {{100, 50, true}, {53, 50, true}, {147, 50, true}, {100, 32, true}, {100, 68, true}, {47, 50, false},
              {153, 50, false}, {54, 34, false}}},
  };
  for (const Case& c : cases) {
    rFacePicture p;
    paint_button_candy(p.rs, "", false, 50, 30, 100, 40, CLR_RED, false, c.anisotropic, &p.hit, nullptr, false, 0, 0);
    p.rs.Detach();
    for (const Probe& probe : c.probes) {
      EXPECT_EQ(p.hit.HitAt(probe.x, probe.y) != 0, probe.hit)
          << (c.anisotropic ? "ellipse" : "circle") << " at " << probe.x << "," << probe.y;
      EXPECT_EQ(p.Pixel(probe.x, probe.y) != 0xFFFFFFFFu, probe.hit)
          << (c.anisotropic ? "ellipse" : "circle") << " pixel at " << probe.x << "," << probe.y;
    }
  }
  // Custom colours replace the table's.
  rFacePicture custom;
  paint_button_candy(custom.rs, "", false, 50, 30, 100, 40, CLR_RED, false, false, nullptr, nullptr, true, 0xFF00FF00u,
                     0xFF00FF00u);
  custom.rs.Detach();
  const uint32_t rim = custom.Pixel(100, 67);
  EXPECT_GT(rim >> 8 & 0xFF, rim >> 16 & 0xFF) << std::hex << rim;
}

// The caption casts a blurred halo (blur 3 or 5) from the face's own fill: a narrow
// caption changes columns well beyond its glyph on either side. (A fill left naming no
// gradient once cast no shadow, and the captions had none.)
TEST(ButtonFaces, TheCaptionCarriesItsHalo) {
  for (TButtonType type : cnTypes) {
    const rStyle style = styles(type);
    rFacePicture captioned, bare;
    style.paint(captioned.rs, "I", false, 50, 30, 100, 40, false, nullptr);
    style.paint(bare.rs, "", false, 50, 30, 100, 40, false, nullptr);
    captioned.rs.Detach();
    bare.rs.Detach();
    int32_t columns = 0;
    for (int32_t x = 50; x < 150; ++x) columns += captioned.Differing(bare, x, x, 30, 69) > 0 ? 1 : 0;
    // The glyph is 2 pixels wide; with its edges, 4 columns at most.
    EXPECT_GE(columns, 4 + 2 * 2) << style.name;
  }
}

// A long caption runs over the face without clip and is cut at the face with it.
TEST(ButtonFaces, ClipCutsALongCaptionAtTheFace) {
  const std::string text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
  for (TButtonType type : cnTypes) {
    const rStyle style = styles(type, CLR_YELLOW);
    // Columns left of the face (or of the candy's ball, which starts at x 80).
    const int32_t edge = type == BTN_CANDY ? 79 : 49;
    for (bool clip : {false, true}) {
      rFacePicture p, bare;
      style.paint(p.rs, text, clip, 50, 30, 100, 40, false, nullptr);
      style.paint(bare.rs, "", clip, 50, 30, 100, 40, false, nullptr);
      p.rs.Detach();
      bare.rs.Detach();
      // What the caption changed outside the face (a glass face's soft halo is its own).
      const int32_t outside = p.Differing(bare, 0, edge - 1, 0, 99);
      if (clip) {
        EXPECT_EQ(outside, 0) << style.name;
      } else {
        EXPECT_GT(outside, 20) << style.name;
      }
    }
  }
}

// Huge or far-off faces draw inside the picture and return.
TEST(ButtonFaces, HugeFacesStayInsideThePicture) {
  for (TButtonType type : cnTypes) {
    const rStyle style = styles(type);
    const struct {
      double x, y, w, h;
    } faces[] = {{-1e6, -1e6, 2e6, 2e6}, {0, 0, 1e9, 1e9}, {1e12, 0, 100, 40}, {-5, -5, 1e5, 30}};
    for (const auto& f : faces) {
      rFacePicture p;
      style.paint(p.rs, "caption", true, f.x, f.y, f.w, f.h, true, &p.hit);
      p.rs.Detach();
      EXPECT_EQ(p.bitmap->Width(), 200) << style.name;
    }
  }
}

// Glass casts a blurred halo of its body and gel blurs its inner light, except in grey,
// which the caller draws through an effect of its own.
TEST(ButtonFaces, GrayGlassAndGelAreNotBlurred) {
  for (TColorIndex color : {CLR_BLUE, CLR_GRAY}) {
    const bool blurred = color != CLR_GRAY;
    rFacePicture glass;
    paint_button_glass(glass.rs, "", false, 50, 30, 100, 40, color, false, nullptr);
    glass.rs.Detach();
    // Columns just left of the body.
    EXPECT_EQ(glass.Inked(45, 48, 40, 60) > 0, blurred) << int(color);

    rFacePicture gel;
    paint_button_gel(gel.rs, "", false, 50, 30, 100, 40, color, false, nullptr);
    gel.rs.Detach();
    // Inside the body, two pixels above the inner light's top edge (y 43.3), left of the
    // highlight: the body colour itself unless the light was blurred upwards.
    const uint32_t body = color == CLR_GRAY ? 0xFF646464u : 0xFF2C3585u;
    EXPECT_EQ(gel.Pixel(55, 41) != body, blurred) << std::hex << gel.Pixel(55, 41);
  }
}

// A rich caption is placed by its laid-out size: its ink is centred on the face although
// it was formatted left-aligned.
TEST(ButtonFaces, ARichCaptionIsCentredByItsLaidOutSize) {
  for (TButtonType type : cnTypes) {
    rFacePicture p, bare;
    cComplexText rich;
    ASSERT_TRUE(rich.OpenText("~}~<b>Wide rich caption~>"));
    // Every run needs a script face: "Xxxx" is the fallback the button registers too.
    p.font.AddScriptFace("Xxxx", "DejaVu Sans");
    ASSERT_TRUE(rich.Format(&p.rs, &p.font, ALIGN_LEFT, ALIGN_CENTER, 0, false)) << rich.LastErrorCode();
    ASSERT_TRUE(rich.Layout(0)) << rich.LastErrorCode();
    ASSERT_GT(rich.TextWidth(), 60);
    const rStyle style = styles(type, CLR_BLUE, true);
    style.paint(bare.rs, "", false, 0, 0, 200, 100, false, nullptr);
    if (type == BTN_CANDY) {
      paint_button_candy(p.rs, "ignored", false, 0, 0, 200, 100, CLR_BLUE, false, true, nullptr, &rich, false, 0, 0);
    } else if (type == BTN_ROUND) {
      paint_button_round(p.rs, "ignored", false, 0, 0, 200, 100, CLR_BLUE, false, nullptr, &rich);
    } else if (type == BTN_BOX) {
      paint_button_box(p.rs, "ignored", false, 0, 0, 200, 100, CLR_BLUE, false, nullptr, &rich);
    } else if (type == BTN_GLASS) {
      paint_button_glass(p.rs, "ignored", false, 0, 0, 200, 100, CLR_BLUE, false, nullptr, &rich);
    } else {
      paint_button_gel(p.rs, "ignored", false, 0, 0, 200, 100, CLR_BLUE, false, nullptr, &rich);
    }
    p.rs.Detach();
    bare.rs.Detach();
    int32_t left = 200, right = -1;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x)
        if (p.Pixel(x, y) != bare.Pixel(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << style.name;
    EXPECT_NEAR((left + right) / 2.0, 100, 3) << style.name;
    EXPECT_NEAR(right - left, rich.TextWidth(), 20) << style.name << ": the rich caption, not the plain one";
  }
}

// The forms' buttons were made 26 and 28 pixels high, which left the 9-point bold caption a
// face of 11 to 14: the face's clip cut its descenders. A button grows to what its caption
// needs in the font in use; its width stays.
TEST(ButtonHeight, EveryCaptionKeepsItsDescendersInsideTheFace) {
  const char* const captions[] = {"Settings", "Send",        "Send Log",    "Send To All (F3)", "Configure",
                                  "Browse File", "Browse Path", "Activate", "Deactivate"};
  struct rMade {
    const char* name;
    TButtonType type;
    int32_t height;
  };
  const rMade made[] = {{"a dialog button (glass, 28)", BTN_GLASS, 28}, {"an output button (26)", BTN_GLASS, 26},
                        {"a box face at 26", BTN_BOX, 26},            {"a round face at 40", BTN_ROUND, 40}};
  for (const rMade& m : made) {
    for (const char* caption : captions) {
      SCOPED_TRACE(std::string(m.name) + ": " + caption);
      TQLNButton button;
      button.SetButtonText(caption);
      button.SetButtonType(m.type);
      button.setGeometry(10, 20, 132, m.height);
      EXPECT_GE(button.CaptionFaceHeight(), 9 * 96 / 72) << "ascent and descent of the 9-point font";
      EXPECT_GE(button.FaceHeight(), button.CaptionFaceHeight());
      EXPECT_GE(button.height(), m.height);
      EXPECT_EQ(button.width(), 132);
      EXPECT_EQ(button.y(), 20);
    }
  }
  // A larger font grows it again; a smaller one leaves the height the caller gave.
  TQLNButton button;
  button.SetButtonType(BTN_GLASS);
  button.setGeometry(0, 0, 100, 28);
  const int32_t at_nine = button.height();
  button.SetFontSize(14);
  EXPECT_GT(button.height(), at_nine);
  EXPECT_GE(button.FaceHeight(), button.CaptionFaceHeight());
}
