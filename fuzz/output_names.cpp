// Output names come from settings a file may hold and from another program's window title:
// whatever they are, building the "Save As Image" and "Send To" names must not crash, and
// a name stays in its folder (a title gives no "/" and no dot), has a name before its
// extension, carries the extension of what is written, and is bounded in length (the
// counter padded to cnCounterDigitsMax digits at most).
// Seeds reach: build_output_name build_send_names
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_output_names.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_bytes.h"

namespace {

constexpr std::string_view cnDocuments = "/d";
constexpr std::string_view cnCaptured = "/d/Captured/";
constexpr size_t cnFixedPart = 64;  // separators, "screenshot", "_yyyy-mm-dd", extension

// Up to the next 0 byte.
std::string text(zef_fuzz::rByteReader& in) {
  std::string out;
  while (in.More()) {
    const char c = char(in.Byte());
    if (c == 0) break;
    out += c;
  }
  return out;
}

std::string last_component(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The checks every built name passes; the folders it may lie in are given for AUTO.
void check(const std::string& name, const std::string& incremental, const rCaptureCommons& c, size_t input,
           std::string_view auto_folder) {
  const uint8_t kind = c.of_fnkind;
  const std::string extension = written_format_extension(c.of_format);
  // A suffix of the user's ending in "/" (date off) names a folder: its own choice.
  const bool suffix_folder = c.inc_sfuse && !c.inc_dtuse && c.inc_sufix.find('/') != std::string::npos;
  for (const std::string* built : {&name, &incremental}) {
    if (built->size() > input + cnFixedPart + cnCounterDigitsMax + std::string(cnCaptured).size()) std::abort();
    if (built->empty() || (suffix_folder && (built == &incremental || kind == FILE_NAME_INCR))) continue;
    const std::string last = last_component(*built);
    if (last.size() <= extension.size() || last.compare(last.size() - extension.size(), extension.size(), extension))
      std::abort();
  }
  if (kind > FILE_NAME_AUTO) {
    if (!name.empty()) std::abort();
    return;
  }
  if (name.empty()) std::abort();
  if (kind != FILE_NAME_AUTO) return;
  const std::string last = last_component(name);
  const std::string folder = name.substr(0, name.size() - last.size());
  if (folder != auto_folder && folder != cnCaptured) std::abort();
  const std::string stem = last.substr(0, last.size() - extension.size());
  if (stem.find('.') != std::string::npos || stem.size() > cnTitleNameBytesMax) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  zef_fuzz::rByteReader in(data, size);
  static const auto commons = rCaptureCommons::Create();
  rCaptureCommons& c = *commons;
  const uint8_t kind = in.Byte() % 4;
  const uint8_t format = in.Byte() % 8;
  const uint8_t flags = in.Byte();
  rDate today;
  today.day = in.Byte();
  today.month = in.Byte();
  today.year = uint16_t(in.U32());
  c.of_fnkind = kind;
  c.of_format = format;
  c.inc_dguse = flags & 1;
  c.inc_dtuse = flags & 2;
  c.inc_sfuse = flags & 4;
  c.inc_count = int32_t(in.U32());
  c.inc_digts = int32_t(in.U32());
  c.doc_title = text(in);
  c.inc_bsfnm = text(in);
  c.inc_sufix = text(in);
  c.of_direfn = text(in);
  c.inc_dpath = text(in);
  c.path_auto = text(in);

  const rOutputNames save = build_save_image_names(c, today, cnDocuments);
  check(save.name, save.incremental, c, size, path_add_slash(c.path_auto));

  rDestFN sendto;
  sendto.of_fnkind = kind;
  sendto.of_format = format;
  sendto.inc_dguse = c.inc_dguse;
  sendto.inc_dtuse = c.inc_dtuse;
  sendto.inc_sfuse = c.inc_sfuse;
  sendto.inc_count = c.inc_count;
  sendto.inc_digts = c.inc_digts;
  sendto.inc_bsfnm = c.inc_bsfnm;
  sendto.inc_sufix = c.inc_sufix;
  sendto.of_direfn = c.of_direfn;
  sendto.inc_dpath = c.inc_dpath;
  sendto.of_pathau = c.path_auto;
  const rOutputNames send = build_send_names(sendto, c.doc_title, today);
  check(send.name, send.incremental, c, size, "");
  // Sending names no folder of its own: an AUTO name is the title's alone.
  if (kind == FILE_NAME_AUTO && send.name.find('/') != std::string::npos) std::abort();
  return 0;
}
