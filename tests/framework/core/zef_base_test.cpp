/*
 * Checks how framework objects identify themselves: the signature text, the type ids and the
 * answers about ancestry. Ids come from the static TypeId of a class, while questions about an
 * object go through a cBase pointer, so that the object's own class has to answer. cTestKind adds
 * a level below cFlow to show that the chain of ancestors continues into classes declared
 * elsewhere.
 */
#include "framework/core/zef_base.h"

#include <gtest/gtest.h>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"

namespace {

// A kind of our own two levels below cException, as later units declare theirs.
class cTestKind : public cFlow {
  // Takes the class and its direct base. The tests below expect from it an id of its own and an
  // Identify that still answers for cFlow and cException.
  ZEF_KIND(cTestKind, cFlow)
};

TEST(Base, SignatureIsTheFrameworkText) {
  std::string text;
  framework_signature(text);
  EXPECT_EQ(text, "Varnholt Application Framework - version 1.0 RP1");
  cBase object;
  std::string own;
  object.Signature(own);
  EXPECT_EQ(own, text);
}

TEST(Base, TypeIdsAreDistinctAndPositive) {
  const int32_t ids[] = {cBase::TypeId(),         cArray::TypeId(),     cExceptionString::TypeId(),
                         cException::TypeId(),    cExceptionLog::TypeId(), cFlow::TypeId(),
                         cTestKind::TypeId()};
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_GT(ids[i], 0);
    // Comparing with the earlier ids only covers each pair once, 21 pairs for the 7 ids.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
  int32_t next = 0;
  type_id_new(next);
  // The id of cTestKind was already asked for in the array above, so it exists before type_id_new
  // runs, even if ids are handed out on first use.
  EXPECT_GT(next, cTestKind::TypeId());
}

TEST(Base, IdentifyAnswersOwnKindAndAncestorsOnly) {
  cBase base;
  cArray array(8, 6, ARRAY_PLAIN);
  cExceptionLog log;
  cFlow flow;
  cTestKind kind;
  cExceptionString text(0, base_error_string);
  struct Row {
    const char* name;
    const cBase* object;
    int32_t kind;
    bool expected;
  } rows[] = {
      {"base is base", &base, cBase::TypeId(), true},
      {"base is not array", &base, cArray::TypeId(), false},
      {"array is array", &array, cArray::TypeId(), true},
      {"array is base", &array, cBase::TypeId(), true},
      {"array is not exception", &array, cException::TypeId(), false},
      {"log is log", &log, cExceptionLog::TypeId(), true},
      {"log is array", &log, cArray::TypeId(), true},
      {"log is not exception", &log, cException::TypeId(), false},
      {"flow is flow", &flow, cFlow::TypeId(), true},
      {"flow is exception", &flow, cException::TypeId(), true},
      {"flow is base", &flow, cBase::TypeId(), true},
      {"flow is not array", &flow, cArray::TypeId(), false},
      {"flow is not its descendant", &flow, cTestKind::TypeId(), false},
      {"descendant is flow", &kind, cFlow::TypeId(), true},
      {"descendant is exception", &kind, cException::TypeId(), true},
      {"descendant is itself", &kind, cTestKind::TypeId(), true},
      {"descendant is not log", &kind, cExceptionLog::TypeId(), false},
      {"string is string", &text, cExceptionString::TypeId(), true},
      {"string is not exception", &text, cException::TypeId(), false},
      {"unknown id", &kind, 0, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.object->Identify(row.kind), row.expected) << row.name;
    // The free function has to agree with the method, and below it also takes a null object, on
    // which Identify could not be called.
    EXPECT_EQ(is_framework_object(row.object, row.kind), row.expected) << row.name;
  }
  EXPECT_FALSE(is_framework_object(nullptr, cBase::TypeId()));
}

}  // namespace
