#include "platform/zef_platform_instance.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* cnName = "Quellon-Pictavon";
constexpr uint32_t cnClose = 1123;

// A folder of ours alone, as the runtime folder is.
class InstanceFolder : public ::testing::Test {
protected:
  void SetUp() override {
    folder = (dir / "run") + "/";
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
  }
  zef_test::TempDir dir;
  std::string folder;
};

// Connects as a raw peer; -1 when it cannot.
int connect_peer(const std::string& socket_file) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_file.c_str(), sizeof(address.sun_path) - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(InstanceFolder, OneLockHolderAtATime) {
  cInstanceLock first, second;
  EXPECT_FALSE(instance_running(folder, cnName));
  ASSERT_TRUE(first.Acquire(folder, cnName));
  EXPECT_TRUE(instance_running(folder, cnName));
  EXPECT_FALSE(second.Acquire(folder, cnName));
  EXPECT_TRUE(first.Held());
  // Another program's name is another lock.
  EXPECT_TRUE(second.Acquire(folder, "Pictavon-Tools-Designer"));
  first.Release();
  EXPECT_FALSE(instance_running(folder, cnName));
  EXPECT_TRUE(second.Acquire(folder, cnName));
}

TEST_F(InstanceFolder, ALockDiesWithItsProcess) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cInstanceLock lock;
    const char held = lock.Acquire(folder, cnName) ? 1 : 0;
    [[maybe_unused]] auto written = write(ready[1], &held, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 1);
  cInstanceLock lock;
  EXPECT_FALSE(lock.Acquire(folder, cnName));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.Acquire(folder, cnName));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(InstanceFolder, TheRuntimeFolderOnlyWhenItIsOursAlone) {
  zef_test::ScopedEnv env;
  const std::string temporary = dir / "tmp";
  fs::create_directories(temporary);
  env.Set("TMPDIR", temporary);
  const std::string fallback = temporary + "/Quellon-Pictavon-" + std::to_string(getuid()) + "/";

  env.Set("XDG_RUNTIME_DIR", folder);
  EXPECT_EQ(instance_folder(), folder);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(instance_folder(), fallback);
  struct stat info {};
  ASSERT_EQ(stat(fallback.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  env.Set("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(instance_folder(), fallback);

  // A fallback that others may enter, or a link put there in its place, is not used.
  chmod(fallback.c_str(), 0777);
  EXPECT_EQ(instance_folder(), "");
  fs::remove(fallback);
  fs::create_directory_symlink(folder, fs::path(fallback).parent_path());
  EXPECT_EQ(instance_folder(), "");
}

TEST_F(InstanceFolder, AMessageReachesTheListenerAndIsReceipted) {
  cInstanceMessages messages;
  std::vector<uint32_t> got;
  ASSERT_TRUE(messages.Listen(folder, cnName, [&](uint32_t message) { got.push_back(message); }));
  struct stat info {};
  ASSERT_EQ(stat(messages.SocketFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);

  // The sender blocks for its receipt, so it runs beside the event loop.
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char sent = instance_send_message(folder, cnName, cnClose, 5000) ? 1 : 0;
    [[maybe_unused]] auto written = write(result[1], &sent, 1);
    _exit(0);
  }
  EXPECT_TRUE(zef_test::run_events_until([&] { return !got.empty(); }, 5000));
  char sent = 0;
  ASSERT_EQ(read(result[0], &sent, 1), 1);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(got, std::vector<uint32_t>{cnClose});
  close(result[0]);
  close(result[1]);
}

// The receipt does not wait for the listening thread's event loop: a sender gets it while that
// thread is busy (a window being made), and the handler runs once the loop turns again.
TEST_F(InstanceFolder, TheReceiptComesWhileTheOwnerIsBusy) {
  cInstanceMessages messages;
  std::vector<uint32_t> got;
  ASSERT_TRUE(messages.Listen(folder, cnName, [&](uint32_t message) { got.push_back(message); }));
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char sent = instance_send_message(folder, cnName, cnClose, 2000) ? 1 : 0;
    [[maybe_unused]] auto written = write(result[1], &sent, 1);
    _exit(0);
  }
  // This thread runs no events until the sender is done.
  char sent = 0;
  ASSERT_EQ(read(result[0], &sent, 1), 1);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(sent, 1) << "no receipt while the owner was busy";
  EXPECT_TRUE(got.empty()) << "the handler runs on the owner's thread only";
  EXPECT_TRUE(zef_test::run_events_until([&] { return !got.empty(); }, 5000));
  EXPECT_EQ(got, std::vector<uint32_t>{cnClose});
  close(result[0]);
  close(result[1]);
}

TEST_F(InstanceFolder, NoListenerNoReceipt) {
  EXPECT_FALSE(instance_send_message(folder, cnName, cnClose, 200));
  EXPECT_FALSE(instance_send_message("", cnName, cnClose, 200));
}

TEST_F(InstanceFolder, AStaleSocketIsReplaced) {
  const std::string stale = folder + cnName + ".socket";
  zef_test::write_file(stale, "left by a copy that died");
  cInstanceMessages messages;
  EXPECT_TRUE(messages.Listen(folder, cnName, [](uint32_t) {}));
  const int fd = connect_peer(stale);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
}

// Peers that send too little, something else, or close early are dropped without a call,
// and the listener goes on serving the next one.
TEST_F(InstanceFolder, GarbledOrSilentPeersAreDropped) {
  struct rCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool close_after;
  };
  const std::vector<rCase> cases = {
      {"silent", {}, false},
      {"short", {'Q', 'P', 'm'}, false},
      {"another mark", {'X', 'X', 'X', 'X', 0x63, 0x04, 0, 0}, false},
      {"closed early", {'Q', 'P'}, true},
  };
  cInstanceMessages messages;
  int32_t calls = 0;
  ASSERT_TRUE(messages.Listen(folder, cnName, [&](uint32_t) { ++calls; }));
  int32_t dropped = 0;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connect_peer(messages.SocketFile());
    ASSERT_GE(fd, 0);
    if (!c.bytes.empty()) {
      ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), 0), ssize_t(c.bytes.size()));
    }
    if (c.close_after) shutdown(fd, SHUT_WR);
    ++dropped;
    EXPECT_TRUE(zef_test::run_events_until([&] { return messages.Dropped() == dropped; }, 5000));
    uint8_t receipt = 0;
    EXPECT_LE(recv(fd, &receipt, 1, MSG_DONTWAIT), 0);
    close(fd);
  }
  EXPECT_EQ(calls, 0);
  // A good message after them all is still served.
  const int fd = connect_peer(messages.SocketFile());
  const uint8_t good[] = {'Q', 'P', 'm', '1', 0x63, 0x04, 0, 0};
  ASSERT_EQ(send(fd, good, sizeof(good), 0), ssize_t(sizeof(good)));
  EXPECT_TRUE(zef_test::run_events_until([&] { return calls == 1; }, 5000));
  close(fd);
}

// The socket's permissions are opened here so that only the peer check stands between
// another user and the program.
TEST_F(InstanceFolder, APeerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a peer under another user id";
  cInstanceMessages messages;
  int32_t calls = 0;
  ASSERT_TRUE(messages.Listen(folder, cnName, [&](uint32_t) { ++calls; }));
  chmod(dir.path().c_str(), 0711);
  chmod(folder.c_str(), 0711);
  chmod(messages.SocketFile().c_str(), 0777);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(instance_send_message(folder, cnName, cnClose, 3000) ? 1 : 0);
  }
  EXPECT_TRUE(zef_test::run_events_until([&] { return messages.Refused() == 1; }, 5000));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // no receipt
  EXPECT_EQ(calls, 0);
}

}  // namespace
