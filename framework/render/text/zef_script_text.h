// Text in any script, prepared for drawing: cScriptText lays a text out on one line,
// cScriptParagraph breaks it into paragraphs and lines of a width. Both shape with the
// faces a cFont gives each script (zef_script_shaping.h): bidirectional text in visual
// order, every script with a face of its own, ligatures and marks as the face forms them.
// The drawing context draws both.
//
//   cScriptText caption;
//   caption.SetTextString("Hello");        // 8-bit text through its encoding
//   caption.Layout(&font);                 // false: the failure is in caption.Log()
//   for (rScriptGlyph* g = caption.FirstGlyph(); g; g = caption.NextGlyph()) ...
//
//   cScriptParagraph paragraph;
//   paragraph.SetText(encoding);           // any associated cEncoding
//   paragraph.Layout(&font, 300);          // lines of at most 300 pixels
//   for (int32_t i = 1; i <= paragraph.LineCount(); ++i) paragraph.Line(i)->glyphs ...
//
// Glyphs and characters are matched through the shaper's clusters: every character of
// the text is carried by one item, and a cluster with more characters than glyphs gets
// filler items (glyph 0xFFFF) for the rest, so a ligature keeps its characters and words.
//
// A layout keeps the font's face entries it refers to (rScriptFace, with what their
// instances draw from): it is drawn, measured and hit in the faces it was laid out with, by
// any font, after the font's faces were cleared and after the font itself is gone. A text
// that no face of the font has a glyph for is laid out in an installed face that has it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/render/text/zef_script_shaping.h"

class cEncoding;
class cFont;
class cScriptFaces;
struct rLocaleEntry;

// One item of a laid-out script text, in visual order.
struct rScriptGlyph {
  rScriptGlyph* nextInWord = nullptr;  // the next real glyph of the same word
  bool wordStart = false;              // the first real glyph of a word
  bool spaceWord = false;              // on a word start: the word is white space only
  rScriptFace* face = nullptr;         // the face of the glyph's run
  float x = 0;                         // position from the layout, y growing downwards
  float y = 0;
  float advanceX = 0;  // the shaped advance; 0 for fillers
  float advanceY = 0;
  int32_t character = 0;          // the code point the item stands for; 0 when none
  uint32_t glyph = cnFillerGlyph;  // glyph index; 0xFFFE and 0xFFFF are fillers
  int32_t source = 0;             // code-unit index of the character in the text
  double drawX = 0;               // the drawing position, set when the text is measured
  double drawY = 0;
};

class cScriptText : public cException {
  ZEF_KIND(cScriptText, cException)

public:
  cScriptText();
  ~cScriptText() override;

  // Takes the TextPoints of an associated encoding (a TextPoint that is no character
  // becomes U+FFFD). False, with the failure logged, for a null or unassociated encoding.
  bool SetText(cEncoding* en);
  // The same for an 8-bit text, through the encoding its key names or the default one
  // (other units call this SetText8 or SetCharText).
  bool SetTextString(const std::string& text);
  // Frees the text and the layout.
  virtual void ClearText();

  // Lays the text out on one line with the font's faces; answers IsLaidOut. Without text
  // nothing happens. A re-layout computes the words afresh.
  bool Layout(cFont* font);
  bool IsLaidOut() const { return mLaidOut; }
  bool HasText() const { return mHasText; }
  const std::u16string& Text() const { return mText; }

  // Metrics of the last layout in pixels (-1 before one): the largest ascent and descent
  // of the faces used, the leading, cell height = ascent + descent, line height = cell
  // height + leading.
  int32_t LineHeight() const { return mLineHeight; }
  int32_t CellHeight() const { return mCellHeight; }
  int32_t Ascent() const { return mAscent; }
  int32_t Descent() const { return mDescent; }
  int32_t Leading() const { return mLeading; }

  // The font's locale strings that the last layout took; null when empty.
  const char* LocaleLanguage() const { return Nullable(mLanguage); }
  const char* LocaleCountry() const { return Nullable(mCountry); }
  const char* LocaleVariant() const { return Nullable(mVariant); }
  const char* LocaleKeywords() const { return Nullable(mKeywords); }

  // Every item of the last layout, fillers included, in visual order.
  std::span<rScriptGlyph> Glyphs() { return mGlyphs; }
  // How far the glyphs' ink reaches left of the origin (0 or more), found when the drawing
  // context last measured the text (its boxes always hold the origin).
  double InkLeft() const { return mInkLeft; }
  void SetInkLeft(double ink_left) { mInkLeft = ink_left; }
  // Walk the real glyphs (ids below 0xFFFE) with the cursor; null at the end.
  rScriptGlyph* FirstGlyph();
  rScriptGlyph* NextGlyph();
  // Walk the glyphs that start a word (computing the words first); null at the end or
  // when the words cannot be computed.
  rScriptGlyph* FirstWord();
  rScriptGlyph* NextWord();
  // Computes the word boundaries of the laid-out text once (ICU's word break iterator
  // for the locale): every segment between two boundaries is a word, flagged spaceWord
  // when it holds white space only. True when they are available.
  bool EnsureWords();

protected:
  // Takes the font's locale strings when they changed; answers the ICU locale id.
  const std::string& UpdateLocale(const cFont& font);
  // Keeps the font's face entries for the layout being made.
  void KeepFaces(const cFont& font);
  void SetMetrics(int32_t ascent, int32_t descent, int32_t leading);

private:
  static const char* Nullable(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
  void LayoutLine(cFont& font);

  std::u16string mText;
  bool mHasText = false;
  bool mLaidOut = false;
  bool mWordsDone = false;
  std::vector<rScriptGlyph> mGlyphs;
  size_t mCursor = 0;  // index of the cursor's glyph + 1; 0 for none
  int32_t mLineHeight = -1;
  int32_t mCellHeight = -1;
  int32_t mAscent = -1;
  int32_t mDescent = -1;
  int32_t mLeading = -1;
  double mInkLeft = 0;
  std::string mLanguage;
  std::string mCountry;
  std::string mVariant;
  std::string mKeywords;
  std::string mLocaleId;
  // The face entries of the font laid out with, which the glyphs and runs refer to.
  std::shared_ptr<const cScriptFaces> mFaces;
};

// ---- paragraphs ----

// One paragraph of a cScriptParagraph: its metrics, bidi level and code points.
struct rParagraphAttrs {
  int32_t lineHeight = 0;
  int32_t cellHeight = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  uint8_t level = 0;          // 0 left to right, 1 right to left
  std::vector<int32_t> chars;  // the paragraph's code points in logical order
  int32_t CharCount() const { return int32_t(chars.size()); }
};

// A word of a line: items of the line's glyphs (its characters in visual order).
struct rLineWord {
  int32_t start = 0;
  int32_t length = 0;
};

// One line of a cScriptParagraph; a blank line has no glyphs and no paragraph.
struct rParagraphLine {
  std::span<rLineGlyph> glyphs;  // in visual order; positions from the line's left end
  std::span<rLineRun> runs;      // consecutive glyphs of one face, left to right
  std::span<rLineWord> words;    // the words without white space, left to right
  rParagraphAttrs* paragraph = nullptr;
  int32_t charStart = 0;  // the line's first code point in the paragraph's chars
  int32_t charCount = 0;
  // About the baseline: up to the largest ascent of the line's faces (or the highest glyph
  // top where the ink reaches further), down to the largest descent (or the lowest glyph
  // bottom), and the line gap of the largest face below that.
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t leading = 0;
  // How far the ink reaches left of the line's start and right of its width (the end of
  // its last glyph that is no white space), 0 or more.
  double inkLeft = 0;
  double inkRight = 0;

  int32_t GlyphCount() const { return int32_t(glyphs.size()); }
  int32_t RunCount() const { return int32_t(runs.size()); }
  int32_t WordCount() const { return int32_t(words.size()); }
};

class cScriptParagraph : public cScriptText {
  ZEF_KIND(cScriptParagraph, cScriptText)

public:
  cScriptParagraph();
  ~cScriptParagraph() override;

  void ClearText() override;

  // The script text's own one-line layout.
  using cScriptText::Layout;
  // Splits the text into paragraphs at line breaks (LF, CR, CR LF, U+2028, U+2029; see
  // the table in the source for which breaks leave blank lines) and breaks each into
  // lines of the width (0 or less: one line per paragraph); answers IsLaidOut.
  bool Layout(cFont* font, double width);
  bool IsLaidOut() const { return mReady; }

  // Line entries, blank lines included; Line is 1-based and null out of range.
  int32_t LineCount() const { return int32_t(mLines.size()); }
  rParagraphLine* Line(int32_t index) {
    return index >= 1 && index <= LineCount() ? &mLines[size_t(index - 1)] : nullptr;
  }
  int32_t ParagraphCount() const { return int32_t(mParagraphs.size()); }
  // 1-based; null out of range.
  rParagraphAttrs* Paragraph(int32_t index) {
    return index >= 1 && index <= ParagraphCount() ? mParagraphs[size_t(index - 1)].get() : nullptr;
  }
  double Width() const { return mWidth; }

private:
  struct rLineSlices;
  void Reset();
  void AddParagraph(cScriptShaper& shaper, int32_t start, int32_t length, rLineSlices& slices);
  void AddBlankLine(rLineSlices& slices);

  std::vector<std::unique_ptr<rParagraphAttrs>> mParagraphs;
  std::vector<rParagraphLine> mLines;
  std::vector<rLineGlyph> mGlyphPool;
  std::vector<rLineRun> mRunPool;
  std::vector<rLineWord> mWordPool;
  double mWidth = 0;
  bool mReady = false;
};

// Keeps a laid-out script text in step with an 8-bit text, a font and a locale, for a
// caller that draws the same text again and again (a scene's caption). The caller keeps
// the script text, the text's CRC-32, the locale entry and the encoding id between calls;
// the text is converted and laid out again only when its checksum changed. On the first
// call the locale entry is found (language, country, variant) and its code page becomes
// the encoding; with a locale entry, the font's face serves the entry's script and every
// other. When the text cannot be converted the script text shows "## Wrong Locale
// (Encoding)", when it cannot be laid out "## Font not UCS compatible", and the answer is
// false; when not even that can be laid out the script text is freed. Without font or
// text nothing is built and the answer is true.
bool script_text_prepare(const std::string& text, cFont* font, std::unique_ptr<cScriptText>& script,
                         uint32_t& checksum, const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                         std::string_view country, std::string_view variant);

// What a prepared text shows instead when it cannot be read or laid out.
constexpr const char* cnTextWrongEncoding = "## Wrong Locale (Encoding)";
constexpr const char* cnTextNoLayout = "## Font not UCS compatible";

// The code points as the text of the script text (through no code page: text from a
// stored form or a file name); false, as SetText.
bool script_text_set_points(cScriptText& text, std::u32string_view points);
// The font's face made to serve every script (the fallback), as a locale's does: text in
// any script without a locale, shaped with the font's own face where it has the glyphs.
void script_fallback_face_prepare(cFont& font);

// The steps of script_text_prepare that other caches of prepared text share:
// the checksum of a text (CRC-32, 0 for an empty text);
uint32_t script_text_checksum(const std::string& text);
// and the locale entry found on the first call with its code page as the encoding (0 when
// it names none), and the font's face made to serve the entry's script and every other.
// (A text read through that encoding is read inside a cNoDefaultEncoding,
// framework/text/zef_encoding_registry.h.)
void script_locale_prepare(cFont& font, const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                           std::string_view country, std::string_view variant);
