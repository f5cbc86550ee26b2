// Keys and byte-order marks of the Unicode encoding forms. No encoding class for these
// forms exists and none of these keys is registered: a byte-order mark at the start of a
// text is not recognised and reads as the text's first units.
#pragma once

#include <string_view>

constexpr std::string_view cnBomUTF8{"\xEF\xBB\xBF", 3};
constexpr std::string_view cnKeyUTF8{"~{cp<#UTF8>}"};
constexpr std::string_view cnBomUTF16BE{"\xFE\xFF", 2};
constexpr std::string_view cnKeyUTF16BE{"~{cp<#UTF16BE>}"};
constexpr std::string_view cnBomUTF16LE{"\xFF\xFE", 2};
constexpr std::string_view cnKeyUTF16LE{"~{cp<#UTF16LE>}"};
constexpr std::string_view cnBomUTF32BE{"\x00\x00\xFE\xFF", 4};
constexpr std::string_view cnKeyUTF32BE{"~{cp<#UTF32BE>}"};
constexpr std::string_view cnBomUTF32LE{"\xFF\xFE\x00\x00", 4};
constexpr std::string_view cnKeyUTF32LE{"~{cp<#UTF32LE>}"};
