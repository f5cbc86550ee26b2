#include "framework/richtext/zef_complex_text.h"

#include "framework/core/zef_base_codes.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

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
