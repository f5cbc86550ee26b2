// Root object of every framework object, and the type ids by which code that holds a
// reference can ask what kind of framework object it is.
#pragma once

#include <cstdint>
#include <string>

// Hands out the next type id (1, 2, 3, ...) into the caller's variable. Thread-safe, so
// kinds may take their ids on first use from any thread.
void type_id_new(int32_t& id);

// The framework signature text.
void framework_signature(std::string& text);
const std::string& framework_signature();

// Declares a class's own kind: its type id, taken on first use, and the Identify override
// that answers that id and, through the parent, every ancestor's.
#define ZEF_KIND(Class, Parent)                                                   \
public:                                                                           \
  static int32_t TypeId() {                                                       \
    static const int32_t id = [] { int32_t v = 0; type_id_new(v); return v; }(); \
    return id;                                                                    \
  }                                                                               \
  bool Identify(int32_t type_id) const override {                                 \
    return type_id == Class::TypeId() || Parent::Identify(type_id);               \
  }                                                                               \
                                                                                  \
private:

class cBase {
public:
  cBase() = default;
  virtual ~cBase() = default;
  cBase(const cBase&) = default;
  cBase& operator=(const cBase&) = default;

  static int32_t TypeId() {
    static const int32_t id = [] { int32_t v = 0; type_id_new(v); return v; }();
    return id;
  }
  // True for the type id of this object's class and of every ancestor that has one.
  virtual bool Identify(int32_t type_id) const { return type_id == TypeId(); }
  void Signature(std::string& text) const;
};

// True when the object is a framework object of the given kind (null answers false).
bool is_framework_object(const cBase* object, int32_t type_id);
