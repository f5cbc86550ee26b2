/*
 * Checks the jobs that turn a bitmap into a file to send or copy: which temporary name is taken,
 * which codec writes it, which name goes out with it, and what is left after success or failure.
 * Each fixture settles the program's folders on a temporary directory, and a job made there writes
 * its numbered file into the data folder, which the tests list before and after. A job owns the
 * file it wrote until DeleteTempFile or its own destruction, so the scopes around the jobs are
 * part of what is tested. The settled folders are shared by the whole process, hence each SetUp
 * has a TearDown that resets them.
 */
#include "online/jobs/com_output_jobs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "framework/codecs/zef_bmp.h"
#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_codes.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"

namespace {

namespace fs = std::filesystem;
using zef_test::BitmapPtr;

// A screenshot-like output image in the format the composer renders.
BitmapPtr output_image(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_default, zef_test::smooth);
}

// The size is compared first, so an empty or cut file gives false instead of a read past its end.
bool begins_with(const std::string& bytes, const uint8_t* signature, size_t size) {
  return bytes.size() >= size && std::equal(signature, signature + size, reinterpret_cast<const uint8_t*>(bytes.data()));
}

// The largest difference of a red, green or blue value between the two bitmaps of one size.
int max_difference(cBitmap& a, cBitmap& b) {
  // Walks the size of a, so b must not be smaller. The top byte is left out: 0xFF102030 against
  // 0x0010202C gives 4, from the lowest byte alone.
  int largest = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    for (int32_t x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  }
  return largest;
}

// A program installed portable in <tmp>/prog/: the data folder is <tmp>/prog/Data/.
class OutputJobs : public ::testing::Test {
protected:
  void SetUp() override {
    // Data has to exist before the folders are settled. The fixture further down makes prog
    // without it, and its data folder ends up below the share folder instead.
    fs::create_directories(dir / "prog/Data");
    installs_settle(dir / "prog/Quellon-Pictavon");
    ASSERT_EQ(data_folder(), data);
  }
  void TearDown() override { installs_settle(""); }

  std::vector<std::string> DataEntries() const { return zef_test::entries(data); }

  zef_test::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // declaration.
  const std::string data = dir / "prog/Data/";
};

// ---- names ----

TEST_F(OutputJobs, TheSmallestFreeNumberIsWrittenAndRemovedAfterTheJob) {
  struct rCase {
    const char* what;
    std::vector<std::string> files;    // planted as files
    const char* link;                  // planted as "~temp~1.~" leading there; null: none
    const char* folder;                // planted as a folder; null: none
    const char* expected;
  };
  // The lowest number whose exact name is unused wins, whatever kind of entry holds a name. With
  // only 2 present the answer is 1, not 3, and "~temp~01.~" does not count as number 1.
  const rCase cases[] = {
      {"empty folder", {}, nullptr, nullptr, "~temp~1.~"},
      {"1 and 2 present", {"~temp~1.~", "~temp~2.~"}, nullptr, nullptr, "~temp~3.~"},
      {"2 present", {"~temp~2.~"}, nullptr, nullptr, "~temp~1.~"},
      {"a link to a file as 1", {}, "target.txt", nullptr, "~temp~2.~"},
      {"a link leading nowhere as 1", {}, "missing.txt", nullptr, "~temp~2.~"},
      {"a folder as 1", {}, nullptr, "~temp~1.~", "~temp~2.~"},
      {"other names", {"~temp~.~", "~temp~01.~", "~temp~1.png"}, nullptr, nullptr, "~temp~1.~"},
  };
  auto bitmap = output_image(16, 8);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, or entries planted for the one before would shift the numbers.
    fs::remove_all(data);
    fs::create_directories(data);
    for (const std::string& name : c.files) zef_test::write_file(data + name, "planted");
    const std::string target = dir / "target.txt";
    zef_test::write_file(target, "target");
    // The target lies outside the data folder, so only the link itself is listed there. For
    // "missing.txt" the link dangles: a check that follows links would call the name free, yet the
    // job has to go on to 2.
    if (c.link) fs::create_symlink(dir / c.link, data + "~temp~1.~");
    if (c.folder) fs::create_directory(data + c.folder);
    // Listed after planting, so the comparison below shows that the job's file went away and that
    // nothing planted went with it.
    const std::vector<std::string> before = DataEntries();

    std::string path;
    {
      cWorkerImage job(bitmap.get(), "/d/shot.png", "", OUTPUT_PNG);
      ASSERT_TRUE(job.RenderToFile(false, path));
      EXPECT_EQ(path, data + c.expected);
      EXPECT_EQ(job.TempFile(), path);
      // Readable and writable by the owner alone, since the file holds the user's picture.
      EXPECT_EQ(zef_test::file_mode(path), 0600u);
      EXPECT_TRUE(begins_with(zef_test::read_file(path), cnPNG_Signature, 8));
      job.DeleteTempFile();
      EXPECT_EQ(job.TempFile(), "");
      EXPECT_EQ(DataEntries(), before);
    }
    // Checked after the job is destroyed, so a late deletion or write through the link would show
    // up too.
    EXPECT_EQ(zef_test::read_file(target), "target") << "the link was not followed";
    for (const std::string& name : c.files) EXPECT_EQ(zef_test::read_file(data + name), "planted");
  }
}

TEST_F(OutputJobs, JobsAtOnceWriteFilesOfTheirOwn) {
  auto bitmap = output_image(64, 32);
  // Two jobs in turn, each keeping its file.
  cWorkerImage first(bitmap.get(), "a.png", "", OUTPUT_PNG), second(bitmap.get(), "a.png", "", OUTPUT_PNG);
  std::string one, two;
  // Neither job is destroyed before the end of the test, so the second finds number 1 taken and
  // moves on to 2.
  ASSERT_TRUE(first.RenderToFile(false, one));
  ASSERT_TRUE(second.RenderToFile(false, two));
  EXPECT_EQ(one, data + "~temp~1.~");
  EXPECT_EQ(two, data + "~temp~2.~");

  // Jobs on threads of their own search the same names at the same time.
  constexpr int cnJobs = 8;
  std::vector<std::unique_ptr<cWorkerImage>> jobs;
  for (int i = 0; i < cnJobs; ++i) jobs.push_back(std::make_unique<cWorkerImage>(bitmap.get(), "a.bmp", "", OUTPUT_BMP));
  // Sized before the threads start: each thread writes an element of its own and the vector never
  // reallocates under them.
  std::vector<std::string> paths(cnJobs);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while threads run. The result is
  // not looked at here; a failed render shows up below as an empty path.
  for (int i = 0; i < cnJobs; ++i) threads.emplace_back([&, i] { jobs[size_t(i)]->RenderToFile(false, paths[size_t(i)]); });
  for (std::thread& thread : threads) thread.join();
  // A set drops duplicates, so two jobs that took the same name would leave fewer than 8 entries.
  const std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), size_t(cnJobs));
  EXPECT_EQ(distinct.count(""), 0u);
  const std::string expected_bmp = zef_test::read_file(paths[0]);
  for (const std::string& path : paths) EXPECT_EQ(zef_test::read_file(path), expected_bmp) << path;
  // Destroying the eight jobs removes their files without a call to DeleteTempFile. The files of
  // first and second stay, as those jobs are still alive.
  jobs.clear();
  EXPECT_EQ(DataEntries(), (std::vector<std::string>{"~temp~1.~", "~temp~2.~"}));
}

// ---- formats ----

TEST_F(OutputJobs, EachOutputFormatWritesItsCodec) {
  enum eCheck { JPEG, PNG, BMP, JNG };
  struct rCase {
    uint8_t format;
    eCheck check;
    const char* send_name;
  };
  // Only JPG, PNG, BMP and JNG are written as asked. PDF, GIF and SSH fall back to JNG, and the
  // name sent changes with them, so the receiver gets an extension that fits the bytes.
  const rCase cases[] = {
      {OUTPUT_JPG, JPEG, "shot.jpg"}, {OUTPUT_PNG, PNG, "shot.png"}, {OUTPUT_BMP, BMP, "shot.bmp"},
      {OUTPUT_JNG, JNG, "shot.jng"},  {OUTPUT_PDF, JNG, "shot.jng"}, {OUTPUT_GIF, JNG, "shot.jng"},
      {OUTPUT_SSH, JNG, "shot.jng"},
  };
  auto bitmap = output_image(97, 41);
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    cWorkerImage job(bitmap.get(), "/home/u/shot" + output_format_extension(c.format), "", c.format);
    std::string path;
    ASSERT_TRUE(job.RenderToFile(false, path));
    const std::string bytes = zef_test::read_file(path);
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    EXPECT_EQ(job.WrittenFormat(), output_written_format(c.format));
    EXPECT_EQ(job.SendName(), c.send_name);
    switch (c.check) {
      case JPEG: {
        const uint8_t soi[] = {0xFF, 0xD8, 0xFF};
        EXPECT_TRUE(begins_with(bytes, soi, 3));
        cImageJPEG decoded;
        ASSERT_TRUE(zef_test::open_bytes(decoded, file));
        // JPEG loses detail, so each colour value may be off by up to 12 of 255. The PNG case
        // below allows no difference at all.
        EXPECT_LE(max_difference(*bitmap, *decoded.Bitmap(0)), 12);
        break;
      }
      case PNG: {
        EXPECT_TRUE(begins_with(bytes, cnPNG_Signature, 8));
        cImagePNG decoded;
        ASSERT_TRUE(zef_test::open_bytes(decoded, file));
        EXPECT_EQ(max_difference(*bitmap, *decoded.Bitmap(0)), 0);
        break;
      }
      case BMP: {
        cImageBMP codec;
        cImage image(0, 0, 0);
        ASSERT_TRUE(image.AdoptBitmap(bitmap->Share()));
        // The expected bytes come from saving the same bitmap through the codec directly, so the
        // job's file must match it byte for byte, headers included.
        const std::vector<uint8_t> expected = zef_test::saved_bytes(codec, image);
        EXPECT_EQ(file, expected);
        break;
      }
      case JNG: {
        EXPECT_TRUE(begins_with(bytes, cnJNG_Signature, 8));
        cImageJNG decoded;
        ASSERT_TRUE(zef_test::open_bytes(decoded, file));
        EXPECT_LE(max_difference(*bitmap, *decoded.Bitmap(0)), 12);
        break;
      }
    }
  }
}

// Unlike cWorkerImage, which hands over an existing source file as it is, the clipboard job
// renders the bitmap regardless. The source must survive the deletion of the job's own file.
TEST_F(OutputJobs, TheClipboardJobWritesBMPEvenWithASourceFile) {
  auto bitmap = output_image(20, 10);
  const std::string source = dir / "saved.png";
  zef_test::write_file(source, "a saved copy");
  cWorkerClip job(bitmap.get(), "shot.png", source);
  std::string path;
  ASSERT_TRUE(job.RenderToFile(true, path));
  EXPECT_EQ(path, data + "~temp~1.~");
  EXPECT_EQ(zef_test::read_file(path).substr(0, 2), "BM");
  EXPECT_EQ(job.WrittenFormat(), OUTPUT_BMP);
  job.DeleteTempFile();
  EXPECT_EQ(zef_test::read_file(source), "a saved copy");
}

// ---- names sent ----

TEST(OutputSendName, NamesWhatTheFileHolds) {
  struct rCase {
    const char* output_name;
    uint8_t written;
    const char* expected;
  };
  // The extension is replaced only when it does not fit the written format, and case does not
  // matter: "A.JNG" and "d.JPEG" stay as they are. A dot in a folder name is no extension, so
  // "/home/u.d/noext" becomes "noext.jng".
  const rCase cases[] = {
      {"a.gif", OUTPUT_JNG, "a.jng"},
      {"a.png", OUTPUT_PNG, "a.png"},
      {"A.JNG", OUTPUT_JNG, "A.JNG"},
      {"x/y/b.pdf", OUTPUT_JNG, "b.jng"},
      {"/home/u/c.screenshot", OUTPUT_JNG, "c.jng"},
      {"/home/u/noext", OUTPUT_JNG, "noext.jng"},
      {"/home/u.d/noext", OUTPUT_JNG, "noext.jng"},
      {"d.JPEG", OUTPUT_JPG, "d.JPEG"},
      {"d.jpg", OUTPUT_JPG, "d.jpg"},
      {"e.png", OUTPUT_BMP, "e.bmp"},
      {"x/y/a.gif", cnOutputNotWritten, "a.gif"},  // a source file the job did not write
      {"a.gif", OUTPUT_PDF, "a.gif"},              // no codec writes PDF
  };
  for (const rCase& c : cases) EXPECT_EQ(output_send_name(c.output_name, c.written), c.expected) << c.output_name;
}

// ---- source files ----

TEST_F(OutputJobs, AnExistingSourceFileIsSentAsItIs) {
  auto bitmap = output_image(8, 8);
  const std::string source = dir / "copy/saved.gif";
  fs::create_directories(dir / "copy");
  zef_test::write_file(source, "the saved copy");
  {
    cWorkerImage job(bitmap.get(), "/out/shot.gif", source, OUTPUT_GIF);
    std::string path;
    ASSERT_TRUE(job.RenderToFile(false, path));
    EXPECT_EQ(path, source);
    EXPECT_EQ(job.TempFile(), "");
    EXPECT_EQ(job.WrittenFormat(), cnOutputNotWritten);
    EXPECT_EQ(job.SendName(), "shot.gif");
    EXPECT_TRUE(DataEntries().empty());
    // With no temporary file of its own the job has nothing to delete. The source belongs to the
    // caller and must still be there afterwards.
    job.DeleteTempFile();
  }
  EXPECT_EQ(zef_test::read_file(source), "the saved copy");

  // A source that has gone is no error: the job renders the bitmap itself, so the GIF asked for
  // goes out as a JNG.
  cWorkerImage missing(bitmap.get(), "/out/shot.gif", dir / "copy/gone.gif", OUTPUT_GIF);
  std::string path;
  ASSERT_TRUE(missing.RenderToFile(false, path));
  EXPECT_EQ(path, data + "~temp~1.~");
  EXPECT_EQ(missing.SendName(), "shot.jng");
}

// ---- failures ----

// A data folder that cannot be written, even by root: its place is taken by a file.
class OutputJobsNoDataFolder : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(dir / "prog");
    fs::create_directories(dir / "share");
    // A plain file at share/prog means no folder can be made there and no file below it.
    // Permissions alone would not do, as root passes them.
    zef_test::write_file(dir / "share/prog", "a file where the data folder would be");
    env.Set("HOME", dir.path().string());
    env.Set("XDG_DATA_HOME", dir / "share");
    // Settled only after both variables are set, because the expected data folder is found through
    // them.
    installs_settle(dir / "prog/Quellon-Pictavon");
    ASSERT_EQ(data_folder(), dir / "share/prog/");
  }
  void TearDown() override { installs_settle(""); }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};

TEST_F(OutputJobsNoDataFolder, NoFileGivesAnEmptyPathAndAFailedCopy) {
  auto bitmap = output_image(30, 20);
  // A background unlike a default one, compared again at the end together with the pixels, shows
  // whether a failed job changed the caller's bitmap.
  bitmap->SetBackground(0xFF123456);
  auto copy = BitmapPtr(bitmap->Clone(bitmap->Width(), bitmap->Height(), bm_auto, 0, 0, 0, 0));
  {
    cWorkerImage job(bitmap.get(), "a.png", "", OUTPUT_PNG);
    // Starts out filled to prove that a failure clears the path rather than leaving an old value
    // for the caller to use.
    std::string path = "stale";
    EXPECT_FALSE(job.RenderToFile(false, path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(job.TempFile(), "");
  }
  auto clip = make_worker<cWorkerClip>(bitmap.get(), "a.png", "");
  EXPECT_FALSE(clip->Start(false));
  EXPECT_EQ(clip->State(), JOB_FAILED);
  std::string text;
  clip->GetErrorText(errRunTime, text);
  EXPECT_EQ(text, "Source image file not available for copying to clipboard.");
  // Destroyed before the comparison, so changes made while the job is torn down are caught as
  // well.
  clip.reset();
  EXPECT_TRUE(zef_test::same_pixels(copy.get(), bitmap.get()));
  EXPECT_EQ(bitmap->Background(), 0xFF123456u);
}

TEST_F(OutputJobs, AWriteFailingPartWayLeavesNoFile) {
  struct rCase {
    uint8_t format;
    int64_t limit;  // bytes a file may reach
  };
  // A limit of 0 stops the first byte, the others stop a file already begun. The noisy picture
  // keeps files above the limits: it has 20,000 pixels, so 5,000 bytes would leave a PNG just 2
  // bits for each.
  const rCase cases[] = {
      {OUTPUT_JPG, 0}, {OUTPUT_JPG, 1000}, {OUTPUT_PNG, 0},   {OUTPUT_PNG, 5000},
      {OUTPUT_BMP, 0}, {OUTPUT_BMP, 54},   {OUTPUT_BMP, 10000}, {OUTPUT_GIF, 3000},
  };
  auto bitmap = zef_test::bitmap_of(200, 100, bmf_default, zef_test::noisy);
  bitmap->SetBackground(0xFF00FF00);
  auto copy = BitmapPtr(bitmap->Clone(bitmap->Width(), bitmap->Height(), bm_auto, 0, 0, 0, 0));
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " after " + std::to_string(c.limit));
    cWorkerImage job(bitmap.get(), "a", "", c.format);
    std::string path;
    {
      // Held in a block of its own, so the limit is gone before the checks and before the next
      // case.
      zef_test::FileSizeLimit limit(c.limit);
      EXPECT_FALSE(job.RenderToFile(false, path));
    }
    EXPECT_EQ(path, "");
    EXPECT_EQ(job.TempFile(), "");
    EXPECT_EQ(job.WrittenFormat(), cnOutputNotWritten);
    EXPECT_TRUE(DataEntries().empty());
    EXPECT_TRUE(zef_test::same_pixels(copy.get(), bitmap.get()));
    EXPECT_EQ(bitmap->Background(), 0xFF00FF00u);
  }
}

TEST_F(OutputJobs, SizesFromOnePixelToTheCodecsLimit) {
  struct rCase {
    int32_t width, height;
    uint8_t format;
    bool written;
  };
  // 65,500 pixels is the longest side a JPEG stream (and so a JNG) can have.
  const rCase cases[] = {
      {1, 1, OUTPUT_JPG, true},      {1, 1, OUTPUT_PNG, true},      {1, 1, OUTPUT_BMP, true},
      {1, 1, OUTPUT_JNG, true},      {65500, 2, OUTPUT_JPG, true},  {65500, 2, OUTPUT_JNG, true},
      {65500, 2, OUTPUT_PNG, true},  {65500, 2, OUTPUT_BMP, true},  {65501, 1, OUTPUT_JPG, false},
      {65501, 1, OUTPUT_GIF, false}, {65501, 1, OUTPUT_PNG, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " as " + std::to_string(c.format));
    auto bitmap = output_image(c.width, c.height);
    cWorkerImage job(bitmap.get(), "a", "", c.format);
    std::string path;
    EXPECT_EQ(job.RenderToFile(false, path), c.written);
    // Counted while the job is alive and still holds its file. The job ends with each round, so
    // the next count starts from an empty folder again.
    EXPECT_EQ(DataEntries().size(), c.written ? 1u : 0u);
    EXPECT_EQ(bitmap->Width(), c.width);
  }

  // A bitmap without pixels, and none at all, are refused before any file is made.
  BitmapPtr empty(new cBitmap(0, 0, bmf_default));
  // The cast is needed because a braced list must have one element type, and a bare nullptr has a
  // type of its own.
  for (cBitmap* refused : {empty.get(), static_cast<cBitmap*>(nullptr)}) {
    cWorkerImage job(refused, "a", "", OUTPUT_PNG);
    std::string path;
    EXPECT_FALSE(job.RenderToFile(false, path));
    EXPECT_TRUE(DataEntries().empty());
  }
  EXPECT_FALSE(empty->IsOpened());
}

// ---- path builders ----

TEST(OutputPaths, LinksAndCopiesTakeTheLastComponent) {
  struct rCase {
    const char* base;
    const char* output_name;
    const char* link;
    const char* copy;
  };
  // A slash is added only where the base lacks one, and an empty base gives the bare name, not
  // "/y.png".
  const rCase cases[] = {
      {"", "x/y.png", "y.png", "y.png"},
      {"http://h/p", "x/y.png", "http://h/p/y.png", "http://h/p/y.png"},
      {"http://h/p/", "x/y.png", "http://h/p/y.png", "http://h/p/y.png"},
      {"/d", "a/b.png", "/d/b.png", "/d/b.png"},
      {"/d/", "b.png", "/d/b.png", "/d/b.png"},
  };
  for (const rCase& c : cases) {
    EXPECT_EQ(output_link_url(c.base, c.output_name), c.link) << c.base << " " << c.output_name;
    EXPECT_EQ(output_copy_path(c.base, c.output_name), c.copy) << c.base << " " << c.output_name;
  }
}

// ---- the clipboard ----

TEST_F(OutputJobs, TheClipboardHoldsTheImageAfterTheJob) {
  auto bitmap = output_image(120, 70);
  const std::string source = dir / "other.png";
  zef_test::write_file(source, "not what is copied");
  // Cleared first, so an image left by an earlier test cannot make this one pass.
  QGuiApplication::clipboard()->clear();
  auto job = make_worker<cWorkerClip>(bitmap.get(), "shot.png", source);
  EXPECT_EQ(job->State(), JOB_READY);
  // Start(false) does the work before it returns: the state is final and the temporary file
  // already removed on the next lines.
  EXPECT_TRUE(job->Start(false));
  EXPECT_EQ(job->State(), JOB_DONE);
  EXPECT_EQ(job->TempFile(), "");
  EXPECT_TRUE(DataEntries().empty());

  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.width(), 120);
  ASSERT_EQ(copied.height(), 70);
  // The four corners of the 120 x 70 image show up flipped, shifted or cut rows, and two inner
  // points check the rest. The mask leaves out alpha.
  for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 69}, {119, 69}, {60, 35}, {17, 53}}) {
    EXPECT_EQ(copied.pixel(x, y) & 0xFFFFFFu, bitmap->GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
  }
}

TEST_F(OutputJobs, TheClipboardJobRefusesToRunOffTheUIThread) {
  auto bitmap = output_image(10, 10);
  auto job = make_worker<cWorkerClip>(bitmap.get(), "shot.png", "");
  // Starting succeeds although the job is bound to fail: the refusal comes on the other thread and
  // shows only in the state and the error text.
  ASSERT_TRUE(job->Start(true));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the thread to detach as well as for the state to change, so the job is not read or
  // destroyed while its thread is still attached. The 20 seconds turn a hang into a failed check.
  while ((job->State() == JOB_RUNNING || job->ThreadAttached()) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(job->State(), JOB_FAILED);
  std::string text;
  job->GetErrorText(errRunTime, text);
  EXPECT_EQ(text, cnClipRefused);
  EXPECT_TRUE(DataEntries().empty());
}

}  // namespace
