// The layout of a rich text: an ordered list of entries (cLayoutEntries), each a box, a
// vertical gap or a list of recorded property changes. Boxes are measured when the text is
// read (Format), placed when it is laid out to a width (Layout), assigned to pages of a
// height (Paginate) and drawn whole (Render) or page by page (RenderPage).
//
//   cBoxSpace      a vertical gap of whole lines ("~(p)")
//   cBoxString     an 8-bit text: the counter tag of a numbered row
//   cBoxParagraph  a run of text and spaces only, laid out by the paragraph layout
//   cBoxComplex    any other run: its pieces are measured one by one
//   cBoxTags       a two-column block of tag and text rows ("~[tags]")
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/render/context/zef_hittest.h"
#include "framework/richtext/zef_complex_text_bits.h"
#include "framework/richtext/zef_complex_text_props.h"

class cLayoutEntries;

// ---- links ----

// One piece or box inside a link span: its target (the "href" property, not owned), a state
// the owner of the text sets (0 at rest, 1 and 2 highlighted) and the area the latest
// drawing covered.
struct rHyperLink {
  rHyperLink* next = nullptr;
  uint8_t state = 0;
  const cPropertyString* link = nullptr;
  std::unique_ptr<cHitTest> hit;
};

// The link entries of a rich text, in layout order; a link over several pieces has an entry
// for each.
class cHyperLinks {
public:
  rHyperLink* Append(const cPropertyString* link);
  void Clear();
  rHyperLink* First() const { return mItems.empty() ? nullptr : mItems.front().get(); }
  int32_t Count() const { return int32_t(mItems.size()); }

private:
  std::vector<std::unique_ptr<rHyperLink>> mItems;
};

// Drawing modes, as flags.
enum : uint8_t {
  DRAW_PLAIN = 2,  // text outside links
  DRAW_LINKS = 4,  // link text with its glow and hit area
  DRAW_ALL = 8,
};

// The layout's page assignment of a paragraph or complex box: a record for each page the box
// reaches.
struct rPageRecord {
  int32_t page = 0;       // from 1
  double pageTop = 0;     // the layout y at which the page begins
  int32_t firstLine = 0;  // paragraph boxes: 1-based
  int32_t lineCount = 0;
  const rTextBit* firstPiece = nullptr;  // complex boxes: the piece that begins the page's first line
};
using cPagination = std::vector<rPageRecord>;

class cLayoutBox : public cBase {
  ZEF_KIND(cLayoutBox, cBase)

public:
  // Measures the box in the formatting in force; false when it cannot.
  virtual bool Format(rFormatting&) { return true; }
  // Lays the box out to the width (0: no wrapping); false when it cannot.
  virtual bool Layout(rFormatting&, double /*width*/) { return true; }
  // Draws the box with its own position added to (x, y), in a mode of DRAW_ flags; hit
  // receives the plain drawing.
  virtual void Render(rFormatting&, uint8_t /*mode*/, double /*x*/, double /*y*/, cHitTest* /*hit*/) {}
  // Records the page(s) of the box and advances the layout position y, the page number and
  // the height used on the current page.
  virtual void Paginate(rFormatting&, double& /*y*/, int32_t& /*page*/, double /*page_height*/,
                        double& /*y_in_page*/) {}
  // Draws what lies on the page, moved up by that page's top.
  virtual void RenderPage(rFormatting&, int32_t /*page*/, double /*x*/, double /*y*/, uint8_t /*mode*/,
                          cHitTest* /*hit*/) {}
  // Drops what the last layout gave the box: its link entries (the link list is emptied
  // before every layout) and, for parts the next layout may leave out, what would draw.
  virtual void ForgetLayout() { link = nullptr; }
  // After a layout: the y of the box's first baseline from its top; below 0 when it has
  // none (a vertical gap, an empty box).
  virtual double FirstBaseline() const { return -1; }
  // After a layout: the rows, from the top of the column the box stands in, that the cells
  // Render checks against a view's rows span; top past bottom when it draws nothing, -inf to
  // inf when it draws whatever the view.
  virtual void InkRows(double& top, double& bottom) const {
    top = std::numeric_limits<double>::infinity();
    bottom = -top;
  }
  // "paragraph[...]", "space 2" ...: what tests compare.
  virtual std::string Describe() const = 0;

  // A new entry of the formatting's link list when a link is in force; else null.
  static rHyperLink* MakeLink(rFormatting& f);

  double x = 0, y = 0;
  double width = -1, height = -1;  // -1: not measured
  rHyperLink* link = nullptr;
};

// ---- lines ----
//
// A line of text is as high as the ascent, descent and line gap of the largest font on it
// (or its ink, where that reaches further), then the line spacing in force; all its pieces
// stand on one baseline, the ascent below the line's top, and the vertical alignment puts
// the spacing above the text (ALIGN_BOTTOM), half above and half below (ALIGN_CENTER) or
// below it (any other). So lines in one font are evenly spaced, no two share ink, and a box
// is as high as all of its ink.

// The part of the line spacing above the text of a line, by its vertical alignment.
double richtext_spacing_above(uint8_t align_v, double spacing);

// The size of a piece of text about its baseline in the formatting in force: its ink's
// width, the line metrics it asks of its line, and how far its ink reaches left of its
// origin.
struct rPieceSize {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  double gap = 0;
  double inkLeft = 0;
};
rPieceSize richtext_text_size(rFormatting& f, const std::string& text);
rPieceSize richtext_script_size(rFormatting& f, cScriptText& text);

// A vertical gap of count lines of the font in force.
class cBoxSpace : public cLayoutBox {
  ZEF_KIND(cBoxSpace, cLayoutBox)

public:
  explicit cBoxSpace(int32_t count) : mCount(count) {}
  int32_t Count() const { return mCount; }
  // Width 0, height the font's cell height times the count.
  bool Format(rFormatting& f) override;
  // Stays on the current page, even when it overflows it.
  void Paginate(rFormatting&, double& y, int32_t& page, double page_height, double& y_in_page) override;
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
  // The text measured in the font in force.
  bool Format(rFormatting& f) override;
  // One line of the text: its height and baseline as a line of text has them.
  bool Layout(rFormatting& f, double width) override;
  double FirstBaseline() const override { return mText.empty() ? -1 : mBaseline; }
  void InkRows(double& top, double& bottom) const override;
  void Render(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit) override;
  void Paginate(rFormatting&, double& y, int32_t& page, double page_height, double& y_in_page) override;
  void RenderPage(rFormatting& f, int32_t page, double x, double y, uint8_t mode, cHitTest* hit) override;
  std::string Describe() const override;

  int32_t page = 0;
  double pageTop = 0;

private:
  std::string mText;
  rPieceSize mSize;
  double mBaseline = 0;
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
  // The paragraph layout breaks the lines; each line is as high as a line of text is, the
  // line spacing where the vertical alignment in force puts it.
  bool Layout(rFormatting& f, double width) override;
  double FirstBaseline() const override;
  // Any rows: the paragraph is drawn whole, cut by the surface's clip.
  void InkRows(double& top, double& bottom) const override {
    bottom = std::numeric_limits<double>::infinity();
    top = -bottom;
  }
  void Render(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit) override;
  // Whole lines go to pages; a line that does not fit in the rest of a page begins the next.
  void Paginate(rFormatting& f, double& y, int32_t& page, double page_height, double& y_in_page) override;
  void RenderPage(rFormatting& f, int32_t page, double x, double y, uint8_t mode, cHitTest* hit) override;
  void ForgetLayout() override;
  // paragraph["one two"]
  std::string Describe() const override;
  const cPagination& Pages() const { return mPages; }

private:
  std::unique_ptr<cScriptParagraph> mParagraph;
  cPagination mPages;
  bool mLaidOut = false;
  double mSpacingAbove = 0;  // the first line's top below the box's
  double mInkLeft = 0;       // the lines' start right of the box's left edge
  double mInkRight = 0;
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
  // Breaks the pieces into lines of the width and places them (zef_complex_text_lines.cpp).
  bool Layout(rFormatting& f, double width) override;
  double FirstBaseline() const override;
  void InkRows(double& top, double& bottom) const override;
  void Render(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit) override;
  // Whole lines go to pages, as the layout ended them.
  void Paginate(rFormatting& f, double& y, int32_t& page, double page_height, double& y_in_page) override;
  void RenderPage(rFormatting& f, int32_t page, double x, double y, uint8_t mode, cHitTest* hit) override;
  // Every piece without its link, invisible and ending no line.
  void ForgetLayout() override;
  std::string Describe() const override;
  const cPagination& Pages() const { return mPages; }

private:
  void Measure(rFormatting& f);

  std::unique_ptr<cTextBits> mRun;
  cPagination mPages;
  double mFirstBaseline = -1;
  // The property bits of the run, in order, and the rows the cells of the visible bits
  // span from the box's top (none: top past bottom): a view that cannot see those rows
  // replays only these properties.
  std::vector<cPropertyEntries*> mProps;
  double mCellsTop = std::numeric_limits<double>::infinity();
  double mCellsBottom = -std::numeric_limits<double>::infinity();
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
  // How far the tag and the text stand below the row's top, so that the first lines of
  // both share one baseline.
  double tagShift = 0, textShift = 0;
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
  // The two columns: tags at the width their unit gives (or as wide as the widest tag),
  // a gap, and the text in the rest of the width; a row's tag and text on one baseline.
  bool Layout(rFormatting& f, double width) override;
  double FirstBaseline() const override;
  void InkRows(double& top, double& bottom) const override;
  void Render(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit) override;
  // Each row's tag and text are paginated side by side; the row goes on below the longer.
  void Paginate(rFormatting& f, double& y, int32_t& page, double page_height, double& y_in_page) override;
  void RenderPage(rFormatting& f, int32_t page, double x, double y, uint8_t mode, cHitTest* hit) override;
  void ForgetLayout() override;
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

  // Stacks the entries into a column at the width: boxes laid out and placed one below the
  // other, space boxes placed, property lists previewed. widest and height are the column's
  // size. A box that fails raises 287 with the text given.
  void Layout(rFormatting& f, double width, double& widest, double& height, const char* failure);
  // Boxes draw, property lists replay for drawing, space boxes draw nothing.
  void Render(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit);
  // Render of the entries first to end (0-based, end excluded).
  void RenderRange(rFormatting& f, uint8_t mode, double x, double y, cHitTest* hit, int32_t first, int32_t end);
  // After a layout, for the column at y: the entries from the first whose box may ink the
  // drawing's rows (rFormatting::rowsTop, rowsBottom) to one past the last; those before
  // first and from end on only replay their properties. By halving: a column's boxes need
  // not stand in order, what each may ink is bounded from both ends.
  void Reaching(const rFormatting& f, double y, int32_t& first, int32_t& end) const;
  // After a layout: the rows the column's boxes may ink, as cLayoutBox::InkRows.
  void InkRows(double& top, double& bottom) const;
  // Boxes and space boxes paginate, property lists are previewed.
  void Paginate(rFormatting& f, double& y, int32_t& page, double page_height, double& y_in_page);
  void RenderPage(rFormatting& f, int32_t page, double x, double y, uint8_t mode, cHitTest* hit);
  // ForgetLayout of every box, those inside tags blocks included.
  void ForgetLayout();
  // After a layout: the y of the first baseline of the column from its top; below 0 when
  // no box has one.
  double FirstBaseline() const;

private:
  std::vector<std::unique_ptr<rLayoutEntry>> mItems;
  // From the layout: how far down the ink of the entries up to each may reach, and how far
  // up that of the entries from each on; empty when not laid out.
  std::vector<double> mInkBottoms;
  std::vector<double> mInkTops;
};

// ---- drawing a piece (zef_complex_text_draw.cpp) ----

// One thing to draw: an 8-bit text, a script text or a whole paragraph, with the link entry
// it belongs to.
struct rDrawPiece {
  const std::string* text = nullptr;
  cScriptText* script = nullptr;
  cScriptParagraph* paragraph = nullptr;
  rHyperLink* link = nullptr;
  // The vertical anchor: a paragraph's top (ALIGN_TOP), a text's baseline (ALIGN_BOTTOM);
  // horizontally every piece is anchored left.
  uint8_t alignV = ALIGN_TOP;
  // The area a link piece marks, where the piece has one of its own (a text's cell on its
  // line: its width, from its ascent to its descent); else its drawn bounds.
  bool hasArea = false;
  rRectD area{};
};

// Whether text whose cell spans rows top to bottom cannot ink the rows of the drawing
// (rFormatting::rowsTop, rowsBottom): a cell holds its text's ink from top to bottom
// (measured so), and a link's glow reaches no further beyond it than this margin.
constexpr double cnRichTextInkReach = 12;
inline bool richtext_rows_miss(const rFormatting& f, double top, double bottom) {
  return bottom + cnRichTextInkReach <= f.rowsTop || top - cnRichTextInkReach >= f.rowsBottom;
}

// Draws the piece at (x, y) when the mode takes it: a link piece (DRAW_LINKS or DRAW_ALL)
// first marks its area into its entry's hit test and draws its glow, then itself; any other
// piece (DRAW_PLAIN or DRAW_ALL) just itself. hit receives the plain drawing.
void richtext_draw_piece(rFormatting& f, const rDrawPiece& piece, uint8_t mode, double x, double y, cHitTest* hit);
// Clears the entry's hit test and draws the rectangle into it, practically invisible (no
// pen, white fill of alpha 1, no shadow); the surface's pen, fill and shadow stay.
void richtext_mark_link_area(cRendererSurface& surface, const rRectD& box, rHyperLink& link);
