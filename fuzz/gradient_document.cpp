// Gradient documents come from shared libraries and downloads as arbitrary bytes. Reading
// one never crashes or hangs, and a document above the size bound is refused before it is
// parsed. Whatever was read writes a document that reads back; written with its values
// rounded so, a record reads back into one that equals it and writes the same block again.
// Seeds reach: gradient_document_text
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_gradient.h"
#include "framework/zef_base_startup.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// The document from its section on: the header's save time may differ between two writes.
std::string document_body(const rGradient& g) {
  const std::string text = gradient_document_text(g);
  const size_t section = text.find("~\\quellon@gradient\\");
  if (section == std::string::npos) fault();
  return text.substr(section);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    framework_startup();
    return true;
  }();
  (void)started;
  if (size > size_t(cnGradientDocumentMaxBytes) + 16) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = rGradient::Create();
  const bool parsed = gradient_document_read_bytes(bytes, read.get());
  if (size > size_t(cnGradientDocumentMaxBytes) && parsed) fault();
  if (!parsed) return 0;
  if (read->stops && read->stops->Count() > cnGradientMaxStops) fault();

  auto rounded = rGradient::Create();
  if (!gradient_document_read_bytes(gradient_document_text(*read), rounded.get())) fault();
  const std::string body = document_body(*rounded);
  auto again = rGradient::Create();
  if (!gradient_document_read_bytes(gradient_document_text(*rounded), again.get())) fault();
  if (!again->Equals(rounded.get())) fault();
  if (document_body(*again) != body) fault();
  return 0;
}
