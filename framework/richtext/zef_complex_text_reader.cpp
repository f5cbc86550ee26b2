/*
 * Turns a range of ZodiZero tokens into layout entries: paragraph boxes, vertical spaces, numbered
 * or tagged blocks, and the property lists that draw between them. The reader walks the tokens
 * once and gathers text and formatting changes in an open run; a paragraph break, a tags block or
 * the end of the range flushes that run into one measured box. A tags block is first split into
 * rows of token ranges, then each range is read by a new reader into the row's own entries. All
 * these readers share one reading state (formatting, variables, span stack, depth), so a change
 * made in one row carries on into the next.
 */
#include "framework/richtext/zef_complex_text_reader.h"

#include <cstdio>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"

namespace {

bool named(const rTCToken* token, std::string_view name) {
  return token->type == TCT_INSERTABLE && token->insertable && token->insertable->kind == TCI_NAMED &&
         !token->insertable->reference && zodizero_names_same(token->insertable->name, name);
}

// The multiple of "sp", "sp2", "sp3" (or "p" ...); 0 for other names.
int32_t multiple(const rTCToken* token, std::string_view stem) {
  const std::string base(stem);
  if (named(token, base)) return 1;
  if (named(token, base + "2")) return 2;
  if (named(token, base + "3")) return 3;
  return 0;
}

// A structure without a paired closing token is no block; its tokens are then read as ordinary
// content.
bool is_tags(const rTCToken* token) {
  return token->type == TCT_STRUCTURE && token->structure && !token->structure->reference && token->pair &&
         zodizero_names_same(token->structure->name, "tags");
}

bool is_tag_entry(const rTCToken* token) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN), "tag", "", nullptr) && !token->metadata->variable;
}

// A scope that puts a flag back.
class cFlagBack {
public:
  // mSaved is read from the flag before the body overwrites it, so nested scopes each put back the
  // value they found, also when reading raises an error.
  cFlagBack(bool& flag, bool value) : mFlag(flag), mSaved(flag) { flag = value; }
  ~cFlagBack() { mFlag = mSaved; }
  cFlagBack(const cFlagBack&) = delete;
  cFlagBack& operator=(const cFlagBack&) = delete;

private:
  bool& mFlag;
  bool mSaved;
};

// One reader serves one token range and one target. The run, its start mark and the end of the
// range are its own; everything in r outlives it and is seen by the readers it starts for rows.
class cReader {
public:
  cReader(rRichTextReading& reading, const rTCToken* last, cLayoutEntries& target)
      : r(reading), mLast(last), mTarget(target) {}

  void Read(const rTCToken* first) {
    for (const rTCToken* t = first; t;) {
      const rTCToken* done = Step(t);
      // The test is on the token consumed last, not on t: a row may end with a nested block, and
      // then Step jumps straight to the closing token that is mLast. With a null mLast the reading
      // goes on to the end of the list.
      if (done == mLast) break;
      t = done->next;
    }
    if (mRun) Flush();
  }

private:
  // One token; answers the last token it consumed (a tags block takes up to its closing).
  const rTCToken* Step(const rTCToken* t) {
    switch (t->type) {
      case TCT_TEXT:
        if (t->text) AddText(*t->text);
        return t;
      case TCT_NBSPACES:
        Begin();
        // Begin must come first because it sets mFresh. At the start of a run the written count is
        // ignored and a single no-break space opens the paragraph.
        mRun->AppendNoBreakSpaces(mFresh ? 1 : t->count);
        return t;
      case TCT_SPACES:
        // Blanks, line ends and line breaks count only inside an open run; between paragraphs they
        // are dropped and do not start one.
        if (mRun) {
          PlacePending();
          mRun->AppendSpaces(0);
        }
        return t;
      case TCT_CONTROL:
        if (mRun && t->control &&
            (t->control->kind == TCC_CR || t->control->kind == TCC_LF || t->control->kind == TCC_CRLF))
          mRun->AppendBreakSpace();
        return t;
      case TCT_PROPERTIES:
        OpenSpan(t);
        return t;
      case TCT_PROPERTIES_END:
        CloseSpan(t);
        return t;
      case TCT_METADATA:
        TextEntry(t);
        return t;
      case TCT_STRUCTURE:
        return Tags(t);
      case TCT_INSERTABLE:
        Insertable(t);
        return t;
      case TCT_INSERTABLE_END:
        if (mRun) {
          PlacePending();
          mRun->AppendLineBreak(1);
        }
        return t;
      default:
        return t;
    }
  }

  // Starts a run unless one is open; mFresh tells whether this token began it.
  void Begin() {
    mFresh = !mRun;
    if (mFresh) {
      mRun = std::make_unique<cTextBits>();
      // span_open has already applied the pending openings to the formatting, so the mark includes
      // them although they enter the run only afterwards. Flush relies on this when it takes the
      // leading lists out of the run and still measures from the mark.
      mStart.Take(r.formatting);
    }
    PlacePending();
  }

  void PlacePending() {
    // Openings wait here until there is content for them. They go in from the outermost pending
    // span inwards, and the move leaves each opening null, which marks the span as placed.
    const int32_t from = r.spans.PendingGroup();
    if (from < 0) return;
    for (int32_t k = from; k < r.spans.Count(); ++k) mRun->AppendProperties(std::move(r.spans.Item(k)->opening));
  }

  void AddText(const rTCText& text) {
    mPoints.clear();
    for (int32_t i = 1; i <= text.Length(); ++i) mPoints.push_back(text.Get(i));
    Begin();
    mRun->AppendTextPoints(mPoints);
  }

  // The text of a character reference: a value that names no character (beyond U+10FFFF)
  // stays in the text as the reference it was written as, as malformed references do.
  void AddReferenceText(const rTCText& text) {
    bool named = true;
    for (int32_t i = 1; i <= text.Length() && named; ++i) {
      const tTextPoint point = text.Get(i);
      named = point >= 0 && point <= 0x10FFFF;
    }
    // The usual case, every point valid, takes the plain path; only a text with an invalid point
    // is rebuilt below.
    if (named) return AddText(text);
    std::vector<int32_t> points;
    for (int32_t i = 1; i <= text.Length(); ++i) {
      const tTextPoint point = text.Get(i);
      if (point >= 0 && point <= 0x10FFFF) {
        points.push_back(point);
        continue;
      }
      char written[24];
      // A point of 0x110000 becomes the ten characters "~($110000)". Eight hex digits are the
      // longest case, 13 bytes with the terminator, so the buffer has room.
      std::snprintf(written, sizeof written, "~($%X)", static_cast<unsigned>(point));
      for (const char* c = written; *c; ++c) points.push_back(static_cast<unsigned char>(*c));
    }
    Begin();
    mRun->AppendTextPoints(points);
  }

  void OpenSpan(const rTCToken* t) {
    auto item = std::make_unique<rSpanItem>();
    item->opening = std::make_unique<cPropertyEntries>();
    item->restore = std::make_unique<cPropertyEntries>();
    if (!span_open(r.formatting, r.vars, t, *item->opening, *item->restore)) return;
    item->match.kind = TCT_PROPERTIES;
    item->match.closing = t->pair;
    // With a run open the list is placed at once and item->opening becomes null; otherwise it
    // stays pending on the stack.
    if (mRun) mRun->AppendProperties(std::move(item->opening));
    r.spans.Push(std::move(item));
  }

  void CloseSpan(const rTCToken* t) {
    rSpanItem* current = r.spans.Current();
    // Only the span on top can close. An end token that does not match it, such as that of a span
    // not taken, is ignored.
    if (!current || !tblocks_closes(t, &current->match)) return;
    // Runs even for a span that was never placed, because opening it already changed the
    // formatting that later text is measured with.
    if (!current->restore->Preview(r.formatting))
      raise_error(errZEFCall, mRun ? "{not pe.prop.Preview(Self)}" : "{not pe.prop.Preview(Self )}");
    std::unique_ptr<rSpanItem> span = r.spans.Pop();
    if (span->opening) return;  // never placed: neither list has any effect
    // The run that held the opening may have been flushed since, by a paragraph break inside the
    // span; the restore list then stands as an entry of the target.
    if (mRun)
      mRun->AppendProperties(std::move(span->restore));
    else
      mTarget.AppendProperties(std::move(span->restore));
  }

  void TextEntry(const rTCToken* t) {
    if (!is_text_entry(t)) return;
    auto list = std::make_unique<cPropertyEntries>();
    text_entry_read(r.formatting, r.vars, t, *list);
    if (list->Empty()) return;
    if (mRun)
      mRun->AppendProperties(std::move(list));
    else
      mTarget.AppendProperties(std::move(list));
  }

  void Insertable(const rTCToken* t) {
    const rTCT_INSERTABLE* insertable = t->insertable;
    if (!insertable) return;
    if (insertable->kind == TCI_DATA) {
      if (insertable->text) AddReferenceText(*insertable->text);
      return;
    }
    if (insertable->kind == TCI_TILDES) {
      Begin();
      // A negative count is held to 0 first, as its conversion to size_t would ask for an enormous
      // string.
      mRun->AppendString(std::string(size_t(insertable->tildes > 0 ? insertable->tildes : 0), '~'));
      return;
    }
    if (named(t, "nbsp")) {
      Begin();
      mRun->AppendNoBreakSpaces(insertable_count(r.vars, t));
    } else if (const int32_t k = multiple(t, "sp")) {
      Begin();
      // The name's multiple scales the count: "sp3" with a count of 4 gives 12 spaces.
      mRun->AppendSpaces(insertable_count(r.vars, t) * k);
    } else if (const int32_t k = multiple(t, "p")) {
      // The text so far must become its box before the space is appended, or the two would change
      // places. Without an open run only the space is added, so "p2" with a count of 3 adds one
      // space of 6.
      if (mRun) Flush();
      cLayoutBox* space = mTarget.AppendBox(LE_SPACE, std::make_unique<cBoxSpace>(insertable_count(r.vars, t) * k));
      if (!space->Format(r.formatting)) raise_error(errZEFCall, "{not le.spac.Format(Self)}");
    }
  }

  // The run becomes a box; a paragraph's leading and trailing property changes become
  // entries of their own around it.
  void Flush() {
    // Moving the run out leaves mRun null, so the reader stands between paragraphs from here on.
    std::unique_ptr<cTextBits> run = std::move(mRun);
    run->MarkWords();
    // Under forceAscii, set while tag cells are read, the run always becomes a cBoxComplex and
    // keeps its property lists inside.
    const bool paragraph = !r.forceAscii && run->IsParagraph();
    std::vector<std::unique_ptr<cPropertyEntries>> leading, trailing;
    if (paragraph) {
      rTextBit* bit = run->First();
      // For "~<b>bold~>" as a paragraph, the opening list is moved to leading and the restore list
      // to trailing, and the target receives opening, box, restore in that order.
      for (; bit && bit->kind == TB_PROPERTIES; bit = bit->next) leading.push_back(std::move(bit->props));
      while (bit && bit->kind != TB_PROPERTIES) bit = bit->next;
      // Takes props from every remaining bit, whatever its kind; null ones are skipped when the
      // lists are appended.
      for (; bit; bit = bit->next) trailing.push_back(std::move(bit->props));
    }
    std::unique_ptr<cLayoutBox> box;
    if (paragraph) {
      auto made = std::make_unique<cBoxParagraph>();
      if (!made->Construct(run)) raise_error(errZEFCall, "{not cBoxParagraph.Construct(bits)}");
      box = std::move(made);
    } else {
      auto made = std::make_unique<cBoxComplex>();
      if (!made->Construct(run)) raise_error(errZEFCall, "{not cBoxComplex.Construct(bits)}");
      box = std::move(made);
    }
    for (auto& list : leading)
      if (list) mTarget.AppendProperties(std::move(list));
    cLayoutBox* added = mTarget.AppendBox(LE_BOX, std::move(box));
    // Measured as drawn: from the formatting in force where the run began.
    rFormattingMark end;
    end.Take(r.formatting);
    mStart.Restore(r.formatting);
    const bool measured = added->Format(r.formatting);
    // The formatting at the end of the run comes back before a failure is raised, and the trailing
    // lists are not applied again: their effect is already in it.
    end.Restore(r.formatting);
    if (!measured) raise_error(errZEFCall, "{not le.span.Format(Self)}");
    for (auto& list : trailing)
      if (list) mTarget.AppendProperties(std::move(list));
  }

  // A "tags" structure: answers its closing token when it was read as a block, else t.
  const rTCToken* Tags(const rTCToken* t) {
    // Answering t consumes just the opening token, so a block nested too deep is not lost: its
    // content is read on as ordinary tokens.
    if (!is_tags(t) || r.tagsDepth >= cnRichMaxTagsDepth) return t;
    auto box = std::make_unique<cBoxTags>();
    ReadTagsWords(t, *box);
    rTCMatch match{TCT_STRUCTURE, t->pair, t->structure->partner};
    // Rows changes nothing but the box, which is dropped if no closing is found; the open run is
    // flushed only once the block is certain.
    const rTCToken* closing = Rows(t, match, *box);
    if (!closing) return t;  // not closed inside the tokens being read
    if (mRun) Flush();
    bool recorded = false;
    for (const auto& row : box->rows) recorded = recorded || row->tagFirst || row->textFirst;
    // A block whose rows hold no tokens adds no box, but it has ended the paragraph before it.
    if (!recorded) return closing;
    ++r.tagsDepth;
    // Puts the depth back on every way out, including an error raised while a row is read.
    struct rDepthBack {
      int32_t& depth;
      ~rDepthBack() { --depth; }
    } depth_back{r.tagsDepth};
    int64_t n = 0;
    for (const auto& row : box->rows) {
      if (box->style.style == TAGS_AUTO) {
        row->tagEntries = std::make_unique<cLayoutEntries>();
        if (row->tagFirst) {
          // The flag covers the tag cell alone; the row's text below is read with the value that
          // was in force before.
          cFlagBack ascii(r.forceAscii, true);
          richtext_read(r, row->tagFirst, row->tagLast, *row->tagEntries);
        }
      } else {
        // n advances for every row, also for one without text. The tag is measured before its
        // row's text is read, so formatting set in that text first shows in the next row's tag.
        row->tagBox = std::make_unique<cBoxString>(counter_tag(box->style, n++));
        if (!row->tagBox->Format(r.formatting)) raise_error(errZEFCall, "{not row.tags.Format(Self)}");
      }
      if (row->textFirst) {
        row->textEntries = std::make_unique<cLayoutEntries>();
        richtext_read(r, row->textFirst, row->textLast, *row->textEntries);
      }
      // The ranges serve only this reading; the finished box keeps no pointers to tokens.
      row->tagFirst = row->tagLast = row->textFirst = row->textLast = nullptr;
    }
    mTarget.AppendBox(LE_BOX, std::move(box));
    return closing;
  }

  void ReadTagsWords(const rTCToken* t, cBoxTags& box) {
    if (!t->structure->properties) return;
    for (const rTCProperty* p = t->structure->properties->First(); p; p = p->next) {
      if (p->variable) continue;
      if (zodizero_names_same(p->name, "talign")) {
        std::string text;
        if (!tblocks_property_text(r.vars.Resolve(p), text)) continue;
        if (zodizero_names_same(text, "LEFT")) box.tagAlign = ALIGN_LEFT;
        if (zodizero_names_same(text, "CENTER")) box.tagAlign = ALIGN_CENTER;
        if (zodizero_names_same(text, "RIGHT")) box.tagAlign = ALIGN_RIGHT;
      } else if (zodizero_names_same(p->name, "twidth")) {
        read_measure(r.vars, p, box.widthUnit, box.widthValue);
      } else if (zodizero_names_same(p->name, "tpitch")) {
        read_measure(r.vars, p, box.pitchUnit, box.pitchValue);
      } else if (zodizero_names_same(p->name, "tstyle")) {
        std::string text;
        if (!tblocks_property_text(r.vars.Resolve(p), text)) continue;
        rCounterPattern pattern;
        // A pattern that cannot be read returns the block to automatic tags, even after an earlier
        // valid "tstyle".
        box.style = read_counter_pattern(text, pattern) ? pattern : rCounterPattern{};
      }
    }
  }

  // Splits the tokens after t into rows up to the closing token, which it answers; null
  // when the end of the tokens being read comes first.
  const rTCToken* Rows(const rTCToken* t, const rTCMatch& match, cBoxTags& box) {
    // EXPECT drops everything before the first tag entry, TAG collects up to the brace end, TEXT
    // up to the next tag entry. Entry, A, brace end, B, entry gives a row with tag A and text B,
    // then starts a second row; the entries and the brace end are not recorded here.
    enum { EXPECT, TAG, TEXT } state = EXPECT;
    std::vector<const rTCToken*> nested;  // structures opened inside the rows
    rTagRow* row = nullptr;
    const bool counters = box.style.style != TAGS_AUTO;
    auto record = [](const rTCToken*& first, const rTCToken*& last, const rTCToken* token) {
      if (!first) first = token;
      last = token;
    };
    auto add_row = [&] {
      box.rows.push_back(std::make_unique<rTagRow>());
      row = box.rows.back().get();
      // With counters the tag is generated, so the row collects text from the start.
      state = counters ? TEXT : TAG;
    };
    for (const rTCToken* token = t->next; token; token = token->next) {
      // Tested before mLast, since the closing token may itself be the last one of the range.
      if (tblocks_closes(token, &match)) return token;
      if (token == mLast) return nullptr;
      // Taken before the stack changes: a nested structure's opening token still counts as outside
      // and its closing token as inside. Tag entries and brace ends within it therefore stay part
      // of the current cell and are sorted out when that cell is read.
      const bool depth0 = nested.empty();
      if (token->type == TCT_STRUCTURE && token->pair) nested.push_back(token);
      if (token->type == TCT_STRUCTURE_END && !nested.empty() && nested.back()->pair == token) nested.pop_back();
      switch (state) {
        case EXPECT:
          if (is_tag_entry(token)) add_row();
          break;
        case TAG:
          if (token->type == TCT_BRACE_END && depth0)
            state = TEXT;
          else
            record(row->tagFirst, row->tagLast, token);
          break;
        case TEXT:
          if (is_tag_entry(token) && depth0)
            add_row();
          else
            record(row->textFirst, row->textLast, token);
          break;
      }
    }
    return nullptr;
  }

  rRichTextReading& r;
  const rTCToken* mLast;
  cLayoutEntries& mTarget;
  std::unique_ptr<cTextBits> mRun;  // the open run; null between paragraphs
  bool mFresh = false;
  rFormattingMark mStart;  // the formatting where the open run began
  std::vector<tTextPoint> mPoints;  // the points of the text token being read, kept for the next
};

}  // namespace

// Both ends are included, a null first reads nothing, and entries are appended after what target
// already holds. No run stays open on return, but spans not yet closed remain on the shared stack.
void richtext_read(rRichTextReading& reading, const rTCToken* first, const rTCToken* last, cLayoutEntries& target) {
  cReader(reading, last, target).Read(first);
}
