// The container signatures of the product's documents, below every folder that writes or
// checks them: the composer writes ".Screenshot" documents, the help centre checks that a
// sample it is given to open is one.
#pragma once

#include <string_view>

// A ".Screenshot" composition document.
inline constexpr std::string_view cnCompositionSignature = "~{ZodiZero <format=\"Pictavon Screenshot\";version=1.0>}";
