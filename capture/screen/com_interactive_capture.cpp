#include "capture/screen/com_interactive_capture.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include "capture/hook/borvath.h"
#include "capture/screen/com_x11_grab.h"
#include "capture/screen/com_x11_windows.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_main_startup.h"
#include "controls/widgets/qln_menus.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"

tXWindow gOverlayWindow = 0;
rRectI gOverlayRect{};
tXWindow gPickedWindow = 0;
rRectI gPickedRect{};
bool gCaptureConfirmed = false;
std::string gOverlayHeading;
std::string gHookLibraryFile;

namespace {

constexpr double cnPanelWidth = 240;
constexpr double cnPanelMargin = 50;
constexpr int cnOverlayTickMs = 50;

const char* const cnInstructionParts[] = {
    "~>~(p)",
    "~<ct=black>Instructions: You can manipulate your computer ",
    "as usual (except the use of the ~<b>ENTER~> and ~<b>ESC~> keys). ",
    "Pictavon will track window for Capture ",
    "under the mouse cursor with the ~<ct=red>Red Frame~>.~(p) ",
    "~<b>~<ct=[47,95,196]>To Capture the Frame,~>~)press the ~<ct=green>ENTER~> key.~>~(p) ",
    "~<b>~<ct=[47,95,196]>To Cancel capture mode,~>~)press the ~<ct=green>ESC~> key.~>~> ",
};

std::string instruction_text(const std::string& heading) {
  std::string text = "~<b>" + heading;
  for (const char* part : cnInstructionParts) text += part;
  return text;
}

bool same_rect(const rRectI& a, const rRectI& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

// ---- the picture ----

cOverlayPainter::cOverlayPainter()
    : mDraw(std::make_unique<cCustomDraw>(nullptr)),
      mHit(std::make_unique<cHitTest>()),
      mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetResolution(96, 96);
  mFont->SetSizePt(10);
  mLastPanel = {.y1 = 0, .x1 = 1, .x2 = 0, .y2 = 0};
}

cOverlayPainter::~cOverlayPainter() = default;

void cOverlayPainter::ClearHit() { mHit->Clear(); }

bool cOverlayPainter::OnPanel(int32_t x, int32_t y) const { return mHit->HitAt(x, y) != 0; }

cBitmap* cOverlayPainter::Draw(const rOverlayScene& scene) {
  mLastPanel = {.y1 = 0, .x1 = 1, .x2 = 0, .y2 = 0};
  if (scene.width <= 0 || scene.height <= 0) return nullptr;
  cRendererSurface* renderer = nullptr;
  cBitmap* buffer = mDraw->BeginDraw(scene.width, scene.height, renderer);
  if (buffer == nullptr) return nullptr;
  cRendererSurface& rs = *renderer;
  rs.ResetStyles();
  rs.ResetTransformations(true);
  // Every pixel but the frame's and the panel's stays at alpha 0, so nothing else shows.
  rs.Clear(0);
  rs.SetFont(mFont.get());

  rs.SetLineColor(0xFFFF0000u);
  rs.SetLineWidth(2);
  rs.NoFill();
  rs.Rectangle(nullptr, scene.frame.x1, scene.frame.y1, scene.frame.x2, scene.frame.y2);
  rs.RestoreFill();

  if (scene.show_panel) DrawPanel(rs, scene);
  rs.Detach();
  return buffer;
}

void cOverlayPainter::DrawPanel(cRendererSurface& rs, const rOverlayScene& scene) {
  double panel_height = 30;
  double logo_height = 0;
  cImageSVG* logo = gLogoImage;
  if (logo != nullptr) {
    rRectD box{};
    rs.SVGBoundsSized(logo, box, cnPanelWidth - 30, 0, 0, 0);
    if (box.y2 > box.y1) {
      logo_height = box.y2 - box.y1;
      panel_height += logo_height + 15;
    } else {
      logo = nullptr;
    }
  }
  rs.SetTextColor(0xFFFF0000u);
  if (!mTextTried) {
    // Built once per run: a heading set later shows in the next run.
    mTextTried = true;
    auto text = std::make_unique<cComplexText>();
    if (text->OpenText(instruction_text(scene.heading)) && text->Format(&rs, mFont.get(), ALIGN_LEFT, ALIGN_TOP, 0, true) &&
        text->Layout(cnPanelWidth - 30)) {
      mText = std::move(text);
    }
  }
  if (mText) panel_height += mText->Height();

  const double x = panel_on_left ? cnPanelMargin : scene.width - cnPanelWidth - cnPanelMargin;
  const double y = scene.height - panel_height - cnPanelMargin;
  {
    cGradientLinearY fill(0, 100);
    fill.SetFitTo(true);
    fill.SetTieTo(true);
    fill.AddStopARGB(0, 0xFFFFFFFFu);
    fill.AddStopARGB(1, 0xD5FFFFFFu);
    fill.Rotate(-45);
    cRendererSaver keep(rs, eSavedParts::Fill);
    rs.SetLineColor(0xFF000000u);
    rs.SetLineWidth(0.5);
    rs.SetPixelSnap(0.5, 0.5);
    rs.SetFillGradient(&fill);
    rs.Rectangle(mHit.get(), x, y, x + cnPanelWidth, y + panel_height);
    rs.PixelSnapOff();
  }
  mLastPanel = {.y1 = y, .x1 = x, .x2 = x + cnPanelWidth, .y2 = y + panel_height};
  if (logo != nullptr) rs.DrawSVGSized(logo, nullptr, cnPanelWidth - 30, 0, x + 15, y + 15);
  const double text_top = logo != nullptr ? y + logo_height + 15 + 7.5 : y + 22.5;
  if (mText) mText->Render(&rs, DRAW_PLAIN, x + 15, text_top, nullptr);
}

// ---- the overlay ----

namespace {

const QEvent::Type cnOverlayMessageEvent = QEvent::Type(QEvent::registerEventType());

class cOverlayMessage : public QEvent {
public:
  explicit cOverlayMessage(uint32_t message) : QEvent(cnOverlayMessageEvent), mMessage(message) {}
  uint32_t Message() const { return mMessage; }

private:
  uint32_t mMessage;
};

// The hook's post call: from the library's reader thread, so only a posted event.
void post_from_hook(void* context, uint32_t message) {
  QCoreApplication::postEvent(static_cast<QObject*>(context), new cOverlayMessage(message));
}

bool gActive = false;
QWindow* gOverlay = nullptr;
bool gPanelOnLeft = false;

// The overlay window: a plain QWindow, which Qt never paints into (no backing store), so
// the picture pushed through the platform's layered-window call stays as it is.
class cOverlayWindow : public QWindow {
public:
  explicit cOverlayWindow(bool root_windows_only) : mRootOnly(root_windows_only) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    setTitle(QStringLiteral("Quellon Interactive Capture ..."));
  }
  ~cOverlayWindow() override {
    gOverlay = nullptr;
    gOverlayWindow = 0;
  }

  bool ended = false;

  void Place(const rRectI& monitor) {
    // One pixel less high than the monitor.
    setGeometry(monitor.x1, monitor.y1, monitor.x2 - monitor.x1, std::max(monitor.y2 - monitor.y1 - 1, 1));
  }

  void Start() {
    mTimer = startTimer(cnOverlayTickMs);
    show();
    gOverlayWindow = tXWindow(winId());
    Paint(true);
  }

  // One frame: the monitor under the pointer, the panel's corner, the target and its frame.
  // forced: the window's pixels are gone (shown, exposed) and must be pushed again.
  void Paint(bool forced) {
    int32_t px = 0, py = 0;
    if (!x11_pointer(px, py)) return;
    rRectI monitor{};
    if (monitor_rect_at(capture_monitors(), px, py, monitor) && !same_rect(monitor, gOverlayRect)) {
      gOverlayRect = monitor;
      Place(monitor);
      raise();
      mPainter.ClearHit();
      forced = true;
    }
    const int32_t width = gOverlayRect.x2 - gOverlayRect.x1, height = gOverlayRect.y2 - gOverlayRect.y1 - 1;
    if (mPainter.OnPanel(px - gOverlayRect.x1, py - gOverlayRect.y1)) {
      mPainter.panel_on_left = !mPainter.panel_on_left;
      gPanelOnLeft = mPainter.panel_on_left;
    }
    Target();
    rOverlayScene scene{.width = width,
                        .height = height,
                        .frame = {.y1 = gPickedRect.y1 - gOverlayRect.y1,
                                  .x1 = gPickedRect.x1 - gOverlayRect.x1,
                                  .x2 = gPickedRect.x2 - gOverlayRect.x1,
                                  .y2 = gPickedRect.y2 - gOverlayRect.y1},
                        .show_panel = gCaptureCommons == nullptr || gCaptureCommons->instr_im,
                        .heading = gOverlayHeading};
    // A tick that would show the same picture pushes nothing: a full-monitor picture on
    // every tick costs more than drawing it.
    const bool same_picture = mPushed && same_rect(scene.frame, mShown.frame) && scene.width == mShown.width &&
                              scene.height == mShown.height && scene.show_panel == mShown.show_panel &&
                              mPainter.panel_on_left == mShownOnLeft;
    if (same_picture && !forced) return;
    mPainter.ClearHit();
    cBitmap* picture = mPainter.Draw(scene);
    mPushed = picture != nullptr &&
              update_layered_window(tXWindow(winId()), picture, eLayeredInput::LAYERED_INPUT_NONE);
    mShown = scene;
    mShownOnLeft = mPainter.panel_on_left;
  }

protected:
  bool event(QEvent* event) override {
    if (event->type() == cnOverlayMessageEvent) {
      Message(static_cast<cOverlayMessage*>(event)->Message());
      return true;
    }
    if (event->type() == QEvent::Expose && isExposed() && !ended) Paint(true);
    return QWindow::event(event);
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == mTimer && !ended) Paint(false);
  }

private:
  void Message(uint32_t message) {
    switch (message) {
      case WM_CAPTURE_CONFIRM:
        if (!ended) gCaptureConfirmed = true;
        [[fallthrough]];
      case WM_CAPTURE_CANCEL:
        ended = true;
        break;
      case WM_CAPTURE_TOPMOST:
        if (!ended) raise();
        break;
      default:
        break;
    }
  }

  // The window under the pointer (its managed client with root windows only), never the
  // overlay; a rectangle that cannot be read keeps the last frame.
  void Target() {
    const tXWindow under = x11_window_under_pointer();
    if (under == 0 || under == tXWindow(winId())) return;
    bool inside = false;
    const tXWindow client = x11_managed_client(under, &inside);
    tXWindow target = under;
    if (client != 0 && (mRootOnly || !inside)) target = client;
    rRectI rect{};
    // A managed client shows with the frame its window manager draws (_NET_FRAME_EXTENTS,
    // with or without a compositing manager); any other window is framed as it lies.
    const bool found = target == client ? window_frame_rect(target, rect) : x11_window_rect(target, rect);
    if (found) gPickedRect = rect;
    gPickedWindow = target;
  }

  bool mRootOnly;
  int mTimer = 0;
  cOverlayPainter mPainter;
  // What was pushed last.
  bool mPushed = false;
  rOverlayScene mShown;
  bool mShownOnLeft = false;
};

// The library, its exports, the target registration and the grab, undone in reverse order
// by the destructor whatever way the routine leaves.
class cHookLibrary {
public:
  ~cHookLibrary() {
    if (mInstalled) mRemove();
    if (mTargetSet) mSetTarget(nullptr, nullptr);
    if (mHandle) dlclose(mHandle);
  }

  cHookLibrary() = default;
  cHookLibrary(const cHookLibrary&) = delete;
  cHookLibrary& operator=(const cHookLibrary&) = delete;

  bool Load(const std::string& file) {
    // Only by absolute path: a bare name would be looked for along the library path.
    if (file.empty() || file.front() != '/') return false;
    mHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return false;
    mProcedure = reinterpret_cast<tGlobalBorvath>(dlsym(mHandle, "GlobalBorvath"));
    mSetTarget = reinterpret_cast<tBorvathSetTarget>(dlsym(mHandle, "BorvathSetTarget"));
    mInstall = reinterpret_cast<tBorvathInstall>(dlsym(mHandle, "BorvathInstall"));
    mRemove = reinterpret_cast<tBorvathRemove>(dlsym(mHandle, "BorvathRemove"));
    return mProcedure && mSetTarget && mInstall && mRemove;
  }

  void SetTarget(QObject* overlay) {
    mSetTarget(post_from_hook, overlay);
    mTargetSet = true;
  }

  bool Install() {
    mInstalled = mInstall() == BORVATH_INSTALLED;
    return mInstalled;
  }

private:
  void* mHandle = nullptr;
  tGlobalBorvath mProcedure = nullptr;
  tBorvathSetTarget mSetTarget = nullptr;
  tBorvathInstall mInstall = nullptr;
  tBorvathRemove mRemove = nullptr;
  bool mTargetSet = false;
  bool mInstalled = false;
};

void run_overlay(QWidget* owner, bool root_windows_only) {
  // The overlay is declared before the hook, so the hook goes first on every way out: the
  // grab is released and no post can reach the overlay before it is destroyed.
  std::unique_ptr<cOverlayWindow> overlay;
  cHookLibrary hook;
  if (!hook.Load(hook_library_file())) return;
  int32_t px = 0, py = 0;
  rRectI monitor{};
  if (!x11_pointer(px, py) || !monitor_rect_at(capture_monitors(), px, py, monitor)) return;
  overlay = std::make_unique<cOverlayWindow>(root_windows_only);
  if (owner != nullptr && owner->windowHandle() != nullptr) overlay->setTransientParent(owner->windowHandle());
  gOverlayRect = monitor;
  gPickedRect = monitor;
  overlay->Place(monitor);
  hook.SetTarget(overlay.get());
  if (!hook.Install()) return;
  gOverlay = overlay.get();
  overlay->Start();
  QEventLoop loop;
  while (!overlay->ended) {
    loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (overlay->ended) break;
    cOverlayMessage topmost(WM_CAPTURE_TOPMOST);
    QCoreApplication::sendEvent(overlay.get(), &topmost);
  }
}

}  // namespace

std::string hook_library_file() {
  if (!gHookLibraryFile.empty()) return gHookLibraryFile;
  return app_folder() + ZEF_HOOK_LIBRARY_NAME;
}

void interactive_pick_window(QWidget* owner, bool root_windows_only) {
  if (gActive) return;
  gActive = true;
  gCaptureConfirmed = false;
  gPickedWindow = 0;
  gPanelOnLeft = false;
  try {
    run_overlay(owner, root_windows_only);
  } catch (...) {
    // Swallowed: the scope objects have released the grab and removed the overlay.
  }
  gActive = false;
}

bool overlay_active() { return gActive; }

bool capture_overlay_post(uint32_t message) {
  if (gOverlay == nullptr) return false;
  QCoreApplication::postEvent(gOverlay, new cOverlayMessage(message));
  return true;
}

bool overlay_panel_on_left() { return gPanelOnLeft; }
