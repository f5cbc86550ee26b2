// The setup program's close request: while the tray program runs, the setup (here without a
// window) asks it to exit before replacing its files. The program closes without a question
// within the setup's wait, writes its settings, its lock and socket go, and the setup goes
// on. The same request from a peer of another user is refused.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "setup/com_setup_shutdown.h"
#include "tests/journeys/quellon/quellon_journey.h"
#include "tests/support/zef_test_env.h"

namespace quellon_journey {

namespace fs = std::filesystem;

TEST_F(Journey, SetupCloseRequest) {
  WriteSettings();
  // Older than the start: the exit writes the settings again.
  const auto seeded = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(SettingsFile(), seeded);
  ASSERT_TRUE(Start());
  const std::string socket = Socket();
  ASSERT_TRUE(wait_for("the program's socket", [&] { return fs::exists(socket); }));

  EXPECT_TRUE(OtherUserRefused(cnCloseRequest));
  EXPECT_FALSE(Program().Wait(500)) << "another user's request ended it";

  // The setup runs as the same user, in the same session.
  zef_test::ScopedEnv session;
  session.Set("XDG_RUNTIME_DIR", home.Runtime());
  // The setup's one wait after its request: up to its 2000 ms (longer where the journeys
  // run slower), over as soon as the program has ended.
  int32_t waits = 0;
  setup_sleep_set([&](int32_t ms) {
    ++waits;
    Program().Wait(scaled(ms));
  });
  std::FILE* said = std::tmpfile();
  ASSERT_NE(said, nullptr);
  cShutdownPrinter printed(said);
  EXPECT_FALSE(ensure_application_closed(printed, "update")) << "the program still ran after the request";
  setup_sleep_set({});
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(Program().Running());
  EXPECT_EQ(Program().ExitCode(), 0);
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_GT(fs::last_write_time(SettingsFile()), seeded);
  std::rewind(said);
  char line[256] = {};
  EXPECT_NE(std::fgets(line, sizeof(line), said), nullptr);
  EXPECT_STREQ(line, "Exiting Running Application ...\n");
  std::fclose(said);

  // Asked again with the program gone: nothing to close, nothing said.
  cShutdownPrinter silent(stderr);
  EXPECT_FALSE(ensure_application_closed(silent, "update"));
}

}  // namespace quellon_journey
