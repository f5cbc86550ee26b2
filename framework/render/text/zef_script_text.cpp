/*
 * Turns text into positioned glyphs for drawing, either as one line or as paragraphs wrapped to a
 * width. Text is held as UTF-16, and both Layout methods hand it to a cScriptShaper and copy or
 * pool what that builds. The calls go in order: set the text, lay it out, then walk the glyphs or
 * read the lines. In cScriptText the glyph walk and the word walk share one cursor, and words are
 * found only when first asked for. cScriptParagraph appends its lines to growing pools and gives
 * each line its slices once the pools are complete.
 */
#include "framework/render/text/zef_script_text.h"

#include <algorithm>

#include "framework/core/zef_base_codes.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"

namespace {

constexpr char16_t cnReplacement = 0xFFFD;

// Appends a TextPoint as UTF-16. A surrogate TextPoint goes in as its unit, so that a
// source read unit by unit (a high and a low surrogate) keeps its pairs; values that are
// no code point become U+FFFD.
void append_utf16(std::u16string& text, tTextPoint c) {
  if (c < 0 || c > 0x10FFFF) {
    text.push_back(cnReplacement);
  } else if (c <= 0xFFFF) {
    text.push_back(char16_t(c));
  } else {
    // For U+1F600 the remainder is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower
    // ten, 0x200, give 0xDE00.
    c -= 0x10000;
    text.push_back(char16_t(0xD800 + (c >> 10)));
    text.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  }
}

// The code point at text[i], moving i past it (a lone surrogate is its own code point).
int32_t next_code_point(const std::u16string& text, size_t& i) {
  const char16_t lead = text[i++];
  if (lead >= 0xD800 && lead <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((int32_t(lead) - 0xD800) << 10) + (int32_t(text[i++]) - 0xDC00);
  }
  return lead;
}

// Counts a lone surrogate as one, as next_code_point does, so counts made here agree with lists
// built there. A pair is taken only when both halves lie before `to`.
int32_t code_point_count(const std::u16string& text, size_t from, size_t to) {
  int32_t count = 0;
  for (size_t i = from; i < to; ++count) {
    const bool lead = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    i += lead && i + 1 < to && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
  }
  return count;
}

// The ICU locale id of the font's locale strings: language_COUNTRY_VARIANT@keywords.
std::string locale_id(const std::string& language, const std::string& country, const std::string& variant,
                      const std::string& keywords) {
  std::string id = language;
  // The underscore goes in for an empty country too when there is a variant, which keeps the
  // variant in third place: "en", "" and "POSIX" give "en__POSIX".
  if (!country.empty() || !variant.empty()) id += "_" + country;
  if (!variant.empty()) id += "_" + variant;
  if (!keywords.empty()) id += "@" + keywords;
  return id;
}

}  // namespace

// ---- cScriptText ----

cScriptText::cScriptText() = default;

cScriptText::~cScriptText() { cScriptText::ClearText(); }

// Drops the text and what was laid out from it, but keeps the cached locale and the metrics. The
// glyphs go before mFaces, since they point at faces that mFaces holds.
void cScriptText::ClearText() {
  mInkLeft = 0;
  mText.clear();
  mText.shrink_to_fit();
  mHasText = false;
  mLaidOut = false;
  mWordsDone = false;
  mGlyphs.clear();
  mCursor = 0;
  mFaces.reset();
}

// Glyphs and runs store their face as a plain pointer, so the text object keeps its own hold on
// the font's faces for as long as a layout may be read.
void cScriptText::KeepFaces(const cFont& font) { mFaces = font.SharedFaces(); }

// The old text is cleared before the encoding is checked, so a failed call leaves the object
// without text. The new text is built in a local string and taken over only when the reading is
// done.
bool cScriptText::SetText(cEncoding* en) {
  ClearText();
  return zef_guarded(this, false, [&] {
    if (!en) raise_contract_error(errPreCondition, "{en=NIL}");
    if (!en->IsAssociated()) raise_contract_error(errPreCondition, "{not en.IsAssociated}");
    // A negative length would turn into a huge size_t in the reserve below.
    const int32_t length = std::max(en->Length(), 0);
    std::u16string text;
    text.reserve(size_t(length));
    // Length bounds the reads: an encoding answers the end after its last TextPoint.
    tTextPoint c = en->First();
    for (int32_t read = 0; c != errEncoding_NoDataAtThatPosition && read <= length; ++read, c = en->Next()) {
      append_utf16(text, c);
    }
    mText = std::move(text);
    mHasText = true;
    return true;
  });
}

// When no encoding can be attached the error comes before SetText runs, so the earlier text and
// layout stay as they were.
bool cScriptText::SetTextString(const std::string& text) {
  return zef_guarded(this, false, [&] {
    int32_t code = 0;
    std::unique_ptr<cEncoding> en = encoding_attach(text, {}, code);
    if (!en) raise_error(errZEFCall, "{encoding_attach=NIL}");
    return SetText(en.get());
  });
}

// The id is rebuilt only when one of the font's four locale strings differs from the last ones
// seen. The reference returned is to the member, so a later call can change what it reads.
const std::string& cScriptText::UpdateLocale(const cFont& font) {
  std::string language, country, variant, keywords;
  font.Language(language);
  font.Country(country);
  font.Variant(variant);
  font.Keywords(keywords);
  if (language == mLanguage && country == mCountry && variant == mVariant && keywords == mKeywords) {
    return mLocaleId;
  }
  mLanguage = std::move(language);
  mCountry = std::move(country);
  mVariant = std::move(variant);
  mKeywords = std::move(keywords);
  mLocaleId = locale_id(mLanguage, mCountry, mVariant, mKeywords);
  if (!script_locale_valid(mLocaleId)) {
    // An id that ICU rejects falls back to the empty one, the default locale. Clearing the four
    // parts as well makes the next call with the same strings test them again instead of taking
    // them for a match.
    mLanguage.clear();
    mCountry.clear();
    mVariant.clear();
    mKeywords.clear();
    mLocaleId.clear();
  }
  return mLocaleId;
}

// Success is recorded only after LayoutLine returns, so an error on the way leaves mLaidOut false.
// Pointers from an earlier glyph or word walk are invalid after this call.
bool cScriptText::Layout(cFont* font) {
  if (!mHasText) return mLaidOut;
  mLaidOut = false;
  mCursor = 0;
  mGlyphs.clear();
  // The words of an earlier layout belong to its glyphs.
  mWordsDone = false;
  zef_guarded(this, false, [&] {
    if (!font) raise_contract_error(errPreCondition, "{fonts=NIL}");
    LayoutLine(*font);
    mLaidOut = true;
    return true;
  });
  return mLaidOut;
}

// The whole text is shaped as a single paragraph and BreakLines is not called, so the result is
// one line whatever its width.
void cScriptText::LayoutLine(cFont& font) {
  KeepFaces(font);
  cScriptShaper shaper(font, UpdateLocale(font));
  const int32_t length = int32_t(mText.size());
  shaper.Shape(mText.data(), 0, length);
  std::vector<rLineGlyph> items;
  std::vector<rLineRun> runs;
  items.reserve(mText.size());
  shaper.BuildLine(0, length, items, runs);
  // Sized once here and then filled in place: the word links and the pointers handed out by the
  // walks point into this vector, so it must not be resized after that.
  mGlyphs.resize(items.size());
  // Runs on across the runs, because a run holds only a count and its items follow those of the
  // run before.
  size_t at = 0;
  for (const rLineRun& run : runs) {
    for (int32_t k = 0; k < run.glyphCount; ++k, ++at) {
      const rLineGlyph& item = items[at];
      rScriptGlyph& glyph = mGlyphs[at];
      glyph.face = run.face;
      glyph.x = item.x;
      glyph.y = item.y;
      glyph.advanceX = item.advanceX;
      glyph.advanceY = item.advanceY;
      glyph.character = item.character;
      glyph.glyph = item.glyph;
      glyph.source = item.source;
    }
  }
  SetMetrics(shaper.Ascent(), shaper.Descent(), shaper.Leading());
}

// The cell height leaves the leading out and the line height takes it in: 12, 4 and 2 give 16 and
// 18.
void cScriptText::SetMetrics(int32_t ascent, int32_t descent, int32_t leading) {
  mAscent = ascent;
  mDescent = descent;
  mLeading = leading;
  mCellHeight = ascent + descent;
  mLineHeight = mCellHeight + leading;
}

rScriptGlyph* cScriptText::FirstGlyph() {
  mCursor = 0;
  return NextGlyph();
}

// Steps over filler items, so characters without a drawn glyph are not reported by this walk.
rScriptGlyph* cScriptText::NextGlyph() {
  while (mCursor < mGlyphs.size()) {
    rScriptGlyph& glyph = mGlyphs[mCursor++];
    if (glyph_is_real(glyph.glyph)) return &glyph;
  }
  mCursor = mGlyphs.size();
  return nullptr;
}

rScriptGlyph* cScriptText::FirstWord() {
  if (!EnsureWords()) return nullptr;
  mCursor = 0;
  return NextWord();
}

// Relies on the wordStart marks that EnsureWords sets, so a walk has to begin with FirstWord.
// Calling NextGlyph in between moves the same cursor and can skip words.
rScriptGlyph* cScriptText::NextWord() {
  while (mCursor < mGlyphs.size()) {
    rScriptGlyph& glyph = mGlyphs[mCursor++];
    if (glyph.wordStart) return &glyph;
  }
  return nullptr;
}

// Runs once per layout. If the boundaries cannot be had, mWordsDone stays false and the next call
// tries again.
bool cScriptText::EnsureWords() {
  if (mWordsDone) return true;
  if (!mLaidOut) return false;
  std::vector<int32_t> bounds;
  if (!script_word_bounds(mText.data(), int32_t(mText.size()), mLocaleId, bounds)) return false;
  // The segment of each code unit, and which segments hold white space only.
  std::vector<int32_t> segment_of(mText.size(), 0);
  // There is one boundary more than there are segments, so the last entry stays unused. "Hello
  // world" with bounds 0, 5, 6, 11 has segments 0 to 2, of which only segment 1 is white space.
  std::vector<bool> space_only(bounds.size(), false);
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const size_t from = size_t(bounds[k]);
    const size_t to = size_t(bounds[k + 1]);
    std::fill(segment_of.begin() + long(from), segment_of.begin() + long(to), int32_t(k));
    bool seen = false;
    bool spaces = true;
    for (size_t i = from; i < to;) {
      const int32_t c = next_code_point(mText, i);
      // Null characters count neither as space nor as text; a segment made of nothing else is not
      // marked as white space.
      if (c <= 0) continue;
      seen = true;
      spaces = spaces && script_is_space(c);
    }
    space_only[k] = seen && spaces;
  }
  // A word's glyphs are linked in visual order, from the leftmost.
  std::vector<rScriptGlyph*> last(bounds.size(), nullptr);
  // The marks are cleared in a pass of their own, because the next loop skips fillers and would
  // leave old values on them.
  for (rScriptGlyph& glyph : mGlyphs) {
    glyph.nextInWord = nullptr;
    glyph.wordStart = false;
    glyph.spaceWord = false;
  }
  for (rScriptGlyph& glyph : mGlyphs) {
    if (!glyph_is_real(glyph.glyph) || glyph.source < 0 || size_t(glyph.source) >= segment_of.size()) continue;
    const size_t segment = size_t(segment_of[size_t(glyph.source)]);
    // The last glyph is remembered per segment, not just for the previous item, so a word whose
    // glyphs are separated in visual order still forms one chain with one start.
    if (last[segment]) {
      last[segment]->nextInWord = &glyph;
    } else {
      glyph.wordStart = true;
      glyph.spaceWord = space_only[segment];
    }
    last[segment] = &glyph;
  }
  mWordsDone = true;
  return true;
}

// ---- cScriptParagraph ----

// Where each line's glyphs, runs and words lie in the pools while they still grow.
struct cScriptParagraph::rLineSlices {
  // Offsets are kept instead of pointers because a growing vector may move its contents.
  struct rSlice {
    size_t glyphs = 0;
    size_t glyphCount = 0;
    size_t runs = 0;
    size_t runCount = 0;
    size_t words = 0;
    size_t wordCount = 0;
  };
  // Entry k belongs to mLines[k]; whatever adds a line must add a slice as well.
  std::vector<rSlice> items;
};

cScriptParagraph::cScriptParagraph() = default;

cScriptParagraph::~cScriptParagraph() = default;

void cScriptParagraph::ClearText() {
  cScriptText::ClearText();
  Reset();
}

void cScriptParagraph::Reset() {
  mReady = false;
  mLines.clear();
  mParagraphs.clear();
  mGlyphPool.clear();
  mRunPool.clear();
  mWordPool.clear();
}

// Unlike the single-line layout, a failure here throws away everything built so far, so the lines
// are either complete or absent. Text of length zero succeeds with no lines.
bool cScriptParagraph::Layout(cFont* font, double width) {
  if (!HasText()) return mReady;
  Reset();
  zef_guarded(this, false, [&] {
    if (!font) raise_contract_error(errPreCondition, "{fonts=NIL}");
    mWidth = width > 0 ? width : 0;
    KeepFaces(*font);
    cScriptShaper shaper(*font, UpdateLocale(*font));
    rLineSlices slices;

    // Paragraphs end at LF, CR, LS and PS; which breaks leave a blank line between them:
    //
    //   state                 LF              CR              LS          PS                  other
    //   S  start              L               C               S           blank, S            begin, P
    //   P  in paragraph       end, L          end, C          end, S      end, blank, S       length + 1
    //   C  after CR           CL              CC              S           blank, S            begin, P
    //   CL after CR LF        S               CLC             S           S                   begin, P
    //   CLC after CR LF CR    blank, CL       S               S           S                   begin, P
    //   CC after CR CR        S               blank, CC       S           S                   begin, P
    //   L  after LF           blank, L        S               S           S                   begin, P
    enum eState { S, P, C, CL, CLC, CC, L };
    enum eInput { IN_LF, IN_CR, IN_LS, IN_PS, IN_OTHER };
    struct rStep {
      bool end;
      bool blank;
      eState next;
    };
    // Rows follow the order of eState and columns that of eInput; IN_OTHER has no column because
    // the loop handles it before the lookup. For "a", CR, LF, CR, LF, "b" the states run P, C, CL,
    // CLC, CL, P: "a" ends at the first CR, the second LF adds one blank line, and "b" is closed
    // after the loop.
    static constexpr rStep cnSteps[7][4] = {
        /* S */ {{false, false, L}, {false, false, C}, {false, false, S}, {false, true, S}},
        /* P */ {{true, false, L}, {true, false, C}, {true, false, S}, {true, true, S}},
        /* C */ {{false, false, CL}, {false, false, CC}, {false, false, S}, {false, true, S}},
        /* CL */ {{false, false, S}, {false, false, CLC}, {false, false, S}, {false, false, S}},
        /* CLC */ {{false, true, CL}, {false, false, S}, {false, false, S}, {false, false, S}},
        /* CC */ {{false, false, S}, {false, true, CC}, {false, false, S}, {false, false, S}},
        /* L */ {{false, true, L}, {false, false, S}, {false, false, S}, {false, false, S}},
    };
    const std::u16string& text = Text();
    // About an item a code unit: the pools never grow by copying.
    mGlyphPool.reserve(text.size() + 8);
    mWordPool.reserve(text.size() / 2 + 8);
    eState state = S;
    int32_t start = 0;
    for (int32_t i = 0; i < int32_t(text.size()); ++i) {
      const char16_t unit = text[size_t(i)];
      const eInput input = unit == 10       ? IN_LF
                           : unit == 13     ? IN_CR
                           : unit == 0x2028 ? IN_LS
                           : unit == 0x2029 ? IN_PS
                                            : IN_OTHER;
      if (input == IN_OTHER) {
        if (state != P) {
          start = i;
          state = P;
        }
        continue;
      }
      const rStep& step = cnSteps[state][input];
      // The paragraph has to be added before the blank line, which copies the extent of the line
      // in front of it. The length i - start leaves the break character out.
      if (step.end) AddParagraph(shaper, start, i - start, slices);
      if (step.blank) AddBlankLine(slices);
      state = step.next;
    }
    // Closes a last paragraph that no break follows. Text that ends in LF is in state L here, so a
    // final LF adds no blank line.
    if (state == P) AddParagraph(shaper, start, int32_t(text.size()) - start, slices);

    // The pools grow no more: the lines take their slices.
    for (size_t k = 0; k < mLines.size(); ++k) {
      const rLineSlices::rSlice& slice = slices.items[k];
      mLines[k].glyphs = std::span<rLineGlyph>(mGlyphPool.data() + slice.glyphs, slice.glyphCount);
      mLines[k].runs = std::span<rLineRun>(mRunPool.data() + slice.runs, slice.runCount);
      mLines[k].words = std::span<rLineWord>(mWordPool.data() + slice.words, slice.wordCount);
    }
    int32_t ascent = 0, descent = 0, leading = 0;
    // Each maximum is taken on its own: paragraphs with 10 and 4, and 8 and 6, give ascent 10 and
    // descent 6, a cell height of 16 although each has 14.
    for (const auto& paragraph : mParagraphs) {
      ascent = std::max(ascent, paragraph->ascent);
      descent = std::max(descent, paragraph->descent);
      leading = std::max(leading, paragraph->leading);
    }
    SetMetrics(ascent, descent, leading);
    mReady = true;
    return true;
  });
  if (!mReady) Reset();
  return mReady;
}

// Takes the height of the line above, so a gap is as tall as the text before it; a blank line at
// the very start keeps the defaults of rParagraphLine. It gets no paragraph, and its slice has
// zero counts.
void cScriptParagraph::AddBlankLine(rLineSlices& slices) {
  rParagraphLine line;
  if (!mLines.empty()) {
    line.top = mLines.back().top;
    line.bottom = mLines.back().bottom;
    line.leading = mLines.back().leading;
  }
  mLines.push_back(line);
  rLineSlices::rSlice slice;
  slice.glyphs = mGlyphPool.size();
  slice.runs = mRunPool.size();
  slice.words = mWordPool.size();
  slices.items.push_back(slice);
}

// Shape must come first, since the metrics, words, line ends and lines read from the shaper belong
// to the paragraph it shaped last. All of them are used up here before the shaper moves on to the
// next paragraph.
void cScriptParagraph::AddParagraph(cScriptShaper& shaper, int32_t start, int32_t length, rLineSlices& slices) {
  const std::u16string& text = Text();
  const int32_t end = start + length;
  auto paragraph = std::make_unique<rParagraphAttrs>();
  shaper.Shape(text.data(), start, end);
  paragraph->ascent = shaper.Ascent();
  paragraph->descent = shaper.Descent();
  paragraph->leading = shaper.Leading();
  paragraph->cellHeight = paragraph->ascent + paragraph->descent;
  paragraph->lineHeight = paragraph->cellHeight + paragraph->leading;
  paragraph->level = shaper.Level();
  paragraph->chars.reserve(size_t(length));
  // A pair cannot reach past the end, because what follows a paragraph is a break character or the
  // end of the text.
  for (size_t i = size_t(start); i < size_t(end);) paragraph->chars.push_back(next_code_point(text, i));
  const bool words = shaper.Words();

  std::vector<int32_t> ends;
  shaper.BreakLines(mWidth, ends);
  int32_t line_start = start;
  int32_t char_start = 0;
  for (const int32_t line_end : ends) {
    rLineSlices::rSlice slice;
    slice.glyphs = mGlyphPool.size();
    slice.runs = mRunPool.size();
    shaper.BuildLine(line_start, line_end, mGlyphPool, mRunPool);
    slice.glyphCount = mGlyphPool.size() - slice.glyphs;
    slice.runCount = mRunPool.size() - slice.runs;
    slice.words = mWordPool.size();
    // Groups neighbouring items of the same word, with starts counted from the line's first item.
    // Word numbers 0 0 0 -1 1 1 give the entries {0, 3} and {4, 2}; items outside words add none.
    // A word split up by visual order gets one entry for each piece.
    for (size_t i = slice.glyphs; words && i < mGlyphPool.size();) {
      const int32_t word = shaper.WordOf(mGlyphPool[i].source);
      size_t k = i + 1;
      while (k < mGlyphPool.size() && shaper.WordOf(mGlyphPool[k].source) == word) ++k;
      if (word >= 0) mWordPool.push_back({int32_t(i - slice.glyphs), int32_t(k - i)});
      i = k;
    }
    slice.wordCount = mWordPool.size() - slice.words;

    rParagraphLine line;
    // The plain pointer stays good when the unique_ptr is moved into mParagraphs below, as the
    // object itself does not move. If an error comes before that, Layout's Reset drops the lines
    // that hold it.
    line.paragraph = paragraph.get();
    line.charStart = char_start;
    // Start and count are in code points and index paragraph->chars, while line_start and line_end
    // are code units: a line of "a" and U+1F600 spans three units but counts two.
    line.charCount = code_point_count(text, size_t(line_start), size_t(line_end));
    char_start += line.charCount;
    // Must follow BuildLine, which may move the pools; the pointers are taken fresh for this call
    // and not kept.
    shaper.LineExtent(mGlyphPool.data() + slice.glyphs, mRunPool.data() + slice.runs, int32_t(slice.runCount),
                      line.top, line.bottom, line.leading, line.inkLeft, line.inkRight);
    mLines.push_back(line);
    slices.items.push_back(slice);
    line_start = line_end;
  }
  mParagraphs.push_back(std::move(paragraph));
}
