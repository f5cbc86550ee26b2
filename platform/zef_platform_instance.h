// One running copy of a program per user, and the messages other programs of the product
// send it (the setup program and the uninstaller ask the main program to close).
//
//   cInstanceLock lock;
//   if (!lock.Acquire(instance_folder(), "Quellon-Pictavon")) return 0;   // one runs already
//   cInstanceMessages messages;
//   messages.Listen(instance_folder(), "Quellon-Pictavon", [](uint32_t m) { ... });
//   ...
//   instance_send_message(instance_folder(), "Quellon-Pictavon", 1123, 2000);  // from the setup
//
// The lock is flock(2) on "<name>.lock" in the folder: the system drops it when the process
// ends, however it ends. Messages come over the Unix-domain socket "<name>.socket" beside
// it; only the lock holder listens there, so it replaces a socket left by a process that
// died. A peer is accepted only when it runs under our own user id (SO_PEERCRED): any other
// is closed at once. A message is one fixed-size record read with a time limit, so a peer
// that stays silent or sends something else never holds the program up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Messages are this many bytes: a 4-byte mark and the message number, little-endian.
inline constexpr int32_t cnInstanceMessageBytes = 8;
// How long a connected peer has to send its message.
inline constexpr int32_t cnInstanceReadLimitMs = 1000;

// The folder of the locks and sockets: $XDG_RUNTIME_DIR when it is an absolute folder of
// ours; else "Quellon-Pictavon-<uid>" in the temporary folder ($TMPDIR, else /tmp), made for
// us alone (0700) and used only when it is a real folder (no link) owned by us that nobody
// else may enter. With "/"; empty when no such folder can be had.
std::string instance_folder();

// The lock of one running copy.
class cInstanceLock {
public:
  cInstanceLock() = default;
  ~cInstanceLock();
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  // Takes "<name>.lock" in the folder (made for us alone when missing); false when another
  // process (or another lock object) holds it, or the folder is empty or unusable.
  bool Acquire(std::string_view folder, std::string_view name);
  void Release();
  bool Held() const { return mFd >= 0; }

private:
  int mFd = -1;
};

// Whether a copy holds the lock "<name>.lock" in the folder (the setup's question).
bool instance_running(std::string_view folder, std::string_view name);

// The listening side: the lock holder's socket. A thread of its own accepts, checks and
// reads each peer (one at a time, each within cnInstanceReadLimitMs) and sends the receipt at
// once, so a sender is not kept waiting by a busy UI thread; the handler runs on the thread
// that called Listen, through its event loop. Listen and Close on that thread.
class cInstanceMessages {
public:
  using tOnMessage = std::function<void(uint32_t message)>;

  cInstanceMessages();
  ~cInstanceMessages();
  cInstanceMessages(const cInstanceMessages&) = delete;
  cInstanceMessages& operator=(const cInstanceMessages&) = delete;

  // Listens on "<name>.socket" in the folder, replacing what stands there (the caller holds
  // the lock, so it is stale). False when the socket cannot be made.
  bool Listen(std::string_view folder, std::string_view name, tOnMessage on_message);
  void Close();
  const std::string& SocketFile() const { return mSocketFile; }
  // Peers refused for their user id, and connections dropped for a late or garbled message.
  int32_t Refused() const { return mRefused.load(); }
  int32_t Dropped() const { return mDropped.load(); }

private:
  struct rState;
  void Serve(rState* state);

  std::unique_ptr<rState> mState;
  std::string mSocketFile;
  tOnMessage mOnMessage;
  std::atomic<int32_t> mRefused{0};
  std::atomic<int32_t> mDropped{0};
};

// Sends the message to the copy listening in the folder and waits up to timeout_ms for its
// receipt. False when none listens, it refused us, or it did not answer in time.
bool instance_send_message(std::string_view folder, std::string_view name, uint32_t message, int32_t timeout_ms);
