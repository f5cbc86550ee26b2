// The deletion job: marked items in order with their progress, the current item alone, a
// file that cannot go, and a cancel.
#include "tools/browser/com_thumb_remove.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "support/zef_test.h"
#include "tests/tools/browser/com_test_thumbs.h"

namespace {

// What one job run leaves behind: text and percentage are appended together on each message, so
// index i of both vectors describes the same step.
struct rRun {
  std::vector<std::string> messages;
  std::vector<int32_t> percents;
  uint8_t state = 0;
  std::string error;
};

// Folder with files a..e.tool listed by a browser; marks as "x" per item.
class ThumbRemove : public testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d", "e"}) com_test::write_file(dir / (std::string(name) + ".tool"), "x");
    browser.AddView(dir / "*.tool", "", THUMB_KIND_FILE);
    browser.SetSize(300, 200);
    browser.Reload();
  }
  // Marks go by position: character i sets item i + 1, as the list counts from 1. Items past the
  // end of the string keep their state.
  void mark(const std::string& marks) {
    for (size_t i = 0; i < marks.size(); ++i) browser.Items().Item(int32_t(i + 1))->selected = marks[i] == 'x';
  }
  rRun run(const std::shared_ptr<cVLibRemove>& job) {
    rRun r;
    // The percentage is read inside the handler because it belongs to the moment of the message;
    // after the run only the final value could be read.
    job->SetOnMessage([&](cBase*) {
      std::string text;
      job->GetMessage(text);
      r.messages.push_back(text);
      r.percents.push_back(job->GetProgress());
    });
    job->Start(false);
    // Read directly after Start returns, so these tests rely on the job having ended by then.
    r.state = job->State();
    job->GetErrorText(errRunTime, r.error);
    return r;
  }
  // Tells the outcome from the disk, not from the browser's list: the letters of the files still
  // there, in the fixed order a to e.
  std::string left() const {
    std::string s;
    for (const char* name : {"a", "b", "c", "d", "e"})
      if (std::filesystem::exists(dir / (std::string(name) + ".tool"))) s += name;
    return s;
  }

  zef_test::TempDir dir;
  cThumbBrowser browser;
};

TEST_F(ThumbRemove, MarkedItemsInOrderWithProgress) {
  // Marks b, d and e while a is current. Since a survives below, the current item is ignored once
  // there are marks.
  mark(".x.xx");
  browser.SetCurrent(browser.Items().Item(1));
  auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
  ASSERT_EQ(job->State(), JOB_READY);
  EXPECT_TRUE(job->HasProgress());
  const rRun r = run(job);
  EXPECT_EQ(r.state, JOB_DONE);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Library Item: 1 of 3", "Library Item: 2 of 3", "Library Item: 3 of 3"}));
  // An item is reported before it counts as done: 0/3, 1/3 and 2/3 give 0, 33 and 67 after
  // rounding, so 100 is not among them.
  EXPECT_EQ(r.percents, (std::vector<int32_t>{0, 33, 67}));
  EXPECT_EQ(left(), "ac");
}

TEST_F(ThumbRemove, WithoutMarksTheCurrentItemAlone) {
  browser.SetCurrent(browser.Items().Item(3));
  auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
  const rRun r = run(job);
  EXPECT_EQ(r.state, JOB_DONE);
  EXPECT_EQ(left(), "abde");
  // Neither marks nor a current item: nothing to do.
  auto none = make_worker<cVLibRemove>(nullptr, cThumbList());
  EXPECT_EQ(run(none).state, JOB_DONE);
}

TEST_F(ThumbRemove, ThousandsAreGrouped) {
  cThumbList many;
  for (int32_t i = 0; i < 1200; ++i) many.Append(nullptr, dir / ("m" + std::to_string(i) + ".tool"))->selected = true;
  for (int32_t i = 0; i < 1200; ++i) com_test::write_file(dir / ("m" + std::to_string(i) + ".tool"), "x");
  auto job = make_worker<cVLibRemove>(nullptr, many);
  const rRun r = run(job);
  EXPECT_EQ(r.state, JOB_DONE);
  EXPECT_EQ(r.messages.back(), "Library Item: 1,200 of 1,200");
  // The last message comes with 1,199 of 1,200 done, 99.9 percent, which rounds to 100.
  EXPECT_EQ(r.percents.back(), 100);
}

TEST_F(ThumbRemove, AFileThatCannotGoFailsWithItsName) {
  mark("xx..x");
  std::filesystem::remove(dir / "b.tool");  // gone before the job comes to it
  auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
  const rRun r = run(job);
  EXPECT_EQ(r.state, JOB_FAILED);
  EXPECT_EQ(r.error, "Failed to remove \"b.tool\"");
  // A cancel ends with this same code, so only the error text tells the two apart.
  EXPECT_EQ(job->LastErrorCode(), errRunTime);
  EXPECT_EQ(left(), "cde");  // a went, e was never reached
}

TEST_F(ThumbRemove, CancelFailsTheNextStepWithoutText) {
  mark("xxx..");
  auto job = make_worker<cVLibRemove>(browser.Current(), browser.Items());
  // The progress box's Cancel while the first file is being reported.
  job->SetOnMessage([&](cBase*) { job->Abort(true); });
  job->Start(false);
  EXPECT_EQ(job->State(), JOB_FAILED);
  EXPECT_EQ(job->LastErrorCode(), errRunTime);
  // Filled beforehand so that the empty result proves GetErrorText overwrote it.
  std::string text = "unset";
  job->GetErrorText(errRunTime, text);
  EXPECT_EQ(text, "");
  // The abort arrives during the report on a, yet a is still removed; the job stops before b.
  EXPECT_EQ(left(), "bcde");
}

}  // namespace
