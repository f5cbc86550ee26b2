#include "framework/zef_base_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_fullstring.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_colors.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_registry.h"
#include "support/zef_test_encoding.h"

namespace {

// The test environment has already started the framework once.
TEST(Startup, SecondStartChangesNothing) {
  // The type ids the start-up hands out.
  auto type_ids = [] {
    return std::vector<int32_t>{cBase::TypeId(), cArray::TypeId(), cArrayIterator::TypeId(),
                                cExceptionString::TypeId(), cException::TypeId(), cExceptionLog::TypeId(),
                                cFlow::TypeId(), cMemoryFlow::TypeId()};
  };
  const std::vector<int32_t> ids = type_ids();
  tFullChar* text = fullstring_create(4);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(fullstring_setlength(text, 3, 32));
  // What the program set up after the first start stays as it is.
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  const int64_t western = encoding_find("~{cp<#Windows1252>}", false);
  ASSERT_TRUE(encoding_set_default(uint32_t(western)));
  EXPECT_EQ(gDefaultLanguage, "en");
  EXPECT_EQ(gDefaultCountry, "US");
  EXPECT_EQ(gDefaultVariant, "");
  gDefaultLanguage = "de";

  framework_startup();

  EXPECT_EQ(type_ids(), ids);
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "one id for each kind";
  // Same registry: the string made before is still entered.
  EXPECT_EQ(fullstring_length(text), 3);
  EXPECT_TRUE(fullstring_free(text));
  EXPECT_EQ(encoding_find("~{cp<#Windows1252>}", false), western);
  EXPECT_EQ(encoding_get_default(), uint32_t(western));
  EXPECT_EQ(gDefaultLanguage, "de");
  gDefaultLanguage = "en";
}

TEST(Startup, ResourceLookupMakesNoRegistry) {
  if (resource_registry()) GTEST_SKIP() << "another test of this shard registered a resource";
  EXPECT_EQ(resource_find("..\\dlg_error.png"), nullptr);
  EXPECT_EQ(resource_registry(), nullptr);
}

// Shut-down runs in a child process so the rest of the suite keeps its framework.
TEST(StartupDeathTest, ShutdownFreesTheRegistriesOnce) {
  EXPECT_EXIT(
      {
        static const char data[] = "x";
        resource_add("..\\logo.png", data, 1);
        rColorFind find;
        const bool had_colors = color_find_by_name(&find, "AliceBlue", "svg");
        const bool was_started = framework_started();
        framework_shutdown();
        framework_shutdown();  // a second call changes nothing
        const bool ok = had_colors && was_started && !framework_started() && resource_registry() == nullptr &&
                        fullstring_create(1) == nullptr && gDefaultLanguage.empty() && gDefaultCountry.empty();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
