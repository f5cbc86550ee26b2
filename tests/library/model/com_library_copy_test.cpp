// The library copy job: its progress, a source that already is its target, and a copy
// that fails at any byte, which keeps the item there was.
#include "library/model/com_library_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/zef_base_lists.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace {

// Runs the copy job on real files in temporary folders and judges it by its final state, its
// messages and what the target folder holds afterwards. run_copy makes the job from a target
// folder and a source list, hooks up the message callback before the start, and reads the error
// text and the state once Start(false) has returned. The cancel test builds its own job, since its
// callback has to reach the job to abort it.
uint8_t run_copy(const std::string& folder, const cCharStringsList& sources,
                 std::vector<std::string>* messages = nullptr, std::string* error = nullptr) {
  auto job = make_worker<cTLibCopy>(folder, &sources);
  if (messages)
    job->SetOnMessage([&](cBase*) {
      std::string text;
      job->GetMessage(text);
      messages->push_back(text + " " + std::to_string(job->GetProgress()));
    });
  job->Start(false);
  if (error) job->GetErrorText(errRunTime, *error);
  return job->State();
}

TEST(LibraryCopy, ReportsEachItem) {
  zef_test::TempDir from, to;
  cCharStringsList sources;
  for (const char* name : {"a.VectorCalloutTool", "b.VectorCalloutTool", "c.VectorCalloutTool"}) {
    zef_test::write_file(from / name, name);
    sources.Add(from / name);
  }
  std::vector<std::string> messages;
  ASSERT_EQ(run_copy(to.path().string(), sources, &messages), JOB_DONE);
  // Progress counts the items finished before the reported one, rounded to the nearest percent: 0
  // of 3 gives 0, 1 of 3 gives 33 and 2 of 3 gives 67.
  EXPECT_EQ(messages, (std::vector<std::string>{"Library Item: 1 of 3 0", "Library Item: 2 of 3 33",
                                                "Library Item: 3 of 3 67"}));
  EXPECT_EQ(zef_test::read_file(to / "b.VectorCalloutTool"), "b.VectorCalloutTool");
}

TEST(LibraryCopy, AnEmptyListEndsDoneWithoutAMessage) {
  zef_test::TempDir to;
  cCharStringsList sources;
  std::vector<std::string> messages;
  EXPECT_EQ(run_copy(to.path().string(), sources, &messages), JOB_DONE);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(zef_test::entries(to.path()).empty());
}

// The user's cancel between two items: the next item is not copied, the job fails and
// remembers that the user stopped it (its caller stays silent).
TEST(LibraryCopy, ACancelBetweenItemsStopsBeforeTheNextCopy) {
  zef_test::TempDir from, to;
  cCharStringsList sources;
  for (const char* name : {"a.VectorCalloutTool", "b.VectorCalloutTool", "c.VectorCalloutTool"}) {
    zef_test::write_file(from / name, name);
    sources.Add(from / name);
  }
  auto job = make_worker<cTLibCopy>(to.path().string(), &sources);
  int32_t reports = 0;
  // The user cancels while the first item is being copied.
  job->SetOnMessage([&](cBase*) {
    // True marks the abort as the user's own, which UserCancelled returns below. Counting goes on
    // after it, so a second report would show.
    if (++reports == 1) job->Abort(true);
  });
  job->Start(false);
  EXPECT_EQ(job->State(), JOB_FAILED);
  EXPECT_TRUE(job->UserCancelled());
  EXPECT_EQ(reports, 1) << "no report of the second item";
  // The item under way is still finished; the cancel takes effect before the second one.
  EXPECT_EQ(zef_test::entries(to.path()), std::vector<std::string>{"a.VectorCalloutTool"});
}

TEST(LibraryCopy, ASourceThatIsItsTargetIsSkipped) {
  zef_test::TempDir folder, elsewhere;
  zef_test::write_file(folder / "item.tool", "the item");
  std::filesystem::create_symlink(folder.path() / "item.tool", elsewhere.path() / "item.tool");
  cCharStringsList sources;
  sources.Add(folder / "item.tool");
  sources.Add(elsewhere / "item.tool");  // a link to the target itself
  ASSERT_EQ(run_copy(folder.path().string(), sources), JOB_DONE);
  // Opening a file for writing over itself would empty it before it is read, so the unchanged text
  // shows that neither source was copied that way, under its own path or the link's.
  EXPECT_EQ(zef_test::read_file(folder / "item.tool"), "the item");
}

TEST(LibraryCopy, AFailedCopyKeepsTheItem) {
  zef_test::TempDir from, to;
  const std::string content(300, 'n');
  zef_test::write_file(from / "item.tool", content);
  zef_test::write_file(to / "item.tool", "the old item");
  cCharStringsList sources;
  sources.Add(from / "item.tool");
  // The cuts run from 0 to 299, all short of the 300 bytes, so each run fails at another byte,
  // from the first to the last.
  for (int64_t cut = 0; cut < int64_t(content.size()); ++cut) {
    uint8_t state = 0;
    std::string error;
    {
      // The limit lasts for this block, so the checks and the final copy below run without it.
      zef_test::FileSizeLimit full(cut);
      state = run_copy(to.path().string(), sources, nullptr, &error);
    }
    ASSERT_EQ(state, JOB_FAILED) << cut;
    ASSERT_EQ(error, "Failed to copy \"" + (from / "item.tool") + "\" (not enough disc space ?)") << cut;
    ASSERT_EQ(zef_test::read_file(to / "item.tool"), "the old item") << cut;
    // A half-written copy left under another name would show here as a second entry.
    ASSERT_EQ(zef_test::entries(to.path()), std::vector<std::string>{"item.tool"}) << cut;
  }
  ASSERT_EQ(run_copy(to.path().string(), sources), JOB_DONE);
  EXPECT_EQ(zef_test::read_file(to / "item.tool"), content);
}

}  // namespace
