// The values of a ZodiZero parse: the scalar kinds (booleans, numbers, data sequences,
// words, labels, references), lists, records and casts nested to any depth through the
// value-context stack, value lists of entries, and dereference paths with their own stack.
#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero_parse.h"

// ---- starting and ending values ----

void cZodiZeroParse::StartValue(rTCValue* value) {
  // A context left over by an aborted value must not leak into this one.
  mEntryStack.clear();
  mValue = value;
  mValueState = VAL_START;
  Push(PHASE_VALUE);
}

// A nested value goes back to the context its holder saved, and the outermost one leaves the
// phase. When the current character did not belong to the value it is handed back: in "[ab,1]" the
// "," ends the word, the list's context returns with VAL_ARRAY, and the same "," is then read
// there as the separator.
void cZodiZeroParse::ValueEnds(bool consumed) {
  if (!mEntryStack.empty())
    PopContext();
  else
    Pop();
  if (!consumed) HandBack();
}

// Leaves the whole value at once, however deep it is, where ValueEnds goes up a single level. What
// was built so far stays attached, and the character that could not start a value goes back to the
// enclosing phase.
void cZodiZeroParse::AbandonValue() {
  if (!mEntryStack.empty()) {
    // A record made its fields the current properties: the tag gets its own back.
    const rEntryContext& outermost = mEntryStack.front();
    // The front entry is the one to restore from, because the later ones hold the properties and
    // lists of inner levels.
    mProperties = outermost.properties;
    mProperty = outermost.property;
    mEntries = outermost.entries;
    mValue = outermost.value;
    mEntryStack.clear();
  }
  Pop();
  HandBack();
}

// Saves the current targets together with the state to resume in, which the caller passes and
// which need not be the present one. Call it before moving mValue or mProperties to the nested
// target, or the way back to the holder is lost.
void cZodiZeroParse::PushContext(uint8_t state) {
  if (static_cast<int32_t>(mEntryStack.size()) >= cnZodiZeroMaxDepth) TooDeep();
  mEntryStack.push_back({state, mProperties, mProperty, mEntries, mValue});
}

void cZodiZeroParse::PopContext() {
  if (mEntryStack.empty())
    raise_unit_error(errZodiZeroSyntaxError, zodizero_error_string, "{pop_en_cache=PHASE_ERROR}");
  // A reference into the stack, so every field has to be copied out before pop_back.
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
        // "*" stands for true and "!" for false; the one character is the whole value.
        mValue->boolean = c == '*' ? 1 : 0;
        return ValueEnds(true);
      }
      if (c == '"' || c == '$' || c == '%') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_DATA;
        // This extra level is for DataEnds, which calls ValueEnds itself: that call returns to
        // VAL_DONE, and the handed back character then ends the value proper. Without it the
        // holder's context would be popped too early.
        PushContext(VAL_DONE);
        mValueState = VAL_DATA_SEQUENCE;
        return BeginData(&mValue->data, c);
      }
      if (c == '#') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_REFERENCE;
        // The state is set before the name is begun, since this is where the value resumes with
        // the character after the name.
        mValueState = VAL_AFTER_REFERENCE;
        return BeginName(&mValue->text, CAT_VALUE, -1);
      }
      if (c == '&') return StartCast();
      if (c == '(') return StartRecord();
      if (c == '+' || c == '-' || (k & CC_DIGIT)) {
        Rec(CAT_VALUE);
        // Number pops this context when the digits stop, so the conversion runs in VAL_NUMBER_DONE
        // on the character that ended the number.
        PushContext(VAL_NUMBER_DONE);
        mValueState = VAL_NUMBER;
        mMode = NMB_INTEGER;
        // A plus sign is dropped and a minus sign kept, so "+5" collects "5" and "-5" collects
        // "-5". The test for a hexadecimal prefix in Number relies on this: "+0x1F" also arrives
        // there as "0".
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
      // No value starts with this character, so it is left to the phase outside rather than
      // reported here.
      return AbandonValue();
    case VAL_AFTER_WORD:
      if (c == '@') {
        Rec(CAT_VALUE);
        mValue->kind = TCV_WORD_LABEL;
        mValueState = VAL_DONE;
        // BeginLabel gets the same field that holds the word, so the prefix is built from a copy:
        // for "door@" it is "door@".
        const std::string word(mValue->text);
        return BeginLabel(&mValue->text, CAT_VALUE, word + "@");
      }
      return ValueEnds(false);
    case VAL_AFTER_REFERENCE:
      // Blanks are not skipped here: "#a.b" becomes a path, while in "#a .b" the blank ends the
      // reference.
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
    case VAL_CAST_ID_END:
      // "(" follows the cast's name directly.
      if (c != '(') return Syntax();
      Rec(CAT_CAST_OPEN);
      // The context keeps the value that holds the cast, so that mValue->cast is reachable again
      // in NestedValue once the inner value has ended.
      PushContext(VAL_CAST_ENTRY_AFTER);
      mValue = &mValue->cast->value;
      mValueState = VAL_START;
      return;
    default:
      return NestedValue(c);
  }
}

// ---- lists, records and casts ----

void cZodiZeroParse::StartList() {
  Rec(CAT_ARRAY_OPEN);
  auto* list = mPool.New<cTCEntries>();
  mValue->kind = TCV_LIST;
  mValue->list = list;
  mEntries = list;
  NextElement(VAL_ARRAY);
}

// Reads the entries of a token's metadata with the same states as a "[" list, but with no value
// holding them, hence the null mValue. By the time "]" comes the element's context has been popped
// and the stack is empty, so ValueEnds leaves the phase.
void cZodiZeroParse::StartEntryList() {
  mToken->metadata->entries = mPool.New<cTCEntries>();
  mEntryStack.clear();
  Push(PHASE_VALUE);
  mEntries = mToken->metadata->entries;
  mValue = nullptr;
  NextElement(VAL_ARRAY);
}

void cZodiZeroParse::NextElement(uint8_t state) {
  // The context keeps the list (mEntries) and its holder for the state after the element.
  PushContext(state);
  auto* element = mPool.New<rTCEntry>();
  // The element joins the list before its text is read, so an abandoned value leaves an element
  // behind that was not filled.
  mEntries->Append(element);
  mValue = &element->value;
  mValueState = VAL_START;
}

void cZodiZeroParse::StartRecord() {
  Rec(CAT_RECORD_OPEN);
  auto* record = mPool.New<cTCProperties>();
  mValue->kind = TCV_RECORD;
  mValue->record = record;
  // The fields become the current properties until the record's ")".
  PushContext(VAL_RECORD_END);
  mProperties = record;
  NewProperty(false);
  mValueState = VAL_RECORD_FIELD;
}

void cZodiZeroParse::StartCast() {
  Rec(CAT_VALUE);
  auto* cast = mPool.New<rTCCast>();
  mValue->kind = TCV_CAST;
  mValue->cast = cast;
  // The name is read first, and the character right after it has to be "(", so no blank may stand
  // between them.
  mValueState = VAL_CAST_ID_END;
  BeginName(&cast->name, CAT_VALUE, -1);
}

// Gives the list that further cast values go to. In "&t(1,2,3)" the first "," wraps 1 in a new
// list and the second one finds that list already there. The caller's state decides, not the kind
// of the value, so "&t([1,2],3)" wraps its first list as an element instead of extending it.
cTCEntries* cZodiZeroParse::CastList(rTCCast* cast, bool second) {
  if (second) {
    // A second value: the cast holds a list, the first value its first element.
    auto* list = mPool.New<cTCEntries>();
    auto* first = mPool.New<rTCEntry>();
    first->value = cast->value;
    list->Append(first);
    cast->value = rTCValue();
    cast->value.kind = TCV_LIST;
    cast->value.list = list;
  }
  return cast->value.list;
}

// Reads what stands between nested values: separators, closing brackets and field names. Blanks
// and comments are skipped in each of these states, and other characters that do not fit are
// syntax errors, unlike at the start of a value.
void cZodiZeroParse::NestedValue(tTextPoint c) {
  const uint8_t k = tc_class(c);
  if (Blank(k)) return;
  if (c == '{') return BeginComment();
  // ")" of a record: what enclosed it continues with its own properties.
  auto record_ends = [&] {
    Rec(CAT_RECORD_CLOSE);
    // Two levels are left here: PopContext returns to the value that holds the record, and
    // ValueEnds then ends that value for its own holder. VAL_RECORD_END is therefore replaced
    // before a character is read in it.
    PopContext();
    ValueEnds(true);
  };
  auto next_field = [&] {
    Rec(CAT_RECORD_NEXT);
    NewProperty(false);
    mValueState = VAL_RECORD_FIELD;
  };
  switch (mValueState) {
    case VAL_ARRAY:
      if (c == ',') {
        Rec(CAT_ARRAY_NEXT);
        return NextElement(VAL_ARRAY);
      }
      if (c == ']') {
        Rec(CAT_ARRAY_CLOSE);
        return ValueEnds(true);
      }
      break;
    case VAL_CAST_ENTRY_AFTER:
    case VAL_CAST_NEXT_AFTER:
      if (c == ')') {
        Rec(CAT_CAST_CLOSE);
        return ValueEnds(true);
      }
      if (c == ',') {
        Rec(CAT_CAST_NEXT);
        // mEntries must be set before NextElement, which appends to it and saves it in the
        // context.
        mEntries = CastList(mValue->cast, mValueState == VAL_CAST_ENTRY_AFTER);
        return NextElement(VAL_CAST_NEXT_AFTER);
      }
      break;
    case VAL_RECORD_FIELD:
      if (c == ')') return record_ends();
      // The word waits in mRecordWord because the next character decides its role: in "(a=1,b)"
      // the "=" makes "a" a name, and the ")" makes "b" the value of an unnamed field.
      if (k & CC_LETTER) {
        // A name before "=", or a word as the value of an unnamed field.
        mValueState = VAL_RECORD_ID_AFTER;
        return BeginName(&mRecordWord, CAT_VALUE, c);
      }
      PushContext(VAL_RECORD_ENTRY_AFTER);
      mValue = &mProperty->value;
      mValueState = VAL_START;
      // The character already belongs to the field's value, so VAL_START has to see it again.
      return HandBack();
    case VAL_RECORD_ID_AFTER:
      if (c == '=') {
        Rec(CAT_RECORD_ASSIGN);
        mProperty->name = mRecordWord;
        PushContext(VAL_RECORD_ENTRY_AFTER);
        mValue = &mProperty->value;
        mValueState = VAL_START;
        return;
      }
      if (c == ')' || c == ',') {
        mProperty->value.kind = TCV_WORD;
        mProperty->value.text = mRecordWord;
        return c == ')' ? record_ends() : next_field();
      }
      break;
    case VAL_RECORD_ENTRY_AFTER:
      if (c == ')') return record_ends();
      if (c == ',') return next_field();
      break;
    default:
      break;
  }
  Syntax();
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
      // The prefix needs exactly one zero before it; in "00x1" the number ends at the "x".
      if ((c == 'x' || c == 'X') && (mDigits == "0" || mDigits == "-0")) {
        // The sign stays: "-0x1F" is -31.
        Rec(CAT_VALUE);
        // Takes off the zero of the prefix: "0" becomes empty and "-0" becomes "-", so the digits
        // that follow form "1F" or "-1F".
        mDigits.resize(mDigits.size() - 1);
        mMode = NMB_HEX;
        return;
      }
      break;
    case NMB_FRACTION:
      if (k & CC_DIGIT) return take(NMB_FRACTION);
      // An exponent needs a fraction part and a sign: "1.5e+3" is 1500, "1.5e3" is a syntax error,
      // and "1e5" stops as the integer 1 at the "e".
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

// Chooses the kind by the mode in which the number stopped, so mMode and mDigits must be unchanged
// since Number. A point is enough for a real: "12." stops in NMB_FRACTION.
void cZodiZeroParse::NumberDone() {
  if (mMode == NMB_INTEGER) {
    // A decimal integer is read as 32 bits; outside that range it is 0.
    mValue->kind = TCV_INTEGER;
    // 2147483648 is one past the largest 32-bit value and so gives 0.
    mValue->integer = text_to_int(mDigits, TYPE_INT32, 0);
  } else if (mMode == NMB_HEX) {
    mValue->kind = TCV_INTEGER;
    // The flag sets an integer written in hexadecimal apart from a decimal one.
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
  // The opening character has already been recorded by the caller and serves only to pick the
  // first mode.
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

// The character that ended the data is not part of it, so it is handed back after the text has
// been stored.
void cZodiZeroParse::DataEnds() {
  CommitData();
  ValueEnds(false);
}

void cZodiZeroParse::DataSequence(tTextPoint c) {
  // Parts are gathered in mDataPoints and turned into a text at the end. For "ab"+$43%68 the
  // quoted part adds two points, $43 adds 67 and %68 adds 68, which makes abCD.
  const uint8_t k = tc_class(c);
  // What may follow a code: another code, "+" and a part, blanks, a comment.
  auto after_code = [&](bool hex) {
    // The code must be stored first, because the next one overwrites mDigits.
    AppendCode(hex);
    if (Blank(k)) {
      // After a blank only "+" or a comment carries the data on: "$41$42" is AB, but "$41 $42"
      // ends after A.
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
    case DSQ_AFTER_DOLLAR: {
      const bool hex = mMode == DSQ_AFTER_DOLLAR;
      // At least one digit has to follow "$" or "%".
      if (!(k & (hex ? CC_HEX : CC_DIGIT))) return Syntax();
      Rec(CAT_VALUE);
      mDigits.assign(1, static_cast<char>(c));
      mMode = hex ? DSQ_HEX : DSQ_DECIMAL;
      return;
    }
    case DSQ_DECIMAL:
    case DSQ_HEX: {
      // A code has at most 10 decimal or 8 hexadecimal digits.
      const bool hex = mMode == DSQ_HEX;
      if (!(k & (hex ? CC_HEX : CC_DIGIT))) return after_code(hex);
      if (mDigits.size() >= (hex ? 8u : 10u)) return Syntax();
      Rec(CAT_VALUE);
      mDigits.push_back(static_cast<char>(c));
      return;
    }
    case DSQ_QUOTED: {
      // Control characters, line breaks among them, are not allowed in quotes, so quoted text
      // cannot run over a line end.
      if (c < 32) return Syntax();
      if (c == '"') {
        Rec(CAT_VALUE);
        mMode = DSQ_AFTER_QUOTE;
        return;
      }
      Rec(CAT_VALUE);
      mDataPoints.Add(c);
      if (mBlockBytes) {
        const uint8_t* bytes;
        const int32_t plain = AheadOfClass(BC_QUOTED, bytes);
        mDataPoints.Add(bytes, size_t(plain));
        // Exactly as many characters are consumed as were added; otherwise text would be lost or
        // read twice.
        return Consume(plain);
      }
      // Takes the plain run ahead in one step. It stops before a quote or control character, which
      // then comes in as the next c and meets the checks above; a run of length 0 is fine.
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
        // Thus "a""b" gives a"b.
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

// ---- dereference paths ----

void cZodiZeroParse::StartDeref() {
  auto* path = mPool.New<cTCDeref>();
  auto* step = mPool.New<rTCDerefStep>();
  // The name already read after "#" becomes the first step of the path.
  path->Append(step);
  if (mPhase == PHASE_VALUE) {
    step->name = mValue->text;
    mValue->kind = TCV_DEREF;
    mValue->deref = path;
    mValueState = VAL_DONE;
    mPathCategory = CAT_VALUE;
  } else {
    // In any other phase the reference belongs to the token's insertable, which must exist by now.
    rTCT_INSERTABLE* record = mToken->insertable;
    step->name = record->name;
    record->kind = TCI_DEREF;
    record->deref = path;
    mPathCategory = CAT_VARIABLE;
  }
  mPath = path;
  mPathStep = step;
  mStepName.clear();
  mDerefStack.clear();
  // Starting in the name state with an empty mStepName lets the handed back "." or "[" be treated
  // as if the first name had just ended.
  mDerefState = DRF_STEP_NAME;
  // The phase must change before the hand back, so that Deref gets the character.
  Push(PHASE_DEREF);
  HandBack();
}

void cZodiZeroParse::CommitStep() {
  // Nothing was collected for the first step, whose name StartDeref has set; it must not be
  // overwritten.
  if (mStepName.empty()) return;
  mPathStep->name = mPool.Copy(mStepName);
  mStepName.clear();
}

// In "#a[#b.c,2]" the "," ends the inner path, the saved state DRF_INDEX_AFTER of step "a"
// returns, and the same "," then leads to the next index.
void cZodiZeroParse::PathEnds() {
  if (mDerefStack.empty()) {
    Pop();
  } else {
    // Back to the index list of the step that holds the nested path.
    const rDerefContext& context = mDerefStack.back();
    mDerefState = context.state;
    mPath = context.path;
    mPathStep = context.step;
    mDerefStack.pop_back();
  }
  HandBack();
}

void cZodiZeroParse::Deref(tTextPoint c) {
  const uint8_t k = tc_class(c);
  auto index_item = [&](uint8_t kind) {
    // The index list is made with its first item. Kind 0 is a number and kind 1 a nested path.
    if (!mPathStep->indexes) mPathStep->indexes = mPool.New<cTCIndex>();
    auto* item = mPool.New<rTCIndexItem>();
    item->kind = kind;
    mPathStep->indexes->Append(item);
    return item;
  };
  switch (mDerefState) {
    case DRF_DEREF_OPEN:
      if (k & CC_LETTER) {
        Rec(mPathCategory);
        mPathStep = mPool.New<rTCDerefStep>();
        mPath->Append(mPathStep);
        mStepName.assign(1, static_cast<char>(c));
        mDerefState = DRF_STEP_NAME;
        return;
      }
      break;
    // A blank ends the path here, whereas between the brackets of an index blanks are skipped.
    case DRF_STEP_NAME:
      if (k & CC_NAME) {
        Rec(mPathCategory);
        mStepName.push_back(static_cast<char>(c));
        return;
      }
      CommitStep();
      if (c == '.') {
        Rec(mPathCategory);
        mDerefState = DRF_DEREF_OPEN;
        return;
      }
      if (c == '[') {
        Rec(mPathCategory);
        mDerefState = DRF_INDEX_OPEN;
        return;
      }
      return PathEnds();
    case DRF_INDEX_OPEN:
      if (Blank(k)) return;
      if (c == '#') {
        Rec(mPathCategory);
        rTCIndexItem* item = index_item(1);
        item->path = mPool.New<cTCDeref>();
        if (static_cast<int32_t>(mDerefStack.size()) >= cnZodiZeroMaxDepth) TooDeep();
        mDerefStack.push_back({DRF_INDEX_AFTER, mPath, mPathStep});
        mPath = item->path;
        // The nested path has no step yet; DRF_DEREF_OPEN creates it at the first letter, which
        // must come at once.
        mPathStep = nullptr;
        mDerefState = DRF_DEREF_OPEN;
        return;
      }
      if (k & CC_DIGIT) {
        Rec(mPathCategory);
        mDigits.assign(1, static_cast<char>(c));
        mCategory = mPathCategory;
        mDerefState = DRF_INDEX_NUMBER;
        return Push(PHASE_NUMB);
      }
      if (c == '{') return BeginComment();
      break;
    case DRF_INDEX_NUMBER:
      index_item(0)->index = static_cast<int32_t>(text_to_int(mDigits, TYPE_INT32, 0));
      mDerefState = DRF_INDEX_AFTER;
      return HandBack();
    case DRF_INDEX_AFTER:
      if (Blank(k)) return;
      if (c == ',') {
        Rec(mPathCategory);
        mDerefState = DRF_INDEX_OPEN;
        return;
      }
      if (c == ']') {
        Rec(mPathCategory);
        mDerefState = DRF_AFTER_INDEX;
        return;
      }
      if (c == '{') return BeginComment();
      break;
    // Only "." carries on after "]". Several indexes share one pair of brackets, as in "a[1,2]"; a
    // second "[" ends the path.
    case DRF_AFTER_INDEX:
      if (c == '.') {
        Rec(mPathCategory);
        mDerefState = DRF_DEREF_OPEN;
        return;
      }
      return PathEnds();
    default:
      break;
  }
  Syntax();
}
