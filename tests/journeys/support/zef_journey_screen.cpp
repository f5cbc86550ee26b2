// GoogleTest before Xlib, whose macros meet its names.
#include <gtest/gtest.h>

#include "tests/journeys/support/zef_journey_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <memory>

#include "tests/journeys/support/zef_journey_wait.h"

namespace zef_journey {

namespace {

// X errors of a window that went away between two requests make the request fail, never
// the test program.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The lambda runs once and its result is kept, so a failed open stays null for the rest of the
// process. Xlib's error handler is per process, not per connection, so this one also covers other
// connections the tests open.
Display* display() {
  static Display* const connection = [] {
    Display* opened = XOpenDisplay(nullptr);
    if (opened) XSetErrorHandler(ignore_x_error);
    return opened;
  }();
  return connection;
}

Window root() { return DefaultRootWindow(display()); }

Atom atom(const char* name) { return XInternAtom(display(), name, False); }

// A property's items of the given format (32: longs, 8: bytes); empty when absent.
template <class T>
std::vector<T> property(Window window, const char* name, Atom type) {
  // T must match the property's format: Xlib hands format 32 items over as longs, 8 bytes each on
  // 64-bit Linux, and count is in items, not bytes.
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<T> items;
  // The length is in 32-bit units, so at most 256 KiB are read. A property of another type than
  // the one asked for succeeds with a count of 0 and so comes out empty.
  if (XGetWindowProperty(display(), window, atom(name), 0, 1 << 16, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    const T* values = reinterpret_cast<const T*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// Direct children only, in stacking order from the bottom up; empty when the window is gone.
std::vector<Window> children(Window window) {
  Window root_window = None, parent = None, *list = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display(), window, &root_window, &parent, &list, &count) && list) found.assign(list, list + count);
  if (list) XFree(list);
  return found;
}

// Tests existence only, so an unmapped window counts as live.
bool live(Window window) {
  XWindowAttributes attributes{};
  return window && XGetWindowAttributes(display(), window, &attributes);
}

bool selection_owned(const char* selection) { return XGetSelectionOwner(display(), atom(selection)) != None; }

// Depth first: each child is tested before its own subtree. A child of the right class that is not
// viewable is passed over, but its descendants are still searched.
tJourneyWindow descendant_of_class(Window window, std::string_view wm_class) {
  for (Window child : children(window)) {
    if (window_class(child) == wm_class && window_viewable(child)) return child;
    if (const tJourneyWindow found = descendant_of_class(child, wm_class)) return found;
  }
  return 0;
}

}  // namespace

bool journey_display_check() {
  if (display()) return true;
  // ADD_FAILURE does not stop the test, so the caller has to act on the false result.
  ADD_FAILURE() << "the journeys run on an X display (DISPLAY is \"" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                << "\"): start them under xvfb-run";
  return false;
}

std::vector<tJourneyWindow> client_windows() {
  if (!display()) return {};
  XSync(display(), False);
  const std::vector<unsigned long> list = property<unsigned long>(root(), "_NET_CLIENT_LIST", XA_WINDOW);
  return {list.begin(), list.end()};
}

std::string window_class(tJourneyWindow window) {
  XClassHint hint{};
  std::string name;
  // Xlib allocates the two strings separately, so each is freed by itself after the class is
  // copied. A window without the property, or one that is gone, gives an empty name.
  if (XGetClassHint(display(), window, &hint)) {
    if (hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return name;
}

std::string window_title(tJourneyWindow window) {
  // An empty _NET_WM_NAME counts as absent, so WM_NAME is read then too, and only if its type is
  // STRING.
  const std::vector<char> wide = property<char>(window, "_NET_WM_NAME", atom("UTF8_STRING"));
  if (!wide.empty()) return {wide.begin(), wide.end()};
  const std::vector<char> plain = property<char>(window, "WM_NAME", XA_STRING);
  return {plain.begin(), plain.end()};
}

int32_t window_pid(tJourneyWindow window) {
  const std::vector<unsigned long> pid = property<unsigned long>(window, "_NET_WM_PID", XA_CARDINAL);
  return pid.empty() ? 0 : int32_t(pid[0]);
}

std::string window_type(tJourneyWindow window) {
  const std::vector<unsigned long> types = property<unsigned long>(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  if (types.empty()) return {};
  char* name = XGetAtomName(display(), types[0]);
  std::string type = name ? name : "";
  if (name) XFree(name);
  constexpr std::string_view prefix = "_NET_WM_WINDOW_TYPE_";
  // "_NET_WM_WINDOW_TYPE_DIALOG" becomes "DIALOG"; an atom without the prefix is returned whole.
  return type.compare(0, prefix.size(), prefix) == 0 ? type.substr(prefix.size()) : type;
}

tJourneyWindow find_window(std::string_view wm_class, std::string_view title) {
  for (tJourneyWindow window : client_windows())
    if (window_class(window) == wm_class && window_title(window).find(title) != std::string::npos) return window;
  return 0;
}

// X calls a window viewable only when its ancestors are mapped as well, so a client inside an
// unmapped frame gives false.
bool window_viewable(tJourneyWindow window) {
  XWindowAttributes attributes{};
  return window && XGetWindowAttributes(display(), window, &attributes) && attributes.map_state == IsViewable;
}

rJourneyRect window_client(tJourneyWindow window) {
  XWindowAttributes attributes{};
  if (!window || !XGetWindowAttributes(display(), window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = None;
  // The position in the attributes is relative to the parent, which is the frame under a
  // reparenting window manager, so the client's own origin is translated to the root instead.
  XTranslateCoordinates(display(), window, root(), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

rJourneyRect window_frame(tJourneyWindow window) {
  rJourneyRect client = window_client(window);
  const std::vector<unsigned long> extents = property<unsigned long>(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (client.Empty() || extents.size() != 4) return client;
  // The property's order is left, right, top, bottom. A client {105, 125, 300, 200} with extents
  // 5, 5, 25, 5 has the frame {100, 100, 310, 230}. Without exactly four values the client
  // rectangle stands for the frame.
  const auto left = int32_t(extents[0]), right = int32_t(extents[1]), top = int32_t(extents[2]),
             bottom = int32_t(extents[3]);
  return {client.x - left, client.y - top, client.width + left + right, client.height + top + bottom};
}

tJourneyWindow active_window() {
  const std::vector<unsigned long> active = property<unsigned long>(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active[0];
}

tJourneyWindow input_focus() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display(), &focus, &revert);
  return focus == PointerRoot || focus == root() ? 0 : focus;
}

void activate_window(tJourneyWindow window) {
  // The message names the target window but goes to the root, with the substructure masks a window
  // manager listens on. XSync only makes sure the server has the event; the manager acts later, so
  // a caller that needs the result polls active_window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the user asked
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display(), root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display(), False);
}

void move_resize_window(tJourneyWindow window, rJourneyRect client) {
  if (!display()) return;
  // Width and height must be positive: X refuses a zero size, and a negative one wraps to a huge
  // value in the cast. With a window manager the change may come after this returns, so the caller
  // waits for it.
  XMoveResizeWindow(display(), window, client.x, client.y, unsigned(client.width), unsigned(client.height));
  XSync(display(), False);
}

std::vector<tJourneyWindow> popup_windows(std::string_view wm_class) {
  std::vector<tJourneyWindow> found;
  if (!display()) return found;
  // Override-redirect windows bypass the window manager, so they are missing from its client list
  // and are looked for directly under the root.
  for (Window window : children(root())) {
    XWindowAttributes attributes{};
    // The window may have closed since the tree was read; it is skipped.
    if (!XGetWindowAttributes(display(), window, &attributes)) continue;
    if (attributes.override_redirect && attributes.map_state == IsViewable && window_class(window) == wm_class)
      found.push_back(window);
  }
  return found;
}

bool window_manager_up() {
  if (!display()) return false;
  const std::vector<unsigned long> check = property<unsigned long>(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  // A manager that ended may leave its mark on the root: the window it names must exist.
  return !check.empty() && live(check[0]);
}

// The 0 that ends this selection name, and the tray's below, is the screen number, so both checks
// concern screen 0 only.
bool compositor_up() { return display() && selection_owned("_NET_WM_CM_S0"); }

bool tray_host_up() { return display() && selection_owned("_NET_SYSTEM_TRAY_S0"); }

tJourneyWindow tray_icon(std::string_view wm_class) {
  // Embedded icons are children somewhere inside the panel, not clients, hence the search through
  // its tree. A panel without a match does not end the search; the next one is tried.
  for (tJourneyWindow panel : client_windows())
    if (window_class(panel) == "trayer")
      if (const tJourneyWindow icon = descendant_of_class(panel, wm_class)) return icon;
  return 0;
}

rJourneyImage grab_rect(rJourneyRect rect) {
  rJourneyImage image;
  if (!display()) return image;
  const int32_t screen_width = DisplayWidth(display(), DefaultScreen(display()));
  const int32_t screen_height = DisplayHeight(display(), DefaultScreen(display()));
  // An empty rectangle means the whole screen, so the {} that window_client gives for a vanished
  // window also grabs everything.
  if (rect.Empty()) rect = {0, 0, screen_width, screen_height};
  // XGetImage fails for an area that leaves the root, so the request is clipped and the image may
  // be smaller than asked. On a 1280x800 screen {1200, -10, 200, 50} gives 80x40 pixels starting
  // at (1200, 0). Nothing left after clipping gives an empty image.
  const int32_t x1 = std::max(0, rect.x), y1 = std::max(0, rect.y);
  const int32_t x2 = std::min(screen_width, rect.x + rect.width), y2 = std::min(screen_height, rect.y + rect.height);
  if (x2 <= x1 || y2 <= y1) return image;
  XSync(display(), False);
  XImage* shot = XGetImage(display(), root(), x1, y1, unsigned(x2 - x1), unsigned(y2 - y1), AllPlanes, ZPixmap);
  if (!shot) return image;
  image.width = x2 - x1;
  image.height = y2 - y1;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  // When the pixels lie in memory as little-endian 0xRRGGBB words they are read directly; any
  // other layout goes through the slower XGetPixel.
  const bool direct = shot->bits_per_pixel == 32 && shot->red_mask == 0xFF0000 && shot->green_mask == 0xFF00 &&
                      shot->blue_mask == 0xFF && shot->byte_order == LSBFirst;
  for (int32_t y = 0; y < image.height; ++y) {
    // Rows are found by bytes_per_line, since a row may be padded beyond its pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(shot->data + size_t(y) * size_t(shot->bytes_per_line));
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t pixel = direct ? row[x] : uint32_t(XGetPixel(shot, x, y));
      // The top byte of a screen pixel carries no alpha, so it is replaced by full opacity.
      image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = 0xFF000000u | (pixel & 0xFFFFFF);
    }
  }
  XDestroyImage(shot);
  return image;
}

rJourneyImage grab_screen() { return grab_rect({}); }

rJourneyImage cursor_image() {
  rJourneyImage image;
  if (!display()) return image;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display());
  if (!cursor) return image;
  image.width = cursor->width;
  image.height = cursor->height;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  // The server's pixels are an array of unsigned long with one 32-bit ARGB value in each, so they
  // are converted one by one rather than copied as a block.
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Premultiplied on the server.
    const auto p = uint32_t(cursor->pixels[i]);
    const uint32_t a = p >> 24;
    // Divides the alpha back out, rounding to nearest: alpha 128 with a stored 64 gives (64 * 255
    // + 64) / 128 = 128. Alpha 0 would divide by zero and gives 0; the cap keeps a channel from
    // spilling into its neighbour.
    auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
    image.pixels[i] = a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
  }
  XFree(cursor);
  return image;
}

rJourneyImage resource_picture(const std::string& name) {
  rJourneyImage picture = read_png(std::string(ZEF_JOURNEY_RESOURCES) + "/" + name);
  // The failure does not stop the test: the empty picture is still returned, and find_picture
  // finds no place for it.
  EXPECT_FALSE(picture.Empty()) << "no picture " << name << " in resources/";
  return picture;
}

std::vector<rJourneyPoint> find_picture(const rJourneyImage& screen, const rJourneyImage& picture,
                                        rJourneyRect within) {
  std::vector<rJourneyPoint> found;
  // The opaque pixels decide; the first one is looked for before the rest are compared.
  std::vector<std::pair<size_t, uint32_t>> opaque;
  // Offsets are laid out in the screen's width, so adding a place's origin gives the screen index
  // directly. On a screen 1280 wide, picture pixel (3, 2) has offset 2563; at place (10, 5),
  // origin 6410, that is index 8973, screen pixel (13, 7).
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      if ((picture.At(x, y) >> 24) == 0xFF)
        opaque.emplace_back(size_t(y) * size_t(screen.width) + size_t(x), picture.At(x, y) & 0xFFFFFF);
  // A picture without opaque pixels would match everywhere, so it is reported nowhere.
  if (opaque.empty() || screen.Empty()) return found;
  if (within.Empty()) within = {0, 0, screen.width, screen.height};
  // The last top-left corner that still fits, inclusive: a picture 16 wide in a region from x 20
  // with width 30 is tried at 20 to 34. If the picture is larger than the region, the end lies
  // before the start and the loops do not run.
  const int32_t x_end = std::min(screen.width - picture.width, within.x + within.width - picture.width);
  const int32_t y_end = std::min(screen.height - picture.height, within.y + within.height - picture.height);
  for (int32_t y = std::max(0, within.y); y <= y_end; ++y) {
    for (int32_t x = std::max(0, within.x); x <= x_end; ++x) {
      const size_t origin = size_t(y) * size_t(screen.width) + size_t(x);
      bool same = true;
      for (size_t i = 0; i < opaque.size() && same; ++i)
        same = (screen.pixels[origin + opaque[i].first] & 0xFFFFFF) == opaque[i].second;
      if (same) found.push_back({x, y});
    }
  }
  return found;
}

void save_screenshot(const std::string& name, rJourneyRect part) {
  const std::string path = screenshot_path(name);
  EXPECT_TRUE(write_png(path, grab_rect(part))) << path;
  std::printf("screenshot: %s\n", path.c_str());
}

}  // namespace zef_journey
