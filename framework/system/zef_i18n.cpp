#include "framework/system/zef_i18n.h"

#include <unicode/uscript.h>

namespace {

constexpr int32_t cnScriptCount = 104;

}  // namespace

int32_t locale_count() { return cnLocaleCount; }

const rLocaleEntry* locale_get(int32_t index) {
  return index >= 1 && index <= cnLocaleCount ? &cnLocaleTable[index - 1] : nullptr;
}

const rLocaleEntry* locale_find(std::string_view language, std::string_view country, std::string_view variant) {
  for (const rLocaleEntry& entry : cnLocaleTable) {
    if (language == entry.language && country == entry.country && variant == entry.variant) return &entry;
  }
  return nullptr;
}

int32_t script_count() { return cnScriptCount; }

void script_short_name(int32_t code, std::string& text) {
  const char* name = code >= 1 && code < cnScriptCount ? uscript_getShortName(static_cast<UScriptCode>(code)) : nullptr;
  text = name ? name : "Xxxx";
}
