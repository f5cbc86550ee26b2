// The program-wide composition: made once at start, its profiles in the user's data
// folder, and a document job run threaded on the globals, as the composer runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "composer/model/com_composition_profiles.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_image.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a freshly started program-wide composition, with the home and XDG folders
// pointed into a temporary folder so that whatever is saved lands there. SetUp settles the install
// path and creates the data folder first, then starts the capture commons and last the composer
// model; TearDown ends the two in reverse order and clears the install path. The tests then work
// on the globals themselves: the profile list goes to the data folder and back, and a save job
// runs on its own thread against gCapture.
class ComposerModel : public ::testing::Test {
protected:
  void SetUp() override {
    env.Set("HOME", dir / "home");
    env.Set("XDG_DATA_HOME", dir / "share");
    env.Set("XDG_STATE_HOME", dir / "state");
    env.Set("XDG_CONFIG_HOME", dir / "config");
    fs::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/prog");
    fs::create_directories(data_folder());
    capture_commons_unit_start();
    composer_model_start();
  }
  void TearDown() override {
    composer_model_end();
    capture_commons_unit_end();
    installs_settle("");
  }
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};

TEST_F(ComposerModel, StartsOnceAndKeepsItsProfilesInTheDataFolder) {
  cCapture* capture = gCapture;
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(composition_profiles, nullptr);
  // A second start must leave the running composition alone, so the pointer taken before it still
  // equals gCapture.
  composer_model_start();
  EXPECT_EQ(gCapture, capture);
  EXPECT_FALSE(gCaptureModified.load());
  EXPECT_TRUE(gCaptureFileName.empty());

  EXPECT_FALSE(load_composition_profiles());  // no file yet: the two built-in profiles
  ASSERT_EQ(composition_profiles->Count(), 2);
  ASSERT_TRUE(save_composition_profiles());
  EXPECT_TRUE(fs::is_regular_file(data_folder() + "composition.profiles"));
  EXPECT_TRUE(load_composition_profiles());
  EXPECT_EQ(composition_profiles->Count(), 2);
  // RecordAt counts from 1, so 2 is the last of the two records.
  EXPECT_EQ(composition_profiles->RecordAt(2)->name, "<Last>");
}

TEST_F(ComposerModel, AThreadedSaveWorksOnTheGlobals) {
  const std::string name = dir / "threaded.screenshot";
  {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* entry = gCapture->AppendEntry();
    entry->kind = CAP_IMAGE;
    entry->img_source = zef_test::bitmap_of(
        4, 3, bmf_32BGRA, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 50 + y); });
  }
  // Without a place argument the job works on the global composition.
  auto job = make_worker<cSaveComposition>(name, nullptr);
  {
    // The composer holds the lock while the job runs on its thread.
    std::lock_guard hold(gCaptureLock);
    // The loop polls with gCaptureLock held: a job that waited for this lock would never leave
    // JOB_RUNNING and the test would hang.
    ASSERT_TRUE(job->Start(true));
    while (job->State() == JOB_RUNNING) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::string error;
  job->GetErrorText(errRunTime, error);
  ASSERT_EQ(job->State(), JOB_DONE) << error;
  EXPECT_EQ(gCapture->FirstEntry()->cref, 1);
  EXPECT_TRUE(fs::is_regular_file(name));
}

}  // namespace
