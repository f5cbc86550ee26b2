// cComplexText: the rich-text object through which every message, label, help and tool
// text of the system is shown. Its life has steps, each needing the one before: open a
// document (parse its mark-up), format it (read the tokens into layout entries and measure
// them), lay it out to a width, draw it or paginate it.
//
//   cComplexText text;
//   if (!text.OpenText("~<b>Hello~> world")) { ... text.Log() says why ... }
//   text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false);
//
// Open resets everything after it. Failures are logged on the object and answered as
// false; a failed Open keeps the previous document with its layout and flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/zef_base_error.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/richtext/zef_complex_text_reader.h"

class cEncoding;
class cFont;
class cParserZodiZero;
class cRendererSurface;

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

  bool HasText() const { return mHasText; }
  bool HasFormat() const { return mHasFormat; }
  bool HasLayout() const { return mHasLayout; }
  bool HasPages() const { return mHasPages; }
  double LayoutWidth() const { return mLayoutWidth; }
  double Width() const { return mTextWidth > mLayoutWidth ? mTextWidth : mLayoutWidth; }
  double Height() const { return mTextHeight > mPageHeight ? mTextHeight : mPageHeight; }
  double TextWidth() const { return mTextWidth < 0 ? 0 : mTextWidth; }
  double TextHeight() const { return mTextHeight < 0 ? 0 : mTextHeight; }
  int32_t PageCount() const { return mHasPages ? mPageCount : 0; }
  const cParserZodiZero* Parser() const { return mParser.get(); }
  const cLayoutEntries* Entries() const { return mEntries.get(); }
  cRendererSurface* Surface() const { return mSurface; }
  cFont* Font() const { return mFont; }

private:
  // Keeps a parse that succeeded and resets what depended on the old one.
  void Adopt(std::unique_ptr<cParserZodiZero> parser);

  std::unique_ptr<cParserZodiZero> mParser;
  bool mHasText = false;
  bool mHasFormat = false;
  bool mHasLayout = false;
  bool mHasPages = false;
  std::unique_ptr<cLayoutEntries> mEntries;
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
