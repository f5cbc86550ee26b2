/*
 * Opens a log in append mode and hands its stream to one object, which writes a line per paint and
 * closes it when destroyed.
 */
#include "composer/canvas/com_frame_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

std::unique_ptr<cFrameTimes> cFrameTimes::FromEnvironment() {
  const char* name = std::getenv(cnVariable);
  if (!name || !*name) return nullptr;
  return Open(name);
}

std::unique_ptr<cFrameTimes> cFrameTimes::Open(const std::string& file_name) {
  const int fd = ::open(file_name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "a");
  // A failed fdopen leaves the descriptor open, so it is closed here.
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<cFrameTimes>(new cFrameTimes(file));
}

cFrameTimes::~cFrameTimes() { std::fclose(mFile); }

void cFrameTimes::Painted(std::chrono::steady_clock::duration paint) {
  using std::chrono::microseconds;
  // duration_cast truncates: 1999 ns prints as 1.
  std::fprintf(mFile, "%lld %lld\n", static_cast<long long>(std::chrono::duration_cast<microseconds>(paint).count()),
               static_cast<long long>(std::chrono::duration_cast<microseconds>(mInput).count()));
  std::fflush(mFile);
  mInput = {};
}
