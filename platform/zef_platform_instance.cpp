#include "platform/zef_platform_instance.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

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
#include <list>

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

struct cInstanceMessages::rState {
  struct rPeer {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    uint8_t bytes[cnInstanceMessageBytes] = {};
    int32_t got = 0;
  };

  int listen_fd = -1;
  QSocketNotifier* listener = nullptr;
  std::list<rPeer> peers;

  void Drop(std::list<rPeer>::iterator peer) {
    // Called from the peer's own notifier or timer: Qt frees them once back in the loop.
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    peer->deadline->stop();
    peer->deadline->deleteLater();
    close_fd(peer->fd);
    peers.erase(peer);
  }
  void DropAll() {
    while (!peers.empty()) {
      rPeer& peer = peers.front();
      delete peer.notifier;
      delete peer.deadline;
      close_fd(peer.fd);
      peers.pop_front();
    }
  }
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
  if (!bound || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  mSocketFile = file;
  mOnMessage = std::move(on_message);
  mState->listen_fd = fd;
  mState->listener = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(mState->listener, &QSocketNotifier::activated, [this] { OnConnection(); });
  return true;
}

void cInstanceMessages::Close() {
  mState->DropAll();
  delete mState->listener;
  mState->listener = nullptr;
  if (mState->listen_fd >= 0) {
    close_fd(mState->listen_fd);
    ::unlink(mSocketFile.c_str());
  }
  mSocketFile.clear();
}

void cInstanceMessages::OnConnection() {
  for (;;) {
    const int fd = ::accept4(mState->listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer_credentials{};
    socklen_t length = sizeof(peer_credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer_credentials, &length) != 0 ||
        peer_credentials.uid != getuid()) {
      // Only a program of our own user may end us (and lose that user's unsaved work).
      ::close(fd);
      ++mRefused;
      continue;
    }
    mState->peers.push_back({});
    auto peer = std::prev(mState->peers.end());
    peer->fd = fd;
    peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    peer->deadline = new QTimer();
    peer->deadline->setSingleShot(true);
    QObject::connect(peer->deadline, &QTimer::timeout, [this, peer] {
      ++mDropped;
      mState->Drop(peer);
    });
    QObject::connect(peer->notifier, &QSocketNotifier::activated, [this, peer] {
      const ssize_t got = ::recv(peer->fd, peer->bytes + peer->got, size_t(cnInstanceMessageBytes - peer->got), 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (got <= 0) {
        ++mDropped;
        mState->Drop(peer);
        return;
      }
      peer->got += int32_t(got);
      if (peer->got < cnInstanceMessageBytes) return;
      if (std::memcmp(peer->bytes, cnMessageMark, sizeof(cnMessageMark)) != 0) {
        ++mDropped;
        mState->Drop(peer);
        return;
      }
      const uint32_t message = get_le32(peer->bytes + 4);
      // The receipt goes out before the handler runs: a handler that ends the program must
      // not leave the sender waiting.
      [[maybe_unused]] const ssize_t sent = ::send(peer->fd, &cnReceipt, 1, MSG_NOSIGNAL);
      mState->Drop(peer);
      if (mOnMessage) mOnMessage(message);
    });
    peer->deadline->start(cnInstanceReadLimitMs);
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
