// The shaping behind script text and paragraphs: one paragraph of UTF-16 text is given its
// bidirectional levels (ICU's ubidi), split into runs of one level and one script
// (uscript_getScript; common and inherited characters take the script around them), each
// run shaped by HarfBuzz with the face that the font gives its script (cFont.SubFont),
// broken into lines at ICU's line-break opportunities, and each line put in visual order.
// A character the script's face lacks goes to another face of the font that has it (one of
// its own scripts' first), else to an installed face that has it (cFont.InstalledFaceFor);
// the runs split where the face changes.
//
// Glyphs are matched to characters through the shaper's clusters, never by position: a
// cluster of n characters shaped into m glyphs gives max(n, m) items, the k-th carrying
// the k-th glyph (or the filler glyph 0xFFFF when the glyphs ran out) and the k-th
// character (or 0 when the characters ran out). So a ligature keeps every character it
// stands for, and a character beyond U+FFFF is one item.
//
//   cScriptShaper shaper(font, "");        // the default locale
//   shaper.Shape(text.data(), 0, length);  // one paragraph; raises the layout's errors
//   std::vector<int32_t> ends;
//   shaper.BreakLines(200, ends);          // line ends at 200 pixels
//   shaper.BuildLine(0, ends[0], glyphs, runs);
//
// ICU and HarfBuzz stay in the source; this header is plain data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cFont;
struct rScriptFace;

// Glyph ids from 0xFFFE on are fillers: items that carry a character without drawing.
constexpr uint32_t cnFillerGlyph = 0xFFFF;
constexpr bool glyph_is_real(uint32_t glyph) { return glyph < 0xFFFE; }

// One item of a laid-out line, in visual order (left to right).
struct rLineGlyph {
  uint32_t glyph = cnFillerGlyph;  // glyph index in the face of its run
  float x = 0;                     // position from the line's left end, on the baseline
  float y = 0;                     // y grows downwards
  float advanceX = 0;              // the shaped advance (0 for fillers)
  float advanceY = 0;
  int32_t character = 0;  // the code point the item stands for; 0 for a glyph its cluster has no character left for
  int32_t source = 0;     // code-unit index of that character in the text (the cluster's for a glyph without one)
};

// Consecutive items of a line shaped with one face.
struct rLineRun {
  int32_t glyphCount = 0;
  rScriptFace* face = nullptr;
};

class cScriptShaper {
public:
  // locale: an ICU locale id for the break iterators and the shaping language; empty for
  // the default locale. The font must outlive the shaper.
  cScriptShaper(cFont& font, const std::string& locale);
  ~cScriptShaper();
  cScriptShaper(const cScriptShaper&) = delete;
  cScriptShaper& operator=(const cScriptShaper&) = delete;

  // Shapes the paragraph text[start, end) (code units; the text must stay unchanged while
  // the shaper works on it). Raises errI18N_MissingFontTable or errI18N_FontFileNF when the
  // face of a script cannot be had for want of a table or a file, errRunTime for the other
  // failures. An empty paragraph uses the font's default face.
  void Shape(const char16_t* text, int32_t start, int32_t end);

  // The paragraph's bidi level (0 left to right, 1 right to left).
  uint8_t Level() const;
  // The largest ascent and descent of the faces used, and the leading: the largest
  // descent + leading less the largest descent.
  int32_t Ascent() const;
  int32_t Descent() const;
  int32_t Leading() const;

  // The ends (code-unit indexes) of the paragraph's lines: each line ends at the last
  // line-break opportunity whose text fits the width, white space at its end hanging in
  // the margin; a line without such an opportunity ends before the first cluster that does
  // not fit (it keeps at least one). A width of 0 or less puts the paragraph on one line.
  void BreakLines(double width, std::vector<int32_t>& ends);

  // Appends the items of the line text[a, b) (inside the paragraph, at cluster
  // boundaries) in visual order, x from 0, and one run per face change.
  void BuildLine(int32_t a, int32_t b, std::vector<rLineGlyph>& glyphs, std::vector<rLineRun>& runs);

  // The extent of a line of items (in runs) about its baseline: top and bottom are the
  // largest ascent and descent of the runs' faces, or the highest glyph top and lowest
  // glyph bottom (from the font's glyph cache) where the ink reaches further; leading is
  // what the largest line gap of the faces adds below the bottom. Lines stacked by these
  // are evenly spaced in one face and never share ink. ink_left and ink_right: how far
  // the ink reaches left of the line's start and right of its width (the end of its last
  // glyph that is no white space), 0 or more.
  void LineExtent(const rLineGlyph* glyphs, const rLineRun* runs, int32_t run_count, int32_t& top, int32_t& bottom,
                  int32_t& leading, double& ink_left, double& ink_right);

  // Finds the words of the paragraph shaped last: the segments between ICU's word-break
  // boundaries that hold no white space. False when ICU has no word iterator.
  bool Words();
  // The number of the word a code unit (of the text) belongs to; -1 outside the words or
  // before Words.
  int32_t WordOf(int32_t unit) const;

private:
  struct rImpl;
  std::unique_ptr<rImpl> m;
};

// The word-break boundaries of text[0, length), 0 and length included; false when ICU has
// no word iterator for the locale.
bool script_word_bounds(const char16_t* text, int32_t length, const std::string& locale, std::vector<int32_t>& bounds);

// ICU's white-space test of a code point (u_isspace).
bool script_is_space(int32_t code_point);

// Whether ICU makes a locale of the id (an empty id is the default locale).
bool script_locale_valid(const std::string& locale);
