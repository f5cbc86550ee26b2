// The states of a ZodiZero parse inside section, span, property-list, entry and metadata,
// structure and insertable tags, inside types, and the sub-phases that collect names and
// labels or skip comments. Each state accepts the TextPoints its rows name; any other is a
// syntax error that names the phase and the state.
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero_parse.h"

namespace {

// Stands in for the name when a section tag starts with "@". Start and end tags both use it, so
// "~\@a\" and "~\~@a\" carry the same name and can pair through their label.
constexpr std::string_view cnUnnamedSection = "text";

}  // namespace

// ---- helpers of the tag states ----

void cZodiZeroParse::BeginComment() {
  // The "{" itself is recorded here, so Comment sees what follows it. The phase is pushed and
  // taken up again after the "}", which is why callers set the state they want to resume in before
  // they call this.
  Rec(CAT_COMMENT);
  Push(PHASE_COMMENT);
}

// Starts collecting a name that Id reads to its end. The field stays untouched until EndCollect,
// so it must point into a record that outlives the collecting; callers therefore make the record
// first. There is one mTargetField, one mCollect and one mCategory, so a name has to end before a
// label or another name can begin.
void cZodiZeroParse::BeginName(std::string_view* field, uint8_t category, tTextPoint first) {
  mTargetField = field;
  mCategory = category;
  mCollect.clear();
  // A first TextPoint is passed when the caller has already read the first letter. With -1 the
  // caller has read a mark such as "#" or "&" and recorded it itself, and the name starts at the
  // next TextPoint.
  if (first >= 0) {
    mCollect.push_back(static_cast<char>(first));
    Rec(category);
  }
  Push(PHASE_ID);
}

// Starts collecting a label after its "@". LAB_OPEN demands at least one part, so unlike a name
// begun with -1 a label cannot end before its first part. This overwrites mMode, which Metadata
// also uses to remember where an alias returns to.
void cZodiZeroParse::BeginLabel(std::string_view* field, uint8_t category, std::string_view initial) {
  mTargetField = field;
  mCategory = category;
  mCollect.assign(initial);
  mMode = LAB_OPEN;
  mLabelColon = false;
  Push(PHASE_LABEL);
}

// Hands the collected text to the field that asked for it. The copy into the pool is needed
// because the field is a view and mCollect is cleared for the next name. Resetting the target
// keeps a later call from writing the same field again.
void cZodiZeroParse::EndCollect() {
  if (mTargetField) *mTargetField = mPool.Copy(mCollect);
  mTargetField = nullptr;
}

// Makes the list the target of NewProperty and lets Properties read it from its first name. The
// phase active now is the one EndList returns to, so the caller sets its own follow-up state
// first. With in_parentheses a ")" may end the list; without it a ")" is a syntax error.
void cZodiZeroParse::StartList(cTCProperties* list, bool in_parentheses) {
  mProperties = list;
  mPropertiesState = PRS_IDVAR_BEFORE;
  mInParentheses = in_parentheses;
  Push(PHASE_PROPERTIES);
}

// Returns to the phase that started the list. For sections, entries, structures and insertables
// that is the tag's own phase, which still waits for its closing mark and calls EndTag there.
// Property instead sets PHASE_TEXT_START before starting a span's list, so here the tag is
// complete and must be reported.
void cZodiZeroParse::EndList() {
  Pop();
  // A span's list is the span's tag.
  if (mPhase == PHASE_TEXT_START) TagEnded();
}

// Ends a tag at its closing mark. The phase is set directly instead of popped, as names, labels,
// lists and comments have already popped themselves. Anything that needs a different phase after
// the tag, such as raw data, has to set it after this call.
void cZodiZeroParse::EndTag(uint8_t category) {
  Rec(category);
  mPhase = PHASE_TEXT_START;
  TagEnded();
}

// Enters a finished start tag in the lookup tables. It must run after the name and label are
// stored, since the section key is built from both. End tags have token types of their own and
// fall to the default, so they are not entered.
void cZodiZeroParse::TagEnded() {
  rTCToken* token = mToken;
  switch (token->type) {
    case TCT_SECTION:
      // An end by name pairs with the first start of its name: a later one is not kept.
      mSectionsByName.try_emplace(Key(token->section->name, token->section->label), token);
      break;
    case TCT_STRUCTURE:
      if (mStructuresIndexed) AddStructure(token);
      break;
    case TCT_METADATA:
      if (mEntriesIndexed) AddEntry(token);
      break;
    case TCT_PROPERTIES:
      if (mPropertiesIndexed) AddSpan(token);
      break;
    default:
      break;
  }
}

// Goes on with a new token inside the same tag after a ";". The map is turned to the new token and
// emptied before the ";" is recorded, so the ";" belongs to the new token and not to the one
// before. The caller sets the tag state.
void cZodiZeroParse::NextTokenOfTag() {
  NewToken();
  if (mMapOn) {
    mMapToken = mToken;
    mMapText.Clear();
    mMapRuns.clear();
    Rec(CAT_NEXT_TOKEN);
  }
}

// Appends the property before its name, type or value is known; these are filled in place as they
// are read. The list thus keeps the order of the document, duplicates included. mProperties must
// be set beforehand, by StartList or, for closing tags, by Property.
rTCProperty* cZodiZeroParse::NewProperty(bool variable) {
  mProperty = mPool.New<rTCProperty>();
  mProperty->variable = variable ? 1 : 0;
  mProperties->Append(mProperty);
  return mProperty;
}

// Makes the type that the Type state fills through mType. The caller stores the result in its own
// record, sets mTypeState to TYP_OPEN and pushes PHASE_TYPE.
rTCType* cZodiZeroParse::NewType() {
  mType = mPool.New<rTCType>();
  return mType;
}

// ---- SECTION ----

void cZodiZeroParse::Section(tTextPoint c) {
  // The next state is stored before a name, label, list or comment begins, because that is where
  // the tag resumes. In "~\a@b\" the "a" sets SEC_ID_END and starts the name; Id hands back the
  // "@", which starts the label and sets SEC_IDLABEL_AFTER; Label hands back the "\", which ends
  // the tag.
  const uint8_t k = tc_class(c);
  switch (mTagState) {
    case SEC_OPEN:
    case SEC_OPEN_AFTER:
      if (Blank(k)) {
        mTagState = SEC_OPEN_AFTER;
        return;
      }
      if (k & CC_LETTER) {
        BecomeSection();
        mTagState = SEC_ID_END;
        return BeginName(&mToken->section->name, CAT_NAME, c);
      }
      if (c == '@') {
        BecomeSection();
        mToken->section->name = cnUnnamedSection;
        Rec(CAT_LABEL);
        mTagState = SEC_IDLABEL_AFTER;
        return BeginLabel(&mToken->section->label, CAT_LABEL, {});
      }
      if (c == '{') {
        mTagState = SEC_OPEN_AFTER;
        return BeginComment();
      }
      // The short end "~\\" and the "~" of an end by name must follow the opening directly. A
      // blank or comment has already moved the state to SEC_OPEN_AFTER, where both are syntax
      // errors.
      if (mTagState == SEC_OPEN && c == '\\') {
        mToken->type = TCT_SECTION_END;
        PairSectionEnd();
        return EndTag(CAT_TAG);
      }
      if (mTagState == SEC_OPEN && c == '~') {
        Rec(CAT_TAG);
        mTagState = SEC_EXIT_OPEN;
        return;
      }
      break;
    case SEC_ID_END:
    case SEC_IDLABEL_AFTER:
      // Leaving SEC_ID_END at the first blank ties the "@" to the name: "~\a@b\" has a label, "~\a
      // @b\" is a syntax error. As a label also leads to SEC_IDLABEL_AFTER, a second "@" is
      // refused too.
      if (Blank(k)) {
        mTagState = SEC_IDLABEL_AFTER;
        return;
      }
      if (c == '<') {
        Rec(CAT_LIST_OPEN);
        mToken->section->properties = mPool.New<cTCProperties>();
        mTagState = SEC_PROPERTIES_AFTER;
        return StartList(mToken->section->properties, false);
      }
      if (c == '@' && mTagState == SEC_ID_END) {
        Rec(CAT_LABEL);
        mTagState = SEC_IDLABEL_AFTER;
        return BeginLabel(&mToken->section->label, CAT_LABEL, {});
      }
      if (c == '\\') return EndTag(CAT_TAG);
      if (c == '{') {
        mTagState = SEC_IDLABEL_AFTER;
        return BeginComment();
      }
      break;
    case SEC_EXIT_OPEN:
      // No blank or comment is accepted between the "~" and the name or "@" of an end tag.
      if (k & CC_LETTER) {
        mToken->type = TCT_SECTION_END;
        mToken->section = mPool.New<rTCT_SECTION>();
        mLastSectionTag = mToken;
        mTagState = SEC_EXIT_ID_END;
        return BeginName(&mToken->section->name, CAT_NAME, c);
      }
      if (c == '@') {
        mToken->type = TCT_SECTION_END;
        mToken->section = mPool.New<rTCT_SECTION>();
        mToken->section->name = cnUnnamedSection;
        mLastSectionTag = mToken;
        Rec(CAT_LABEL);
        mTagState = SEC_EXIT_AFTER;
        return BeginLabel(&mToken->section->label, CAT_LABEL, {});
      }
      break;
    case SEC_EXIT_ID_END:
    case SEC_EXIT_AFTER:
      if (Blank(k)) {
        mTagState = SEC_EXIT_AFTER;
        return;
      }
      if (c == '@' && mTagState == SEC_EXIT_ID_END) {
        Rec(CAT_LABEL);
        mTagState = SEC_EXIT_AFTER;
        return BeginLabel(&mToken->section->label, CAT_LABEL, {});
      }
      if (c == '\\') {
        // Pairing waits for the closing "\" because a label may still follow the name, and both
        // must be stored before the start is looked up.
        PairSectionByName();
        return EndTag(CAT_TAG);
      }
      if (c == '{') {
        mTagState = SEC_EXIT_AFTER;
        return BeginComment();
      }
      break;
    case SEC_PROPERTIES_AFTER:
      if (Blank(k)) return;
      if (c == '\\') return EndTag(CAT_TAG);
      if (c == '{') return BeginComment();
      break;
    default:
      break;
  }
  Syntax();
}

// ---- PROPERTY (after "~<") ----

void cZodiZeroParse::Property(tTextPoint c) {
  // Tells a span "~<b>" from a closing tag "~<~b>" by the first TextPoint. A span is passed on to
  // Properties as a whole; a closing tag is read here, since each of its names carries its own "~"
  // and takes no type or value.
  const uint8_t k = tc_class(c);
  switch (mTagState) {
    case PRP_START:
      if (c == '>') return EndTag(CAT_LIST_CLOSE);
      if (c == '~') {
        Rec(CAT_TAG);
        mTagState = PRP_EXIT_OPEN;
        return;
      }
      // A span: its list is read with the end of the tag as the phase to return to.
      mToken->type = TCT_PROPERTIES;
      mToken->properties = mPool.New<cTCProperties>();
      mOpenSpans.push_back(mToken);
      // StartList pushes the current phase, so setting the text phase first makes the end of the
      // list the end of the tag. The TextPoint at hand is already part of the list, so it is
      // handed back: in "~<b>" Properties must see the "b".
      mPhase = PHASE_TEXT_START;
      StartList(mToken->properties, false);
      return HandBack();
    case PRP_EXIT_OPEN:
    case PRP_EXIT_OPEN_MORE:
      if (c == '#' || (k & CC_LETTER)) {
        // One tag may close several properties, all kept in one list on one token. In "~<~b;~i>"
        // the "b" arrives in PRP_EXIT_OPEN and makes the list; after ";" and "~" the "i" arrives
        // in PRP_EXIT_OPEN_MORE and is appended to it.
        if (mTagState == PRP_EXIT_OPEN) {
          mToken->type = TCT_PROPERTIES_END;
          mToken->properties = mPool.New<cTCProperties>();
        }
        // NewProperty appends to mProperties, which may still point to the list of an earlier tag.
        mProperties = mToken->properties;
        rTCProperty* closing = NewProperty(c == '#');
        mTagState = PRP_EXIT_AFTER;
        if (c != '#') return BeginName(&closing->name, CAT_NAME, c);
        Rec(CAT_VARIABLE);
        return BeginName(&closing->name, CAT_VARIABLE, -1);
      }
      break;
    case PRP_EXIT_AFTER:
      if ((k & CC_SPACE) || c == ';' || c == '>' || c == '{') {
        // The name has just been completed, so this is the moment to pair it. Each way out leaves
        // PRP_EXIT_AFTER, so every name is paired once: in "~<~b >" the blank pairs "b", and the
        // ">" then meets PRP_EXIT_NEXT and ends the tag without pairing again.
        PairClosedProperty(mProperty);
        if (Blank(k)) {
          mTagState = PRP_EXIT_NEXT;
          return;
        }
        if (c == ';') {
          Rec(CAT_LIST_NEXT);
          mTagState = PRP_EXIT_ESCAPE;
          return;
        }
        if (c == '>') return EndTag(CAT_LIST_CLOSE);
        mTagState = PRP_EXIT_NEXT;
        return BeginComment();
      }
      break;
    case PRP_EXIT_ESCAPE:
      if (Blank(k)) return;
      // A ";" may be the last mark of the tag, so "~<~b;>" is accepted.
      if (c == '>') return EndTag(CAT_LIST_CLOSE);
      if (c == '{') return BeginComment();
      if (c == '~') {
        Rec(CAT_TAG);
        mTagState = PRP_EXIT_OPEN_MORE;
        return;
      }
      break;
    case PRP_EXIT_NEXT:
      if (Blank(k)) return;
      if (c == ';') {
        Rec(CAT_LIST_NEXT);
        mTagState = PRP_EXIT_ESCAPE;
        return;
      }
      if (c == '>') return EndTag(CAT_LIST_CLOSE);
      if (c == '{') return BeginComment();
      break;
    default:
      break;
  }
  Syntax();
}

// ---- PROPERTIES (a property list) ----

void cZodiZeroParse::Properties(tTextPoint c) {
  // Reads name, name:type, name=value or name:type=value, separated by ";". For "a:t=5;b>" the
  // states run from PRS_IDVAR_BEFORE over PRS_IDVAR_AFTER at "a", PRS_TYPE_AFTER at ":" and
  // PRS_DATA_AFTER at "=", then back to PRS_IDVAR_BEFORE at ";". Blanks and comments change no
  // state, so they may stand between any two parts.
  const uint8_t k = tc_class(c);
  if (Blank(k)) return;
  if (c == '{') return BeginComment();
  switch (mPropertiesState) {
    case PRS_IDVAR_BEFORE:
      if (c == '#') {
        rTCProperty* property = NewProperty(true);
        Rec(CAT_VARIABLE);
        mPropertiesState = PRS_IDVAR_AFTER;
        return BeginName(&property->name, CAT_VARIABLE, -1);
      }
      if (k & CC_LETTER) {
        rTCProperty* property = NewProperty(false);
        mPropertiesState = PRS_IDVAR_AFTER;
        return BeginName(&property->name, CAT_NAME, c);
      }
      // A ">" is accepted where a name is due, so a list may be empty or end in ";". A ")" is not:
      // a list in parentheses needs a property after "(" and after each ";".
      if (c == '>') {
        Rec(CAT_LIST_CLOSE);
        return EndList();
      }
      break;
    case PRS_IDVAR_AFTER:
    case PRS_TYPE_AFTER:
    case PRS_DATA_AFTER:
      if (c == ')') {
        if (!mInParentheses) break;
        Rec(CAT_LIST_CLOSE);
        return EndList();
      }
      if (c == ';') {
        Rec(CAT_LIST_NEXT);
        mPropertiesState = PRS_IDVAR_BEFORE;
        return;
      }
      if (c == '>') {
        Rec(CAT_LIST_CLOSE);
        return EndList();
      }
      // A value is taken once, and a type must come before it: after "=" the state is
      // PRS_DATA_AFTER, where neither "=" nor ":" is accepted.
      if (c == '=' && mPropertiesState != PRS_DATA_AFTER) {
        Rec(CAT_EQUALS);
        mPropertiesState = PRS_DATA_AFTER;
        return StartValue(&mProperty->value);
      }
      if (c == ':' && mPropertiesState == PRS_IDVAR_AFTER) {
        Rec(CAT_COLON);
        mProperty->type = NewType();
        mPropertiesState = PRS_TYPE_AFTER;
        mTypeState = TYP_OPEN;
        return Push(PHASE_TYPE);
      }
      break;
    default:
      break;
  }
  Syntax();
}

// ---- METADATA (after "~{") ----

void cZodiZeroParse::Metadata(tTextPoint c) {
  // The first mark selects what the tag holds: a letter an entry, "#" a variable, "&" a
  // declaration, "~" the end of an entry. All share one record type, and its kind is set when the
  // mark that decides it arrives: "<" or "[" for a list, "=" for a value, type or enumeration.
  const uint8_t k = tc_class(c);
  auto new_record = [&](uint8_t token_type) {
    mToken->type = token_type;
    mToken->metadata = mPool.New<rTCT_METADATA>();
    return mToken->metadata;
  };
  // "<" and "[" after an entry's or variable's name.
  auto property_list = [&] {
    rTCT_METADATA* record = mToken->metadata;
    Rec(CAT_LIST_OPEN);
    record->kind = TCM_PROPERTIES;
    record->properties = mPool.New<cTCProperties>();
    mTagState = MET_PROPERTIES_AFTER;
    StartList(record->properties, false);
  };
  // Ends in the same state as a property list, so the two are told apart afterwards by the
  // record's kind.
  auto value_list = [&] {
    Rec(CAT_ARRAY_OPEN);
    mToken->metadata->kind = TCM_LIST;
    mTagState = MET_PROPERTIES_AFTER;
    StartEntryList();
  };
  switch (mTagState) {
    case MET_OPEN:
    case MET_OPEN_AFTER:
    case MET_NEXT_TOKEN_AFTER:
      if (Blank(k)) {
        // MET_NEXT_TOKEN_AFTER must outlast blanks. It marks that a ";" came before, after which a
        // variable or declaration may follow but no entry: "~{#a=1; b}" is a syntax error at the
        // "b".
        if (mTagState == MET_OPEN) mTagState = MET_OPEN_AFTER;
        return;
      }
      if (c == '#') {
        rTCT_METADATA* record = new_record(TCT_METADATA);
        record->variable = 1;
        Rec(CAT_VARIABLE);
        mTagState = MET_VAR_END;
        return BeginName(&record->name, CAT_VARIABLE, -1);
      }
      if (c == '&') {
        // No record is made yet; the letter that must follow directly makes it.
        Rec(CAT_DECLARATION);
        mTagState = MET_TYPEDECL_BEFORE;
        return;
      }
      if ((k & CC_LETTER) && mTagState != MET_NEXT_TOKEN_AFTER) {
        rTCT_METADATA* record = new_record(TCT_METADATA);
        mTagState = MET_ID_END;
        return BeginName(&record->name, CAT_NAME, c);
      }
      if (c == '{') {
        if (mTagState == MET_OPEN) mTagState = MET_OPEN_AFTER;
        return BeginComment();
      }
      if (c == '}') return EndTag(CAT_TAG);
      if (c == '~' && mTagState == MET_OPEN) {
        Rec(CAT_TAG);
        mTagState = MET_EXIT_OPEN;
        return;
      }
      break;
    case MET_TYPEDECL_BEFORE:
      if (k & CC_LETTER) {
        rTCT_METADATA* record = new_record(TCT_METADATA);
        mTagState = MET_TYPEDECL_END;
        return BeginName(&record->name, CAT_DECLARATION, c);
      }
      break;
    case MET_TYPEDECL_END:
    case MET_TYPEDECL_AFTER:
      if (Blank(k)) {
        mTagState = MET_TYPEDECL_AFTER;
        return;
      }
      if (c == '(' && mTagState == MET_TYPEDECL_END) {
        Rec(CAT_DECLARATION);
        // mMode keeps the state to return to after the ")" and also selects the category of the
        // alias. It lasts that long because BeginName and Id leave mMode alone; BeginLabel would
        // overwrite it. Neither of the two return states accepts a "(", so a name has at most one
        // alias.
        mMode = MET_TYPEDECL_AFTER;
        mTagState = MET_ALIAS_OPEN;
        return;
      }
      if (c == '=') {
        Rec(CAT_ASSIGN);
        mTagState = MET_TYPEDECL_ASSIGN;
        return;
      }
      if (c == '{') {
        mTagState = MET_TYPEDECL_AFTER;
        return BeginComment();
      }
      break;
    case MET_TYPEDECL_ASSIGN:
      if (Blank(k)) return;
      if (c == '&' || (k & CC_LETTER)) {
        rTCT_METADATA* record = mToken->metadata;
        record->kind = TCM_TYPE;
        record->type = NewType();
        mTagState = MET_VAR_DATA_AFTER;
        mTypeState = TYP_OPEN;
        Push(PHASE_TYPE);
        // The "&" or letter is the first TextPoint of the type itself, so Type has to see it.
        // After the ":" of a variable nothing is handed back, because the ":" is not part of the
        // type.
        return HandBack();
      }
      if (c == '(') {
        rTCT_METADATA* record = mToken->metadata;
        Rec(CAT_LIST_OPEN);
        // An enumeration is kept as a property list, so each of its names may carry a type or a
        // value like any property.
        record->kind = TCM_ENUM;
        record->properties = mPool.New<cTCProperties>();
        mTagState = MET_VAR_DATA_AFTER;
        return StartList(record->properties, true);
      }
      if (c == '{') return BeginComment();
      break;
    case MET_ALIAS_OPEN:
      if (k & CC_LETTER) {
        mTagState = MET_ALIAS_END;
        return BeginName(&mToken->metadata->label, mMode == MET_TYPEDECL_AFTER ? CAT_DECLARATION : CAT_VARIABLE,
                         c);
      }
      break;
    case MET_ALIAS_END:
      if (c == ')') {
        Rec(mMode == MET_TYPEDECL_AFTER ? CAT_DECLARATION : CAT_VARIABLE);
        mTagState = mMode;
        return;
      }
      break;
    case MET_ID_END:
    case MET_ID_END_AFTER:
    case MET_LABEL_AFTER:
      if (Blank(k)) {
        // MET_LABEL_AFTER is kept across blanks and comments because it refuses the "[" of a value
        // list, which MET_ID_END_AFTER would accept.
        if (mTagState == MET_ID_END) mTagState = MET_ID_END_AFTER;
        return;
      }
      if (c == '<') return property_list();
      if (c == '@' && mTagState == MET_ID_END) {
        Rec(CAT_LABEL);
        mTagState = MET_LABEL_AFTER;
        return BeginLabel(&mToken->metadata->label, CAT_LABEL, {});
      }
      if (c == '[' && mTagState != MET_LABEL_AFTER) return value_list();
      if (c == '{') {
        if (mTagState == MET_ID_END) mTagState = MET_ID_END_AFTER;
        return BeginComment();
      }
      if (c == '}') return EndTag(CAT_TAG);
      break;
    case MET_EXIT_OPEN:
      // The end of an entry needs a name; unlike "~\\" for sections there is no short form.
      if (k & CC_LETTER) {
        rTCT_METADATA* record = new_record(TCT_METADATA_END);
        mTagState = MET_EXIT_ID_END;
        return BeginName(&record->name, CAT_NAME, c);
      }
      break;
    case MET_EXIT_ID_END:
    case MET_EXIT_AFTER:
      if (Blank(k)) {
        mTagState = MET_EXIT_AFTER;
        return;
      }
      if (c == '@' && mTagState == MET_EXIT_ID_END) {
        Rec(CAT_LABEL);
        mTagState = MET_EXIT_AFTER;
        return BeginLabel(&mToken->metadata->label, CAT_LABEL, {});
      }
      if (c == '{') {
        mTagState = MET_EXIT_AFTER;
        return BeginComment();
      }
      if (c == '}') {
        PairEntryEnd();
        return EndTag(CAT_TAG);
      }
      break;
    case MET_VAR_END:
    case MET_VAR_END_AFTER:
    case MET_ALIAS_AFTER:
    case MET_VAR_TYPE_AFTER: {
      // These states differ in what may still come. Straight after the name all of "(", ":", "<",
      // "[" and "=" are open; a blank closes "(", an alias also closes "<" and "[", and a type
      // leaves "=" alone. A "}" is not accepted in any of them, so a variable has to be given a
      // list or a value.
      const uint8_t state = mTagState;
      if (Blank(k)) {
        if (state == MET_VAR_END) mTagState = MET_VAR_END_AFTER;
        return;
      }
      if (c == '(' && state == MET_VAR_END) {
        Rec(CAT_VARIABLE);
        mMode = MET_ALIAS_AFTER;
        mTagState = MET_ALIAS_OPEN;
        return;
      }
      if (c == ':' && state != MET_VAR_TYPE_AFTER) {
        Rec(CAT_COLON);
        mToken->metadata->type = NewType();
        mTagState = MET_VAR_TYPE_AFTER;
        mTypeState = TYP_OPEN;
        return Push(PHASE_TYPE);
      }
      if (c == '<' && (state == MET_VAR_END || state == MET_VAR_END_AFTER)) return property_list();
      if (c == '=') {
        Rec(CAT_ASSIGN);
        rTCT_METADATA* record = mToken->metadata;
        record->kind = TCM_VALUE;
        record->value = mPool.New<rTCValue>();
        mTagState = MET_VAR_DATA_AFTER;
        return StartValue(record->value);
      }
      if (c == '[' && (state == MET_VAR_END || state == MET_VAR_END_AFTER)) return value_list();
      if (c == '{') {
        if (state == MET_VAR_END) mTagState = MET_VAR_END_AFTER;
        return BeginComment();
      }
      break;
    }
    case MET_VAR_DATA_AFTER:
      if (Blank(k)) return;
      // Values, types and enumerations may be followed by another variable or declaration in the
      // same tag. Property lists and value lists end in MET_PROPERTIES_AFTER, where a ";" is a
      // syntax error.
      if (c == ';') {
        NextTokenOfTag();
        mTagState = MET_NEXT_TOKEN_AFTER;
        return;
      }
      if (c == '{') return BeginComment();
      if (c == '}') return EndTag(CAT_TAG);
      break;
    case MET_PROPERTIES_AFTER:
      if (Blank(k)) return;
      if (c == '{') return BeginComment();
      if (c == '}') {
        // The tag ends before the raw data is looked at, because CheckRawData may set the phase to
        // PHASE_EMBEDDED, and EndTag afterwards would turn the bytes back into text. The test of
        // the kind matters as CheckRawData walks record->properties without a null check, and
        // property_list fills it along with TCM_PROPERTIES. With "~{a<delimiter=5>}" the next five
        // positions become one token.
        EndTag(CAT_TAG);
        if (mToken->metadata->kind == TCM_PROPERTIES) CheckRawData(mToken->metadata);
        return;
      }
      break;
    default:
      break;
  }
  Syntax();
}

// ---- STRUCTURE (after "~[") ----

void cZodiZeroParse::Structure(tTextPoint c) {
  // A start is put on mOpenStructures as soon as its first mark is read, before its name is known;
  // the entry is the token, whose record receives the name later.
  const uint8_t k = tc_class(c);
  auto new_record = [&](uint8_t token_type) {
    mToken->type = token_type;
    mToken->structure = mPool.New<rTCT_STRUCTURE>();
    return mToken->structure;
  };
  switch (mTagState) {
    case STR_OPEN:
    case STR_OPEN_AFTER:
      if (Blank(k)) {
        mTagState = STR_OPEN_AFTER;
        return;
      }
      if (c == '#') {
        rTCT_STRUCTURE* record = new_record(TCT_STRUCTURE);
        record->reference = 1;
        mOpenStructures.push_back(mToken);
        Rec(CAT_VARIABLE);
        // Skipping STR_ID_END rules out a label: "~[a@b]" is accepted, "~[#a@b]" is a syntax error
        // at the "@".
        mTagState = STR_ID_END_AFTER;
        return BeginName(&record->name, CAT_VARIABLE, -1);
      }
      if (k & CC_LETTER) {
        rTCT_STRUCTURE* record = new_record(TCT_STRUCTURE);
        mOpenStructures.push_back(mToken);
        mTagState = STR_ID_END;
        return BeginName(&record->name, CAT_NAME, c);
      }
      if (c == ']') return EndTag(CAT_TAG);
      if (c == '{') {
        mTagState = STR_OPEN_AFTER;
        return BeginComment();
      }
      if (c == '~' && mTagState == STR_OPEN) {
        Rec(CAT_TAG);
        mTagState = STR_EXIT_OPEN;
        return;
      }
      break;
    case STR_ID_END:
    case STR_ID_END_AFTER:
      if (Blank(k)) {
        mTagState = STR_ID_END_AFTER;
        return;
      }
      if (c == '<') {
        Rec(CAT_LIST_OPEN);
        mToken->structure->properties = mPool.New<cTCProperties>();
        mTagState = STR_PROPERTIES_AFTER;
        return StartList(mToken->structure->properties, false);
      }
      if (c == '@' && mTagState == STR_ID_END) {
        Rec(CAT_LABEL);
        mTagState = STR_ID_END_AFTER;
        return BeginLabel(&mToken->structure->label, CAT_LABEL, {});
      }
      if (c == ']') return EndTag(CAT_TAG);
      if (c == '{') {
        mTagState = STR_ID_END_AFTER;
        return BeginComment();
      }
      break;
    case STR_EXIT_OPEN:
      if (k & CC_LETTER) {
        rTCT_STRUCTURE* record = new_record(TCT_STRUCTURE_END);
        mTagState = STR_EXIT_ID_END;
        return BeginName(&record->name, CAT_NAME, c);
      }
      break;
    case STR_EXIT_ID_END:
    case STR_EXIT_AFTER:
      if (Blank(k)) {
        mTagState = STR_EXIT_AFTER;
        return;
      }
      if (c == '@' && mTagState == STR_EXIT_ID_END) {
        Rec(CAT_LABEL);
        mTagState = STR_EXIT_AFTER;
        return BeginLabel(&mToken->structure->label, CAT_LABEL, {});
      }
      if (c == ']') {
        // As with sections, the pairing needs the complete name and label and so waits for the
        // closing mark.
        PairStructureByName();
        return EndTag(CAT_TAG);
      }
      if (c == '{') {
        mTagState = STR_EXIT_AFTER;
        return BeginComment();
      }
      break;
    case STR_PROPERTIES_AFTER:
      if (Blank(k)) return;
      if (c == ']') return EndTag(CAT_TAG);
      if (c == '{') return BeginComment();
      break;
    default:
      break;
  }
  Syntax();
}

// ---- INSERTABLE (after "~(") ----

void cZodiZeroParse::Insertable(tTextPoint c) {
  // One tag may hold several insertables separated by ";", each with its own token. The state
  // returns to INS_OPEN after a ";", so the next one may be of any kind, and blanks leave INS_OPEN
  // as it is.
  const uint8_t k = tc_class(c);
  auto new_record = [&](uint8_t kind) {
    mToken->type = TCT_INSERTABLE;
    mToken->insertable = mPool.New<rTCT_INSERTABLE>();
    mToken->insertable->kind = kind;
    return mToken->insertable;
  };
  switch (mTagState) {
    case INS_OPEN:
      if (Blank(k)) return;
      if (c == '"' || c == '$' || c == '%') {
        rTCT_INSERTABLE* record = new_record(TCI_DATA);
        mTagState = INS_PROPERTIES_AFTER;
        mEntryStack.clear();
        Rec(CAT_VALUE);
        mValueState = VAL_DATA_SEQUENCE;
        // The opening mark is passed to BeginData and so counts as read; the value phase goes on
        // with the TextPoint after it.
        BeginData(&record->text, c);
        return Push(PHASE_VALUE);
      }
      if (c == '#') {
        rTCT_INSERTABLE* record = new_record(TCI_NAMED);
        record->reference = 1;
        Rec(CAT_VARIABLE);
        mTagState = INS_VAR_END;
        return BeginName(&record->name, CAT_VARIABLE, -1);
      }
      if (c == '&') {
        rTCT_INSERTABLE* record = new_record(TCI_CAST);
        record->cast = mPool.New<rTCCast>();
        Rec(CAT_VALUE);
        mTagState = INS_CAST_ID_END;
        return BeginName(&record->cast->name, CAT_VALUE, -1);
      }
      if (k & CC_LETTER) {
        rTCT_INSERTABLE* record = new_record(TCI_NAMED);
        mTagState = INS_ID_END;
        return BeginName(&record->name, CAT_NAME, c);
      }
      if (c == ')') return EndTag(CAT_TAG);
      if (c == '{') return BeginComment();
      if (c == '~') {
        new_record(TCI_TILDES)->tildes = 1;
        Rec(CAT_TILDES);
        mTagState = INS_TILDES;
        return;
      }
      break;
    case INS_TILDES:
      if (c == '~') {
        ++mToken->insertable->tildes;
        Rec(CAT_TILDES);
        return;
      }
      // The first other TextPoint ends the run and is handed to the state that treats what follows
      // any insertable. In "~(~~~)" the count goes 1, 2, 3, then the ")" ends the tag there. That
      // state takes no "~", so a run cannot continue after a blank.
      mTagState = INS_PROPERTIES_AFTER;
      return HandBack();
    case INS_CAST_ID_END:
      if (c == '(') {
        Rec(CAT_CAST_OPEN);
        mTagState = INS_CAST_ENTRY_AFTER;
        return StartValue(&mToken->insertable->cast->value);
      }
      break;
    case INS_CAST_ENTRY_AFTER:
    case INS_CAST_NEXT_AFTER:
      if (Blank(k)) return;
      if (c == ')') {
        Rec(CAT_CAST_CLOSE);
        mTagState = INS_PROPERTIES_AFTER;
        return;
      }
      if (c == ',') {
        Rec(CAT_CAST_NEXT);
        // The flag is true at the first ",", when the cast has so far read one value, straight
        // into cast->value; later commas pass false. The new element is appended before its value
        // is read, and StartValue fills it in place.
        cTCEntries* list = CastList(mToken->insertable->cast, mTagState == INS_CAST_ENTRY_AFTER);
        auto* element = mPool.New<rTCEntry>();
        list->Append(element);
        mTagState = INS_CAST_NEXT_AFTER;
        return StartValue(&element->value);
      }
      if (c == '{') return BeginComment();
      break;
    case INS_ID_END:
    case INS_ID_END_AFTER:
    case INS_VAR_END: {
      const uint8_t state = mTagState;
      // The marks that must touch the name are lost here: INS_ID_END_AFTER takes neither the "@"
      // of a label nor the "." or "[" that goes into a reference. So "~(#a.b)" is accepted and
      // "~(#a .b)" is not.
      if (Blank(k)) {
        mTagState = INS_ID_END_AFTER;
        return;
      }
      if (c == ')') return EndTag(CAT_TAG);
      if (c == ';') {
        NextTokenOfTag();
        mTagState = INS_OPEN;
        return;
      }
      if (c == '<') {
        Rec(CAT_LIST_OPEN);
        mToken->insertable->properties = mPool.New<cTCProperties>();
        mTagState = INS_PROPERTIES_AFTER;
        return StartList(mToken->insertable->properties, false);
      }
      if (c == '@' && state == INS_ID_END) {
        Rec(CAT_LABEL);
        mTagState = INS_ID_END_AFTER;
        return BeginLabel(&mToken->insertable->label, CAT_LABEL, {});
      }
      if ((c == '.' || c == '[') && state == INS_VAR_END) {
        mTagState = INS_PROPERTIES_AFTER;
        return StartDeref();
      }
      if (c == '{') {
        if (state != INS_ID_END_AFTER) mTagState = INS_ID_END_AFTER;
        return BeginComment();
      }
      break;
    }
    case INS_PROPERTIES_AFTER:
      if (Blank(k)) return;
      if (c == ')') return EndTag(CAT_TAG);
      if (c == ';') {
        NextTokenOfTag();
        mTagState = INS_OPEN;
        return;
      }
      if (c == '{') return BeginComment();
      break;
    default:
      break;
  }
  Syntax();
}

// ---- TYPE ----

void cZodiZeroParse::Type(tTextPoint c) {
  // Reads a name with optional dimensions, or "&" and a name that may be followed by a label in
  // parentheses. A type has no closing mark of its own unless it ends in ")" or "]", so the first
  // TextPoint that does not belong to it goes back to the phase that asked for the type.
  const uint8_t k = tc_class(c);
  switch (mTypeState) {
    case TYP_OPEN:
    case TYP_OPEN_CAST:
      if (k & CC_LETTER) {
        mTypeState = TYP_AFTER_NAME;
        return BeginName(&mType->name, CAT_TYPE, c);
      }
      // After "&" the name must follow at once, without a blank, a comment or another "&".
      if (mTypeState == TYP_OPEN_CAST) break;
      if (Blank(k)) return;
      if (c == '&') {
        Rec(CAT_TYPE);
        mType->cast = 1;
        mTypeState = TYP_OPEN_CAST;
        return;
      }
      if (c == '{') return BeginComment();
      break;
    case TYP_AFTER_NAME:
      if (c == '(' && mType->cast) {
        Rec(CAT_TYPE);
        mTypeState = TYP_ENUM_END;
        return BeginName(&mType->label, CAT_TYPE, -1);
      }
      // The "[" has to touch the name. A blank would end the type below, and the states that
      // follow a type do not accept a "[".
      if (c == '[') {
        Rec(CAT_DIM_OPEN);
        mType->dimensions = mPool.New<cTCSize>();
        mTypeState = TYP_DIM_BEFORE;
        return;
      }
      Pop();
      return HandBack();
    case TYP_ENUM_END:
      if (c == ')') {
        Rec(CAT_TYPE);
        return Pop();
      }
      break;
    case TYP_DIM_BEFORE:
      if (Blank(k)) return;
      if (k & CC_DIGIT) {
        // The first digit is stored here and replaces those of the previous number; Numb appends
        // the rest. Numb records with mCategory, so it has to be set as well.
        mDigits.assign(1, static_cast<char>(c));
        mCategory = CAT_DIM_DIGITS;
        Rec(CAT_DIM_DIGITS);
        mTypeState = TYP_DIM_AFTER;
        return Push(PHASE_NUMB);
      }
      // A "]" is accepted before any digit, so "[]" gives an empty list of dimensions, which
      // differs from the type without brackets, where no list is made.
      if (c == ']') {
        Rec(CAT_DIM_CLOSE);
        return Pop();
      }
      if (c == '{') return BeginComment();
      break;
    case TYP_DIM_AFTER:
      if ((k & CC_SPACE) || c == ',' || c == ']' || c == '{') {
        // Reached once per number, when Numb hands back the TextPoint after the last digit. For
        // "[3,12]" the "," appends 3 and asks for the next number; then "1" is stored, Numb adds
        // "2", and the "]" appends 12 and is handed to TYP_DIM_NEXT, which closes the list.
        auto* item = mPool.New<rTCSizeItem>();
        item->dimension = static_cast<int32_t>(text_to_int(mDigits, TYPE_INT32, 0));
        mType->dimensions->Append(item);
        if (c == ',') {
          Rec(CAT_DIM_NEXT);
          mTypeState = TYP_DIM_BEFORE;
          return;
        }
        mTypeState = TYP_DIM_NEXT;
        return HandBack();
      }
      break;
    case TYP_DIM_NEXT:
      if (Blank(k)) return;
      if (c == ',') {
        Rec(CAT_DIM_NEXT);
        mTypeState = TYP_DIM_BEFORE;
        return;
      }
      if (c == ']') {
        Rec(CAT_DIM_CLOSE);
        return Pop();
      }
      if (c == '{') return BeginComment();
      break;
    default:
      break;
  }
  Syntax();
}

// ---- sub-phases ----

void cZodiZeroParse::Id(tTextPoint c) {
  // The first TextPoint that cannot be in a name ends it and is handed back, since it is the next
  // mark of the tag. The loops below take a whole run at once to save steps. A run that stops
  // because no more is read ahead does not end the name: the phase stays, and the next call
  // decides.
  if (!(tc_class(c) & CC_NAME)) {
    EndCollect();
    Pop();
    return HandBack();
  }
  mCollect.push_back(static_cast<char>(c));
  Rec(mCategory);
  if (mBlockBytes) {
    const uint8_t* bytes;
    const int32_t plain = AheadOfClass(BC_NAME, bytes);
    mCollect.append(reinterpret_cast<const char*>(bytes), size_t(plain));
    return Consume(plain);
  }
  int32_t count;
  const tTextPoint* ahead = Ahead(count);
  int32_t n = 0;
  while (n < count && (tc_class(ahead[n]) & CC_NAME)) ++n;
  mCollect.append(ahead, ahead + n);
  Consume(n);
}

void cZodiZeroParse::Label(tTextPoint c) {
  // Collects parts joined by marks and drops the quotes around quoted parts, so "a.b" reads the
  // same whether it is quoted as a whole or written as two plain parts. The input a."b""c":d gives
  // the label a.b"c:d. After each mark another part is required, though a quoted one may be empty.
  const uint8_t k = tc_class(c);
  switch (mMode) {
    case LAB_OPEN:
    case LAB_NEST_END:
      if (c == '"') {
        Rec(mCategory);
        mMode = LAB_STRING;
        return;
      }
      if (k & CC_NAME) {
        mCollect.push_back(static_cast<char>(c));
        Rec(mCategory);
        mMode = LAB_PART;
        return;
      }
      return Syntax();
    case LAB_PART:
      if (k & CC_NAME) {
        mCollect.push_back(static_cast<char>(c));
        Rec(mCategory);
        return;
      }
      if (LabelMark(c)) return;
      break;
    case LAB_STRING:
      if (c == '"') {
        Rec(mCategory);
        mMode = LAB_AFTER_QUOTE;
        return;
      }
      // Each TextPoint is stored as one char, hence the limit of 255. Control characters and line
      // breaks are refused, so a quoted part cannot run on to the next line.
      if (c >= 32 && c <= 255) {
        mCollect.push_back(static_cast<char>(c));
        Rec(mCategory);
        return;
      }
      return Syntax();
    case LAB_AFTER_QUOTE:
      if (c == '"') {
        // A doubled quote inside a quoted part stands for one.
        mCollect.push_back('"');
        Rec(mCategory);
        mMode = LAB_STRING;
        return;
      }
      if (LabelMark(c)) return;
      break;
    default:
      break;
  }
  EndCollect();
  Pop();
  HandBack();
}

// Answers true when the mark was taken into the label. When false, the caller ends the label and
// hands the mark back: for a.b:c.d the label is a.b:c, and the second "." goes to the state that
// asked for the label.
bool cZodiZeroParse::LabelMark(tTextPoint c) {
  // Parts are joined by "." any number of times and by ":" once; after the ":" a "."
  // ends the label as a second ":" does.
  if ((c != '.' && c != ':') || mLabelColon) return false;
  mCollect.push_back(static_cast<char>(c));
  Rec(mCategory);
  if (c == ':') mLabelColon = true;
  mMode = LAB_NEST_END;
  return true;
}

void cZodiZeroParse::Comment(tTextPoint c) {
  // Comments do not nest: a "{" inside is ordinary text, and the first "}" ends the comment. The
  // skipping below leaves the "}" unread, so that it arrives here, is recorded and pops the phase.
  if (c == '}') {
    Rec(CAT_COMMENT);
    return Pop();
  }
  Rec(tc_class(c) & CC_BREAK ? CAT_BREAK : CAT_COMMENT);
  if (mBlockBytes) {
    const uint8_t* bytes;
    return Consume(AheadOfClass(BC_COMMENT, bytes));
  }
  int32_t count;
  const tTextPoint* ahead = Ahead(count);
  int32_t n = 0;
  while (n < count && ahead[n] != '}' && ahead[n] >= 0) ++n;
  Consume(n);
}

void cZodiZeroParse::Numb(tTextPoint c) {
  // The number ends at the first other TextPoint, which goes back to the state that began it; that
  // state also converts mDigits, as nothing is converted or limited in length here.
  if (!(tc_class(c) & CC_DIGIT)) {
    Pop();
    return HandBack();
  }
  mDigits.push_back(static_cast<char>(c));
  Rec(mCategory);
}
