#include "framework/vector/zef_xml_bounded.h"

// Debian's expat is built with DTD support, which brings the entity-expansion bounds; the
// public header declares them only when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <climits>

void rXmlParserFree::operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }

tXmlParser xml_parser_create_bounded() {
  tXmlParser xml(XML_ParserCreate(nullptr));
  if (!xml) return xml;
  XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(xml.get(), cnXmlEntityAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(xml.get(), cnXmlEntityThreshold);
  return xml;
}

namespace {

// The caller's handlers, and the parser whose handlers are taken off once they are done.
struct rUntilDone {
  XML_Parser parser;
  void* user;
  tXmlStart start;
  tXmlEnd end;
  const bool* done;

  void Check() const {
    if (*done) XML_SetElementHandler(parser, nullptr, nullptr);
  }
};

void XMLCALL start_until_done(void* data, const XML_Char* name, const XML_Char** attributes) {
  const auto& until = *static_cast<const rUntilDone*>(data);
  until.start(until.user, name, attributes);
  until.Check();
}

void XMLCALL end_until_done(void* data, const XML_Char* name) {
  const auto& until = *static_cast<const rUntilDone*>(data);
  until.end(until.user, name);
  until.Check();
}

}  // namespace

bool xml_parse_bounded(std::string_view text, void* user, tXmlStart start, tXmlEnd end, const bool* done) {
  if (text.size() > size_t(INT_MAX)) return false;
  tXmlParser xml = xml_parser_create_bounded();
  if (!xml) return false;
  rUntilDone until{xml.get(), user, start, end, done};
  if (done) {
    XML_SetUserData(xml.get(), &until);
    XML_SetElementHandler(xml.get(), start_until_done, end_until_done);
  } else {
    XML_SetUserData(xml.get(), user);
    XML_SetElementHandler(xml.get(), start, end);
  }
  return XML_Parse(xml.get(), text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
}
