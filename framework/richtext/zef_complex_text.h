// cComplexText: the rich-text object through which every message, label, help and tool
// text of the system is shown. Its life has steps, each needing the one before: open a
// document (parse its mark-up), format it (read the tokens into layout entries and measure
// them), lay it out to a width, draw it or paginate it.
//
//   cComplexText text;
//   if (!text.OpenText("~<b>Hello~> world")) { ... text.Log() says why ... }
//   text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false);
//   text.Layout(300);                            // lines of at most 300 pixels
//   text.Render(&surface, DRAW_PLAIN | DRAW_LINKS, 10, 10, nullptr);
//   for (rHyperLink* link = text.FirstLink(); link; link = text.NextLink()) ... link->hit ...
//
//   text.Paginate(page_height);                  // or page by page
//   for (int32_t page = 1; page <= text.PageCount(); ++page) text.RenderPage(...);
//
// Open resets everything after it, Format resets the layout and Layout the pages. Failures
// are logged on the object and answered as false; a failed Open keeps the previous document
// with its layout and flags. Layout, Paginate and the drawing give the font and the
// surface's text settings back as they found them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/richtext/zef_complex_text_reader.h"

class cEncoding;
class cFont;
class cHitTest;
class cParserZodiZero;
class cRendererSurface;
struct rLocaleEntry;

class cComplexText : public cException {
  ZEF_KIND(cComplexText, cException)

public:
  cComplexText();
  ~cComplexText() override;
  cComplexText(const cComplexText&) = delete;
  cComplexText& operator=(const cComplexText&) = delete;

  // Parses the bytes as TextPoints 0 to 255.
  bool OpenText(const std::string& text);
  // Parses the TextPoints of an associated encoding, which stays the caller's.
  bool OpenEncoding(cEncoding* encoding);
  // Frees the layout and resets sizes, flags and pages as an Open does; the document stays.
  void ClearLayout();
  // Reads the document into layout entries and measures them with the font selected in
  // the surface: the alignments and line spacing are where the formatting starts;
  // force_ascii makes every run a complex box (no paragraph layout). The font's face,
  // height and style and the surface's font, text alignment and text mode are as before
  // afterwards.
  // Fails (279) before an Open, without surface or without font, and (287) when reading
  // or measuring fails.
  bool Format(cRendererSurface* surface, cFont* font, uint8_t align_h, uint8_t align_v, double line_spacing,
              bool force_ascii);
  // Breaks the lines to the width (0: only where the text breaks them) and stacks the
  // boxes. A width below 0 (or not a number) changes nothing and answers HasLayout. Fails
  // (279) before a Format and (287) when a box cannot be laid out.
  bool Layout(double width);
  // Draws the laid-out text with its top left corner at (x, y), in the font selected in
  // the surface; mode is of DRAW_PLAIN, DRAW_LINKS, DRAW_ALL. Fails (279) before a Layout,
  // with a surface that is not attached or has no font.
  bool Render(cRendererSurface* surface, uint8_t mode, double x, double y, cHitTest* hit);
  // Render for a view of rows top to bottom of the drawing's space (the surface's own rows
  // less its origin): text that cannot reach those rows is not drawn, so a view of a long
  // text costs what it shows; the pixels of those rows are those Render leaves on the same
  // surface. Only the links drawn hold a hit area afterwards.
  bool RenderRows(cRendererSurface* surface, uint8_t mode, double x, double y, double top, double bottom);
  // Splits the laid-out text into pages of the height; lines are never split. Fails (279)
  // before a Layout and for a height not above 0, keeping the earlier pages.
  bool Paginate(double page_height);
  // Draws page 1 to PageCount (any other draws nothing) as Render draws the whole.
  bool RenderPage(cRendererSurface* surface, int32_t page, double x, double y, uint8_t mode, cHitTest* hit);

  // The link entries of the layout: each a piece or box inside a link span, with its hit
  // area after a drawing. FirstLink answers null before a Layout.
  rHyperLink* FirstLink();
  rHyperLink* NextLink();
  // Whether the layout has any link entry (false before a Layout).
  bool HasLinks() const;

  bool HasText() const { return mHasText; }
  bool HasFormat() const { return mHasFormat; }
  bool HasLayout() const { return mHasLayout; }
  bool HasPages() const { return mHasPages; }
  double LayoutWidth() const { return mLayoutWidth; }
  double Width() const { return mTextWidth > mLayoutWidth ? mTextWidth : mLayoutWidth; }
  double Height() const { return mTextHeight > mPageHeight ? mTextHeight : mPageHeight; }
  double TextWidth() const { return mTextWidth < 0 ? 0 : mTextWidth; }
  double TextHeight() const { return mTextHeight < 0 ? 0 : mTextHeight; }
  // The line spacing the text was formatted with (Format's).
  double LineSpacing() const { return mLineSpacing; }
  int32_t PageCount() const { return mHasPages ? mPageCount : 0; }
  const cParserZodiZero* Parser() const { return mParser.get(); }
  const cLayoutEntries* Entries() const { return mEntries.get(); }
  cRendererSurface* Surface() const { return mSurface; }
  cFont* Font() const { return mFont; }

private:
  // Keeps a parse that succeeded and resets what depended on the old one.
  void Adopt(std::unique_ptr<cParserZodiZero> parser);
  // The formatting for a pass: font and surface, the Format alignments and spacing, the
  // link list.
  rFormatting& Pass(cRendererSurface* surface, cFont* font);
  // Link areas hold only what the latest drawing drew.
  void ClearLinkAreas();
  // Checks and takes the surface a drawing pass draws on, with its font.
  cFont* DrawingSurface(cRendererSurface* surface);
  bool Draw(cRendererSurface* surface, uint8_t mode, double x, double y, cHitTest* hit, double top, double bottom);

  // What of the caller's state a drawing's spans read back to restore at their ends
  // (colours, decorations, text mode, the font's style and height).
  struct rDrawingStart {
    uint32_t textColor = 0, backColor = 0, lineColor = 0, fillColor = 0;
    bool back = false, solidLine = false, solidFill = false, underlineWords = false, strikeoutWords = false;
    int32_t underline = 0, strikeout = 0, textMode = 0, style = 0;
    double height = 0;
    static rDrawingStart Of(const cRendererSurface& surface, const cFont& font);
    bool operator==(const rDrawingStart&) const = default;
  };
  // A view of rows far down a long text starts at the mark before the first entry that can
  // reach its rows instead of replaying every property above them. mMarks[k] holds what a
  // drawing from the top applied before entry k * cnViewMarkStep; the marks, and the values
  // spans read back, hold for drawings from mMarksFrom since the layout: drawing from another
  // state, or a page, makes them anew from the top.
  static constexpr int32_t cnViewMarkStep = 32;
  std::vector<rAppliedProperties> mMarks;
  rDrawingStart mMarksFrom;

  std::unique_ptr<cParserZodiZero> mParser;
  bool mHasText = false;
  bool mHasFormat = false;
  bool mHasLayout = false;
  bool mHasPages = false;
  std::unique_ptr<cLayoutEntries> mEntries;
  std::unique_ptr<cHyperLinks> mLinks;
  rHyperLink* mLinkCursor = nullptr;
  double mLayoutWidth = 0;
  double mPageHeight = 0;
  double mTextWidth = -1;
  double mTextHeight = -1;
  int32_t mPageCount = 0;
  cRendererSurface* mSurface = nullptr;
  cFont* mFont = nullptr;
  // The Format arguments every later pass starts from.
  uint8_t mAlignH = ALIGN_LEFT;
  uint8_t mAlignV = ALIGN_BOTTOM;
  double mLineSpacing = 0;
  bool mForceAscii = false;
  rRichTextReading mReading;
};

// Keeps one rich text prepared for a text shown again and again: rich (with encoding,
// locale and checksum, kept by the caller between calls) is made anew only when the text's
// checksum changed. "|" in the text breaks a line, "||" a paragraph. On the first call the
// locale entry of (language, country, variant) is found and its code page read the text,
// with force-ASCII off; without one the text's bytes are read with force-ASCII on. A text
// that cannot be read or formatted through the locale shows why ("## Wrong Locale
// (Encoding)", "## Font not UCS compatible") and the answer is false. The text is laid out
// to the width, formatted with the given horizontal alignment, ALIGN_BOTTOM and the
// surface's line spacing. Without font or text nothing is made and the answer is true; when
// even the message cannot be shown, rich becomes null and the answer is false.
bool cached_complex_text(const std::string& text, cRendererSurface* surface, cFont* font, uint8_t align_h,
                         double width, std::string_view language, std::string_view country, std::string_view variant,
                         int64_t& encoding, const rLocaleEntry*& locale, uint32_t& checksum,
                         std::unique_ptr<cComplexText>& rich);
