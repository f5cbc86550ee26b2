#include "framework/zef_base_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/zef_base_array.h"
#include "framework/zef_base_flow.h"
#include "framework/zef_base_fullstring.h"
#include "framework/zef_base_lists.h"
#include "framework/zef_colors.h"
#include "framework/zef_encoding_registry.h"

namespace {

// The test environment has already started the framework once.
TEST(Startup, SecondStartChangesNothing) {
  const int32_t ids[] = {cBase::TypeId(), cArray::TypeId(), cFlow::TypeId(), cMemoryFlow::TypeId()};
  tFullChar* text = fullstring_create(4);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(fullstring_setlength(text, 3, 32));

  framework_startup();

  const int32_t again[] = {cBase::TypeId(), cArray::TypeId(), cFlow::TypeId(), cMemoryFlow::TypeId()};
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(ids[i], again[i]);
  // Same registry: the string made before is still entered.
  EXPECT_EQ(fullstring_length(text), 3);
  EXPECT_TRUE(fullstring_free(text));
  EXPECT_EQ(gDefaultLanguage, "en");
  EXPECT_EQ(gDefaultCountry, "US");
  EXPECT_EQ(gDefaultVariant, "");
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
        framework_shutdown();
        framework_shutdown();  // a second call changes nothing
        const bool ok = had_colors && resource_registry() == nullptr && fullstring_create(1) == nullptr &&
                        gDefaultLanguage.empty() && gDefaultCountry.empty();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
