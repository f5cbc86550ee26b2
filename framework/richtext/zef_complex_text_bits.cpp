/*
 * Builds a run of text as a chain of pieces and reads that chain back as one encoding. The Append
 * methods extend the last piece where its kind allows and otherwise add one through NewBit, while
 * Grow holds the total length to a limit. Incoming text passes through Map and is held either as
 * bytes or in a wide encoding. MarkWords sets the word ends and has to run again after the chain
 * changes. cTextBitsEncoding walks the same chain with positions counted from 1.
 */
#include "framework/richtext/zef_complex_text_bits.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/text/zef_encoding_registry.h"

namespace {

constexpr tTextPoint cnReturn = 13;
constexpr tTextPoint cnUnknownCharacter = 0xFFFD;

// The widest point decides: 'A' gives 1, U+20AC gives 2 and U+1F600 gives 4. No points give 1.
int32_t unit_width_for(const std::vector<tTextPoint>& points) {
  int32_t width = 1;
  for (tTextPoint point : points) {
    if (point >= 0x10000) return 4;
    if (point >= 256) width = 2;
  }
  return width;
}

void append_escaped(std::string& out, tTextPoint point) {
  char buffer[16];
  if (point == '"' || point == '\\') {
    out += '\\';
    out += static_cast<char>(point);
  } else if (point >= 32 && point < 127) {
    out += static_cast<char>(point);
  } else if (point < 256) {
    std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(point));
    out += buffer;
  } else {
    std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(point));
    out += buffer;
  }
}

}  // namespace

void describe_utf16(std::string& out, const std::u16string& text) {
  for (size_t k = 0; k < text.size(); ++k) {
    tTextPoint point = text[k];
    if (point >= 0xD800 && point < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
      // is shown as its own value.
      point = 0x10000 + ((point - 0xD800) << 10) + (text[k + 1] - 0xDC00);
      ++k;
    }
    append_escaped(out, point);
  }
}

cTextBits::cTextBits() {
  // The default encoding is looked up once, so a later change of it does not affect this run. With
  // id 0 there is no mapping and Map leaves points as they are.
  if (const uint32_t id = encoding_get_default()) mMapping = encoding_create(id);
}

cTextBits::~cTextBits() { FreeBlocks(); }

void cTextBits::FreeBlocks() {
  for (rBlock& block : mBlocks) {
    // The pieces were built by placement new in raw memory, so the destructors of the used ones
    // are called by hand before the block is released.
    for (size_t k = 0; k < block.used; ++k) block.bits[k].~rTextBit();
    if (block.large)
      mem_free_large(block.bits);
    else
      mem_free(block.bits);
  }
  mBlocks.clear();
}

void cTextBits::Clear() {
  FreeBlocks();
  mCount = 0;
  mFirst = mLast = nullptr;
  mLength = 0;
}

rTextBit& cTextBits::NewBit(uint8_t kind) {
  if (mBlocks.empty() || mBlocks.back().used == mBlocks.back().size) {
    // Blocks of 8 pieces for a short run, twice as many each time, up to large blocks of
    // 2 MiB for a long one.
    constexpr size_t cnLargeBlock = size_t(2) << 20;
    rBlock block;
    block.size = mBlocks.empty() ? 8 : std::min(mBlocks.back().size * 2, cnLargeBlock / sizeof(rTextBit));
    block.large = block.size * sizeof(rTextBit) * 2 > cnLargeBlock;
    const int64_t bytes = int64_t(block.size * sizeof(rTextBit));
    if (!(block.large ? mem_alloc_large(block.bits, bytes) : mem_alloc(block.bits, bytes)))
      raise_error(errNEnoughMem, "{mem_alloc}");
    // Growing mBlocks moves just the block records, not the pieces, so mLast, the next pointers
    // and references handed out stay valid.
    mBlocks.push_back(block);
  }
  rBlock& block = mBlocks.back();
  rTextBit* added = new (&block.bits[block.used]) rTextBit();
  ++block.used;
  ++mCount;
  added->kind = kind;
  if (mLast)
    mLast->next = added;
  else
    mFirst = added;
  mLast = added;
  return *added;
}

tTextPoint cTextBits::Map(tTextPoint point) const {
  const tTextPoint mapped = mMapping ? mMapping->UnitToTextPoint(point) : point;
  // The engine never refuses a text the parser accepted: what the default code page
  // cannot read (a byte it leaves undefined) is shown as the unknown character.
  return mapped >= 0 ? mapped : cnUnknownCharacter;
}

void cTextBits::Grow(int64_t count) {
  // Checked before mLength changes, and the callers grow before they alter a piece, so length and
  // chain stay in step when the limit is hit.
  if (count < 0 || mLength + count > cnRichMaxRunLength) raise_error(errZEFCall, "{bits.Length>limit}");
  mLength += count;
}

void cTextBits::Widen(rTextBit& bit, int32_t unit_width) {
  auto wide = std::make_unique<cEncoding>();
  // The string holds TextPoints, not mark-up: nothing in it is expanded.
  if (bit.text.empty()) {
    if (wide->AdoptBuffer(nullptr, unit_width, 0, 0, false) < 0) raise_error(errZEFCall, "{not bn.AdoptBuffer(NIL,un,0)}");
  } else if (wide->AdoptCharString(bit.text, 0, false) < 0) {
    raise_error(errZEFCall, "{not bn.AdoptCharString(en.ring^)}");
  }
  bit.wide = std::move(wide);
  bit.text.clear();
  bit.kind = TB_TEXT_WIDE;
}

namespace {

// Appends TextPoints to an own encoding copy: lengthened, then each place set.
void append_points(cEncoding& wide, const std::vector<tTextPoint>& points, const char* length_tag,
                   const char* modify_tag) {
  // Positions count from 1: with 3 points present and 2 to add, the length becomes 5 and places 4
  // and 5 are set.
  const int32_t length = wide.Length();
  if (wide.SetLength(length + int32_t(points.size()), cnSpace) != length + int32_t(points.size()))
    raise_error(errZEFCall, length_tag);
  for (size_t k = 0; k < points.size(); ++k)
    if (wide.Modify(length + int32_t(k) + 1, points[k]) < 0) raise_error(errZEFCall, modify_tag);
}

}  // namespace

void cTextBits::AppendText(cEncoding& text) {
  std::vector<tTextPoint> points;
  const int32_t length = text.Length();
  if (length > 0) points.reserve(size_t(length));
  for (tTextPoint point = text.First(); point >= 0 && int32_t(points.size()) < length; point = text.Next())
    points.push_back(point);
  AppendTextPoints(points);
}

void cTextBits::AppendTextPoints(std::vector<tTextPoint>& points) {
  // Cuts at the first negative value: {65, -1, 66} keeps 65 alone. This has to precede the
  // mapping, as Map turns a negative result into the unknown character.
  points.erase(std::find_if(points.begin(), points.end(), [](tTextPoint point) { return point < 0; }), points.end());
  for (tTextPoint& point : points) point = Map(point);
  AppendPoints(points, false);
}

void cTextBits::AppendString(const std::string& text) {
  std::vector<tTextPoint> points;
  points.reserve(text.size());
  // unsigned char keeps bytes from 128 up positive. The mapping can give points above 255, so a
  // string can still need a wide piece.
  for (unsigned char byte : text) points.push_back(Map(byte));
  AppendPoints(points, true);
}

void cTextBits::AppendPoints(const std::vector<tTextPoint>& points, bool from_string) {
  if (points.empty()) return;
  // A zero-width space is a place where the line may break: it ends the word and takes no
  // room (a spaces piece of no spaces), so a long path can wrap after its "/".
  const auto zero_width = std::find(points.begin(), points.end(), cnZeroWidthSpace);
  // Splits at the first such space; the second call deals with further ones. The points of a,
  // zero-width space, b give text, a spaces piece of count 0, text. At the start of the run no
  // piece is added.
  if (zero_width != points.end()) {
    AppendPoints(std::vector<tTextPoint>(points.begin(), zero_width), from_string);
    if (mLast && mLast->kind != TB_SPACES && mLast->kind != TB_LINE_BREAK) NewBit(TB_SPACES).count = 0;
    AppendPoints(std::vector<tTextPoint>(zero_width + 1, points.end()), from_string);
    return;
  }
  const int32_t width = unit_width_for(points);
  rTextBit* last = mLast;
  Grow(int64_t(points.size()));
  if (last && last->kind == TB_NBSPACES && from_string && width == 1) {
    // The spaces were counted when they were appended, so Grow took only the new points. Two of
    // them and "ab" become one text piece of four characters, which leaves no spaces piece to
    // break at.
    last->text.assign(size_t(last->count), ' ');
    for (tTextPoint point : points) last->text += static_cast<char>(point);
    last->kind = TB_TEXT8;
    last->count = 0;
  } else if (last && last->kind == TB_NBSPACES) {
    // The no-break spaces go in front of the text as spaces of one wide piece.
    auto wide = std::make_unique<cEncoding>();
    if (wide->AdoptBuffer(nullptr, 1, 0, 0, false) < 0) raise_error(errZEFCall, "{not bn.AdoptBuffer(NIL,un,0)}");
    append_points(*wide, points, "{not bn.SetLength(len+enc.Length)}", "{not bn.Modify(fc,ch)}");
    if (last->count > 0 && wide->Insert(1, last->count, cnSpace) != last->count)
      raise_error(errZEFCall, "{not bn.Insert(1,en.scnt)}");
    last->wide = std::move(wide);
    last->kind = TB_TEXT_WIDE;
    last->count = 0;
  } else if (last && last->kind == TB_TEXT8 && width == 1) {
    for (tTextPoint point : points) last->text += static_cast<char>(point);
  } else if (last && last->kind == TB_TEXT8) {
    // One point above 255 turns the whole piece wide: "ab" and U+20AC end as one wide piece of 3.
    // It stays wide, and narrow text that follows is added through the next case.
    Widen(*last, width);
    append_points(*last->wide, points, "{not bn.SetLength(len+enc.Length)}", "{not bn.Modify(fc,ch)}");
  } else if (last && last->kind == TB_TEXT_WIDE) {
    append_points(*last->wide, points, "{not en.text.SetLength(len+Length(str))}",
                  from_string ? "{not en.text.Modify(fc+len,full(str[fc]))}" : "{not en.text.Modify(fc,ch)}");
  } else if (width == 1) {
    rTextBit& bit = NewBit(TB_TEXT8);
    bit.text.reserve(points.size());
    for (tTextPoint point : points) bit.text += static_cast<char>(point);
  } else {
    auto wide = std::make_unique<cEncoding>();
    if (wide->AdoptBuffer(nullptr, width, 0, 0, false) < 0) raise_error(errZEFCall, "{not bn.AdoptBuffer(NIL,un,0)}");
    append_points(*wide, points, "{not bn.SetLength(len+enc.Length)}", "{not bn.Modify(fc,ch)}");
    NewBit(TB_TEXT_WIDE).wide = std::move(wide);
  }
}

// A count of 0 adds nothing to an existing spaces piece but still makes a new piece of one space.
void cTextBits::AppendSpaces(int32_t n) {
  if (n < 0) n = 0;
  if (mLast && mLast->kind == TB_SPACES) {
    Grow(n);
    mLast->count += n;
    return;
  }
  const int32_t count = n < 1 ? 1 : n;
  Grow(count);
  NewBit(TB_SPACES).count = count;
}

void cTextBits::AppendBreakSpace() {
  if (!mLast || !mLast->IsText()) return;
  Grow(1);
  NewBit(TB_SPACES).count = 1;
}

// After text the spaces become characters of that piece and stay part of the word. Elsewhere they
// wait in a piece of their own, which text appended next takes in at its front.
void cTextBits::AppendNoBreakSpaces(int32_t n) {
  if (n < 0) n = 0;
  Grow(n);
  if (mLast && mLast->kind == TB_TEXT8) {
    mLast->text.append(size_t(n), static_cast<char>(cnNoBreakSpace));
  } else if (mLast && mLast->kind == TB_TEXT_WIDE) {
    const int32_t length = mLast->wide->Length();
    if (mLast->wide->SetLength(length + n, cnNoBreakSpace) != length + n)
      raise_error(errZEFCall, "{en.ript.SetLength(en.text.Length+cnt )}");
  } else if (mLast && mLast->kind == TB_NBSPACES) {
    mLast->count += n;
  } else {
    NewBit(TB_NBSPACES).count = n;
  }
}

// n adds up in count, but the piece takes one place in the length whatever n is, as in Size:
// breaks of 2 and then 1 give one piece with count 3 and length 1.
void cTextBits::AppendLineBreak(int32_t n) {
  if (n < 0) n = 0;
  if (mLast && mLast->kind == TB_LINE_BREAK) {
    mLast->count += n;
    return;
  }
  Grow(1);
  NewBit(TB_LINE_BREAK).count = n;
}

// Takes no length. Text appended next starts a new piece, because the last one is no longer text,
// so the properties keep their place between the two.
void cTextBits::AppendProperties(std::unique_ptr<cPropertyEntries> list) {
  NewBit(TB_PROPERTIES).props = std::move(list);
}

// wordEnd is set on the first piece of a word and names its last. For "ab", properties, "cd",
// spaces, the piece "ab" ends at "cd", the properties and "cd" keep null, and the spaces end at
// themselves. A line break straight after a word keeps null, while one with no open word ends at
// itself.
void cTextBits::MarkWords() {
  rTextBit* word = nullptr;  // the first piece of the open word
  for (rTextBit* bit = mFirst; bit; bit = bit->next) {
    bit->wordEnd = nullptr;
    const bool joins = bit->IsText() || bit->kind == TB_SCRIPT || bit->kind == TB_NBSPACES;
    if (bit->kind == TB_PROPERTIES) continue;
    if (!word) {
      bit->wordEnd = bit;
      if (joins) word = bit;
      continue;
    }
    if (joins) {
      word->wordEnd = bit;
    } else if (bit->kind == TB_LINE_BREAK) {
      word = nullptr;
    } else {
      bit->wordEnd = bit;
      word = nullptr;
    }
  }
}

// Accepts properties, then text and spaces, then properties again. Properties in the middle, a
// line break or a script piece give false, and so does a run without text or spaces.
bool cTextBits::IsParagraph() const {
  const rTextBit* bit = mFirst;
  while (bit && bit->kind == TB_PROPERTIES) bit = bit->next;
  bool text = false;
  for (; bit && bit->kind != TB_PROPERTIES; bit = bit->next) {
    if (!bit->IsText() && bit->kind != TB_SPACES && bit->kind != TB_NBSPACES) return false;
    text = true;
  }
  while (bit && bit->kind == TB_PROPERTIES) bit = bit->next;
  return text && !bit;
}

std::string cTextBits::Describe() const {
  std::string out;
  const rTextBit* word_end = nullptr;
  for (const rTextBit* bit = mFirst; bit; bit = bit->next) {
    if (bit != mFirst) out += " | ";
    // ^ opens a word and $ closes it: after MarkWords, "ab", a space and "cd" read ^"ab"$ | ^sp 1$
    // | ^"cd"$.
    if (bit->wordEnd) {
      out += '^';
      word_end = bit->wordEnd;
    }
    switch (bit->kind) {
      case TB_TEXT8:
        out += '"';
        for (unsigned char c : bit->text) append_escaped(out, c);
        out += '"';
        break;
      case TB_TEXT_WIDE:
        out += "w\"";
        if (bit->wide)
          for (int32_t k = 1; k <= bit->wide->Length(); ++k) append_escaped(out, bit->wide->Get(k));
        out += '"';
        break;
      case TB_SCRIPT:
        out += "s\"";
        if (bit->script) describe_utf16(out, bit->script->Text());
        out += '"';
        break;
      case TB_SPACES:
        out += "sp " + std::to_string(bit->count);
        break;
      case TB_NBSPACES:
        out += "nb " + std::to_string(bit->count);
        break;
      case TB_LINE_BREAK:
        out += "br " + std::to_string(bit->count);
        break;
      case TB_PROPERTIES:
        out += "{" + (bit->props ? bit->props->Describe() : std::string()) + "}";
        break;
      default:
        out += "?";
        break;
    }
    if (bit == word_end) {
      out += '$';
      word_end = nullptr;
    }
  }
  return out;
}

// ---- the run as an encoding ----

int32_t cTextBitsEncoding::Size(const rTextBit* bit) {
  // Scripts and properties count 0, so a walk passes over them; a line break is one character
  // whatever its count.
  switch (bit->kind) {
    case TB_TEXT8:
      return int32_t(bit->text.size());
    case TB_TEXT_WIDE:
      return bit->wide ? std::max(bit->wide->Length(), 0) : 0;
    case TB_SPACES:
    case TB_NBSPACES:
      return std::max(bit->count, 0);
    case TB_LINE_BREAK:
      return 1;
    default:
      return 0;
  }
}

int32_t cTextBitsEncoding::Length() {
  int64_t length = 0;
  if (mRun)
    for (const rTextBit* bit = mRun->First(); bit; bit = bit->next) length += Size(bit);
  return length > INT32_MAX ? INT32_MAX : int32_t(length);
}

// at counts from 1 and must lie within Size(bit), which is not checked here. Enter skips pieces of
// size 0, so wide is set when it is read.
tTextPoint cTextBitsEncoding::At(const rTextBit* bit, int32_t at) const {
  switch (bit->kind) {
    case TB_TEXT8:
      return static_cast<unsigned char>(bit->text[size_t(at - 1)]);
    case TB_TEXT_WIDE:
      return bit->wide->Get(at);
    case TB_SPACES:
      return cnSpace;
    case TB_NBSPACES:
      return cnNoBreakSpace;
    default:
      return cnReturn;
  }
}

tTextPoint cTextBitsEncoding::Enter(const rTextBit* bit) {
  while (bit && Size(bit) == 0) bit = bit->next;
  mBit = bit;
  if (!bit) return errEncoding_NoDataAtThatPosition;
  // Kept from the moment of entry, so text appended to this piece during a walk is not seen until
  // the piece is entered again.
  mBitLength = Size(bit);
  mAt = 1;
  ++mIndex;
  return At(bit, 1);
}

tTextPoint cTextBitsEncoding::First() {
  mIndex = 0;
  return Enter(mRun ? mRun->First() : nullptr);
}

tTextPoint cTextBitsEncoding::Next() {
  if (!mBit) return errEncoding_NoDataAtThatPosition;
  if (mAt < mBitLength) {
    ++mAt;
    ++mIndex;
    return At(mBit, mAt);
  }
  return Enter(mBit->next);
}

// Moves the cursor that Next uses. From position 5, Get(6) is one step, while Get(5) or less
// starts again from First, so reading in rising order is cheap and reading backwards walks from
// the start each time.
tTextPoint cTextBitsEncoding::Get(int32_t index) {
  if (index < 1) return errEncoding_NoDataAtThatPosition;
  tTextPoint point = 0;
  if (!mBit || index <= mIndex) {
    point = First();
    if (index == 1) return point;
  }
  while (mBit && mIndex < index) point = Next();
  return mBit && mIndex == index ? point : errEncoding_NoDataAtThatPosition;
}
