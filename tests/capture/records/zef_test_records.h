// Attribute records as their tests use them: the block a record writes, and a record read
// from mark-up with where its read left the cursor.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test_flow.h"
#include "tests/support/zef_test_zodizero.h"

namespace zef_test {

// The lines the record writes at the indentation.
template <class R>
std::string block_of(const R& record, std::string_view indentation = "") {
  return write_text([&](cWriteFlow& flow) { record.Write(flow, indentation); });
}

// What a Read of a block did: its answer, the token it started on and the one it left the
// cursor on (null for none).
struct rBlockRead {
  bool answer = false;
  const rTCToken* start = nullptr;
  const rTCToken* end = nullptr;
};

// Mark-up kept parsed while its tokens are looked at.
class RecordDocument {
public:
  explicit RecordDocument(std::string text) : mText(std::move(text)) {}
  // The first token of the type (TCT_STRUCTURE by default); null when there is none.
  const rTCToken* First(uint8_t type = TCT_STRUCTURE) const {
    for (const rTCToken* token = mText.First(); token; token = token->next)
      if (token->type == type) return token;
    return nullptr;
  }
  // Reads the record from the first structure.
  template <class R>
  rBlockRead Read(R& record) const {
    rBlockRead read;
    read.start = First();
    read.end = read.start;
    read.answer = record.Read(read.end);
    return read;
  }

private:
  ParsedText mText;
};

// Writes the record and reads the block into a fresh record of its kind.
template <class R>
std::unique_ptr<R> read_back(const R& record) {
  RecordDocument document(block_of(record));
  auto fresh = R::Create();
  EXPECT_TRUE(document.Read(*fresh).answer);
  return fresh;
}

}  // namespace zef_test
