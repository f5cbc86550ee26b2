#include "framework/zef_base_startup.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_fullstring.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_colors.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/system/zef_platform_file_name.h"

std::string gDefaultLanguage;
std::string gDefaultCountry;
std::string gDefaultVariant;

namespace {
std::atomic<int> gStarted{0};
std::atomic<int> gStopped{0};
}  // namespace

void framework_startup() {
  if (gStarted.fetch_add(1) != 0) return;
  // The run-time's generator; the framework's own random_next keeps its fixed seed.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // The base unit's kinds take their ids in this order.
  cBase::TypeId();
  cArray::TypeId();
  cArrayIterator::TypeId();
  cExceptionString::TypeId();
  cException::TypeId();
  cExceptionLog::TypeId();
  cFlow::TypeId();
  cMemoryFlow::TypeId();
  // The encoding unit's.
  cEncoding::TypeId();
  fullstring_registry_create();
  // The file unit's kinds, then its lock: files are opened by name under it.
  cFileName::TypeId();
  cFileFlow::TypeId();
  file_unit_start();
  encodings_init();
  gDefaultLanguage = "en";
  gDefaultCountry = "US";
  gDefaultVariant.clear();
}

bool framework_started() { return gStarted.load() > 0 && gStopped.load() == 0; }

void framework_shutdown() {
  if (gStopped.fetch_add(1) != 0) return;
  encodings_done();
  color_names_release();
  file_unit_stop();
  fullstring_registry_free();
  resources_release();
  gDefaultLanguage.clear();
  gDefaultCountry.clear();
  gDefaultVariant.clear();
}
