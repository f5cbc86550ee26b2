/*
 * Shows a balloon whose pin points at a screen point, holding a column of rich-text entries, and
 * runs the click action of the entry chosen. The entries are measured and laid out first, and the
 * window is built only when at least one is visible. The window then owns a view that draws and a
 * control that tracks the mouse; a state change in the control triggers a redraw, and the view
 * reads that state back when it renders. Entries, styles and shapes are shared by both and read
 * under the styles' lock. A modal pop-up blocks in its own event loop, while a non-modal one is
 * only waited for until it has been painted.
 */
#include "designer/window/form_pin_popup.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <mutex>

#include "controls/scenes/qln_bitmap.h"
#include "controls/widgets/qln_menus.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "platform/zef_platform_x11.h"

namespace {

// How long a balloon shown to a caller that blocks next may take to show painted.
constexpr int32_t cnShowWaitMs = 500;
// The caption's soft shadow.
constexpr double cnCaptionShadowBlur = 5;
constexpr uint32_t cnCaptionShadowColor = 0xA0000000u;

// Each contour becomes its own closed figure, so a contour inside another is a hole under the
// even-odd rule that RenderBackground and RenderEntry set. Contours of fewer than three vertices
// enclose no area and are skipped.
void fill_path(cPath& path, const rClipPolygon& polygon) {
  path.Clear();
  for (const rClipContour& contour : polygon.contours) {
    if (contour.vertices.size() < 3) continue;
    path.MoveTo(contour.vertices[0].x, contour.vertices[0].y);
    for (size_t i = 1; i < contour.vertices.size(); ++i) path.LineTo(contour.vertices[i].x, contour.vertices[i].y);
    path.ClosePolygon();
  }
}

// The polygon filled with the two colours as a vertical gradient (solid when equal).
void fill_two_colors(cRendererSurface& rs, const rClipPolygon& polygon, uint32_t first, uint32_t second,
                     cGradientLinearY* gradient) {
  if (polygon.contours.empty()) return;
  cPath path;
  fill_path(path, polygon);
  cRendererSaver keep(rs, eSavedParts::Fill);
  std::unique_ptr<cGradientLinearY> own;
  // The gradient made here is held outside the block because the renderer gets a bare pointer,
  // which must stay valid until the path is drawn.
  if (first != second && !gradient) {
    own = std::make_unique<cGradientLinearY>(0, 100);
    own->AddStopARGB(0, first);
    own->AddStopARGB(1, second);
    gradient = own.get();
  }
  // Equal colours win over a gradient passed in, which is then ignored.
  if (first == second)
    rs.SetFillColor(first);
  else
    rs.SetFillGradient(gradient);
  rs.DrawPathNoOffset(&path, nullptr);
}

// The glossy ramp at 60 % in the screen mode over the polygon.
void paint_gloss(cRendererSurface& rs, cPopupStyles& styles, const rClipPolygon& polygon) {
  if (polygon.contours.empty()) return;
  cPath path;
  fill_path(path, polygon);
  cRendererSaver keep(rs, eSavedParts::Fill);
  rs.SetFillGradient(styles.GlossRamp());
  rs.SetCompositionMode(COMPOSITION_SCREEN);
  rs.SetOpacity(0.6);
  rs.DrawPathNoOffset(&path, nullptr);
  // The saver is asked for the fill only, so the mode and the opacity are put back by hand;
  // otherwise whatever is drawn next would also be screened at 60 %.
  rs.SetCompositionMode(COMPOSITION_ALPHA);
  rs.SetOpacity(1);
}

// Where an entry's text goes: moved right by its free width (right) or half of it (centred).
double text_left(const rPopupEntry& entry) {
  // A rect from 10 to 210 with content 120 wide and margins of 10 and 10 leaves 200 - 140 = 60
  // free: right-aligned text moves by 60, centred text by 30.
  const double free = entry.rect.x2 - entry.rect.x1 - (entry.content_width + entry.margin_left + entry.margin_right);
  if (entry.align == POPUP_ALIGN_RIGHT) return entry.text_x + free;
  if (entry.align == POPUP_ALIGN_CENTER) return entry.text_x + free / 2;
  return entry.text_x;
}

// The image wraps the picture's pixels without copying them, so it may be used only while the
// picture lives. An unusable picture gives a null image, which paintEvent turns into a transparent
// fill.
QImage picture_image(cBitmap* picture) {
  if (!platform_bitmap_usable(picture)) return {};
  return QImage(picture->Data(), picture->Width(), picture->Height(), int(picture->Stride()),
                QImage::Format_ARGB32_Premultiplied);
}

bool on_x11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Every platform but X11 counts as composited, so the window is cut to a mask only on X11 without
// a compositing manager.
bool window_composited() { return !on_x11() || x11_compositing(); }

// Combining the contours by exclusive-or cuts a hole where one lies inside another, which matches
// the even-odd fill of the drawn frame. Vertices are rounded to whole pixels, and a polygon
// without contours gives an empty region.
QRegion polygon_region(const rClipPolygon& polygon) {
  QRegion region;
  for (const rClipContour& contour : polygon.contours) {
    QPolygon points;
    for (const rClipVertex& v : contour.vertices) points << QPoint(int(std::lround(v.x)), int(std::lround(v.y)));
    region = region.xored(QRegion(points));
  }
  return region;
}

// The lists a pop-up owns go with it; a failure there is of no consequence to anyone.
void free_lists(cPopupStyles* styles, cPopupEntries* entries) {
  // Either pointer may be null, as when show_pin_popup got only one list; deleting null does
  // nothing. The entries go first because they point at styles.
  try {
    delete entries;
  } catch (...) {
  }
  try {
    delete styles;
  } catch (...) {
  }
}

}  // namespace

// ---- the view ----

TPinPopupView::TPinPopupView(TFormPinPopup& form) : mForm(form) {}

TPinPopupView::~TPinPopupView() = default;

// Draws in two layers: the kept background, then the entries and the close button, which depend on
// the mouse. The lock is held throughout, so the entries and styles cannot change under the lock
// during a pass.
void TPinPopupView::Render(int32_t width, int32_t height) {
  cPopupStyles& styles = mForm.Styles();
  std::lock_guard<TMutexLock> hold(styles.Lock());
  cBitmap* target = GetSurfaceBitmap()->Bitmap();
  // The background is remade only when the size changes. Colours, separators and the caption's
  // text are fixed in it, so a later change to them does not show at the same size.
  if (!mBackground || mBackground->Width() != width || mBackground->Height() != height) {
    mBackground = platform_bitmap_create(px32BGRA, width, height);
    if (!mBackground) return;
    cSurfaceTBitmap surface;
    cRendererSurface painter;
    if (!surface.Bind(mBackground.get(), true) || !painter.Attach(&surface)) {
      // Dropping the bitmap keeps HasBackground false, and the next pass tries again.
      mBackground.reset();
      return;
    }
    try {
      RenderBackground(painter);
    } catch (...) {
      render_failure_log(painter);
    }
    painter.Detach();
  }
  // The target starts transparent on each pass, so a highlight or close button drawn the time
  // before leaves no trace.
  bitmap_fill(target, 0);
  bitmap_compose(target, 0, 0, mBackground.get(), 0, 0);
  cRendererSurface& rs = *Renderer();
  rs.SetFont(&styles.Font());
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  TPinPopupControl* control = mForm.Control();
  const rPinLayout& layout = mForm.Layout();
  const bool caption = styles.has_caption && layout.first_visible >= 0;
  // Entries count from 1 and the layout's indices from 0, so entry i goes with layout index i - 1.
  // A caption is left out because the background already holds it.
  for (int32_t i = 1; i <= mForm.Entries().Count(); ++i) {
    rPopupEntry& entry = *mForm.Entries().Item(i);
    if (!entry.visible || (caption && i - 1 == layout.first_visible)) continue;
    ePopupState state = POPUP_NORMAL;
    // HoverAt leaves the hovered part alone during a press. An entry pressed and then left
    // therefore falls back to the hover look, and looks pressed again when the mouse returns.
    if (control && control->HoveredEntry() == &entry && control->HoveredPinPart() == PIN_PART_ENTRY)
      state = control->PressedPinPart() == PIN_PART_ENTRY && control->PressedOver() ? POPUP_PRESSED : POPUP_HOVER;
    RenderEntry(rs, entry, state, i - 1 == layout.first_visible, i - 1 == layout.last_visible);
  }
  if (control && control->MouseOver()) {
    // 0 is the mouse elsewhere on the balloon, 1 on the button, 2 on it with the press begun
    // there.
    uint8_t look = 0;
    if (control->HoveredPinPart() == PIN_PART_CLOSE)
      look = control->PressedPinPart() == PIN_PART_CLOSE && control->PressedOver() ? 2 : 1;
    RenderCloseButton(rs, look);
  }
}

// Runs under the lock Render holds and draws on the cached bitmap, not on the scene's surface.
void TPinPopupView::RenderBackground(cRendererSurface& rs) {
  cPopupStyles& styles = mForm.Styles();
  const rPinShapes& shapes = mForm.Shapes();
  const rPinLayout& layout = mForm.Layout();
  rs.ClearRGBA(0, 0, 0, 0);
  rs.NoPen();
  rs.SetFillRule(FILL_EVENODD);
  {
    cRendererSaver keep(rs, eSavedParts::Shadow);
    // A shadow colour of 0 means no shadow; the window's constructor sets it so when there is no
    // compositor.
    if (styles.shadow_color != 0) {
      rs.SetZoomShadow(0.5);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(2.5);
      rs.SetShadowDirection(SHADOW_SE);
      rs.SetShadowColor(styles.shadow_color);
    } else {
      rs.NoShadow();
    }
    fill_two_colors(rs, shapes.frame, styles.balloon1, styles.balloon2, nullptr);
  }
  rs.NoShadow();
  const bool caption = styles.has_caption && layout.first_visible >= 0;
  if (caption) {
    paint_gloss(rs, styles, shapes.gloss);
    rPopupEntry* entry = mForm.Entries().FirstVisible();
    if (entry && entry->rich && entry->style) {
      cRendererSaver keep(rs, eSavedParts::Shadow);
      rs.SetFont(&styles.Font());
      rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      rs.SetZoomShadow(1.0);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(cnCaptionShadowBlur);
      rs.SetShadowDirection(SHADOW_SE);
      rs.SetShadowColor(cnCaptionShadowColor);
      rs.SetTextColor(entry->style->text_color);
      entry->rich->Render(&rs, DRAW_PLAIN | DRAW_LINKS, text_left(*entry), entry->text_y, nullptr);
    }
    rs.NoShadow();
  }
  // A line in the balloon's second colour under every entry but the caption and the last.
  cRendererSaver keep(rs, eSavedParts::Pen);
  rs.SetLineWidth(1);
  rs.SetLineColor(styles.balloon2);
  // A line of width 1 centred on a pixel boundary would cover two rows by half; the half-pixel
  // snap puts it sharply on one.
  rs.SetPixelSnap(0.5, 0.5);
  for (size_t i = 0; i < layout.entries.size(); ++i) {
    if (int32_t(i) == layout.last_visible || (caption && int32_t(i) == layout.first_visible)) continue;
    const rPinEntryPlace& e = layout.entries[i];
    if (e.width <= 0) continue;
    rs.Line(nullptr, e.x + cnPinFrameInset, e.y + e.height, e.x + e.width - cnPinFrameInset, e.y + e.height);
  }
  rs.PixelSnapOff();
}

void TPinPopupView::RenderEntry(cRendererSurface& rs, rPopupEntry& entry, ePopupState state, bool first, bool last) {
  if (!entry.style) return;
  rs.NoPen();
  rs.SetFillRule(FILL_EVENODD);
  uint32_t c1 = 0, c2 = 0;
  entry.style->StateColors(state, c1, c2);
  // The style's own gradient is used only when the two colours of this state differ.
  fill_two_colors(rs, entry.band, c1, c2, entry.style->StateGradient(state));
  if (entry.style->shine && state != POPUP_PRESSED) paint_gloss(rs, mForm.Styles(), entry.shine);
  if (!entry.rich) return;
  rs.SetTextColor(entry.style->text_color);
  // The first entry's text moves down 4 and the last one's up 4: a text_y of 30 becomes 34 or 26,
  // and stays 30 for a single entry, which is both. With a caption the first entry never gets
  // here, so only the last one shifts.
  const double y = entry.text_y + (first ? 4 : 0) - (last ? 4 : 0);
  entry.rich->Render(&rs, DRAW_PLAIN | DRAW_LINKS, text_left(entry), y, nullptr);
}

void TPinPopupView::RenderCloseButton(cRendererSurface& rs, uint8_t look) {
  const rPinShapes& shapes = mForm.Shapes();
  cPopupStyles& styles = mForm.Styles();
  const double cx = shapes.close_x, cy = shapes.close_y;
  // Fill, pen and shadow are all changed below and come back when this goes.
  cRendererSaver keep(rs, eSavedParts::Fill | eSavedParts::Pen | eSavedParts::Shadow);
  rs.NoPen();
  if (look == 2) {
    rClipPolygon disc;
    std::vector<rClipVertex> points;
    // The disc is a polygon because fill_two_colors takes one. 48 steps of pi/24, or 7.5 degrees,
    // make the full circle; i = 12 gives pi/2, the point (cx, cy + radius).
    for (int32_t i = 0; i < 48; ++i)
      points.push_back({cx + cnPinCloseRadius * std::cos(i * M_PI / 24), cy + cnPinCloseRadius * std::sin(i * M_PI / 24)});
    disc.AddContour(std::move(points));
    fill_two_colors(rs, disc, styles.balloon1, styles.balloon2, nullptr);
  } else {
    if (look == 1) {
      rs.SetZoomShadow(0.5);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(5);
      rs.SetShadowDirection(SHADOW_SE);
      rs.SetShadowColor(0xFF000000u);
    }
    // White is opaque under the mouse; otherwise its alpha is 76 of 255, about 30 %.
    rs.SetFillColor(look == 1 ? 0xFFFFFFFFu : color_rgba(255, 255, 255, 76));
    rs.Circle(nullptr, cx, cy, cnPinCloseRadius);
    rs.NoShadow();
  }
  rs.NoFill();
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(1.5);
  rs.Line(nullptr, cx - 5, cy - 5, cx + 5, cy + 5);
  rs.Line(nullptr, cx + 5, cy - 5, cx - 5, cy + 5);
}

// ---- the control ----

TPinPopupControl::TPinPopupControl(TFormPinPopup& form) : TQLNCompositeCustomControl(&form), mForm(form) {
  mBarFlags = 0;
  mBackgroundColor = 0;
  setFocusPolicy(Qt::NoFocus);
  // Qt fills nothing behind the control, so the alpha that paintEvent writes reaches the window.
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
}

TPinPopupControl::~TPinPopupControl() = default;

// Tests from the top down: the close button, then the entries, then the outline. The button counts
// only while mOver is set, because only then is it drawn.
ePinPart TPinPopupControl::PartAt(int32_t x, int32_t y, rPopupEntry** entry) const {
  if (entry) *entry = nullptr;
  std::lock_guard<TMutexLock> hold(mForm.Styles().Lock());
  const rPinShapes& shapes = mForm.Shapes();
  if (mOver && std::hypot(x - shapes.close_x, y - shapes.close_y) <= cnPinCloseRadius) return PIN_PART_CLOSE;
  for (int32_t i = 1; i <= mForm.Entries().Count(); ++i) {
    rPopupEntry* item = mForm.Entries().Item(i);
    // An entry that does not take the mouse falls through to the body, so a press on it drags the
    // window.
    if (item->visible && item->takes_mouse && polygon_contains(item->band, x, y)) {
      if (entry) *entry = item;
      return PIN_PART_ENTRY;
    }
  }
  return polygon_contains(shapes.outline, x, y) ? PIN_PART_BODY : PIN_PART_NONE;
}

void TPinPopupControl::HoverAt(int32_t x, int32_t y) {
  // During a press the hovered part stays frozen, since ReleaseAt compares it with the pressed
  // one; only the cursor is kept up to date.
  if (mPressed != PIN_PART_NONE) {
    setCursor(mPressed == PIN_PART_ENTRY ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  rPopupEntry* entry = nullptr;
  ePinPart part = PartAt(x, y, &entry);
  bool changed = false;
  // Entering needs a point in the outline or on an entry. Once over, the close button counts too,
  // so the mouse may rest on a part of it outside the outline without the button vanishing.
  if ((part != PIN_PART_NONE) != mOver) {
    mOver = part != PIN_PART_NONE;
    mForm.UpdateMask(mOver);
    changed = true;
    // The close button has come: the point may be on it.
    if (mOver) part = PartAt(x, y, &entry);
  }
  setCursor(part == PIN_PART_ENTRY ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (part != mHovered || entry != mHoveredEntry) {
    mHovered = part;
    mHoveredEntry = entry;
    changed = true;
  }
  // A tick that finds nothing new costs no redraw.
  if (changed) Redraw();
}

void TPinPopupControl::PressAt(int32_t x, int32_t y) {
  // The last tick can be some time back, so the part under the press is found afresh.
  HoverAt(x, y);
  if (mHovered == PIN_PART_NONE) return;
  mPressed = mHovered;
  mPressedEntry = mHoveredEntry;
  mPressedOver = true;
  mDragX = x, mDragY = y;
  // The grab keeps moves and the release coming after the pointer leaves the control. Elsewhere
  // Qt's implicit grab during a press does this.
  if (isVisible() && on_x11()) grabMouse();
  Redraw();
}

void TPinPopupControl::MoveAt(int32_t x, int32_t y) {
  if (mPressed == PIN_PART_BODY) {
    // The control moves with the window, so the press point stays the reference. Pressed at (40,
    // 30) and moved to (45, 28), the window shifts by (5, -2) and the pointer is at (40, 30) in
    // the control again.
    mForm.move(mForm.pos() + QPoint(x - mDragX, y - mDragY));
    return;
  }
  if (mPressed != PIN_PART_CLOSE && mPressed != PIN_PART_ENTRY) return;
  rPopupEntry* entry = nullptr;
  // Both the part and the entry must match, so sliding from one entry to another does not count as
  // being over.
  const bool over = PartAt(x, y, &entry) == mPressed && entry == mPressedEntry;
  if (over == mPressedOver) return;
  mPressedOver = over;
  Redraw();
}

void TPinPopupControl::ReleaseAt(int32_t x, int32_t y) {
  const ePinPart pressed = mPressed;
  rPopupEntry* pressed_entry = mPressedEntry;
  // The press is cleared before the mouse is released: releasing sends an UngrabMouse event to
  // CaptureChanged, which then finds nothing left to drop. The copies above decide the click.
  mPressed = PIN_PART_NONE;
  mPressedEntry = nullptr;
  mPressedOver = false;
  if (mouseGrabber() == this) releaseMouse();
  rPopupEntry* entry = nullptr;
  const bool inside = pressed != PIN_PART_NONE && pressed == mHovered && PartAt(x, y, &entry) == pressed &&
                      entry == pressed_entry;
  Redraw();
  if (!inside) return;
  if (pressed == PIN_PART_CLOSE) {
    // Closing does not free the window at once: closeEvent ends the modal loop or asks for a later
    // deletion, so this control outlives the call.
    mForm.close();
  } else if (pressed == PIN_PART_ENTRY && entry) {
    // Read before the click action runs, so nothing the action does to the entry affects whether
    // the pop-up closes.
    const bool close = entry->close_after_click;
    if (entry->OnClick) entry->OnClick(&mForm);
    if (close) mForm.close();
  }
}

void TPinPopupControl::CaptureChanged() {
  if (mPressed == PIN_PART_NONE) return;
  mPressed = PIN_PART_NONE;
  mPressedEntry = nullptr;
  mPressedOver = false;
  Redraw();
}

void TPinPopupControl::Redraw() {
  if (TPinPopupView* view = mForm.View()) view->Invalidate(true, 0, 0);
  InvalidateLayers();
}

// The position is polled because Qt sends no move events without a pressed button unless mouse
// tracking is on. Polling also notices the mouse leaving the balloon.
void TPinPopupControl::PopupTick() {
  if (!isVisible()) return;
  try {
    const QPoint at = mapFromGlobal(QCursor::pos());
    HoverAt(at.x(), at.y());
  } catch (...) {
    // The pop-up does not react this tick.
  }
}

void TPinPopupControl::paintEvent(QPaintEvent*) {
  if (!mTimer) {
    mTimer = new QTimer(this);
    mTimer->setInterval(cnHoverMs);
    QObject::connect(mTimer, &QTimer::timeout, this, [this] { PopupTick(); });
    mTimer->start();
  }
  Compose();
  QPainter painter(this);
  // Source mode replaces the pixels with their alpha; blending would leave the previous frame
  // showing through transparent parts.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage image = picture_image(ComposeBitmap());
  if (image.isNull())
    painter.fillRect(rect(), Qt::transparent);
  else
    painter.drawImage(0, 0, image);
}

void TPinPopupControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // No exception may pass through Qt's event dispatch, so a press that fails is dropped; moves and
  // releases are treated the same way. Positions are cut to whole pixels, 12.8 to 12.
  try {
    PressAt(int32_t(event->position().x()), int32_t(event->position().y()));
  } catch (...) {
  }
}

void TPinPopupControl::mouseMoveEvent(QMouseEvent* event) {
  try {
    MoveAt(int32_t(event->position().x()), int32_t(event->position().y()));
  } catch (...) {
  }
}

void TPinPopupControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  try {
    ReleaseAt(int32_t(event->position().x()), int32_t(event->position().y()));
  } catch (...) {
  }
}

bool TPinPopupControl::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse) CaptureChanged();
  return TQLNCompositeCustomControl::event(event);
}

// ---- the window ----

TFormPinPopup::TFormPinPopup(QWidget* owner, rPinLayout layout, const rPinLayoutInput& input, cPopupStyles* styles,
                             cPopupEntries* entries, bool owns, TFormPinPopup** variable)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mLayout(std::move(layout)),
      mShapes(pin_popup_shapes(mLayout, input)),
      mStyles(styles),
      mEntries(entries),
      mOwns(owns),
      mVariable(variable) {
  // The shapes are built from mLayout, which is filled first because it is declared first; the
  // layout argument has already been moved from by then.
  setObjectName("TFormPinPopup");
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  // Decided once per window. A compositor that starts or stops later does not change how this
  // window is drawn or masked.
  mComposited = window_composited();
  // Without a compositor the window is cut to its outline, where a shadow has no place.
  if (!mComposited) mStyles->shadow_color = 0;
  setGeometry(mLayout.left, mLayout.top, mLayout.width, mLayout.height);
  // The view must exist before the control, which takes it as a layer covering the whole window.
  mView = std::make_unique<TPinPopupView>(*this);
  mControl = new TPinPopupControl(*this);
  mControl->setGeometry(0, 0, mLayout.width, mLayout.height);
  mControl->AddLayer(0, 0, mLayout.width, mLayout.height, mView.get(), false, false);
  UpdateMask(false);
}

TFormPinPopup::~TFormPinPopup() {
  // The control unlinks the view before the view goes.
  delete mControl;
  mControl = nullptr;
  // The view reads the lists through the window, so it goes before they are freed.
  mView.reset();
  if (mOwns) free_lists(mStyles, mEntries);
  if (mVariable) *mVariable = nullptr;
}

void TFormPinPopup::Release() {
  // With no loop set and hide() in place of close(), closeEvent does not run. The window is freed
  // only when control is back in the event loop, so a caller still working may go on.
  mLoop = nullptr;
  hide();
  deleteLater();
}

void TFormPinPopup::UpdateMask(bool close_button) {
  if (mComposited) return;
  QRegion region = polygon_region(mShapes.outline);
  if (close_button) {
    // One pixel is added to the radius so that rounding the centre does not clip the button's
    // edge.
    const int32_t r = int32_t(cnPinCloseRadius) + 1;
    region += QRegion(int(std::lround(mShapes.close_x)) - r, int(std::lround(mShapes.close_y)) - r, 2 * r, 2 * r,
                      QRegion::Ellipse);
  }
  setMask(region);
}

void TFormPinPopup::showEvent(QShowEvent* event) {
  // The layout has kept the window on its monitor with the pin on its point.
  move(mLayout.left, mLayout.top);
  mControl->setGeometry(0, 0, width(), height());
  QWidget::showEvent(event);
}

void TFormPinPopup::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TFormPinPopup::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // In the modal case show_pin_popup deletes the window after its loop ends, so it is only told to
  // stop here. Without a loop nobody waits, and the window frees itself later.
  if (mLoop) {
    mLoop->quit();
    return;
  }
  deleteLater();
}

// ---- showing ----

namespace {

// Steps 1 to 3 of the layout: each entry's style and text, its size on a scratch picture.
rPinLayoutInput measure_entries(const rPinPopupOptions& options, cPopupStyles& styles, cPopupEntries& entries) {
  rPinLayoutInput input;
  input.x = options.x, input.y = options.y;
  input.side = options.side;
  input.line_spacing = styles.line_spacing;
  input.pin_half_base = styles.pin_half_base;
  input.pin_length = styles.pin_length;
  input.corner_radius = styles.corner_radius;
  input.has_caption = styles.has_caption;
  cRendererSurface* rs = nullptr;
  // The scratch picture serves only to measure text, so its size does not matter. If it cannot be
  // had, the input goes back without entries.
  if (!styles.Draw().BeginDraw(5, 5, rs)) return input;
  rs->SetFont(&styles.Font());
  for (int32_t i = 1; i <= entries.Count(); ++i) {
    rPopupEntry& entry = *entries.Item(i);
    entry.style = styles.FindStyle(entry.style_name);
    // A caller may keep its lists and show them again, so results of an earlier showing are
    // cleared. An entry without a style, or whose text cannot be laid out, stays invisible.
    entry.visible = false;
    entry.takes_mouse = false;
    entry.rich.reset();
    rPinEntrySize size;
    if (entry.style) {
      auto rich = std::make_unique<cComplexText>();
      if (rich->OpenText(entry.text) &&
          rich->Format(rs, &styles.Font(), entry.align, ALIGN_TOP, styles.line_spacing, false) && rich->Layout(0)) {
        entry.visible = true;
        entry.content_width = rich->TextWidth();
        entry.content_height = rich->TextHeight();
        entry.rich = std::move(rich);
        // Without both a click action and a style that reacts, the entry counts as part of the
        // body.
        entry.takes_mouse = entry.OnClick && entry.style->Reacts();
      }
    }
    size.visible = entry.visible;
    size.text_width = entry.content_width;
    size.text_height = entry.content_height;
    size.margin_top = entry.margin_top, size.margin_left = entry.margin_left;
    size.margin_right = entry.margin_right, size.margin_bottom = entry.margin_bottom;
    // Invisible entries are added too, which keeps input index i - 1 in step with entry i;
    // place_entries relies on that.
    input.entries.push_back(size);
  }
  rs->Detach();
  return input;
}

// The layout written back into the entries.
void place_entries(const rPinLayout& layout, const rPinShapes& shapes, cPopupEntries& entries) {
  for (int32_t i = 1; i <= entries.Count(); ++i) {
    rPopupEntry& entry = *entries.Item(i);
    // Needs one place, band and shine for each entry, in the same order, invisible ones included.
    const rPinEntryPlace& place = layout.entries[size_t(i - 1)];
    entry.rect.x1 = place.x, entry.rect.y1 = place.y;
    entry.rect.x2 = place.x + place.width, entry.rect.y2 = place.y + place.height;
    entry.text_x = place.text_x, entry.text_y = place.text_y;
    entry.band = shapes.bands[size_t(i - 1)];
    entry.shine = shapes.shines[size_t(i - 1)];
  }
}

// Until the window is on the screen and drawn once, handling no user input: the caller
// blocks next, and nothing would paint it then.
void wait_until_painted(TFormPinPopup& form) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < cnShowWaitMs) {
    // Read before the events are handled, so a window exposed during this turn is repainted on the
    // next. After the time limit the call returns anyway and the window stays up.
    const bool exposed = form.windowHandle() && form.windowHandle()->isExposed();
    if (exposed && form.View()->HasBackground()) return;
    // User input stays queued, so a click cannot close the balloon while it is waited for.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (exposed && !form.View()->HasBackground()) form.Control()->repaint();
  }
}

}  // namespace

void show_pin_popup(const rPinPopupOptions& options, TFormPinPopup*& form, cPopupStyles* styles,
                    cPopupEntries* entries) {
  form = nullptr;
  if (!styles || !entries) {
    if (options.owns_lists) free_lists(styles, entries);
    return;
  }
  TFormPinPopup* made = nullptr;
  try {
    // The lock belongs to the styles. It is let go when this block ends, before free_lists may
    // delete them.
    std::unique_lock<TMutexLock> hold(styles->Lock());
    const rPinLayoutInput input = measure_entries(options, *styles, *entries);
    const rPinLayout layout = pin_popup_layout_in(monitors_current(), input);
    if (layout.first_visible >= 0) {
      place_entries(layout, pin_popup_shapes(layout, input), *entries);
      // Measuring and placing are finished; the window's drawing and hit tests take the lock for
      // themselves.
      hold.unlock();
      made = new TFormPinPopup(options.owner, layout, input, styles, entries, options.owns_lists, &form);
    }
  } catch (...) {
    // A constructor that throws does not run its own class's destructor, so the window has not
    // freed the lists and the code below does.
    made = nullptr;
  }
  if (!made) {
    if (options.owns_lists) free_lists(styles, entries);
    return;
  }
  form = made;
  if (options.modal) {
    // The guard turns null if the window is destroyed while the loop runs; deleting null then does
    // nothing.
    QPointer<TFormPinPopup> guard(made);
    QEventLoop loop;
    made->SetLoop(&loop);
    made->setWindowModality(Qt::ApplicationModal);
    made->show();
    if (on_x11()) {
      made->raise();
      made->activateWindow();
    }
    loop.exec();
    delete guard.data();
    form = nullptr;
    return;
  }
  // Both settings come before show(), since they decide how the window first appears.
  made->setAttribute(Qt::WA_ShowWithoutActivating);
  made->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  made->show();
  wait_until_painted(*made);
}

void show_pin_balloon(TFormPinPopup*& form, QWidget* owner, uint32_t color, uint8_t side, int32_t y, int32_t x,
                      std::string_view message) {
  form = nullptr;
  if (message.empty()) return;
  try {
    auto styles = std::make_unique<cPopupStyles>();
    auto entries = std::make_unique<cPopupEntries>();
    popup_message(*styles, *entries, color, message);
    // Both lists are handed over here. With owns_lists set, show_pin_popup frees them if nothing
    // shows, and otherwise the window does. Note that this function takes y before x.
    show_pin_popup({.owner = owner, .x = x, .y = y, .owns_lists = true, .modal = false, .side = side}, form,
                   styles.release(), entries.release());
  } catch (...) {
    form = nullptr;
  }
}

namespace {

// Takes the balloon down when it goes, unless the balloon went first (its close button).
class TPinBalloonHolder : public QWidget {
public:
  explicit TPinBalloonHolder(TFormPinPopup* form) : mForm(form) { setObjectName("TPinBalloonHolder"); }
  ~TPinBalloonHolder() override {
    if (!mForm) return;
    mForm->Detach();
    mForm->Release();
  }

private:
  // Turns null by itself when the window is destroyed, which is how the destructor knows there is
  // nothing left to take down.
  QPointer<TFormPinPopup> mForm;
};

}  // namespace

std::unique_ptr<QWidget> pin_balloon_holder(TFormPinPopup* form) {
  if (!form) return nullptr;
  // The caller's variable may be gone before the balloon is, so the window must no longer write to
  // it. From here on that variable does not turn null when the balloon closes.
  form->Detach();
  return std::make_unique<TPinBalloonHolder>(form);
}
