// The open document shared with the render passes: a pass's copy outlives a swap, the old
// root is freed on the calling (UI) thread once no pass holds it, never before, and a
// swap never waits for a pass. The sanitizer build finds a root drawn after it was freed.
#include "designer/model/com_document_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"

namespace {

std::shared_ptr<rSkinSingleRoot> new_root(double width) {
  std::shared_ptr<rSkinSingleRoot> root = tool_root_create(TOOL_TEXT, 0);
  root->width = width;
  return root;
}

// A render pass on its own thread: takes its copy, reports it, waits to be let go, reads
// the root under its lock and drops the copy.
class cTestPass {
public:
  explicit cTestPass(cDocumentSlot& slot)
      : mThread([this, &slot] {
          std::shared_ptr<rSkinSingleRoot> root = slot.Current();
          {
            std::unique_lock hold(mLock);
            mTaken = true;
            mChanged.notify_all();
            mChanged.wait(hold, [this] { return mGo; });
          }
          if (root) {
            root->Lock();
            mWidth = root->Width();
            root->Unlock();
          }
          root.reset();
          std::lock_guard hold(mLock);
          mDone = true;
          mChanged.notify_all();
        }) {
    std::unique_lock hold(mLock);
    mChanged.wait(hold, [this] { return mTaken; });
  }
  ~cTestPass() {
    Finish();
    mThread.join();
  }
  // Lets the pass draw and waits until it has dropped its copy.
  void Finish() {
    std::unique_lock hold(mLock);
    mGo = true;
    mChanged.notify_all();
    mChanged.wait(hold, [this] { return mDone; });
  }
  double Width() const { return mWidth; }

private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mTaken = false, mGo = false, mDone = false;
  std::atomic<double> mWidth{0};
  std::thread mThread;
};

TEST(DocumentSlot, ARootReplacedWhileAPassHoldsItIsFreedAfterThePass) {
  cDocumentSlot slot;
  EXPECT_EQ(slot.Current(), nullptr) << "no document at first";
  slot.Replace(new_root(120));
  std::weak_ptr<rSkinSingleRoot> first = slot.Current();

  cTestPass pass(slot);
  // The swap returns while the pass still holds the old root: it never waits for a pass.
  slot.Replace(new_root(240));
  EXPECT_EQ(slot.Current()->Width(), 240);
  EXPECT_FALSE(first.expired()) << "freed under the pass";
  EXPECT_EQ(slot.RetiredCount(), 1);
  EXPECT_EQ(slot.FreeRetired(), 1) << "still held";
  EXPECT_FALSE(first.expired());

  pass.Finish();
  EXPECT_EQ(pass.Width(), 120) << "the pass drew the root it took";
  EXPECT_FALSE(first.expired()) << "the pass's thread never frees it";
  EXPECT_EQ(slot.FreeRetired(), 0);
  EXPECT_TRUE(first.expired()) << "freed on the UI thread once no pass holds it";
}

TEST(DocumentSlot, ARootNobodyHoldsIsFreedAtOnceAndCloseEmptiesTheSlot) {
  cDocumentSlot slot;
  slot.Replace(new_root(1));
  std::weak_ptr<rSkinSingleRoot> first = slot.Current();
  slot.Replace(new_root(2));
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(slot.RetiredCount(), 0);

  std::weak_ptr<rSkinSingleRoot> second = slot.Current();
  {
    cTestPass pass(slot);
    slot.Replace(nullptr);  // Close
    EXPECT_EQ(slot.Current(), nullptr);
    EXPECT_FALSE(second.expired());
  }
  // A later swap frees what the passes have let go of.
  slot.Replace(nullptr);
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(slot.RetiredCount(), 0);
}

// Passes taking copies while the UI thread swaps: every pass draws a whole root.
TEST(DocumentSlot, PassesAndSwapsMeetNoFreedRoot) {
  cDocumentSlot slot;
  slot.Replace(new_root(1));
  std::atomic<bool> stop{false};
  std::atomic<int32_t> drawn{0};
  std::thread renderer([&] {
    while (!stop) {
      std::shared_ptr<rSkinSingleRoot> root = slot.Current();
      if (!root) continue;
      root->Lock();
      if (root->Width() >= 1) ++drawn;
      root->Unlock();
    }
  });
  // Swaps go on until the renderer has drawn a good many times (or a few seconds passed).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int32_t i = 2; (i < 300 || drawn < 200) && std::chrono::steady_clock::now() < end; ++i) {
    slot.Replace(new_root(i));
    slot.FreeRetired();
  }
  stop = true;
  renderer.join();
  EXPECT_GT(drawn.load(), 0);
  EXPECT_EQ(slot.FreeRetired(), 0);
}

TEST(DocumentSlot, TheCopyBufferStartsEmptyAndGoesAtTheEnd) {
  EXPECT_EQ(gElementCopyBuffer, nullptr);
  gElementCopyBuffer = std::make_unique<cDrawEntries>(nullptr, 0, 0);
  document_unit_end();
  EXPECT_EQ(gElementCopyBuffer, nullptr);
}

}  // namespace
