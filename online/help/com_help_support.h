// The mark-up of the help centre's "Support" tab: six links to the support page, one per
// kind of inquiry, the news page, and how the live help system works.
//
//   options.support_text = help_support_text("https://host.example", "3.20", news_page);
//
// site: the program's web site (scheme and host, no trailing "/"); the support page is
// "support.htm" on it and the text names its host.
#pragma once

#include <string>
#include <string_view>

// The host an address names ("https://a.example/x" gives "a.example"); an address without
// one is answered as it is.
std::string help_site_host(std::string_view site);

std::string help_support_text(std::string_view site, std::string_view version, std::string_view news_page);
