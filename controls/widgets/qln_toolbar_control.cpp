/*
 * Draws the tool bar's entries and turns mouse, keyboard and timer events into operations on the
 * scene's cToolbarState. Render lays the entries out while layout_valid is false and records the
 * rectangle of each placed entry in a hit test. UpdateHover asks those records later, so hovering
 * follows the last rendered picture. A left press sets state.pressed, the release lets the state
 * act on it, and EndPress clears it; the keys work through state.keyed instead. The state asks for
 * a new picture through its Redraw callback.
 */
#include "controls/widgets/qln_toolbar_control.h"

#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolTip>

#include <cmath>

#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"

// One record per entry pointer, made on the first request and kept as long as the scene. The
// pointer serves as the search key.
struct TToolbarScene::rHits {
  const rToolbarEntry* entry = nullptr;
  std::unique_ptr<cHitTest> hit;
  std::unique_ptr<cHitTest> triangle;
};

TToolbarScene::TToolbarScene(TQLNToolbar* bar) : mBar(bar), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(1);
  mFont->SetHeight(35);
  state.Redraw = [this] { Invalidate(true, 0, 0); };
}

TToolbarScene::~TToolbarScene() { StopTimer(); }

TToolbarScene::rHits& TToolbarScene::HitsOf(const rToolbarEntry* entry) {
  // A linear search. The returned reference stays good when later records are added, because the
  // vector holds pointers to separately allocated records.
  for (auto& h : mHits)
    if (h->entry == entry) return *h;
  auto h = std::make_unique<rHits>();
  h->entry = entry;
  h->hit = std::make_unique<cHitTest>();
  h->hit->SetHitInterior(true);
  h->triangle = std::make_unique<cHitTest>();
  h->triangle->SetHitInterior(true);
  mHits.push_back(std::move(h));
  return *mHits.back();
}

cHitTest* TToolbarScene::EntryHit(const rToolbarEntry* entry) { return HitsOf(entry).hit.get(); }
cHitTest* TToolbarScene::TriangleHit(const rToolbarEntry* entry) { return HitsOf(entry).triangle.get(); }

void TToolbarScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  // White remains when there is no bar, or when master_color is on and the bar has no parent
  // widget to take a colour from.
  uint32_t back = 0xFFFFFFFFu;
  if (mBar != nullptr) {
    if (master_color && mBar->parentWidget() != nullptr) {
      control_background_color(mBar->parentWidget(), back);
    } else if (!master_color) {
      const QColor c = mBar->palette().color(QPalette::Button);
      back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
  }
  if (use_gradient) {
    if (!gradient) {
      // Built once and kept until SetGradientColors drops it, so new colours take effect only
      // through that reset.
      gradient = std::make_unique<cGradientLinearY>(0, 100);
      gradient->AddStopARGB(0, gradient_edge);
      gradient->AddStopARGB(0.5, gradient_middle);
      gradient->AddStopARGB(1, gradient_edge);
      gradient->SetTieTo(true);
      gradient->SetFitTo(true);
    }
    rs.NoPen();
    // A later colour change frees the gradient: the context must not keep it.
    cRendererSaver keep(rs, eSavedParts::Fill);
    rs.SetFillGradient(gradient.get());
    rs.Rectangle(nullptr, 0, 0, width, height);
  } else {
    rs.Clear(back);
  }
  rs.SetFont(mFont.get());
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  if (mBar == nullptr) return;
  if (!layout_valid) {
    // The layout waits for a render instead of running in resizeEvent because vector icons need a
    // drawing context to be measured.
    layout = state.entries.Layout(width, height, mBar->Spacing(), mBar->RowGap(), last_column_width, &rs);
    layout_valid = true;
  }
  rs.SetLineColorRGB(0xFFFFFF, 1);
  rs.NoFill();
  for (size_t i = 0; i < state.entries.Count(); ++i) {
    rToolbarEntry* e = state.entries.Item(i);
    if (!e->placed) continue;
    double off = 0;
    if (layout.scaled) {
      const double s = layout.scale;
      // Half the width lost by scaling, which keeps the shrunk icon centred in x. An entry 40 wide
      // at scale 0.5 gets off = 10 and is drawn 20 wide from x + 10; the translations make x + off
      // the point that scaling leaves in place.
      off = (e->width - e->width * s) / 2;
      rs.Translate(-(e->x + off), 0);
      rs.Scale(s, s);
      rs.Translate(e->x + off, 0);
    }
    cHitTest* hit = EntryHit(e);
    // The old shape goes first, so the record holds just this render's rectangle. It is recorded
    // while the scaling is in force.
    hit->Clear();
    rs.RestorePen();
    rs.NoFill();
    rs.RectangleXYWH(hit, e->x + off, e->y, e->width, e->height);
    // The pressed entry grows by 2 on each side while the cursor is on it: an icon 32 wide at x =
    // 10 is drawn 36 wide from x = 8. Moving off the entry shrinks it again although it stays
    // pressed.
    const double d = (e->hovered && state.pressed == e) ? 2 : 0;
    cImage* image = e->CurrentImage();
    cBitmap* bm = image != nullptr ? image->Bitmap(0) : nullptr;
    cImageSVG* svg = e->vector_icon;
    const auto draw_icon = [&](double x, double y, double w, double h) {
      if (svg != nullptr) {
        rs.DrawSVGSized(svg, nullptr, w, h, x, y);
      } else {
        // An icon at its own size on whole pixels is copied as it is: resampled, the filter's
        // rounding moves its colours by one.
        const bool own_size = !layout.scaled && w == bm->Width() && h == bm->Height() && x == std::floor(x) &&
                              y == std::floor(y);
        rs.SetImageFilter(own_size ? IMAGE_FILTER_BILINEAR : IMAGE_FILTER_HERMITE);
        rs.DrawBitmapXYWH(bm, x, y, w, h, false, nullptr);
      }
    };
    if (svg != nullptr || bm != nullptr) {
      // The keyboard's current entry looks hovered.
      const bool hover_look = e->hovered || e == state.keyed;
      // While an entry is pressed, it alone glows, wherever the cursor is; otherwise the hovered
      // entry and the keyboard's entry do.
      const bool glow = e->enabled && ((hover_look && state.pressed == nullptr) || state.pressed == e);
      if (!e->enabled) {
        // Stays on for the icon below.
        rs.SetEffect(
            [](cBitmap* b, bool&) {
              bf_split_blur(b, 1, 0, nullptr);
              bf_gaussian_blur(b, 1, 0, nullptr);
              bf_lightness(b, 190, 0, nullptr);
            },
            10);
      } else if (glow || e->down) {
        const rToolbarEntry* active = state.pressed != nullptr ? state.pressed : e;
        // A glowing entry is green when down and blue when up. A down entry that does not glow is
        // green as well, at the fixed lightness 60.
        const bool green = glow ? active != nullptr && active->down : true;
        const int32_t phase = glow ? state.glow_phase : 60;
        rs.SetEffect(
            [green, phase, glow](cBitmap* b, bool&) {
              bf_invert(b, 0, nullptr);
              if (green) bf_keep_green(b, 1.0, 0, nullptr);
              else bf_keep_blue(b, 1.0, 0, nullptr);
              // The sign of the phase chooses the filter: -110 darkens by 110, 160 lightens by
              // 160.
              if (glow && phase < 0) bf_darkness(b, -phase, 0, nullptr);
              else bf_lightness(b, phase, 0, nullptr);
              bf_gaussian_blur(b, 3, 0, nullptr);
            },
            10);
        // The halo is drawn from the same icon before the sharp one, and its effect must be
        // cleared in between or the icon on top would be blurred too.
        draw_icon(e->x + off, e->y, e->width, e->height);
        rs.ClearEffect();
      }
      draw_icon(e->x + off - d, e->y - d, e->width + 2 * d, e->height + 2 * d);
      if (!e->enabled) rs.ClearEffect();
    }
    if (!e->label.empty()) {
      rs.SetTextColor(e->label_color);
      rs.SetZoomShadow(1.0);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(5.0);
      rs.SetShadowColor(0xC8000032u);
      rs.RestoreFill();
      rs.DrawText(e->label, nullptr, e->x + off + e->width / 2, e->y + e->height / 2);
      rs.NoFill();
      rs.NoShadow();
    }
    if (layout.scaled) rs.ResetTransformations(true);
    if (e->on_menu) {
      rs.NoPen();
      rs.SetFillColorRGB(0xFFFFFF, 1);
      cHitTest* tri = TriangleHit(e);
      tri->Clear();
      // The grab area is a square a quarter of the entry's width in its top right corner, 10 by 10
      // for a width of 40, much larger than the small triangle drawn in it.
      const double t = e->width / 10 * 2.5;
      rs.RectangleXYWH(tri, e->x + e->width - t, e->y, t, t);
      rs.SetFillColor(!e->enabled ? 0xFFD3D3D3u : e->triangle_hovered ? 0xFFFF0000u : 0xFF000000u);
      // The corners lie on half pixels. For x = 10, width 32 and y = 5 they are (41.5, 5.5),
      // (37.5, 5.5) and (39.5, 7.5).
      const double x1 = std::trunc(e->x + e->width) - 0.5, y1 = std::trunc(e->y) + 0.5;
      rs.Triangle(nullptr, x1, y1, std::trunc(e->x + e->width - 4) - 0.5, y1, std::trunc(e->x + e->width - 2) - 0.5,
                  std::trunc(e->y + 2.4) + 0.5);
      rs.NoFill();
    }
  }
}

void TToolbarScene::Tick() {
  bool redrawn = false;
  if (mBar != nullptr) {
    // The position is polled because a cursor outside the bar sends it no move events; the hover
    // test then finds no entry and clears the hover.
    const QPoint at = mBar->mapFromGlobal(QCursor::pos());
    redrawn = mBar->UpdateHover(at.x(), at.y());
  }
  state.StepGlow();
  // One request per tick: a hover that changed has asked already.
  if (!redrawn && (state.hovered != nullptr || state.pressed != nullptr || state.keyed != nullptr))
    Invalidate(true, 0, 0);
}

TQLNToolbar::TQLNToolbar(QWidget* parent, int32_t spacing, int32_t row_gap)
    : TQLNCustomControl(parent), mSpacing(spacing), mRowGap(row_gap) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  mScene = std::make_unique<TToolbarScene>(this);
  SetScene(mScene.get());
  mScene->StartTimer(10);
}

TQLNToolbar::~TQLNToolbar() {
  // The base class outlives mScene during destruction, so the timer is stopped and the scene
  // detached before the member is freed.
  mScene->StopTimer();
  SetScene(nullptr);
}

void TQLNToolbar::SetMasterColor(bool on) {
  mScene->master_color = on;
  mScene->Invalidate(true, 0, 0);
}

void TQLNToolbar::SetGradientColors(bool use, uint32_t edge, uint32_t middle, bool redraw) {
  mScene->use_gradient = use;
  mScene->gradient_edge = edge;
  mScene->gradient_middle = middle;
  // The next render builds the gradient anew from the stored colours; without redraw they show
  // whenever that render comes.
  mScene->gradient.reset();
  if (redraw) mScene->Invalidate(true, 0, 0);
}

bool TQLNToolbar::UpdateHover(int32_t x, int32_t y) {
  cToolbarState& s = mScene->state;
  rToolbarEntry* was = s.hovered;
  // Read before the loop, which clears the triangle flag of every entry.
  const bool was_triangle = was != nullptr && was->triangle_hovered;
  s.hovered = nullptr;
  for (size_t i = 0; i < s.entries.Count(); ++i) {
    rToolbarEntry* e = s.entries.Item(i);
    e->triangle_hovered = false;
    if (!e->placed) continue;
    bool hit = false;
    // The first entry hit in list order wins; the ones after it are not tested and lose their
    // hover flag.
    if (s.hovered == nullptr) {
      cHitTest* h = mScene->EntryHit(e);
      hit = h->Begin(x, y, nullptr) != 0;
      h->End(false);
    }
    e->hovered = hit;
    if (hit) {
      s.hovered = e;
      if (e->on_menu) {
        cHitTest* t = mScene->TriangleHit(e);
        e->triangle_hovered = t->Begin(x, y, nullptr) != 0;
        t->End(false);
      }
    }
  }
  if (s.hovered != was) {
    // During a press the tool tip text stays that of the entry where the press began.
    if (s.pressed == nullptr) setToolTip(QString::fromStdString(s.HintText()));
    // The pulse restarts only when the cursor comes from no entry; going straight from one entry
    // to the next keeps its rhythm.
    if (was == nullptr) {
      s.glow_phase = 0;
      s.glow_step = 10;
    }
    mScene->Invalidate(true, 0, 0);
    return true;
  }
  // Still the same entry, but its triangle changes colour.
  if (was != nullptr && was->triangle_hovered != was_triangle) {
    mScene->Invalidate(true, 0, 0);
    return true;
  }
  return false;
}

void TQLNToolbar::mouseMoveEvent(QMouseEvent* event) {
  rToolbarEntry* was = mScene->state.hovered;
  const QPoint at = event->position().toPoint();
  UpdateHover(at.x(), at.y());
  if (mScene->state.hovered != nullptr && mScene->state.hovered != was) QToolTip::hideText();
}

void TQLNToolbar::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  UpdateHover(at.x(), at.y());
  rToolbarEntry* e = mScene->state.hovered;
  // The right button opens the menu from anywhere on the entry, the left button only from the
  // triangle.
  if (event->button() == Qt::RightButton) {
    if (e != nullptr && e->enabled && e->on_menu) e->on_menu(e);
    return;
  }
  if (event->button() != Qt::LeftButton || e == nullptr || !e->enabled) return;
  if (e->triangle_hovered && e->on_menu) {
    e->on_menu(e);
    return;
  }
  mScene->state.pressed = e;
  mScene->Invalidate(true, 0, 0);
  // Qt's implicit grab plays the mouse capture.
}

void TQLNToolbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The hover is brought up to date first, since ReleaseOver decides by the entry under the
  // cursor, and pressed is cleared only after it because the state still needs it.
  UpdateHover(at.x(), at.y());
  mScene->state.ReleaseOver();
  EndPress();
}

// Two quick clicks arrive as two clicks.
void TQLNToolbar::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TQLNToolbar::EndPress() {
  // Both the release and the loss of the mouse grab come here; the second call finds nothing
  // pressed and asks for no redraw.
  if (mScene->state.pressed == nullptr) return;
  mScene->state.pressed = nullptr;
  mScene->Invalidate(true, 0, 0);
}

// ---- the keyboard ----

void TQLNToolbar::ShowKeyedHint() {
  const rToolbarEntry* e = mScene->state.keyed;
  if (e == nullptr || !hasFocus()) {
    QToolTip::hideText();
    return;
  }
  // Two pixels below the entry: y = 5 and height 32 give 39.
  const QPoint below = mapToGlobal(QPoint(int(e->x), int(e->y + e->height) + 2));
  QToolTip::showText(below, QString::fromStdString(mScene->state.HintOf(e)), this);
}

void TQLNToolbar::KeyChanged() {
  mScene->Invalidate(true, 0, 0);
  ShowKeyedHint();
}

bool TQLNToolbar::ReturnKey() {
  mScene->state.Click(mScene->state.keyed);
  return true;
}

void TQLNToolbar::keyPressEvent(QKeyEvent* event) {
  cToolbarState& s = mScene->state;
  const int key = event->key();
  // Focused by the mouse, the bar shows no current entry until a key asks for one.
  if (s.keyed == nullptr && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
    // The key is not used up here. With no current entry, Right first picks the start entry and
    // then moves one further in the switch below.
    s.KeyStart();
    KeyChanged();
  }
  const bool menu_key = key == Qt::Key_Menu || (key == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (s.KeyMove(-1)) KeyChanged();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (s.KeyMove(1)) KeyChanged();
      return;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (s.KeyEnd(key == Qt::Key_End)) KeyChanged();
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ReturnKey();
      return;
    default:
      break;
  }
  if (menu_key) {
    if (s.keyed != nullptr && s.keyed->enabled && s.keyed->on_menu) s.keyed->on_menu(s.keyed);
    return;
  }
  TQLNCustomControl::keyPressEvent(event);
}

void TQLNToolbar::focusInEvent(QFocusEvent* event) {
  if (event->reason() != Qt::MouseFocusReason) mScene->state.KeyStart();
  TQLNCustomControl::focusInEvent(event);
  KeyChanged();
}

void TQLNToolbar::focusOutEvent(QFocusEvent* event) {
  // Cleared before KeyChanged, which then redraws without the hover look and hides the hint.
  mScene->state.keyed = nullptr;
  TQLNCustomControl::focusOutEvent(event);
  KeyChanged();
}

void TQLNToolbar::resizeEvent(QResizeEvent* event) {
  mScene->layout_valid = false;
  TQLNCustomControl::resizeEvent(event);
}

bool TQLNToolbar::event(QEvent* event) {
  // Losing the grab drops the press without a click.
  if (event->type() == QEvent::UngrabMouse) EndPress();
  return TQLNCustomControl::event(event);
}
