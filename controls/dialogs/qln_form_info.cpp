#include "controls/dialogs/qln_form_info.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/system/zef_i18n.h"
#include "platform/zef_platform_qt.h"

namespace {

int32_t round_up(double value) { return value > 0 ? int32_t(std::ceil(value)) : 0; }

// The rows of the text a drawing shows: the surface's, less its origin.
struct rRows {
  double top = 0, bottom = 0;
};
rRows surface_rows(const cRendererSurface& rs) {
  int32_t dx = 0, dy = 0;
  rs.GetOrigin(dx, dy);
  return {-double(dy), double(rs.Height()) - dy};
}

// A layer in view mode renders a picture of the window's size (and the view's band beyond
// it): what the scene drew within `shown` past the layer's edges (width x height from the
// origin) is cleared, as a picture of the layer's own size cuts it off.
void cut_to_layer(cBitmap* bitmap, const rPixelBox& shown, int32_t dx, int32_t dy, int32_t width, int32_t height) {
  const rPixelBox in = pixel_box_cut({dx, dy, dx + width, dy + height}, shown);
  if (in == shown) return;
  if (in.Empty()) return bitmap_clear_box(bitmap, shown);
  bitmap_clear_box(bitmap, {shown.x1, shown.y1, shown.x2, in.y1});
  bitmap_clear_box(bitmap, {shown.x1, in.y2, shown.x2, shown.y2});
  bitmap_clear_box(bitmap, {shown.x1, in.y1, in.x1, in.y2});
  bitmap_clear_box(bitmap, {in.x2, in.y1, shown.x2, in.y2});
}

// Draws a scene's picture with draw, on the picture cleared, and cuts it to the layer. A view
// is drawn on a picture wider than the window by the layer's view margin on every side (see
// TInfoControl::cnViewBand), of which the canvas composes the middle. Only that middle is
// cleared: every drawing of the scenes changes a pixel by its own value alone, so what the
// band's edges held before changes nothing composed (and the edges are some 40 % of the
// picture's bytes, in every Page Down frame).
void render_view(TRenderingScene& scene, int32_t width, int32_t height,
                 const std::function<void(cRendererSurface&)>& draw) {
  cRendererSurface& rs = *scene.Renderer();
  cBitmap* target = scene.GetSurfaceBitmap()->Bitmap();
  int32_t dx = 0, dy = 0;
  rs.GetOrigin(dx, dy);
  const rCompositeLayer* layer = scene.Layer();
  const int32_t m = layer && layer->view_mode ? layer->view_margin : 0;
  const int32_t w = target->Width() - 2 * m, h = target->Height() - 2 * m;
  cPixelAccess* pixels = scene.GetSurfaceBitmap()->Accessor(ACCESSOR_PLAIN);
  rPixelBox shown = bitmap_box(target);
  if (m > 0 && w > 0 && h > 0 && pixels && target->PixelGeometry()->pixel_format == px32BGRA) {
    shown = {m, m, m + w, m + h};
    pixels->copy_hline_rows(m, m, unsigned(w), unsigned(h), agg::rgba8(0, 0, 0, 0));
  } else {
    rs.Clear(0);
  }
  {
    // The scene's context also formats the text (whose saver gives its font back): the font
    // a drawing sets must not outlive the drawing, as a new content replaces it.
    cRendererSaver keep(rs, eSavedParts::Font);
    draw(rs);
  }
  cut_to_layer(target, shown, dx, dy, width, height);
}

}  // namespace

namespace {

TFormInfo::tPrintOpener& print_opener() {
  static TFormInfo::tPrintOpener opener;
  return opener;
}


}  // namespace

std::unique_ptr<cFontWinTT> info_font_with_faces(cFont* given, int32_t height) {
  auto fresh = std::make_unique<cFontWinTT>();
  fresh->SetFaceName("Arial");
  fresh->SetStyle(0);
  fresh->SetHeight(height);
  if (!given) return fresh;
  fresh->ClearFaces();
  std::string name, face;
  for (int32_t code = 0; code <= script_count(); ++code) {
    script_short_name(code, name);
    given->FaceForScript(name, face);
    if (face.empty()) continue;
    fresh->AddScriptFace(name, face);
    fresh->SelectScriptFace(name, face);
    if (name == "Latn") fresh->SetFaceName(face);
  }
  return fresh;
}

// ---- the text scene ----

TInfoScene::TInfoScene(TInfoControl* control, int32_t font_height)
    : mFontHeight(font_height), mControl(control), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetHeight(font_height);
  SetPixelFormat(px32BGRA);
}

TInfoScene::~TInfoScene() = default;

void TInfoScene::ReplaceFont(std::unique_ptr<cFontWinTT> font) {
  if (!font) return;
  std::lock_guard hold(mLock);
  // The text was formatted with the old font: it is made again with the new one.
  mText.reset();
  mChecksum = 0;
  mFont = std::move(font);
}

void TInfoScene::SetContent(const std::string& text, int32_t width, std::unique_ptr<cImage> image, int32_t gap,
                            int32_t image_max_width, bool checker, uint32_t frame_color) {
  std::lock_guard hold(mLock);
  mImage = std::move(image);
  cBitmap* bitmap = mImage ? mImage->Bitmap(0) : nullptr;
  if (bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0) {
    mImageWidth = bitmap->Width();
    mImageHeight = bitmap->Height();
    if (image_max_width > 0 && image_max_width < mImageWidth) {
      mImageHeight = mImageHeight * image_max_width / mImageWidth;
      mImageWidth = image_max_width;
    }
    mGap = gap;
    mChecker = checker;
    mFrameColor = frame_color;
    const int64_t offset = int64_t(std::nearbyint(mImageWidth)) + gap;
    mTextOffset = offset > int64_t(width) - 50 ? 0 : int32_t(offset);
  } else {
    mImageWidth = mImageHeight = 0;
    mGap = mTextOffset = 0;
    mChecker = false;
    mFrameColor = 0;
  }
  // A text made anew is laid out for the view at once: a long one took as long again to be
  // laid out once more. A text kept from before is laid out again for this width.
  const uint32_t checksum = mChecksum;
  const int32_t layout_width = std::max(width, 0);
  cached_complex_text(text, Renderer(), mFont.get(), ALIGN_LEFT, std::max(layout_width - mTextOffset, 0), "en", "US",
                      "", mEncoding, mLocale, mChecksum, mText);
  if (mChecksum != checksum)
    mLayoutWidth = layout_width;
  else
    Relayout(width, false);
}

void TInfoScene::Relayout(int32_t width, bool take_lock) {
  std::unique_lock hold(mLock, std::defer_lock);
  if (take_lock) hold.lock();
  mLayoutWidth = std::max(width, 0);
  if (mText) mText->Layout(std::max(mLayoutWidth - mTextOffset, 0));
}

int32_t TInfoScene::GetContentHeight() {
  std::lock_guard hold(mLock);
  const int32_t text = mText ? round_up(mText->Height()) : 0;
  return std::max(text, round_up(mGap + mImageHeight));
}

int32_t TInfoScene::GetContentWidth() {
  std::lock_guard hold(mLock);
  return round_up((mText ? mText->Width() : 0) + mImageWidth + mGap);
}

int32_t TInfoScene::GetTextWidth() {
  std::lock_guard hold(mLock);
  return mLayoutWidth;
}

double TInfoScene::TextLeft() const {
  return std::nearbyint(mImageWidth) + mGap + (mControl ? mControl->Indent() : 0);
}

void TInfoScene::Render(int32_t width, int32_t height) {
  std::lock_guard hold(mLock);
  render_view(*this, width, height, [this](cRendererSurface& rs) { Draw(rs); });
}

void TInfoScene::Draw(cRendererSurface& rs) {
  rs.ResetStyles();
  rs.ResetTransformations(true);
  rs.SetFont(mFont.get());
  const double indent = mControl ? mControl->Indent() : 0;
  cBitmap* bitmap = mImage ? mImage->Bitmap(0) : nullptr;
  if (bitmap != nullptr && mImageWidth > 0 && mImageHeight > 0) {
    if (mChecker) {
      rs.NoPen();
      rs.SetFillPattern(16, 16, tile_checker);
      rs.RectangleXYWH(nullptr, indent, 0, mImageWidth, mImageHeight);
      rs.ResetFillPattern(true);
      rs.RestorePen();
    }
    rs.SetImageFilter(1);
    rs.DrawBitmapXYWH(bitmap, indent, 0, mImageWidth, mImageHeight, false, nullptr);
    if (mFrameColor != 0) {
      rs.SetPixelSnap(0.5, 0.5);
      rs.SetLineWidth(1);
      rs.NoFill();
      rs.SetLineColor(mFrameColor);
      rs.RectangleXYWH(nullptr, indent, 0, mImageWidth, mImageHeight);
      rs.RestoreFill();
      rs.SetPixelSnap(0, 0);
    }
  }
  if (mText) {
    const rRows rows = surface_rows(rs);
    mText->RenderRows(&rs, DRAW_PLAIN, TextLeft(), 0, rows.top, rows.bottom);
  }
}

// ---- the link highlights ----

TInfoSceneHRefs::TInfoSceneHRefs(TInfoScene* scene, TInfoControl* control)
    : mScene(scene), mControl(control) {
  SetPixelFormat(px32BGRA);
}

TInfoSceneHRefs::~TInfoSceneHRefs() = default;

cBitmap* TInfoSceneHRefs::GetBitmap() {
  {
    if (!mScene) return nullptr;
    std::lock_guard hold(mScene->InfoLock());
    const cComplexText* text = mScene->Text();
    if (!text || !text->HasLinks()) return nullptr;
  }
  return TRenderingSceneDirect::GetBitmap();
}

void TInfoSceneHRefs::Render(int32_t width, int32_t height) {
  render_view(*this, width, height, [this](cRendererSurface& rs) { Draw(rs); });
}

void TInfoSceneHRefs::Draw(cRendererSurface& rs) {
  rs.ResetStyles();
  rs.ResetTransformations(true);
  if (!mScene) return;
  std::lock_guard hold(mScene->InfoLock());
  rs.SetFont(&mScene->Font());
  // Drawing the links records where each piece lies, for the control's hit tests.
  if (cComplexText* text = mScene->Text()) {
    const rRows rows = surface_rows(rs);
    text->RenderRows(&rs, DRAW_LINKS, mScene->TextLeft(), 0, rows.top, rows.bottom);
  }
}

// ---- the control ----

TInfoControl::TInfoControl(QWidget* parent) : TQLNCompositeCustomControl(parent) {
  mScrollBarColor = 0xFFCC9900u;
  mHideBarsOutside = false;
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  SetViewsFollowScroll(true);
}

TInfoControl::~TInfoControl() = default;

void TInfoControl::SetLayout(bool frame, int32_t indent) {
  mFrame = frame;
  mIndent = indent;
  Repaint();
}

void TInfoControl::SetScenes(TInfoScene* scene, TInfoSceneHRefs* overlay) {
  mScene = scene;
  mOverlay = overlay;
  if (mScene) mScene->SetControl(this);
  if (mOverlay) mOverlay->SetControl(this);
}

void TInfoControl::AddContentLayers() {
  if (!mScene) return;
  // A view renders for its scene's newest layer only: earlier layers of the same scene would
  // show its picture at their own, stale views.
  ClearLayers(false);
  const int32_t w = mScene->GetContentWidth() + cnLayerOffset, h = mScene->GetContentHeight();
  // Views: each renders what the window shows of the text, whatever the text's length.
  SetLayerViewMargin(AddLayer(cnLayerOffset, cnLayerOffset, w, h, mScene, true, false), cnViewBand);
  if (mOverlay) SetLayerViewMargin(AddLayer(cnLayerOffset, cnLayerOffset, w, h, mOverlay, true, false), cnViewBand);
  Repaint();
}

rHyperLink* TInfoControl::HitLink(uint8_t state, bool& changed, int32_t x, int32_t y) {
  changed = false;
  if (!mScene) return nullptr;
  std::lock_guard hold(mScene->InfoLock());
  cComplexText* text = mScene->Text();
  if (!text) return nullptr;
  const double lx = double(x) + GetScrollX() - cnLayerOffset, ly = double(y) + GetScrollY() - cnLayerOffset;
  std::vector<rHyperLink*> links;
  for (rHyperLink* link = text->FirstLink(); link; link = text->NextLink()) links.push_back(link);
  rHyperLink* hit = nullptr;
  for (rHyperLink* link : links) {
    if (link->hit && link->hit->HitAtF(lx, ly)) {
      hit = link;
      break;
    }
  }
  if (!hit) {
    ClearLinkStates(changed);
    return nullptr;
  }
  // Every piece of the same link lights together: a link broken over lines is one link.
  for (rHyperLink* link : links) {
    if (link->link != hit->link) continue;
    if (link->state != state) changed = true;
    link->state = state;
  }
  return hit;
}

void TInfoControl::ClearLinkStates(bool& changed) {
  changed = false;
  if (!mScene) return;
  std::lock_guard hold(mScene->InfoLock());
  cComplexText* text = mScene->Text();
  if (!text) return;
  for (rHyperLink* link = text->FirstLink(); link; link = text->NextLink()) {
    if (link->state != LINK_NORMAL) changed = true;
    link->state = LINK_NORMAL;
  }
}

void TInfoControl::RedrawLinks() {
  if (mOverlay) mOverlay->Invalidate(true, 0, 0);
}

void TInfoControl::SetLinkCursor(bool on_link) {
  if (!on_link) {
    setCursor(Qt::ArrowCursor);
  } else if (const QCursor* cursor = cursor_get(cnLinkCursor)) {
    setCursor(*cursor);
  } else {
    setCursor(Qt::PointingHandCursor);
  }
}

void TInfoControl::LinkHover(int32_t x, int32_t y) {
  bool changed = false;
  const uint8_t part = HoveredPart();
  if (part >= PART_UP && part <= PART_RIGHT) {
    // A bar over a link hides it.
    ClearLinkStates(changed);
    SetLinkCursor(false);
  } else {
    rHyperLink* hit = HitLink(mLinkPress ? LINK_PRESSED : LINK_HOVER, changed, x, y);
    SetLinkCursor(hit != nullptr);
  }
  if (changed) RedrawLinks();
}

void TInfoControl::LinkMouseDown(int32_t x, int32_t y) {
  bool changed = false;
  rHyperLink* hit = HitLink(LINK_PRESSED, changed, x, y);
  SetLinkCursor(hit != nullptr);
  if (hit) {
    mLinkPress = 1;
    mPressedTarget = hit->link ? hit->link->Text() : std::string();
  }
  if (changed) RedrawLinks();
  if (!hit) BeginPan(x, y);
}

void TInfoControl::LinkMouseUp(int32_t x, int32_t y) {
  bool changed = false;
  rHyperLink* hit = HitLink(LINK_HOVER, changed, x, y);
  std::string target;
  // A click is a press and a release on the same link.
  if (mLinkPress && hit && hit->link && hit->link->Text() == mPressedTarget) target = mPressedTarget;
  mLinkPress = 0;
  mPressedTarget.clear();
  SetLinkCursor(hit != nullptr);
  if (changed) RedrawLinks();
  if (!target.empty()) link_open(target);
}

void TInfoControl::LinkCaptureLost() {
  bool changed = false;
  ClearLinkStates(changed);
  mLinkPress = 0;
  mPressedTarget.clear();
  if (changed) RedrawLinks();
}

void TInfoControl::HoverTick(int32_t x, int32_t y, bool& handled) {
  TQLNCompositeCustomControl::HoverTick(x, y, handled);
  if (IsPanning()) return;
  if (handled) {
    const uint8_t part = HoveredPart();
    if (part < PART_UP || part > PART_RIGHT) return;
  }
  LinkHover(x, y);
}

void TInfoControl::DrawOverlay(int32_t width, int32_t height) {
  TQLNCompositeCustomControl::DrawOverlay(width, height);
  if (!mFrame) return;
  // An opaque one-pixel pen on whole pixels sets the window's outer rows and columns to its
  // colour: they are set so, without the renderer's stroke (0.03 M instructions of a frame).
  constexpr uint32_t cnFrameColor = 0xFF808080u;
  cBitmap* picture = ComposeBitmap();
  if (width >= 3 && height >= 3 && picture && picture->Width() == width && picture->Height() == height &&
      picture->PixelGeometry()->pixel_format == px32BGRA) {
    const uint8_t bytes[4] = {uint8_t(cnFrameColor), uint8_t(cnFrameColor >> 8), uint8_t(cnFrameColor >> 16),
                              uint8_t(cnFrameColor >> 24)};
    const auto set = [picture, &bytes](int32_t x, int32_t y) {
      std::memcpy(picture->Data() + y * picture->Stride() + int64_t(x) * 4, bytes, 4);
    };
    for (int32_t x = 0; x < width; ++x) set(x, 0), set(x, height - 1);
    for (int32_t y = 1; y < height - 1; ++y) set(0, y), set(width - 1, y);
    return;
  }
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetLineWidth(1);
  rs.NoFill();
  rs.SetLineColor(cnFrameColor);
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
}

void TInfoControl::resizeEvent(QResizeEvent* event) {
  int32_t w = event->size().width() - 50;
  if (w < 1) w = 0;
  if (mScene && w != mScene->GetTextWidth()) {
    mScene->Relayout(w, true);
    ClearLayers(false);
    AddContentLayers();
  }
  TQLNCompositeCustomControl::resizeEvent(event);
}

void TInfoControl::keyPressEvent(QKeyEvent* event) {
  if (!ScrollKey(event)) TQLNCompositeCustomControl::keyPressEvent(event);
}

void TInfoControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (MouseDown(at.x(), at.y()) == 1) LinkMouseDown(at.x(), at.y());
}

void TInfoControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (MouseMove(at.x(), at.y()) == 1 && !IsPanning()) LinkHover(at.x(), at.y());
}

void TInfoControl::mouseReleaseEvent(QMouseEvent* event) {
  if (mLinkPress == 0) return TQLNCompositeCustomControl::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  LinkMouseUp(at.x(), at.y());
}

bool TInfoControl::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse && mLinkPress) LinkCaptureLost();
  return TQLNCompositeCustomControl::event(event);
}

// ---- the info window ----

rInfoWindowFrame info_window_frame(QDialog& window) {
  rInfoWindowFrame frame;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  frame.heading = new TQLNHeading(&window);
  frame.heading->setFixedHeight(42);
  frame.heading->SetFontFace("Verdana");
  frame.heading->SetFontSize(13);
  frame.heading->SetFontStyle(1);
  layout->addWidget(frame.heading);

  auto* middle = new QWidget(&window);
  auto* middle_layout = new QVBoxLayout(middle);
  middle_layout->setContentsMargins(11, 4, 13, 4);
  frame.panel = new QFrame(middle);
  frame.panel_layout = new QVBoxLayout(frame.panel);
  frame.panel_layout->setContentsMargins(0, 0, 0, 0);
  middle_layout->addWidget(frame.panel);
  layout->addWidget(middle, 1);

  frame.bottom = new QHBoxLayout();
  frame.bottom->setContentsMargins(11, 6, 13, 8);
  // The message box's gap between buttons; a nested layout would take the window's 0.
  frame.bottom->setSpacing(cnDlgButtonGap);
  layout->addLayout(frame.bottom);
  return frame;
}

TFormInfo::TFormInfo(QWidget* parent) : QDialog(parent) {
  setWindowTitle(qstring_from_text(gAppTitle));
  resize(550, 412);
  setMinimumSize(280, 280);
  const rInfoWindowFrame frame = info_window_frame(*this);
  mHeading = frame.heading;
  mHeading->SetColorHeading(CT_ORANGE);
  mHeading->SetAnimate(true);
  mPanel = frame.panel;
  QVBoxLayout* panel_layout = frame.panel_layout;

  mScene = std::make_unique<TInfoScene>(nullptr, 16);
  mOverlay = std::make_unique<TInfoSceneHRefs>(mScene.get(), nullptr);
  mControl = new TInfoControl(mPanel);
  mControl->setObjectName(QStringLiteral("TextView"));
  panel_layout->addWidget(mControl);
  mControl->SetScenes(mScene.get(), mOverlay.get());
  mControl->SetBackgroundColor(gUIColorPanel);
  mControl->SetScrollBarColor(color_darker(gUIColorHeading2, 0.2f));

  QHBoxLayout* bottom = frame.bottom;
  bottom->addStretch(1);
  mPrint = new QPushButton(QStringLiteral("Print"), this);
  mPrint->setObjectName(QStringLiteral("SpTBXButton2"));
  mPrint->setVisible(bool(print_opener()));
  mClose = new QPushButton(QStringLiteral("Close"), this);
  mClose->setObjectName(QStringLiteral("SpTBXButton1"));
  bottom->addWidget(mPrint);
  bottom->addWidget(mClose);
  // Return is the window's (keyPressEvent): no button is drawn as a default one.
  mPrint->setAutoDefault(false);
  mClose->setAutoDefault(false);
  connect(mClose, &QPushButton::clicked, this, [this] { done(1); });
  connect(mPrint, &QPushButton::clicked, this, [this] {
    if (const tPrintOpener opener = print_opener()) opener(*this);
  });

  SetIcon(nullptr, cnDefaultIcon);
}

TFormInfo::~TFormInfo() {
  // The control goes with the window's children; it must not show the scenes freed here.
  if (mControl) mControl->ClearLayers(true);
}

void TFormInfo::SetIcon(rMenuImage* entry, const std::string& image_file) {
  if (entry) {
    mHeading->SetIconImage(entry);
  } else {
    mHeading->SetIcon(image_file);
  }
}

void TFormInfo::SetContent(cFont* font, const std::string& caption, const std::string& text, bool stay_on_top) {
  mControl->ClearLayers(true);
  mStayOnTop = stay_on_top;
  mCaption = caption;
  // The text shows each script in the face the given font chose for it.
  mScene->ReplaceFont(info_font_with_faces(font, mScene->FontHeight()));
  mText = text;
  mHeading->SetCaptionText(caption);
  int32_t w = mControl->width() - 50;
  if (w < 1) w = mPanel->contentsRect().width() - 50;
  if (w < 1) w = 0;
  mScene->SetContent(text, w, nullptr, 10, 0, false, 0);
  mControl->AddContentLayers();
  // Only before the window shows: changing the flags of a shown window hides it.
  if (!isVisible()) setWindowFlag(Qt::WindowStaysOnTopHint, stay_on_top);
}

void TFormInfo::SetPrintOpener(tPrintOpener opener) { print_opener() = std::move(opener); }

void TFormInfo::reject() { done(2); }

void TFormInfo::keyPressEvent(QKeyEvent* event) {
  // Close, wherever the focus is but on Print, which prints only when it has it.
  if (dialog_enter_pressed(*this, event, mClose)) return;
  QDialog::keyPressEvent(event);
}

void TFormInfo::showEvent(QShowEvent* event) {
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(this, gUIColorPanel);
  mControl->SetBackgroundColor(gUIColorPanel);
  QDialog::showEvent(event);
  window_keyboard_on_show(this, mControl);
}

void TFormInfo::hideEvent(QHideEvent* event) {
  mScene->Clear(0);
  mOverlay->Clear(0);
  mControl->Repaint();
  mHeading->SetIcon(cnDefaultIcon);
  QDialog::hideEvent(event);
}
