#include "framework/richtext/zef_complex_text.h"

#include "framework/core/zef_base_codes.h"
#include "framework/render/zef_font.h"
#include "framework/render/zef_renderer.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

// Keeps the font's face, height and style and the surface's font, text alignment and text
// mode, and gives back what differs when it ends, also when an exception passes.
class cFontStateKeeper {
public:
  cFontStateKeeper(cRendererSurface& surface, cFont* font) : mSurface(surface), mFontObject(font) {
    mFont.Take(font);
    mSurfaceFont = surface.GetFont();
    mAlignH = surface.GetTextAlignH();
    mAlignV = surface.GetTextAlignV();
    mMode = surface.GetTextMode();
  }
  ~cFontStateKeeper() {
    mFont.Restore(mFontObject);
    if (mSurface.GetFont() != mSurfaceFont) {
      if (mSurfaceFont)
        mSurface.SetFont(mSurfaceFont);
      else
        mSurface.State().font = nullptr;  // SetFont takes fonts only
    }
    if (mSurface.GetTextAlignH() != mAlignH || mSurface.GetTextAlignV() != mAlignV)
      mSurface.SetTextAlign(mAlignH, mAlignV);
    // "flat" and "outln" switch the mode while they are read.
    if (mSurface.GetTextMode() != mMode) mSurface.SetTextMode(mMode);
  }
  cFontStateKeeper(const cFontStateKeeper&) = delete;
  cFontStateKeeper& operator=(const cFontStateKeeper&) = delete;

private:
  cRendererSurface& mSurface;
  cFont* mFontObject;
  rFontMark mFont;
  cFont* mSurfaceFont = nullptr;
  eAlign mAlignH = ALIGN_LEFT;
  eAlign mAlignV = ALIGN_BOTTOM;
  eTextMode mMode = TEXT_FLAT;
};

}  // namespace

cComplexText::cComplexText() = default;

cComplexText::~cComplexText() = default;

void cComplexText::ClearLayout() {
  mEntries.reset();
  mTextWidth = mTextHeight = -1;
  mLayoutWidth = mPageHeight = 0;
  mHasFormat = mHasLayout = mHasPages = false;
  mPageCount = 0;
}

void cComplexText::Adopt(std::unique_ptr<cParserZodiZero> parser) {
  ClearLayout();
  // The spans and variables point into the old document's tokens.
  mReading.Start();
  mParser = std::move(parser);
  mHasText = true;
}

bool cComplexText::OpenText(const std::string& text) {
  return zef_guarded(this, false, [&] {
    cEncoding encoding;
    if (encoding.AttachCharString(text, 0) < 0) raise_error(errZEFCall, "{not enc.AttachCharString(str)}");
    auto parser = std::make_unique<cParserZodiZero>(false);
    if (!parser->OpenEncoding(&encoding)) raise_error(errZEFCall, "{not cParserZodiZero.OpenEncoding(enc)}");
    Adopt(std::move(parser));
    return true;
  });
}

bool cComplexText::OpenEncoding(cEncoding* source) {
  return zef_guarded(this, false, [&] {
    cEncoding encoding;
    if (!source || encoding.AttachEncoding(source) < 0) raise_error(errZEFCall, "{not enc.AttachEncoding(en)}");
    auto parser = std::make_unique<cParserZodiZero>(false);
    if (!parser->OpenEncoding(&encoding)) raise_error(errZEFCall, "{not cParserZodiZero.OpenEncoding(enc)}");
    Adopt(std::move(parser));
    return true;
  });
}

bool cComplexText::Format(cRendererSurface* surface, cFont* font, uint8_t align_h, uint8_t align_v,
                          double line_spacing, bool force_ascii) {
  ClearLayout();
  return zef_guarded(this, false, [&] {
    if (!mHasText || !mParser) raise_error(errPreCondition, "{not mHasText}");
    if (!surface) raise_error(errPreCondition, "{qln = NIL}");
    if (!font) raise_error(errPreCondition, "{fonts = NIL}");
    mSurface = surface;
    mFont = font;
    cFontStateKeeper keep(*surface, font);
    surface->SetFont(font);
    mReading.Start();
    mEntries = std::make_unique<cLayoutEntries>();
    mForceAscii = force_ascii;
    mLineSpacing = line_spacing;
    mAlignH = align_h;
    mAlignV = align_v;
    rFormatting& f = mReading.formatting;
    f.font = font;
    f.surface = surface;
    f.Reset(align_h, align_v, line_spacing);
    mReading.forceAscii = force_ascii;
    richtext_read(mReading, mParser->First(), nullptr, *mEntries);
    mHasFormat = true;
    return true;
  });
}
