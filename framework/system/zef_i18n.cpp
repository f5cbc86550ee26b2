/*
 * Finds locales by index or by scanning one constant table, and converts between script names and
 * numeric codes through ICU. It keeps no changing state; failed lookups answer null, 0 or "Xxxx".
 */
#include "framework/system/zef_i18n.h"

#include <unicode/uscript.h>

#include "framework/core/zef_base_error.h"

namespace {

constexpr int32_t cnScriptCount = 104;

}  // namespace

std::unique_ptr<cExceptionString> i18n_error_string(int32_t code) {
  static constexpr rErrorText entries[] = {
      {errI18N_FontFileNF, "errI18N_FontFileNF", "Font file not found."},
      {errI18N_MissingFontTable, "errI18N_MissingFontTable",
       "Font doesn't contain character to glyph index UCS compatible CMAP."},
  };
  return unit_error_string(code, i18n_error_string, entries);
}

int32_t locale_count() { return cnLocaleCount; }

const rLocaleEntry* locale_get(int32_t index) {
  // Index 1 gives element 0 and 274 gives element 273; index 0 fails the range test.
  return index >= 1 && index <= cnLocaleCount ? &cnLocaleTable[index - 1] : nullptr;
}

const rLocaleEntry* locale_find(std::string_view language, std::string_view country, std::string_view variant) {
  for (const rLocaleEntry& entry : cnLocaleTable) {
    if (language == entry.language && country == entry.country && variant == entry.variant) return &entry;
  }
  return nullptr;
}

int32_t script_count() { return cnScriptCount; }

int32_t script_code(std::string_view name) {
  // ICU reads up to a zero byte, which a string_view need not have.
  const std::string text(name);
  UScriptCode codes[1];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t found = uscript_getCode(text.c_str(), codes, 1, &status);
  // U_FAILURE is false for warnings, so the two inexact matches are tested by name.
  if (U_FAILURE(status) || found < 1 || status == U_USING_FALLBACK_WARNING || status == U_USING_DEFAULT_WARNING) {
    return 0;
  }
  return codes[0];
}

void script_short_name(int32_t code, std::string& text) {
  // Code 0, script_code's answer for a failed lookup, is excluded and so gives "Xxxx".
  const char* name = code >= 1 && code < cnScriptCount ? uscript_getShortName(static_cast<UScriptCode>(code)) : nullptr;
  text = name ? name : "Xxxx";
}
