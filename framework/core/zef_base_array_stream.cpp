// The stream form of lists: a count and the payloads. Apart from the lists themselves
// because flows keep their logs in lists.
#include "framework/core/zef_base_array.h"

#include <cstdint>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_flow.h"

// Walks the run through Next, which is null in modes without a next link, so such modes may pass
// one item at a time. Link bytes are skipped, since addresses mean nothing in a stream.
bool cArray::WriteItems(const void* first, int32_t count, cFlow* flow) {
  if (count > 1 && !LinksNext()) return false;
  const int32_t payload = PayloadSize();
  for (int32_t i = 0; i < count; ++i) {
    // Catches a chain that ends before count items.
    if (!first) return false;
    if (payload > 0 && !flow->Write(Payload(first), payload)) return false;
    first = Next(first);
  }
  return true;
}

bool cArray::ReadItems(void* first, int32_t count, cFlow* flow) {
  if (count > 1 && !LinksNext()) return false;
  const int32_t payload = PayloadSize();
  for (int32_t i = 0; i < count; ++i) {
    if (!first) return false;
    if (payload > 0 && !flow->Read(Payload(first), payload)) return false;
    first = Next(first);
  }
  return true;
}

bool cArray::WriteTo(cFlow* flow) {
  if (!flow) {
    mLastError = errInvariant;
    return false;
  }
  // Set ahead of the writes because WriteItems sets no code itself; any early return then reports
  // this one.
  mLastError = errArrayWrite;
  const uint32_t count = static_cast<uint32_t>(mCount);
  unsigned char bytes[4];
  put_le32(bytes, count);
  if (!flow->Write(bytes, 4)) return false;
  if (!ForEachRun([&](void* first, int32_t count) { return WriteItems(first, count, flow); })) return false;
  mLastError = 0;
  return true;
}

// Items already in the list are kept and their payloads overwritten. If a payload read fails, the
// list stays at its new length, partly filled.
bool cArray::ReadFrom(cFlow* flow) {
  if (!flow) {
    mLastError = errInvariant;
    return false;
  }
  unsigned char bytes[4];
  if (!flow->Read(bytes, 4)) {
    mLastError = errArrayRead;
    return false;
  }
  const uint32_t count = get_le32(bytes);
  // A larger count would turn negative in the int32_t cast below.
  if (count > static_cast<uint32_t>(INT32_MAX)) {
    mLastError = errArrayRead;
    return false;
  }
  const int32_t wanted = static_cast<int32_t>(count);
  // A count the stream cannot hold is refused before any memory is taken for it.
  const int64_t size = flow->Size();
  // The product is 64-bit so it cannot overflow. With a 4-byte minimum, 10 items need 40 bytes and
  // are refused when 36 remain. A negative size skips the test.
  if (size >= 0 && int64_t(wanted) * StreamItemMinBytes() > size - flow->Curr()) {
    mLastError = errArrayRead;
    return false;
  }
  // Only the difference is added or removed: 5 items with 3 wanted drops the last 2.
  if (wanted > mCount) {
    if (!Append(wanted - mCount)) {
      mLastError = errArrayRead;
      return false;
    }
  } else if (wanted < mCount) {
    if (!DeleteLast(mCount - wanted)) {
      mLastError = errArrayRead;
      return false;
    }
  }
  mLastError = errArrayRead;
  if (!ForEachRun([&](void* first, int32_t count) { return ReadItems(first, count, flow); })) return false;
  mLastError = 0;
  return true;
}
