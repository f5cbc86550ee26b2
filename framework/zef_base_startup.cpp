#include "framework/zef_base_startup.h"

#include <atomic>

#include "framework/zef_base_array.h"
#include "framework/zef_base_error.h"
#include "framework/zef_base_flow.h"
#include "framework/zef_base_fullstring.h"
#include "framework/zef_base_lists.h"
#include "framework/zef_colors.h"

namespace {
std::atomic<int> gStarted{0};
std::atomic<int> gStopped{0};
}  // namespace

void framework_startup() {
  if (gStarted.fetch_add(1) != 0) return;
  // The base unit's kinds take their ids in this order.
  cBase::TypeId();
  cArray::TypeId();
  cArrayIterator::TypeId();
  cExceptionString::TypeId();
  cException::TypeId();
  cExceptionLog::TypeId();
  cFlow::TypeId();
  cMemoryFlow::TypeId();
  fullstring_registry_create();
}

void framework_shutdown() {
  if (gStopped.fetch_add(1) != 0) return;
  color_names_release();
  fullstring_registry_free();
  resources_release();
}
