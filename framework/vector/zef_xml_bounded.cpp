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

bool xml_parse_bounded(std::string_view text, void* user, tXmlStart start, tXmlEnd end) {
  if (text.size() > size_t(INT_MAX)) return false;
  tXmlParser xml = xml_parser_create_bounded();
  if (!xml) return false;
  XML_SetUserData(xml.get(), user);
  XML_SetElementHandler(xml.get(), start, end);
  return XML_Parse(xml.get(), text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
}
