// cFlow: the framework's stream, an abstract byte sequence with a 64-bit position.
// Every reader and writer of a file format works on a cFlow.
#pragma once

#include <cstdint>

#include "framework/zef_base_error.h"

// "Undefined" for sizes and counters.
constexpr int64_t cnUndefinedValue = -1;

class cFlow : public cException {
  ZEF_KIND(cFlow, cException)

public:
  // A copy of the stream (null when the kind cannot be copied); the caller owns it.
  virtual cFlow* Clone() { return nullptr; }
  // Open the existing data at position 0; Append opens it at the end; Rewrite as new data.
  virtual bool Open() { return true; }
  virtual bool Append() { return true; }
  virtual bool Rewrite() { return true; }
  virtual bool Close() { return true; }
  // Byte length, -1 when it cannot be told.
  virtual int64_t Size() { return 0; }
  virtual int64_t Curr() { return 0; }
  virtual bool Eof() { return true; }
  virtual bool Seek(int64_t offset) { return offset == 0; }
  virtual bool IsOpened() { return true; }
  virtual bool IsReadable() { return false; }
  virtual bool IsWritable() { return false; }
  // Whether the stream can grow and shrink.
  virtual bool IsScalable() { return false; }
  // Reads exactly size bytes at the position.
  virtual bool Read(void* buffer, int32_t size) { (void)buffer; (void)size; return false; }
  // Writes size bytes at the position, overwriting and then growing.
  virtual bool Write(const void* buffer, int32_t size) { (void)buffer; (void)size; return false; }
  // Opens a gap of size zero bytes at offset.
  virtual bool Insert(int64_t offset, int32_t size) { (void)offset; (void)size; return false; }
  virtual bool Delete(int64_t offset, int32_t size) { (void)offset; (void)size; return false; }
  // Removes the last size bytes.
  virtual bool Crop(int64_t size) { (void)size; return false; }
  virtual bool SetSize(int64_t size) { (void)size; return false; }
  // Move size bytes between the positions of two streams.
  virtual bool CopyFrom(cFlow* source, int32_t size) { (void)source; (void)size; return false; }
  virtual bool CopyTo(cFlow* target, int32_t size) { (void)target; (void)size; return false; }
  // Bytes the last operation moved.
  virtual int32_t LastIO() { return 0; }
};
