// Value animation: linear and path animations stepped from the root's clock and angle, at
// their ends under LOOP and BOUNCE, their text form, and values and numbers that follow them.
#include "elements/kinds/com_skins_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::ParsedDocument;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::write_text;

// A root that runs animations.
struct RunningRoot : TestRoot {
  // Values and numbers follow an animation while this is 1; the "off" case further down clears it
  // and the value goes back to its own number.
  RunningRoot() { animation_on = 1; }
};

// Builds a straight-line animation with used set, since values and numbers pass over an unused
// one. The kind, shft and koef keep their defaults, LINEAR, 0 and 1, so a caller that wants a
// shift or another speed sets it before the start.
std::unique_ptr<cAnimation> linear(double minv, double maxv, uint8_t loop, uint8_t head = ANIM_FORTH) {
  auto animation = std::make_unique<cAnimation>();
  animation->used = 1;
  animation->minv = minv;
  animation->maxv = maxv;
  animation->loop = loop;
  animation->head = head;
  return animation;
}

// A clock round of 360 covers the whole range from minv to maxv, multiplied by koef. With 10 to 20
// that is 1 per 36. From 324 to 378 the step is 1.5, so 19 would become 20.5: BOUNCE stops at 20
// and goes down from there, LOOP starts again at 10, and in both the surplus 0.5 is dropped.
TEST(Animation, LinearGrowsByOnePer36OfClockAndTurnsOrRestartsAtTheEnd) {
  struct Row {
    const char* name;
    uint8_t loop;
    double start;
    std::vector<double> clocks;    // after the start at clock 0
    std::vector<double> expected;  // the value after each
  } rows[] = {
      {"BOUNCE turns at 20", ANIM_BOUNCE, 10,
       {36, 72, 324, 378, 414, 450},
       {11, 12, 19, 20, 19, 18}},
      {"LOOP restarts at 10", ANIM_LOOP, 10,
       {36, 72, 324, 378, 414},
       {11, 12, 19, 10, 11}},
      // Turned at the start, the step down from 10 turns again at 10.
      {"5 below minv: BOUNCE moves it to 10 and turns", ANIM_BOUNCE, 5, {36}, {10}},
      // Moved to 20, the step up restarts at 10.
      {"5 below minv: LOOP moves it to maxv", ANIM_LOOP, 5, {36}, {10}},
  };
  for (const Row& row : rows) {
    RunningRoot root;
    auto animation = linear(10, 20, row.loop);
    // With true the animation starts from the number given. The later calls pass false and 0, and
    // that 0 leaves the current value alone.
    animation->Advance(&root, true, row.start);
    // A start below the range is corrected at once, so the value is checked before the first step
    // hides it: BOUNCE gives 10, LOOP gives 20.
    if (row.start < 10) {
      EXPECT_EQ(animation->Current(), row.loop == ANIM_LOOP ? 20 : 10) << row.name;
    }
    for (size_t i = 0; i < row.clocks.size(); ++i) {
      // The clock is a running total and the step comes from what was added since the last call:
      // going from 36 to 72 adds 1, not 2.
      root.animation_clock = row.clocks[i];
      animation->Advance(&root, false, 0);
      EXPECT_NEAR(animation->Current(), row.expected[i], 1e-9) << row.name << " at clock " << row.clocks[i];
    }
  }
  // The shift is added at the start; BACK starts downwards; koef scales the speed.
  RunningRoot root;
  auto animation = linear(0, 100, ANIM_BOUNCE, ANIM_BACK);
  animation->shft = 30;
  animation->koef = 2;
  // The start is 20 + 30 = 50. The next 36 of clock is a tenth of a round, so the range of 100
  // gives 10, koef doubles it to 20, and BACK takes it off: 50 - 20 = 30.
  animation->Advance(&root, true, 20);
  EXPECT_EQ(animation->Current(), 50);
  root.animation_clock = 36;
  animation->Advance(&root, false, 0);
  EXPECT_NEAR(animation->Current(), 30, 1e-9);
}

// The full circle is shared out among the vertices: with four, 90 degrees is vertex 1 and 180 is
// vertex 2. The index counts from 1, and as each x equals its index, Current and CurrentIndex must
// agree in the rows.
TEST(Animation, PathWalksTheVerticesByTheAngle) {
  // Four vertices whose x is their index.
  const std::string document =
      "~[tooltext<group>]~[draw_path <entry;name=p>]~{moveto <x=1;y=0>}~{lineto <x=2;y=5>}~{lineto <x=3;y=6>}"
      "~{lineto <x=4;y=7>}~]~{draw_line <entry;name=l;x1=0;y1=0;x2=1;y2=1>}~]";
  struct Row {
    const char* name;
    uint8_t loop;
    std::vector<double> angles;
    std::vector<int32_t> indexes;
  } rows[] = {
      {"LOOP: 90, 180, then 359 reaches the count and shows vertex 1", ANIM_LOOP, {90, 180, 359}, {1, 2, 1}},
      {"BOUNCE: 359 shows vertex 4 and turns round", ANIM_BOUNCE, {90, 180, 359}, {1, 2, 4}},
      {"an angle that goes back wraps: LOOP to 1", ANIM_LOOP, {180, 90}, {2, 1}},
  };
  for (const Row& row : rows) {
    RunningRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, document).answer);
    cAnimation animation;
    animation.used = 1;
    animation.kind = ANIM_PATH;
    // The entry is named p, so a capital P also shows that the path's name is compared without
    // regard to case.
    animation.path = "P";
    animation.loop = row.loop;
    // The path has to be resolved before the start: a start on an unresolved path leaves the
    // animation not ready, as the last cases of this test show.
    ASSERT_TRUE(animation.ResolvePath(&list)) << row.name;
    animation.Advance(&root, true, 0);
    ASSERT_TRUE(animation.Ready()) << row.name;
    EXPECT_EQ(animation.Current(), 1) << row.name;
    for (size_t i = 0; i < row.angles.size(); ++i) {
      root.animation_angle = row.angles[i];
      animation.Advance(&root, false, 0);
      EXPECT_EQ(animation.CurrentIndex(), row.indexes[i]) << row.name << " at " << row.angles[i];
      EXPECT_EQ(animation.Current(), row.indexes[i]) << row.name << " at " << row.angles[i];
    }
  }
  // Coordinate Y and a start from the last vertex.
  RunningRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list, document).answer);
  cAnimation back;
  back.used = 1;
  back.kind = ANIM_PATH;
  back.path = "p";
  back.coor = ANIM_Y;
  back.head = ANIM_BACK;
  ASSERT_TRUE(back.ResolvePath(&list));
  back.Advance(&root, true, 0);
  EXPECT_EQ(back.CurrentIndex(), 4);
  EXPECT_EQ(back.Current(), 7);
  // A name that finds no path, or a line, resolves to nothing: a start does nothing.
  for (const char* name : {"nothing", "l"}) {
    cAnimation missing;
    missing.kind = ANIM_PATH;
    missing.path = name;
    EXPECT_FALSE(missing.ResolvePath(&list)) << name;
    missing.Advance(&root, true, 5);
    EXPECT_FALSE(missing.Ready()) << name;
    EXPECT_EQ(missing.Current(), 0) << name;
  }
  cAnimation plain;
  // A linear animation needs no path, so resolving it counts as a success even though its path
  // name is empty.
  EXPECT_TRUE(plain.ResolvePath(&list));
}

// The first entry token of a parsed text.
const rTCToken* first_entry(const ParsedDocument& document) {
  for (const rTCToken* token = document.First(); token; token = token->next)
    if (token->type == TCT_METADATA) return token;
  return nullptr;
}

std::string animation_text(const cAnimation& animation, std::string_view indentation, std::string_view name) {
  return write_text([&](cWriteFlow& flow) { animation.Write(flow, indentation, name); });
}

TEST(Animation, TextFormReadsBack) {
  cAnimation animation;
  animation.used = 1;
  animation.minv = 10;
  animation.maxv = 20.5;
  animation.shft = -1.25;
  animation.path = "p \"x\"";
  animation.koef = 0.333333;
  animation.loop = ANIM_LOOP;
  animation.head = ANIM_BACK;
  animation.coor = ANIM_Y;
  EXPECT_EQ(animation_text(animation, "", "anCX"),
            "~{animation@anCX <used=yes;kind=LINEAR;minv=10.000000;maxv=20.500000;shft=-1.250000;"
            "path=\"p \"\"x\"\"\";coor=Y;koef=0.333333;loop=LOOP;head=BACK>}\r\n");
  EXPECT_EQ(animation_text(cAnimation(), "", ""),
            "~{animation <used=no;kind=LINEAR;minv=0.000000;maxv=0.000000;shft=0.000000;path=\"\";coor=X;"
            "koef=1.000000;loop=BOUNCE;head=FORTH>}\r\n");
  for (std::string_view indentation : {"", "  "}) {
    const std::string text = animation_text(animation, indentation, "anDY");
    ParsedDocument document(text);
    cAnimation back;
    // The entry is called anDY, so asking for anCX is refused and used stays 0.
    EXPECT_FALSE(back.Read(first_entry(document), "anCX")) << text;
    EXPECT_EQ(back.used, 0);
    ASSERT_TRUE(back.Read(first_entry(document), "anDY")) << text;
    // Writing the copy again compares all the written fields in one go, the doubled quotes in the
    // path included.
    EXPECT_EQ(animation_text(back, indentation, "anDY"), text);
  }
  // Keys are matched without regard to case, values with it. For kind, coor and head an unknown
  // value takes the other choice and not the default: kind=linear gives PATH, coor=x gives Y,
  // head=forth gives BACK. A key that is absent gives the default, so the entry without a kind is
  // LINEAR. An unquoted path=5 is a number and reads as empty, while path=walk is taken as text.
  struct Row {
    const char* entry;
    uint8_t kind, coor, loop, head;
    const char* path;
  } rows[] = {
      {"~{animation@anAn <kind=linear>}", ANIM_PATH, ANIM_X, ANIM_BOUNCE, ANIM_FORTH, ""},
      {"~{animation@anAn <kind=LINEAR;coor=x;loop=loop;head=forth>}", ANIM_LINEAR, ANIM_Y, ANIM_BOUNCE, ANIM_BACK, ""},
      {"~{animation@anAn <path=5;KIND=PATH;Loop=LOOP>}", ANIM_PATH, ANIM_X, ANIM_LOOP, ANIM_FORTH, ""},
      {"~{animation@anAn <path=walk>}", ANIM_LINEAR, ANIM_X, ANIM_BOUNCE, ANIM_FORTH, "walk"},
  };
  for (const auto& row : rows) {
    ParsedDocument document(row.entry);
    cAnimation read;
    // An old path must not survive the reading: the rows without a path expect it empty.
    read.path = "old";
    ASSERT_TRUE(read.Read(first_entry(document), "anan")) << row.entry;
    EXPECT_EQ(read.kind, row.kind) << row.entry;
    EXPECT_EQ(read.coor, row.coor) << row.entry;
    EXPECT_EQ(read.loop, row.loop) << row.entry;
    EXPECT_EQ(read.head, row.head) << row.entry;
    EXPECT_EQ(read.path, row.path) << row.entry;
  }
}

TEST(Animation, ValuesAndNumbersFollowWhileAnimationsRun) {
  RunningRoot root;
  auto animation = linear(10, 20, ANIM_BOUNCE);
  rAValue value;
  ASSERT_TRUE(value.SetConstant(&root, 12));
  // Started from the value's own number on the first frame, then stepped.
  value.Animate(animation.get(), &root);
  EXPECT_EQ(value.animated, 1);
  EXPECT_EQ(value.Value(), 12);
  // Frame 0 starts the animation, a later frame continues it. With the clock at 36 the step is 1,
  // so 12 becomes 13.
  root.animation_frame = 1;
  root.animation_clock = 36;
  value.Animate(animation.get(), &root);
  EXPECT_NEAR(value.Value(), 13, 1e-9);
  EXPECT_NEAR(animated_number(animation.get(), &root, 99), 13, 1e-9);
  // Frame 0 again restarts from the value's own number, not from the animation's.
  root.animation_frame = 0;
  // The shift tells two possible starts apart: 12 + 1 = 13 from the value's own number, 14 if it
  // had begun from the animation's 13.
  animation->shft = 1;
  value.Animate(animation.get(), &root);
  EXPECT_EQ(value.Value(), 13);
  // The raw value never follows.
  EXPECT_EQ(value.RawValue(), 12);
  // Held, recording hits, switched off or unused: the value reads its own number again.
  struct Stop {
    const char* name;
    void (*apply)(rSkinObject&, cAnimation&);
  } stops[] = {
      {"hold", [](rSkinObject& r, cAnimation&) { r.animation_hold = 1; }},
      {"hits", [](rSkinObject& r, cAnimation&) { r.hit_recording = 1; }},
      {"off", [](rSkinObject& r, cAnimation&) { r.animation_on = 0; }},
      {"unused", [](rSkinObject&, cAnimation& a) { a.used = 0; }},
  };
  for (const Stop& stop : stops) {
    RunningRoot running;
    auto driver = linear(10, 20, ANIM_BOUNCE);
    rAValue own;
    own.SetConstant(&running, 15);
    // The value must be following first, otherwise reading 15 after the stop would prove nothing.
    own.Animate(driver.get(), &running);
    ASSERT_EQ(own.animated, 1) << stop.name;
    stop.apply(running, *driver);
    own.Animate(driver.get(), &running);
    EXPECT_EQ(own.animated, 0) << stop.name;
    EXPECT_EQ(own.Value(), 15) << stop.name;
    EXPECT_EQ(animated_number(driver.get(), &running, 7), 7) << stop.name;
  }
  EXPECT_EQ(animated_number(nullptr, &root, 7), 7);
  // Without an animation the value lets go as well and reads its constant 12, though it showed 13
  // just before.
  value.Animate(nullptr, &root);
  EXPECT_EQ(value.Value(), 12);
}

}  // namespace
