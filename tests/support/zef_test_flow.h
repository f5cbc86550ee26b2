// A small in-memory flow for tests of code that reads and writes cFlow, with a switch
// that makes it fail after a given number of bytes; and the text a writer composes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"

namespace zef_test {

class VectorFlow : public cFlow {
public:
  std::vector<unsigned char> bytes;
  int64_t position = 0;
  int64_t fail_after = -1;  // bytes moved before every Read and Write fails; -1 never

  int64_t Size() override { return static_cast<int64_t>(bytes.size()); }
  int64_t Curr() override { return position; }
  bool Eof() override { return position == Size(); }
  bool Seek(int64_t offset) override {
    if (offset < 0 || offset > Size()) return false;
    position = offset;
    return true;
  }
  bool IsReadable() override { return true; }
  bool IsWritable() override { return true; }
  bool IsScalable() override { return true; }
  bool Read(void* buffer, int32_t size) override {
    if (size < 0 || !Spend(size) || position + size > Size()) return false;
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(size));
    position += size;
    return true;
  }
  bool Write(const void* buffer, int32_t size) override {
    if (size < 0 || !Spend(size)) return false;
    if (position + size > Size()) bytes.resize(static_cast<size_t>(position + size));
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(size));
    position += size;
    return true;
  }

private:
  bool Spend(int32_t size) {
    if (fail_after < 0) return true;
    if (size > fail_after) return false;
    fail_after -= size;
    return true;
  }
};

// Everything written to the flow so far.
inline std::string written(cWriteFlow& flow) {
  std::string text(size_t(flow.BytesWritten()), '\0');
  const int64_t position = flow.Curr();
  if (!text.empty() && flow.Seek(0)) flow.Read(text.data(), int32_t(text.size()));
  flow.Seek(position);
  return text;
}

// What the writer writes into a fresh flow.
template <class F>
std::string write_text(F&& write) {
  cWriteFlow flow;
  flow.Rewrite();
  write(flow);
  return written(flow);
}

}  // namespace zef_test
