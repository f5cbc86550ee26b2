// The driver of a ZodiZero parse: input, the text runs outside tags, the dispatch after
// "~", the pairing of opening and closing tags, the end of the input, the failures and the
// tag maps. The tag states are in zef_parser_zodizero_tags.cpp, the values and paths in
// zef_parser_zodizero_values.cpp, raw data in zef_parser_zodizero_raw.cpp.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero_parse.h"

namespace {

// TextPoints per read from the encoding.
constexpr int32_t cnFeedBlock = 4096;

// Classes overlap on purpose: "b" gets CC_LETTER and CC_HEX, "7" gets CC_DIGIT and CC_HEX, "g"
// only CC_LETTER. Values from 128 up match no test and stay 0, so a name cannot hold them.
constexpr uint8_t class_of(int c) {
  uint8_t k = 0;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') k |= CC_LETTER;
  if (c >= '0' && c <= '9') k |= CC_DIGIT | CC_HEX;
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) k |= CC_HEX;
  if (c == ' ' || c == '\t') k |= CC_BLANK;
  if (c == '\r' || c == '\n') k |= CC_BREAK;
  return k;
}

constexpr tTextPoint cnTab = 9;
constexpr tTextPoint cnLF = 10;
constexpr tTextPoint cnCR = 13;

// True for the TextPoints that continue a text run (negative values end it).
inline bool is_run_text(tTextPoint c) { return c > cnSpace && c != '~' && c != cnNoBreakSpace; }

const char* phase_name(uint8_t phase) {
  switch (phase) {
    case PHASE_SECTION: return "SECTION";
    case PHASE_PROPERTIES: return "PROPERTIES";
    case PHASE_PROPERTY: return "PROPERTY";
    case PHASE_METADATA: return "METADATA";
    case PHASE_STRUCTURE: return "STRUCTURE";
    case PHASE_INSERTABLE: return "INSERTABLE";
    case PHASE_VALUE: return "VALUE";
    case PHASE_TYPE: return "TYPE";
    case PHASE_DEREF: return "DEREF";
    case PHASE_EMBEDDED: return "EMBEDDED";
    case PHASE_ID: return "ID";
    case PHASE_LABEL: return "LABEL";
    case PHASE_COMMENT: return "COMMENT";
    case PHASE_NUMB: return "NUMB";
    case PHASE_ERROR: return "PHASE_ERROR";
    default: return "";
  }
}

struct rStateName {
  uint8_t state;
  const char* name;
};

// Gives the name that Syntax puts into its message. State values are looked up per phase, since
// each phase has a table of its own, and a phase without a table or a state without an entry gives
// an empty string, so a failure can still be reported.
const char* state_name(uint8_t phase, uint8_t state) {
  static constexpr rStateName cnSection[] = {
      {SEC_OPEN, "OPEN"},          {SEC_OPEN_AFTER, "OPEN_AFTER"},   {SEC_ID_END, "ID_END"},
      {SEC_IDLABEL_AFTER, "IDLABEL_AFTER"}, {SEC_EXIT_OPEN, "EXIT_OPEN"}, {SEC_EXIT_ID_END, "EXIT_ID_END"},
      {SEC_EXIT_AFTER, "EXIT_AFTER"}, {SEC_PROPERTIES_AFTER, "PROPERTIES_AFTER"}};
  static constexpr rStateName cnProperties[] = {{PRS_IDVAR_BEFORE, "IDVAR_BEFORE"},
                                                {PRS_IDVAR_AFTER, "IDVAR_AFTER"},
                                                {PRS_TYPE_AFTER, "TYPE_AFTER"},
                                                {PRS_DATA_AFTER, "DATA_AFTER"}};
  static constexpr rStateName cnProperty[] = {{PRP_EXIT_AFTER, "EXIT_AFTER"},
                                              {PRP_EXIT_OPEN_MORE, "EXIT_OPEN_MORE"},
                                              {PRP_EXIT_OPEN, "EXIT_OPEN"},
                                              {PRP_EXIT_ESCAPE, "EXIT_ESCAPE"},
                                              {PRP_EXIT_NEXT, "EXIT_NEXT"}};
  static constexpr rStateName cnMetadata[] = {
      {MET_NEXT_TOKEN_AFTER, "NEXT_TOKEN_AFTER"}, {MET_TYPEDECL_BEFORE, "TYPEDECL_BEFORE"},
      {MET_TYPEDECL_END, "TYPEDECL_END"},         {MET_TYPEDECL_AFTER, "TYPEDECL_AFTER"},
      {MET_TYPEDECL_ASSIGN, "TYPEDECL_ASSIGN"},   {MET_OPEN, "OPEN"},
      {MET_OPEN_AFTER, "OPEN_AFTER"},             {MET_ID_END, "ID_END"},
      {MET_ID_END_AFTER, "ID_END_AFTER"},         {MET_ALIAS_OPEN, "ALIAS_OPEN"},
      {MET_ALIAS_END, "ALIAS_END"},               {MET_LABEL_AFTER, "LABEL_AFTER"},
      {MET_EXIT_OPEN, "EXIT_OPEN"},               {MET_EXIT_ID_END, "EXIT_ID_END"},
      {MET_EXIT_AFTER, "EXIT_AFTER"},             {MET_VAR_DATA_AFTER, "VAR_DATA_AFTER"},
      {MET_VAR_END, "VAR_END"},                   {MET_VAR_END_AFTER, "VAR_END_AFTER"},
      {MET_PROPERTIES_AFTER, "PROPERTIES_AFTER"}, {MET_ALIAS_AFTER, "ALIAS_AFTER"},
      {MET_VAR_TYPE_AFTER, "VAR_TYPE_AFTER"}};
  static constexpr rStateName cnStructure[] = {
      {STR_OPEN, "OPEN"},          {STR_OPEN_AFTER, "OPEN_AFTER"},     {STR_ID_END, "ID_END"},
      {STR_ID_END_AFTER, "ID_END_AFTER"}, {STR_EXIT_OPEN, "EXIT_OPEN"}, {STR_EXIT_ID_END, "EXIT_ID_END"},
      {STR_EXIT_AFTER, "EXIT_AFTER"}, {STR_PROPERTIES_AFTER, "PROPERTIES_AFTER"}};
  static constexpr rStateName cnInsertable[] = {
      {INS_CAST_ID_END, "CAST_ID_END"}, {INS_CAST_ENTRY_AFTER, "CAST_ENTRY_AFTER"},
      {INS_CAST_NEXT_AFTER, "CAST_NEXT_AFTER"}, {INS_OPEN, "OPEN"},
      {INS_ID_END, "ID_END"},           {INS_ID_END_AFTER, "ID_END_AFTER"},
      {INS_VAR_END, "VAR_END"},         {INS_PROPERTIES_AFTER, "PROPERTIES_AFTER"}};
  static constexpr rStateName cnValue[] = {
      {VAL_CAST_ID_END, "CAST_ID_END"},     {VAL_CAST_ENTRY_AFTER, "CAST_ENTRY_AFTER"},
      {VAL_CAST_NEXT_AFTER, "CAST_NEXT_AFTER"}, {VAL_RECORD_ID_AFTER, "RECORD_ID_AFTER"},
      {VAL_ARRAY, "ARRAY"},                 {VAL_NUMBER, "NUMBER"},
      {VAL_DATA_SEQUENCE, "DATA_SEQUENCE"}, {VAL_RECORD_ENTRY_AFTER, "RECORD_ENTRY_AFTER"}};
  static constexpr rStateName cnType[] = {{TYP_DIM_BEFORE, "DIM_BEFORE"}, {TYP_DIM_AFTER, "DIM_AFTER"},
                                          {TYP_DIM_NEXT, "DIM_NEXT"},     {TYP_OPEN, "OPEN"},
                                          {TYP_OPEN_CAST, "OPEN_CAST"},   {TYP_ENUM_END, "ENUM_END"}};
  static constexpr rStateName cnDeref[] = {
      {DRF_DEREF_OPEN, "DEREF_OPEN"}, {DRF_INDEX_OPEN, "INDEX_OPEN"}, {DRF_INDEX_AFTER, "INDEX_AFTER"}};
  static constexpr rStateName cnLabel[] = {{LAB_OPEN, "OPEN"}, {LAB_NEST_END, "NEST_END"}, {LAB_STRING, "STRING"}};

  auto find = [state](const auto& table) -> const char* {
    for (const rStateName& entry : table)
      if (entry.state == state) return entry.name;
    return "";
  };
  switch (phase) {
    case PHASE_SECTION: return find(cnSection);
    case PHASE_PROPERTIES: return find(cnProperties);
    case PHASE_PROPERTY: return find(cnProperty);
    case PHASE_METADATA: return find(cnMetadata);
    case PHASE_STRUCTURE: return find(cnStructure);
    case PHASE_INSERTABLE: return find(cnInsertable);
    case PHASE_VALUE: return find(cnValue);
    case PHASE_TYPE: return find(cnType);
    case PHASE_DEREF: return find(cnDeref);
    case PHASE_LABEL: return find(cnLabel);
    default: return "";
  }
}

}  // namespace

// Sixteen rows of sixteen cover the values 0 to 255 in order, so a value is its own index.
// class_of is constexpr, which lets the table be computed before the program runs; a larger
// TextPoint must not be used as an index.
const uint8_t cnTCClass[256] = {
#define ZZ_ROW(base)                                                                                      \
  class_of(base + 0), class_of(base + 1), class_of(base + 2), class_of(base + 3), class_of(base + 4),     \
      class_of(base + 5), class_of(base + 6), class_of(base + 7), class_of(base + 8), class_of(base + 9), \
      class_of(base + 10), class_of(base + 11), class_of(base + 12), class_of(base + 13),                 \
      class_of(base + 14), class_of(base + 15)
    ZZ_ROW(0),   ZZ_ROW(16),  ZZ_ROW(32),  ZZ_ROW(48),  ZZ_ROW(64),  ZZ_ROW(80),  ZZ_ROW(96),  ZZ_ROW(112),
    ZZ_ROW(128), ZZ_ROW(144), ZZ_ROW(160), ZZ_ROW(176), ZZ_ROW(192), ZZ_ROW(208), ZZ_ROW(224), ZZ_ROW(240),
#undef ZZ_ROW
};

// Takes the token list and its pool from the parser and keeps references to them, so parser and
// encoding must outlive this object. Progress reports and tag maps both need single steps, which
// is why either of them turns the fast path off.
cZodiZeroParse::cZodiZeroParse(cParserZodiZero& parser, cEncoding& encoding,
                               const cParserZodiZero::tProgress& progress)
    : mParser(parser),
      mTokens(*parser.mTokens),
      mPool(parser.mTokens->Pool()),
      mEncoding(encoding),
      mProgress(progress),
      mMapOn(parser.mMapFlag),
      mFast(!progress && !parser.mMapFlag),
      mReporting(static_cast<bool>(progress)),
      mBuffer(new tTextPoint[cnFeedBlock]) {
  mPhases.reserve(16);
  // A single-byte session is read as bytes while nothing needs every step: the text
  // phases scan the bytes, and only what a token keeps is translated.
  if (mFast && mEncoding.DFByteTable(mTable)) {
    mByteMode = true;
    // Padded for the look-ahead that reads sixteen bytes at a time.
    mBytes.reset(new uint8_t[cnFeedBlock + 16]());
    // Stays set when the bytes 0 to 127 are their own TextPoints. The sixteen-byte scan in
    // rBytesAhead::TextLength compares raw bytes with the space and "~" and relies on this;
    // otherwise its bytewise loop is used.
    mAsciiSame = true;
    for (int32_t b = 0; b < 256; ++b) {
      const tTextPoint c = mTable[b];
      // The classes of a byte are those of the TextPoint it stands for. A negative table entry
      // gets BC_MAPPED alone, so the text, space and control scans stop at it and the value
      // reaches Run, which raises it as bad input.
      uint16_t klass = 0;
      if (is_run_text(c)) klass |= BC_TEXT;
      if (c == cnSpace) klass |= BC_SPACE;
      if (c == cnNoBreakSpace) klass |= BC_NBSP;
      if (c >= 0 && c < cnSpace) klass |= BC_CONTROL;
      if (c > 0xFF) klass |= BC_WIDE;
      if (c != b) klass |= BC_MAPPED;
      if (c == b && (tc_class(c) & CC_NAME)) klass |= BC_NAME;
      if (c == b && c != '}') klass |= BC_COMMENT;
      if (c == b && c >= 32 && c != '"') klass |= BC_QUOTED;
      mByteClass[b] = klass;
      if (b < 0x80 && c != b) mAsciiSame = false;
    }
  }
}

// Fills mBuffer from the block's bytes up to end, starting where the last call stopped or at the
// current position if that is further on. With mPos 10 a call for 40 fills 10 to 39, and a later
// call for 60 with mPos 20 fills 40 to 59. Refill sets mTranslated back for each block of bytes.
void cZodiZeroParse::Translate(int32_t end) {
  for (int32_t k = std::max(mTranslated, mPos); k < end; ++k) mBuffer[k] = mTable[mBytes[k]];
  mTranslated = end;
}

// ---- input and the driver loop ----

tTextPoint cZodiZeroParse::StartFeed() {
  // The first TextPoint comes from the encoding already decoded, so it forms a block of one in
  // mBuffer even in byte mode. That is why mBlockBytes, which describes the current block, is kept
  // apart from mByteMode, which describes how the next one is read.
  mBuffer[0] = mEncoding.DFStart();
  mPos = 0;
  mLen = 1;
  mBlockBytes = false;
  return mBuffer[0];
}

// Loads the next block and returns its first TextPoint, translated in byte mode too, so the phases
// receive TextPoints whichever buffer is in use. Reading bytes that yields nothing ends byte mode
// for the rest of the parse and falls through to the ordinary read.
tTextPoint cZodiZeroParse::Refill() {
  if (mByteMode) {
    const int32_t read = mEncoding.DFReadBytes(mBytes.get(), cnFeedBlock);
    if (read > 0) {
      mLen = read;
      mPos = 0;
      mTranslated = 0;
      mBlockBytes = true;
      return mTable[mBytes[0]];
    }
    // The end, or units that cannot be read in bulk: the session's own reads report them.
    mByteMode = false;
  }
  mBlockBytes = false;
  mLen = mEncoding.DFReadBlock(mBuffer.get(), cnFeedBlock);
  // An empty read is turned into a block of one that holds an error code. Callers then find a
  // TextPoint at position 0 in every case, and the failure travels to Run like any other value.
  if (mLen <= 0) {
    mBuffer[0] = errEncoding_SystemFailure;
    mLen = 1;
  }
  mPos = 0;
  return mBuffer[0];
}

// In the loop of Run, its only caller: one step less for each TextPoint of a tag.
[[gnu::always_inline]] inline void cZodiZeroParse::Dispatch(tTextPoint c) {
  // Each handler works on one TextPoint and sets mPhase for the one that follows. The text phases
  // may also consume more of the current block by themselves before they return.
  switch (mPhase) {
    case PHASE_TEXT_START: return TextStart(c);
    case PHASE_TEXT_RUN: return TextRun(c);
    case PHASE_SPACE_RUN: return SpaceRun(c);
    case PHASE_NBSP_RUN: return NbspRun(c);
    case PHASE_CONTROL_RUN: return ControlRun(c);
    case PHASE_TILDE: return Tilde(c);
    case PHASE_SECTION: return Section(c);
    case PHASE_PROPERTY: return Property(c);
    case PHASE_PROPERTIES: return Properties(c);
    case PHASE_METADATA: return Metadata(c);
    case PHASE_STRUCTURE: return Structure(c);
    case PHASE_INSERTABLE: return Insertable(c);
    case PHASE_VALUE: return Value(c);
    case PHASE_TYPE: return Type(c);
    case PHASE_DEREF: return Deref(c);
    case PHASE_EMBEDDED: return Embedded(c);
    case PHASE_ID: return Id(c);
    case PHASE_LABEL: return Label(c);
    case PHASE_COMMENT: return Comment(c);
    case PHASE_NUMB: return Numb(c);
    default: raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, "{ph_main=PHASE_ERROR}");
  }
}

// Feeds TextPoints to the phase handlers until the encoding reports its end, then lets Finish
// settle the last token. The end code is tested before BadInput sees it, so the other negative
// values are the ones that count as failures.
void cZodiZeroParse::Run() {
  try {
    mTotal = mEncoding.Length();
    mStep = mTotal / 15;
    tTextPoint c = StartFeed();
    mI = 1;
    while (c != errEncoding_NoDataAtThatPosition) {
      if (mReporting) Progress();
      if (c < 0) BadInput(c);
      mC = c;
      Dispatch(c);
      // A handler that ends on a TextPoint belonging to the next phase sets mHandBack. The same c
      // is then dispatched again under the new mPhase, and neither the input nor mI moves; without
      // this the TextPoint would be lost.
      if (mHandBack) {
        mHandBack = false;
      } else {
        c = NextFeed();
        ++mI;
      }
    }
    Finish();
  } catch (...) {
    // What was read up to the failure stays complete in the tokens.
    try {
      // Pending pieces are settled from the inside out: the collected field, the step, the runs
      // and data of the token, then the map. A second failure in here is swallowed, so that the
      // throw below passes on the first one.
      if (mTargetField) EndCollect();
      if (!mStepName.empty()) CommitStep();
      FlushPending();
      CommitMap();
    } catch (...) {
    }
    mParser.mFailurePosition = mI;
    throw;
  }
}

void cZodiZeroParse::Progress() {
  // Reports at the first TextPoint, at the last and at multiples of mStep. With 300 TextPoints
  // mStep is 20, so position 60 reports 20 percent. Below 15 TextPoints mStep is 0, and testing
  // that first avoids a division by zero in the remainder.
  if (mI != 1 && mI != mTotal && (mStep == 0 || mI % mStep != 0)) return;
  const double percent = mI / (mTotal / 100.0);
  // A callback that returns false stops the parse by an exception, which takes the same way out
  // through Run as a syntax error.
  if (!mProgress(&mParser, percent)) raise_error(errProgressBreak, "{cParserZodiZero.Open}");
}

// Decides by the phase whether the input may end here. Text runs may end anywhere, while an open
// tag is unfinished. The run that is still pending gets its text from FlushPending below, as no
// further token will come to trigger it.
void cZodiZeroParse::Finish() {
  switch (mPhase) {
    case PHASE_TEXT_START:
    case PHASE_TEXT_RUN:
    case PHASE_SPACE_RUN:
    case PHASE_NBSP_RUN:
      break;
    case PHASE_CONTROL_RUN:
      CloseControl();
      break;
    case PHASE_TILDE:
      // A lone "~" as the last TextPoint opens no tag. Its token exists already but has no type
      // yet, so it becomes a text token holding the tilde itself.
      mToken->type = TCT_TEXT;
      StartTextRun();
      AppendRun('~');
      break;
    case PHASE_EMBEDDED:
      // A counted block that the input cuts short keeps what there is; one that has not
      // begun, and data that never reaches its delimiter, are unfinished.
      if (mEmbeddedState != EMB_COUNTED || !mRawToken) Unfinished();
      RawBlockEnds(mEncoding.DFPositionOf(mI));
      break;
    default:
      Unfinished();
  }
  FlushPending();
  CommitMap();
}

// ---- failures ----

void cZodiZeroParse::Syntax() const {
  uint8_t state = 0;
  // Each phase keeps its state in a field of its own, except that the five tag phases listed first
  // share mTagState. The field read here must be the one belonging to mPhase, as the same number
  // means another state in another phase.
  switch (mPhase) {
    case PHASE_SECTION:
    case PHASE_PROPERTY:
    case PHASE_METADATA:
    case PHASE_STRUCTURE:
    case PHASE_INSERTABLE: state = mTagState; break;
    case PHASE_PROPERTIES: state = mPropertiesState; break;
    case PHASE_VALUE: state = mValueState; break;
    case PHASE_TYPE: state = mTypeState; break;
    case PHASE_DEREF: state = mDerefState; break;
    case PHASE_LABEL: state = mMode; break;
    case PHASE_EMBEDDED: state = mEmbeddedState; break;
    default: break;
  }
  std::string tag = "{";
  tag += phase_name(mPhase);
  tag += ',';
  tag += state_name(mPhase, state);
  tag += ",TextPoint:" + int_to_text(0, 0, int64_t(mI) + 1);
  tag += ",ByteOffs:" + int_to_text(0, 0, mI) + "}";
  raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, tag);
}

void cZodiZeroParse::Unfinished() const {
  if (mPhase == PHASE_ERROR) raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, "{ph_main=PHASE_ERROR}");
  // The value phase shows as the entry it belongs to.
  const char* name = mPhase == PHASE_VALUE ? "ENTRY" : phase_name(mPhase);
  raise_unit_error(errZodiZeroUnfinishedTag, zodizero_error_string, "{ph_main=", name, "}");
}

void cZodiZeroParse::Failure(std::string_view tag) const {
  raise_unit_error(errZodiZeroParser, zodizero_error_string, tag);
}

// The encoding's own code is raised unchanged, so the caller can tell why reading failed. A
// TextPoint out of range is the exception and is reported as a parser error.
void cZodiZeroParse::BadInput(tTextPoint c) const {
  if (c == errEncoding_TextPointOutOfRange)
    raise_unit_error(errZodiZeroParser, zodizero_error_string, "{ch=errEncoding_TextPointOutOfRange}");
  raise_unit_error(c, encoding_error_string, "{cParserZodiZero.Open}");
}

void cZodiZeroParse::TooDeep() const {
  Failure("{nesting>" + int_to_text(0, 0, cnZodiZeroMaxDepth) + ",TextPoint:" + int_to_text(0, 0, int64_t(mI) + 1) +
          ",ByteOffs:" + int_to_text(0, 0, mI) + "}");
}

// ---- tokens, runs and texts ----

void cZodiZeroParse::NewToken() {
  if (mRunToken || mControl || mDataField) FlushPending();
  if (mMapToken) CommitMap();
  mToken = mTokens.Append();
}

void cZodiZeroParse::FlushPending() {
  if (mRunToken) FlushText();
  if (mControl) CloseControl();
  if (mDataField) CommitData();
}

// Ties the run to the current token. Its text is built only in FlushText, since the run may
// continue through several blocks; until then mRunToken marks it as pending.
void cZodiZeroParse::StartTextRun() {
  mRunToken = mToken;
  mRun.Clear();
}

void cZodiZeroParse::FlushText() {
  rTCToken* token = mRunToken;
  // The mark is cleared before the text is built. If that fails, the clean-up in Run calls
  // FlushPending again and must not come back to this run. CloseControl and CommitMap clear theirs
  // first for the same reason.
  mRunToken = nullptr;
  token->text = MakeText(mRun);
}

// Stores the TextPoints in the narrowest unit that holds largest, so largest must not be below any
// of them. The units lie directly after the rTCText header.
rTCText* cZodiZeroParse::MakeText(const tTextPoint* points, size_t count, tTextPoint largest) {
  const int32_t width = largest > 0xFFFF ? EU_FULL : largest > 0xFF ? EU_WIDE : EU_BYTE;
  auto* text = NewText(count, width);
  auto* units = reinterpret_cast<unsigned char*>(text + 1);
  if (width == EU_BYTE) {
    for (size_t k = 0; k < count; ++k) units[k] = static_cast<unsigned char>(points[k]);
  } else {
    // Writes the low byte first whatever the byte order of the machine: 0x20AC is stored as AC,
    // then 20.
    for (size_t k = 0; k < count; ++k)
      for (int32_t b = 0; b < width; ++b)
        units[k * size_t(width) + size_t(b)] = static_cast<unsigned char>(uint32_t(points[k]) >> (8 * b));
  }
  return text;
}


rTCText* cZodiZeroParse::MakeText(const cCollectedText& points) {
  // The narrowest units that hold every TextPoint, little-endian as encodings read them.
  const tTextPoint largest = points.Largest();
  // Up to 255 the run is kept as bytes and can be copied whole. The narrow copy skips a count of
  // 0, so no copy is made from the storage of an empty run.
  if (largest > 0xFF) return MakeText(points.Wide().data(), points.Size(), largest);
  const size_t count = points.Size();
  rTCText* text = NewText(count, EU_BYTE);
  if (count > 0) std::memcpy(reinterpret_cast<unsigned char*>(text + 1), points.Narrow().data(), count);
  return text;
}

// Opens a control run with its first character. The kind is a first guess that AddControl corrects
// as more arrive: a CR may still become CRLF, and a character other than tab, LF or CR is mixed
// from the start. mExpectCR must start true, because AddControl counts only while it is set.
void cZodiZeroParse::StartControl(tTextPoint c) {
  mControl = mPool.New<rTCT_CONTROL>();
  mToken->control = mControl;
  mControl->kind = c == cnTab ? TCC_TABS : c == cnLF ? TCC_LF : c == cnCR ? TCC_CR : TCC_MIXED;
  mControl->count = 1;
  mControlText.assign(1, static_cast<char>(c));
  mExpectCR = true;
}

// Keeps kind and count right after each character. CR LF CR LF goes CR with 1, CRLF with 1, CRLF
// still 1 while the pair is half read, then CRLF with 2. CR CR LF becomes mixed with 3, because
// the LF follows more than one CR.
void cZodiZeroParse::AddControl(tTextPoint c) {
  rTCT_CONTROL& run = *mControl;
  mControlText.push_back(static_cast<char>(c));
  switch (run.kind) {
    case TCC_TABS:
      if (c != cnTab) run.kind = TCC_MIXED;
      break;
    case TCC_CR:
      if (c == cnLF && run.count == 1) {
        run.kind = TCC_CRLF;
        // The CR was counted as a single character. The count starts again at 0, and the increment
        // at the end of the method makes it one pair.
        run.count = 0;
      } else if (c != cnCR) {
        run.kind = TCC_MIXED;
      }
      break;
    case TCC_LF:
      if (c != cnLF) run.kind = TCC_MIXED;
      break;
    case TCC_CRLF:
      // Within CRLF the flag says which half comes next. It is cleared between CR and LF, which
      // also holds back the count until the pair is complete.
      if (mExpectCR) {
        if (c == cnCR)
          mExpectCR = false;
        else
          run.kind = TCC_MIXED;
      } else {
        mExpectCR = true;
        if (c != cnLF) run.kind = TCC_MIXED;
      }
      break;
    default:
      break;
  }
  // A mixed run counts its characters, however it became mixed.
  if (run.kind == TCC_MIXED)
    run.count = static_cast<int32_t>(mControlText.size());
  else if (mExpectCR)
    ++run.count;
}

void cZodiZeroParse::CloseControl() {
  rTCT_CONTROL& run = *mControl;
  mControl = nullptr;
  // Pairs that end on a lone CR are no longer pairs.
  if (run.kind == TCC_CRLF && !mExpectCR) {
    run.kind = TCC_MIXED;
    run.count = static_cast<int32_t>(mControlText.size());
  }
  run.text = mPool.Copy(mControlText);
}

// ---- text phases ----

namespace {

// Copies the few bytes of a word without a call.
inline void copy_short(unsigned char* to, const uint8_t* from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    // One to three bytes: for 3 the indexes are 0, 1 and 2, for 2 they are 0, 1 and 1, and for 1
    // all three are 0.
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace

// The TextPoints already read, as the text phases scan them: the block's 32-bit values, or
// the block's bytes with the class and TextPoint of each byte.
struct cZodiZeroParse::rPointsAhead {
  // Points one past the current TextPoint, so p[-1] is the current one and may be read. From moves
  // the view along and keeps that rule. rBytesAhead offers the same methods, which lets the
  // templates below work on either.
  const tTextPoint* p;
  rPointsAhead From(int32_t k) const { return {p + k}; }
  bool Space(int32_t k) const { return p[k] == cnSpace; }
  bool Nbsp(int32_t k) const { return p[k] == cnNoBreakSpace; }
  bool Control(int32_t k) const { return p[k] >= 0 && p[k] < cnSpace; }
  tTextPoint Point(int32_t k) const { return p[k]; }
  // How many of the count continue a text run; plain stays set when their bytes are their
  // own TextPoints (unused here).
  int32_t TextLength(int32_t count, bool& plain) const {
    (void)plain;
    int32_t k = 0;
    while (k < count && is_run_text(p[k])) ++k;
    return k;
  }
  // The text of the current TextPoint and the count after it.
  rTCText* MakeText(cZodiZeroParse& parse, int32_t count, bool) const {
    tTextPoint largest = p[-1];
    for (int32_t k = 0; k < count; ++k) largest = std::max(largest, p[k]);
    return parse.MakeText(p - 1, size_t(count) + 1, largest);
  }
  void AddTo(cCollectedText& run, int32_t count) const {
    tTextPoint largest = 0;
    for (int32_t k = 0; k < count; ++k) largest = std::max(largest, p[k]);
    run.Add(p, size_t(count), largest);
  }
};

struct cZodiZeroParse::rBytesAhead {
  // Copies of what the loops need, so that they stay in registers while tokens are written.
  const uint8_t* p;
  const tTextPoint* table;
  const uint16_t* klass;
  bool ascii_same;
  rBytesAhead From(int32_t k) const { return {p + k, table, klass, ascii_same}; }
  bool Space(int32_t k) const { return klass[p[k]] & BC_SPACE; }
  bool Nbsp(int32_t k) const { return klass[p[k]] & BC_NBSP; }
  bool Control(int32_t k) const { return klass[p[k]] & BC_CONTROL; }
  tTextPoint Point(int32_t k) const { return table[p[k]]; }
  // Counts the bytes that continue a text run. plain is cleared when one of them stands for
  // another TextPoint or for one above 255, and is not set again, so it tells MakeText whether the
  // bytes can be copied as they are.
  int32_t TextLength(int32_t count, bool& plain) const {
    int32_t k = 0;
#if defined(__SSE2__)
    // Words end at unpredictable lengths: sixteen bytes at a time end with one decision.
    // Below 128 the page is ASCII, where text is above the space and not "~"; a byte above
    // 127 is asked of its class. The block's buffer is padded for the bytes past its end.
    if (ascii_same) {
      const __m128i above_space = _mm_set1_epi8(' ' + 1), tilde = _mm_set1_epi8('~');
      while (k < count) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        // Bytes above 127 are negative: below the space too.
        const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, tilde), _mm_cmpgt_epi8(above_space, v));
        // One bit for each of the sixteen bytes, the lowest for the first. For "ab c" the lowest
        // set bit is bit 2, the space, so k moves on by 2.
        const unsigned mask = unsigned(_mm_movemask_epi8(stop));
        if (mask == 0) {
          k += 16;
          continue;
        }
        k += __builtin_ctz(mask);
        // A stop at or past count lies outside the block, and one below 128 is a real end of the
        // run. A byte from 128 up stopped the compare merely by its sign: if its class is text,
        // the scan goes on after it.
        if (k >= count || p[k] < 0x80 || !(klass[p[k]] & BC_TEXT)) break;
        plain = plain && !(klass[p[k]] & (BC_WIDE | BC_MAPPED));
        ++k;
      }
      // The last step can carry k past the end of the block, into the padding, so the result is
      // cut back to count.
      return std::min(k, count);
    }
#endif
    uint16_t seen = 0;
    while (k < count && (klass[p[k]] & BC_TEXT)) seen |= klass[p[k++]];
    plain = plain && !(seen & (BC_WIDE | BC_MAPPED));
    return k;
  }
  // Builds the text of a whole word from the current byte at p[-1] and the count after it. plain
  // speaks for the bytes after the current one, so the class of p[-1] is tested separately.
  [[gnu::always_inline]] rTCText* MakeText(cZodiZeroParse& owner, int32_t count, bool plain) const {
    const size_t n = size_t(count) + 1;
    if (plain && !(klass[p[-1]] & (BC_WIDE | BC_MAPPED))) {
#if defined(__SSE2__)
      // The third argument asks for the slack behind the text. A word of 5 bytes gets 11 more, so
      // the sixteen bytes written stay inside the allocation; a longer word takes the copy below
      // instead.
      if (n <= 16) {
        // Most words: sixteen bytes in one move, with no decision on the length, from the
        // block (padded for the bytes past its end) into the text and the slack after it.
        rTCText* text = owner.NewText(n, EU_BYTE, 16 - n);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + 1),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)));
        return text;
      }
#endif
      rTCText* text = owner.NewText(n, EU_BYTE);
      copy_short(reinterpret_cast<unsigned char*>(text + 1), p - 1, n);
      return text;
    }
    return owner.MakeText(p - 1, n, false);
  }
  void AddTo(cCollectedText& run, int32_t count) const {
    for (int32_t k = 0; k < count; ++k) run.Add(table[p[k]]);
  }
};

template <>
cZodiZeroParse::rPointsAhead cZodiZeroParse::AheadAs<cZodiZeroParse::rPointsAhead>(int32_t& count) {
  return {Ahead(count)};
}

template <>
cZodiZeroParse::rBytesAhead cZodiZeroParse::AheadAs<cZodiZeroParse::rBytesAhead>(int32_t& count) {
  // The current byte itself is not counted: in a fresh block of 4096 with mPos 0 there are 4095
  // ahead. At the last byte of a block the count is 0.
  count = mLen - mPos - 1;
  return {mBytes.get() + mPos + 1, mTable, mByteClass, mAsciiSame};
}

// A caller that knows the bytes stand for themselves passes plain and saves the scan. Otherwise
// the classes found choose the way: wide units when a TextPoint exceeds 255, a translated byte
// each when some differ, a plain copy when none do.
rTCText* cZodiZeroParse::MakeText(const uint8_t* bytes, size_t count, bool plain) {
  uint16_t seen = 0;
  if (!plain) {
    for (size_t k = 0; k < count; ++k) seen |= mByteClass[bytes[k]];
  }
  if (seen & BC_WIDE) {
    // Rare: a character above 255 makes wider units.
    std::vector<tTextPoint> points(count);
    tTextPoint largest = 0;
    for (size_t k = 0; k < count; ++k) largest = std::max(largest, points[k] = mTable[bytes[k]]);
    return MakeText(points.data(), count, largest);
  }
  rTCText* text = NewText(count, EU_BYTE);
  auto* units = reinterpret_cast<unsigned char*>(text + 1);
  if (seen & BC_MAPPED) {
    for (size_t k = 0; k < count; ++k) units[k] = static_cast<unsigned char>(mTable[bytes[k]]);
  } else {
    copy_short(units, bytes, count);
  }
  return text;
}

void cZodiZeroParse::TextStart(tTextPoint c) {
  if (mBlockBytes) return TextStartIn<rBytesAhead>(c);
  TextStartIn<rPointsAhead>(c);
}

// Starts a token at c and carries on through words and spaces without going back to Run. "ab cd~"
// gives the tokens "ab", a space with count 1 and "cd", and then leaves the tilde to the next
// dispatch.
template <class tAhead>
void cZodiZeroParse::TextStartIn(tTextPoint c) {
  // Words and the spaces between them, the bulk of a document, are taken here one token
  // after the other while their ends lie in the TextPoints already read. They are counted
  // in taken and consumed when the loop hands over.
  int32_t count;
  const tAhead all = AheadAs<tAhead>(count);
  int32_t taken = 0;
  auto hand_over = [&] {
    Consume(taken);
    mC = c;
  };
  NewToken();
  for (;;) {
    // The view starts after c, which is the TextPoint at the front of the current token. taken
    // counts the TextPoints behind the one this call began with, so shifting by it keeps p[-1]
    // equal to c.
    const tAhead ahead = all.From(taken);
    const int32_t left = count - taken;
    int32_t k = 0;
    if (c == cnSpace) {
      mToken->type = TCT_SPACES;
      while (k < left && ahead.Space(k)) ++k;
      // k spaces were found after c, and c is the first of the run itself, hence the one added.
      mToken->count = k + 1;
      taken += k;
      if (k == left) {
        // The run may go on in the next block.
        hand_over();
        mPhase = PHASE_SPACE_RUN;
        return;
      }
    } else if (is_run_text(c)) {
      mToken->type = TCT_TEXT;
      bool plain = true;
      k = ahead.TextLength(left, plain);
      // The word touches the end of the block and may go on in the next, so it is collected in
      // mRun rather than stored at once. TextRun takes c and then the rest of the block; the k
      // found here is not added to taken, or those TextPoints would be skipped.
      if (k == left) {
        hand_over();
        StartTextRun();
        mPhase = PHASE_TEXT_RUN;
        return TextRun(c);
      }
      mToken->text = ahead.MakeText(*this, k, plain);
      taken += k;
    } else if (c < cnSpace) {
      hand_over();
      mToken->type = TCT_CONTROL;
      StartControl(c);
      mPhase = PHASE_CONTROL_RUN;
      return ControlRun(-1);
    } else if (c == '~') {
      hand_over();
      mPhase = PHASE_TILDE;
      return;
    } else {
      hand_over();
      // Space, text, control and tilde are ruled out above and negative values do not get past
      // Run, so c is a no-break space here.
      mToken->type = TCT_NBSPACES;
      mToken->count = 1;
      mPhase = PHASE_NBSP_RUN;
      return NbspRun(-1);
    }
    // The token ended before the next TextPoint, which is read already.
    const tTextPoint next = ahead.Point(k);
    // A tilde, a control character, a no-break space or a negative code ends the loop. next is not
    // consumed: Run reads it as the next TextPoint, and an error or the end of the input is
    // thereby handled in the one place that knows them.
    if (next != cnSpace && !is_run_text(next)) {
      mPhase = PHASE_TEXT_START;
      return hand_over();
    }
    ++taken;
    c = next;
    // Nothing is pending after a word or spaces: the token only needs appending.
    mToken = mTokens.Append();
  }
}

// The run phases below take their first TextPoint as -1 when the token was just started
// by it: they then only look ahead for more of the same run.

void cZodiZeroParse::TextRun(tTextPoint c) {
  if (c >= 0) {
    if (!is_run_text(c)) return TextStart(c);
    AppendRun(c);
  }
  if (mBlockBytes) return TextRunIn<rBytesAhead>();
  TextRunIn<rPointsAhead>();
}

template <class tAhead>
void cZodiZeroParse::TextRunIn() {
  int32_t count;
  const tAhead ahead = AheadAs<tAhead>(count);
  bool plain = true;
  const int32_t k = ahead.TextLength(count, plain);
  // Nothing follows in this block. The phase stays PHASE_TEXT_RUN, so the next TextPoint, perhaps
  // the first of a new block, decides whether the run continues.
  if (k == 0) return;
  ahead.AddTo(mRun, k);
  Consume(k);
}

void cZodiZeroParse::SpaceRun(tTextPoint c) {
  if (c >= 0) {
    if (c != cnSpace) return TextStart(c);
    ++mToken->count;
  }
  if (mBlockBytes) return RepeatRunIn<rBytesAhead>(&rBytesAhead::Space);
  RepeatRunIn<rPointsAhead>(&rPointsAhead::Space);
}

void cZodiZeroParse::NbspRun(tTextPoint c) {
  if (c >= 0) {
    if (c != cnNoBreakSpace) return TextStart(c);
    ++mToken->count;
  }
  if (mBlockBytes) return RepeatRunIn<rBytesAhead>(&rBytesAhead::Nbsp);
  RepeatRunIn<rPointsAhead>(&rPointsAhead::Nbsp);
}

// Shared by spaces and no-break spaces, which differ only in the test passed as same. The token
// needs no text, so what is found goes straight into its count.
template <class tAhead>
void cZodiZeroParse::RepeatRunIn(bool (tAhead::*same)(int32_t) const) {
  int32_t count;
  const tAhead ahead = AheadAs<tAhead>(count);
  int32_t k = 0;
  while (k < count && (ahead.*same)(k)) ++k;
  mToken->count += k;
  Consume(k);
}

void cZodiZeroParse::ControlRun(tTextPoint c) {
  if (c >= 0) {
    // The run is closed before TextStart appends the next token, which gives it its final kind,
    // count and text.
    if (c >= cnSpace) {
      CloseControl();
      return TextStart(c);
    }
    AddControl(c);
  }
  if (mBlockBytes) return ControlRunIn<rBytesAhead>();
  ControlRunIn<rPointsAhead>();
}

template <class tAhead>
void cZodiZeroParse::ControlRunIn() {
  int32_t count;
  const tAhead ahead = AheadAs<tAhead>(count);
  int32_t k = 0;
  while (k < count && ahead.Control(k)) AddControl(ahead.Point(k++));
  Consume(k);
}

// Handles the TextPoint after a tilde; the token was appended at the tilde and has no type yet.
// Opening tags enter their phase with its first state and start a map, while closing tags are
// complete with this TextPoint and go back to text.
void cZodiZeroParse::Tilde(tTextPoint c) {
  switch (c) {
    case '(':
      mPhase = PHASE_INSERTABLE;
      mTagState = INS_OPEN;
      StartMap(CAT_TAG);
      return;
    case ')':
      mToken->type = TCT_INSERTABLE_END;
      mPhase = PHASE_TEXT_START;
      return;
    case '<':
      mPhase = PHASE_PROPERTY;
      mTagState = PRP_START;
      StartMap(CAT_LIST_OPEN);
      return;
    case '>':
      mToken->type = TCT_PROPERTIES_END;
      // "~>" closes the span opened last, so nested spans pair from the inside out. "~]" does the
      // same for structures with a stack of its own, so the two kinds do not disturb each other.
      PairWithLatest(mOpenSpans);
      mPhase = PHASE_TEXT_START;
      return;
    case '[':
      mPhase = PHASE_STRUCTURE;
      mTagState = STR_OPEN;
      StartMap(CAT_TAG);
      return;
    case '\\':
      mPhase = PHASE_SECTION;
      mTagState = SEC_OPEN;
      StartMap(CAT_TAG);
      return;
    case ']':
      mToken->type = TCT_STRUCTURE_END;
      PairWithLatest(mOpenStructures);
      mPhase = PHASE_TEXT_START;
      return;
    case '{':
      mPhase = PHASE_METADATA;
      mTagState = MET_OPEN;
      StartMap(CAT_TAG);
      return;
    case '}':
      mToken->type = TCT_BRACE_END;
      mPhase = PHASE_TEXT_START;
      return;
    case '~':
      // "~~" is text, and the second tilde starts no tag.
      mToken->type = TCT_TEXT;
      StartTextRun();
      AppendRun('~');
      AppendRun('~');
      mPhase = PHASE_TEXT_RUN;
      TextRun(-1);
      return;
    default:
      // An ordinary tilde becomes the start of a text run, and c is then judged as usual. In "~a"
      // both end up in one text; in "~ " TextRun hands the space to TextStart, and the tilde stays
      // a text of its own.
      mToken->type = TCT_TEXT;
      StartTextRun();
      AppendRun('~');
      mPhase = PHASE_TEXT_RUN;
      TextRun(c);
      return;
  }
}

// ---- pairing ----

void cZodiZeroParse::PairWithLatest(std::vector<rTCToken*>& open) {
  // A closing tag with nothing open is accepted and simply stays without a pair.
  if (open.empty()) return;
  rTCToken* start = open.back();
  open.pop_back();
  start->pair = mToken;
  mToken->pair = start;
}

void cZodiZeroParse::PairSectionEnd() {
  // Only the latest section start is remembered, and it is forgotten once paired. A second section
  // end without a new start therefore stays unpaired.
  if (!mLastSectionTag) return;
  mLastSectionTag->pair = mToken;
  mToken->pair = mLastSectionTag;
  mLastSectionTag = nullptr;
}

// Turns the current token into a section start and makes it the border for the searches. The
// stacks, the name maps and their indexed flags must be reset together: a map kept with its flag
// cleared would be filled a second time. mSectionsByName is left alone, as section ends may look
// past this border.
void cZodiZeroParse::BecomeSection() {
  mToken->type = TCT_SECTION;
  mToken->section = mPool.New<rTCT_SECTION>();
  mLastSectionTag = mToken;
  // Searches back stop at a section start: nothing before it pairs with what follows.
  mSectionFloor = mToken;
  mOpenSpans.clear();
  mOpenStructures.clear();
  mStructuresIndexed = mEntriesIndexed = mPropertiesIndexed = false;
  mStructuresByName.clear();
  mEntriesByName.clear();
  mPropertiesByName.clear();
}

// Joins both parts into one lookup key; the separator keeps "a" with "bc" apart from "ab" with
// "c". The result refers to mKey, so it is valid until the next call and has to be used or copied
// before that.
const std::string& cZodiZeroParse::Key(std::string_view name, std::string_view label) {
  // Names and labels hold no TextPoint below 32, so the separator cannot occur in them.
  mKey.assign(name);
  mKey += '\x01';
  mKey += label;
  return mKey;
}

// Fills a name map on the first closing tag that needs it, so a section without such tags costs
// nothing. The walk runs from behind the section start, or from the first token, up to but not
// including mToken. Once indexed is set it is not repeated, so an opening tag completed later is
// found only if it is added through the same add method.
void cZodiZeroParse::IndexOnce(bool& indexed, void (cZodiZeroParse::*add)(rTCToken*)) {
  if (indexed) return;
  for (rTCToken* token = mSectionFloor ? mSectionFloor->next : mTokens.FirstToken(); token && token != mToken;
       token = token->next)
    (this->*add)(token);
  indexed = true;
}

// Links the records of the two section tags, in addition to the link between tokens made by
// PairSectionEnd. An end whose name and label match no known start is left without a partner.
void cZodiZeroParse::PairSectionByName() {
  rTCT_SECTION* end = mToken->section;
  const auto found = mSectionsByName.find(Key(end->name, end->label));
  if (found == mSectionsByName.end()) return;
  rTCT_SECTION* start = found->second->section;
  start->partner = end;
  end->partner = start;
}

void cZodiZeroParse::AddStructure(rTCToken* token) {
  const rTCT_STRUCTURE* record = token->structure;
  // The type is tested first, so the record is not looked into for other kinds of token.
  // Structures that have a partner already, and references, cannot be closed by a later end.
  if (token->type != TCT_STRUCTURE || !record || record->partner || record->reference) return;
  mStructuresByName[Key(record->name, record->label)].push_back(token);
}

void cZodiZeroParse::PairStructureByName() {
  IndexOnce(mStructuresIndexed, &cZodiZeroParse::AddStructure);
  rTCT_STRUCTURE* end = mToken->structure;
  const auto found = mStructuresByName.find(Key(end->name, end->label));
  if (found == mStructuresByName.end() || found->second.empty()) return;
  // Tokens are added in document order, so the last one is the nearest before the end tag. It is
  // taken off the list, and the next end of the same name gets the one before it.
  rTCT_STRUCTURE* start = found->second.back()->structure;
  found->second.pop_back();
  start->partner = end;
  end->partner = start;
}

void cZodiZeroParse::AddEntry(rTCToken* token) {
  const rTCT_METADATA* record = token->metadata;
  // Entries that can be closed by name are those of the two kinds tested below that are no
  // variables and have no partner yet. Others stay out of the map and so cannot take an end meant
  // for one of these.
  if (token->type != TCT_METADATA || !record || record->partner || record->variable) return;
  if (record->kind != TCM_PROPERTIES && record->kind != TCM_LIST) return;
  mEntriesByName[Key(record->name, record->label)].push_back(token);
}

void cZodiZeroParse::PairEntryEnd() {
  IndexOnce(mEntriesIndexed, &cZodiZeroParse::AddEntry);
  rTCT_METADATA* end = mToken->metadata;
  const auto found = mEntriesByName.find(Key(end->name, end->label));
  if (found == mEntriesByName.end() || found->second.empty()) return;
  rTCT_METADATA* start = found->second.back()->metadata;
  found->second.pop_back();
  start->partner = end;
  end->partner = start;
}

// Adds the open properties of one tag by name. Those of the same name in the same tag form a
// group, a range in open.properties. If tag A has two and a later tag B one, the groups are A from
// 0 to 2 and B from 2 to 3, so the last group always ends where the list ends.
void cZodiZeroParse::AddSpan(rTCToken* token) {
  if (token->type != TCT_PROPERTIES || !token->properties) return;
  for (rTCProperty* property = token->properties->First(); property; property = property->next) {
    if (property->partner) continue;
    // A variable is marked by "#" in the first part of the key, so a variable and a property of
    // the same name do not close each other.
    rOpenProperties& open = mPropertiesByName[Key(property->variable ? "#" : "", property->name)];
    const auto at = static_cast<uint32_t>(open.properties.size());
    if (open.groups.empty() || open.groups.back().token != token) open.groups.push_back({token, at, at, 0});
    open.properties.push_back(property);
    open.groups.back().end = at + 1;
  }
}

// Takes the latest tag first, but the properties within that tag from first to last. With groups A
// from 0 to 2 and B from 2 to 3, three closings pair with the properties 2, 0 and 1.
void cZodiZeroParse::PairClosedProperty(rTCProperty* closing) {
  IndexOnce(mPropertiesIndexed, &cZodiZeroParse::AddSpan);
  const auto found = mPropertiesByName.find(Key(closing->variable ? "#" : "", closing->name));
  if (found == mPropertiesByName.end() || found->second.groups.empty()) return;
  rOpenProperties& open = found->second;
  rPropertyGroup& group = open.groups.back();
  rTCProperty* start = open.properties[group.begin + group.taken++];
  // The group is used up. Cutting the list at its begin removes all of it, and the group before
  // becomes the last one again. group refers into groups and is not used after the pop.
  if (group.begin + group.taken == group.end) {
    open.properties.resize(group.begin);
    open.groups.pop_back();
  }
  start->partner = closing;
  closing->partner = start;
}

// ---- tag maps ----

void cZodiZeroParse::StartMap(uint8_t second_category) {
  if (!mMapOn) return;
  mMapToken = mToken;
  mMapText.Clear();
  mMapText.Add('~');
  mMapText.Add(mC);
  mMapRuns.clear();
  if (second_category == CAT_TAG) {
    mMapRuns.push_back({CAT_TAG, 1, 2});
  } else {
    mMapRuns.push_back({CAT_TAG, 1, 1});
    mMapRuns.push_back({second_category, 2, 1});
  }
}

void cZodiZeroParse::RecordMap(uint8_t category) {
  if (!mMapToken) return;
  mMapText.Add(mC);
  // Neighbours of the same category extend the last run. A new run starts at the size of the text
  // after adding mC, which is its position counted from 1: the first TextPoint after "~<" gets
  // start 3.
  if (!mMapRuns.empty() && mMapRuns.back().category == category)
    ++mMapRuns.back().count;
  else
    mMapRuns.push_back({category, static_cast<int32_t>(mMapText.Size()), 1});
}

// Copies the collected runs into objects from the pool and attaches them to the token the map was
// started for, which NewToken relies on to finish a map before mToken moves on. Without a started
// map it does nothing.
void cZodiZeroParse::CommitMap() {
  rTCToken* token = mMapToken;
  if (!token) return;
  mMapToken = nullptr;
  auto* map = mPool.New<rTCTagMap>();
  map->text = MakeText(mMapText);
  map->entries = mPool.New<cTCTagMapEntries>();
  for (const rMapRun& run : mMapRuns) {
    auto* entry = mPool.New<rTCTagMapEntry>();
    entry->category = run.category;
    entry->start = run.start;
    entry->count = run.count;
    map->entries->Append(entry);
  }
  mTokens.SetMap(token, map);
}

// The parser runs the engine here, so the token model and the parser class need nothing of it.
bool cParserZodiZero::OpenEncoding(cEncoding* encoding, const tProgress& progress) {
  // A parser that has been opened reports success at once and does not look at the encoding passed
  // in.
  if (mOpened) return true;
  return zef_guarded(this, false, [&] {
    if (!encoding) raise_unit_error(errZodiZeroParser, zodizero_error_string, "{en=NIL}");
    if (!encoding->IsAssociated()) raise_unit_error(errZodiZeroParser, zodizero_error_string, "{not en.IsAssociated}");
    cZodiZeroParse parse(*this, *encoding, progress);
    parse.Run();
    // Set after Run has returned, so a parse that ends in an exception does not count as opened.
    // The tokens read up to that point were completed by Run before it passed the exception on.
    mOpened = true;
    return true;
  });
}
