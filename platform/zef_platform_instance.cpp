#include "platform/zef_platform_instance.h"

#include <QMetaObject>
#include <QObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "framework/core/zef_base_bytes.h"

namespace {

constexpr uint8_t cnMessageMark[4] = {'Q', 'P', 'm', '1'};
constexpr uint8_t cnReceipt = 1;

// A folder we may keep a lock and a socket in: a real folder (no link) of ours that no
// other user may enter.
bool folder_is_ours(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string with_slash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string place_of(std::string_view folder, std::string_view name, std::string_view extension) {
  std::string path = with_slash(std::string(folder));
  path += name;
  path += extension;
  return path;
}

bool socket_address(const std::string& file, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (file.empty() || file.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, file.data(), file.size());
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string instance_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && folder_is_ours(runtime)) return with_slash(runtime);
  const char* temporary = std::getenv("TMPDIR");
  std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
  const std::string folder = with_slash(base) + "Quellon-Pictavon-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else may have made it first: it is used only when it is ours alone.
  return folder_is_ours(folder) ? with_slash(folder) : std::string();
}

// ---- the lock ----

cInstanceLock::~cInstanceLock() { Release(); }

bool cInstanceLock::Acquire(std::string_view folder, std::string_view name) {
  Release();
  if (folder.empty()) return false;
  const std::string file = place_of(folder, name, ".lock");
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  mFd = fd;
  return true;
}

void cInstanceLock::Release() { close_fd(mFd); }

bool instance_running(std::string_view folder, std::string_view name) {
  if (folder.empty()) return false;
  const std::string file = place_of(folder, name, ".lock");
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close_fd(fd);
  return held;
}

// ---- the listening side ----

namespace {

// Reads one message from a peer of ours within the time limit; false for a peer that stays
// silent, closes early or sends something else (or when the listener closes meanwhile).
bool read_message(int fd, int wake_fd, uint32_t& message) {
  uint8_t bytes[cnInstanceMessageBytes] = {};
  int32_t got = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(cnInstanceReadLimitMs);
  while (got < cnInstanceMessageBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int ready = ::poll(waits, 2, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || waits[1].revents != 0) return false;
    const ssize_t read = ::recv(fd, bytes + got, size_t(cnInstanceMessageBytes - got), 0);
    if (read < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (read <= 0) return false;
    got += int32_t(read);
  }
  if (std::memcmp(bytes, cnMessageMark, sizeof(cnMessageMark)) != 0) return false;
  message = get_le32(bytes + 4);
  return true;
}

}  // namespace

// The socket is served on a thread of its own: a peer gets its receipt as soon as its message
// is read, also while the owner's thread is busy (a window being made); the message itself
// reaches the handler through the owner's event loop.
struct cInstanceMessages::rState {
  int listen_fd = -1;
  // Written once to end the thread.
  int wake[2] = {-1, -1};
  std::thread thread;
  // Lives on the thread that listens; the handler's calls are queued to it.
  QObject* owner = nullptr;
};

cInstanceMessages::cInstanceMessages() : mState(std::make_unique<rState>()) {}

cInstanceMessages::~cInstanceMessages() { Close(); }

bool cInstanceMessages::Listen(std::string_view folder, std::string_view name, tOnMessage on_message) {
  Close();
  if (folder.empty()) return false;
  const std::string file = place_of(folder, name, ".socket");
  sockaddr_un address{};
  if (!socket_address(file, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket left by a copy that died: the caller holds the lock, so nobody listens there.
  ::unlink(file.c_str());
  const mode_t before = ::umask(077);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::umask(before);
  if (!bound || ::listen(fd, 8) != 0 || ::pipe2(mState->wake, O_CLOEXEC) != 0) {
    ::close(fd);
    if (bound) ::unlink(file.c_str());
    return false;
  }
  mSocketFile = file;
  mOnMessage = std::move(on_message);
  mState->listen_fd = fd;
  mState->owner = new QObject();
  // Listen answers once the thread waits in poll: a thread still starting holds the
  // allocator's locks, and a process forked in that moment (a test's peer) would inherit them.
  std::promise<void> started;
  std::future<void> waiting = started.get_future();
  mState->thread = std::thread([this, state = mState.get(), &started] {
    started.set_value();
    Serve(state);
  });
  waiting.wait();
  return true;
}

void cInstanceMessages::Close() {
  if (mState->thread.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(mState->wake[1], &stop, 1);
    mState->thread.join();
  }
  close_fd(mState->wake[0]);
  close_fd(mState->wake[1]);
  // Messages still queued to the owner go with it.
  delete mState->owner;
  mState->owner = nullptr;
  if (mState->listen_fd >= 0) {
    close_fd(mState->listen_fd);
    ::unlink(mSocketFile.c_str());
  }
  mSocketFile.clear();
}

void cInstanceMessages::Serve(rState* state) {
  for (;;) {
    pollfd waits[2] = {{state->listen_fd, POLLIN, 0}, {state->wake[0], POLLIN, 0}};
    const int ready = ::poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || waits[1].revents != 0) return;
    for (;;) {
      int fd = ::accept4(state->listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      ucred peer_credentials{};
      socklen_t length = sizeof(peer_credentials);
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer_credentials, &length) != 0 ||
          peer_credentials.uid != getuid()) {
        // Only a program of our own user may end us (and lose that user's unsaved work).
        close_fd(fd);
        ++mRefused;
        continue;
      }
      uint32_t message = 0;
      if (!read_message(fd, state->wake[0], message)) {
        close_fd(fd);
        ++mDropped;
        continue;
      }
      // The receipt says the request was taken; the handler runs on the owner's thread.
      [[maybe_unused]] const ssize_t sent = ::send(fd, &cnReceipt, 1, MSG_NOSIGNAL);
      close_fd(fd);
      QMetaObject::invokeMethod(
          state->owner, [this, message] { if (mOnMessage) mOnMessage(message); }, Qt::QueuedConnection);
    }
  }
}

// ---- the sending side ----

bool instance_send_message(std::string_view folder, std::string_view name, uint32_t message, int32_t timeout_ms) {
  if (folder.empty()) return false;
  sockaddr_un address{};
  if (!socket_address(place_of(folder, name, ".socket"), address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool done = false;
  uint8_t bytes[cnInstanceMessageBytes];
  std::memcpy(bytes, cnMessageMark, sizeof(cnMessageMark));
  put_le32(bytes + 4, message);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
      ::send(fd, bytes, sizeof(bytes), MSG_NOSIGNAL) == ssize_t(sizeof(bytes))) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left < 0) break;
      pollfd wait{fd, POLLIN, 0};
      const int ready = ::poll(&wait, 1, int(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      uint8_t receipt = 0;
      done = ::recv(fd, &receipt, 1, 0) == 1 && receipt == cnReceipt;
      break;
    }
  }
  close_fd(fd);
  return done;
}
