// Text, path and number utilities.
#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing blanks (any byte up to the space, 32).
std::string trim(std::string_view text);
