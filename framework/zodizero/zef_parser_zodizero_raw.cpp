// Raw data in a ZodiZero document: after an entry whose property list holds "delimiter",
// the input that follows the closing "}" is taken as bytes, either a number of positions
// or up to the first occurrence of a delimiter text, and becomes one token holding them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero_parse.h"

void cZodiZeroParse::CheckRawData(rTCT_METADATA* record) {
  for (const rTCProperty* property = record->properties->First(); property; property = property->next) {
    if (!zodizero_names_same(property->name, "delimiter")) continue;
    const rTCValue& value = property->value;
    switch (value.kind) {
      case TCV_INTEGER:
        return StartRaw(static_cast<int32_t>(static_cast<uint32_t>(value.integer)), nullptr);
      case TCV_REAL: {
        // Truncated toward zero; beyond the range, as far as the input goes or nothing.
        const double count = std::trunc(value.real);
        constexpr double largest = std::numeric_limits<int32_t>::max();
        return StartRaw(count >= largest ? std::numeric_limits<int32_t>::max() : count > 0 ? int32_t(count) : 0,
                        nullptr);
      }
      case TCV_DATA:
        if (value.data) StartRaw(0, value.data);
        return;
      case TCV_WORD:
        if (!value.text.empty()) {
          std::vector<tTextPoint> points(value.text.begin(), value.text.end());
          StartRaw(0, MakeText(points.data(), points.size(), 0x7F));
        }
        return;
      default:
        return;
    }
  }
}

void cZodiZeroParse::StartRaw(int32_t count, rTCText* delimiter) {
  if (mDelimiter) raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, "{em_delim<>NIL}");
  mRawStart = mEncoding.DFPositionOf(mI + 1);
  mRawToken = nullptr;
  mDelimiter = delimiter;
  mMatched = 0;
  if (delimiter) {
    const int32_t length = delimiter->Length();
    mDelimiterPoints.resize(size_t(length));
    for (int32_t i = 0; i < length; ++i) mDelimiterPoints[size_t(i)] = delimiter->Get(i + 1);
    // For each length of a partial match, the longest proper prefix of the delimiter that
    // is also a suffix of it: a mismatch goes on from there instead of reading again, so
    // the search stays linear whatever the delimiter repeats.
    mDelimiterFallback.assign(size_t(length), 0);
    for (int32_t i = 1, border = 0; i < length; ++i) {
      while (border > 0 && mDelimiterPoints[size_t(i)] != mDelimiterPoints[size_t(border)])
        border = mDelimiterFallback[size_t(border - 1)];
      if (mDelimiterPoints[size_t(i)] == mDelimiterPoints[size_t(border)]) ++border;
      mDelimiterFallback[size_t(i)] = border;
    }
  }
  // Nothing to take: an empty block, and the mark-up goes on with the next TextPoint.
  if (delimiter ? delimiter->Length() == 0 : count <= 0) {
    NewToken();
    mToken->type = TCT_EMBEDDED;
    mRawToken = mToken;
    return RawBlockEnds(mRawStart);
  }
  mRawLeft = count;
  mEmbeddedState = delimiter ? EMB_SEARCH : EMB_COUNTED;
  mPhase = PHASE_EMBEDDED;
}

bool cZodiZeroParse::MatchDelimiter(tTextPoint c) {
  while (mMatched > 0 && c != mDelimiterPoints[size_t(mMatched)])
    mMatched = mDelimiterFallback[size_t(mMatched - 1)];
  if (c == mDelimiterPoints[size_t(mMatched)]) ++mMatched;
  return mMatched == static_cast<int32_t>(mDelimiterPoints.size());
}

void cZodiZeroParse::Embedded(tTextPoint c) {
  if (!mRawToken) {
    NewToken();
    mToken->type = TCT_EMBEDDED;
    mRawToken = mToken;
  }
  // The TextPoints already read are taken in one loop; the ones after come step by step.
  int32_t count;
  const tTextPoint* ahead = Ahead(count);
  if (mEmbeddedState == EMB_COUNTED) {
    --mRawLeft;
    int32_t n = 0;
    while (n < count && n < mRawLeft && ahead[n] >= 0) ++n;
    Consume(n);
    mRawLeft -= n;
    if (mRawLeft == 0) RawBlockEnds(mEncoding.DFPositionOf(mI + 1));
    return;
  }
  bool found = MatchDelimiter(c);
  int32_t n = 0;
  while (!found && n < count && ahead[n] >= 0) found = MatchDelimiter(ahead[n++]);
  Consume(n);
  // The block ends where the delimiter begins; the delimiter is consumed.
  if (found) RawBlockEnds(mEncoding.DFPositionOf(mI - mMatched + 1));
}

void cZodiZeroParse::RawBlockEnds(int32_t end) {
  const int32_t from = mEncoding.DFRawOffset(mRawStart);
  const int32_t to = mEncoding.DFRawOffset(end);
  if (from < 0 || to < from) Failure("{not en.DFRawRead(em_from,emal,embf)}");
  const int32_t length = to - from;
  std::vector<unsigned char> bytes;
  if (length > 0) {
    try {
      bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      Failure("{not mem_alloc(embf,emal)}");
    }
    if (!mEncoding.DFRawRead(mRawStart, length, bytes.data())) Failure("{not en.DFRawRead(em_from,emal,embf)}");
  }
  // An empty block is an empty flow: a count of 0, or a delimiter right after the "}".
  cWriteFlow* flow = mPool.NewMade<cWriteFlow>([&] { return cWriteFlow::CreateFixed(true, length, nullptr); });
  if (!flow->Open()) Failure("{not token.embedded.Open}");
  if (length > 0 && (!flow->Write(bytes.data(), length) || !flow->Seek(0)))
    Failure("{not token.embedded.Write(embf,emal)}");
  mRawToken->embedded = flow;
  mRawToken = nullptr;
  if (mDelimiter) {
    NewToken();
    mToken->type = TCT_DELIMITER;
    mToken->delimiter = mDelimiter;
    mDelimiter = nullptr;
  }
  mPhase = PHASE_TEXT_START;
}
