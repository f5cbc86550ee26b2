/*
 * Turns an 8-bit text into a laid-out script text and rebuilds it only when needed. The caller
 * owns all state kept between calls: the checksum decides whether the old script text is dropped,
 * and the locale entry and encoding id are reused once found. The font's faces are set up before
 * any layout, since shaping draws on them. A text that fails through the locale's encoding is
 * replaced by a message, which takes the same path as a text without an encoding.
 */
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_crc.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"

namespace {


}  // namespace

bool script_text_set_points(cScriptText& text, std::u32string_view points) {
  std::vector<int32_t> units(points.begin(), points.end());
  // The extra unit gives an empty text a real buffer to point at; the byte length leaves it out,
  // so 3 points attach 12 of the 16 bytes.
  units.push_back(0);
  cEncoding source;
  return source.AttachBuffer(units.data(), 4, int32_t(points.size() * 4), 0) >= 0 && text.SetText(&source);
}

void script_fallback_face_prepare(cFont& font) {
  std::string face;
  font.FaceName(face);
  font.AddScriptFace(cnFallbackScript, face);
  font.SelectScriptFace(cnFallbackScript, face);
}

uint32_t script_text_checksum(const std::string& text) {
  return text.empty() ? 0 : ~crc32_update(0xFFFFFFFF, text.data(), int64_t(text.size()));
}

void script_locale_prepare(cFont& font, const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                           std::string_view country, std::string_view variant) {
  // A found entry is kept and the three names are then ignored; a failed search leaves the
  // encoding 0 and is repeated on the next call.
  if (!locale) {
    encoding = 0;
    locale = locale_find(language, country, variant);
    if (locale && locale->ansi_encoding) encoding = encoding_find(locale->ansi_encoding, false);
  }
  if (!locale) return;
  // The font's face serves the locale's script and every script without a face.
  std::string face;
  font.FaceName(face);
  const std::string_view own = locale->script ? std::string_view(locale->script) : std::string_view();
  if (!own.empty()) font.AddScriptFace(own, face);
  font.AddScriptFace(cnFallbackScript, face);
  if (!own.empty()) font.SelectScriptFace(own, face);
  font.SelectScriptFace(cnFallbackScript, face);
}

bool script_text_prepare(const std::string& text, cFont* font, std::unique_ptr<cScriptText>& script,
                         uint32_t& checksum, const rLocaleEntry*& locale, int64_t& encoding, std::string_view language,
                         std::string_view country, std::string_view variant) {
  const uint32_t crc = script_text_checksum(text);
  // Runs before the early return below, so a text that became empty, or changed while there was no
  // font, still drops its old layout.
  if (crc != checksum) {
    checksum = crc;
    script.reset();
  }
  if (!font || text.empty()) return true;

  script_locale_prepare(*font, locale, encoding, language, country, variant);
  if (script) return true;

  bool result = true;
  const char* message = nullptr;
  if (encoding >= 1) {
    auto prepared = std::make_unique<cScriptText>();
    {
      // Lives only in this block: the second attempt below, through SetTextString, may need the
      // default encoding again.
      cNoDefaultEncoding no_default;
      std::unique_ptr<cEncoding> en = encoding_create(uint32_t(encoding));
      if (!en || en->AttachCharString(text, 0) < 0 || !prepared->SetText(en.get())) {
        message = cnTextWrongEncoding;
      } else if (!prepared->Layout(font)) {
        message = cnTextNoLayout;
      }
    }
    if (!message) {
      script = std::move(prepared);
      return true;
    }
    result = false;
  }
  // No encoding, or the message that tells why it failed: through the text's own.
  {
    auto prepared = std::make_unique<cScriptText>();
    // Reached with a message, the result is already false and stays so even when the message lays
    // out.
    if (prepared->SetTextString(message ? std::string(message) : text) && prepared->Layout(font)) {
      script = std::move(prepared);
    } else {
      script.reset();
      result = false;
    }
  }
  return result;
}
