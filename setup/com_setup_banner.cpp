/*
 * Draws the banner and turns pointer and button events into glowing logos and opened links. The
 * still layers are kept in a bitmap and copied in at a render; the logos, their glows and the busy
 * text go on top. Render also records the logos' boxes in the hit tests and keeps the
 * transformation they were recorded under. banner_hover_test, called by the tick and the mouse
 * handlers, reads both to set the hover flags, which decide what glows at the next render and
 * which page a release opens.
 */
#include "setup/com_setup_banner.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>

#include <cmath>
#include <utility>

#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/scenes/qln_shell.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"

namespace {

constexpr int32_t cnBannerTickMs = 10;
constexpr double cnCompanyLogoWidth = 236;
constexpr double cnGraphicWidth = 368;
constexpr const char* cnBusyText = "Rendering ...";

// The pulse's brightness: darker below 0, lighter above.
void pulse_light(cBitmap* bitmap, int32_t pulse) {
  // The filters get a positive amount either way: a pulse of -110 darkens by 110, one of 160
  // lightens by 160.
  if (pulse < 0) bf_darkness(bitmap, -pulse, 0, nullptr);
  else bf_lightness(bitmap, pulse, 0, nullptr);
}

// The light around a hovered logo: its colours inverted, one channel kept (green while the
// button is down, else red), brightened by the pulse and blurred.
void logo_glow(cBitmap* bitmap, bool pressed, int32_t pulse) {
  bf_invert(bitmap, 0, nullptr);
  if (pressed) bf_keep_green(bitmap, 1, 0, nullptr);
  else bf_keep_red(bitmap, 1, 0, nullptr);
  pulse_light(bitmap, pulse);
  bf_gaussian_blur(bitmap, 2, 0, nullptr);
}

// The glow of the busy text: the steps of logo_glow, but with blue kept and a smaller blur.
void text_glow(cBitmap* bitmap, int32_t pulse) {
  bf_invert(bitmap, 0, nullptr);
  bf_keep_blue(bitmap, 1, 0, nullptr);
  pulse_light(bitmap, pulse);
  bf_gaussian_blur(bitmap, 1, 0, nullptr);
}

// The box a logo covers drawn at width w with its corner at (x, y); empty without one.
rRectD logo_box(cRendererSurface& rs, cImageSVG* logo, double width, double x, double y) {
  rRectD box{};
  if (logo != nullptr) rs.SVGBoundsSized(logo, box, width, 0, x, y);
  return box;
}

// A left or right banner is laid out along the control's height and turned into it: the
// drawing's width and height for the control's.
void banner_turn(cRendererSurface& rs, eAlign align, int32_t width, int32_t height, double& w, double& h) {
  // A left banner on a control 69 wide and 400 high gets w = 400 and h = 69. The rotation about
  // the origin alone would leave the drawing outside the control; the translation after it brings
  // it back in.
  w = width, h = height;
  if (align == ALIGN_LEFT) {
    std::swap(w, h);
    rs.Rotate(-90);
    rs.Translate(0, height);
  } else if (align == ALIGN_RIGHT) {
    std::swap(w, h);
    rs.Rotate(90);
    rs.Translate(width, 0);
  }
}

// Records the box into the hit test without painting anything.
void record_box(cRendererSurface& rs, cHitTest* hit, const rRectD& box) {
  // Only the pen is put back at the end; Render has already turned the fill off before it calls
  // this.
  rs.NoPen();
  rs.NoFill();
  rs.Rectangle(hit, box.x1, box.y1, box.x2, box.y2);
  rs.RestorePen();
}

}  // namespace

std::string product_about_page() { return std::string(cnProductSite) + "/?about=yes"; }

double banner_product_logo_width(int32_t width, int32_t margin) {
  // The two cases meet without a jump, as 800 is 564 + 236: with margin 60, a width of 859 gives
  // 563 and 860 gives 564. A width of 703 gives 703 - 60 - 236 = 407.
  const double r = width - margin - 800 >= 0 ? 564.0 : double(width) - margin - cnCompanyLogoWidth;
  return r > 1 ? r : 0;
}

// ---- the scene ----

TQuellonBanner::TQuellonBanner()
    : mBackground(bitmap_load_file("..\\page-back-qln.jpg")),
      mFont(std::make_unique<cFontWinTT>()),
      mProductHit(std::make_unique<cHitTest>()),
      mCompanyHit(std::make_unique<cHitTest>()),
      mProductLogo(svg_load_file("..\\qln-beta.svg")),
      mGraphic(svg_load_file("..\\zrback.svg")),
      mCompanyLogo(svg_load_file("..\\zr-logo-co+slog.svg")) {
  mFont->Select("Verdana", TEXT_ITALIC, 10);
  // A logo counts from anywhere inside its box, not only where it has ink.
  mProductHit->SetHitInterior(true);
  mCompanyHit->SetHitInterior(true);
  StartTimer(cnBannerTickMs);
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TQuellonBanner::~TQuellonBanner() = default;

void TQuellonBanner::SetFrame(bool on) { Store(mFrame, on); }

void TQuellonBanner::SetBackgroundRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // These four numbers are part of the base's key, so the next render draws the still layers
  // again.
  mBackX = x, mBackY = y, mBackWidth = width, mBackHeight = height;
  Invalidate(true, 0, 0);
}

void TQuellonBanner::DrawLogoGlow(cImageSVG* logo, rLogoPicture& picture, const rRectD& box, double dy,
                                  double margin) {
  cRendererSurface& rs = *Renderer();
  const double width = box.x2 - box.x1, height = box.y2 - box.y1;
  // The stored size starts at -1, so the first call draws the picture. The size is noted before
  // the attempt: after a failure the logo is drawn directly below, and no new attempt is made
  // until the box changes size.
  if (picture.width != width || picture.height != height) {
    picture.width = width, picture.height = height;
    // Rounded up so that a part pixel at the edge is kept: a box 61.3 high gets 62 rows.
    picture.bitmap = platform_bitmap_create(PixelFormat(), int32_t(std::ceil(width)), int32_t(std::ceil(height)));
    if (!mBaseRenderer) mBaseRenderer = std::make_unique<cRendererSurface>();
    cSurfaceBitmap surface;
    if (picture.bitmap && surface.Bind(picture.bitmap.get(), true) && mBaseRenderer->Attach(&surface)) {
      mBaseRenderer->DrawSVGSized(logo, nullptr, width, 0, 0, 0);
      // The surface is a local, so the renderer, which outlives it, has to let go of it first.
      mBaseRenderer->Detach();
    } else {
      picture.bitmap.reset();
    }
  }
  rs.SetEffect([pressed = mPressed, pulse = mPulse](cBitmap* bitmap, bool&) { logo_glow(bitmap, pressed, pulse); },
               margin);
  if (picture.bitmap) {
    // Drawn at the bitmap's rounded size, not the box's, so the picture is not scaled.
    rs.DrawBitmapXYWH(picture.bitmap.get(), box.x1, box.y1 + dy, picture.bitmap->Width(), picture.bitmap->Height(),
                      true, nullptr);
  } else {
    rs.DrawSVGSized(logo, nullptr, width, 0, box.x1, box.y1 + dy);
  }
  // Render draws the sharp logo next with this same renderer, and it must not pass through the
  // filter.
  rs.ClearEffect();
}

void TQuellonBanner::DrawBase(cRendererSurface& rs, double w, double h) {
  rs.Clear(0xFFFFFFFF);
  if (mBackground) {
    // Over the white ground this pales the picture: a black pixel comes out at about 51 of 255.
    rs.SetOpacity(0.8);
    rs.DrawBitmapXYWH(mBackground.get(), mBackX, mBackY, mBackWidth, mBackHeight, false, nullptr);
  }
  rs.SetOpacity(1);
  rs.NoFill();
  if (mFrame) {
    // The half-pixel inset runs the lines through pixel centres instead of along pixel edges.
    rs.Rectangle(nullptr, 0.5, 0.5, w - 0.5, h - 0.5);
    rs.Line(nullptr, 0.5, h - 0.5, w - 0.5, h - 0.5);
  }
  if (mGraphic) {
    rs.SetOpacity(0.15);
    // The graphic ends at the banner's right edge: with w = 703 it starts at 335. Its top 24 units
    // lie above the banner.
    rs.DrawSVGSized(mGraphic.get(), nullptr, cnGraphicWidth, 0, w - cnGraphicWidth, -24);
    rs.SetOpacity(1);
  }
}

// Returns the still layers, drawn anew when a part of the key differs, or null when the bitmap
// cannot be made or drawn on; Render then draws the layers directly. The scene keeps ownership.
cBitmap* TQuellonBanner::Base(int32_t width, int32_t height, eAlign align) {
  const rBaseKey key{width, height, align, mFrame, mBackX, mBackY, mBackWidth, mBackHeight};
  if (mBase && key == mBaseKey) return mBase.get();
  mBase = platform_bitmap_create(PixelFormat(), width, height);
  if (!mBaseRenderer) mBaseRenderer = std::make_unique<cRendererSurface>();
  cSurfaceBitmap surface;
  if (!mBase || !surface.Bind(mBase.get(), true) || !mBaseRenderer->Attach(&surface)) {
    // With no bitmap kept, the next render tries again whatever the key says.
    mBase.reset();
    return nullptr;
  }
  double w = 0, h = 0;
  banner_turn(*mBaseRenderer, align, width, height, w, h);
  DrawBase(*mBaseRenderer, w, h);
  mBaseRenderer->Detach();
  mBaseKey = key;
  return mBase.get();
}

void TQuellonBanner::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  // Cleared first, so that a logo left out of this render cannot be hit where it last stood.
  mProductHit->Clear();
  mCompanyHit->Clear();
  mProductBox = {};
  mCompanyBox = {};

  const auto* control = dynamic_cast<const TQuellonControl*>(Control());
  const eAlign align = control != nullptr ? control->Align() : ALIGN_TOP;
  double w = 0, h = 0;
  banner_turn(rs, align, width, height, w, h);
  // Taken right after the turn, because the boxes below are recorded under it and the hover test
  // hands it to Begin.
  mKept = rs.GetTransformations();
  if (cBitmap* base = Base(width, height, align)) {
    // The bitmap already holds the turned banner, so it is copied at the control's own width and
    // height, while DrawBase takes the drawing's.
    rs.BlitBitmap(base, 0, 0, width, height, false);
  } else {
    DrawBase(rs, w, h);
  }
  rs.SetOpacity(1);
  rs.NoFill();

  const double r = banner_product_logo_width(int32_t(w), margin);
  if (mProductLogo && r > 0) {
    // The first box only measures the height. A logo 45 high in a banner 69 high then goes to y =
    // 12.
    const rRectD sized = logo_box(rs, mProductLogo.get(), r, 10, 0);
    const double y = (h - (sized.y2 - sized.y1)) / 2;
    mProductBox = logo_box(rs, mProductLogo.get(), r, 10, y);
    // The glow goes first, so that the sharp logo lies on top of its blur.
    if (mProductHovered) DrawLogoGlow(mProductLogo.get(), mProductPicture, mProductBox, 0.5, 10);
    rs.DrawSVGSized(mProductLogo.get(), nullptr, r, 0, 10, y);
    record_box(rs, mProductHit.get(), mProductBox);
  }

  if (mCompanyLogo) {
    // With w = 703 the logo starts at 457. A product logo 407 wide, drawn from 10, ends at 417,
    // which leaves 40 between them.
    const double x = w - 10 - cnCompanyLogoWidth;
    mCompanyBox = logo_box(rs, mCompanyLogo.get(), cnCompanyLogoWidth, x, 17);
    if (mCompanyHovered) DrawLogoGlow(mCompanyLogo.get(), mCompanyPicture, mCompanyBox, 0.5, 15);
    rs.DrawSVGSized(mCompanyLogo.get(), mCompanyHit.get(), cnCompanyLogoWidth, 0, x, 17);
    record_box(rs, mCompanyHit.get(), mCompanyBox);
  }

  if (mBusy) {
    rs.SetFont(mFont.get());
    rs.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM);
    rs.SetEffect([pulse = mPulse](cBitmap* bitmap, bool&) { text_glow(bitmap, pulse); }, 10);
    // The text is drawn twice at one place: blurred under the effect, then sharp on top.
    rs.DrawText(cnBusyText, nullptr, w - 245, h - 10);
    rs.ClearEffect();
    rs.DrawText(cnBusyText, nullptr, w - 245, h - 10);
    rs.RestoreFont(nullptr);
  }
}

void TQuellonBanner::Tick() {
  if (auto* control = dynamic_cast<TQuellonControl*>(Control())) {
    // The pointer is polled because no move event arrives once it has left the control; without
    // this a logo could go on glowing.
    const QPoint at = control->mapFromGlobal(QCursor::pos());
    banner_hover_test(control, this, at.x(), at.y(), true);
  }
  mPulse += mPulseStep;
  // The step turns only beyond a limit, and the next value (-100 or 150) is inside again, so it
  // cannot turn twice in a row.
  if (mPulse < -100 || mPulse > 150) mPulseStep = -mPulseStep;
  const bool busy = gRenderingBusy.load(std::memory_order_relaxed) > 0;
  const bool changed = busy != mBusy;
  mBusy = busy;
  // The changed flag matters when the work ends: one more render takes the text away.
  if (mProductHovered || mCompanyHovered || mBusy || changed) Invalidate(true, 0, 0);
}

// ---- the hover test ----

void banner_hover_test(TQuellonControl* control, TQuellonBanner* scene, int32_t x, int32_t y, bool set_cursor) {
  (void)set_cursor;
  if (control == nullptr || scene == nullptr) return;
  const bool active = control->window() != nullptr && control->window()->isActiveWindow();
  if (!scene->GetSurfaceBitmap()->IsTopDown()) y = control->height() - y;
  const bool product = active && scene->mProductHit->Begin(x, y, scene->mKept.get()) != 0;
  const bool company = active && scene->mCompanyHit->Begin(x, y, scene->mKept.get()) != 0;
  // Begin starts a drag the banner never follows.
  scene->mProductHit->End(false);
  scene->mCompanyHit->End(false);
  if (product != scene->mProductHovered || company != scene->mCompanyHovered) {
    // Moving straight from one logo to the other does not restart the pulse.
    if (!scene->mProductHovered && !scene->mCompanyHovered) {
      scene->mPulse = 0;
      scene->mPulseStep = 10;
    }
    scene->mProductHovered = product;
    scene->mCompanyHovered = company;
    scene->Invalidate(true, 0, 0);
  }
  // The flags are settled by now for outside points too; only the cursor is left alone there.
  if (!active || x <= 0 || y <= 0 || x >= control->width() || y >= control->height()) return;
  if (!product && !company) {
    control->setCursor(Qt::ArrowCursor);
  } else if (const QCursor* link = cursor_get(99)) {
    control->setCursor(*link);
  } else {
    control->setCursor(Qt::PointingHandCursor);
  }
}

// ---- the control ----

TQuellonControl::TQuellonControl(QWidget* parent) : TQLNCustomControl(parent) { setMouseTracking(true); }

// Null when there is no scene or it is of another type.
TQuellonBanner* TQuellonControl::Banner() const { return dynamic_cast<TQuellonBanner*>(Scene()); }

void TQuellonControl::SetAlign(eAlign align) {
  if (align == mAlign) return;
  mAlign = align;
  if (Scene() != nullptr) Scene()->Invalidate(true, 0, 0);
}

void TQuellonControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  banner_hover_test(this, Banner(), at.x(), at.y(), false);
}

void TQuellonControl::mousePressEvent(QMouseEvent* event) {
  TQuellonBanner* banner = Banner();
  if (event->button() != Qt::LeftButton || banner == nullptr) return;
  // Qt grabs the mouse for the control until the release.
  banner->mPressed = true;
  const QPoint at = event->position().toPoint();
  banner_hover_test(this, banner, at.x(), at.y(), false);
  banner->Invalidate(true, 0, 0);
}

// Qt sends the second press of a double click here only. Without this its release would find
// mPressed false and open nothing.
void TQuellonControl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TQuellonControl::mouseReleaseEvent(QMouseEvent* event) {
  TQuellonBanner* banner = Banner();
  if (event->button() != Qt::LeftButton || banner == nullptr || !banner->mPressed) return;
  const QPoint at = event->position().toPoint();
  // Tested again at the release point, so a press on a logo that is dragged off both opens
  // nothing.
  banner_hover_test(this, banner, at.x(), at.y(), false);
  banner->mPressed = false;
  banner->Invalidate(true, 0, 0);
  if (banner->mProductHovered) link_open(product_about_page());
  else if (banner->mCompanyHovered) link_open(mLink);
}

bool TQuellonControl::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) {
    if (TQuellonBanner* banner = Banner(); banner != nullptr && banner->mPressed) {
      banner->mPressed = false;
      banner->Invalidate(true, 0, 0);
    }
  }
  return TQLNCustomControl::event(event);
}
