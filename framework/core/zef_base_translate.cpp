/*
 * Gives out texts for display: localize_text asks a translation function held in one atomic
 * pointer, while ui_text and ui_caption copy their text and ignore the id.
 */
#include "framework/core/zef_base_translate.h"

#include <atomic>
#include <exception>

namespace {
std::atomic<tTranslationFunction> gTranslation{nullptr};
}

void set_translation_function(tTranslationFunction function) { gTranslation = function; }

void localize_text(int32_t domain, std::string_view default_text, int32_t id, int32_t extra, std::string& text) {
  // Loaded once, so the null test and the call use the same pointer even if it is replaced in
  // between.
  const tTranslationFunction translate = gTranslation;
  if (domain != 0 && translate) {
    try {
      int32_t use_default = 0;
      // Filled apart from text, so a translation that throws halfway leaves none of its output
      // there.
      std::string translated;
      translate(domain, use_default, id, extra, translated);
      text = use_default != 0 ? std::string(default_text) : std::move(translated);
      return;
    } catch (...) {
      // A failing translation falls back to the English text.
    }
  }
  text = default_text;
}

void ui_text(std::string_view text, int32_t, std::string& out) { out = text; }

void ui_caption(std::string_view text, int32_t, std::string& out) { out = text; }

std::string ui_text(std::string_view text, int32_t id) {
  std::string out;
  ui_text(text, id, out);
  return out;
}
