/*
 * Converts between Qt's UTF-16 strings and three byte forms: code page 1252 text, file names and
 * stored text. The code page pair maps character by character and substitutes what has no
 * counterpart, so it can lose text. The stored pair passes through UTF-32, leaving the byte form
 * to the page's Read and Write.
 */
#include "platform/zef_platform_qt.h"

#include <QByteArray>
#include <QFile>

#include "framework/text/zef_encoding_windows.h"
#include "framework/text/zef_stored_text.h"

QString qstring_from_text(std::string_view text) {
  const cCodePageMap& page = codepage_map<cnCodePage1252>();
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (const char byte : text) {
    // char may be signed: the cast makes byte 0xE9 233, not -23, before the lookup.
    const tTextPoint point = page.ToTextPoint(static_cast<uint8_t>(byte));
    result.append(point < 0 ? QChar(QChar::ReplacementCharacter) : QChar(static_cast<char16_t>(point)));
  }
  return result;
}

std::string text_from_qstring(const QString& text) {
  const cCodePageMap& page = codepage_map<cnCodePage1252>();
  std::string result;
  result.reserve(static_cast<size_t>(text.size()));
  // toUcs4 joins surrogate pairs first, so a character above U+FFFF gives one "?" instead of two.
  for (const char32_t point : text.toUcs4()) {
    const int32_t code = page.ToCode(static_cast<tTextPoint>(point));
    result.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return result;
}

QString qstring_from_file_name(std::string_view name) {
  return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string file_name_from_qstring(const QString& name) {
  const QByteArray bytes = QFile::encodeName(name);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString qstring_from_stored(std::string_view stored, const cStoredTextPage& page) {
  const std::u32string characters = page.Read(stored);
  QString result;
  result.reserve(static_cast<qsizetype>(characters.size()));
  for (const char32_t c : characters) {
    // UTF-16 needs two units here: U+1F600 becomes D83D DE00.
    if (c > 0xFFFF) {
      result.append(QChar(QChar::highSurrogate(c)));
      result.append(QChar(QChar::lowSurrogate(c)));
    } else {
      // Lone surrogates too: QString::fromUcs4 would replace them.
      result.append(QChar(static_cast<char16_t>(c)));
    }
  }
  return result;
}

std::string stored_from_qstring(const QString& text, const cStoredTextPage& page) {
  std::u32string characters;
  characters.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // Only a complete pair is joined (D83D DE00 gives U+1F600); a lone half, even at the end of
    // the text, passes unchanged, mirroring qstring_from_stored.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      characters += static_cast<char32_t>(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else {
      characters += static_cast<char32_t>(unit);
    }
  }
  return page.Write(characters);
}
