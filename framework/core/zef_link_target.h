// Which link targets a text may open. Links come from documents, help texts and tool files,
// so a target opens only as an absolute web or mail address: "http://", "https://" with a
// host, or "mailto:" with an address (the scheme in any case). File paths, "file:", every
// other scheme and text without a scheme are refused, as is a target with control
// characters or blanks in it.
//
//   if (link_target_allowed(target)) ... hand it to the platform's open call ...
#pragma once

#include <string>
#include <string_view>

bool link_target_allowed(std::string_view target);

// The allowed target as it is handed to the desktop: a mail link keeps only its "to", "cc",
// "subject" and "body" fields ("?attach=/etc/passwd" would have the mail program attach a
// local file; other fields, whatever their case or escapes, are dropped), written again from
// its parts: the address up to the first "?", then fields split at "&", each "?", "#", ";"
// and "&" in a part and each "%" that begins no escape escaped, escapes kept as written, so
// no mail program finds a field in a value ("body=x;attach=..."). Web links as they are.
std::string link_target_opened(std::string_view target);
