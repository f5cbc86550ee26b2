// The one way our code reads XML from outside: an expat parser that never loads a DTD or an
// external entity and bounds entity expansion, so that a crafted file can neither reach
// other files nor blow up in memory.
//
//   tXmlParser xml = xml_parser_create_bounded();
//   if (!xml) return false;
//   XML_SetElementHandler(xml.get(), start, end);   // in a .cpp that includes expat
//
//   // or, for a whole text with element events only:
//   bool ok = xml_parse_bounded(bytes, &state, on_start, on_end);
#pragma once

#include <memory>
#include <string_view>

struct XML_ParserStruct;

struct rXmlParserFree {
  void operator()(XML_ParserStruct* parser) const;
};
using tXmlParser = std::unique_ptr<XML_ParserStruct, rXmlParserFree>;

// Entity expansion may grow text to this many times the document, once it passes the
// threshold of bytes.
inline constexpr float cnXmlEntityAmplification = 10.0f;
inline constexpr unsigned long long cnXmlEntityThreshold = 1u << 20;

// A parser with parameter and external entities off and the amplification bound on; null
// when memory is short.
tXmlParser xml_parser_create_bounded();

// Element events of one XML text, in document order; attributes are name/value pairs ending
// with a null. False when the text is not well-formed (or larger than expat takes in one
// call), whatever the handlers saw before.
using tXmlStart = void (*)(void* user, const char* name, const char** attributes);
using tXmlEnd = void (*)(void* user, const char* name);
// With done given, the handlers set it once they want no further events: the rest of the
// text is then only checked, as fast as a parse with no handlers, and the result is the same.
bool xml_parse_bounded(std::string_view text, void* user, tXmlStart start, tXmlEnd end, const bool* done = nullptr);
