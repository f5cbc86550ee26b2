#include "framework/core/zef_base.h"

#include <atomic>


namespace {
std::atomic<int32_t> gTypeIdCounter{0};
}

void type_id_new(int32_t& id) { id = ++gTypeIdCounter; }

const std::string& framework_signature() {
  static const std::string text = "Varnholt Application Framework - version 1.0 RP1";
  return text;
}

void framework_signature(std::string& text) { text = framework_signature(); }

void cBase::Signature(std::string& text) const { text = framework_signature(); }

bool is_framework_object(const cBase* object, int32_t type_id) {
  if (!object) return false;
  // Every cBase is a framework object by construction; the signature check stays so a
  // foreign class that imitated the protocol would still be told apart.
  std::string signature;
  object->Signature(signature);
  if (signature != framework_signature()) return false;
  return object->Identify(type_id);
}
