// The setup program's package comes with a download: any bytes read as a package, and as a
// setup program's file with its trailer, must neither crash nor hang, and memory stays
// bounded by the input (a file inflates into at most what its stream can give). What the
// passes hand on keeps inside the destination, and a package the check passes is one the
// extraction walks the same way.
// Seeds reach: package_extract
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/zef_base_startup.h"
#include "setup/com_install_package.h"

namespace {

// Checks every record as it is handed on; keeps no bytes.
class cCheckingSink : public cPackageSink {
public:
  bool Extension(const rInstEntry& entry) override { return Safe(entry); }
  bool Folder(const rInstEntry& entry) override { return Safe(entry); }
  bool File(const rInstEntry& entry, std::string_view bytes) override {
    if (bytes.size() != entry.size) __builtin_trap();
    return Safe(entry);
  }

private:
  static bool Safe(const rInstEntry& entry) {
    if (!package_header_safe(entry) || entry.path.find('\\') != std::string::npos) __builtin_trap();
    return true;
  }
};

void walk(std::string_view package) {
  std::string application;
  const int64_t size = package_installed_size(&application, package);
  if (size < 0) __builtin_trap();
  cCheckingSink sink;
  const rPackageResult checked = package_check(&sink, package);
  const rPackageResult extracted = package_extract(sink, package);
  // The extraction meets the same headers and offsets the check passed.
  if (checked.fault == PACKAGE_OK &&
      (extracted.fault == PACKAGE_BAD_MAGIC || extracted.fault == PACKAGE_BAD_HEADER ||
       extracted.fault == PACKAGE_BAD_NEXT || extracted.fault == PACKAGE_SINK_FAILED))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  walk(bytes);
  if (int64_t(size) >= cnTrailerSize) {
    int64_t offset = 0, length = 0;
    if (package_trailer_read(bytes.substr(size - size_t(cnTrailerSize)), int64_t(size), offset, length)) {
      if (offset < 0 || length <= 0 || offset + length > int64_t(size) - cnTrailerSize) __builtin_trap();
      walk(bytes.substr(size_t(offset), size_t(length)));
    }
  }
  return 0;
}
