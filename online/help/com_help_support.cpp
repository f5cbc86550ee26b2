/*
 * Builds the mark-up of the support tab as one string. A loop over cnSupportLinks writes a link
 * and its description for each row, then fixed paragraphs explain the procedure in four numbered
 * steps. The table holds untranslated literals, and ui_text is applied as the string is put
 * together, so each call builds the text afresh.
 */
#include "online/help/com_help_support.h"

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"

namespace {

struct rSupportLink {
  const char* inquiry;  // null: the news page
  const char* caption;
  const char* description;
};

// Rows appear in this order and the captions carry their own letters, so moving or adding a row
// means lettering the captions again.
constexpr rSupportLink cnSupportLinks[] = {
    {"help", "A: Request Help",
     "Requests of a new Help topic, Explanations, Tutorial, How-to guide, Step-by-step guide or Sample files."},
    {"newfunc", "B: Request Functionality", "Requests of a new functionality or more features."},
    {"question", "C: Ask a Question", "For question inquiries to which an email reply is sufficient."},
    {"proposal", "D: Send Proposal", "Proposals regarding the product itself."},
    {"comment", "E: Send Comments", "Your comments regarding the product itself or any other inquiry."},
    {"bugfix", "F: Bug report & Fixing", "Report problems with program itself, requiring fixes."},
    {nullptr, "G: Follow us on Twitter",
     "To receive a fresh news, opinions and early insights about upcoming features."},
};

}  // namespace

// When url_split finds no host, the input itself is returned, so the sentence that names the
// server still has something to show.
std::string help_site_host(std::string_view site) {
  std::string scheme, host, path;
  url_split(site, scheme, host, path, '/', false);
  return host.empty() ? std::string(site) : host;
}

std::string help_support_text(std::string_view site, std::string_view version, std::string_view news_page) {
  std::string text;
  for (const rSupportLink& link : cnSupportLinks) {
    // The version is URL-encoded, but the inquiry word is joined as it stands, so new words in the
    // table must need no encoding. A row with a null inquiry skips the query altogether and links
    // to news_page unchanged.
    const std::string address =
        link.inquiry ? std::string(site) + "/support.htm?ver=" + url_encode(version) +
                           "&product=Quellon_Orvanta&inquiry=" + link.inquiry
                     : std::string(news_page);
    text += "~<href=\"" + address + "\">" + ui_text(link.caption) + "~>~) ~<ct=green;fs:pt=\"-3\">" +
            ui_text(link.description) + "~>~(p) ";
  }
  text += "~{text <fs:pt=10.5>}";
  text += ui_text(
      "Please, use one of the links above to request an appropriate form of support. ~<ct=Blue>This is a live help "
      "system.~> When you request for example a new Tutorial or How-to guidance, it may appear as a new item on one "
      "of the tabs of this ~<b>Help, Samples & Support Centre~> (depending on its validity).~(p) It works as "
      "follows:~(p) ");
  // Opens the block of numbered steps that "~]" closes below; a new step has to be added between
  // the two.
  text += "~[tags]";
  // The sentence is split around the host, so ui_text gets two fixed literals and never a text
  // that varies with the site.
  text += ui_text(
              "~{tag}[ 1 ]~}Choose desired form of support link and click on it. (It requires a live internet "
              "connection and you will be redirected to an appropriate support form on our ") +
          help_site_host(site) + ui_text(" server).~(p) ");
  text += ui_text("~{tag}[ 2 ]~}Fill in the request form on our web page and press the ~<b>Send~> button.~(p) ");
  text += ui_text("~{tag}[ 3 ]~}If we find your request qualified, we will notify you by email about its acceptance.~(p) ");
  text += ui_text(
      "~{tag}[ 4 ]~}When the help or sample items will be ready, we will notify you about it by email and you will be "
      "able to download it right into your running application from this Help & Support Centre dialog.~(p) ");
  text += "~]";
  text += ui_text(
      "~<b>Note:~> All users can benefit from your qualified support requests, because all users will be able to "
      "download the new help system items when available (without the need to reinstall or upgrade the software).~(p) ");
  return text;
}
