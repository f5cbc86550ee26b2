/*
 * Paints a rich-text caption over a flat or three-stop background and turns property changes into
 * redraws. The control owns the scene and lends it to its base class; the setters write the
 * scene's public fields and then ask for a repaint. Two flags stage the text work: formatted
 * guards parsing, laid_out guards line breaking, so a plain repaint reuses both results. Changes
 * to the caption or its arrangement drop the rich text and both flags, while a resize drops the
 * layout alone.
 */
#include "controls/widgets/qln_label.h"

#include <QResizeEvent>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"

namespace {
constexpr uint32_t kDisabledText = 0xFFA9A9A9u;
}  // namespace

// ---- the scene ----

TLabelScene::TLabelScene(TQLNLabel* label) : mLabel(label), mFont(std::make_unique<cFontWinTT>()) { UpdateFont(); }

// The body runs before the members are destroyed, so the timer stops while font, text and gradient
// still exist.
TLabelScene::~TLabelScene() { StopTimer(); }

void TLabelScene::UpdateFont() {
  mFont->SetFaceName(font_face);
  mFont->SetSizePt(font_size);
  mFont->SetStyle(font_style);
}

// Both flags fall together: a layout belongs to the rich text freed here and cannot outlive it.
void TLabelScene::ResetText() {
  mRichText.reset();
  formatted = false;
  laid_out = false;
}

// The stops are written once, when the gradient is built, so new colours show only after this
// call.
void TLabelScene::ResetGradient() { mGradient.reset(); }

void TLabelScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  const double w = width, h = height;

  if (custom_gradient) {
    if (!mGradient) {
      mGradient = std::make_unique<cGradientLinearY>(0, 100);
      mGradient->SetTieTo(true);
      mGradient->SetFitTo(true);
      mGradient->AddStopARGB(0, color1);
      mGradient->AddStopARGB(0.5, color2);
      mGradient->AddStopARGB(1, color1);
    }
    // The context must not keep a gradient that a later colour change frees.
    cRendererSaver keep(rs, eSavedParts::Fill);
    rs.NoPen();
    rs.SetFillGradient(mGradient.get());
    rs.Rectangle(nullptr, 0, 0, w, h);
    rs.RestorePen();
  } else {
    // White remains for a scene without a label, and for a master_color label without a parent.
    uint32_t back = 0xFFFFFFFFu;
    if (mLabel != nullptr) {
      if (master_color && mLabel->parentWidget() != nullptr) {
        control_background_color(mLabel->parentWidget(), back);
      } else if (!master_color) {
        const QColor c = mLabel->palette().color(QPalette::Button);
        back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
      }
    }
    rs.Clear(back);
  }

  rs.SetFont(mFont.get());
  rs.SetTextColor(enabled ? label_color : kDisabledText);

  if (!formatted) {
    // Tried once per reset: a rejected caption stays rejected until it changes.
    formatted = true;
    auto rich = std::make_unique<cComplexText>();
    // The text is kept only when both steps succeed; Format is not tried on a caption that failed
    // to parse.
    if (rich->OpenText(caption) && rich->Format(&rs, mFont.get(), align_hor, align_ver, line_sp, force_ascii)) {
      mRichText = std::move(rich);
    } else {
      mRichText.reset();
    }
  }
  if (!laid_out && mRichText) {
    // The margin comes off both sides: a width of 100 with a margin of 5 breaks lines at 90.
    mRichText->Layout(w - 2.0 * margin);
    laid_out = true;
  }
  if (mRichText) {
    const double text_width = mRichText->Width();
    // One factor for both axes keeps the letters' proportions: text 125 wide in a control of 100
    // is drawn at 0.8.
    if (w < text_width && text_width > 0) rs.Scale(w / text_width, w / text_width);
    mRichText->Render(&rs, DRAW_PLAIN | DRAW_LINKS, margin, vertical_margin, nullptr);
  }

  if (frame_color != 0) {
    // Outside the shrink: the frame always outlines the control.
    rs.ResetWorldMatrix(true);
    rs.ResetTransformations(true);
    rs.SetPixelSnap(0.5, 0.5);
    rs.SetLineWidth(1);
    rs.NoFill();
    rs.SetLineColor(frame_color);
    // In a label of 100 by 17 the far edges lie at 99 and 16, still inside the control.
    rs.Rectangle(nullptr, 0, 0, w - 1, h - 1);
  }
}

// ---- the control ----

TQLNLabel::TQLNLabel(QWidget* parent) : TQLNCustomControl(parent) {
  // A new widget is hidden, so Qt holds its resize event back until the show; resizeEvent needs
  // mScene, which is created below.
  resize(100, 17);
  setFocusPolicy(Qt::NoFocus);
  mScene = std::make_unique<TLabelScene>(this);
  SetScene(mScene.get());
}

// Takes the scene away from the base class while it is still alive; mScene is freed after this
// body and before the base destructor.
TQLNLabel::~TQLNLabel() { SetScene(nullptr); }

void TQLNLabel::ResetAndRender() {
  mScene->ResetText();
  mScene->Invalidate(true, 0, 0);
}

void TQLNLabel::SetMasterColor(bool on) {
  mScene->master_color = on;
  Redraw();
}
void TQLNLabel::SetFontFace(const std::string& face) {
  mScene->font_face = face;
  mScene->UpdateFont();
  Redraw();
}
void TQLNLabel::SetFontSize(double points) {
  mScene->font_size = points;
  mScene->UpdateFont();
  Redraw();
}
void TQLNLabel::SetFontStyle(uint8_t style) {
  mScene->font_style = style;
  mScene->UpdateFont();
  Redraw();
}
void TQLNLabel::SetCaption(const std::string& caption) {
  mScene->caption = caption;
  ResetAndRender();
}
void TQLNLabel::SetAlignHor(uint8_t align) {
  mScene->align_hor = align;
  ResetAndRender();
}
void TQLNLabel::SetAlignVer(uint8_t align) {
  mScene->align_ver = align;
  ResetAndRender();
}
void TQLNLabel::SetLineSp(double spacing) {
  mScene->line_sp = spacing;
  ResetAndRender();
}
void TQLNLabel::SetForceAscii(bool on) {
  mScene->force_ascii = on;
  ResetAndRender();
}
void TQLNLabel::SetLabelColor(uint32_t argb) {
  mScene->label_color = argb;
  Redraw();
}
void TQLNLabel::SetEnabled(bool on) {
  mScene->enabled = on;
  Redraw();
}
bool TQLNLabel::Enabled() const { return mScene->enabled; }

void TQLNLabel::SetFrame(int32_t margin, uint32_t frame_color, bool redraw, int32_t vertical_margin) {
  mScene->margin = margin;
  mScene->vertical_margin = vertical_margin < 1 ? margin : vertical_margin;
  mScene->frame_color = frame_color;
  // Without redraw the values are stored and appear at the next render, whatever causes it.
  if (redraw) Redraw();
}

void TQLNLabel::SetGradientColors(bool use, uint32_t color1, uint32_t color2, bool redraw) {
  mScene->custom_gradient = use;
  mScene->color1 = color1;
  mScene->color2 = color2;
  mScene->ResetGradient();
  if (redraw) Redraw();
}

// Repaints with the formatted text as it is, unlike ResetAndRender.
void TQLNLabel::Redraw() { mScene->Invalidate(true, 0, 0); }

void TQLNLabel::StopTimer() { mScene->StopTimer(); }

void TQLNLabel::resizeEvent(QResizeEvent* event) {
  // The same formatted caption is laid out again for the new width.
  mScene->laid_out = false;
  TQLNCustomControl::resizeEvent(event);
}
