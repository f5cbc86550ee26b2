#include "tests/journeys/designer/designer_journey.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_memory.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/zef_base_startup.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"

namespace designer_journey {

namespace fs = std::filesystem;

void cDesignerJourney::SetUp() {
  ASSERT_TRUE(desktop.Ready());
  // The settings reader of the product reads the file back: it needs the framework's
  // registries, as the program does.
  framework_startup();
}

void cDesignerJourney::TearDown() {
  if (mProgram) mProgram->Stop();
}

std::string cDesignerJourney::SettingsFile() const { return DataFolder() + "/" + std::string(cnAppCommonsFileName); }

std::unique_ptr<rAppCommons> cDesignerJourney::ReadSettings() const {
  if (!fs::exists(SettingsFile())) return nullptr;
  auto settings = std::make_unique<rAppCommons>();
  if (!app_commons_read(*settings, zef_test::read_file(SettingsFile()), nullptr, nullptr)) return nullptr;
  return settings;
}

bool cDesignerJourney::Start() {
  if (mProgram) mProgram->Stop();
  mProgram = std::make_unique<cJourneyProgram>(home, cnProgram);
  if (!mProgram->Started()) {
    ADD_FAILURE() << "the program could not be started";
    return false;
  }
  const std::string socket = home.Runtime() + "/" + cnProgram + ".socket";
  const rJourneyImage pan = resource_picture("embedded/tool_pan.png");
  return wait_for("the designer's window viewable, active and drawn, and its socket",
                  [&] {
                    const tJourneyWindow main = Main();
                    if (!mProgram->Running()) return true;
                    return main && window_viewable(main) && active_window() == main && fs::exists(socket) &&
                           !find_picture(grab_screen(), pan, window_client(main)).empty();
                  },
                  10000) &&
         mProgram->Running();
}

bool cDesignerJourney::CloseByKeyboard() {
  // Alt+F4 once the window has the keyboard again after a dialog, and again when a press
  // still came too early under load, as a user would press it again.
  wait_for("the designer's window active", [&] { return !mProgram->Running() || active_window() == Main(); });
  for (int32_t attempt = 0; attempt < 3 && mProgram->Running(); ++attempt) {
    input.Chord({"Alt_L", "F4"});
    if (holds_within([&] { return !mProgram->Running(); }, 4000)) break;
  }
  return wait_for("the designer ended", [&] { return !mProgram->Running(); }, 10000) && mProgram->ExitCode() == 0;
}

tJourneyWindow cDesignerJourney::Main() { return mProgram ? mProgram->Window(cnCaption) : 0; }

tJourneyWindow cDesignerJourney::Dialog(const std::string& title) { return mProgram->OtherWindow(Main(), title); }

bool cDesignerJourney::WaitDialog(const std::string& title, tJourneyWindow& dialog, int32_t ms) {
  return mProgram->WaitOtherWindow(Main(), title, dialog, ms);
}

bool cDesignerJourney::WaitNoDialog(int32_t ms) {
  return wait_for("no other window of the designer left", [&] { return Dialog() == 0; }, ms);
}

bool cDesignerJourney::WaitMainKeyboard(int32_t ms) {
  return wait_for("the designer's window active with the keyboard",
                  [&] { return Main() && active_window() == Main() && input_focus() == Main(); }, ms);
}

namespace {

// A picture shows a window's content once it has text in it: dark letters, or the
// selection colour of a menu's active item (whose letters are light on it).
bool drawn(const rJourneyImage& picture) {
  return picture
             .InkBox([](uint32_t c) {
               const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
               return (r < 80 && g < 80 && b < 80) || (b > 150 && r < 100 && g < 170);
             })
             .width > 20;
}

}  // namespace

bool cDesignerJourney::WaitDrawn(tJourneyWindow window, const std::string& what) {
  return wait_for(what + " drawn", [&] { return drawn(grab_rect(window_client(window))); });
}

bool cDesignerJourney::WaitMenu(const std::string& what, size_t levels) {
  // A menu being painted can show its first rows only: it counts as drawn once its picture
  // has stayed the same for 150 ms.
  cStillPicture still(std::chrono::milliseconds(150));
  return wait_for(what + " open and drawn", [&] {
    if (popup_windows(cnProgram).size() < levels) return false;
    const rJourneyImage now = MenuPicture();
    return drawn(now) && still.Settled(now);
  });
}

bool cDesignerJourney::WaitNoMenu() { return wait_for("no menu open", [&] { return !MenuOpen(); }); }

rJourneyImage cDesignerJourney::MenuPicture() {
  const std::vector<tJourneyWindow> menus = popup_windows(cnProgram);
  if (menus.empty()) return {};
  return grab_rect(window_client(menus.back()));
}

bool cDesignerJourney::MenuKeys(std::initializer_list<const char*> keys, const std::string& what, size_t levels) {
  // Keys that come while the window manager has made the window active again (after a
  // dialog) but the program has not yet taken the keyboard are lost, as a user's would be,
  // who then leaves the menu bar and tries again.
  if (!wait_for("the designer's window active", [&] { return active_window() == Main(); })) return false;
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    input.Key("Alt_L");
    for (const char* key : keys) input.Key(key);
    if (holds_within([&] { return MenuOpen(); }, 1500)) return WaitMenu(what, levels);
    input.Key("Escape");
  }
  return WaitMenu(what, levels);
}

bool cDesignerJourney::ClickForMenu(rJourneyPoint button, const std::string& what, int32_t mouse_button) {
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    input.Click(button, mouse_button);
    if (holds_within([&] { return MenuOpen(); }, 1500)) return WaitMenu(what);
  }
  return WaitMenu(what);
}

bool cDesignerJourney::ClickForDialog(rJourneyPoint button, const std::string& what, tJourneyWindow& dialog) {
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    input.Click(button);
    if (holds_within([&] { return (dialog = Dialog()) != 0; }, 1500)) return WaitDrawn(dialog, what);
  }
  return WaitDialog("", dialog) && WaitDrawn(dialog, what);
}

void cDesignerJourney::LeaveMenus(int32_t levels) {
  for (int32_t i = 0; i < levels; ++i) {
    const size_t open = popup_windows(cnProgram).size();
    input.Key("Escape");
    wait_for("a menu closed", [&] { return popup_windows(cnProgram).size() < open; });
  }
  input.Key("Escape");
}

std::vector<int64_t> cDesignerJourney::CheckColumnInk(const rJourneyImage& menu, int32_t items, int32_t margin) {
  std::vector<int64_t> ink;
  if (menu.Empty() || items <= 0) return ink;
  const int32_t row = (menu.height - 2 * margin) / items;
  for (int32_t i = 0; i < items; ++i) {
    const rJourneyRect column{margin, margin + i * row, 26, row};
    int64_t dark = 0;
    for (int32_t y = column.y; y < column.y + column.height && y < menu.height; ++y)
      for (int32_t x = column.x; x < column.x + column.width && x < menu.width; ++x)
        if (dark_ink(menu.At(x, y))) ++dark;
    ink.push_back(dark);
  }
  return ink;
}

std::string cDesignerJourney::PlaceBuiltInTool(const std::string& name) {
  const std::string tools = DataFolder() + "/Tools";
  const std::string tool = zef_test::read_file(zef_test::source_file("resources/install/iData/Tools/" + name));
  if (tool.empty()) ADD_FAILURE() << "no built-in tool " << name;
  fs::create_directories(tools);
  zef_test::write_file(tools + "/" + name, tool);
  return tools + "/" + name;
}

std::string cDesignerJourney::PlaceBuiltInTool(const std::string& name, const std::vector<std::string>& root_lines) {
  const std::string path = PlaceBuiltInTool(name);
  const std::string file = zef_test::read_file(path);
  std::string text = tool_document_text(path);
  // The outermost list closes on the line before the document's end mark.
  const size_t close = text.rfind("  ~]", text.rfind("~\\\\"));
  if (file.empty() || text.empty() || close == std::string::npos) {
    ADD_FAILURE() << "the tool " << name << " does not read";
    return {};
  }
  std::string lines;
  for (const std::string& line : root_lines) lines += "    " + line + "\r\n";
  text.insert(close, lines);
  cWriteFlow document, container;
  cXFile writer;
  const std::string signature = file.substr(1, uint8_t(file[0]));
  if (!document.Rewrite() || !container.Rewrite() || !writer.OpenWrite(&container, signature)) return {};
  document.WriteText(text);
  if (!writer.AddDocument(&document, true) || !writer.Close()) {
    ADD_FAILURE() << "the tool " << name << " with its added lines is not written";
    return {};
  }
  zef_test::write_file(path, zef_test::written(container));
  return path;
}

bool cDesignerJourney::OpenByFileMenu(const std::string& path, const rJourneyImage& before) {
  // No document is open: "New" is not offered and "Open" is the first active item.
  if (!MenuKeys({"Down"}, "File by Alt and Down")) return false;
  input.Key("Return");
  tJourneyWindow dialog = 0;
  if (!WaitDialog("Open Pictavon Tool", dialog) || !WaitDrawn(dialog, "the open dialog")) return false;
  // A path typed whole passes the name box's completion list of each folder on the way, a
  // pop-up that takes keys while it shows: under load the box may keep a folder it offered,
  // and Return opens that folder instead, the name box emptied. A user sees the dialog stay
  // and types the path again (over whatever the box holds).
  bool gone = false;
  for (int32_t attempt = 0; attempt < 3 && !gone; ++attempt) {
    if (attempt > 0 && !WaitDialog("Open Pictavon Tool", dialog)) return false;
    input.Chord({"Control_L", "a"});
    if (!input.Type(path)) return false;
    input.Key("Return");
    gone = holds_within([&] { return Dialog("Open Pictavon Tool") == 0; }, 3000);
  }
  if (!gone || !WaitNoDialog()) return false;
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  cStillPicture still(std::chrono::milliseconds(300));
  // The canvas changes while the file still loads (the start page goes); the tool's tab, with
  // its close button, shows once the window has laid the tool out, its tree pane in front.
  return wait_for("the tool's tab and the tool drawn", [&] {
    const rJourneyImage now = grab_rect(design);
    return !tab_close_button(client).Empty() && !same_pixels(now, before) && still.Settled(now);
  });
}

bool cDesignerJourney::CloseAndReopen(const std::string& path, const rJourneyImage& open, const std::string& shot) {
  if (!MenuKeys({"Down"}, "File by Alt and Down")) return false;
  const rJourneyRect file_menu = window_client(popup_windows(cnProgram).back());
  if (!shot.empty()) save_screenshot(shot);
  input.Click({file_menu.x + 40, file_menu.y + 98});
  if (!WaitNoMenu()) return false;
  const rJourneyRect design = design_view(Client());
  // The start page comes back, with the Browse pane in front.
  if (!wait_for("the tool closed", [&] { return !same_pixels(grab_rect(design), open); })) return false;
  return OpenByFileMenu(path, Settled("the canvas without a tool", design));
}

bool cDesignerJourney::OpenReopenMenu() {
  if (!MenuKeys({"Down"}, "File by Alt and Down")) return false;
  const rJourneyImage first_item = MenuPicture();
  input.Key("Up");
  if (!wait_for("Exit active", [&] { return !same_pixels(MenuPicture(), first_item); })) return false;
  input.Key("Up");
  input.Key("Right");
  return WaitMenu("the Reopen menu", 2);
}

bool cDesignerJourney::RemoveTreeRow(const rJourneyRect& tree, size_t row) {
  const std::vector<rJourneyPoint> rows = tree_rows(tree);
  if (row >= rows.size()) {
    ADD_FAILURE() << "no tree row " << row << " of " << rows.size();
    return false;
  }
  const rJourneyRect client = Client();
  input.Click(rows[row]);
  // The branch pane shows the element's page, and its heading's tools, once selected; the
  // heading's "Remove Item" sits right of the others, below the tree (the window keeps its size).
  const int32_t tree_top = rows.front().y;
  Settled("the element's page", {client.x, tree_top + 260, 300, 200}, 200);
  input.Click({client.x + 275, tree_top + 281});
  tJourneyWindow question = 0;
  if (!WaitDialog(cnCaption, question) || !WaitDrawn(question, "the delete question")) return false;
  const rJourneyRect asked = window_frame(question);
  // "Yes", left of "No" at the question's bottom right.
  input.Click({asked.x + asked.width - 136, asked.y + asked.height - 25});
  if (!WaitNoDialog()) return false;
  // The pointer back on the tree: left where the question was, over the canvas, it would
  // light up the element beneath it there.
  input.MoveTo(rows[row]);
  return wait_for("the row gone", [&] { return tree_rows(tree).size() + 1 == rows.size(); });
}

bool cDesignerJourney::SaveOffered() {
  // New (green) and Open (yellow) stand left of it; the menu bar above has black text only.
  const rJourneyRect client = Client();
  const rJourneyRect quick_bar{client.x, client.y + 15, 150, 45};
  return grab_rect(quick_bar).InkBox([](uint32_t c) { return blue(c) > 150 && red(c) < 100 && green(c) < 140; }).width >
         8;
}

bool cDesignerJourney::SaveByKeyboard(const std::string& path, const std::string& before) {
  if (!wait_for("the designer's window active", [&] { return active_window() == Main(); })) return false;
  input.Chord({"Control_L", "s"});
  return wait_for("the tool saved and Save no longer offered",
                  [&] { return !Dialog() && zef_test::read_file(path) != before && !SaveOffered(); });
}

rJourneyImage cDesignerJourney::Settled(const std::string& what, rJourneyRect part, int32_t still_ms) {
  cStillPicture still{std::chrono::milliseconds(still_ms)};
  rJourneyImage now;
  wait_for(what + " settled", [&] {
    now = grab_rect(part);
    return still.Settled(now);
  });
  return now;
}

rJourneyImage cDesignerJourney::Unmarked(const std::string& what, rJourneyRect part, const rJourneyImage& other) {
  const auto mark = [](uint32_t c) { return red(c) > 180 && green(c) < 100 && blue(c) < 100; };
  cStillPicture still{std::chrono::milliseconds(300)};
  rJourneyImage now;
  wait_for(what + " without marks, settled", [&] {
    now = grab_rect(part);
    return !same_pixels(now, other) && now.InkBox(mark).Empty() && still.Settled(now);
  });
  return now;
}

void cDesignerInput::ClickHolding(const char* key, rJourneyPoint point, int32_t button) {
  const KeyCode code = XKeysymToKeycode(Connection(), XStringToKeysym(key));
  MoveTo(point);
  XTestFakeKeyEvent(Connection(), code, True, CurrentTime);
  Press(button);
  Release(button);
  XTestFakeKeyEvent(Connection(), code, False, CurrentTime);
  Sync();
}

void cDesignerInput::Hold(const char* key, bool down) {
  const KeyCode code = XKeysymToKeycode(Connection(), XStringToKeysym(key));
  XTestFakeKeyEvent(Connection(), code, down ? True : False, CurrentTime);
  Sync();
}

void cDesignerInput::DragHolding(const char* key, rJourneyPoint to, int32_t steps,
                                 const std::function<void()>& preview) {
  if (key) Hold(key, true);
  const rJourneyPoint from = Pointer();
  Press();
  for (int32_t step = 1; step <= steps; ++step)
    MoveTo({from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
  Sync();
  if (preview) preview();
  Release();
  if (key) Hold(key, false);
  Sync();
}

namespace {

// A tool file opened through the container the program writes it with, under the signature
// the file begins with (its length byte, then its text).
class cSavedToolFile {
public:
  explicit cSavedToolFile(const std::string& path) : mFlow(path, cnFileModeRead) {
    const std::string bytes = zef_test::read_file(path);
    const size_t length = bytes.empty() ? 0 : uint8_t(bytes[0]);
    mOpen = length > 0 && bytes.size() > length && mFlow.Open() &&
            mFile.OpenRead(&mFlow, std::string_view(bytes).substr(1, length));
  }
  cSavedToolFile(const cSavedToolFile&) = delete;
  cSavedToolFile& operator=(const cSavedToolFile&) = delete;

  bool Open() const { return mOpen; }
  cXFile& File() { return mFile; }

private:
  cFileFlow mFlow;
  cXFile mFile;
  bool mOpen = false;
};

}  // namespace

std::string tool_document_text(const std::string& path) {
  cSavedToolFile tool(path);
  cWriteFlow* document = tool.Open() ? tool.File().ReadDocument(false) : nullptr;
  return document ? zef_test::written(*document) : std::string();
}

std::vector<std::string> tool_data_blocks(const std::string& path) {
  cSavedToolFile tool(path);
  std::vector<std::string> blocks;
  for (int32_t key = 1; tool.Open() && key <= tool.File().DataCount(); ++key) {
    void* data = nullptr;
    int32_t length = 0;
    if (!tool.File().ReadData(key, true, data, length)) return {};
    blocks.emplace_back(static_cast<const char*>(data), size_t(length));
    mem_free(data);
  }
  return blocks;
}

std::map<std::string, double> element_numbers(const std::string& text, const std::string& tag) {
  std::map<std::string, double> numbers;
  const size_t start = text.find(tag + " <");
  if (start == std::string::npos) return numbers;
  const size_t end = text.find('>', start);
  // name=value pairs between ';', after the tag and its '<'.
  std::string attributes = text.substr(start + tag.size() + 2, end - start - tag.size() - 2);
  size_t from = 0;
  while (from <= attributes.size()) {
    size_t to = attributes.find(';', from);
    if (to == std::string::npos) to = attributes.size();
    const std::string pair = attributes.substr(from, to - from);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos) {
      // A value may be written as a quoted expression ("21.5191").
      std::string value = pair.substr(equals + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      char* stop = nullptr;
      const double number = std::strtod(value.c_str(), &stop);
      if (!value.empty() && stop && *stop == 0) numbers[pair.substr(0, equals)] = number;
    }
    from = to + 1;
  }
  return numbers;
}

rJourneyRect tree_part(const rJourneyRect& client) {
  return {client.x + 60, client.y + 152, 240, client.height * 55 / 100 - 152};
}

std::vector<rJourneyPoint> tree_rows(const rJourneyRect& part) {
  const rJourneyImage picture = grab_rect(part);
  std::vector<rJourneyPoint> lines;
  int32_t first = -1;
  for (int32_t y = 0; y <= picture.height; ++y) {
    const bool ink = y < picture.height && !picture.InkBox(dark_ink, {0, y, picture.width, 1}).Empty();
    if (ink && first < 0) first = y;
    if (!ink && first >= 0) {
      if (y - first >= 5) lines.push_back({part.x + 30, part.y + (first + y) / 2});
      first = -1;
    }
  }
  return lines;
}

int64_t dark_ink_differs(const rJourneyImage& a, const rJourneyImage& b) {
  int64_t differ = 0;
  for (int32_t y = 0; y < a.height && y < b.height; ++y)
    for (int32_t x = 0; x < a.width && x < b.width; ++x) differ += dark_ink(a.At(x, y)) != dark_ink(b.At(x, y));
  return differ;
}

rJourneyRect design_view(const rJourneyRect& client) {
  return {client.x + client.width * 45 / 100, client.y + client.height / 4, client.width * 45 / 100,
          client.height / 2};
}

rJourneyRect canvas_view(const rJourneyRect& client) {
  return {client.x + client.width * 35 / 100, client.y + client.height / 5, client.width * 62 / 100,
          client.height * 7 / 10};
}

std::vector<rJourneyPoint> status_buttons(const rJourneyRect& client) {
  const rJourneyRect strip{client.x, client.y + client.height - 26, client.width - 18, 24};
  std::vector<rJourneyPoint> buttons;
  // Each cluster goes first: the list reads right to left.
  for (const rJourneyRect& text : grab_rect(strip).InkRuns(dark_ink, 7))
    buttons.insert(buttons.begin(), {strip.x + text.x + (text.width - 1) / 2, strip.y + 12});
  return buttons;
}

rJourneyRect welcome_panel(const rJourneyRect& client) {
  const rJourneyImage screen = grab_rect(client);
  auto wave = [](uint32_t c) {
    return red(c) >= 100 && red(c) < 165 && green(c) >= 150 && green(c) < 200 && blue(c) >= 215 && blue(c) < 250;
  };
  for (int32_t y = screen.height - 1; y >= 0; --y) {
    int32_t n = 0, left = -1, right = -1;
    for (int32_t x = 0; x < screen.width; ++x) {
      if (!wave(screen.At(x, y))) continue;
      ++n;
      if (left < 0) left = x;
      right = x;
    }
    if (n <= 200) continue;
    const int32_t width = right - left + 1, height = int32_t(width * cnPageHeight / cnPageWidth);
    return {client.x + left, client.y + y + 1 - height, width, height};
  }
  return {};
}

cLockedFolder::cLockedFolder(std::string folder) : mFolder(std::move(folder)) {
  fs::create_directories(mFolder);
  Set(true);
}

cLockedFolder::~cLockedFolder() { Set(false); }

bool cLockedFolder::Writable() const {
  const std::string probe = mFolder + "/.probe";
  const int made = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (made < 0) return false;
  ::close(made);
  ::unlink(probe.c_str());
  return true;
}

void cLockedFolder::Set(bool on) {
  const int fd = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  ::chmod(mFolder.c_str(), on ? 0555 : 0755);
}

rJourneyRect tab_close_button(const rJourneyRect& client) {
  const rJourneyRect tab_row{client.x + client.width / 3, client.y + 100, client.width * 2 / 3, 50};
  rJourneyRect cross = grab_rect(tab_row).InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; });
  if (cross.Empty()) return cross;
  cross.x += tab_row.x;
  cross.y += tab_row.y;
  return cross;
}

}  // namespace designer_journey
