// The layout of a rich text: an ordered list of entries (cLayoutEntries), each a box, a
// vertical gap or a list of recorded property changes. Boxes are measured when the text is
// read (Format) and placed when it is laid out to a width.
//
//   cBoxSpace      a vertical gap of whole lines ("~(p)")
//   cBoxString     an 8-bit text: the counter tag of a numbered row
//   cBoxParagraph  a run of text and spaces only, laid out by the paragraph layout
//   cBoxComplex    any other run: its pieces are measured one by one
//   cBoxTags       a two-column block of tag and text rows ("~[tags]")
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/richtext/zef_complex_text_bits.h"
#include "framework/richtext/zef_complex_text_props.h"

class cLayoutEntries;

class cLayoutBox : public cBase {
  ZEF_KIND(cLayoutBox, cBase)

public:
  // Measures the box in the formatting in force; false when it cannot.
  virtual bool Format(rFormatting&) { return true; }
  // "paragraph[...]", "space 2" ...: what tests compare.
  virtual std::string Describe() const = 0;

  double x = 0, y = 0;
  double width = -1, height = -1;  // -1: not measured
  const void* link = nullptr;
};

// A vertical gap of count lines of the font in force.
class cBoxSpace : public cLayoutBox {
  ZEF_KIND(cBoxSpace, cLayoutBox)

public:
  explicit cBoxSpace(int32_t count) : mCount(count) {}
  int32_t Count() const { return mCount; }
  // Width 0, height the font's cell height times the count.
  bool Format(rFormatting& f) override;
  std::string Describe() const override;

  int32_t page = 0;
  double pageTop = 0;

private:
  int32_t mCount;
};

class cBoxString : public cLayoutBox {
  ZEF_KIND(cBoxString, cLayoutBox)

public:
  explicit cBoxString(std::string text) : mText(std::move(text)) {}
  const std::string& Text() const { return mText; }
  // The size of the text's glyph box.
  bool Format(rFormatting& f) override;
  std::string Describe() const override;

  int32_t page = 0;
  double pageTop = 0;

private:
  std::string mText;
};

// A run of a paragraph's text: text, spaces and no-break spaces only, laid out by the
// paragraph layout, which breaks it into lines.
class cBoxParagraph : public cLayoutBox {
  ZEF_KIND(cBoxParagraph, cLayoutBox)

public:
  cBoxParagraph();
  ~cBoxParagraph() override;
  // Makes the paragraph from the run's TextPoints and, when that succeeds, frees the run
  // (run becomes null); false, with the run left to the caller, when the text cannot be
  // set.
  bool Construct(std::unique_ptr<cTextBits>& run);
  cScriptParagraph* Paragraph() const { return mParagraph.get(); }
  // Nothing to measure: the paragraph is measured when it is laid out.
  bool Format(rFormatting&) override { return true; }
  // paragraph["one two"]
  std::string Describe() const override;

private:
  std::unique_ptr<cScriptParagraph> mParagraph;
};

// A run that is measured and broken into lines piece by piece.
class cBoxComplex : public cLayoutBox {
  ZEF_KIND(cBoxComplex, cLayoutBox)

public:
  cBoxComplex();
  ~cBoxComplex() override;
  // Turns every wide piece into a script-text piece and takes the run (run becomes null);
  // false, with the run left to the caller, when a piece cannot be turned.
  bool Construct(std::unique_ptr<cTextBits>& run);
  const cTextBits* Run() const { return mRun.get(); }
  // Measures every piece in the formatting it is drawn with: property changes are
  // previewed on the way, script texts are laid out with the font in force.
  bool Format(rFormatting& f) override;
  std::string Describe() const override;

private:
  void Measure(rFormatting& f);

  std::unique_ptr<cTextBits> mRun;
};

// One row of a tags block.
struct rTagRow {
  rTagRow();
  ~rTagRow();

  std::unique_ptr<cBoxString> tagBox;        // counter styles
  std::unique_ptr<cLayoutEntries> tagEntries;  // "auto" style
  std::unique_ptr<cLayoutEntries> textEntries;
  // The tokens of each part, used only while the block is built.
  const rTCToken* tagFirst = nullptr;
  const rTCToken* tagLast = nullptr;
  const rTCToken* textFirst = nullptr;
  const rTCToken* textLast = nullptr;
  double tagX = 0, tagY = 0, textX = 0, textY = 0;
  double tagWidth = 0, tagHeight = 0, textWidth = 0, textHeight = 0;
  double rowWidth = 0, rowHeight = 0;
};

// Tag styles.
enum : uint8_t {
  TAGS_AUTO = 6,
  TAGS_NUMBERS = 7,
  TAGS_LETTERS = 8,
};

class cBoxTags : public cLayoutBox {
  ZEF_KIND(cBoxTags, cLayoutBox)

public:
  cBoxTags();
  ~cBoxTags() override;
  std::string Describe() const override;

  std::vector<std::unique_ptr<rTagRow>> rows;
  uint8_t tagAlign = ALIGN_RIGHT;
  uint8_t widthUnit = 0;  // 0 auto, 1 percent, 2 pixels, 3 points, 4 mm, 5 spaces
  double widthValue = -1;
  uint8_t pitchUnit = 0;
  double pitchValue = -1;
  rCounterPattern style;  // style.style: TAGS_AUTO, TAGS_NUMBERS, TAGS_LETTERS
  double mWTags = 0, pitch = 0, mWText = 0;
};

// Entry kinds.
enum : uint8_t {
  LE_BOX = 0,
  LE_SPACE = 1,
  LE_PROPERTIES = 2,
};

struct rLayoutEntry {
  uint8_t kind = LE_BOX;
  std::unique_ptr<cLayoutBox> box;           // LE_BOX, LE_SPACE
  std::unique_ptr<cPropertyEntries> props;   // LE_PROPERTIES
};

class cLayoutEntries {
public:
  int32_t Count() const { return int32_t(mItems.size()); }
  bool Empty() const { return mItems.empty(); }
  rLayoutEntry& Item(int32_t index) const { return *mItems[size_t(index)]; }  // 0-based
  cLayoutBox* AppendBox(uint8_t kind, std::unique_ptr<cLayoutBox> box);
  void AppendProperties(std::unique_ptr<cPropertyEntries> list);
  void Clear() { mItems.clear(); }
  // The entries, " || " between them: "props{ct=FFFF0000}", a box's Describe.
  std::string Describe() const;

private:
  std::vector<std::unique_ptr<rLayoutEntry>> mItems;
};
