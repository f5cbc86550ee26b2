/*
 * Draws the animated card of a running installation: a checkered ground, a picture and status text
 * that can swing and turn, upright lines for mode and percentage, and a frame. A timer started in
 * the constructor drives Tick, which updates the clock, advances the motion while animation is on
 * and asks for a repaint when one is due. Render paints back to front from the stored values, and
 * its order matters: DrawCard leaves its transformations in place, and DrawLabels clears them for
 * itself and the frame. Status text is laid out in DrawCard, because formatting needs the
 * renderer.
 */
#include "setup/com_setup_anim.h"

#include <QMouseEvent>

#include <numbers>
#include <utility>

#include "controls/scenes/qln_commons_ui.h"
#include "framework/core/zef_platform.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

constexpr int32_t cnCardTickMs = 25;
constexpr uint32_t cnStatusColor = 0xFF296C95;  // rgb(41, 108, 149)
constexpr uint32_t cnModeColor = 0xFF008000;
// The checker's squares: (192, 192, 255) at alpha 192 over white.
constexpr uint32_t cnCheckerSquare = 0xC0C0C0FF;
constexpr double cnSwingStep = std::numbers::pi / 12;
constexpr double cnSwingLimit = 50;
// A full turn to 360 takes 720 ticks, or 18 seconds at 25 ms each.
constexpr double cnTurnStep = 0.5;
// The status text's size, the height it may take above the picture's parcel (three lines at
// that size) and the smallest size it is set in to fit there.
constexpr double cnStatusSize = 32;
constexpr double cnStatusRoom = 160;
constexpr double cnStatusSmallest = 22;

}  // namespace

TAnimScene::TAnimScene()
    : mStatusFont(std::make_unique<cFontWinTT>()),
      mLabelFont(std::make_unique<cFontWinTT>()),
      mClock(std::make_unique<rClockCommons>()),
      mStatus(std::make_unique<cComplexText>()),
      mPicture(bitmap_load_file("..\\tran_inst.png")) {
  mStatusFont->Select("Arial", 0, cnStatusSize);
  mLabelFont->Select("Tahoma", 0, 17);
  // The two settings the setup program gives its clock.
  mClock->settings.flags2[4] = 1;
  mClock->style.colors[11] = 0xFFFFFFFF;
  mClock->Layout(cnCardClockOuter, cnCardClockInner);
  UpdateClock();
  // Started last, because Tick uses the clock that the lines above set up.
  StartTimer(cnCardTickMs);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TAnimScene::~TAnimScene() = default;

void TAnimScene::SetMessage(const std::string& markup) {
  mMessage = markup;
  // Makes the next DrawCard lay the text out again, starting from the full size.
  mStatusFormatted = false;
  Invalidate(true, 0, 0);
}

void TAnimScene::SetProgress(int32_t percent) { Store(mProgress, percent); }
void TAnimScene::SetAnimate(bool on) { Store(mAnimate, on); }
void TAnimScene::SetMode(eInstallMode mode) { Store(mMode, mode); }

void TAnimScene::SetClockSource(tClockSource source) { mClockSource = std::move(source); }

void TAnimScene::UpdateClock() {
  rDate date;
  rTime time;
  if (mClockSource) mClockSource(date, time);
  else datetime_now(date, time);
  mClock->SetTime(date, time);
}

std::array<std::string, 3> TAnimScene::ModeLines() const {
  // Any mode other than INSTALL_UPDATE reads as a full installation, here and in ProgressLines, so
  // a new mode needs its own case in both.
  if (mMode == INSTALL_UPDATE) return {"Updating", "existing", "version"};
  return {"Installing", "Full", "version"};
}

std::array<std::string, 3> TAnimScene::ProgressLines() const {
  return {mMode == INSTALL_UPDATE ? "Update" : "Installation", "progress:", std::to_string(mProgress) + " %"};
}

void TAnimScene::DrawCard(int32_t width) {
  cRendererSurface& rs = *Renderer();
  const rRectD& card = Card();
  const double card_width = card.x2 - card.x1, card_height = card.y2 - card.y1;
  // Also keeps the division by card_width below from meeting zero.
  if (card_width <= 0 || card_height <= 0) return;
  if (mAnimate) {
    // The card swings about its diagonal: the top edge one way, the bottom the other.
    const double s = mSwing;
    // Corners run top left, top right, bottom right, bottom left. For a card from 0 to 100 and s =
    // 10 they are (-10, 10), (90, 10), (110, 90) and (10, 110).
    const double quad[8] = {card.x1 - s, card.y1 + s, card.x2 - s, card.y1 + s,
                            card.x2 + s, card.y2 - s, card.x1 + s, card.y2 + s};
    rs.Perspective(quad, card.x1, card.y1, card.x2, card.y2);
  }
  // Keeps the card's proportions, so the stretch scales both axes alike: a 600 by 400 card in a
  // width of 300 is shown 200 high, half size each way.
  const double shown = width * card_height / card_width;
  rs.SetViewport(ASPECT_STRETCH, card.x1, card.y1, card.x2, card.y2, 0, 0, width, shown);
  if (mAnimate) {
    // The opposite translations around the turn move its pivot away from the origin; at rotation 0
    // they cancel out.
    rs.Translate(-width / 2.0, -width / 2.0);
    rs.Rotate(mRotation);
    rs.Translate(width / 2.0, width / 2.0);
  }

  if (mPicture && mPicture->Width() > 0) {
    // Leaves 10 units at either side; the height follows the picture's proportions. On a card 400
    // wide, a 760 by 200 picture is drawn 380 by 100.
    const double picture_width = card_width - 20;
    rs.SetImageFilter(IMAGE_FILTER_BICUBIC);
    rs.DrawBitmapXYWH(mPicture.get(), card.x1 + 10, card.y1 + 10, picture_width,
                      picture_width * mPicture->Height() / mPicture->Width(), false, nullptr);
  }

  rs.SetFont(mStatusFont.get());
  rs.SetTextColor(cnStatusColor);
  if (!mStatusFormatted) {
    // Tried once per message: one that does not read stays unshown until the next. A
    // message of more lines than the room above the picture's parcel is set smaller, so
    // that it does not run over it.
    mStatusFormatted = true;
    // Tries 32, 30, 28 and so on down to 22, and takes the first size that fits the room. At 22
    // the loop ends whatever the height.
    for (double size = cnStatusSize;; size -= 2) {
      mStatusFont->SetHeight(size);
      if (!mStatus->OpenText(mMessage) ||
          !mStatus->Format(&rs, mStatusFont.get(), ALIGN_CENTER, ALIGN_BOTTOM, 15.0, true) ||
          !mStatus->Layout(cnCardStatusWidth)) {
        // Drops a partial layout, so that the HasLayout test below skips the drawing.
        mStatus->ClearLayout();
        break;
      }
      mStatusHeight = mStatus->TextHeight();
      mStatusSize = size;
      if (mStatusHeight <= cnStatusRoom || size <= cnStatusSmallest) break;
    }
  }
  if (!mMessage.empty() && mStatus->HasLayout())
    mStatus->Render(&rs, DRAW_PLAIN, (card.x1 + card.x2 - cnCardStatusWidth) / 2, 55, nullptr);
  rs.RestoreFont(nullptr);
}

void TAnimScene::DrawLabels(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  // Drops the card's viewport, swing and turn, so that the labels stand still in window
  // coordinates.
  rs.ResetTransformations(true);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_TOP);
  rs.SetZoomShadow(1.0);
  rs.SetShadowEffect(SHADOW_BLUR);
  rs.SetShadowBlur(3);
  rs.SetShadowColor(0xFFFFFFFF);
  const double x = width / 2.0;
  // Moves y on by the spacing of the font size just used, so lines of different sizes follow each
  // other without overlapping.
  auto line = [&](const std::string& text, double& y) {
    rs.SetFont(mLabelFont.get());
    rs.DrawText(text, nullptr, x, y);
    y += mLabelFont->LineSpacing();
  };

  mLabelFont->SetSizePt(13);
  rs.SetTextColor(cnModeColor);
  // The mode lines start at 8/15 of the height and the progress lines at 12/15: 160 and 240 in a
  // height of 300.
  double y = height / 15.0 * 8;
  for (const std::string& text : ModeLines()) line(text, y);

  const std::array<std::string, 3> progress = ProgressLines();
  mLabelFont->SetSizePt(10);
  rs.SetTextColor(cnStatusColor);
  y = height / 15.0 * 12;
  line(progress[0], y);
  line(progress[1], y);
  mLabelFont->SetSizePt(14);
  line(progress[2], y);
  rs.RestoreFont(nullptr);
  rs.NoShadow();
}

void TAnimScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.Clear(0xFFFFFFFF);
  rs.NoPen();
  rs.SetFillPattern(16, 16, [](cRendererSurface* tile) { tile_checker_of(tile, cnCheckerSquare); });
  rs.Rectangle(nullptr, 0, 0, width, height);
  rs.ResetFillPattern(true);
  rs.RestorePen();

  DrawCard(width);
  DrawLabels(width, height);

  // Half a pixel of offset puts the one-pixel line on pixel centres, so it stays sharp. The frame
  // is drawn last so that the swinging card cannot cover it.
  rs.SetPixelSnap(0.5, 0.5);
  rs.NoFill();
  rs.SetLineColor(0xFF000000);
  rs.SetLineWidth(1);
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
}

void TAnimScene::Tick() {
  UpdateClock();
  if (mAnimate) {
    mSwing += mSwingUp ? cnSwingStep : -cnSwingStep;
    // The swing may pass its limit by less than one step before it turns back, while the rotation
    // below is set to exactly 360 or 0.
    if (mSwingUp && mSwing > cnSwingLimit) mSwingUp = false;
    else if (!mSwingUp && mSwing < -cnSwingLimit) mSwingUp = true;
    if (mRotateForward) {
      mRotation += cnTurnStep;
      if (mRotation >= 360) mRotation = 360, mRotateForward = false;
    } else {
      mRotation -= cnTurnStep;
      if (mRotation <= 0) mRotation = 0, mRotateForward = true;
    }
  }
  const double second = mClock->hands.second;
  // At rest, a repaint is asked for only when the clock's second hand has moved.
  if (mAnimate || second != mLastSecond) {
    mLastSecond = second;
    Invalidate(true, 0, 0);
  }
  // exchange clears the trigger as it reads it, so one trigger runs the hook once, on the timer's
  // tick and not where the trigger was set.
  if (mStartTrigger.exchange(false) && mStartHook) mStartHook();
}

// ---- the control ----

TAnimControl::TAnimControl(QWidget* parent) : TQLNCustomControl(parent) { setFocusPolicy(Qt::NoFocus); }

// Accepting the event without calling the base class keeps a double click from reaching the parent
// widget or being handled as a press.
void TAnimControl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
