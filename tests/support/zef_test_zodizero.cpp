/*
 * Parses 8-bit mark-up and writes the resulting tokens as one line of text, so a test can compare
 * a whole parse with a single string. Dumper walks the parser's token list twice: its constructor
 * numbers the tokens and the things links may point at, then Dump writes each token with pointers
 * turned into those numbers. zodizero_parse opens a text in one of three modes and dumps it, and
 * expect_zodizero_cases wants the same dump from all three. ParsedText instead keeps text, flow
 * and parser together for tests that read the tokens themselves.
 */
#include "support/zef_test_zodizero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <unordered_map>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace zef_test {

namespace {

// Links are looked up by address, so the token list must not change between construction and Dump.
class Dumper {
public:
  // All numbers are given before any token is written, because a link may point to a token further
  // on in the list.
  explicit Dumper(cParserZodiZero& parser) : mParser(parser) {
    int32_t index = 0;
    for (rTCToken* token = parser.First(); token; token = token->next) {
      mIndex[token] = ++index;
      switch (token->type) {
        case TCT_SECTION: case TCT_SECTION_END: case TCT_METADATA: case TCT_METADATA_END:
        case TCT_STRUCTURE: case TCT_STRUCTURE_END:
          // The record shares the number of its token, so a link that holds a record's address
          // resolves as well. emplace keeps the first number if the same address turns up again.
          if (token->data) mIndex.emplace(token->data, index);
          break;
        default:
          break;
      }
      // Every property of a span takes its token's number: with a span as token 2, a property
      // whose partner is in it prints "->2". An end token may come without a list.
      if ((token->type == TCT_PROPERTIES || token->type == TCT_PROPERTIES_END) && token->properties)
        for (rTCProperty* p = token->properties->First(); p; p = p->next) mIndex.emplace(p, index);
    }
  }

  std::string Dump() {
    std::string out;
    for (rTCToken* token = mParser.First(); token; token = token->next) {
      if (!out.empty()) out += " | ";
      out += Token(token);
    }
    // The failure comes last, after the tokens read before it. A parser without a log, or with no
    // record in it, adds nothing.
    if (const cExceptionLog* log = mParser.Log(); log && log->LastRecord()) {
      if (!out.empty()) out += " | ";
      out += "error " + std::to_string(log->LastRecord()->code) + " " + std::string(log->LastRecord()->Message()) +
             " at " + std::to_string(mParser.FailurePosition());
    }
    return out;
  }

private:
  // A null target leaves no trace in the dump, while one missing from mIndex shows as "partner=?",
  // so a dangling link fails the comparison visibly. Token 3 as pair gives " pair=3", with the
  // leading space included.
  std::string Link(const char* name, const void* target) {
    if (!target) return "";
    const auto found = mIndex.find(target);
    return std::string(" ") + name + "=" + (found == mIndex.end() ? "?" : std::to_string(found->second));
  }

  static std::string Escape(const std::vector<int32_t>& points) {
    std::string out;
    for (int32_t c : points) {
      char buffer[16];
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c >= 32 && c < 127) {
        out += static_cast<char>(c);
      } else if (c >= 0 && c < 256) {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned(c));
        out += buffer;
      } else {
        std::snprintf(buffer, sizeof buffer, "\\u{%X}", unsigned(c));
        out += buffer;
      }
    }
    return out;
  }

  // Text positions count from 1. A null text prints <null> without quotes, which keeps it apart
  // from an empty one, printed as "".
  static std::string Quoted(const rTCText* text) {
    if (!text) return "<null>";
    std::vector<int32_t> points;
    for (int32_t i = 1; i <= text->Length(); ++i) points.push_back(text->Get(i));
    return "\"" + Escape(points) + "\"";
  }

  static std::string Quoted(std::string_view bytes) {
    std::vector<int32_t> points;
    for (unsigned char c : bytes) points.push_back(c);
    return "\"" + Escape(points) + "\"";
  }

  // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 prints 0.3.
  static std::string Real(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    // Keeps reals distinct from integers: 2.0 is formatted as "2" and becomes "2.0", while "1.5"
    // and "1e+20" already show what they are. Infinity and NaN stay as printed.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }

  std::string Type(const rTCType* type) {
    if (!type) return "";
    std::string out = ":";
    if (type->cast) out += "&";
    out += type->name;
    if (type->cast) out += "(" + std::string(type->label) + ")";
    // A dimension list that exists but is empty still prints its brackets, so int[] differs from
    // int.
    if (type->dimensions) {
      out += "[";
      for (const rTCSizeItem* item = type->dimensions->First(); item; item = item->next) {
        if (item != type->dimensions->First()) out += ",";
        out += std::to_string(item->dimension);
      }
      out += "]";
    }
    return out;
  }

  // Steps are joined by dots, and an index is either a number or a path of its own, written by
  // recursion with its own "#". A step a with the indexes 1 and b, followed by a step c, gives
  // "#a[1,#b].c".
  std::string Path(const cTCDeref* path) {
    std::string out = "#";
    for (const rTCDerefStep* step = path->First(); step; step = step->next) {
      if (step != path->First()) out += ".";
      out += step->name;
      if (step->indexes) {
        out += "[";
        for (const rTCIndexItem* index = step->indexes->First(); index; index = index->next) {
          if (index != step->indexes->First()) out += ",";
          out += index->kind == 0 ? std::to_string(index->index) : Path(index->path);
        }
        out += "]";
      }
    }
    return out;
  }

  // Lists, records and casts recurse, so nested values print in full. An unknown kind gives "?".
  std::string Value(const rTCValue& value) {
    switch (value.kind) {
      case TCV_NONE: return "";
      case TCV_INTEGER: {
        // The flag selects hexadecimal output. For -31 the sign is written first and 0 - bits
        // yields 0x1F, giving "-0x1F".
        if (!value.flag) return std::to_string(value.integer);
        char buffer[32];
        // Negated as unsigned: the most negative value has no positive counterpart.
        const auto bits = static_cast<unsigned long long>(value.integer);
        std::snprintf(buffer, sizeof buffer, "%s0x%llX", value.integer < 0 ? "-" : "", value.integer < 0 ? 0 - bits : bits);
        return buffer;
      }
      case TCV_REAL: return Real(value.real);
      case TCV_BOOLEAN: return value.boolean ? "*" : "!";
      case TCV_DATA: return Quoted(value.data);
      case TCV_WORD:
      case TCV_WORD_LABEL: return std::string(value.text);
      case TCV_LABEL: return "@" + std::string(value.text);
      case TCV_REFERENCE: return "#" + std::string(value.text);
      case TCV_DEREF: return Path(value.deref);
      case TCV_LIST: {
        std::string out = "[";
        for (const rTCEntry* entry = value.list->First(); entry; entry = entry->next) {
          if (entry != value.list->First()) out += ", ";
          out += Value(entry->value);
        }
        return out + "]";
      }
      case TCV_RECORD: {
        std::string out = "(";
        for (const rTCProperty* field = value.record->First(); field; field = field->next) {
          if (field != value.record->First()) out += ", ";
          // Fields without a name print their value alone, so named and positional fields can mix:
          // (1, x=2).
          if (!field->name.empty()) out += std::string(field->name) + "=";
          out += Value(field->value);
        }
        return out + ")";
      }
      case TCV_CAST: return "&" + std::string(value.cast->name) + "(" + Value(value.cast->value) + ")";
      default: return "?";
    }
  }

  // A null list gives nothing, an empty one "<>". With closing set each name gets a "~", as in
  // "<~b->2>", where 2 is the token that holds the partner.
  std::string Properties(const cTCProperties* list, bool closing, const char* open = "<", const char* close = ">") {
    if (!list) return "";
    std::string out = open;
    for (const rTCProperty* p = list->First(); p; p = p->next) {
      if (p != list->First()) out += "; ";
      if (closing) out += "~";
      if (p->variable) out += "#";
      out += p->name;
      out += Type(p->type);
      if (p->value.kind != TCV_NONE) out += "=" + Value(p->value);
      if (p->partner) {
        const auto found = mIndex.find(p->partner);
        out += "->" + (found == mIndex.end() ? std::string("?") : std::to_string(found->second));
      }
    }
    return out + close;
  }

  static std::string Name(std::string_view name, std::string_view label) {
    std::string out(name);
    if (!label.empty()) out += "@" + std::string(label);
    return out;
  }

  std::string Token(rTCToken* token) {
    std::string out;
    switch (token->type) {
      case TCT_NONE: out = "none"; break;
      case TCT_CONTROL: {
        static const char* const kinds[] = {"mixed", "tabs", "cr", "lf", "crlf"};
        const rTCT_CONTROL* run = token->control;
        // The kind indexes the table above, so its order must follow the TCC_ values; a kind past
        // TCC_CRLF prints "?" and never reaches the table.
        out = std::string(run->kind <= TCC_CRLF ? kinds[run->kind] : "?") + " " + std::to_string(run->count);
        if (run->kind == TCC_MIXED) out += " " + Quoted(run->text);
        break;
      }
      case TCT_TEXT: out = "text " + Quoted(token->text); break;
      case TCT_SPACES: out = "spaces " + std::to_string(token->count); break;
      case TCT_NBSPACES: out = "nbsp " + std::to_string(token->count); break;
      case TCT_SECTION:
      case TCT_SECTION_END: {
        out = token->type == TCT_SECTION ? "section" : "section-end";
        // An end token may have no record and then prints its bare word, followed only by its
        // pair.
        if (const rTCT_SECTION* record = token->section) {
          out += " " + Name(record->name, record->label);
          if (record->properties) out += " " + Properties(record->properties, false);
          out += Link("partner", record->partner);
        }
        break;
      }
      case TCT_PROPERTIES: out = "span " + Properties(token->properties, false); break;
      case TCT_PROPERTIES_END:
        out = "span-end";
        if (token->properties) out += " " + Properties(token->properties, true);
        break;
      case TCT_METADATA:
      case TCT_METADATA_END: {
        const rTCT_METADATA* record = token->metadata;
        out = token->type == TCT_METADATA ? "meta " : "meta-end ";
        // Variables and declarations write their label in parentheses, as in "#name(alias)"; other
        // metadata uses "name@label".
        const bool declaration = record->kind == TCM_TYPE || record->kind == TCM_ENUM;
        if (record->variable || declaration) {
          out += (record->variable ? "#" : "&") + std::string(record->name);
          if (!record->label.empty()) out += "(" + std::string(record->label) + ")";
        } else {
          out += Name(record->name, record->label);
        }
        // A type declaration is left out here because its type follows the equals sign below.
        if (record->kind != TCM_TYPE) out += Type(record->type);
        switch (record->kind) {
          case TCM_PROPERTIES: out += " " + Properties(record->properties, false); break;
          case TCM_LIST: {
            // Wrapped in a temporary value so that Value does the formatting of lists in one
            // place.
            rTCValue list;
            list.kind = TCV_LIST;
            list.list = record->entries;
            if (record->entries) out += " " + Value(list);
            break;
          }
          case TCM_VALUE: out += " = " + Value(*record->value); break;
          // substr drops the colon Type puts in front: ":int[2,3]" becomes " = int[2,3]".
          case TCM_TYPE: out += " = " + Type(record->type).substr(1); break;
          case TCM_ENUM: out += " = " + Properties(record->properties, false, "(", ")"); break;
          default: break;
        }
        out += Link("partner", record->partner);
        break;
      }
      case TCT_STRUCTURE:
      case TCT_STRUCTURE_END: {
        out = token->type == TCT_STRUCTURE ? "struct" : "struct-end";
        if (const rTCT_STRUCTURE* record = token->structure) {
          out += " " + std::string(record->reference ? "#" : "") + Name(record->name, record->label);
          if (record->properties) out += " " + Properties(record->properties, false);
          out += Link("partner", record->partner);
        }
        break;
      }
      case TCT_INSERTABLE: {
        const rTCT_INSERTABLE* record = token->insertable;
        out = "ins ";
        switch (record->kind) {
          case TCI_NAMED:
            out += std::string(record->reference ? "#" : "") + Name(record->name, record->label);
            if (record->properties) out += " " + Properties(record->properties, false);
            break;
          case TCI_CAST: out += "&" + std::string(record->cast->name) + "(" + Value(record->cast->value) + ")"; break;
          case TCI_DEREF: out += Path(record->deref); break;
          case TCI_DATA: out += Quoted(record->text); break;
          case TCI_TILDES: out += "~" + std::to_string(record->tildes); break;
          default: out += "?"; break;
        }
        break;
      }
      case TCT_INSERTABLE_END: out = "ins-end"; break;
      case TCT_BRACE_END: out = "brace"; break;
      case TCT_EMBEDDED: {
        out = "raw";
        cWriteFlow* flow = token->embedded;
        if (!flow) {
          out += " <null>";
          break;
        }
        std::string bytes(size_t(flow->Size()), '\0');
        // The flow is rewound before reading and again afterwards, so whoever reads it next starts
        // at its first byte. Empty data skips the reading and prints raw "".
        if (!bytes.empty() && (!flow->Seek(0) || !flow->Read(bytes.data(), int32_t(bytes.size())) || !flow->Seek(0)))
          bytes = "<unreadable>";
        out += " " + Quoted(bytes);
        break;
      }
      case TCT_DELIMITER: out = "delimiter " + Quoted(token->delimiter); break;
      // An unlisted token type still shows up by its number, so the comparison fails instead of
      // losing the token.
      default: out = "type" + std::to_string(token->type); break;
    }
    out += Link("pair", token->pair);
    return out;
  }

  cParserZodiZero& mParser;
  // Keys are the addresses of tokens, their records and span properties; values are token numbers
  // counted from 1.
  std::unordered_map<const void*, int32_t> mIndex;
};

}  // namespace

std::string zodizero_dump(cParserZodiZero& parser) { return Dumper(parser).Dump(); }

// The dump is made before the local flow and encoding go away.
std::string zodizero_parse(const std::string& text, eParseMode mode) {
  cParserZodiZero parser(mode == eParseMode::Maps);
  // Through a flow, as documents are read: raw data is lifted out of flows.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  cEncoding encoding;
  // AttachFlow must report every byte of the text. Otherwise a marker is returned in place of a
  // dump, so the caller's comparison fails with a readable reason.
  if (!text.empty() && (!flow.Open() || encoding.AttachFlow(&flow, EU_BYTE, 0) != int32_t(text.size())))
    return "<the flow does not open>";
  // An empty text bypasses the flow, which is then never opened.
  if (text.empty()) encoding.AttachCharString(text, 0);
  if (mode == eParseMode::Stepwise)
    parser.OpenEncoding(&encoding, [](cParserZodiZero*, double) { return true; });
  else
    parser.OpenEncoding(&encoding);
  return zodizero_dump(parser);
}

std::string zodizero_map(const cParserZodiZero& parser, const rTCToken* token) {
  const rTCTagMap* map = parser.Map(token);
  if (!map) return "<no map>";
  std::vector<int32_t> points;
  const rTCText* text = map->text;
  for (int32_t i = 1; i <= text->Length(); ++i) points.push_back(text->Get(i));
  // Points are narrowed to char and not escaped, unlike in a dump, so this suits 8-bit texts.
  std::string out = "\"" + std::string(points.begin(), points.end()) + "\"";
  for (const rTCTagMapEntry* entry = map->entries->First(); entry; entry = entry->next) {
    out += " " + std::to_string(entry->category) + ":\"";
    // Starts count from 1 and a run is clipped at the end of the text: for "abc", a run of
    // category 1 with start 2 and count 5 prints 1:"bc".
    for (int32_t i = entry->start; i < entry->start + entry->count && i - 1 < int32_t(points.size()); ++i)
      out += static_cast<char>(points[size_t(i - 1)]);
    out += "\"";
  }
  return out;
}

void expect_zodizero_cases(const std::vector<ZodiZeroCase>& cases) {
  for (const ZodiZeroCase& c : cases) {
    // EXPECT_EQ does not stop the test, so one run reports every failing case and mode.
    EXPECT_EQ(zodizero_parse(c.input), c.expected) << "input: " << c.input;
    EXPECT_EQ(zodizero_parse(c.input, eParseMode::Stepwise), c.expected) << "stepwise, input: " << c.input;
    EXPECT_EQ(zodizero_parse(c.input, eParseMode::Maps), c.expected) << "with maps, input: " << c.input;
  }
}

// The flow must be built over mText, not the parameter, which has been moved from. The members are
// declared as text, flow, parser, so destruction runs the other way and the parser goes first.
ParsedText::ParsedText(std::string text) : mText(std::move(text)), mParser(std::make_unique<cParserZodiZero>()) {
  // The flow cannot be moved: built in place.
  mFlow.reset(new cMemoryFlow(cMemoryFlow::CreateOnMemory(mText.data(), int64_t(mText.size()))));
  EXPECT_TRUE(mFlow->Open());
  EXPECT_TRUE(mParser->Open(mFlow.get())) << mText;
}

// Defined here because the header only declares the flow and parser classes, and unique_ptr needs
// their full definitions to delete them.
ParsedText::~ParsedText() = default;

const rTCToken* ParsedText::First() const { return mParser->First(); }

// Every match is replaced, but the spacing must be exact, including the blank before the closing
// brace; text in another form comes back unchanged.
std::string save_line_masked(const std::string& text) {
  return std::regex_replace(text, std::regex("~\\{#LastSave = \"[0-9.]+;[0-9:]+\" \\}"),
                            "~{#LastSave = \"DD.MM.YYYY;hh:mm:ss\" }");
}

}  // namespace zef_test
