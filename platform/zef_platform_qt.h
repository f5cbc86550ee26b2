// Texts at the boundary to Qt. Our 8-bit texts are bytes in the system code page
// (Windows-1252); Qt speaks UTF-16. File names are neither: they are the bytes handed to
// the operating system and cross through the file-name codec (QFile::encodeName and
// decodeName), never through these.
//
// Only sources that call Qt include this header.
#pragma once

#include <QList>
#include <QString>

#include <string>
#include <string_view>

class cStoredTextPage;

// Bytes the code page leaves undefined become U+FFFD.
QString qstring_from_text(std::string_view text);
// Characters the code page lacks become "?", as the system's own conversions of names
// answer them.
std::string text_from_qstring(const QString& text);

// File names (the bytes handed to the operating system) through the file-name codec: a
// name in any script shows as its characters and comes back as the same bytes.
QString qstring_from_file_name(std::string_view name);
std::string file_name_from_qstring(const QString& name);

// Typed text of placed objects in its stored form (framework/text/zef_stored_text.h): the
// page's codes and character references, shown as the characters they stand for. The
// marks of undefined bytes cross as lone surrogates, so a text that is not edited is
// written back as it was.
QString qstring_from_stored(std::string_view stored, const cStoredTextPage& page);
std::string stored_from_qstring(const QString& text, const cStoredTextPage& page);
