// The values of a ZodiZero parse: the scalar kinds (booleans, numbers, data sequences,
// words, labels, references) with the value-context stack that nested values continue
// through, and the seams where lists, records, casts, dereference paths and the raw data
// after an entry with a "delimiter" property are read.
#include <algorithm>

#include "framework/zef_base_text.h"
#include "framework/zef_parser_zodizero_parse.h"

// ---- starting and ending values ----

void cZodiZeroParse::StartValue(rTCValue* value) {
  // A context left over by an aborted value must not leak into this one.
  mEntryStack.clear();
  mValue = value;
  mValueState = VAL_START;
  Push(PHASE_VALUE);
}

void cZodiZeroParse::ValueEnds(bool consumed) {
  if (!mEntryStack.empty())
    PopContext();
  else
    Pop();
  if (!consumed) HandBack();
}

void cZodiZeroParse::PushContext(uint8_t state) {
  if (static_cast<int32_t>(mEntryStack.size()) >= cnZodiZeroMaxDepth)
    Failure("{nesting>" + int_to_text(0, 0, cnZodiZeroMaxDepth) + ",TextPoint:" + int_to_text(0, 0, int64_t(mI) + 1) +
            ",ByteOffs:" + int_to_text(0, 0, mI) + "}");
  mEntryStack.push_back({state, mProperties, mProperty, mEntries, mValue});
}

void cZodiZeroParse::PopContext() {
  if (mEntryStack.empty())
    raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, "{pop_en_cache=PHASE_ERROR}");
  const rEntryContext& context = mEntryStack.back();
  mValueState = context.state;
  mProperties = context.properties;
  mProperty = context.property;
  mEntries = context.entries;
  mValue = context.value;
  mEntryStack.pop_back();
}

// ---- VALUE ----

void cZodiZeroParse::Value(tTextPoint c) {
  const uint8_t k = tc_class(c);
  switch (mValueState) {
    case VAL_START:
      if (Blank(k)) return;
      if (c == '!' || c == '*') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_BOOLEAN;
        mValue->boolean = c == '*' ? 1 : 0;
        return ValueEnds(true);
      }
      if (c == '"' || c == '$' || c == '%') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_DATA;
        PushContext(VAL_DONE);
        mValueState = VAL_DATA_SEQUENCE;
        return BeginData(&mValue->data, c);
      }
      if (c == '#') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_REFERENCE;
        mValueState = VAL_AFTER_REFERENCE;
        return BeginName(&mValue->text, CAT_VALUE, -1);
      }
      if (c == '&') return StartCast();
      if (c == '(') return StartRecord();
      if (c == '+' || c == '-' || (k & CC_DIGIT)) {
        Rec(CAT_VALUE);
        PushContext(VAL_NUMBER_DONE);
        mValueState = VAL_NUMBER;
        mMode = NMB_INTEGER;
        if (c == '+')
          mDigits.clear();
        else
          mDigits.assign(1, static_cast<char>(c));
        return;
      }
      if (c == '@') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_LABEL;
        mValueState = VAL_DONE;
        return BeginLabel(&mValue->text, CAT_VALUE, {});
      }
      if (k & CC_LETTER) {
        mValue->kind = TCV_WORD;
        mValueState = VAL_AFTER_WORD;
        return BeginName(&mValue->text, CAT_VALUE, c);
      }
      if (c == '[') return StartList();
      if (c == '{') return BeginComment();
      // No value: whatever encloses it reads the TextPoint, however deep it was.
      Pop();
      return HandBack();
    case VAL_AFTER_WORD:
      if (c == '@') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_WORD_LABEL;
        mValueState = VAL_DONE;
        const std::string word(mValue->text);
        return BeginLabel(&mValue->text, CAT_VALUE, word + "@");
      }
      return ValueEnds(false);
    case VAL_AFTER_REFERENCE:
      if (c == '.' || c == '[') return StartDeref();
      return ValueEnds(false);
    case VAL_NUMBER_DONE:
      NumberDone();
      return ValueEnds(false);
    case VAL_NUMBER:
      return Number(c);
    case VAL_DATA_SEQUENCE:
      return DataSequence(c);
    case VAL_DONE:
      return ValueEnds(false);
    default:
      // The states inside lists, records and casts.
      return NotSupported("nested values");
  }
}

// ---- numbers ----

void cZodiZeroParse::Number(tTextPoint c) {
  const uint8_t k = tc_class(c);
  auto take = [&](uint8_t mode) {
    Rec(CAT_VALUE);
    mDigits.push_back(static_cast<char>(c));
    mMode = mode;
  };
  switch (mMode) {
    case NMB_INTEGER:
      if (k & CC_DIGIT) return take(NMB_INTEGER);
      if (c == '.') return take(NMB_FRACTION);
      if ((c == 'x' || c == 'X') && (mDigits == "0" || mDigits == "-0")) {
        // The sign stays: "-0x1F" is -31.
        Rec(CAT_VALUE);
        mDigits.resize(mDigits.size() - 1);
        mMode = NMB_HEX;
        return;
      }
      break;
    case NMB_FRACTION:
      if (k & CC_DIGIT) return take(NMB_FRACTION);
      if (c == 'e' || c == 'E') return take(NMB_EXPONENT_SIGN);
      break;
    case NMB_EXPONENT_SIGN:
      if (c == '+' || c == '-') return take(NMB_EXPONENT_FIRST);
      return Syntax();
    case NMB_EXPONENT_FIRST:
      if (k & CC_DIGIT) return take(NMB_EXPONENT);
      return Syntax();
    case NMB_EXPONENT:
      if (k & CC_DIGIT) return take(NMB_EXPONENT);
      break;
    case NMB_HEX:
      if (k & CC_HEX) return take(NMB_HEX);
      break;
    default:
      break;
  }
  // The number ends: its context converts it.
  PopContext();
  HandBack();
}

void cZodiZeroParse::NumberDone() {
  if (mMode == NMB_INTEGER) {
    // A decimal integer is read as 32 bits; outside that range it is 0.
    mValue->kind = TCV_INTEGER;
    mValue->integer = text_to_int(mDigits, TYPE_INT32, 0);
  } else if (mMode == NMB_HEX) {
    mValue->kind = TCV_INTEGER;
    mValue->flag = 1;
    mValue->integer = hex_to_int(mDigits, TYPE_INT64, 0);
  } else {
    mValue->kind = TCV_REAL;
    mValue->real = text_to_float(mDigits, TYPE_NONE, 0);
  }
}

// ---- data sequences ----

void cZodiZeroParse::BeginData(rTCText** field, tTextPoint opening) {
  mDataField = field;
  mDataPoints.Clear();
  mMode = opening == '"' ? DSQ_QUOTED : opening == '$' ? DSQ_AFTER_DOLLAR : DSQ_AFTER_PERCENT;
}

void cZodiZeroParse::AppendCode(bool hex) {
  // Codes are read as 32-bit integers; one outside that range is TextPoint 0.
  const auto code = static_cast<tTextPoint>(hex ? hex_to_int(mDigits, TYPE_INT32, 0) : text_to_int(mDigits, TYPE_INT32, 0));
  mDataPoints.Add(code);
}

void cZodiZeroParse::CommitData() {
  rTCText** field = mDataField;
  mDataField = nullptr;
  *field = MakeText(mDataPoints);
}

void cZodiZeroParse::DataEnds() {
  CommitData();
  ValueEnds(false);
}

void cZodiZeroParse::DataSequence(tTextPoint c) {
  const uint8_t k = tc_class(c);
  // What may follow a code: another code, "+" and a part, blanks, a comment.
  auto after_code = [&](bool hex) {
    AppendCode(hex);
    if (Blank(k)) {
      mMode = DSQ_AFTER_CODE;
    } else if (c == '$') {
      Rec(CAT_VALUE);
      mMode = DSQ_AFTER_DOLLAR;
    } else if (c == '%') {
      Rec(CAT_VALUE);
      mMode = DSQ_AFTER_PERCENT;
    } else if (c == '+') {
      Rec(CAT_DATA_PLUS);
      mMode = DSQ_BEFORE_PART;
    } else if (c == '{') {
      mMode = DSQ_AFTER_CODE;
      BeginComment();
    } else {
      DataEnds();
    }
  };
  switch (mMode) {
    case DSQ_BEFORE_PART:
      if (Blank(k)) return;
      if (c == '"' || c == '$' || c == '%') {
        Rec(CAT_VALUE);
        mMode = c == '"' ? DSQ_QUOTED : c == '$' ? DSQ_AFTER_DOLLAR : DSQ_AFTER_PERCENT;
        return;
      }
      if (c == '{') return BeginComment();
      return DataEnds();
    case DSQ_AFTER_PERCENT:
      if (!(k & CC_DIGIT)) return Syntax();
      Rec(CAT_VALUE);
      mDigits.assign(1, static_cast<char>(c));
      mMode = DSQ_DECIMAL;
      return;
    case DSQ_DECIMAL:
      if (k & CC_DIGIT) {
        if (mDigits.size() >= 10) return Syntax();
        Rec(CAT_VALUE);
        mDigits.push_back(static_cast<char>(c));
        return;
      }
      return after_code(false);
    case DSQ_AFTER_DOLLAR:
      if (!(k & CC_HEX)) return Syntax();
      Rec(CAT_VALUE);
      mDigits.assign(1, static_cast<char>(c));
      mMode = DSQ_HEX;
      return;
    case DSQ_HEX:
      if (k & CC_HEX) {
        if (mDigits.size() >= 8) return Syntax();
        Rec(CAT_VALUE);
        mDigits.push_back(static_cast<char>(c));
        return;
      }
      return after_code(true);
    case DSQ_QUOTED: {
      if (c < 32) return Syntax();
      if (c == '"') {
        Rec(CAT_VALUE);
        mMode = DSQ_AFTER_QUOTE;
        return;
      }
      Rec(CAT_VALUE);
      mDataPoints.Add(c);
      int32_t count;
      const tTextPoint* ahead = Ahead(count);
      int32_t n = 0;
      tTextPoint largest = 0;
      while (n < count && ahead[n] >= 32 && ahead[n] != '"') largest = std::max(largest, ahead[n++]);
      mDataPoints.Add(ahead, size_t(n), largest);
      return Consume(n);
    }
    case DSQ_AFTER_QUOTE:
      if (Blank(k)) return;
      if (c == '"') {
        // A quote after the closing one, blanks or not between, continues the text with a
        // literal quote.
        Rec(CAT_VALUE);
        mDataPoints.Add('"');
        mMode = DSQ_QUOTED;
        return;
      }
      if (c == '+') {
        Rec(CAT_DATA_PLUS);
        mMode = DSQ_BEFORE_PART;
        return;
      }
      if (c == '{') return BeginComment();
      return DataEnds();
    case DSQ_AFTER_CODE:
      if (Blank(k)) return;
      if (c == '+') {
        Rec(CAT_DATA_PLUS);
        mMode = DSQ_BEFORE_PART;
        return;
      }
      if (c == '{') return BeginComment();
      return DataEnds();
    default:
      return Syntax();
  }
}

// ---- seams: nested values, paths, raw data ----
// Lists, records and casts as values, value lists of entries, dereference paths and raw
// data are read by states of their own; until those exist a document that uses them is
// refused with a failure that names the part, instead of being misread.

void cZodiZeroParse::StartList() { NotSupported("list values"); }

void cZodiZeroParse::StartRecord() { NotSupported("record values"); }

void cZodiZeroParse::StartCast() { NotSupported("cast values"); }

void cZodiZeroParse::StartEntryList() { NotSupported("value lists"); }

void cZodiZeroParse::StartDeref() { NotSupported("dereference paths"); }

void cZodiZeroParse::Deref(tTextPoint) { NotSupported("dereference paths"); }

void cZodiZeroParse::Embedded(tTextPoint) { NotSupported("raw data"); }

void cZodiZeroParse::CheckRawData(rTCT_METADATA* record) {
  const std::string delimiter = "DELIMITER";
  for (const rTCProperty* property = record->properties->First(); property; property = property->next) {
    if (upper_trimmed(property->name) != delimiter) continue;
    const rTCValue& value = property->value;
    const bool raw = value.kind == TCV_INTEGER || value.kind == TCV_REAL || (value.kind == TCV_DATA && value.data) ||
                     (value.kind == TCV_WORD && value.text.data());
    if (raw) NotSupported("raw data");
    return;
  }
}
