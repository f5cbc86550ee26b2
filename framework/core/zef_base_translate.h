// Translation points: every English text shown or stored as a message passes through one
// of these, so a translation could be put in at one place. None is installed, so they
// answer the English text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// (domain, out use-default flag, id, extra, out text).
using tTranslationFunction = void (*)(int32_t domain, int32_t& use_default, int32_t id, int32_t extra,
                                      std::string& text);

// Null at start and never set by the system itself.
void set_translation_function(tTranslationFunction function);

void localize_text(int32_t domain, std::string_view default_text, int32_t id, int32_t extra, std::string& text);
void ui_text(std::string_view text, int32_t id, std::string& out);
// The same, answered.
std::string ui_text(std::string_view text, int32_t id = 0);
void ui_caption(std::string_view text, int32_t id, std::string& out);
