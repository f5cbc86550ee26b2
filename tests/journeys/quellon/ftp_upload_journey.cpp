// FTP upload over TLS from the composer's "Send To" panel: its FTP "Send" asks for the
// account first (server, port, user name and password typed into "FTP Upload Settings"),
// then the send window's Return uploads the captured window to a local FTP server that
// requires TLS, whose certificate the program trusts through SSL_CERT_FILE as a user
// configures the system's trust. The picture arrives whole in the server's folder, and the
// send log says so. With another CA in SSL_CERT_FILE the upload is refused in words, the
// failure box saying why (the certificate), and nothing reaches the server.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/journeys/quellon/quellon_journey.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_servers.h"

namespace quellon_journey {

namespace {

namespace fs = std::filesystem;

// The caption of a shown panel's selector: blue.
bool marked_blue(uint32_t p) { return red(p) < 40 && green(p) < 40 && blue(p) > 215; }
// The fill of the panel's own buttons, navy about their white caption (a disabled one is
// pale).
bool button_fill(uint32_t p) { return blue(p) > 90 && blue(p) > red(p) + 50 && blue(p) > green(p) + 50; }

// The selectors of the composer's panels stand in a row above its tabs, the output group's at
// the right end: "Save As Image", then "Send To"; the caption of a group's shown panel is
// blue. Where the caption "Send To" is on the screen while "Save As Image" is the one shown
// (the first caption right of the rightmost blue one in `area`); empty when none is.
rJourneyRect send_to_caption(rJourneyRect area) {
  const rJourneyImage top = grab_rect(area);
  int32_t right = -1, row = -1;
  for (int32_t y = 0; y < top.height; ++y)
    for (int32_t x = 0; x < top.width; ++x)
      if (marked_blue(top.At(x, y)) && x > right) right = x, row = y;
  if (right < 0) return {};
  // Its words, up to the first gap wider than a blank between them.
  const std::vector<rJourneyRect> captions = top.InkRuns(dark_ink, 7, {right + 4, row - 12, top.width - right - 4, 24});
  if (captions.empty()) return {};
  const rJourneyRect& caption = captions.front();
  return {area.x + caption.x, area.y + caption.y, caption.width, caption.height};
}

// The middle of the first navy (enabled) button of the topmost row of them in `area` ("Send"
// of the FTP row), or of the lowest row ("Send Log" while "Send To All" is off, as it is
// with no target ticked); {-1, -1} when none shows.
enum class eButton : uint8_t { FirstRowLeft, Lowest };
rJourneyPoint panel_button(rJourneyRect area, eButton which) {
  const rJourneyImage shown = grab_rect(area);
  const rJourneyRect all = shown.InkBox(button_fill);
  if (all.Empty()) return {-1, -1};
  // A button is about 18 pixels high.
  const int32_t row = which == eButton::FirstRowLeft ? all.y : all.y + all.height - 18;
  const std::vector<rJourneyRect> buttons = shown.InkRuns(button_fill, 2, {0, row, shown.width, 18});
  if (buttons.empty()) return {-1, -1};
  const rJourneyPoint middle = buttons.front().Center();
  return {area.x + middle.x, area.y + middle.y};
}

// Shows the composer's "Send To" panel by its selector, once the composer shows its panels;
// the panel's area on the screen (empty, after a failure, when it did not show).
rJourneyRect show_send_to(cJourneyInput& input, tJourneyWindow composer) {
  rJourneyRect caption;
  if (!wait_for("the selector \"Send To\" beside the blue \"Save As Image\"",
                [&] {
                  rJourneyRect top = window_client(composer);
                  top.height = 220;
                  caption = send_to_caption(top);
                  return !caption.Empty();
                },
                10000))
    return {};
  input.Click(caption.Center());
  if (!wait_for("the selector \"Send To\" marked", [&] { return grab_rect(caption).Count(0x0000FF, 40) > 10; }))
    return {};
  // The panel's dock lies below and right of its selector, right of the canvas.
  const rJourneyRect client = window_client(composer);
  const int32_t left = caption.x + caption.width + 20;
  return {left, caption.y + 40, client.x + client.width - left, client.y + client.height - caption.y - 70};
}

// The heading of a failure box: dark red.
bool heading_red(uint32_t p) { return red(p) > 120 && green(p) < 60 && blue(p) < 60; }

// The lines of dark text in a box's client between its heading and its button row (the
// lowest 50 pixels): bands of rows with dark ink, told apart by rows without.
int32_t box_text_lines(const rJourneyImage& client) {
  const rJourneyRect heading = client.InkBox(heading_red);
  const int32_t top = heading.Empty() ? 0 : heading.y + heading.height + 4;
  int32_t lines = 0;
  bool in_line = false;
  for (int32_t y = top; y < client.height - 50; ++y) {
    const bool ink = !client.InkBox(dark_ink, {0, y, client.width, 1}).Empty();
    if (ink && !in_line) ++lines;
    in_line = ink;
  }
  return lines;
}

// Waits a little until the part of the screen shows what was typed: alike for five looks
// in a row, a tenth of a second (a blinking text cursor may keep them apart for a while).
void settled(rJourneyRect part) {
  rJourneyImage last;
  int32_t alike = 0;
  holds_within(
      [&] {
        rJourneyImage now = grab_rect(part);
        alike = same_pixels(now, last) ? alike + 1 : 0;
        last = std::move(now);
        return alike >= 5;
      },
      2000);
}

// The send window painted: its preview shows the capture (the pattern's pink).
bool send_window_painted(tJourneyWindow window) {
  const rJourneyImage pattern = pattern_picture(240, 160);
  const uint32_t pink = pattern.At(pattern_stripes_left(240) * 9 / 10, 16);
  return wait_for("the send window's preview", [&] { return grab_rect(window_client(window)).Count(pink, 8) > 20; });
}

// A local FTP server that requires TLS, with a certificate of a CA of the journey's own;
// SSL_CERT_FILE, for the program the journey starts, names `trusted`'s (the server's CA's
// when null). No desktop keyring of the machine's session gets the password.
struct rFtpSite {
  explicit rFtpSite(const zef_test::TestCa* trusted = nullptr) {
    env.Set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    env.Set("SSL_CERT_DIR", nullptr);
    env.Set("SSL_CERT_FILE", (trusted ? *trusted : ca).CaFile());
  }
  bool Ok() const { return ca.Ok() && server.Port() != 0; }

  zef_test::TestCa ca;
  zef_test::FtpServer server{{.tls = &ca}};
  zef_test::ScopedEnv env;
};

std::string send_log(const cJourneyHome& home) {
  const std::string file = home.Data() + "/" + cnProductFolder + "/send.log";
  return fs::exists(file) ? zef_test::read_file(file) : std::string();
}

}  // namespace

TEST_F(Journey, FtpUpload) {
  if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
  const rFtpSite site;
  ASSERT_TRUE(site.Ok());
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  const rJourneyRect frame = window_frame(target->Id()), inside = target->ClientInFrame();
  ASSERT_TRUE(CaptureActiveWindow());
  // Out of sight, so that the composer shows the capture alone.
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(wait_for("the capture on the canvas", [&] { return PatternInComposer(); }, 10000));
  const rJourneyRect panel = show_send_to(input, Composer());
  ASSERT_FALSE(panel.Empty());
  save_screenshot("ftp-upload-send-to.png", window_client(Composer()));

  // Nothing is set yet: "Send" opens the account window first, its server field focused.
  const rJourneyPoint send = panel_button(panel, eButton::FirstRowLeft);
  ASSERT_GE(send.x, 0);
  input.Click(send);
  tJourneyWindow account = 0;
  ASSERT_TRUE(WaitDialog("", account));
  for (const std::string& field : {std::string("127.0.0.1"), std::to_string(site.server.Port()), std::string("tester")}) {
    ASSERT_TRUE(input.Type(field));
    ASSERT_TRUE(input.Key("Tab"));
  }
  ASSERT_TRUE(input.Type("pass word"));
  settled(window_frame(account));
  save_screenshot("ftp-upload-account.png", window_frame(account));
  ASSERT_TRUE(input.Key("Escape"));
  ASSERT_TRUE(wait_for("the account window closed", [&] { return !window_viewable(account); }));

  // Then the send window; Return sends.
  tJourneyWindow sending = 0;
  ASSERT_TRUE(WaitDialog("", sending) && send_window_painted(sending));
  save_screenshot("ftp-upload-send-window.png", window_frame(sending));
  ASSERT_TRUE(input.Key("Return"));
  const std::string uploaded = site.server.Root() + "/screenshot001.png";
  ASSERT_TRUE(wait_for("the upload in the server's folder", [&] { return fs::exists(uploaded); }, 15000));
  // The job is done once its line is in the send log (the file may be on the server a moment
  // before), and its progress box goes then.
  ASSERT_TRUE(wait_for("the upload in the send log", [&] { return send_log(home).find("isok=") != std::string::npos; },
                       10000));
  ASSERT_TRUE(WaitNoDialog(10000));
  // The captured window as it was, over TLS all the way.
  const rJourneyImage png = read_png(uploaded);
  ASSERT_EQ(png.width, frame.width);
  ASSERT_EQ(png.height, frame.height);
  EXPECT_TRUE(same_pixels(png.Cut(inside), target->Picture()));
  EXPECT_TRUE(site.server.Saw("AUTH"));

  // The send log says so: its line, and the panel's "Send Log" shows it.
  const std::string log = send_log(home);
  EXPECT_NE(log.find("kind=FTP"), std::string::npos) << log;
  EXPECT_NE(log.find("rmsg=\"OK\""), std::string::npos) << log;
  EXPECT_NE(log.find("isok=yes"), std::string::npos) << log;
  const rJourneyPoint send_log_button = panel_button(panel, eButton::Lowest);
  ASSERT_GE(send_log_button.x, 0);
  input.Click(send_log_button);
  tJourneyWindow log_window = 0;
  ASSERT_TRUE(WaitDialog("", log_window));
  // The window opens on its newest line, selected: the style's highlight across the list.
  ASSERT_TRUE(wait_for("the upload's line in the send log",
                       [&] { return grab_rect(window_client(log_window)).Count(0x308CC6, 16) > 2000; }));
  save_screenshot("ftp-upload-send-log.png", window_frame(log_window));
  ASSERT_TRUE(input.Key("Escape"));
  EXPECT_TRUE(WaitNoDialog());
}

TEST_F(Journey, FtpUploadUntrusted) {
  if (!zef_test::ftp_server_available()) GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
  // The account is set already; the system's trust is another CA's.
  const zef_test::TestCa other;
  ASSERT_TRUE(other.Ok());
  const rFtpSite site(&other);
  ASSERT_TRUE(site.Ok());
  Settings().up_server = "127.0.0.1";
  Settings().up_port = site.server.Port();
  Settings().up_usernm = "tester";
  Settings().up_psswrd = "pass word";
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(wait_for("the capture on the canvas", [&] { return PatternInComposer(); }, 10000));
  const rJourneyRect panel = show_send_to(input, Composer());
  ASSERT_FALSE(panel.Empty());
  const rJourneyPoint send = panel_button(panel, eButton::FirstRowLeft);
  ASSERT_GE(send.x, 0);
  input.Click(send);
  tJourneyWindow sending = 0;
  ASSERT_TRUE(WaitDialog("", sending) && send_window_painted(sending));
  ASSERT_TRUE(input.Key("Return"));

  // "FTP Upload Unsuccessful", and nothing reached the server: not even the user name.
  ASSERT_TRUE(wait_for("the failure logged", [&] { return send_log(home).find("isok=no") != std::string::npos; }, 15000));
  tJourneyWindow failure = 0;
  ASSERT_TRUE(WaitDialog("", failure));
  ASSERT_TRUE(wait_for("the failure box's red heading",
                       [&] { return grab_rect(window_client(failure)).InkBox(heading_red).width > 100; }));
  save_screenshot("ftp-upload-untrusted.png", window_frame(failure));
  // "Failed to Login to FTP." and, below it, why: the server's certificate is not trusted
  // (the box's text is drawn, so the words are the screenshot's and the job's own tests'; here,
  // that the reason's lines stand under the failure's, wrapped inside the box).
  EXPECT_GE(box_text_lines(grab_rect(window_client(failure))), 3);
  const std::string log = send_log(home);
  EXPECT_NE(log.find("kind=FTP"), std::string::npos) << log;
  EXPECT_TRUE(zef_test::entries(site.server.Root()).empty());
  EXPECT_FALSE(site.server.Saw("USER"));
  ASSERT_TRUE(input.Key("Return"));
  EXPECT_TRUE(WaitNoDialog());
}

}  // namespace quellon_journey
