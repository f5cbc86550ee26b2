// The stored form of typed text: the texts of placed objects (annotations, text boxes,
// callouts, text tools and their numbering texts) are 8-bit mark-up in the code page of
// their locale. A character the page has is stored as its code; each run of characters it
// lacks becomes one ZodiZero character reference in the form the locale table uses, "~("
// and "$" with the upper-case hexadecimal value of each character, closed by ")". So
// "Привет 漢字" of a ru-RU text is stored as Windows-1251 bytes and "~($6F22$5B57)", and the
// layouts draw it whole.
//
//   const cStoredTextPage& page = cStoredTextPage::ForLocale("ru", "RU", "");
//   std::string stored = page.Write(U"Привет 漢字");     // "\xCF\xF0\xE8\xE2\xE5\xF2 ~($6F22$5B57)"
//   std::u32string shown = page.Read(stored);            // U"Привет 漢字" again
//
// Texts are mark-up, as stored documents have them: a typed "~" stays as typed ("~(p)" is
// a paragraph break). Read shows as characters only the references Write makes: one per
// run (a reference right after another stays as written, since Write would merge the two),
// values the page cannot write, written in the form above. Everything else stays as
// written, so a stored text read and written again is the same text (a character two codes
// of a page read as is written with the page's own code). A byte the page leaves undefined,
// and both bytes of a lead and trail that make no character, read as U+DC00 plus the byte
// and are written back as that byte. Characters beyond U+FFFF are written whole, never as
// surrogates.
//
// The pages are the fourteen Windows code pages; "No Encoding", a locale without a code
// page and one the table lacks take the system page, Windows-1252. Safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cCodePageMap;
struct rLocaleEntry;

// The first of the values Read gives for an undefined byte (that value plus the byte).
inline constexpr char32_t cnStoredByteMark = 0xDC00;

// The length of the reference in Write's form ("~(", then "$" and upper-case hexadecimal
// digits without a leading zero once or more, then ")") that starts at byte at of a stored
// text; 0 when none starts there. For readers of stored texts that give other characters a
// meaning of their own (the letters of a date mask), so a reference stays one piece.
size_t stored_reference_length(std::string_view stored, size_t at);

class cStoredTextPage {
public:
  cStoredTextPage(const cCodePageMap& map, std::string_view name);
  ~cStoredTextPage();
  cStoredTextPage(const cStoredTextPage&) = delete;
  cStoredTextPage& operator=(const cStoredTextPage&) = delete;

  // The page a text of the locale is stored in (exact codes, as the layouts find them).
  static const cStoredTextPage& ForLocale(std::string_view language, std::string_view country,
                                          std::string_view variant);
  // The same for a locale entry already found (System for none).
  static const cStoredTextPage& ForEntry(const rLocaleEntry* locale);
  // Windows-1252.
  static const cStoredTextPage& System();
  // All fourteen, Windows-1250 first.
  static std::span<const cStoredTextPage* const> All();

  // "Windows1251", "Shift_JIS", ...
  const std::string& Name() const { return mName; }
  // The stored form of the characters.
  std::string Write(std::u32string_view text) const;
  // The same, appended to out: a caller writing many texts keeps one buffer.
  void Write(std::u32string_view text, std::string& out) const;
  // The characters a stored form shows; referenced, when given, tells whether a reference
  // was shown as its characters.
  std::u32string Read(std::string_view stored, bool* referenced = nullptr) const;
  // The code the page writes the character with (one byte, or lead * 256 + trail); -1 when
  // it has none.
  int32_t CodeOf(char32_t c) const {
    if (c > 0xFFFF) return -1;
    const uint16_t code = mCodes[c];
    return code == cnNone ? -1 : code;
  }

private:
  static constexpr uint16_t cnNone = 0xFFFF;
  // Whether Write puts the character into a reference.
  bool Referenced(char32_t c) const;
  // A byte that starts no character of its own (undefined, or a lead byte).
  bool LoneByte(uint8_t byte) const;
  // The length of the reference at text[i] that Write would make, its characters appended
  // to out; 0, out untouched, when there is none.
  size_t ReadReference(std::u32string_view text, size_t i, std::u32string& out) const;

  const cCodePageMap& mMap;
  std::string mName;
  std::vector<uint16_t> mCodes;  // [0x10000]: the code of each BMP character, cnNone without
};
