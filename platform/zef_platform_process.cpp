#include "platform/zef_platform_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

std::mutex& starter_lock() {
  static std::mutex lock;
  return lock;
}

tProcessStarter& starter() {
  static tProcessStarter current;
  return current;
}

// Writes the whole number to the pipe; the child has nothing better to do if it cannot.
void report_errno(int fd, int error) {
  const char* bytes = reinterpret_cast<const char*>(&error);
  size_t left = sizeof error;
  while (left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    left -= size_t(n);
  }
}

// The program run from a grandchild, so that it is nobody's child here and leaves no
// zombie; exec's own failure comes back through a pipe that closes when exec succeeds.
// Between fork and exec only async-signal-safe calls run: everything is prepared before.
int32_t spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const size_t cut = program.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : cut == 0 ? "/" : program.substr(0, cut);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return error;
  }
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      report_errno(pipe_fds[1], errno);
      ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      report_errno(pipe_fds[1], errno);
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    report_errno(pipe_fds[1], errno);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  char* bytes = reinterpret_cast<char*>(&error);
  size_t got = 0;
  while (got < sizeof error) {
    const ssize_t n = ::read(pipe_fds[0], bytes + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(pipe_fds[0]);
  // Nothing read: the pipe closed when exec replaced the grandchild.
  return got == sizeof error ? (error != 0 ? error : EIO) : 0;
}

}  // namespace

tProcessStarter process_starter_set(tProcessStarter replacement) {
  std::lock_guard lock(starter_lock());
  tProcessStarter previous = std::move(starter());
  starter() = std::move(replacement);
  return previous;
}

bool process_start_detached(const std::string& program, const std::vector<std::string>& arguments,
                            int32_t* error_number) {
  int32_t error = 0;
  if (program.empty() || program.find('\0') != std::string::npos) {
    error = ENOENT;
  } else {
    std::unique_lock lock(starter_lock());
    if (const tProcessStarter replaced = starter()) {
      lock.unlock();
      const bool started = replaced(program, arguments);
      if (error_number) *error_number = started ? 0 : EINVAL;
      return started;
    }
    lock.unlock();
    error = spawn_detached(program, arguments);
  }
  if (error_number) *error_number = error;
  return error == 0;
}

std::string system_error_text(int32_t error_number) {
  char buffer[256] = {};
  // GNU's strerror_r answers its own text or one in the buffer.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  return text ? std::string(text) : std::string();
}
