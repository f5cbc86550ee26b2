// Text runs: the pieces of one paragraph of rich text, in order, as the reader collects
// them from the tokens (cTextBits), and the run seen as an encoding (cTextBitsEncoding)
// so that the paragraph layout can read its TextPoints.
//
// A piece is text (8-bit while every TextPoint is below 256, wide otherwise), spaces,
// no-break spaces, a line break or a list of property changes. Appending merges with the
// last piece where the kinds allow: "a", " ", "b" make three pieces, "a" then "b" one.
// Every TextPoint and byte that enters a run is first mapped through an instance of the
// process default encoding, when one is set.
//
// Words: after a run is complete, mark_words gives the first piece of every unbreakable
// word its last piece (wordEnd); "ab~<b>cd~>ef" is one word of three text pieces with two
// property changes inside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/render/text/zef_script_text.h"
#include "framework/richtext/zef_complex_text_props.h"
#include "framework/text/zef_encoding.h"

struct rHyperLink;

// Kinds of pieces.
enum eTextBitKind : uint8_t {
  TB_TEXT8 = 1,        // text: every TextPoint below 256
  TB_TEXT_WIDE = 2,    // wide: an own encoding copy
  TB_SCRIPT = 3,       // script text, made from wide text inside a complex box
  TB_SPACES = 4,       // count spaces
  TB_NBSPACES = 5,     // count no-break spaces
  TB_LINE_BREAK = 6,   // count line breaks, which count as one
  TB_PROPERTIES = 7,   // property changes; props may be null
};

// Limit on the TextPoints of one run (spaces and no-break spaces counted): a run beyond it
// is refused, as no real paragraph comes near it and its layout would take gigabytes.
constexpr int64_t cnRichMaxRunLength = int64_t(1) << 22;

struct rTextBit {
  rTextBit* next = nullptr;
  rTextBit* wordEnd = nullptr;  // on the first piece of a word: its last piece
  uint8_t kind = 0;             // eTextBitKind
  bool visible = false;
  bool lineEnd = false;
  uint8_t alignH = 0, alignV = 0;
  int32_t count = 0;  // TB_SPACES, TB_NBSPACES, TB_LINE_BREAK
  double x = 0, y = 0;  // layout: the top left corner of the piece's cell (ascent + descent)
  double width = 0, height = 0;  // measuring: the ink's width; height = ascent + descent
  // Measuring: the line metrics the piece asks of its line, in its font (those of a script
  // text's faces): ascent and descent (or its ink, where that reaches further) and line gap;
  // and how far its ink reaches left of its origin, which it is drawn that much right of.
  double ascent = 0, descent = 0, gap = 0;
  double inkLeft = 0;
  double baseline = 0;    // layout: the y of its line's baseline, which every piece of the line stands on
  double lineHeight = 0;  // layout: the height of its line without the line spacing
  double lineSpacing = 0;
  rHyperLink* link = nullptr;  // the link entry of a piece inside a link span

  std::string text;                        // TB_TEXT8
  std::unique_ptr<cEncoding> wide;         // TB_TEXT_WIDE
  std::unique_ptr<cScriptText> script;     // TB_SCRIPT
  std::unique_ptr<cPropertyEntries> props;  // TB_PROPERTIES

  bool IsText() const { return kind == TB_TEXT8 || kind == TB_TEXT_WIDE; }
};

class cTextBits {
public:
  // Takes an instance of the default encoding, when one is set, to map through.
  cTextBits();
  ~cTextBits();
  cTextBits(const cTextBits&) = delete;
  cTextBits& operator=(const cTextBits&) = delete;

  rTextBit* First() const { return mFirst; }
  rTextBit* Last() const { return mLast; }
  int32_t Count() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  // The TextPoints of the run (spaces and no-break spaces counted, a line break one).
  int64_t Length() const { return mLength; }
  // Removes every piece; the mapping encoding stays.
  void Clear();
  // The encoding every TextPoint goes through; null without a default.
  cEncoding* Mapping() const { return mMapping.get(); }

  // Each raises 287 with the tag of the failed step. n is a count held by the caller.
  void AppendText(cEncoding& text);
  // The same for TextPoints at hand, up to the first negative one, which it maps in place
  // (the caller's vector, kept from word to word, needs no other): a reader that has a
  // text's points needs no encoding over them (one made for each word of a long text cost
  // as much as appending the word).
  void AppendTextPoints(std::vector<tTextPoint>& points);
  void AppendString(const std::string& text);
  void AppendSpaces(int32_t n);
  void AppendBreakSpace();
  void AppendNoBreakSpaces(int32_t n);
  void AppendLineBreak(int32_t n);
  // Always a new property-change piece; it takes the list (null gives an empty piece).
  void AppendProperties(std::unique_ptr<cPropertyEntries> list);

  // Marks the words: the first piece of each gets its last piece as wordEnd.
  void MarkWords();
  // True when the run has the form of a paragraph: property changes, then at least one
  // piece of text, spaces or no-break spaces only, then property changes.
  bool IsParagraph() const;

  // "one" | sp 1 | "two" | nb 2 | br 1 | {ct=FFFF0000} | w"\u{4E00}" | s"\u{4E00}" (script
  // text), a "^" before the first piece of a word and a "$" after its end (both on a
  // one-piece word).
  std::string Describe() const;

private:
  rTextBit& NewBit(uint8_t kind);
  tTextPoint Map(tTextPoint point) const;
  // Mapped TextPoints; a string's after no-break spaces stay 8-bit where they fit.
  void AppendPoints(const std::vector<tTextPoint>& points, bool from_string);
  void Grow(int64_t count);
  // The last piece, 8-bit, becomes wide with its text as TextPoints.
  void Widen(rTextBit& bit, int32_t unit_width);

  // Pieces never move (they link to each other): they are made in blocks that grow with
  // the run, so that a long text costs few allocations; blocks of megabytes are large
  // blocks (zef_base_memory.h), kept between texts instead of faulted in afresh.
  struct rBlock {
    rTextBit* bits = nullptr;
    size_t size = 0;  // pieces it has room for
    size_t used = 0;  // pieces made in it
    bool large = false;
  };
  void FreeBlocks();

  std::vector<rBlock> mBlocks;
  int32_t mCount = 0;
  rTextBit* mFirst = nullptr;
  rTextBit* mLast = nullptr;
  int64_t mLength = 0;
  std::unique_ptr<cEncoding> mMapping;
};

// Appends the text as Describe shows a piece's: printable ASCII as it is, '"' and '\\'
// escaped, other bytes as \xNN, other characters as \u{N}.
void describe_utf16(std::string& out, const std::u16string& text);

// The TextPoints of a run as an encoding: text pieces as they are, spaces as 32, no-break
// spaces as 160, a line break as one 13, property changes as nothing. Reads by First and
// Next, and Get by index; the run must outlive it and stay unchanged.
class cTextBitsEncoding : public cEncoding {
  ZEF_KIND(cTextBitsEncoding, cEncoding)

public:
  explicit cTextBitsEncoding(const cTextBits* run) : mRun(run) {}

  bool IsAssociated() const override { return true; }
  int32_t Length() override;
  tTextPoint First() override;
  tTextPoint Next() override;
  tTextPoint Get(int32_t index) override;
  int32_t Position() override { return mIndex; }

private:
  // The first TextPoint of the first non-empty piece from bit on; -2 after the last.
  tTextPoint Enter(const rTextBit* bit);
  tTextPoint At(const rTextBit* bit, int32_t at) const;
  static int32_t Size(const rTextBit* bit);

  const cTextBits* mRun;
  const rTextBit* mBit = nullptr;
  int32_t mBitLength = 0;
  int32_t mAt = 0;     // 1-based position inside the piece of the last TextPoint read
  int32_t mIndex = 0;  // 1-based number of the last TextPoint read
};
