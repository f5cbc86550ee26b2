// Opening the targets of links in texts the programs show. Texts come from documents, help
// pages and messages, so a target opens only when link_target_allowed
// (framework/core/zef_link_target.h) accepts it: http, https and mailto (a mail link with its
// to, cc, subject and body fields alone, link_target_opened). The one exception is
// a local file that a window itself names as the link it offers again (the box that reports a
// failed open of that file).
//
// The opening is done by an opener, by default the desktop's (QDesktopServices::openUrl); a
// test puts a recording one in its place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Receives the URL to open: the target as written for web and mail links, a "file://" URL for
// the offered local file. Answers whether the desktop took it.
using tLinkOpener = std::function<bool(const std::string& url)>;

// Replaces the opener; an empty one restores the desktop's. Answers the one it replaced
// (empty when that was the desktop's). UI thread only.
tLinkOpener link_opener_set(tLinkOpener opener);

// Opens the target when it is allowed, or when it equals offered_file (a non-empty local file
// name the caller gave). False when refused or when the opener failed.
bool link_open(std::string_view target, std::string_view offered_file = {});
