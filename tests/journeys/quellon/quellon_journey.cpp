#include "tests/journeys/quellon/quellon_journey.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_config.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_instance.h"

namespace quellon_journey {

namespace fs = std::filesystem;

rJourneyImage pattern_picture(int32_t width, int32_t height) {
  rJourneyImage picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  const int32_t stripes = pattern_stripes_left(width);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      if (x < stripes) {
        rgb = uint32_t(40 + x * 200 / stripes) << 16 | uint32_t(40 + y * 200 / height) << 8 | uint32_t(90 + (x + y) % 64);
      } else {
        rgb = (x - stripes) % 2 == 0 ? 0x000000 : 0xFFFFFF;
      }
      picture.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | rgb;
    }
  }
  return picture;
}

int32_t pattern_stripes_left(int32_t width) { return width / 2; }

rJourneyPoint pattern_point_shown(const rJourneyRect& shown, int32_t width, rJourneyPoint p) {
  const double scale = double(shown.width) / width;
  return {shown.x + int32_t(p.x * scale + 0.5), shown.y + int32_t(p.y * scale + 0.5)};
}

void quiet_start_settings(rCaptureCommons& settings) {
  settings.noask_fu = true;
  settings.check_fu = false;
  settings.sshow_hc = false;
  settings.sshow_ic = false;
  settings.start_ww = false;
  settings.act = true;  // Shift+Print
  settings.cap_what = 1;
  settings.aft_captr = 0;
}

void cQuellonJourney::SetUp() {
  ASSERT_TRUE(desktop.Ready());
  // The settings writer of the product makes the seed file: it needs the framework's
  // registries, as the program does (a test program may have started them already).
  framework_startup();
  mSettings = std::make_unique<rCaptureCommons>();
  rCaptureCommons& settings = *mSettings;
  quiet_start_settings(settings);
  settings.df_doshow = false;
  settings.dont_onf = true;
  settings.of_fnkind = FILE_NAME_DIRECT;
  settings.of_direfn = Output() + "/out.png";
  settings.of_overex = true;
  settings.of_format = OUTPUT_PNG;
  // The capture keeps these scene settings: no profile is applied to it.
  settings.ac_applyp = false;
  rComposition& scene = *settings.composition;
  scene.df_rotuse = scene.df_margin = scene.df_backgr = scene.df_border = false;
  scene.df_reflec = scene.df_waterm = scene.df_resize = false;
  fs::create_directories(Output());
}

void cQuellonJourney::TearDown() {
  if (mProgram) mProgram->Stop();
}

std::string cQuellonJourney::SettingsFile() const {
  return home.Data() + "/" + cnProductFolder + "/" + std::string(cnCaptureConfigName);
}

void cQuellonJourney::WriteSettings() {
  ASSERT_TRUE(home.Write(fs::relative(SettingsFile(), home.Root()).string(), capture_config_text(*mSettings, nullptr, nullptr)));
  mSettingsWritten = true;
}

bool cQuellonJourney::Start() {
  if (!mSettingsWritten) WriteSettings();
  return StartFresh();
}

bool cQuellonJourney::StartFresh() {
  if (mProgram) mProgram->Stop();
  mProgram = std::make_unique<cJourneyProgram>(home, cnProgram);
  if (!mProgram->Started()) {
    ADD_FAILURE() << "the program could not be started";
    return false;
  }
  // Its socket comes last, once the tray window is made and the capture key taken.
  return wait_for("the program's tray icon embedded in trayer's panel and its socket",
                  [&] { return (mProgram->TrayIcon() != 0 && fs::exists(Socket())) || !mProgram->Running(); }) &&
         mProgram->Running();
}

bool cQuellonJourney::Restart() {
  mProgram->Stop();
  WriteSettings();
  return Start();
}

bool cQuellonJourney::Activate(tJourneyWindow window) {
  activate_window(window);
  return wait_for("the window " + window_title(window) + " active", [&] { return active_window() == window; });
}

tJourneyWindow cQuellonJourney::Composer() {
  // The program's largest normal window: its editors may be normal windows too.
  tJourneyWindow composer = 0;
  int64_t largest = 0;
  for (tJourneyWindow window : client_windows()) {
    if (window_class(window) != cnProgram || window_pid(window) != mProgram->Pid() || window_type(window) != "NORMAL")
      continue;
    const rJourneyRect client = window_client(window);
    if (int64_t(client.width) * client.height > largest) largest = int64_t(client.width) * client.height, composer = window;
  }
  return composer;
}

bool cQuellonJourney::WaitComposerActive(int32_t ms) {
  // Active for the window manager and with the keyboard focus on the server: a manager
  // behind on a busy machine still names the composer active a moment after a dialog over it
  // went and the focus with it, and takes its own keys (Alt+F4) for no window then.
  return wait_for("the composer viewable and active",
                  [&] {
                    const tJourneyWindow composer = Composer();
                    return composer && window_viewable(composer) && active_window() == composer &&
                           input_focus() == composer;
                  },
                  ms);
}

rJourneyRect cQuellonJourney::PatternOnCanvas(int32_t width, int32_t height) {
  const tJourneyWindow composer = Composer();
  if (!composer) return {};
  const rJourneyRect area = window_client(composer);
  const rJourneyImage screen = grab_rect(area);
  const rJourneyImage pattern = pattern_picture(width, height);
  const int32_t last = pattern_stripes_left(width) - 1;
  // The top left corner is the pixel of its colour furthest up and left, the top right one
  // the pixel of its colour furthest up and right; the ramp changes slowly, so a view at any
  // zoom shows those colours there.
  auto corner = [&](uint32_t colour, int32_t sign) {
    rJourneyPoint best{-1, -1};
    int32_t best_key = INT32_MAX;
    for (int32_t y = 0; y < screen.height; ++y)
      for (int32_t x = 0; x < screen.width; ++x)
        if (screen.Count(colour, 6, {x, y, 1, 1}) && y * 4 - sign * x < best_key) best_key = y * 4 - sign * x, best = {x, y};
    return best;
  };
  const rJourneyPoint left = corner(pattern.At(0, 0), -1), right = corner(pattern.At(last, 0), 1);
  if (left.x < 0 || right.x <= left.x) return {};
  const double scale = double(right.x - left.x) / double(last);
  return {area.x + left.x, area.y + left.y, int32_t(width * scale + 0.5), int32_t(height * scale + 0.5)};
}

namespace {

// The pointer the server shows now is the picture (a cursor from resources/cursors/).
bool pointer_is(const rJourneyImage& pointer) {
  const rJourneyImage now = cursor_image();
  return now.width == pointer.width && now.height == pointer.height && !find_picture(now, pointer).empty();
}

}  // namespace

bool cQuellonJourney::DrawWithTool(const std::string& tool, const std::string& cursor, const tDragEnds& drag) {
  rJourneyPoint at;
  if (!wait_for(tool + " on the tool bar", [&] {
        at = ComposerControl(tool);
        return at.x >= 0;
      }))
    return false;
  // Down, the tool's entry glows green around its picture (hovered only, blue). The tool bar
  // follows the pointer on a tick of its own: moved away before the click was handled, the
  // click would be lost, as a hand that leaves in the same instant loses it.
  const rJourneyImage picture = resource_picture("embedded/" + tool);
  const rJourneyRect entry{at.x - picture.width / 2, at.y - picture.height / 2, picture.width, picture.height};
  auto entry_down = [&] {
    const rJourneyImage shown = grab_rect(entry);
    int32_t green = 0;
    for (int32_t y = 0; y < shown.height; ++y)
      for (int32_t x = 0; x < shown.width; ++x) {
        if ((picture.At(x, y) >> 24) != 0) continue;
        const int32_t r = (shown.At(x, y) >> 16) & 0xFF, g = (shown.At(x, y) >> 8) & 0xFF, b = shown.At(x, y) & 0xFF;
        green += g > r + 24 && g > b + 24;
      }
    return green > 8;
  };
  // The canvas shows the tool's pointer once it is in the tool's mode with the pointer seen
  // over it: a press before that would act in the mode before. A click the composer takes
  // while it is still setting its panels up (after a capture) leaves the entry down but the
  // mode as it was: the user clicks again.
  const rJourneyImage pointer = resource_picture("cursors/" + cursor);
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    input.Click(at);
    if (!holds_within(entry_down, 1500)) continue;
    input.MoveTo(drag().first);
    if (holds_within([&] { return pointer_is(pointer); }, 1500)) break;
  }
  return DragInMode(cursor, drag);
}

bool cQuellonJourney::DragInMode(const std::string& cursor, const tDragEnds& drag) {
  const rJourneyImage pointer = resource_picture("cursors/" + cursor);
  auto tool_pointer = [&] { return pointer_is(pointer); };
  // The view as it is when the press comes.
  rJourneyPoint from{-1, -1}, to{-1, -1};
  for (auto now = drag(); now.first != from || now.second != to; now = drag()) {
    std::tie(from, to) = now;
    input.MoveTo(from);
    if (!wait_for("the pointer " + cursor + " over the canvas", tool_pointer)) return false;
  }
  // The tools show what they will place while the button is down, and place it only once
  // shown: whatever each draws passes near the drag's ends.
  const rJourneyRect around{std::min(from.x, to.x) - 30, std::min(from.y, to.y) - 30, std::abs(to.x - from.x) + 60,
                            std::abs(to.y - from.y) + 60};
  const rJourneyImage before = grab_rect(around);
  input.Drag(from, to, [&] { return !same_pixels(grab_rect(around), before); });
  // Placed, the canvas goes back to editing (the tool is not kept); a tool picked before
  // that would be dropped by it.
  return wait_for("the canvas back from the tool of " + cursor, [&] { return !tool_pointer(); });
}

rJourneyPoint cQuellonJourney::ComposerControl(const std::string& picture) {
  const rJourneyImage image = resource_picture("embedded/" + picture);
  const tJourneyWindow composer = Composer();
  if (!composer || image.Empty()) return {-1, -1};
  const std::vector<rJourneyPoint> found = find_picture(grab_screen(), image, window_client(composer));
  if (found.empty()) return {-1, -1};
  return {found[0].x + image.width / 2, found[0].y + image.height / 2};
}

bool cQuellonJourney::TilesShown() {
  // The tiles show their 48-pixel pictures resampled to a size of the view's, so they are
  // found by the colour most of the "Capture Window" picture has, below the tool bars
  // (whose "Capture Now" bar shows the same picture).
  static const uint32_t colour = [] {
    const rJourneyImage tile = resource_picture("embedded/capt_window.png");
    std::map<uint32_t, int32_t> counts;
    for (const uint32_t p : tile.pixels)
      if ((p >> 24) == 0xFF) ++counts[p & 0xFFFFFF];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  }();
  const tJourneyWindow composer = Composer();
  if (!composer) return false;
  rJourneyRect canvas = window_client(composer);
  canvas.y += 150;
  canvas.height -= 150;
  return grab_rect(canvas).Count(colour, 6) > 40;
}

bool cQuellonJourney::OpenTrayMenu() {
  const tJourneyWindow icon = mProgram->TrayIcon();
  if (!icon) {
    ADD_FAILURE() << "no tray icon";
    return false;
  }
  input.Click(window_client(icon).Center(), 3);
  return wait_for("the tray menu open", [&] { return !popup_windows(cnProgram).empty(); });
}

bool cQuellonJourney::SendRequest(uint32_t message) {
  return instance_send_message(home.Runtime(), cnProgram, message, scaled(5000));
}

bool cQuellonJourney::OtherUserRefused(uint32_t message) {
  if (getuid() != 0) {
    std::printf("not run as root: no other user sends %u\n", message);
    return true;
  }
  // The other user reaches the socket through the folders above it; they are the user's
  // own again afterwards.
  chmod(home.Root().c_str(), 0711);
  chmod(home.Runtime().c_str(), 0711);
  chmod(Socket().c_str(), 0777);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(instance_send_message(home.Runtime(), cnProgram, message, 3000) ? 1 : 0);
  }
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  chmod(home.Runtime().c_str(), 0700);
  chmod(home.Root().c_str(), 0700);
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool cQuellonJourney::ExitFromTray() {
  if (!OpenTrayMenu()) return false;
  // Nothing is selected in a menu opened by the mouse: Up selects the last item.
  input.Key("Up");
  input.Key("Return");
  return wait_for("the tray menu closed", [&] { return popup_windows(cnProgram).empty(); });
}

bool cQuellonJourney::PatternInComposer() {
  const tJourneyWindow composer = Composer();
  if (!composer) return false;
  const rJourneyImage pattern = pattern_picture(240, 160);
  const uint32_t pink = pattern.At(pattern_stripes_left(240) * 9 / 10, 16);
  return grab_rect(window_client(composer)).Count(pink, 8) > 20;
}

tJourneyWindow cQuellonJourney::Dialog(const std::string& title) { return mProgram->OtherWindow(Composer(), title); }

bool cQuellonJourney::WaitDialog(const std::string& title, tJourneyWindow& dialog, int32_t ms) {
  return mProgram->WaitOtherWindow(Composer(), title, dialog, ms);
}

bool cQuellonJourney::WaitNoDialog(int32_t ms) {
  return wait_for("no dialog of the program left", [&] { return Dialog() == 0; }, ms);
}

std::unique_ptr<cJourneyWindow> cQuellonJourney::PatternWindow(int32_t width, int32_t height) {
  auto window = std::make_unique<cJourneyWindow>(pattern_picture(width, height), rJourneyPoint{700, 300}, "Pattern");
  if (!window->Ready()) return nullptr;
  if (!Activate(window->Id())) return nullptr;
  return window;
}

bool cQuellonJourney::CaptureActiveWindow() {
  // The program takes its key as it starts, and its request may still wait in its queue
  // when its socket is there: a key pressed before that is lost, and the user presses it
  // again. The composer comes within 3 s of the press that took.
  auto composer_active = [&] {
    const tJourneyWindow composer = Composer();
    return composer && window_viewable(composer) && active_window() == composer;
  };
  for (int32_t attempt = 0; attempt < 2; ++attempt) {
    if (!input.Chord({"Shift_L", "Print"})) return false;
    if (holds_within(composer_active, 3000)) return true;
    if (Composer()) break;
  }
  return WaitComposerActive(3000);
}

bool cQuellonJourney::PressUntil(std::initializer_list<const char*> chord, const std::function<bool()>& done,
                                 const std::string& what) {
  return WaitComposerActive() && input.Chord(chord) && wait_for(what, done);
}

bool cQuellonJourney::AnswerFileQuestion(const std::string& path) {
  // The question opens in the compositions folder (or where the last document was): a
  // document there is named by its name alone, as a user names it. A path typed whole passes
  // the name box's completion list of each folder on the way, a pop-up that takes the keys
  // while it shows. Typed fast, Qt may give the focus to the list after it closed; the box
  // then keeps a folder it selected on the way, and Return opens that folder instead.
  const fs::path file(path);
  if (!input.Type(file.parent_path() == fs::path(Documents()) ? file.filename().string() : path)) return false;
  return input.Key("Return");
}

bool cQuellonJourney::SaveAs(const std::string& document) {
  tJourneyWindow dialog = 0;
  if (!PressUntil({"Control_L", "s"}, [&] { return Dialog("Save Screenshot Composition") != 0; }, "the save question") ||
      !WaitDialog("Save Screenshot Composition", dialog) || !AnswerFileQuestion(document))
    return false;
  return wait_for("the document " + document + " written whole",
                  [&] { return fs::exists(document) && !fs::exists(document + ".saving"); }) &&
         WaitNoDialog();
}

bool cQuellonJourney::Open(const std::string& document) {
  tJourneyWindow dialog = 0;
  return PressUntil({"Control_L", "o"}, [&] { return Dialog("Open Screenshot Composition") != 0; }, "the open question") &&
         WaitDialog("Open Screenshot Composition", dialog) && AnswerFileQuestion(document) &&
         wait_for("the file question gone", [&] { return Dialog("Open Screenshot Composition") == 0; });
}

bool cQuellonJourney::CloseAndShowFromTray() {
  if (!PressUntil({"Alt_L", "F4"}, [&] { return !ComposerViewable(); }, "the composer closed")) return false;
  input.Click(window_client(mProgram->TrayIcon()).Center());
  return WaitComposerActive();
}

bool cQuellonJourney::MenuItem(int32_t menu, std::initializer_list<int32_t> downs) {
  input.Key("Alt_L");
  for (int32_t i = 0; i < menu; ++i) input.Key("Right");
  input.Key("Down");
  if (!wait_for("the composer's menu open", [&] { return !popup_windows(cnProgram).empty(); })) return false;
  bool first = true;
  for (const int32_t down : downs) {
    if (!first) input.Key("Right");
    first = false;
    for (int32_t i = 0; i < down; ++i) input.Key("Down");
  }
  input.Key("Return");
  return wait_for("the composer's menu closed", [&] { return popup_windows(cnProgram).empty(); });
}

std::string cQuellonJourney::ExportFile(const char* extension) {
  const std::string path = Output() + "/out" + extension;
  std::error_code ignored;
  fs::remove(path, ignored);
  // Complete once the program renamed its temporary file onto the name.
  if (!PressUntil({"F2"}, [&] { return fs::exists(path); }, "the export " + path)) return {};
  return path;
}

rJourneyImage cQuellonJourney::ExportPng() {
  const std::string path = ExportFile(".png");
  return path.empty() ? rJourneyImage{} : read_png(path);
}

rJourneyImage cQuellonJourney::ExportJpeg() {
  const std::string path = ExportFile(".jpg");
  return path.empty() ? rJourneyImage{} : read_jpeg(path);
}

}  // namespace quellon_journey
