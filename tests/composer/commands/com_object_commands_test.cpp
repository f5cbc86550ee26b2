// The object commands: z-order by position with the selection following the object, the
// switches and resets, "Remove" of locked entries, and the scale an annotation keeps.
#include "composer/commands/com_object_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "composer/model/com_capture.h"

namespace {

// A list of entries told apart by their text "a", "b", ...
struct rOrderList {
  cCapture list;
  // The letters run on from 'a', so a count above 26 would leave the alphabet.
  explicit rOrderList(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      rCapEntry* e = list.AppendEntry();
      e->kind = CAP_SHAPE;
      e->text = std::string(1, char('a' + i));
    }
  }
  // Reads from the back of the scene to the front, so the last letter is the topmost object:
  // bringing 'a' to the front of "abc" gives "bca".
  std::string Order() const {
    std::string s;
    for (rCapEntry* e = list.FirstEntry(); e; e = list.NextEntry(e)) s += e->text;
    return s;
  }
};

TEST(ObjectCommands, ZOrderMovesTheObjectAndAnswersItsSlot) {
  using tCommand = rCapEntry* (*)(cCapture&, rCapEntry*);
  struct rCase {
    const char* name;
    tCommand command;
    int32_t position;  // 1-based, of three
    const char* order;
  };
  const rCase cases[] = {
      {"front of first", object_bring_to_front, 1, "bca"},
      {"front of middle", object_bring_to_front, 2, "acb"},
      {"front of last", object_bring_to_front, 3, "abc"},
      {"back of last", object_send_to_back, 3, "cab"},
      {"back of middle", object_send_to_back, 2, "bac"},
      {"back of first", object_send_to_back, 1, "abc"},
      {"up of first", object_move_up, 1, "bac"},
      {"up of last, no neighbour", object_move_up, 3, "abc"},
      {"down of last", object_move_down, 3, "acb"},
      {"down of first, no neighbour", object_move_down, 1, "abc"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rOrderList l(3);
    rCapEntry* target = l.list.EntryAt(c.position);
    // Copied before the command runs, since afterwards target may no longer hold the object it
    // pointed to.
    const std::string text = target->text;
    rCapEntry* now = c.command(l.list, target);
    EXPECT_EQ(l.Order(), c.order);
    // Has to be fatal, as the next check dereferences the answer. A move that finds no neighbour
    // must also answer the object's slot, not null.
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text, text);  // the selection follows the object
    EXPECT_EQ(l.list.Count(), 3);
  }
}

TEST(ObjectCommands, ZOrderOfAnEntryOutsideTheListChangesNothing) {
  rOrderList l(2);
  rCapEntry stranger;
  EXPECT_EQ(object_bring_to_front(l.list, &stranger), nullptr);
  EXPECT_EQ(object_move_down(l.list, nullptr), nullptr);
  EXPECT_EQ(l.Order(), "ab");
}

// A unique pointer owns the annotation record, so the command has to hand it over with the object;
// a record lost on the way or left in the old slot fails one of the last checks.
TEST(ObjectCommands, ZOrderKeepsWhatTheObjectOwns) {
  rOrderList l(2);
  rCapEntry* first = l.list.FirstEntry();
  first->tool_annot = std::make_unique<rTAnnotAttr>();
  first->tool_annot->cll_toshx = 7;
  rCapEntry* now = object_bring_to_front(l.list, first);
  ASSERT_TRUE(now->tool_annot);
  EXPECT_EQ(now->tool_annot->cll_toshx, 7);
  EXPECT_FALSE(l.list.FirstEntry()->tool_annot);
}

TEST(ObjectCommands, ResetsAndTheIndividualRotationFlag) {
  struct rCase {
    const char* name;
    double scene_angle;
    double rang, dcrr;
    // The flag stays on while the angle differs from the scene's or a size correction remains: 10
    // against 0 sets it, 10 against 10 with no correction clears it.
    bool edit_after_reset_perspective;
  };
  const rCase cases[] = {
      {"scene angle, no correction", 10, 10, 0, false},
      {"own angle", 0, 10, 0, true},
      {"size correction", 0, 0, 3, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    e.kind = CAP_IMAGE;
    e.rang = c.rang;
    e.dcrr_dx = c.dcrr;
    e.pset = e.puse = true;
    e.p2x = 4;
    e.p4y = -1;
    object_reset_perspective(e, c.scene_angle);
    EXPECT_TRUE(e.pset);  // the handles stay available
    EXPECT_FALSE(e.puse);
    EXPECT_EQ(e.p2x, 0);
    EXPECT_EQ(e.p4y, 0);
    EXPECT_EQ(e.edit, c.edit_after_reset_perspective);

    // Runs on the entry as the perspective reset left it and removes both remaining reasons for
    // the flag, the angle and the size correction.
    object_reset_transformations(e, c.scene_angle);
    EXPECT_EQ(e.rang, c.scene_angle);
    EXPECT_EQ(e.dcrr_dx, 0);
    EXPECT_FALSE(e.edit);
  }
}

TEST(ObjectCommands, ReflectionSwitchesOnImagesOnly) {
  struct rCase {
    uint8_t kind;
    bool iref, iuse;
    bool done;
    bool iref_after, iuse_after;
  };
  const rCase cases[] = {
      {CAP_IMAGE, true, true, true, false, false},   // off takes the individual one along
      {CAP_IMAGE, false, true, true, true, true},    // on leaves it as it was
      {CAP_IMAGE, false, false, true, true, false},
      {CAP_SHAPE, true, true, false, true, true},
  };
  for (const rCase& c : cases) {
    rCapEntry e;
    e.kind = c.kind;
    e.iref = c.iref;
    e.iuse = c.iuse;
    EXPECT_EQ(object_toggle_own_reflection(e), c.done);
    EXPECT_EQ(e.iref, c.iref_after);
    EXPECT_EQ(e.iuse, c.iuse_after);
    EXPECT_EQ(object_toggle_reflection(e), c.done);
    // refl starts out false, so after a single switch it is true exactly when the command accepted
    // the kind.
    EXPECT_EQ(e.refl, c.done);
  }
}

TEST(ObjectCommands, RemoveRefusesLockedEntries) {
  rOrderList l(3);
  l.list.EntryAt(2)->locked = true;
  EXPECT_FALSE(object_remove(l.list, l.list.EntryAt(2)));
  EXPECT_EQ(l.Order(), "abc");
  rCapEntry stranger;
  EXPECT_FALSE(object_remove(l.list, &stranger));
  EXPECT_TRUE(object_remove(l.list, l.list.EntryAt(3)));
  EXPECT_EQ(l.Order(), "ab");
}

// The lock and perspective switches wait for a render pass that holds the lock.
TEST(ObjectCommands, LockAndPerspectiveSwitchesWriteUnderTheLock) {
  // The checks join locked and pset with an or, so one loop serves whichever flag the command
  // sets.
  for (auto toggle : {object_toggle_lock, object_toggle_perspective}) {
    rCapEntry e;
    std::atomic<bool> held{false}, release{false};
    std::thread render([&] {
      std::lock_guard hold(gCaptureLock);
      // Set after the lock is taken; the test waits for it, so the command thread cannot get the
      // lock first.
      held = true;
      while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    std::atomic<bool> done{false};
    std::thread command([&] {
      toggle(e);
      done = true;
    });
    // Gives a switch that ignores the lock enough time to finish and be caught by the check on
    // done.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Not a fatal check: returning early would destroy joinable threads, which terminates the
    // program.
    EXPECT_FALSE(done);
    EXPECT_FALSE(e.locked || e.pset);
    // Must come before the joins, because the command thread waits until the render thread lets go
    // of the lock.
    release = true;
    render.join();
    command.join();
    EXPECT_TRUE(e.locked || e.pset);
  }
}

TEST(ObjectCommands, AnnotationKeepsItsRelativeScaleAfterANewLayout) {
  rCapEntry e;
  e.kind = CAP_ANNOT;
  e.dims_dx = 100;
  e.dims_dy = 40;
  e.dcrr_dx = 50;   // 1.5 times wide
  e.dcrr_dy = -10;  // 0.75 times high
  e.puse = true;
  e.p1x = 3;
  // Taken before the sizes change, as it is the ratio to the old ones: (100 + 50) / 100 = 1.5 and
  // (40 - 10) / 40 = 0.75.
  const rRelativeScale scale = object_relative_scale(e);
  e.dims_dx = 60.5;  // the text laid out anew
  e.dims_dy = 21.5;
  // The corrections are worked out again from the new size: 60.5 * 0.5 = 30.25 and 21.5 * -0.25 =
  // -5.375. With false as the last argument the perspective stays.
  object_keep_relative_scale(e, scale, false);
  EXPECT_DOUBLE_EQ(e.dcrr_dx, 30.25);
  EXPECT_DOUBLE_EQ(e.dcrr_dy, -5.375);
  EXPECT_EQ(e.cbox_r, 60);  // halves to even
  EXPECT_EQ(e.cbox_b, 22);
  EXPECT_TRUE(e.puse);
  object_keep_relative_scale(e, scale, true);  // the number-only switch changed
  EXPECT_FALSE(e.puse);
  EXPECT_EQ(e.p1x, 0);

  rCapEntry flat;  // no size yet: scale 1, no division by zero
  const rRelativeScale one = object_relative_scale(flat);
  EXPECT_EQ(one.rx, 1);
  EXPECT_EQ(one.ry, 1);
}

}  // namespace
