#include "framework/core/zef_base64.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string decoded(std::string_view text, bool& ok, int64_t capacity = 64) {
  std::vector<char> out(size_t(capacity > 0 ? capacity : 1), '\x7F');
  int64_t size = -1;
  ok = base64_decode(text, out.data(), capacity, size);
  if (!ok) {
    EXPECT_EQ(size, 0) << text;
  }
  return std::string(out.data(), size_t(size > 0 ? size : 0));
}

TEST(Base64, KnownTextsBothWays) {
  // The standard's test vectors, and bytes that use the last two characters of the alphabet.
  const struct {
    std::string bytes, text;
  } rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(base64_encode(row.bytes.data(), int64_t(row.bytes.size())), row.text) << row.text;
    bool ok = false;
    EXPECT_EQ(decoded(row.text, ok), row.bytes) << row.text;
    EXPECT_TRUE(ok) << row.text;
  }
}

TEST(Base64, BrokenTextsAreRefused) {
  const char* rows[] = {
      "Zg",        // a cut group
      "Zm9vY",     // five characters
      "Zm9v\r\n",  // a line break
      "Zm 9",      // a blank
      "Zm9!",      // outside the alphabet
      "Zg==Zm8=",  // padding inside the text
      "Z===",      // three pads
      "====",
      "Zm=v",      // a pad before a character
      "Zm-_",      // the URL alphabet is not this one
  };
  for (const char* text : rows) {
    bool ok = true;
    decoded(text, ok);
    EXPECT_FALSE(ok) << text;
  }
}

TEST(Base64, NeverWritesBeyondTheCapacity) {
  bool ok = true;
  EXPECT_EQ(decoded("Zm9vYmFy", ok, 6), "foobar");
  EXPECT_TRUE(ok);
  decoded("Zm9vYmFy", ok, 5);
  EXPECT_FALSE(ok);
  EXPECT_EQ(base64_decoded_max(8), 6);
  EXPECT_EQ(base64_decoded_max(7), 3);
  EXPECT_EQ(base64_decoded_max(0), 0);
}

TEST(Base64, RandomBlocksRoundTrip) {
  std::mt19937 random(38);
  for (size_t size = 0; size < 70; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string text = base64_encode(bytes.data(), int64_t(size));
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    bool ok = false;
    EXPECT_EQ(decoded(text, ok, int64_t(size)), bytes) << size;
    EXPECT_TRUE(ok);
  }
}

}  // namespace

TEST(Base64, LinesAreBrokenAfterWholeGroupsAndAppended) {
  const std::string bytes(120, '\xA5');  // 40 groups
  const std::string flat = base64_encode(bytes.data(), int64_t(bytes.size()));
  struct {
    int32_t line_length;
    size_t size;  // what is appended to "x"
  } rows[] = {
      {0, 160},          // no breaks
      {76, 160 + 3 * 2},  // 76, 76, 8 characters
      {80, 160 + 2 * 2},  // exactly two lines
      {6, 160 + 40 * 2},  // rounded down to one group a line
  };
  for (const auto& row : rows) {
    std::string out = "x";
    base64_encode_append(bytes.data(), int64_t(bytes.size()), out, row.line_length);
    ASSERT_EQ(out.size(), 1 + row.size) << row.line_length;
    std::string joined;
    for (size_t at = 1; at < out.size();) {
      const size_t end = out.find("\r\n", at);
      const size_t stop = end == std::string::npos ? out.size() : end;
      if (row.line_length > 0) {
        EXPECT_NE(end, std::string::npos) << "the last line ends too";
        EXPECT_LE(stop - at, size_t(std::max(4, row.line_length)));
      }
      joined.append(out, at, stop - at);
      at = stop + (end == std::string::npos ? 0 : 2);
    }
    EXPECT_EQ(joined, flat) << row.line_length;
  }
  std::string empty;
  base64_encode_append(bytes.data(), 0, empty, 76);
  EXPECT_TRUE(empty.empty());
}

// ---- the vector paths against the plain one ----

namespace {

// Bytes that end where an unreadable, unwritable page begins: a path that reads or writes
// past them faults at once.
class cGuardedBytes {
public:
  explicit cGuardedBytes(size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    mPages = (size + page - 1) / page + 1;
    mBase =
        static_cast<char*>(mmap(nullptr, mPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(mBase, MAP_FAILED);
    mprotect(mBase + (mPages - 1) * page, page, PROT_NONE);
    mData = mBase + (mPages - 1) * page - size;
    mSize = size;
  }
  cGuardedBytes(std::string_view bytes) : cGuardedBytes(bytes.size()) { std::copy(bytes.begin(), bytes.end(), mData); }
  ~cGuardedBytes() { munmap(mBase, mPages * size_t(sysconf(_SC_PAGESIZE))); }
  cGuardedBytes(const cGuardedBytes&) = delete;
  cGuardedBytes& operator=(const cGuardedBytes&) = delete;

  char* data() { return mData; }
  std::string_view view() const { return {mData, mSize}; }
  void assign(std::string_view bytes) {
    ASSERT_EQ(bytes.size(), mSize);
    std::copy(bytes.begin(), bytes.end(), mData);
  }

private:
  char* mBase = nullptr;
  char* mData = nullptr;
  size_t mPages = 0;
  size_t mSize = 0;
};

constexpr eBase64Path cnVectorPaths[] = {eBase64Path::ssse3, eBase64Path::avx2, eBase64Path::best};

std::string noise_bytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// What a decode answers: the flag, the count and the bytes, into exactly capacity bytes that
// end at a guard page.
struct rDecoded {
  bool ok = false;
  int64_t size = -1;
  std::string bytes;
  bool operator==(const rDecoded&) const = default;
};

rDecoded decode_into(const cGuardedBytes& in, cGuardedBytes& out, int64_t capacity, eBase64Path path) {
  rDecoded r;
  r.ok = base64_decode(in.view(), out.data(), capacity, r.size, path);
  r.bytes.assign(out.data(), size_t(std::max<int64_t>(r.size, 0)));
  return r;
}

rDecoded decode_guarded(std::string_view text, int64_t capacity, eBase64Path path) {
  const cGuardedBytes in(text);
  cGuardedBytes out{size_t(capacity)};
  return decode_into(in, out, capacity, path);
}

// Lengths around every lane and line width, and a few large ones.
std::vector<size_t> sizes() {
  std::vector<size_t> list;
  for (size_t size = 0; size <= 130; ++size) list.push_back(size);
  for (size_t size : {1000, 4095, 4096, 65543, 300001}) list.push_back(size);
  return list;
}

TEST(Base64Paths, EncodeAsPlainAtEveryLengthAndLineLength) {
  for (const size_t size : sizes()) {
    const std::string bytes = noise_bytes(size, uint32_t(size));
    const cGuardedBytes in(bytes);
    for (const int32_t line_length : {0, 4, 6, 32, 64, 76, 77, 96, 1000}) {
      std::string plain = "x";
      base64_encode_append(in.view().data(), int64_t(size), plain, line_length, eBase64Path::plain);
      for (const eBase64Path path : cnVectorPaths) {
        std::string wide = "x";
        base64_encode_append(in.view().data(), int64_t(size), wide, line_length, path);
        ASSERT_EQ(wide, plain) << "size " << size << ", line " << line_length << ", path " << int(path);
      }
    }
  }
}

TEST(Base64Paths, DecodeAsPlainAtEveryLengthAndCapacity) {
  for (const size_t size : sizes()) {
    const std::string bytes = noise_bytes(size, uint32_t(size) + 7);
    const std::string text = base64_encode(bytes.data(), int64_t(size));
    // Room for exactly the bytes, for one less, and for all that three characters in four hold.
    for (const int64_t capacity : {int64_t(size), int64_t(size) - 1, base64_decoded_max(int64_t(text.size()))}) {
      if (capacity < 0) continue;
      const rDecoded plain = decode_guarded(text, capacity, eBase64Path::plain);
      EXPECT_EQ(plain.ok, capacity >= int64_t(size)) << size;
      if (plain.ok) {
        EXPECT_EQ(plain.bytes, bytes) << size;
      }
      for (const eBase64Path path : cnVectorPaths)
        ASSERT_EQ(decode_guarded(text, capacity, path), plain)
            << "size " << size << ", capacity " << capacity << ", path " << int(path);
    }
  }
}

TEST(Base64Paths, EveryByteAtEveryPlaceAnswersAsPlain) {
  // 33 groups (wide lanes, a narrow one, plain groups) ending in no, one and two pads: each
  // byte value at each place, so every character of the alphabet and every character outside
  // it (line breaks, blanks, "=", bytes above 127) passes through every place of each lane
  // and of the last group.
  for (const size_t size : {size_t(99), size_t(98), size_t(97)}) {
    const std::string bytes = noise_bytes(size, 38);
    const std::string text = base64_encode(bytes.data(), int64_t(size));
    cGuardedBytes in(text.size()), out(size);
    for (size_t place = 0; place < text.size(); ++place)
      for (int32_t c = 0; c < 256; ++c) {
        std::string changed = text;
        changed[place] = static_cast<char>(c);
        in.assign(changed);
        const rDecoded plain = decode_into(in, out, int64_t(size), eBase64Path::plain);
        for (const eBase64Path path : cnVectorPaths)
          ASSERT_EQ(decode_into(in, out, int64_t(size), path), plain)
              << "size " << size << ", byte " << c << " at " << place << ", path " << int(path);
      }
  }
}

TEST(Base64Paths, CutAndPaddedTextsAnswerAsPlain) {
  const std::string bytes = noise_bytes(150, 5);
  const std::string text = base64_encode(bytes.data(), int64_t(bytes.size()));
  std::vector<std::string> texts;
  // Every cut of the text, whole groups or not.
  for (size_t length = 0; length <= text.size(); ++length) texts.push_back(text.substr(0, length));
  // Padding at the end of each long group count, in every form, and inside the text.
  for (size_t groups = 8; groups <= 40; groups += 8)
    for (const char* end : {"Zg==", "Zm8=", "Z===", "====", "Zm=v", "=Zm8", "Zh==", "Zm9="}) {
      texts.push_back(text.substr(0, groups * 4 - 4) + end);
      texts.push_back(text.substr(0, groups * 4 - 8) + end + text.substr(0, 4));
    }
  for (const std::string& t : texts) {
    const rDecoded plain = decode_guarded(t, base64_decoded_max(int64_t(t.size())), eBase64Path::plain);
    for (const eBase64Path path : cnVectorPaths)
      ASSERT_EQ(decode_guarded(t, base64_decoded_max(int64_t(t.size())), path), plain) << t << ", path " << int(path);
  }
}

}  // namespace
