#include "framework/richtext/zef_complex_text.h"

#include "framework/core/zef_base_codes.h"
#include "framework/render/zef_font.h"
#include "framework/render/zef_renderer.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

// Keeps the font's face, height and style and the surface's font and text alignment, and
// gives back what differs when it ends, also when an exception passes.
class cFontStateKeeper {
public:
  cFontStateKeeper(cRendererSurface& surface, cFont* font) : mSurface(surface) {
    mFont.Take(font);
    mFontObject = font;
    const rGraphicsState& state = surface.State();
    mSurfaceFont = state.font;
    mAlignH = state.textAlignH;
    mAlignV = state.textAlignV;
  }
  ~cFontStateKeeper() {
    mFont.Restore(mFontObject);
    rGraphicsState& state = mSurface.State();
    if (state.font != mSurfaceFont) state.font = mSurfaceFont;
    state.textAlignH = mAlignH;
    state.textAlignV = mAlignV;
  }
  cFontStateKeeper(const cFontStateKeeper&) = delete;
  cFontStateKeeper& operator=(const cFontStateKeeper&) = delete;

private:
  cRendererSurface& mSurface;
  rFontMark mFont;
  cFont* mFontObject = nullptr;
  cFont* mSurfaceFont = nullptr;
  uint8_t mAlignH = 0;
  uint8_t mAlignV = 0;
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
    surface->State().font = font;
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
