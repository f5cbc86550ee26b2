// The state of one ZodiZero parse, shared by the files of the parser unit and by no other
// unit. It lives on the stack of cParserZodiZero::OpenEncoding for the duration of one
// parse; the parser object keeps only its tokens and the outcome.
//
// The parse is a single pass over the TextPoints with a phase and a stack of phases: a tag
// phase starts a sub-phase (a name, a label, a comment, a value, a type) by pushing itself
// and switching; the sub-phase pops when it meets a TextPoint that is not its own and hands
// that TextPoint back, so the tag sees it in the state it continues in. The numbers of
// phases and states are those the error tags name.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

enum eTCPhase : uint8_t {
  PHASE_SECTION = 1,
  PHASE_PROPERTIES = 2,
  PHASE_PROPERTY = 3,
  PHASE_METADATA = 4,
  PHASE_STRUCTURE = 5,
  PHASE_INSERTABLE = 6,
  PHASE_VALUE = 8,
  PHASE_TYPE = 9,
  PHASE_TEXT_START = 10,
  PHASE_CONTROL_RUN = 12,
  PHASE_TEXT_RUN = 13,
  PHASE_DEREF = 15,
  PHASE_EMBEDDED = 16,
  PHASE_ID = 18,
  PHASE_LABEL = 21,
  PHASE_NBSP_RUN = 23,
  PHASE_COMMENT = 24,
  PHASE_SPACE_RUN = 28,
  PHASE_TILDE = 29,
  PHASE_NUMB = 30,
  PHASE_ERROR = 36,  // what a pop of the empty phase stack gives
};

// Sub-states of the tag phases (one variable serves SECTION, PROPERTY, METADATA,
// STRUCTURE and INSERTABLE).
enum : uint8_t {
  SEC_OPEN = 10,
  SEC_OPEN_AFTER = 11,
  SEC_ID_END = 13,
  SEC_IDLABEL_AFTER = 14,
  SEC_EXIT_OPEN = 23,
  SEC_EXIT_ID_END = 25,
  SEC_EXIT_AFTER = 26,
  SEC_PROPERTIES_AFTER = 33,

  PRP_START = 10,
  PRP_EXIT_AFTER = 14,
  PRP_EXIT_OPEN_MORE = 22,
  PRP_EXIT_OPEN = 23,
  PRP_EXIT_ESCAPE = 29,
  PRP_EXIT_NEXT = 33,

  MET_NEXT_TOKEN_AFTER = 0,
  MET_TYPEDECL_BEFORE = 1,
  MET_TYPEDECL_END = 2,
  MET_TYPEDECL_AFTER = 3,
  MET_TYPEDECL_ASSIGN = 4,
  MET_OPEN = 10,
  MET_OPEN_AFTER = 11,
  MET_ID_END = 13,
  MET_ID_END_AFTER = 14,
  MET_ALIAS_OPEN = 15,
  MET_ALIAS_END = 16,
  MET_LABEL_AFTER = 21,
  MET_EXIT_OPEN = 23,
  MET_EXIT_ID_END = 25,
  MET_EXIT_AFTER = 26,
  MET_VAR_DATA_AFTER = 29,
  MET_VAR_END = 31,
  MET_VAR_END_AFTER = 32,
  MET_PROPERTIES_AFTER = 33,
  MET_ALIAS_AFTER = 34,
  MET_VAR_TYPE_AFTER = 35,

  STR_OPEN = 10,
  STR_OPEN_AFTER = 11,
  STR_ID_END = 13,
  STR_ID_END_AFTER = 14,
  STR_EXIT_OPEN = 23,
  STR_EXIT_ID_END = 25,
  STR_EXIT_AFTER = 26,
  STR_PROPERTIES_AFTER = 33,

  INS_CAST_ID_END = 1,
  INS_CAST_ENTRY_AFTER = 2,
  INS_CAST_NEXT_AFTER = 3,
  INS_OPEN = 10,
  INS_ID_END = 13,
  INS_ID_END_AFTER = 14,
  INS_VAR_END = 31,
  INS_TILDES = 32,
  INS_PROPERTIES_AFTER = 33,
};

// PROPERTIES (a property list).
enum : uint8_t {
  PRS_IDVAR_BEFORE = 10,
  PRS_IDVAR_AFTER = 11,
  PRS_TYPE_AFTER = 12,
  PRS_DATA_AFTER = 13,
};

// VALUE.
enum : uint8_t {
  VAL_CAST_ID_END = 1,
  VAL_CAST_ENTRY_AFTER = 2,
  VAL_CAST_NEXT_AFTER = 3,
  VAL_START = 10,
  VAL_RECORD_ID_AFTER = 12,
  VAL_AFTER_WORD = 13,
  VAL_ARRAY = 14,
  VAL_AFTER_REFERENCE = 20,
  VAL_NUMBER_DONE = 22,
  VAL_NUMBER = 23,
  VAL_RECORD_FIELD = 27,
  VAL_DATA_SEQUENCE = 28,
  VAL_DONE = 29,
  VAL_RECORD_END = 30,  // the context of what encloses a record, taken back at its ")"
  VAL_RECORD_ENTRY_AFTER = 33,
};

// TYPE.
enum : uint8_t {
  TYP_DIM_BEFORE = 1,
  TYP_DIM_AFTER = 2,
  TYP_DIM_NEXT = 3,
  TYP_OPEN = 10,
  TYP_OPEN_CAST = 11,
  TYP_AFTER_NAME = 13,
  TYP_ENUM_END = 14,
};

// DEREF.
enum : uint8_t {
  DRF_DEREF_OPEN = 10,
  DRF_STEP_NAME = 11,
  DRF_INDEX_OPEN = 12,
  DRF_INDEX_NUMBER = 18,
  DRF_INDEX_AFTER = 23,
  DRF_AFTER_INDEX = 33,
};

// EMBEDDED.
enum : uint8_t {
  EMB_COUNTED = 1,  // a number of positions
  EMB_SEARCH = 2,   // up to the first occurrence of the delimiter
};

// The mode shared by LABEL, NUMBER and DATA_SEQUENCE (and the return state of an alias).
enum : uint8_t {
  LAB_OPEN = 10,
  LAB_NEST_END = 11,
  LAB_PART = 23,
  LAB_AFTER_QUOTE = 26,
  LAB_STRING = 28,

  NMB_INTEGER = 10,
  NMB_FRACTION = 11,
  NMB_EXPONENT_SIGN = 14,
  NMB_EXPONENT_FIRST = 15,
  NMB_EXPONENT = 16,
  NMB_HEX = 17,

  DSQ_BEFORE_PART = 10,
  DSQ_AFTER_PERCENT = 13,
  DSQ_DECIMAL = 14,
  DSQ_AFTER_DOLLAR = 17,
  DSQ_HEX = 18,
  DSQ_QUOTED = 28,
  DSQ_AFTER_QUOTE = 29,
  DSQ_AFTER_CODE = 30,
};

// Categories of the tag maps: the syntactic role of the characters.
enum : uint8_t {
  CAT_TAG = 0,
  CAT_TILDES = 1,
  CAT_BLANK = 2,
  CAT_BREAK = 3,
  CAT_COMMENT = 4,
  CAT_NAME = 5,
  CAT_LABEL = 6,
  CAT_TYPE = 7,
  CAT_VARIABLE = 8,
  CAT_DECLARATION = 9,
  CAT_VALUE = 11,
  CAT_DATA_PLUS = 12,
  CAT_ASSIGN = 13,
  CAT_NEXT_TOKEN = 14,
  CAT_LIST_OPEN = 15,
  CAT_LIST_NEXT = 16,
  CAT_COLON = 17,
  CAT_EQUALS = 18,
  CAT_LIST_CLOSE = 19,
  CAT_DIM_OPEN = 20,
  CAT_DIM_NEXT = 21,
  CAT_DIM_DIGITS = 22,
  CAT_DIM_CLOSE = 23,
  CAT_ARRAY_OPEN = 24,
  CAT_ARRAY_NEXT = 25,
  CAT_ARRAY_CLOSE = 26,
  CAT_RECORD_OPEN = 27,
  CAT_RECORD_NEXT = 28,
  CAT_RECORD_ASSIGN = 29,
  CAT_RECORD_CLOSE = 30,
  CAT_CAST_OPEN = 31,
  CAT_CAST_NEXT = 32,
  CAT_CAST_CLOSE = 33,
};

// Character classes of the TextPoints below 256 (letters are ASCII and "_").
enum : uint8_t {
  CC_LETTER = 1,
  CC_DIGIT = 2,
  CC_HEX = 4,
  CC_BLANK = 8,   // tab, space
  CC_BREAK = 16,  // CR, LF
  CC_NAME = CC_LETTER | CC_DIGIT,
  CC_SPACE = CC_BLANK | CC_BREAK,
};
extern const uint8_t cnTCClass[256];
inline uint8_t tc_class(tTextPoint c) { return static_cast<uint32_t>(c) < 256 ? cnTCClass[c] : uint8_t(0); }

// The deepest nesting of values and of paths: deeper input is refused instead of growing
// the stacks (and the lists that hang off each level) without bound.
constexpr int32_t cnZodiZeroMaxDepth = 256;

// TextPoints being collected for a text: bytes while each is below 256 (nearly always),
// 32-bit values from the first one above.
class cCollectedText {
public:
  void Clear() {
    mNarrow.clear();
    mWide.clear();
    mLargest = 0;
  }
  void Add(tTextPoint c) {
    if (c > mLargest) Widen(c);
    if (mLargest <= 0xFF)
      mNarrow.push_back(static_cast<char>(c));
    else
      mWide.push_back(c);
  }
  // TextPoints below 256, one byte each.
  void Add(const uint8_t* bytes, size_t count) {
    if (mLargest <= 0xFF) {
      // The largest in a local: the bytes may alias the member, which would be stored at each.
      uint8_t largest = 0;
      for (size_t k = 0; k < count; ++k) largest = std::max(largest, bytes[k]);
      mLargest = std::max<tTextPoint>(mLargest, largest);
      mNarrow.append(reinterpret_cast<const char*>(bytes), count);
    } else {
      mWide.insert(mWide.end(), bytes, bytes + count);
    }
  }
  // A run of TextPoints whose largest is known.
  void Add(const tTextPoint* points, size_t count, tTextPoint largest) {
    if (largest > mLargest) Widen(largest);
    if (mLargest <= 0xFF) {
      const size_t at = mNarrow.size();
      mNarrow.resize(at + count);
      for (size_t k = 0; k < count; ++k) mNarrow[at + k] = static_cast<char>(points[k]);
    } else {
      mWide.insert(mWide.end(), points, points + count);
    }
  }
  tTextPoint Largest() const { return mLargest; }
  size_t Size() const { return mLargest <= 0xFF ? mNarrow.size() : mWide.size(); }
  const std::string& Narrow() const { return mNarrow; }
  const std::vector<tTextPoint>& Wide() const { return mWide; }

private:
  void Widen(tTextPoint largest) {
    if (mLargest <= 0xFF && largest > 0xFF) {
      mWide.assign(mNarrow.begin(), mNarrow.end());
      for (tTextPoint& c : mWide) c &= 0xFF;  // the bytes were unsigned TextPoints
      mNarrow.clear();
    }
    mLargest = largest;
  }

  std::string mNarrow;
  std::vector<tTextPoint> mWide;
  tTextPoint mLargest = 0;
};

class cZodiZeroParse {
public:
  cZodiZeroParse(cParserZodiZero& parser, cEncoding& encoding, const cParserZodiZero::tProgress& progress);
  cZodiZeroParse(const cZodiZeroParse&) = delete;
  cZodiZeroParse& operator=(const cZodiZeroParse&) = delete;

  // The whole parse; raises on failure after storing the failure position, with the
  // tokens made so far complete.
  void Run();

private:
  // A value context of cEntryStack: where a value nested in another continues.
  struct rEntryContext {
    uint8_t state;
    cTCProperties* properties;
    rTCProperty* property;
    cTCEntries* entries;
    rTCValue* value;
  };
  // A path context of cDerefStack.
  struct rDerefContext {
    uint8_t state;
    cTCDeref* path;
    rTCDerefStep* step;
  };
  // The open properties of one name (and variable mark) since the section start, in
  // document order, grouped by span: a closing by name takes the first one not yet closed
  // of the nearest span, which is always in the last group.
  struct rPropertyGroup {
    const rTCToken* token;
    uint32_t begin;  // its properties are properties[begin .. end)
    uint32_t end;
    uint32_t taken;  // how many of them are closed
  };
  struct rOpenProperties {
    std::vector<rTCProperty*> properties;
    std::vector<rPropertyGroup> groups;
  };
  struct rMapRun {
    uint8_t category;
    int32_t start;
    int32_t count;
  };

  // Classes of the bytes of a single-byte session, by their TextPoints.
  enum : uint16_t {
    BC_TEXT = 1,        // continues a text run
    BC_SPACE = 2,       // a space
    BC_NBSP = 4,        // a no-break space
    BC_CONTROL = 8,     // below 32
    BC_WIDE = 16,       // above 255
    BC_MAPPED = 32,     // a TextPoint other than the byte's value
    // Bytes that are their own TextPoints and continue, without a step of their own:
    BC_NAME = 64,       // a name (letters, digits, "_")
    BC_COMMENT = 128,   // a comment (not "}")
    BC_QUOTED = 256,    // a quoted data sequence (32 or above, not a quote)
  };
  struct rPointsAhead;
  struct rBytesAhead;

  // ---- input ----
  tTextPoint StartFeed();
  [[gnu::always_inline]] tTextPoint NextFeed() {
    if (++mPos >= mLen) return Refill();
    return mBlockBytes ? mTable[mBytes[mPos]] : mBuffer[mPos];
  }
  tTextPoint Refill();
  // The TextPoints already read after the current one, for the loops that take a run of
  // them at once (none while a progress function or the tag maps need every step).
  // Of a block of bytes, a window of them is translated for these loops: a tag's name or
  // value is short, and the rest of the block may well be text the text phases take as
  // bytes.
  const tTextPoint* Ahead(int32_t& count) {
    if (!mBlockBytes) {
      count = mFast ? mLen - mPos - 1 : 0;
    } else {
      const int32_t end = std::min(mLen, mPos + 1 + cnTranslatedAhead);
      if (mTranslated < end) Translate(end);
      count = end - mPos - 1;
    }
    return mBuffer.get() + mPos + 1;
  }
  static constexpr int32_t cnTranslatedAhead = 64;
  // The same for the text phases, as TextPoints or as bytes.
  template <class tAhead>
  tAhead AheadAs(int32_t& count);
  // In a block of bytes: how many of the bytes already read after the current one are of
  // the class. The loops over TextPoints that a tag's phases make of Ahead take these
  // instead, and leave the bytes of other classes to their steps.
  int32_t AheadOfClass(uint16_t klass, const uint8_t*& bytes) const {
    bytes = mBytes.get() + mPos + 1;
    int32_t n = 0;
    while (n < mLen - mPos - 1 && (mByteClass[bytes[n]] & klass)) ++n;
    return n;
  }
  // Makes the TextPoints of the block of bytes from the current one to end (exclusive).
  void Translate(int32_t end);
  // Takes count TextPoints of Ahead as consumed.
  void Consume(int32_t count) {
    mPos += count;
    mI += count;
  }
  void HandBack() { mHandBack = true; }
  void Dispatch(tTextPoint c);
  void Progress();
  void Finish();

  // ---- failures ----
  [[noreturn]] void Syntax() const;
  [[noreturn]] void Unfinished() const;
  [[noreturn]] void Failure(std::string_view tag) const;
  [[noreturn]] void BadInput(tTextPoint c) const;
  // The nesting of values or paths is deeper than cnZodiZeroMaxDepth.
  [[noreturn]] void TooDeep() const;

  // ---- tokens, runs, texts ----
  void NewToken();
  void FlushPending();
  void StartTextRun();
  void AppendRun(tTextPoint c) { mRun.Add(c); }
  void FlushText();
  void StartControl(tTextPoint c);
  void AddControl(tTextPoint c);
  void CloseControl();
  // A text in the pool holding a copy of the TextPoints, in the narrowest unit width.
  rTCText* MakeText(const cCollectedText& points);
  rTCText* MakeText(const tTextPoint* points, size_t count, tTextPoint largest);
  // The same of bytes of a single-byte session, translated; plain when each byte is known
  // to be its own TextPoint.
  rTCText* MakeText(const uint8_t* bytes, size_t count, bool plain);
  // slack: bytes past the units the caller may write (see cZodiZeroPool::AllocateWithSlack).
  [[gnu::always_inline]] rTCText* NewText(size_t count, int32_t width, size_t slack = 0) {
    if (count > size_t(INT32_MAX / width)) Failure("{token.data.SetLength}");
    // The record and its units in one piece.
    void* memory = mPool.AllocateWithSlack(sizeof(rTCText) + count * size_t(width), alignof(rTCText), slack);
    auto* text = new (memory) rTCText;
    text->count = static_cast<int32_t>(count);
    text->unit_width = static_cast<uint8_t>(width);
    return text;
  }

  // ---- text phases ----
  void TextStart(tTextPoint c);
  void TextRun(tTextPoint c);
  void SpaceRun(tTextPoint c);
  void NbspRun(tTextPoint c);
  void ControlRun(tTextPoint c);
  template <class tAhead>
  void TextStartIn(tTextPoint c);
  template <class tAhead>
  void TextRunIn();
  template <class tAhead>
  void RepeatRunIn(bool (tAhead::*same)(int32_t) const);
  template <class tAhead>
  void ControlRunIn();
  void Tilde(tTextPoint c);

  // ---- tag phases and sub-phases ----
  void Section(tTextPoint c);
  void Property(tTextPoint c);
  void Properties(tTextPoint c);
  void Metadata(tTextPoint c);
  void Structure(tTextPoint c);
  void Insertable(tTextPoint c);
  void Type(tTextPoint c);
  void Id(tTextPoint c);
  void Label(tTextPoint c);
  bool LabelMark(tTextPoint c);
  void Comment(tTextPoint c);
  void Numb(tTextPoint c);

  [[gnu::always_inline]] void Push(uint8_t phase) {
    mPhases.push_back(mPhase);
    mPhase = phase;
  }
  // An empty stack gives PHASE_ERROR, which the next step reports.
  [[gnu::always_inline]] void Pop() {
    if (mPhases.empty()) {
      mPhase = PHASE_ERROR;
      return;
    }
    mPhase = mPhases.back();
    mPhases.pop_back();
  }
  // Skips a blank or a break inside a tag; false for any other class.
  [[gnu::always_inline]] bool Blank(uint8_t klass) {
    if (!(klass & CC_SPACE)) return false;
    Rec(klass & CC_BLANK ? CAT_BLANK : CAT_BREAK);
    return true;
  }
  void BeginComment();
  // Collects a name into field (first < 0: it starts empty, else with that letter).
  void BeginName(std::string_view* field, uint8_t category, tTextPoint first);
  // Collects a label into field, after the text given.
  void BeginLabel(std::string_view* field, uint8_t category, std::string_view initial);
  void EndCollect();
  // Starts a property list of the current tag; the list continues in mProperties.
  void StartList(cTCProperties* list, bool in_parentheses);
  void EndList();
  // The tag ends with the character recorded under category.
  void EndTag(uint8_t category);
  void TagEnded();
  void NextTokenOfTag();

  rTCProperty* NewProperty(bool variable);
  rTCType* NewType();
  void BecomeSection();

  // ---- values ----
  void StartValue(rTCValue* value);
  void Value(tTextPoint c);
  // The states inside lists, records and casts, which skip blanks and comments.
  void NestedValue(tTextPoint c);
  void Number(tTextPoint c);
  void NumberDone();
  void DataSequence(tTextPoint c);
  // Reads a data sequence into the field, from its opening character on.
  void BeginData(rTCText** field, tTextPoint opening);
  void AppendCode(bool hex);
  void CommitData();
  void DataEnds();
  // The value ends: the context it was started from continues, or the phase that started
  // the outermost value; with consumed false the current TextPoint is handed back to it.
  void ValueEnds(bool consumed);
  // No value where one must stand: the values that enclose it end at once, and the tag
  // that started the outermost one reads the TextPoint with what it had then.
  void AbandonValue();
  // Value contexts (cEntryStack), bounded by cnZodiZeroMaxDepth.
  void PushContext(uint8_t state);
  void PopContext();

  // Lists, records and casts, from VALUE state VAL_START on "[", "(" and "&" with mValue
  // the element to fill; the current TextPoint is not yet recorded in a tag map.
  void StartList();
  void StartRecord();
  void StartCast();
  // The list that takes a cast's further values (at "," in a cast of a value or an
  // insertable); at the second value the cast's one value becomes its first element.
  cTCEntries* CastList(rTCCast* cast, bool second);
  // A further element of the list in mEntries becomes the value read next.
  void NextElement(uint8_t state);
  // From METADATA on "[" after an entry's or variable's name: the record's kind is
  // TCM_LIST already; the tag continues in MET_PROPERTIES_AFTER when the list closes.
  void StartEntryList();

  // ---- dereference paths ----
  // From VALUE state VAL_AFTER_REFERENCE (mValue is a TCV_REFERENCE whose text is the
  // first name) and from INSERTABLE state INS_VAR_END (mToken's record is a TCI_NAMED
  // reference; the tag continues in INS_PROPERTIES_AFTER), on "." or "["; the TextPoint is
  // handed back to the DEREF phase.
  void StartDeref();
  void Deref(tTextPoint c);
  // The step whose name is being read takes it.
  void CommitStep();
  void PathEnds();

  // ---- raw data ----
  // After the "}" of an entry or variable with a property list (the phase is TEXT_START):
  // when a "delimiter" property asks for raw data, the phase becomes EMBEDDED, or an empty
  // block is made at once. Positions in the source: mEncoding.DFPositionOf(mI + 1) is the
  // one right after the current TextPoint, whatever the feed has read ahead.
  void CheckRawData(rTCT_METADATA* record);
  void StartRaw(int32_t count, rTCText* delimiter);
  void Embedded(tTextPoint c);
  // One TextPoint of the search; true when it completes the delimiter.
  bool MatchDelimiter(tTextPoint c);
  // The raw token takes the source's bytes from the start up to the end position; with a
  // delimiter, a delimiter token follows. The phase becomes TEXT_START.
  void RawBlockEnds(int32_t end);

  // ---- pairing ----
  // The token pairs with the latest of the open tags, which is no longer open.
  void PairWithLatest(std::vector<rTCToken*>& open);
  void PairSectionEnd();
  void PairSectionByName();
  void PairStructureByName();
  void PairEntryEnd();
  void PairClosedProperty(rTCProperty* closing);
  const std::string& Key(std::string_view name, std::string_view label);
  // Adds the tags since the section start to an index of closings by name, once.
  void IndexOnce(bool& indexed, void (cZodiZeroParse::*add)(rTCToken*));
  void AddStructure(rTCToken* token);
  void AddEntry(rTCToken* token);
  void AddSpan(rTCToken* token);

  // ---- tag maps ----
  void StartMap(uint8_t second_category);
  [[gnu::always_inline]] void Rec(uint8_t category) {
    if (mMapOn) RecordMap(category);
  }
  void RecordMap(uint8_t category);
  void CommitMap();

  cParserZodiZero& mParser;
  cZodiZeroTokens& mTokens;
  cZodiZeroPool& mPool;
  cEncoding& mEncoding;
  const cParserZodiZero::tProgress& mProgress;
  const bool mMapOn;
  const bool mFast;
  const bool mReporting;

  std::unique_ptr<tTextPoint[]> mBuffer;
  int32_t mPos = 0;
  int32_t mLen = 0;
  // A single-byte session read as bytes: the block in mBytes when mBlockBytes, its
  // TextPoints in mBuffer up to mTranslated, each byte's TextPoint and class.
  bool mByteMode = false;
  bool mBlockBytes = false;
  bool mAsciiSame = false;  // bytes below 128 are their own TextPoints
  int32_t mTranslated = 0;
  std::unique_ptr<uint8_t[]> mBytes;
  tTextPoint mTable[256];
  uint16_t mByteClass[256];
  int32_t mI = 0;        // 1-based number of the current TextPoint
  tTextPoint mC = 0;     // the current TextPoint
  bool mHandBack = false;
  int32_t mTotal = 0;
  int32_t mStep = 0;

  uint8_t mPhase = PHASE_TEXT_START;
  // The phases to return to. The grammar bounds its depth (a tag, its list, a value, a
  // name); a plain vector keeps the pushes of every tag cheap.
  std::vector<uint8_t> mPhases;
  uint8_t mTagState = 0;
  uint8_t mPropertiesState = 0;
  uint8_t mValueState = 0;
  uint8_t mTypeState = 0;
  uint8_t mDerefState = 0;
  uint8_t mEmbeddedState = 0;
  uint8_t mMode = 0;
  bool mInParentheses = false;
  bool mLabelColon = false;

  rTCToken* mToken = nullptr;
  cTCProperties* mProperties = nullptr;
  rTCProperty* mProperty = nullptr;
  cTCEntries* mEntries = nullptr;
  rTCValue* mValue = nullptr;
  rTCType* mType = nullptr;
  cTCDeref* mPath = nullptr;
  rTCDerefStep* mPathStep = nullptr;

  // Names and labels are collected into mCollect and stored in the field when they end;
  // digits of numbers, dimensions and codes into mDigits.
  std::string mCollect;
  std::string mDigits;
  std::string_view* mTargetField = nullptr;
  uint8_t mCategory = 0;

  std::vector<rEntryContext> mEntryStack;
  std::vector<rDerefContext> mDerefStack;
  std::string_view mRecordWord;  // the name or word that starts a record field
  std::string mStepName;         // the name of the path step being read
  uint8_t mPathCategory = 0;     // the map category of the path being read

  // Raw data: where it starts in the source, what ends it, the token that takes it.
  int32_t mRawStart = 0;
  int32_t mRawLeft = 0;              // counted form: positions still to take
  rTCText* mDelimiter = nullptr;     // search form: the text that ends the data
  std::vector<tTextPoint> mDelimiterPoints;
  std::vector<int32_t> mDelimiterFallback;  // for each matched length, the longest border
  int32_t mMatched = 0;              // TextPoints of the delimiter matched so far
  rTCToken* mRawToken = nullptr;

  rTCText** mDataField = nullptr;  // where the data sequence being read goes
  cCollectedText mDataPoints;

  rTCToken* mRunToken = nullptr;  // the text token whose run is being collected
  cCollectedText mRun;
  rTCT_CONTROL* mControl = nullptr;  // the open control run
  std::string mControlText;
  bool mExpectCR = false;

  rTCToken* mLastSectionTag = nullptr;
  rTCToken* mSectionFloor = nullptr;  // the latest section start: searches stop there
  std::vector<rTCToken*> mOpenSpans;       // spans without pair since the floor
  std::vector<rTCToken*> mOpenStructures;  // structures without pair since the floor
  std::unordered_map<std::string, rTCToken*> mSectionsByName;  // the first start of each
  // Indexes of the closings by name, made for a section when its first such closing comes.
  bool mStructuresIndexed = false;
  bool mEntriesIndexed = false;
  bool mPropertiesIndexed = false;
  std::unordered_map<std::string, std::vector<rTCToken*>> mStructuresByName;
  std::unordered_map<std::string, std::vector<rTCToken*>> mEntriesByName;
  std::unordered_map<std::string, rOpenProperties> mPropertiesByName;
  std::string mKey;

  rTCToken* mMapToken = nullptr;  // the token whose map is being recorded
  cCollectedText mMapText;
  std::vector<rMapRun> mMapRuns;
};
