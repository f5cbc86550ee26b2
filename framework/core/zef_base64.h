// Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "=" padding: the text form
// of binary blocks inside documents, such as the pictures embedded in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The code the calls run. best is the widest the processor offers (AVX2, then SSSE3, then
// plain); the others let tests hold each against plain, byte for byte. A path the processor
// lacks runs the next narrower one. Every path answers and refuses alike.
enum class eBase64Path : uint8_t { plain, ssse3, avx2, best };

// The text of size bytes: four characters for every three bytes begun, padded with "=",
// without line breaks.
std::string base64_encode(const void* data, int64_t size);
// The same text appended to out, with CR LF after every line_length characters and after
// the last line (mail bodies: 76); line_length 0 appends it without line breaks.
void base64_encode_append(const void* data, int64_t size, std::string& out, int32_t line_length = 0,
                          eBase64Path path = eBase64Path::best);

// The most bytes a text of that length decodes to: three for every four characters.
int64_t base64_decoded_max(int64_t length);

// Decodes the text into out, which has room for capacity bytes, and answers the byte count
// in size. Only complete groups of four characters of the alphabet are read, with one or
// two "=" at the very end; anything else (a line break, a stray character, a cut group,
// padding inside the text, more bytes than capacity) answers false with size 0; out may then
// hold some of the bytes, never more than capacity. An empty text decodes to no bytes.
bool base64_decode(std::string_view text, void* out, int64_t capacity, int64_t& size,
                   eBase64Path path = eBase64Path::best);
