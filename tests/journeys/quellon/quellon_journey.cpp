#include "tests/journeys/quellon/quellon_journey.h"

#include <filesystem>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_config.h"
#include "framework/zef_base_startup.h"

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

void cQuellonJourney::SetUp() {
  ASSERT_TRUE(desktop.Ready());
  // The settings writer of the product makes the seed file: it needs the framework's
  // registries, as the program does.
  static const bool started = [] {
    framework_startup();
    return true;
  }();
  (void)started;
  mSettings = std::make_unique<rCaptureCommons>();
  rCaptureCommons& settings = *mSettings;
  settings.noask_fu = true;
  settings.check_fu = false;
  settings.sshow_hc = false;
  settings.sshow_ic = false;
  settings.start_ww = false;
  settings.act = true;  // Shift+Print
  settings.cap_what = 1;
  settings.aft_captr = 0;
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
  fs::create_directories(fs::path(SettingsFile()).parent_path());
  ASSERT_TRUE(write_file(SettingsFile(), capture_config_text(*mSettings, nullptr, nullptr)));
  mSettingsWritten = true;
}

bool cQuellonJourney::Start() {
  if (!mSettingsWritten) WriteSettings();
  mProgram = std::make_unique<cJourneyProgram>(home, cnProgram);
  if (!mProgram->Started()) {
    ADD_FAILURE() << "the program could not be started";
    return false;
  }
  return wait_for("the program's tray icon embedded in trayer's panel",
                  [&] { return mProgram->TrayIcon() != 0 || !mProgram->Running(); }) &&
         mProgram->Running();
}

tJourneyWindow cQuellonJourney::Composer() {
  for (tJourneyWindow window : client_windows())
    if (window_class(window) == cnProgram && window_pid(window) == mProgram->Pid() && window_type(window) == "NORMAL")
      return window;
  return 0;
}

bool cQuellonJourney::WaitComposerActive(int32_t ms) {
  return wait_for("the composer viewable and active",
                  [&] {
                    const tJourneyWindow composer = Composer();
                    return composer && window_viewable(composer) && active_window() == composer;
                  },
                  ms);
}

tJourneyWindow cQuellonJourney::Dialog(const std::string& title) {
  for (tJourneyWindow window : client_windows())
    if (window_class(window) == cnProgram && window_pid(window) == mProgram->Pid() && window_type(window) == "DIALOG" &&
        window_viewable(window) && window_title(window).find(title) != std::string::npos)
      return window;
  return 0;
}

bool cQuellonJourney::WaitDialog(const std::string& title, tJourneyWindow& dialog, int32_t ms) {
  return wait_for("a dialog \"" + title + "\" viewable and active",
                  [&] {
                    dialog = Dialog(title);
                    return dialog && active_window() == dialog;
                  },
                  ms);
}

bool cQuellonJourney::WaitNoDialog(int32_t ms) {
  return wait_for("no dialog of the program left", [&] { return Dialog() == 0; }, ms);
}

std::unique_ptr<cJourneyWindow> cQuellonJourney::PatternWindow(int32_t width, int32_t height) {
  auto window = std::make_unique<cJourneyWindow>(pattern_picture(width, height), rJourneyPoint{700, 300}, "Pattern");
  if (!window->Ready()) return nullptr;
  activate_window(window->Id());
  const tJourneyWindow id = window->Id();
  if (!wait_for("the pattern window active", [&] { return active_window() == id; })) return nullptr;
  return window;
}

bool cQuellonJourney::CaptureActiveWindow() {
  if (!input.Chord({"Shift_L", "Print"})) return false;
  return WaitComposerActive(3000);
}

std::string cQuellonJourney::ExportFile(const char* extension) {
  const std::string path = Output() + "/out" + extension;
  std::error_code ignored;
  fs::remove(path, ignored);
  if (!input.Key("F2")) return {};
  // Complete once the program renamed its temporary file onto the name.
  if (!wait_for("the export " + path, [&] { return fs::exists(path); }, 5000)) return {};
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
