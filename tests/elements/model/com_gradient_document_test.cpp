// The gradient record handed over with Take, the randomizer's stop-set history, the
// stand-alone gradient documents and the distortion animation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"

namespace {

// A record that differs from the defaults in every kind of value, with three stops.
std::unique_ptr<rGradient> three_stop_gradient() {
  // Every test that calls this gets its own record. WritesTheGoldenDocuments compares its document
  // byte for byte with three_stops.Gradient, so changing a value here also means changing that
  // golden.
  auto g = rGradient::Create();
  g->kind = GRADIENT_RADIAL_FOCUS;
  g->patt = GRADIENT_REFLECT;
  g->flips = 1;
  g->alpha = 200;
  g->d2 = 350.25;
  g->fx = -12.5;
  g->fy = 40;
  g->c1 = 0xFF102030;
  g->c2 = 0x80FFEE00;
  g->ofsy = 7.75;
  g->rang = 33.5;
  // The quotes and the space put the quote character inside a stored string, so the write and read
  // round trip has to bring it back unchanged.
  g->bmpfn = "tile \"one\".png";
  g->duse = 1;
  g->dist = GRADIENT_DIST_SWIRL_WAVE;
  g->dspe = 2.125;
  g->dxam = 1;
  g->maxs = 9;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.25, 0xFFFF0000);
  g->stops->AddStop(0.75, 0xFF00FF00);
  // The middle offset is added last, so the stops do not arrive in ascending order.
  g->stops->AddStop(0.5, 0xFF0000FF);
  return g;
}

// The document with its save time masked.
std::string masked(std::string text) {
  // Replaces the 19 characters after the opening quote, exactly the length of the placeholder, so
  // the rest of the text keeps its position. Text without the mark is returned as it came.
  const std::string mark = "~{#LastSave = \"";
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at + mark.size(), 19, "dd.mm.yyyy;hh:mm:ss");
  return text;
}

// The colour depends on x alone: column 0 is 0xFFFFFFFF and column 1 is 0xFF000000 in both rows.
zef_test::BitmapPtr small_bitmap() {
  return zef_test::bitmap_of(2, 2, bmf_32BGRA, [](int32_t x, int32_t) { return x ? 0xFF000000u : 0xFFFFFFFFu; });
}

// ---- Take ----

TEST(GradientTake, FromNoneDropsOnlyTheRendererGradient) {
  auto dst = three_stop_gradient();
  dst->bitmap_cache = small_bitmap();
  // Asks for the renderer gradient before Take, so that the later check for a null renderer_cache
  // is made on a record that has already been used for rendering.
  ASSERT_NE(dst->RendererGradient(), nullptr);
  // The address is kept because Equals compares contents: a set replaced by an equal copy would
  // pass Equals but not the pointer check.
  const cColorEntries* stops = dst->stops.get();
  std::unique_ptr<rGradient> before(dst->Clone());
  EXPECT_FALSE(dst->Take(nullptr));
  EXPECT_EQ(dst->renderer_cache, nullptr);
  EXPECT_EQ(dst->stops.get(), stops);
  EXPECT_NE(dst->bitmap_cache, nullptr);
  EXPECT_TRUE(dst->Equals(before.get()));
}

TEST(GradientTake, MovesStopsAndImageAndCopiesTheValues) {
  struct Row {
    const char* name;
    bool with_stops, with_bitmap;
  } rows[] = {
      {"stops and image", true, true},
      {"stops only", true, false},
      {"neither", false, false},
  };
  // Each round compares three records: src gives, dst receives over contents of its own, and
  // expected holds what src was before the handover.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto src = three_stop_gradient();
    if (!row.with_stops) src->stops.reset();
    if (row.with_bitmap) src->bitmap_cache = small_bitmap();
    src->step_period = -0.5;
    src->step_phase = 0.1;
    src->refn = 4;
    // Cloned before Take, since Take empties src of its stops and image and nothing would be left
    // to compare dst with.
    std::unique_ptr<rGradient> expected(src->Clone());
    ASSERT_NE(src->RendererGradient(), nullptr);
    // Both addresses are null in the rows where src lacks the part. There the checks after Take
    // require dst to end with null as well.
    const cColorEntries* stops = src->stops.get();
    const cBitmap* bitmap = src->bitmap_cache.get();

    auto dst = rGradient::Create();
    // dst starts with a stop, an image and a renderer gradient of its own. In the "neither" row
    // this shows that Take removes old parts even when src has nothing to put in their place.
    dst->stops = std::make_unique<cColorEntries>();
    dst->stops->AddStop(0.1, 0xFF123456);
    dst->bitmap_cache = small_bitmap();
    ASSERT_NE(dst->RendererGradient(), nullptr);

    EXPECT_TRUE(dst->Take(src.get()));
    EXPECT_TRUE(dst->Equals(expected.get()));
    // Compared by itself, so the check does not depend on whether Equals looks at refn.
    EXPECT_EQ(dst->refn, 4);
    EXPECT_EQ(dst->stops.get(), stops);
    EXPECT_EQ(dst->bitmap_cache.get(), bitmap);
    EXPECT_EQ(dst->renderer_cache, nullptr);
    EXPECT_EQ(src->renderer_cache, nullptr);
    // src keeps its values without the parts it handed over.
    EXPECT_EQ(src->stops, nullptr);
    EXPECT_EQ(src->bitmap_cache, nullptr);
    // Brings the expected record to the state src should now be in: all values kept, stops gone.
    // In the "neither" row it was null already.
    expected->stops.reset();
    EXPECT_TRUE(src->Equals(expected.get()));
  }
}

TEST(GradientTake, IntoItselfChangesNothingAndCloneThenTakeIsEqual) {
  auto g = three_stop_gradient();
  g->bitmap_cache = small_bitmap();
  const cColorEntries* stops = g->stops.get();
  std::unique_ptr<rGradient> before(g->Clone());
  // Source and target are the same object here, so moving the parts and then emptying the source
  // would lose them. The answer is still true, unlike for a null source.
  EXPECT_TRUE(g->Take(g.get()));
  EXPECT_EQ(g->stops.get(), stops);
  EXPECT_NE(g->bitmap_cache, nullptr);
  EXPECT_TRUE(g->Equals(before.get()));

  // The editor's round: a working copy changed and handed back.
  std::unique_ptr<rGradient> copy(g->Clone());
  copy->rang = 90;
  copy->stops->AddStop(0.9, 0xFF00FFFF);
  // A second clone is needed because Take strips the stops from copy, which could then no longer
  // serve as the expected value.
  std::unique_ptr<rGradient> edited(copy->Clone());
  auto target = three_stop_gradient();
  EXPECT_TRUE(target->Take(copy.get()));
  EXPECT_TRUE(target->Equals(edited.get()));
  // Three stops plus the one added to the copy. The target's own three are replaced; merging would
  // give 7.
  EXPECT_EQ(target->stops->Count(), 4);
}

// ---- the stop-set history ----

TEST(GradientStopsDefs, ItemsOwnTheirCopiesAndFreeThem) {
  auto g = three_stop_gradient();
  cStopsDefs history;
  ASSERT_NE(history.AddSet(1, 2, g->stops.get()), nullptr);
  // A null stop set is accepted: the item is still added and counted, with its stops left null.
  ASSERT_NE(history.AddSet(3, 4, nullptr), nullptr);
  g->stops->AddStop(0.9, 5);  // the history keeps the set as it was
  ASSERT_EQ(history.Count(), 2);
  // Positions count from 1, so At(1) is the set added first and At(2) the one added without stops.
  const rStopsDef* first = history.At(1);
  EXPECT_EQ(first->c1, 1u);
  EXPECT_EQ(first->c2, 2u);
  ASSERT_NE(first->stops, nullptr);
  EXPECT_NE(first->stops.get(), g->stops.get());
  EXPECT_EQ(first->stops->Count(), 3);
  EXPECT_EQ(history.At(2)->stops, nullptr);
  // A copy of the list copies the sets; removing and clearing free each set's stops (the
  // sanitizer build reports a leak otherwise).
  std::unique_ptr<cArray> copy(history.Clone());
  ASSERT_NE(copy, nullptr);
  // Clone hands back the base type, and the cast relies on the object being a cStopsDefs.
  // Ownership stays with copy; sets only borrows it.
  auto* sets = static_cast<cStopsDefs*>(copy.get());
  EXPECT_NE(sets->At(1)->stops.get(), first->stops.get());
  EXPECT_TRUE(color_entries_equal(sets->At(1)->stops.get(), first->stops.get()));
  // This frees the item that first points to, so first must not be read from here on. The
  // comparisons with the cloned list therefore come before it.
  history.Delete(1, 1);
  EXPECT_EQ(history.Count(), 1);
  history.Clear();
}

// ---- documents ----

TEST(GradientDocument, WritesTheGoldenDocuments) {
  struct Row {
    const char* golden;
    std::function<std::unique_ptr<rGradient>()> make;
  } rows[] = {
      {"default.Gradient", [] { return rGradient::Create(); }},
      {"three_stops.Gradient", three_stop_gradient},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    zef_test::TempDir folder;
    const std::string name = folder / "saved.Gradient";
    auto g = row.make();
    ASSERT_TRUE(gradient_document_write(name, g.get()));
    const std::string text = zef_test::read_file(name);
    // Only the written text is masked; the golden must already contain the placeholder in place of
    // a time.
    EXPECT_EQ(masked(text), zef_test::read_file(zef_test::fixture("elements/gradient/") + row.golden));
    // 8-bit, no byte-order mark, every line ended by CR LF.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    size_t lines = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') {
        ++lines;
        // Counts a line feed only if a carriage return stands directly before it. Equal totals
        // mean that no bare line feed occurs; the guard on i keeps the look back inside the text.
        if (i > 0 && text[i - 1] == '\r') ++crlf;
      }
    EXPECT_EQ(lines, crlf);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Read back it is the same record.
    auto read = rGradient::Create();
    ASSERT_TRUE(gradient_document_read(name, read.get()));
    EXPECT_TRUE(read->Equals(g.get()));
    // The golden itself reads as the same record too.
    auto golden = rGradient::Create();
    // The golden carries placeholder letters where a saved file has its time, so this read also
    // shows that the save time need not be a real date.
    ASSERT_TRUE(gradient_document_read(zef_test::fixture("elements/gradient/") + row.golden, golden.get()));
    EXPECT_TRUE(golden->Equals(g.get()));
  }
}

TEST(GradientDocument, ReadsTheFirstGradientOfItsSection) {
  const std::string head = "~}\r\n~{#ZodiZero = 1.00 }\r\n\r\n";
  struct Row {
    const char* name;
    std::string text;
    bool answer;
    uint8_t kind;  // what the record holds afterwards (RADIAL when unchanged)
    double d2;
  } rows[] = {
      {"no section: true, unchanged", head + "~\\other@gradient\\\r\n  ~[gradient <kind=XY>]\r\n  ~]\r\n~\\\\\r\n", true,
       GRADIENT_RADIAL, 1000},
      {"the section name in other case", head + "~\\QUELLON@Gradient\\\r\n  ~[gradient <kind=XY;d2=5>]\r\n  ~]\r\n~\\\\\r\n",
       true, GRADIENT_XY, 5},
      {"a second gradient is ignored",
       head + "~\\quellon@gradient\\\r\n  ~[gradient <kind=XY>]\r\n  ~]\r\n  ~[gradient <kind=DIAMOND;d2=7>]\r\n  ~]\r\n~\\\\\r\n",
       true, GRADIENT_XY, 1000},
      {"a gradient with class is passed over",
       head + "~\\quellon@gradient\\\r\n  ~[gradient@bc <kind=XY>]\r\n  ~]\r\n  ~[gradient <kind=DIAMOND>]\r\n  ~]\r\n~\\\\\r\n",
       true, GRADIENT_DIAMOND, 1000},
      {"a gradient after the section's end is not read",
       head + "~\\quellon@gradient\\\r\n~\\\\\r\n  ~[gradient <kind=XY>]\r\n  ~]\r\n", true, GRADIENT_RADIAL, 1000},
      {"an empty file", "", true, GRADIENT_RADIAL, 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto g = rGradient::Create();
    // A new record starts as GRADIENT_LINEAR_X, so setting another kind separates "left unchanged"
    // from "reset to the defaults". The 1000 in the rows is the d2 of a new record that no
    // document value replaced.
    g->kind = GRADIENT_RADIAL;
    // The answer is true in all rows, even for an empty text. It therefore does not tell a caller
    // whether a gradient was found; only the record's values show that.
    EXPECT_EQ(gradient_document_read_bytes(row.text, g.get()), row.answer);
    EXPECT_EQ(g->kind, row.kind);
    EXPECT_DOUBLE_EQ(g->d2, row.d2);
  }
}

TEST(GradientDocument, RefusesNoneMissingAndOversizedFiles) {
  zef_test::TempDir folder;
  auto g = rGradient::Create();
  EXPECT_FALSE(gradient_document_read(folder / "missing.Gradient", g.get()));
  EXPECT_FALSE(gradient_document_write(folder / "x.Gradient", nullptr));
  // The refused write must not have left an empty or partial file behind.
  EXPECT_TRUE(zef_test::entries(folder.path()).empty());
  ASSERT_TRUE(gradient_document_write(folder / "x.Gradient", g.get()));
  EXPECT_FALSE(gradient_document_read(folder / "x.Gradient", nullptr));
  // A folder in the file's place, and a file beyond the bound, are refused before parsing.
  EXPECT_FALSE(gradient_document_read(folder.path().string(), g.get()));
  // Starts from a valid document and pads it with spaces to one byte over the bound, so that its
  // size is the reason for the refusal.
  std::string big = gradient_document_text(*three_stop_gradient());
  big.resize(size_t(cnGradientDocumentMaxBytes) + 1, ' ');
  zef_test::write_file(folder / "big.Gradient", big);
  auto read = rGradient::Create();
  EXPECT_FALSE(gradient_document_read(folder / "big.Gradient", read.get()));
  // The oversized document holds GRADIENT_RADIAL_FOCUS, so a kind still at the default shows that
  // nothing was taken from it.
  EXPECT_EQ(read->kind, GRADIENT_LINEAR_X);
  // A folder the file cannot be made in.
  EXPECT_FALSE(gradient_document_write(folder / "no/such/folder.Gradient", g.get()));
}

TEST(GradientDocument, ABlockReadsAtMostTheBoundOfStops) {
  std::string text = "~\\quellon@gradient\\\r\n  ~[gradient <kind=XY>]\r\n";
  // Three stops more than the bound, all with the same offset and colour. The count expected below
  // also requires that equal stops are kept as separate entries.
  for (int32_t i = 0; i < cnGradientMaxStops + 3; ++i) text += "    ~{color_stop <offs=0.5;color=[1,2,3]>}\r\n";
  text += "  ~]\r\n  ~{after <x=1>}\r\n~\\\\\r\n";
  auto g = rGradient::Create();
  // Surplus stops do not make the read fail: they are dropped, and the block that follows the
  // gradient is still passed over.
  ASSERT_TRUE(gradient_document_read_bytes(text, g.get()));
  EXPECT_EQ(g->kind, GRADIENT_XY);
  ASSERT_NE(g->stops, nullptr);
  EXPECT_EQ(g->stops->Count(), cnGradientMaxStops);
}

TEST(GradientDocument, AWriteFailingAtAnyByteKeepsTheOldFile) {
  zef_test::TempDir folder;
  const std::string name = folder / "kept.Gradient";
  const std::string old_text = "the user's gradient";
  zef_test::write_file(name, old_text);
  auto g = three_stop_gradient();
  const int64_t size = int64_t(gradient_document_text(*g).size());
  // Tries each limit from 0 to size - 1, so the write is cut off once at every byte of the
  // document. A limit equal to size is left out because the document would fit.
  for (int64_t limit = 0; limit < size; ++limit) {
    bool written = true;
    {
      // The limit lasts only for the inner block. It has to be lifted before the checks and before
      // the write after the loop, which must succeed.
      zef_test::FileSizeLimit full(limit);
      written = gradient_document_write(name, g.get());
    }
    ASSERT_FALSE(written) << limit;
    ASSERT_EQ(zef_test::read_file(name), old_text) << limit;
    // The folder may hold nothing but the old file, so a failed write also has to clean up
    // anything it made on the way.
    ASSERT_EQ(zef_test::entries(folder.path()), std::vector<std::string>{"kept.Gradient"}) << limit;
  }
  ASSERT_TRUE(gradient_document_write(name, g.get()));
  auto read = rGradient::Create();
  ASSERT_TRUE(gradient_document_read(name, read.get()));
  EXPECT_TRUE(read->Equals(g.get()));
}

// ---- the image of a BITMAP gradient ----

TEST(GradientBitmapFile, OpensOnlyRegularFilesUpToTheBound) {
  zef_test::TempDir folder;
  const std::string png = zef_test::read_file(zef_test::fixture("render/shapes.png"));
  ASSERT_FALSE(png.empty());
  const std::string fifo = folder / "pipe.png";
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
  // open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = folder / "zero.png";
  // The link has a picture's name but leads to a device that never reaches its end. The refusal
  // must go by what the link points to.
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string directory = folder / "folder.png";
  std::filesystem::create_directory(directory);
  // A picture followed by nothing but zeros up to one byte beyond the bound (sparse).
  const std::string big = folder / "big.png";
  zef_test::write_file(big, png);
  ASSERT_EQ(truncate(big.c_str(), cnImageFileMaxBytes + 1), 0);
  const std::string fits = folder / "fits.png";
  zef_test::write_file(fits, png);
  // Same picture and same zero padding as big.png but one byte shorter, so the two rows differ
  // only in which side of the bound they fall on.
  ASSERT_EQ(truncate(fits.c_str(), cnImageFileMaxBytes), 0);
  struct Row {
    const char* name;
    std::string path;
    bool loads;
  } rows[] = {
      {"a pipe does not block", fifo, false},     {"a device is refused", device, false},
      {"a folder is refused", directory, false},  {"beyond the bound", big, false},
      {"at the bound", fits, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto g = rGradient::Create();
    g->kind = GRADIENT_BITMAP;
    g->bmpfn = row.path;
    // A null renderer gradient is how a record reports that its image could not be loaded.
    EXPECT_EQ(g->RendererGradient() != nullptr, row.loads);
    EXPECT_EQ(g->bmpfn, row.path);  // the name stays as stored
  }
}

// ---- animation ----

TEST(GradientAnimation, StepRule) {
  struct Row {
    const char* name;
    double value, running, step, limit;
    double value_after, running_after;
  } rows[] = {
      {"a running step of 0 takes the step", 1, 0, 0.5, 99.99, 1.5, 0.5},
      {"a running step of 0 takes a negative step", 1, 0, -0.5, 99.99, 0.5, -0.5},
      {"opposite signs: the step's size with the running sign", 1, -0.2, 0.5, 99.99, 0.5, -0.5},
      {"opposite signs the other way", 1, 0.2, -0.5, 99.99, 1.5, 0.5},
      {"equal sizes keep the running step", 1, -0.5, 0.5, 99.99, 0.5, -0.5},
      {"the same sign, another size", 1, 0.1, 0.5, 99.99, 1.5, 0.5},
      {"beyond the upper limit it turns; the value is not clamped", 99.8, 0.5, 0.5, 99.99, 100.3, -0.5},
      {"beyond the lower limit it turns", -99.8, -0.5, 0.5, 99.99, -100.3, 0.5},
      {"on the limit it goes on", 99, 0.5, 0.5, 99.5, 99.5, 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double value = row.value, running = row.running;
    // The running step takes the size of step but keeps its own sign; the sign of step counts only
    // when running is 0. It is then added, and turned if the value lies strictly beyond the limit.
    // With value 1, running -0.2 and step 0.5, running becomes -0.5 and the value 0.5.
    gradient_animation_step(value, running, row.step, row.limit);
    // Sums such as 99.8 + 0.5 are not exact in binary, hence the tolerance. The running step is
    // only copied or negated and can be compared directly.
    EXPECT_NEAR(value, row.value_after, 1e-9);
    EXPECT_DOUBLE_EQ(running, row.running_after);
  }
}

TEST(GradientAnimation, APeriodRisesTurnsAndFalls) {
  rGradientAnimation a = rGradientAnimation::Create();
  a.on = true;
  a.animPeriod = true;
  a.animPhase = false;
  double now = 0;
  std::vector<double> seen;
  double highest = a.period, lowest = a.period;
  for (int i = 0; i < 1000; ++i) {
    // Advances by exactly one interval, so every call is due and seen[i] is the period after i + 1
    // steps.
    now += a.interval;
    a.Tick(now);
    seen.push_back(a.period);
    highest = std::max(highest, a.period);
    lowest = std::min(lowest, a.period);
  }
  EXPECT_DOUBLE_EQ(seen[0], 1.5);
  EXPECT_DOUBLE_EQ(seen[1], 2.0);
  // It turns once beyond 99.99 and falls until beyond -99.99.
  EXPECT_DOUBLE_EQ(highest, 100.0);
  EXPECT_DOUBLE_EQ(lowest, -100.0);
  // From 1 in steps of 0.5, seen[i] is 1.5 + 0.5 * i on the way up, so index 197 gives 100. The
  // next step already goes down. The low turn at -100 comes 400 steps later, at index 597, well
  // within the 1000 ticks.
  EXPECT_DOUBLE_EQ(seen[197], 100.0);
  EXPECT_DOUBLE_EQ(seen[198], 99.5);
  EXPECT_DOUBLE_EQ(a.amplitude, 100.0);  // not animated
  EXPECT_DOUBLE_EQ(a.phase, 0.0);
}

TEST(GradientAnimation, TicksOnlyWhenOnAndDue) {
  struct Row {
    const char* name;
    bool on;
    double last, now;
    bool moves;
  } rows[] = {
      {"off", false, 0, 100, false},
      {"before the interval", true, 100, 109.9, false},
      {"at the interval", true, 100, 110, true},
      {"later", true, 100, 500, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradientAnimation a = rGradientAnimation::Create();
    a.on = row.on;
    a.lastTick = row.last;
    a.Tick(row.now);
    // One due tick makes one step of 0.1, however late it comes: the row at 500 is 400 past the
    // last tick and still moves once.
    EXPECT_DOUBLE_EQ(a.phase, row.moves ? 0.1 : 0.0);
    // A tick that moves stores now itself rather than the last time plus the interval, so missed
    // time is not made up later. A tick that does not move leaves lastTick alone.
    EXPECT_DOUBLE_EQ(a.lastTick, row.moves ? row.now : row.last);
  }
}

TEST(GradientAnimation, LoadCopiesTheDistortionOfARecord) {
  rGradientAnimation a = rGradientAnimation::Create();
  a.lastTick = 77;
  // Loading from null leaves the animation as it was, including the 77 set just before, whereas
  // loading a record sets lastTick back to 0.
  a.Load(nullptr);
  EXPECT_DOUBLE_EQ(a.lastTick, 77);
  EXPECT_FALSE(a.on);

  auto g = rGradient::Create();
  // Nearly every value differs from its neighbours, so two fields swapped in Load would show up in
  // the checks below.
  g->duse = 1;
  g->dsms = 40;
  g->dspe = 2;
  g->dipe = 0.25;
  g->dsam = 50;
  g->diam = 1.5;
  g->dsph = 3;
  g->diph = 0.3;
  g->dxpe = 1;
  g->dxam = 1;
  g->dxph = 0;
  g->step_period = -0.25;
  g->step_amplitude = 1.5;
  g->step_phase = 0.3;
  a.Load(g.get());
  EXPECT_TRUE(a.on);
  EXPECT_EQ(a.interval, 40);
  EXPECT_DOUBLE_EQ(a.period, 2);
  EXPECT_DOUBLE_EQ(a.periodStep, 0.25);
  EXPECT_DOUBLE_EQ(a.amplitude, 50);
  EXPECT_DOUBLE_EQ(a.amplitudeStep, 1.5);
  EXPECT_DOUBLE_EQ(a.phase, 3);
  EXPECT_DOUBLE_EQ(a.phaseStep, 0.3);
  EXPECT_TRUE(a.animPeriod);
  EXPECT_TRUE(a.animAmplitude);
  EXPECT_FALSE(a.animPhase);
  EXPECT_DOUBLE_EQ(a.runPeriod, -0.25);
  EXPECT_DOUBLE_EQ(a.runAmplitude, 1.5);
  EXPECT_DOUBLE_EQ(a.runPhase, 0.3);
  EXPECT_DOUBLE_EQ(a.lastTick, 0);
  // The loaded running step goes on downwards.
  a.Tick(40);
  EXPECT_DOUBLE_EQ(a.period, 1.75);
  EXPECT_DOUBLE_EQ(a.amplitude, 51.5);
  EXPECT_DOUBLE_EQ(a.phase, 3);
}

}  // namespace
