/*
 * Draws a title band with gloss, icon, tip button, tool pictures and caption, and turns the mouse
 * over them into hover, press and click. Render places the button and tools from the right edge,
 * gives the caption the room left over, and fills the hit testers as it paints; TipAt and ToolAt
 * therefore answer for the last painted frame. The control's setters write the scene's fields and
 * ask for a repaint. Tick moves the animation on and checks the cursor's global position, so a
 * hover also ends when the cursor has left the control and no mouse moves arrive.
 */
#include "controls/widgets/qln_heading.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_menus.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/system/zef_platform_file.h"

namespace {

// The band's colours at its upper and lower edge.
struct rTheme {
  uint32_t top, bottom;
};
// Render picks an entry with color_heading & 7, so the table must keep exactly eight entries.
constexpr rTheme kThemes[] = {
    {color_rgb(16, 57, 105), color_rgb(23, 149, 206)},   {color_rgb(33, 94, 67), color_rgb(114, 152, 92)},
    {color_rgb(152, 21, 21), color_rgb(216, 45, 45)},    {color_rgb(162, 72, 0), color_rgb(247, 152, 77)},
    {color_rgb(255, 150, 21), color_rgb(254, 225, 121)}, {color_rgb(88, 0, 139), color_rgb(155, 57, 216)},
    {color_rgb(41, 41, 41), color_rgb(73, 73, 73)},      {color_rgb(182, 190, 203), color_rgb(229, 239, 241)},
};

void rtrim(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// An empty name counts as missing; otherwise the lookup would be for the folder itself.
bool help_file_exists(const std::string& name) { return !name.empty() && file_exists(gHelpCentreFolder + name); }

// The worst contrast a text colour has against any of the luminances.
double worst_contrast(uint32_t text, const std::vector<double>& luminances) {
  const double l = color_luminance(text);
  // The highest ratio there is, white against black: 1.05 / 0.05 = 21. An empty list therefore
  // answers 21.
  double worst = 21;
  for (const double band : luminances) worst = std::min(worst, luminance_contrast(l, band));
  return worst;
}

}  // namespace

rToolItem::rToolItem() = default;
rToolItem::~rToolItem() = default;

// ---- the scene ----

THeadingScene::THeadingScene(TQLNHeading* heading)
    : mHeading(heading), mFont(std::make_unique<cFontWinTT>()), mHit(std::make_unique<cHitTest>()) {
  UpdateFont();
}

THeadingScene::~THeadingScene() { StopTimer(); }

// One font object serves both the caption and the tip button. Render switches it to the button's
// face and calls this to bring the caption's back.
void THeadingScene::UpdateFont() {
  mFont->SetFaceName(font_face);
  mFont->SetSizePt(font_size);
  mFont->SetStyle(font_style);
}

bool THeadingScene::TipAt(int32_t x, int32_t y) {
  const bool in = mHit->Begin(x, y, nullptr) != 0;
  mHit->End(false);
  return in;
}

// A tool not painted yet has no tester and is passed over. A disabled tool is painted without
// recording its area, so it is not found here and gets no hover, hint or click.
rToolItem* THeadingScene::ToolAt(int32_t x, int32_t y) {
  for (const auto& item : mTools) {
    if (!item->hit) continue;
    const bool in = item->hit->Begin(x, y, nullptr) != 0;
    item->hit->End(false);
    if (in) return item.get();
  }
  return nullptr;
}

void THeadingScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  // A caption that was shrunk in the previous frame leaves its scaling on the surface; it must go
  // before anything is placed.
  rs.ResetTransformations(true);
  const double w = width, h = height;
  right_margin = 10;

  uint32_t back = 0xFFFFFFFFu;
  if (mHeading != nullptr) {
    // Without a heading, or with master_color and no parent, the background stays white. It shows
    // in the 8 pixels under the band when full_height is off.
    if (master_color && mHeading->parentWidget() != nullptr) {
      control_background_color(mHeading->parentWidget(), back);
    } else if (!master_color) {
      const QColor c = mHeading->palette().color(QPalette::Button);
      back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
  }
  rs.Clear(back);
  // The button painters record their area again below. Without this, the place of a button that
  // has moved or vanished would still react.
  mHit->Clear();
  rs.SetFont(mFont.get());

  // The band and its gloss.
  const double band = full_height ? h : h - 8;
  {
    // Both gradients die here: the fill comes back without them.
    cRendererSaver keep(rs, eSavedParts::Fill);
    const rTheme theme = custom_gradient ? rTheme{custom_color1, custom_color2} : kThemes[color_heading & 7];
    cGradientLinearY gradient(0, 100);
    gradient.SetTieTo(true);
    gradient.SetFitTo(true);
    gradient.AddStopARGB(0, theme.top);
    gradient.AddStopARGB(1, theme.bottom);
    rs.NoPen();
    rs.SetFillGradient(&gradient);
    rs.Rectangle(nullptr, 0, 0, w, band);
    cGradientLinearY gloss(0, 100);
    gloss.SetTieTo(true);
    gloss.SetFitTo(true);
    gloss.AddStopARGB(0, 0xFFFFFFFFu);
    gloss.AddStopARGB(0.2, 0xDCFFFFFFu);
    gloss.AddStopARGB(1, 0xC8696969u);
    rs.SetFillGradient(&gloss);
    // Screen blending can only lighten, so the gloss brightens the upper half of the band.
    rs.SetCompositionMode(COMPOSITION_SCREEN);
    rs.SetOpacity(0.8);
    rs.Rectangle(nullptr, 0, 0, w, band / 2);
    // The saver covers the fill alone, so blending mode and opacity are put back by hand.
    rs.SetCompositionMode(COMPOSITION_ALPHA);
    rs.SetOpacity(1);
    band_height = int32_t(band);
    // This has to run now: it reads the band's pixels and may recolour them, which would spoil an
    // icon, button or caption already painted there.
    shown_caption_color = LegibleCaption(theme.top, theme.bottom, width, band_height);
  }

  // The icon.
  cImage* icon = icon_entry != nullptr && icon_entry->image ? icon_entry->image.get() : icon_image.get();
  cBitmap* icon_bitmap = icon != nullptr ? icon->Bitmap(0) : nullptr;
  double iw = 0, ih = 0;
  if (icon_bitmap != nullptr && icon_bitmap->Width() > 0 && icon_bitmap->Height() > 0) {
    // At a height of 42 this is 32 with full_height, leaving 5 pixels above and below, else 37,
    // which reaches past the band to the control's lower edge. The width keeps the picture's
    // proportions.
    ih = full_height ? h - 10 : h - 5;
    iw = ih * icon_bitmap->Width() / icon_bitmap->Height();
    rs.SetImageFilter(3);
    rs.DrawBitmapXYWH(icon_bitmap, 5, 5, iw, ih, false, nullptr);
  }
  icon_width = iw;

  // The tip button.
  std::string shown = button_text_shown;
  // The trimmed copy only decides whether there is a button at all; measuring and painting use the
  // untrimmed text.
  rtrim(shown);
  // Stays at -5 when there is no button, which moves the tools and the caption's limit to the
  // right in the sums below.
  double bw = -5;
  tip_x1 = tip_x2 = 0;
  if (!shown.empty()) {
    mFont->SetFaceName(button_face);
    mFont->SetSizePt(button_size);
    mFont->SetStyle(button_style);
    rs.SetFont(mFont.get());
    rs.SetTextColor(button_color);
    // While pressed the button grows by one pixel on each side: x and y go back by o, width and
    // height gain 2 * o.
    const double o = tip_pressed ? 1 : 0, bh = 20;
    // The candy button shows a fixed "?" and needs no measuring. The others depend on the button's
    // font having been set on the surface above.
    bw = button_type == BTN_CANDY ? 25 : rs.TextWidth(button_text_shown) + 30;
    const double x = w - bw - 10 - o, y = band / 2 - bh / 2 - o;
    tip_x1 = x;
    tip_x2 = x + bw + 2 * o;
    bool distorted = false;
    if (animate && tip_hover) {
      double rx = 0, ry = 0;
      if (mHeading != nullptr) {
        // The cursor relative to the button's corner: the waves of a pressed round, box or glass
        // button start there.
        const QPoint at = mHeading->mapFromGlobal(QCursor::pos());
        rx = at.x() - x;
        ry = at.y() - y;
      }
      // Sets up a wave, with a swirl if asked, that stays in force until NoDistortion; the flag
      // records that it must be ended.
      const auto distort = [&](bool swirl, double period, double amplitude, double cx, double cy) {
        rs.AddWave();
        if (swirl) rs.AddSwirl();
        rs.SetDistortionPeriod(period);
        rs.SetDistortionAmplitude(amplitude);
        rs.SetDistortionCenter(cx, cy);
        rs.SetDistortionPhase(phase);
        distorted = true;
      };
      switch (button_type) {
        case BTN_CANDY: distort(false, tip_pressed ? 0.5 : 1.5, 50, 1, 1); break;
        case BTN_ROUND:
        case BTN_BOX:
          if (tip_pressed) distort(false, 1, 50, rx, ry);
          else distort(false, 1, 10, 50, 50);
          break;
        case BTN_GLASS:
          if (tip_pressed) distort(true, 5, 50, rx, ry);
          else distort(true, 5, 50, 0, 0);
          break;
        case BTN_GEL:
          if (tip_pressed) distort(false, 40, 50, 0, 0);
          else distort(true, 2, 20, 1, 10);
          break;
      }
    }
    const double fw = bw + 2 * o, fh = bh + 2 * o;
    switch (button_type) {
      case BTN_CANDY:
        paint_button_candy(rs, "?", false, x, y, fw, fh, color_button, tip_hover, true, mHit.get(), nullptr,
                           custom_gradient, custom_color1, custom_color2);
        break;
      case BTN_ROUND:
        paint_button_round(rs, button_text_shown, false, x, y, fw, fh, color_button, tip_hover, mHit.get());
        break;
      case BTN_BOX:
        paint_button_box(rs, button_text_shown, false, x, y, fw, fh, color_button, tip_hover, mHit.get());
        break;
      case BTN_GLASS:
        paint_button_glass(rs, button_text_shown, false, x, y, fw, fh, color_button, tip_hover, mHit.get());
        break;
      case BTN_GEL:
        paint_button_gel(rs, button_text_shown, false, x, y, fw, fh, color_button, tip_hover, mHit.get());
        break;
    }
    // The wave is meant for the button alone and would otherwise bend the tools and caption as
    // well.
    if (distorted) rs.NoDistortion();
    rs.ResetTransformations(true);
  }

  // The tool items, leftwards from the tip button.
  double t = 0;
  for (const auto& item : mTools) {
    cBitmap* picture = item->image ? item->image->Bitmap(0) : nullptr;
    // The first paint creates the tester and settles the item's size: 20 high, with the width in
    // proportion, so a 48 x 32 picture becomes 30 wide. Later paints keep the size and only empty
    // the tester.
    if (!item->hit) {
      item->hit = std::make_unique<cHitTest>();
      item->height = 20;
      item->width = picture != nullptr && picture->Height() > 0 ? 20.0 * picture->Width() / picture->Height() : 20;
    } else {
      item->hit->Clear();
    }
    const double o = item.get() == pressed_item ? 1 : 0;
    const double y = full_height ? (h - item->height) / 2 : (ih - 20) / 2 - 0.5 - o;
    // t is the width used up by earlier items, including their gaps of 6. At width 400, with no
    // button and items 20 wide, the first starts at 369 and the second at 343, so the first tool
    // added is the rightmost.
    const double x = w - bw - 10 - 6 - item->width - t - o;
    const double iw2 = item->width + 2 * o, ih2 = item->height + 2 * o;
    item->x = x;
    item->y = y;
    if (picture != nullptr) {
      // A marked item glows only while it is enabled.
      const bool glow = item.get() == hovered_item || (item->enabled && item->marked);
      if (glow) {
        // A glow around the item: the picture inverted, one channel kept (blue while
        // hovered, else green), lightened and blurred.
        const bool g = item.get() != hovered_item;
        rs.SetEffect(
            [g](cBitmap* b, bool&) {
              bf_invert(b, 0, nullptr);
              if (g) bf_keep_green(b, 1, 0, nullptr);
              else bf_keep_blue(b, 1, 0, nullptr);
              bf_lightness(b, 60, 0, nullptr);
              bf_gaussian_blur(b, g ? 2 : 3, 0, nullptr);
            },
            15);
        rs.SetImageFilter(1);
        // Drawn before the picture itself, so the sharp picture lies on top, and without a tester,
        // so the blur does not widen the area that reacts.
        rs.DrawBitmapXYWH(picture, x, y, iw2, ih2, false, nullptr);
        rs.ClearEffect();
      } else if (!item->enabled) {
        // This effect stays on for the drawing of the picture below and is cleared right after it.
        rs.SetEffect(
            [](cBitmap* b, bool&) {
              bf_gaussian_blur(b, 1, 0, nullptr);
              bf_lightness(b, 190, 0, nullptr);
            },
            15);
        rs.SetOpacity(0.75);
      }
      rs.SetImageFilter(3);
      rs.DrawBitmapXYWH(picture, x, y, iw2, ih2, false, item->enabled ? item->hit.get() : nullptr);
      if (!item->enabled) {
        rs.ClearEffect();
        rs.SetOpacity(1);
      }
    }
    t += 6 + item->width;
  }

  // The caption, shaped, with a halo of the other kind of light, shrunk into its room.
  rs.ResetShadow();
  rs.SetZoomShadow(1);
  rs.SetShadowEffect(SHADOW_BLUR);
  rs.SetShadowBlur(5);
  if (color_luminance(shown_caption_color) > 0.18) {
    rs.SetShadowColorRGBA(0, 0, 50, 200);
  } else {
    rs.SetShadowColorRGBA(255, 255, 255, 200);
  }
  // Must precede the measuring: the tip button may have left its own face and size in the shared
  // font.
  UpdateFont();
  rs.SetFont(mFont.get());
  rs.SetTextColor(shown_caption_color);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_CENTER);
  const double cx = iw + 15;
  // The room from the caption's start to the leftmost tool, less a margin. At width 400 with a 32
  // wide icon, no button and no tools it is 338.
  const double room = w - 5 - iw - 10 - 10 - bw - 10 - t;
  caption_room = room;
  const double text_width = rs.TextWidth(caption_text);
  // Scales evenly about the caption's left end at mid-band, so it keeps its start and its vertical
  // centre. A text of 500 in a room of 250 is drawn at half size. With no room left nothing is
  // scaled, which avoids a zero or negative factor.
  if (text_width > room && text_width > 0 && room > 0) {
    rs.Translate(-cx, -band / 2);
    rs.Scale(room / text_width, room / text_width);
    rs.Translate(cx, band / 2);
  }
  script_text_prepare(caption_text, mFont.get(), mCaption, mCaptionChecksum, mLocale, mEncoding, "en", "US", "");
  if (mCaption) rs.DrawScriptText(mCaption.get(), nullptr, cx, band / 2);
}

// Answers the colour to draw the caption in, and changes the band only as a last resort. The
// caller's colour is tried first, then a light or dark one picked by the theme; if that is still
// too weak, the band's pixels are darkened or lightened until it reaches cnCaptionContrast. It
// needs the surface to hold the band and gloss and nothing else.
uint32_t THeadingScene::LegibleCaption(uint32_t band_top, uint32_t band_bottom, int32_t width, int32_t band) {
  cBitmap* bitmap = GetSurfaceBitmap()->Bitmap();
  const uint8_t format = bitmap != nullptr ? bitmap->PixelGeometry()->pixel_format : 0;
  const int32_t bytes = format == px32BGRA ? 4 : format == px24BGR ? 3 : 0;
  // Pixels of another format, an empty band or a bitmap smaller than the band cannot be measured,
  // so the caller's colour stands.
  if (bytes == 0 || band < 1 || width < 1 || bitmap->Width() < width || bitmap->Height() < band) return caption_color;
  const auto pixel = [&](int32_t x, int32_t y) {
    const uint8_t* p = bitmap->Data() + int64_t(y) * bitmap->Stride() + int64_t(x) * bytes;
    // The bytes lie in the order blue, green, red; the 24-bit format has no alpha and counts as
    // opaque.
    return color_rgba(p[2], p[1], p[0], bytes == 4 ? p[3] : 255);
  };
  // Band and gloss run down the band and not across it: one column tells every row.
  std::vector<double> rows(size_t(band), 0.0);
  for (int32_t y = 0; y < band; ++y) rows[size_t(y)] = color_luminance(pixel(width / 2, y));
  // The worst row decides: the caption crosses light and dark parts of the gloss.
  if (worst_contrast(caption_color, rows) >= 4.5) return caption_color;

  // Light or dark text by the band's own two colours, the gloss left aside.
  const auto against_stops = [&](uint32_t text) {
    return std::min(color_contrast(text, band_top), color_contrast(text, band_bottom));
  };
  // A tie goes to the light text.
  const bool light = against_stops(cnLightCaption) >= against_stops(cnDarkCaption);
  const uint32_t text = light ? cnLightCaption : cnDarkCaption;
  if (worst_contrast(text, rows) >= cnCaptionContrast) return text;

  // The band's luminances are moved, in proportion, into the range that contrasts with the
  // text: under it for light text, over it for dark text. Each pixel keeps its hue.
  const double lt = color_luminance(text);
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
  const double lmin = *low, lmax = *high;
  double from = lmin, to = lmax;
  if (light) {
    // The contrast formula (lt + 0.05) / (L + 0.05) solved for the brightest band L that still
    // works. For white text and a contrast of 4.5 it would be 1.05 / 4.5 - 0.05 = 0.183.
    to = (lt + 0.05) / cnCaptionContrast - 0.05;
    // The lower end is at most half the upper one, so a band that was bright throughout keeps a
    // visible gradient.
    from = std::min(lmin, to * 0.5);
  } else {
    // The same formula with the band as the lighter side. For black text and a contrast of 4.5 the
    // darkest band allowed would be 4.5 * 0.05 - 0.05 = 0.175.
    from = cnCaptionContrast * (lt + 0.05) - 0.05;
    // The upper end lies at least halfway from there to white, again to keep some gradient.
    to = std::max(lmax, from + (1 - from) * 0.5);
  }
  const double span = lmax - lmin;
  const auto target = [&](double l) {
    // A band of one luminance would divide by zero. It goes to the end of the range nearest the
    // limit: the brightest allowed under light text, the darkest allowed under dark text.
    const double t = span > 1e-9 ? (l - lmin) / span : (light ? 1.0 : 0.0);
    return from + std::clamp(t, 0.0, 1.0) * (to - from);
  };
  for (int32_t y = 0; y < band; ++y) {
    uint8_t* row = bitmap->Data() + int64_t(y) * bitmap->Stride();
    uint32_t last_in = 0, last_out = 0;
    bool cached = false;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      // Neighbours in a row mostly share their colour, so remembering the last result spares the
      // costly conversion for nearly every pixel.
      if (!cached || c != last_in) {
        last_in = c;
        last_out = color_at_luminance(c, target(color_luminance(c)));
        cached = true;
      }
      uint8_t* p = row + int64_t(x) * bytes;
      // Only the three colour bytes are written; a fourth, the alpha, keeps its value.
      p[0] = uint8_t(last_out);
      p[1] = uint8_t(last_out >> 8);
      p[2] = uint8_t(last_out >> 16);
    }
  }
  return text;
}

// Ends or moves a hover but does not start one from nothing; that is left to TrackMouse.
void THeadingScene::Tick() {
  if (mHeading == nullptr) return;
  const QPoint at = mHeading->mapFromGlobal(QCursor::pos());
  if (tip_hover) {
    if (animate) {
      phase += std::numbers::pi / 12;
      // 24 ticks make one turn of 2 pi, and the wrap takes off 100 whole turns, so a wave with
      // that period does not jump.
      if (phase > 200 * std::numbers::pi) phase -= 200 * std::numbers::pi;
    }
    // The end of a hover needs one repaint even without animation, to take the highlight away.
    if (!TipAt(at.x(), at.y())) {
      tip_hover = false;
      Invalidate(true, 0, 0);
    } else if (animate) {
      Invalidate(true, 0, 0);
    }
  } else if (hovered_item != nullptr) {
    rToolItem* now = ToolAt(at.x(), at.y());
    if (now != hovered_item) {
      hovered_item = now;
      Invalidate(true, 0, 0);
    }
  }
}

// ---- the control ----

TQLNHeading::TQLNHeading(QWidget* parent) : TQLNCustomControl(parent) {
  resize(400, 42);
  // Without tracking, moves arrive only while a button is held, and hovering would not work.
  setMouseTracking(true);
  // A title takes no keys worth a stop of the Tab key, and a focus on it could not be seen.
  setFocusPolicy(Qt::NoFocus);
  mScene = std::make_unique<THeadingScene>(this);
  SetScene(mScene.get());
  mScene->StartTimer(100);
}

TQLNHeading::~TQLNHeading() {
  // The timer stops and the base lets go of the scene while it still exists; the member that owns
  // it is destroyed after this body.
  mScene->StopTimer();
  SetScene(nullptr);
}

void TQLNHeading::Redraw() { mScene->Invalidate(true, 0, 0); }

// Replaces ButtonTip, with an empty text for other types, so a text of the caller's own must be
// set after this call.
void TQLNHeading::SetButtonTipType(eBtnTipType type) {
  mTipType = type;
  ButtonTip = type == BTT_TAB ? "Get Help about this Tab" : type == BTT_WINDOW ? "Get Help about this Window" : "";
}

void TQLNHeading::SetAnimate(bool on) {
  mScene->animate = on;
  Redraw();
}
void TQLNHeading::SetMasterColor(bool on) {
  mScene->master_color = on;
  Redraw();
}
void TQLNHeading::SetFontFace(const std::string& face) {
  mScene->font_face = face;
  mScene->UpdateFont();
  Redraw();
}
void TQLNHeading::SetFontSize(double points) {
  mScene->font_size = points;
  mScene->UpdateFont();
  Redraw();
}
void TQLNHeading::SetFontStyle(uint8_t style) {
  mScene->font_style = style;
  mScene->UpdateFont();
  Redraw();
}
void TQLNHeading::SetCaptionText(const std::string& text) {
  mScene->caption_text = text;
  Redraw();
}
void TQLNHeading::SetCaptionColor(uint32_t argb) {
  mScene->caption_color = argb;
  Redraw();
}
void TQLNHeading::SetButtonType(TButtonType type) {
  mScene->button_type = type;
  Redraw();
}
void TQLNHeading::SetButtonText(const std::string& text) {
  // The given text is kept even when the help page is missing, so that SetAHelpFile can show it
  // later.
  mScene->button_text_given = text;
  mScene->button_text_shown = help_file_exists(mScene->help_file) ? text : std::string();
  Redraw();
}
// Answers the text on show, which can be empty although a text was given.
const std::string& TQLNHeading::ButtonText() const { return mScene->button_text_shown; }
void TQLNHeading::SetButtonColor(uint32_t argb) {
  mScene->button_color = argb;
  Redraw();
}
// Face, size and style of the button need no UpdateFont: Render reads them from the scene at each
// paint.
void TQLNHeading::SetButtonFace(const std::string& face) {
  mScene->button_face = face;
  Redraw();
}
void TQLNHeading::SetButtonSize(double points) {
  mScene->button_size = points;
  Redraw();
}
void TQLNHeading::SetButtonStyle(uint8_t style) {
  mScene->button_style = style;
  Redraw();
}
void TQLNHeading::SetColorHeading(TColorTheme theme) {
  mScene->color_heading = theme;
  Redraw();
}
void TQLNHeading::SetColorButton(TColorIndex index) {
  mScene->color_button = index;
  Redraw();
}
void TQLNHeading::SetFullHeight(bool on) {
  mScene->full_height = on;
  Redraw();
}
void TQLNHeading::SetAHelpFile(const std::string& name) {
  mScene->help_file = name;
  // Lets the text be set before the help file: once the page exists, the text held back by
  // SetButtonText appears.
  if (help_file_exists(name) && mScene->button_text_shown.empty() && !mScene->button_text_given.empty()) {
    mScene->button_text_shown = mScene->button_text_given;
    Redraw();
  }
}
// Governs OnClick, by the tip button and by Enter. Tools have a flag of their own and still click
// while this is off.
void TQLNHeading::SetEnabled(bool on) {
  mScene->enabled = on;
  Redraw();
}
bool TQLNHeading::Enabled() const { return mScene->enabled; }

// The scene owns the item and the answer is a borrowed pointer; later additions do not move it,
// since the list holds pointers. If the picture cannot be loaded nothing is added and the answer
// is null.
rToolItem* TQLNHeading::AddTool(const std::string& image_file, const std::string& hint,
                                std::function<void(TQLNHeading* sender)> on_click) {
  std::unique_ptr<cImage> image = image_load_file(image_file);
  if (!image || image->Bitmap(0) == nullptr) return nullptr;
  auto item = std::make_unique<rToolItem>();
  item->image = std::move(image);
  item->hint = hint;
  item->OnClick = std::move(on_click);
  mScene->Tools().push_back(std::move(item));
  return mScene->Tools().back().get();
}

void TQLNHeading::SetToolEnabled(rToolItem* item, bool on) {
  // The pointer is only compared, so null or an unknown item changes nothing, and an unchanged
  // flag causes no repaint.
  for (const auto& it : mScene->Tools())
    if (it.get() == item && it->enabled != on) {
      it->enabled = on;
      Redraw();
    }
}

void TQLNHeading::SetToolMarked(rToolItem* item, bool on) {
  for (const auto& it : mScene->Tools())
    if (it.get() == item && it->marked != on) {
      it->marked = on;
      Redraw();
    }
}

// The two colours are stored even when use is false. Passing redraw as false lets a caller make
// several changes with one repaint.
void TQLNHeading::SetGradientColors(bool use, uint32_t color1, uint32_t color2, bool redraw) {
  mScene->custom_gradient = use;
  mScene->custom_color1 = color1;
  mScene->custom_color2 = color2;
  if (redraw) Redraw();
}

void TQLNHeading::SetIconImage(rMenuImage* entry) {
  // The entry is borrowed and must outlive its use here; null leaves the heading without an icon.
  // Only one icon source is held at a time, because Render prefers the entry over a loaded image.
  mScene->icon_entry = entry;
  mScene->icon_image.reset();
  Redraw();
}

void TQLNHeading::SetIcon(const std::string& image_file) {
  std::unique_ptr<cImage> image = image_load_file(image_file);
  // A picture that fails to load leaves the present icon in place.
  if (!image) return;
  mScene->icon_image = std::move(image);
  mScene->icon_entry = nullptr;
  Redraw();
}

// Finds what lies under the point, with the tip button taking precedence over the tools. It
// repaints and answers true only when that has changed, so moves within one item cost no painting.
bool TQLNHeading::TrackMouse(int32_t x, int32_t y) {
  THeadingScene& s = *mScene;
  const bool was_tip = s.tip_hover;
  rToolItem* const was_item = s.hovered_item;
  s.tip_hover = s.TipAt(x, y);
  s.hovered_item = s.tip_hover ? nullptr : s.ToolAt(x, y);
  if (s.tip_hover == was_tip && s.hovered_item == was_item) return false;
  Redraw();
  return true;
}

void TQLNHeading::UpdateHint() {
  const QString hint = QString::fromStdString(mScene->tip_hover ? ButtonTip
                                              : mScene->hovered_item != nullptr ? mScene->hovered_item->hint
                                                                                : std::string());
  // Mouse moves come in quick succession; without this test each would hide the tip just shown.
  if (hint == toolTip()) return;
  setToolTip(hint);
  // The showing tip belongs to the old hint: hide it so that the new one can appear.
  QToolTip::hideText();
}

void TQLNHeading::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TrackMouse(at.x(), at.y());
  UpdateHint();
}

void TQLNHeading::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // A press may arrive without a move before it, so the hover is brought up to date first.
  TrackMouse(at.x(), at.y());
  if (mScene->tip_hover) {
    mScene->tip_pressed = true;
    Redraw();
  } else if (mScene->hovered_item != nullptr) {
    mScene->pressed_item = mScene->hovered_item;
    Redraw();
  }
}

void TQLNHeading::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  TrackMouse(at.x(), at.y());
  // Both are read before EndPress, which clears pressed_item, and the press ends before a handler
  // runs, so the handler finds the heading released.
  rToolItem* const pressed = mScene->pressed_item;
  const bool tip = mScene->tip_hover;
  EndPress();
  if (!tip) {
    // A tool clicks only when released over the item it was pressed on; dragging off it cancels
    // the click.
    if (pressed != nullptr && pressed == mScene->hovered_item && pressed->OnClick) pressed->OnClick(this);
  } else if (mScene->enabled) {
    // No help viewer here: the tip button over an existing help page clicks.
    if (OnClick) OnClick(this);
  }
}

void TQLNHeading::EndPress() {
  // Also reached when no press is under way, in which case there is nothing to repaint.
  if (!mScene->tip_pressed && mScene->pressed_item == nullptr) return;
  mScene->tip_pressed = false;
  mScene->pressed_item = nullptr;
  Redraw();
}

// Qt sends this in place of the second press of a quick pair; without it the second click on a
// tool would be lost.
void TQLNHeading::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TQLNHeading::keyPressEvent(QKeyEvent* event) {
  // Return is the main key and Enter the one on the number pad; other keys go on to the base
  // class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (mScene->enabled && OnClick) OnClick(this);
    return;
  }
  TQLNCustomControl::keyPressEvent(event);
}

bool TQLNHeading::event(QEvent* event) {
  // A grab can be lost without a release event, which would leave the button or tool drawn as
  // pressed.
  if (event->type() == QEvent::UngrabMouse) EndPress();
  return TQLNCustomControl::event(event);
}
