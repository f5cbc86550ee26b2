/*
 * Looks up, moves and captures windows on the X server through one shared connection. A public
 * call holds a cX11Call, which locks the connection, opens it on first use and counts X errors;
 * since errors arrive late, results are trusted only after Failed() has waited for them. Window
 * questions climb or search the window tree for the client that carries WM_STATE, and changes go
 * to the window manager as messages whose effect is then polled. Captured pixels pass from the
 * server into an XImage and through copy_image into a bitmap; x11_update_layered goes the other
 * way.
 */
#include "platform/zef_platform_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/raster/zef_bitmaps.h"

namespace {

// ---- the connection and its error trap ----

struct rX11State {
  // Recursive because calls nest on one thread: cX11Backdrop::Show still holds its cX11Call when
  // it calls SetColor, which makes another.
  std::recursive_mutex lock;
  Display* display = nullptr;
  // Set at the first attempt, whether it worked or not: without a display then, the connection
  // stays null for the rest of the run.
  bool tried = false;
  // Only ever counts up; each cX11Call compares it with the count at its own start.
  int errors = 0;
  // The handler found in place, which still gets the errors of other connections in the process.
  XErrorHandler previous = nullptr;
  // Asking for an atom costs a round trip to the server, and its number doesn't change while the
  // connection lasts.
  std::map<std::string, Atom> atoms;
  // The shared-memory segment of grabs, kept between grabs and grown when too small.
  XShmSegmentInfo shm{};
  // 0 means that no segment is attached, and shm holds nothing.
  size_t shm_bytes = 0;
  // False once the extension is missing or the server has refused to attach; later grabs then go
  // straight to XGetImage.
  bool shm_usable = true;
};

rX11State& x11_state() {
  static rX11State state;
  return state;
}

// Xlib has one error handler for the whole process, so errors of other displays land here too and
// are passed on. It ignores the value returned.
int x11_on_error(Display* display, XErrorEvent* event) {
  rX11State& state = x11_state();
  if (display == state.display) {
    ++state.errors;
    return 0;
  }
  return state.previous ? state.previous(display, event) : 0;
}

// One use of the connection: holds the lock, and while it lives an X error on our
// connection is counted instead of ending the program. Failed() waits for the server's
// answers to everything sent so far.
class cX11Call {
public:
  // The lock is taken before the shared state is read, so two threads can't both open the
  // connection. Where no display can be opened, d stays null and the caller must return before
  // using anything else here.
  cX11Call() : mGuard(x11_state().lock) {
    rX11State& state = x11_state();
    if (!state.tried) {
      state.tried = true;
      if (std::getenv("DISPLAY")) state.display = XOpenDisplay(nullptr);
    }
    d = state.display;
    if (d) {
      mPrevious = XSetErrorHandler(x11_on_error);
      // A nested call finds x11_on_error already in place. Storing that as the previous handler
      // would make it call itself without end on an error from another display.
      if (mPrevious != x11_on_error) state.previous = mPrevious;
      mErrorsBefore = state.errors;
    }
  }
  ~cX11Call() {
    if (d) {
      // Errors still on their way must arrive while our handler is in place; the handler restored
      // next may be Xlib's own, which ends the program. The lock is released after this body, when
      // mGuard is destroyed.
      XSync(d, False);
      XSetErrorHandler(mPrevious);
    }
  }
  cX11Call(const cX11Call&) = delete;
  cX11Call& operator=(const cX11Call&) = delete;

  // Costs a round trip, and d must not be null. An error stays counted for the life of this
  // object: once true, the answer remains true, also for errors that a nested call caused.
  bool Failed() {
    XSync(d, False);
    return x11_state().errors != mErrorsBefore;
  }
  Window Root() const { return DefaultRootWindow(d); }
  Atom AtomOf(const char* name) {
    auto& atoms = x11_state().atoms;
    auto found = atoms.find(name);
    if (found != atoms.end()) return found->second;
    // False here means the atom is created when nobody has used the name yet.
    const Atom atom = XInternAtom(d, name, False);
    atoms.emplace(name, atom);
    return atom;
  }

  Display* d = nullptr;

private:
  std::lock_guard<std::recursive_mutex> mGuard;
  XErrorHandler mPrevious = nullptr;
  int mErrorsBefore = 0;
};

// Lets a unique_ptr give Xlib's memory back on every way out of a function.
struct rXFree {
  void operator()(void* data) const {
    if (data) XFree(data);
  }
};

// Items of a property in format 32 (Xlib hands them out as longs); false when the window
// has no such property of that type or an error met the request.
bool property_longs(cX11Call& x, Window window, const char* name, Atom type, std::vector<unsigned long>& items) {
  items.clear();
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 items; the rest of a longer property is left out. A true answer can still
  // come with an empty list, so callers test that before they take an element.
  const int status = XGetWindowProperty(x.d, window, x.AtomOf(name), 0, 1024, False, type, &actual, &format, &count,
                                        &after, &data);
  std::unique_ptr<unsigned char, rXFree> hold(data);
  if (status != Success || actual == None || format != 32 || !data) return false;
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  // count is a number of items, not of bytes: two window ids fill 16 bytes where a long has 8.
  items.assign(values, values + count);
  return true;
}

// A text property as its bytes; type receives its type.
bool property_bytes(cX11Call& x, Window window, const char* name, std::string& bytes, Atom& type) {
  bytes.clear();
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in units of 4 bytes, so up to 262144 bytes are read and a longer text is cut.
  // Any type is accepted, and the caller decides from type how to read the bytes.
  const int status = XGetWindowProperty(x.d, window, x.AtomOf(name), 0, 65536, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data);
  std::unique_ptr<unsigned char, rXFree> hold(data);
  if (status != Success || type == None || format != 8 || !data) return false;
  bytes.assign(reinterpret_cast<const char*>(data), count);
  return true;
}

// A window manager puts WM_STATE on the client windows it manages, not on the frames it builds
// around them. That tells an application's window from its frame and its inner parts.
bool has_wm_state(cX11Call& x, Window window) {
  std::vector<unsigned long> items;
  return property_longs(x, window, "WM_STATE", x.AtomOf("WM_STATE"), items) && !items.empty();
}

// The parent, or None at the root or for a window that is gone.
Window parent_of(cX11Call& x, Window window) {
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // The query fails for a window that has just been closed; the error is counted and the climb of
  // the caller ends at None.
  if (!XQueryTree(x.d, window, &root, &parent, &children, &count)) return None;
  if (children) XFree(children);
  return parent;
}

// The child of the root that holds the window (its top-level frame); None when gone.
Window top_level_of(cX11Call& x, Window window) {
  const Window root = x.Root();
  if (window == root) return None;
  // For a client in a frame the steps are client, frame, root, and the frame is returned. The
  // limit ends the climb even if windows are given new parents meanwhile; each step is a round
  // trip.
  for (int depth = 0; depth < 64; ++depth) {
    const Window parent = parent_of(x, window);
    if (parent == None) return None;
    if (parent == root) return window;
    window = parent;
  }
  return None;
}

// Depth-first search below a frame for the window that carries WM_STATE.
Window managed_below(cX11Call& x, Window window, int depth) {
  // The frame itself is depth 0 and each call tests the children, so windows up to nine levels
  // below the frame are found.
  if (depth > 8) return None;
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x.d, window, &root, &parent, &children, &count)) return None;
  std::unique_ptr<Window, rXFree> hold(children);
  // All children of this level are tested before any of them is entered, so a client near the
  // frame wins over one nested in a sibling.
  for (unsigned int i = 0; i < count; ++i) {
    if (has_wm_state(x, children[i])) return children[i];
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (const Window found = managed_below(x, children[i], depth + 1)) return found;
  }
  return None;
}

// The managed client holding or held by the window; None when there is none.
Window managed_of(cX11Call& x, Window window) {
  const Window root = x.Root();
  // Upwards first: a button or other inner window leads to the client around it, and a client
  // finds itself.
  for (Window w = window; w != None && w != root; w = parent_of(x, w)) {
    if (has_wm_state(x, w)) return w;
  }
  // Only a direct child of the root is searched downwards, as it may be a frame. A window deeper
  // inside a frame, but outside the client, gives None.
  if (window != root && parent_of(x, window) == root) return managed_below(x, window, 0);
  return None;
}

// The window's rectangle with its border, in root coordinates.
bool own_rect(cX11Call& x, Window window, rRectI& rect) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.d, window, &attributes)) return false;
  int left = 0, top = 0;
  Window child = None;
  // The window's point (0, 0) lies inside its border, so this gives the corner of the content and
  // the border is taken off afterwards.
  if (!XTranslateCoordinates(x.d, window, x.Root(), 0, 0, &left, &top, &child)) return false;
  // The window may vanish between the two requests.
  if (x.Failed()) return false;
  const int border = attributes.border_width;
  // Content at left 100, 200 wide, with a border of 2 gives x1 = 98 and x2 = 302. The right and
  // bottom edges are exclusive.
  rect = {.y1 = top - border, .x1 = left - border, .x2 = left + attributes.width + border,
          .y2 = top + attributes.height + border};
  return true;
}

// A window manager that follows the EWMH conventions names a window of its own in this root
// property. Without one, nobody would answer the messages sent below.
bool window_manager_runs(cX11Call& x) {
  std::vector<unsigned long> items;
  return property_longs(x, x.Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, items) && !items.empty() && items[0];
}

// The message goes to the root, where the window manager listens with these two masks; the window
// it is about travels inside the event. Nothing here tells whether it was obeyed, so callers poll
// for the effect.
void send_to_window_manager(cX11Call& x, Window window, const char* message, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x.AtomOf(message);
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(x.d, x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x.d);
}

// False covers a missing property as well: a window without any state is not above.
bool above_state(cX11Call& x, Window client) {
  std::vector<unsigned long> items;
  if (!property_longs(x, client, "_NET_WM_STATE", XA_ATOM, items)) return false;
  const Atom above = x.AtomOf("_NET_WM_STATE_ABOVE");
  return std::find(items.begin(), items.end(), above) != items.end();
}

Window active_window(cX11Call& x) {
  std::vector<unsigned long> items;
  if (!property_longs(x, x.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, items) || items.empty()) return None;
  return Window(items[0]);
}

// Polls until the condition holds or the time is up; the window manager answers requests
// by changing properties a little later.
template <class F>
bool wait_for(int32_t timeout_ms, F condition) {
  // The condition is tested at least once, even with a timeout of 0 or less. The caller's cX11Call
  // keeps its lock throughout, so X calls from other threads wait as long as this does.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// ---- pixels ----

// A px32BGRA bitmap, opaque black, or, when the caller fills every pixel itself, not
// cleared: a grab's pixels would otherwise be written twice.
cBitmap* new_bitmap(int32_t width, int32_t height, bool cleared = true) {
  // The caller owns the result; null means there was no memory. In the uncleared case the 1 by 1
  // bitmap only serves to call Clone and is released here, while Clone's bitmap goes out.
  auto bitmap = std::make_unique<cBitmap>(width, height, bmf_32BGRA);
  if (cleared) return bitmap->Allocate(width, height) ? bitmap.release() : nullptr;
  if (!bitmap->Allocate(1, 1)) return nullptr;
  return bitmap->Clone(width, height, bm_blank, 0, 0, 0, 0);
}

// The number of zero bits below the mask: 0xFF00 gives 8. An empty mask gives 0 instead of looping
// for ever.
int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Copies the image's pixels to (x, y) of the bitmap, opaque.
void copy_image(XImage* image, cBitmap* bitmap, int32_t x, int32_t y) {
  // True when each pixel already lies in memory as the bitmap wants it, so that rows can be copied
  // as whole words. Any other layout goes through XGetPixel, pixel by pixel, which is much slower.
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  const int red_shift = mask_shift(image->red_mask), green_shift = mask_shift(image->green_mask),
            blue_shift = mask_shift(image->blue_mask);
  // Stretches a channel of any width to 0..255. With 5 bits of red, mask 0xF800 and shift 11, top
  // is 31 and a level of 16 becomes 16 * 255 / 31 = 131. A channel without a mask counts as 0.
  const auto level = [](unsigned long value, unsigned long mask, int shift) -> uint32_t {
    const unsigned long top = mask >> shift;
    return top ? uint32_t(((value & mask) >> shift) * 255 / top) : 0;
  };
  for (int32_t row = 0; row < image->height; ++row) {
    // The bitmap must have room for the whole image at (x, y); nothing is clipped here.
    auto* out = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y + row)) + x;
    if (plain) {
      const auto* in = reinterpret_cast<const uint32_t*>(image->data + int64_t(row) * image->bytes_per_line);
      // The top byte of a pixel without alpha has no defined content, so it is set to opaque.
      for (int32_t i = 0; i < image->width; ++i) out[i] = in[i] | 0xFF000000u;
      continue;
    }
    for (int32_t i = 0; i < image->width; ++i) {
      const unsigned long pixel = XGetPixel(image, i, row);
      out[i] = 0xFF000000u | level(pixel, image->red_mask, red_shift) << 16 |
               level(pixel, image->green_mask, green_shift) << 8 | level(pixel, image->blue_mask, blue_shift);
    }
  }
}

// The server lets go first, and XSync waits until it has; then our side detaches. The segment was
// marked for removal when made, so it disappears with the last of the two.
void shm_release(cX11Call& x) {
  rX11State& state = x11_state();
  if (!state.shm_bytes) return;
  XShmDetach(x.d, &state.shm);
  XSync(x.d, False);
  shmdt(state.shm.shmaddr);
  state.shm = {};
  state.shm_bytes = 0;
}

// A segment of at least `bytes`, attached to the server; false when shared memory cannot
// be had (a remote server), and then never tried again.
bool shm_reserve(cX11Call& x, size_t bytes) {
  rX11State& state = x11_state();
  if (!state.shm_usable) return false;
  if (state.shm_bytes >= bytes) return true;
  // Only one segment is kept: the smaller one goes before the larger is made.
  shm_release(x);
  if (!XShmQueryExtension(x.d)) {
    state.shm_usable = false;
    return false;
  }
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  // A shortage here isn't final: shm_usable stays true and the next grab tries again.
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  // Removed at once: the segment lives until both sides have detached.
  shmctl(id, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return false;
  state.shm.shmid = id;
  state.shm.shmaddr = static_cast<char*>(address);
  state.shm.readOnly = False;
  // The server attaches after the segment was marked for removal, which Linux allows while our own
  // side still holds it. XShmAttach only sends the request, so a refusal shows in Failed().
  if (!XShmAttach(x.d, &state.shm) || x.Failed()) {
    shmdt(address);
    state.shm = {};
    state.shm_usable = false;
    return false;
  }
  state.shm_bytes = bytes;
  return true;
}

// The root's pixels of the rectangle (inside the root) into the bitmap at (x, y).
bool grab_into(cX11Call& x, const rRectI& area, cBitmap* bitmap, int32_t at_x, int32_t at_y) {
  const int width = area.x2 - area.x1, height = area.y2 - area.y1;
  Screen* screen = DefaultScreenOfDisplay(x.d);
  // Made without memory at first, because only the image knows its bytes_per_line and so the size
  // to reserve. It keeps a pointer to the shared segment record, which shm_reserve may therefore
  // fill in afterwards.
  XImage* image = XShmCreateImage(x.d, DefaultVisualOfScreen(screen), unsigned(DefaultDepthOfScreen(screen)),
                                  ZPixmap, nullptr, &x11_state().shm, unsigned(width), unsigned(height));
  if (image) {
    const size_t bytes = size_t(image->bytes_per_line) * size_t(height);
    bool done = false;
    if (shm_reserve(x, bytes)) {
      image->data = x11_state().shm.shmaddr;
      done = XShmGetImage(x.d, x.Root(), image, area.x1, area.y1, AllPlanes) && !x.Failed();
      if (done) copy_image(image, bitmap, at_x, at_y);
    }
    // The data is the shared segment's, not the image's to free.
    image->data = nullptr;
    XDestroyImage(image);
    if (done) return true;
  }
  // The plain way, with the pixels sent through the connection itself.
  XImage* plain = XGetImage(x.d, x.Root(), area.x1, area.y1, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!plain) return false;
  const bool failed = x.Failed();
  if (!failed) copy_image(plain, bitmap, at_x, at_y);
  XDestroyImage(plain);
  return !failed;
}

}  // namespace

tXWindow x11_root_window() {
  cX11Call x;
  return x.d ? tXWindow(x.Root()) : 0;
}

bool x11_available() {
  cX11Call x;
  return x.d != nullptr;
}

cBitmap* x11_grab_rect(const rRectI& rect) {
  // Counted in 64 bits because the difference of two far-apart 32-bit coordinates can overflow.
  const int64_t width = int64_t(rect.x2) - rect.x1, height = int64_t(rect.y2) - rect.y1;
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return nullptr;
  cX11Call x;
  if (!x.d) return nullptr;
  Screen* screen = DefaultScreenOfDisplay(x.d);
  // Only the part on the screen can be read, as the server refuses a request that reaches beyond
  // the root. A rectangle from x = -10 is read from 0 and placed at column 10; the ten columns
  // before it stay black.
  const rRectI inside{.y1 = std::max(rect.y1, 0), .x1 = std::max(rect.x1, 0),
                      .x2 = std::min(rect.x2, WidthOfScreen(screen)), .y2 = std::min(rect.y2, HeightOfScreen(screen))};
  const bool whole = inside.x1 == rect.x1 && inside.y1 == rect.y1 && inside.x2 == rect.x2 && inside.y2 == rect.y2;
  // Clearing is skipped only when the grab will cover every pixel.
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new_bitmap(int32_t(width), int32_t(height), !whole));
  if (!bitmap) return nullptr;
  // A rectangle wholly off the screen asks the server for nothing and yields a black bitmap.
  if (inside.x1 < inside.x2 && inside.y1 < inside.y2 &&
      !grab_into(x, inside, bitmap.get(), inside.x1 - rect.x1, inside.y1 - rect.y1))
    return nullptr;
  return bitmap.release();
}

namespace {

// RandR's monitors, the primary first.
std::vector<rRectI> randr_monitors(cX11Call& x) {
  std::vector<rRectI> monitors;
  int event_base = 0, error_base = 0, count = 0;
  if (!XRRQueryExtension(x.d, &event_base, &error_base)) return monitors;
  // True asks for active monitors only.
  XRRMonitorInfo* info = XRRGetMonitors(x.d, x.Root(), True, &count);
  for (int i = 0; i < count; ++i) {
    const rRectI area{.y1 = info[i].y, .x1 = info[i].x, .x2 = info[i].x + info[i].width,
                      .y2 = info[i].y + info[i].height};
    // The primary goes to the front; the others keep RandR's order behind it.
    monitors.insert(info[i].primary ? monitors.begin() : monitors.end(), area);
  }
  if (info) XRRFreeMonitors(info);
  return monitors;
}

// Xinerama's heads in its order; none while Xinerama is off.
std::vector<rRectI> xinerama_heads(cX11Call& x) {
  std::vector<rRectI> heads;
  int event_base = 0, error_base = 0, count = 0;
  if (!XineramaQueryExtension(x.d, &event_base, &error_base) || !XineramaIsActive(x.d)) return heads;
  XineramaScreenInfo* info = XineramaQueryScreens(x.d, &count);
  for (int i = 0; i < count; ++i)
    heads.push_back({.y1 = info[i].y_org, .x1 = info[i].x_org, .x2 = info[i].x_org + info[i].width,
                     .y2 = info[i].y_org + info[i].height});
  if (info) XFree(info);
  return heads;
}

}  // namespace

// Works on the two lists alone, without a connection. Xinerama is preferred only when it names
// more heads: with two against RandR's one its list is used, and with equal counts RandR's is.
std::vector<rRectI> monitors_of(const std::vector<rRectI>& randr, const std::vector<rRectI>& xinerama) {
  if (xinerama.size() <= randr.size()) return randr;
  // Nested and remote servers, and older drivers, tell of their heads through Xinerama
  // alone: RandR then lists one monitor, or none. RandR's primary leads when it is a head.
  std::vector<rRectI> heads = xinerama;
  if (!randr.empty()) {
    const rRectI& primary = randr.front();
    const auto same = [&](const rRectI& r) {
      return r.x1 == primary.x1 && r.y1 == primary.y1 && r.x2 == primary.x2 && r.y2 == primary.y2;
    };
    const auto found = std::find_if(heads.begin(), heads.end(), same);
    // Moves the primary to the front and leaves the others in order: A, B, C with primary C
    // becomes C, A, B.
    if (found != heads.end()) std::rotate(heads.begin(), found, found + 1);
  }
  return heads;
}

bool x11_monitors(std::vector<rRectI>& monitors) {
  monitors.clear();
  cX11Call x;
  if (!x.d) return false;
  monitors = monitors_of(randr_monitors(x), xinerama_heads(x));
  // With neither extension the whole screen counts as one monitor, so a true answer never comes
  // with an empty list.
  if (monitors.empty()) {
    Screen* screen = DefaultScreenOfDisplay(x.d);
    monitors.push_back({.y1 = 0, .x1 = 0, .x2 = WidthOfScreen(screen), .y2 = HeightOfScreen(screen)});
  }
  return true;
}

bool x11_pointer(int32_t& px, int32_t& py) {
  cX11Call x;
  if (!x.d) return false;
  Window root = None, child = None;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  // False when the pointer is on another screen; px and py are then left as they were.
  if (!XQueryPointer(x.d, x.Root(), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask)) return false;
  px = root_x;
  py = root_y;
  return true;
}

tXWindow x11_window_under_pointer() {
  cX11Call x;
  if (!x.d) return 0;
  Window window = x.Root();
  // Each query names the child under the pointer, so this walks down to the innermost window. Over
  // bare desktop the root itself is the answer.
  for (int depth = 0; depth < 64; ++depth) {
    Window root = None, child = None;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x.d, window, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask) || child == None) break;
    window = child;
  }
  return x.Failed() ? 0 : tXWindow(window);
}

tXWindow x11_foreground_window() {
  cX11Call x;
  if (!x.d) return 0;
  const Window active = active_window(x);
  return x.Failed() ? 0 : tXWindow(active);
}

tXWindow x11_window_root(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return 0;
  XWindowAttributes attributes{};
  // Tells a window that is gone, which gives 0, from a living one without a managed client, which
  // is returned as it is below.
  if (!XGetWindowAttributes(x.d, window, &attributes) || x.Failed()) return 0;
  const Window managed = managed_of(x, window);
  if (x.Failed()) return 0;
  return managed ? tXWindow(managed) : window;
}

// inside tells how the client was found: true when the window is the client or lies in it, false
// when it belongs to the frame around it. Unlike managed_of, it searches from the top-level
// window, so a part deep in a frame, such as a window for a title button, finds its client too.
tXWindow x11_managed_client(tXWindow window, bool* inside) {
  if (inside) *inside = false;
  cX11Call x;
  if (!x.d || !window || Window(window) == x.Root()) return 0;
  const Window root = x.Root();
  for (Window w = window; w != None && w != root; w = parent_of(x, w)) {
    if (has_wm_state(x, w)) {
      if (inside) *inside = true;
      return x.Failed() ? 0 : tXWindow(w);
    }
  }
  const Window top = top_level_of(x, window);
  const Window client = top == None ? None : managed_below(x, top, 0);
  return x.Failed() ? 0 : tXWindow(client);
}

bool x11_window_rect(tXWindow window, rRectI& rect) {
  cX11Call x;
  if (!x.d || !window) return false;
  Window target = window;
  // A client or a direct child of the root is measured by its outermost frame; an inner window,
  // such as a control, by itself.
  if (has_wm_state(x, window) || parent_of(x, window) == x.Root()) target = top_level_of(x, window);
  if (target == None || x.Failed()) return false;
  return own_rect(x, target, rect);
}

bool x11_client_rect(tXWindow window, rRectI& rect) {
  cX11Call x;
  if (!x.d || !window) return false;
  if (Window(window) == x.Root()) {
    Screen* screen = DefaultScreenOfDisplay(x.d);
    rect = {.y1 = 0, .x1 = 0, .x2 = WidthOfScreen(screen), .y2 = HeightOfScreen(screen)};
    return true;
  }
  const Window client = managed_of(x, window);
  if (x.Failed() || !own_rect(x, client ? client : Window(window), rect)) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.d, client ? client : Window(window), &attributes)) return false;
  const int border = attributes.border_width;
  // own_rect includes the border, so it is taken off again: 98 to 302 with a border of 2 gives 100
  // to 300.
  rect = {.y1 = rect.y1 + border, .x1 = rect.x1 + border, .x2 = rect.x2 - border, .y2 = rect.y2 - border};
  return true;
}

bool x11_frame_bounds(tXWindow window, rRectI& rect) {
  cX11Call x;
  if (!x.d || !window) return false;
  const Window client = managed_of(x, window);
  if (x.Failed()) return false;
  // Menus and other windows that no manager handles have no frame: their own rectangle is the
  // answer.
  if (client == None) return own_rect(x, window, rect);
  rRectI area{};
  if (!own_rect(x, client, area)) return false;
  std::vector<unsigned long> extents;
  // Left, right, top, bottom.
  if (property_longs(x, client, "_NET_FRAME_EXTENTS", XA_CARDINAL, extents) && extents.size() >= 4) {
    // These are the widths of the frame the window manager adds outside the client, so the
    // rectangle grows.
    area.x1 -= int32_t(extents[0]);
    area.x2 += int32_t(extents[1]);
    area.y1 -= int32_t(extents[2]);
    area.y2 += int32_t(extents[3]);
  }
  // Here the client draws its own shadow inside its window, so the rectangle shrinks to the part
  // seen as the window: 100 to 500 with 26 on both sides becomes 126 to 474.
  if (property_longs(x, client, "_GTK_FRAME_EXTENTS", XA_CARDINAL, extents) && extents.size() >= 4) {
    area.x1 += int32_t(extents[0]);
    area.x2 -= int32_t(extents[1]);
    area.y1 += int32_t(extents[2]);
    area.y2 -= int32_t(extents[3]);
  }
  // Extents larger than the window would turn the rectangle inside out; rect is then left
  // untouched.
  if (x.Failed() || area.x1 >= area.x2 || area.y1 >= area.y2) return false;
  rect = area;
  return true;
}

// Reads the extents from the very window given, without looking for its client. If they aren't
// there yet, the window manager is asked to set them, which it can do before the window is first
// mapped, and the same read is polled until timeout_ms is over.
bool x11_frame_extents(tXWindow window, rFrameExtents& extents, int32_t timeout_ms) {
  cX11Call x;
  if (!x.d || !window) return false;
  std::vector<unsigned long> items;
  auto read = [&] {
    if (!property_longs(x, Window(window), "_NET_FRAME_EXTENTS", XA_CARDINAL, items) || items.size() < 4) return false;
    extents = {int32_t(items[0]), int32_t(items[1]), int32_t(items[2]), int32_t(items[3])};
    return true;
  };
  if (read()) return true;
  // With no window manager the wait could only run out.
  if (!window_manager_runs(x)) return false;
  send_to_window_manager(x, Window(window), "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
  return wait_for(timeout_ms, read) && !x.Failed();
}

std::string x11_window_title(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return {};
  const Window client = managed_of(x, window);
  const Window named = client ? client : window;
  std::string bytes;
  Atom type = None;
  // The newer property counts only when it really is marked as UTF-8; otherwise the older WM_NAME
  // decides.
  if (property_bytes(x, named, "_NET_WM_NAME", bytes, type) && type == x.AtomOf("UTF8_STRING")) return bytes;
  if (!property_bytes(x, named, "WM_NAME", bytes, type)) return {};
  // Text of any other type is handed out byte for byte.
  if (type != XA_STRING) return bytes;
  // STRING is Latin-1.
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += char(c);
    } else {
      // A Latin-1 character from 0x80 up takes two bytes in UTF-8: 0xE9 becomes 0xC3 (0xC0 with
      // the top two bits, 3) and 0xA9 (0x80 with the low six, 0x29).
      text += char(0xC0 | (c >> 6));
      text += char(0x80 | (c & 0x3F));
    }
  }
  return text;
}

bool x11_window_viewable(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return false;
  XWindowAttributes attributes{};
  // Viewable means that the window and all its ancestors are mapped; it may still be covered by
  // others.
  return XGetWindowAttributes(x.d, window, &attributes) && !x.Failed() && attributes.map_state == IsViewable;
}

bool x11_window_minimized(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return false;
  const Window client = managed_of(x, window);
  std::vector<unsigned long> items;
  // The first item of WM_STATE is the state itself. A window without a managed client is never
  // reported as minimized.
  return client && property_longs(x, client, "WM_STATE", x.AtomOf("WM_STATE"), items) && !items.empty() &&
         items[0] == IconicState;
}

bool x11_window_above(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return false;
  const Window client = managed_of(x, window);
  return client && above_state(x, client) && !x.Failed();
}

bool x11_set_window_above(tXWindow window, bool above) {
  cX11Call x;
  if (!x.d || !window) return false;
  const Window client = managed_of(x, window);
  if (x.Failed()) return false;
  // Without a manager there is no lasting "above" state: raising the window once is all that can
  // be done, and clearing it needs no request.
  if (client == None || !window_manager_runs(x)) {
    if (above) XRaiseWindow(x.d, window);
    return !x.Failed();
  }
  // 1 adds the state and 0 removes it; the third value is an unused second state, and 2 says the
  // request comes from a tool acting for the user.
  send_to_window_manager(x, client, "_NET_WM_STATE", {above ? 1 : 0, long(x.AtomOf("_NET_WM_STATE_ABOVE")), 0, 2, 0});
  if (above) XRaiseWindow(x.d, client);
  if (x.Failed()) return false;
  // True only once the window manager has changed the property, for which it gets a second.
  return wait_for(1000, [&] { return above_state(x, client) == above; });
}

bool x11_activate_window(tXWindow window, int32_t timeout_ms) {
  cX11Call x;
  if (!x.d || !window) return false;
  const Window client = managed_of(x, window);
  if (x.Failed()) return false;
  if (client != None && window_manager_runs(x)) {
    // Nothing is sent for a window that is active already, so there is no wait either.
    if (active_window(x) == client) return true;
    send_to_window_manager(x, client, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0, 0, 0});
    return wait_for(timeout_ms, [&] { return active_window(x) == client; });
  }
  // With no manager to ask, the window is mapped, raised and given the focus directly. The server
  // refuses the focus to a window that isn't viewable, which Failed() catches; the focus is then
  // read back to be sure.
  XMapRaised(x.d, window);
  XSetInputFocus(x.d, window, RevertToParent, CurrentTime);
  if (x.Failed()) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x.d, &focus, &revert);
  return focus == window;
}

tXWindow x11_input_focus() {
  cX11Call x;
  if (!x.d) return 0;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x.d, &focus, &revert);
  // PointerRoot is a mode, in which the focus follows the pointer, and not a window. Focus on the
  // root counts as no focus too.
  if (x.Failed() || focus == PointerRoot || focus == x.Root()) return 0;
  return tXWindow(focus);
}

// Only tells the window that it has the focus: the server's real input focus stays where it is.
// The event reaches clients that selected focus changes on this window.
bool x11_send_focus_in(tXWindow window) {
  cX11Call x;
  if (!x.d || !window) return false;
  XEvent event{};
  event.xfocus.type = FocusIn;
  event.xfocus.display = x.d;
  event.xfocus.window = window;
  event.xfocus.mode = NotifyNormal;
  event.xfocus.detail = NotifyNonlinear;
  XSendEvent(x.d, window, False, FocusChangeMask, &event);
  return !x.Failed();
}

bool x11_compositing() {
  cX11Call x;
  if (!x.d) return false;
  // A compositing manager holds one selection for each screen it serves, so screen 0 is asked for
  // as _NET_WM_CM_S0. No owner means no compositing.
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.d));
  return XGetSelectionOwner(x.d, x.AtomOf(name.c_str())) != None;
}

bool x11_window_pixmap(tXWindow window, rX11WindowPixmap& pixmap) {
  pixmap = {};
  cX11Call x;
  if (!x.d || !window) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.d));
  int event_base = 0, error_base = 0;
  // A window has a pixmap of its own only while its drawing is redirected, which is the
  // compositing manager's work.
  if (XGetSelectionOwner(x.d, x.AtomOf(name.c_str())) == None ||
      !XCompositeQueryExtension(x.d, &event_base, &error_base))
    return false;
  const Window client = managed_of(x, window);
  // The top-level frame is the window that is redirected, so the pixmap shows the client with its
  // decorations.
  const Window frame = top_level_of(x, client ? client : window);
  XWindowAttributes attributes{};
  if (frame == None || !XGetWindowAttributes(x.d, frame, &attributes) || x.Failed() ||
      attributes.map_state != IsViewable)
    return false;
  // The server keeps this pixmap even if the window is later resized or closed, so the caller must
  // give it back with x11_window_pixmap_free.
  const Pixmap named = XCompositeNameWindowPixmap(x.d, frame);
  if (x.Failed()) return false;
  pixmap = {.pixmap = uint32_t(named), .frame = tXWindow(frame),
            .width = attributes.width + 2 * attributes.border_width,
            .height = attributes.height + 2 * attributes.border_width};
  return true;
}

void x11_window_pixmap_free(rX11WindowPixmap& pixmap) {
  if (pixmap.pixmap) {
    cX11Call x;
    if (x.d) XFreePixmap(x.d, pixmap.pixmap);
  }
  // Cleared so that a second call does nothing.
  pixmap = {};
}

// Lets the server lay the window's pixels over a solid colour, so translucent parts blend with it
// and the result is opaque. Parts of the requested area outside the pixmap show the bare colour.
// The caller owns the bitmap.
cBitmap* x11_compose_pixmap(const rX11WindowPixmap& pixmap, int32_t source_x, int32_t source_y, int32_t width,
                            int32_t height, uint32_t color) {
  if (!pixmap.pixmap || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return nullptr;
  cX11Call x;
  if (!x.d) return nullptr;
  XWindowAttributes attributes{};
  // The pixmap carries no visual, so its pixel format is taken from the frame, which must still
  // exist.
  if (!XGetWindowAttributes(x.d, pixmap.frame, &attributes) || x.Failed()) return nullptr;
  XRenderPictFormat* source_format = XRenderFindVisualFormat(x.d, attributes.visual);
  XRenderPictFormat* target_format = XRenderFindStandardFormat(x.d, PictStandardARGB32);
  if (!source_format || !target_format) return nullptr;
  const Pixmap target = XCreatePixmap(x.d, x.Root(), unsigned(width), unsigned(height), 32);
  const Picture source = XRenderCreatePicture(x.d, pixmap.pixmap, source_format, 0, nullptr);
  const Picture picture = XRenderCreatePicture(x.d, target, target_format, 0, nullptr);
  // XRender's channels have 16 bits. Times 257 repeats the byte, so 0x80 becomes 0x8080 and 0xFF
  // the full 0xFFFF.
  const auto channel = [color](int shift) { return uint16_t(((color >> shift) & 0xFF) * 257); };
  const XRenderColor fill{channel(16), channel(8), channel(0), 0xFFFF};
  XRenderFillRectangle(x.d, PictOpSrc, picture, &fill, 0, 0, unsigned(width), unsigned(height));
  XRenderComposite(x.d, PictOpOver, source, None, picture, source_x, source_y, 0, 0, 0, 0, unsigned(width),
                   unsigned(height));
  XImage* image = x.Failed() ? nullptr
                             : XGetImage(x.d, target, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  cBitmap* bitmap = nullptr;
  if (image && !x.Failed()) {
    // An image of a pixmap names no visual, so Xlib leaves its masks empty: the pixmap is
    // ARGB32's a8r8g8b8.
    image->red_mask = 0xFF0000;
    image->green_mask = 0xFF00;
    image->blue_mask = 0xFF;
    bitmap = new_bitmap(width, height);
    if (bitmap) copy_image(image, bitmap, 0, 0);
  }
  if (image) XDestroyImage(image);
  // Runs after a failure as well: freeing something the server never made only adds a counted
  // error.
  XRenderFreePicture(x.d, picture);
  XRenderFreePicture(x.d, source);
  XFreePixmap(x.d, target);
  return bitmap;
}

// ---- windows of our own ----

cX11Backdrop::~cX11Backdrop() {
  if (!mWindow) return;
  cX11Call x;
  if (x.d) XDestroyWindow(x.d, mWindow);
}

// The first call creates the window and waits for it to appear; later calls only move, raise and
// recolour it.
bool cX11Backdrop::Show(const rRectI& rect, uint32_t color) {
  const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
  if (width <= 0 || height <= 0) return false;
  cX11Call x;
  if (!x.d) return false;
  if (!mWindow) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(x.d, DefaultScreen(x.d));
    // Asked for at creation, so the MapNotify awaited below can't be missed.
    attributes.event_mask = StructureNotifyMask;
    const ::Window window = XCreateWindow(x.d, x.Root(), rect.x1, rect.y1, unsigned(width), unsigned(height), 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                        &attributes);
    // mWindow is set only after this test, so a failed creation is tried afresh by the next Show.
    if (x.Failed()) return false;
    mWindow = tXWindow(window);
    // Where we say and as large as we say, without a frame, above the others and outside
    // the task bar, from the first map on.
    XSizeHints hints{};
    // Equal smallest and largest sizes keep the window manager from offering or choosing another
    // size.
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = rect.x1;
    hints.y = rect.y1;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(x.d, window, &hints);
    const long motif[5] = {2, 0, 0, 0, 0};  // decorations flag, no decorations
    const Atom motif_atom = x.AtomOf("_MOTIF_WM_HINTS");
    XChangeProperty(x.d, window, motif_atom, motif_atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Written as a property before the window is mapped, when the manager reads it; on a mapped
    // window the change has to be asked for by message, as x11_set_window_above does.
    const Atom states[2] = {x.AtomOf("_NET_WM_STATE_ABOVE"), x.AtomOf("_NET_WM_STATE_SKIP_TASKBAR")};
    XChangeProperty(x.d, window, x.AtomOf("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    XStoreName(x.d, window, "Capture");
    XMapRaised(x.d, window);
    XFlush(x.d);
    // Only gives the window time to appear: after a second Show goes on regardless.
    wait_for(1000, [&] {
      XEvent event;
      return XCheckTypedWindowEvent(x.d, window, MapNotify, &event) == True;
    });
  }
  // The window manager may have placed it elsewhere when it framed it.
  XMoveResizeWindow(x.d, mWindow, rect.x1, rect.y1, unsigned(width), unsigned(height));
  XRaiseWindow(x.d, mWindow);
  if (x.Failed()) return false;
  return SetColor(color);
}

bool cX11Backdrop::SetColor(uint32_t color) {
  if (!mWindow) return false;
  cX11Call x;
  if (!x.d) return false;
  const int screen = DefaultScreen(x.d);
  // Black and white come from the server; any other colour is used as the pixel value itself,
  // which fits a visual of 8 bits each for red, green and blue in that order.
  const unsigned long pixel = (color & 0xFFFFFF) == 0xFFFFFF ? WhitePixel(x.d, screen)
                              : (color & 0xFFFFFF) == 0      ? BlackPixel(x.d, screen)
                                                             : (color & 0xFFFFFF);
  XSetWindowBackground(x.d, mWindow, pixel);
  // A new background isn't painted by itself; clearing the window makes it visible.
  XClearWindow(x.d, mWindow);
  return !x.Failed();
}

// Puts the image into the window in three steps: build the pixels and the list of visible
// rectangles, set the input and bounding shapes from that list, then send the pixels. The image
// stays the caller's.
bool x11_update_layered(tXWindow window, cBitmap* image, eLayeredInput input) {
  if (!window || !image || !image->Is32Bit() || !image->Order()) return false;
  cX11Call x;
  if (!x.d) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.d, window, &attributes) || x.Failed()) return false;
  // Only the area that window and image share is drawn.
  const int width = std::min(attributes.width, image->Width()), height = std::min(attributes.height, image->Height());
  if (width <= 0 || height <= 0) return false;
  // Gives the place of each channel within a pixel's four bytes, in the order red, green, blue,
  // alpha.
  const uint8_t* order = image->Order();
  const bool with_alpha = attributes.depth == 32;
  // From malloc because XDestroyImage later releases it with free; only where no image was made is
  // it freed here.
  auto* data = static_cast<char*>(std::malloc(size_t(width) * size_t(height) * 4));
  if (!data) return false;
  XImage* picture = XCreateImage(x.d, attributes.visual, unsigned(attributes.depth), ZPixmap, 0, data,
                                 unsigned(width), unsigned(height), 32, 0);
  if (!picture) {
    std::free(data);
    return false;
  }
  // The visible part as bands of rows: each row's runs of alpha above 0, and a row whose
  // runs equal the row above it makes the band one taller (a frame or a panel is a few
  // bands, not a rectangle per row and run).
  const bool plain = picture->bits_per_pixel == 32 && picture->byte_order == LSBFirst &&
                     picture->red_mask == 0xFF0000 && picture->green_mask == 0xFF00 && picture->blue_mask == 0xFF;
  std::vector<XRectangle> shape;
  // Runs are pairs of left edge and length. band holds the runs of the row above, and band_first
  // is where its rectangles start in shape.
  std::vector<std::pair<int32_t, int32_t>> runs, band;
  size_t band_first = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = image->ScanLine(y);
    auto* out = reinterpret_cast<uint32_t*>(picture->data + int64_t(y) * picture->bytes_per_line);
    runs.clear();
    int32_t run = -1;
    // Goes one step past the last pixel, where alpha counts as 0, so that a run reaching the right
    // edge is closed too. Alphas 0, 255, 255, 0 give one run, (1, 2).
    for (int32_t i = 0; i <= width; ++i) {
      const uint8_t* pixel = row + int64_t(i) * 4;
      const uint8_t alpha = i < width ? pixel[order[3]] : 0;
      if (i < width) {
        // Colours are passed on as the image stores them; nothing is multiplied by alpha here. A
        // window without alpha gets a full top byte.
        const uint32_t a = with_alpha ? alpha : 0xFF;
        const uint32_t value =
            a << 24 | uint32_t(pixel[order[0]]) << 16 | uint32_t(pixel[order[1]]) << 8 | pixel[order[2]];
        if (plain) {
          out[i] = value;
        } else {
          XPutPixel(picture, i, y, value);
        }
      }
      if (alpha > 0 && run < 0) run = i;
      if (alpha == 0 && run >= 0) {
        runs.emplace_back(run, i - run);
        run = -1;
      }
    }
    // Equal runs that aren't empty mean the row above left rectangles, so shape[band_first] exists
    // when it is read.
    if (!runs.empty() && runs == band && shape[band_first].y + shape[band_first].height == y) {
      // Every rectangle of the band grows together: three equal rows with runs (0, 10) and (90,
      // 10) end as two rectangles of height 3.
      for (size_t k = band_first; k < shape.size(); ++k) ++shape[k].height;
      continue;
    }
    band = runs;
    band_first = shape.size();
    for (const auto& [left, length] : runs)
      shape.push_back({short(left), short(y), static_cast<unsigned short>(length), 1});
  }
  // Transparent pixels let the pointer through in any case; without a compositing manager
  // nothing would show them as transparent, so they leave the window's shape too.
  const int count = int(shape.size());
  if (input == eLayeredInput::LAYERED_INPUT_NONE) {
    // An empty input shape takes no pointer events at all: clicks go to whatever lies below.
    XShapeCombineRectangles(x.d, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
  } else {
    // YXBanded promises the server rectangles sorted by row, then by left edge, with equal top and
    // height within a band. The loop above builds them in just that order.
    XShapeCombineRectangles(x.d, window, ShapeInput, 0, 0, shape.data(), count, ShapeSet, YXBanded);
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.d));
  if (!with_alpha || XGetSelectionOwner(x.d, x.AtomOf(name.c_str())) == None) {
    XShapeCombineRectangles(x.d, window, ShapeBounding, 0, 0, shape.data(), count, ShapeSet, YXBanded);
  } else {
    // With alpha and a compositing manager the window gets its full rectangle back, undoing a
    // shape that an earlier call may have set.
    XShapeCombineMask(x.d, window, ShapeBounding, 0, 0, None, ShapeSet);
  }
  // The pixels after the shape: parts that a new shape uncovers are cleared to the
  // window's background when they appear, which would wipe pixels put before.
  GC gc = XCreateGC(x.d, window, 0, nullptr);
  XPutImage(x.d, window, gc, picture, 0, 0, 0, 0, unsigned(width), unsigned(height));
  XFreeGC(x.d, gc);
  // Also frees data, which the image has owned since it was created.
  XDestroyImage(picture);
  return !x.Failed();
}
