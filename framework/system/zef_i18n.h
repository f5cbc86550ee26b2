// The locale table: 274 locales with the 8-bit code page their texts are written in and
// their writing script, found by their language, country and variant codes; and the
// script codes of the text-layout library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cExceptionString;

// Codes of the locale unit: a font the text layout cannot use.
enum : int32_t {
  errI18N_FontFileNF = 299,
  errI18N_MissingFontTable = 300,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> i18n_error_string(int32_t code);

// One locale. Texts are constant; a missing country or variant is "", a missing code page
// null.
struct rLocaleEntry {
  const char* language;       // ISO 639 ("en", "gsw")
  const char* country;        // ISO 3166 or a region number ("029")
  const char* variant;        // ISO 15924 script telling entries of one language and country apart
  const char* english_name;
  // The name in the locale's own language: characters up to U+00FF as ISO 8859-1 bytes,
  // runs of others as character references "~($...)".
  const char* native_name;
  const char* ansi_encoding;  // key of the 8-bit encoding ("~{cp<#Windows1252>}"), or null
  const char* oem_encoding;   // key of the OEM code page ("~{cp<#OEM850>}"), or null
  const char* script;         // ISO 15924
};

constexpr int32_t cnLocaleCount = 274;

// In the order of the English names, each language followed by its countries.
extern const rLocaleEntry cnLocaleTable[cnLocaleCount];

int32_t locale_count();
// The entry at a 1-based index; null outside 1..locale_count().
const rLocaleEntry* locale_get(int32_t index);
// The first entry whose three codes equal the texts byte for byte (letter case counts; an
// empty text matches only an empty code). No fallback to a less specific entry.
const rLocaleEntry* locale_find(std::string_view language, std::string_view country, std::string_view variant);

// The number of script codes of the text-layout library: codes 0 to 103.
int32_t script_count();
// The script code of an ISO 15924 name ("Latn" gives 25, letter case ignored); 0 for a name
// the library does not know or only matches through a fallback.
int32_t script_code(std::string_view name);
// The ISO 15924 name of a script code ("Latn" for 25); "Xxxx" for a code below 1 or beyond
// the library's codes.
void script_short_name(int32_t code, std::string& text);
