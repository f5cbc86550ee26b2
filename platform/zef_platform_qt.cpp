#include "platform/zef_platform_qt.h"

#include "framework/text/zef_encoding_windows.h"

QString qstring_from_text(std::string_view text) {
  const cCodePageMap& page = codepage_map<cnCodePage1252>();
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (const char byte : text) {
    const tTextPoint point = page.ToTextPoint(static_cast<uint8_t>(byte));
    result.append(point < 0 ? QChar(QChar::ReplacementCharacter) : QChar(static_cast<char16_t>(point)));
  }
  return result;
}

std::string text_from_qstring(const QString& text) {
  const cCodePageMap& page = codepage_map<cnCodePage1252>();
  std::string result;
  result.reserve(static_cast<size_t>(text.size()));
  for (const char32_t point : text.toUcs4()) {
    const int32_t code = page.ToCode(static_cast<tTextPoint>(point));
    result.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return result;
}
