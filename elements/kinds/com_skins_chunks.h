// Text chunks: the insertions a string element's text (and an ALARM object's text) may hold,
// introduced by "#":
//
//   #name            the text of the document's text variable of that name
//   #event #msg ...  one of the root's texts
//   #dd #hh ...      a countdown value of the root's event, padded to the name's length
//   #[d,total,round,digits=3,s1=" day",sx=" days",min=1]
//                    a countdown value with parameters (rounding, padding, suffixes ...)
//   ## and "# "      a literal "#" and a literal blank
//
// A text is parsed once into a cStringChunks list; text_chunks_build parses it and resolves
// the variables into nested lists, and text_chunks_expand turns the list into plain text at
// every draw, so countdown values stay current:
//
//   cStringChunks chunks;
//   text_chunks_build(&root, chunks, crc, "#d days to #event");
//   std::string shown = text_chunks_expand(&root, chunks);
//
// A variable's text may name other variables. Each use of a name expands again, also a
// second use in the same text; a name that comes back along the path that led to it (a
// cycle) expands to nothing. A build and an expansion are bounded whatever the texts hold:
// see the cnMax... constants below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins_records.h"

class cChunkParams;
class cStringChunks;
class rSkinObject;

// What a chunk inserts, found from its name (case-insensitive, trailing blanks ignored).
enum eChunkKind : uint8_t {
  CHUNK_LITERAL = 1,
  CHUNK_VARIABLE = 2,  // any name not below: a text variable
  CHUNK_TEXT = 3,      // "text": the root's text of the id TextId answers
  CHUNK_EVENT = 4,     // "event": root text 5
  CHUNK_MSG = 5,       // "msg": a root text chosen by the alarm state
  CHUNK_INFO = 6,      // "info": root text 2
  CHUNK_CDOWN = 7,     // "locale_datetime_cdown": root text 16
  CHUNK_YEARS = 8,     // y yy yyy yyyy
  CHUNK_MONTHS = 9,    // n nn
  CHUNK_WEEKS = 10,    // w ww
  CHUNK_DAYS = 11,     // d dd
  CHUNK_WEEKDAYS = 12, // wd
  CHUNK_HOURS = 13,    // h hh
  CHUNK_MINUTES = 14,  // m mm
  CHUNK_SECONDS = 15,  // s ss
  // 16 to 23: the same eight values counted down to the event's next yearly occurrence:
  // ay an aw ad awd ah am as.
  CHUNK_YEARLY_YEARS = 16,
  CHUNK_YEARLY_SECONDS = 23,
};

// One chunk of a list.
struct rStringChunk {
  uint8_t kind = CHUNK_LITERAL;
  // The literal text, or the name as written.
  std::string text;
  // VARIABLE: the variable's text, parsed and resolved; null until the build resolves it.
  std::unique_ptr<cStringChunks> nested;
  // A bracket insertion's parameters; null without.
  std::unique_ptr<cChunkParams> params;
};

enum eChunkParamKind : uint8_t {
  PARAM_RAW = 0,       // anything else, kept as written
  PARAM_TEXT = 1,      // a double-quoted text
  PARAM_NUMBER = 2,    // -12.5
  PARAM_VARIABLE = 3,  // #name
};

// One parameter of a bracket insertion.
struct rChunkParam {
  std::string name;      // as written
  uint8_t kind = PARAM_RAW;
  // TEXT: the text without its quotes; NUMBER: as written; VARIABLE: the name without "#";
  // RAW: the value as written (empty when there was no "=").
  std::string text;
  double number = 0;                       // NUMBER
  std::unique_ptr<cStringChunks> nested;   // VARIABLE: resolved by the build
};

class cChunkParams : public tRecordList<rChunkParam> {};

class cStringChunks : public tRecordList<rStringChunk> {
public:
  // Empties the list, parses the text into it and keeps the checksum. Parsing never fails:
  // a "#" before any other character (or at the end) stays literal text with it, and an
  // unfinished bracket insertion is dropped with its parameters.
  void Parse(std::string_view text, uint32_t checksum);

  // The CRC-32 of the text the list was parsed from (0 for nested lists).
  uint32_t checksum = 0;
};

// Appends a chunk of the kind the name gives, with the name as its text; null when memory
// is short.
rStringChunk* chunk_from_name(std::string_view name, cStringChunks& list);
// The kind a name gives.
uint8_t chunk_kind_from_name(std::string_view name);
// Appends a parameter to the chunk (its list made when absent) and classifies the value
// (none: RAW). Null when memory is short.
rChunkParam* chunk_param_add(rStringChunk& chunk, std::string_view name, const std::string_view* value);
// The first parameter of that name (case-insensitive, trailing blanks ignored), or null.
rChunkParam* chunk_param_find(const cChunkParams* params, std::string_view name);

// Bounds of a build: variables nest at most cnMaxChunkDepth deep, and one build resolves
// at most cnMaxChunkResolutions variable uses and parses at most cnMaxChunkSourceBytes of
// variable text; a use beyond them expands to nothing.
constexpr int32_t cnMaxChunkDepth = 32;
constexpr int32_t cnMaxChunkResolutions = 4096;
constexpr int64_t cnMaxChunkSourceBytes = 1 << 20;
// Bounds of an expansion: its text is cut at cnMaxChunkExpansion bytes; a "digits" width
// is held to cnMaxChunkDigits and a "frac" count of decimals to cnMaxChunkDecimals.
constexpr int64_t cnMaxChunkExpansion = 1 << 16;
constexpr int32_t cnMaxChunkDigits = 64;
constexpr int32_t cnMaxChunkDecimals = 20;

// Parses the text into the list (Parse), then resolves every variable chunk and variable
// parameter, at any depth, into its nested list: the text variable of that name is looked
// up in the list the root is drawing, then in the root's list 48, and its text parsed
// (checksum 0). A name that is no text variable, that comes back along its own path, or
// that lies beyond the bounds gets an empty nested list. Without a root nothing resolves.
void text_chunks_build(rSkinObject* root, cStringChunks& chunks, uint32_t checksum, std::string_view text);

// The plain text of the list against the root's current texts, countdown values and alarm
// state; at most cnMaxChunkExpansion bytes. Without a root, root texts and countdown values
// read empty and 0.
std::string text_chunks_expand(rSkinObject* root, const cStringChunks& chunks);

// The CRC-32 a chunk list is keyed by: start FFFFFFFF, final inversion; 0 for an empty text.
uint32_t text_chunks_checksum(std::string_view text);
