// Which link targets a text may open. Links come from documents, help texts and tool files,
// so a target opens only as an absolute web or mail address: "http://", "https://" with a
// host, or "mailto:" with an address (the scheme in any case). File paths, "file:", every
// other scheme and text without a scheme are refused, as is a target with control
// characters or blanks in it.
//
//   if (link_target_allowed(target)) ... hand it to the platform's open call ...
#pragma once

#include <string_view>

bool link_target_allowed(std::string_view target);
