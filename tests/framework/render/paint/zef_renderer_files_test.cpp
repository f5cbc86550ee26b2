/*
 * Tests loading pictures and SVG files by name, and reading SVG path text. The loading tests write
 * small files into a temporary directory, most of them encoded by the codecs themselves, and load
 * them back by path; differing sizes, names and file modes show which rule decided the result. The
 * path tests parse text and compare the stored vertices, written out again as text, or the bounds
 * of an arc. In both halves a null result stands for a failure.
 */
#include "framework/render/paint/zef_renderer_files.h"

#include <gtest/gtest.h>
#include <agg_path_storage.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"

namespace {

using zef_test::BitmapPtr;

// The file a codec writes of a small picture whose pixel (x, y) shows its place.
std::vector<uint8_t> picture_bytes(cImage& codec, int32_t width, int32_t height) {
  // The largest side used here is 5, which gives 40 x 4 = 160, so no channel wraps.
  auto image = zef_test::image_of(width, height, bmf_24RGB,
                                  [](int32_t x, int32_t y) { return color_rgb(uint8_t(40 * x), uint8_t(40 * y), 200); });
  return zef_test::saved_bytes(codec, *image);
}

// The stream is a temporary that ends with the statement, so the file is flushed and closed before
// a loader opens it.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ImageLoading, TheExtensionChoosesTheCodec) {
  zef_test::TempDir dir;
  cImagePNG png;
  cImageJPEG jpeg;
  cImageJNG jng;
  // The three files show the same 4 x 3 picture, so one size check fits whichever codec was
  // chosen.
  const std::vector<uint8_t> png_bytes = picture_bytes(png, 4, 3);
  const std::vector<uint8_t> jpeg_bytes = picture_bytes(jpeg, 4, 3);
  const std::vector<uint8_t> jng_bytes = picture_bytes(jng, 4, 3);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    bool loads;
  } cases[] = {
      {"a.png", &png_bytes, true},
      {"b.PNG", &png_bytes, true},
      {"c.Png ", &png_bytes, true},  // trailing blanks do not count
      {"d.jpg", &jpeg_bytes, true},
      {"e.JPEG", &jpeg_bytes, true},
      {"f.jng", &jng_bytes, true},
      {"g.png.bak", &png_bytes, false},
      {"h", &png_bytes, false},
      {"i.bmp", &png_bytes, false},
      {"j.svg", &png_bytes, false},     // SVG has a loader of its own
      {"k.jpg", &png_bytes, false},     // the content is not sniffed
      {"l.png", &jpeg_bytes, false},
      {"m.png", nullptr, false},        // no such file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    // A case without bytes writes nothing, and its path names no file.
    if (c.bytes) write_file(path, *c.bytes);
    auto image = image_load_file(path);
    EXPECT_EQ(image != nullptr, c.loads);
    if (image) {
      EXPECT_TRUE(image->IsOpened());
      EXPECT_EQ(image->Width(), 4);
      EXPECT_EQ(image->Height(), 3);
    }
    // The bitmap loader must accept and refuse the same names as the image loader.
    BitmapPtr bitmap = bitmap_load_file(path);
    EXPECT_EQ(bitmap != nullptr, c.loads);
    if (bitmap) {
      EXPECT_TRUE(bitmap->IsOpened());
      EXPECT_EQ(bitmap->Width(), 4);
      EXPECT_EQ(bitmap->Height(), 3);
      // A loaded bitmap comes with a use count of 0, and the BitmapPtr holding it does not raise
      // it.
      EXPECT_EQ(bitmap->UseCount(), 0);
    }
  }
  EXPECT_EQ(image_load_file(""), nullptr);
  EXPECT_EQ(bitmap_load_file(""), nullptr);
}

TEST(ImageLoading, EmbeddedFilesComeBeforeTheDisk) {
  zef_test::TempDir dir;
  cImagePNG png;
  // Static, so that the bytes handed to resource_add by pointer stay in place after the test
  // returns.
  static const std::vector<uint8_t> embedded = picture_bytes(png, 5, 2);
  const std::string path = dir / "both.png";
  // The file on disk is 2 x 5 and the embedded one 5 x 2 under the same name, so the width tells
  // which was loaded.
  write_file(path, picture_bytes(png, 2, 5));
  ASSERT_NE(resource_add(path, embedded.data(), int64_t(embedded.size())), nullptr);
  BitmapPtr bitmap = bitmap_load_file(path);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 5);

  // An embedded name that exists nowhere on disk, in another case.
  ASSERT_NE(resource_add("..\\embedded_only.png", embedded.data(), int64_t(embedded.size())), nullptr);
  // The name is found although its case differs from the one it was added under.
  bitmap = bitmap_load_file("..\\EMBEDDED_ONLY.PNG");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Height(), 2);
}

// Installed icons are read-only: they load, and the flow asks for reading only. As root
// the file's mode would not stop a writable open, so the load runs in a child process
// that is not root.
TEST(ImageLoading, ReadOnlyFilesLoad) {
  zef_test::TempDir dir;
  cImagePNG png;
  const std::string path = dir / "icon.png";
  write_file(path, picture_bytes(png, 3, 3));
  const std::string svg_path = dir / "icon.svg";
  std::ofstream(svg_path) << "<svg xmlns='http://www.w3.org/2000/svg'><rect width='3' height='2'/></svg>";
  // The modes are changed only after both files are written, since they take away the right to
  // write.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(svg_path.c_str(), 0444), 0);
  // The child runs as another user and needs search permission on the directory to reach the files
  // in it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);

  std::unique_ptr<cFlow> flow = flow_open_by_name(path);
  ASSERT_NE(flow, nullptr);
  EXPECT_TRUE(flow->IsReadable());
  EXPECT_FALSE(flow->IsWritable());

  // Shared by both ways below: run directly when this process is not root, else in the child.
  auto loads = [&] { return bitmap_load_file(path) != nullptr && svg_load_file(svg_path) != nullptr; };
  if (geteuid() != 0) {
    EXPECT_TRUE(loads());
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid has given up root the process may no longer
    // change it.
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    // _exit ends the child without running the destructors and exit handlers it inherited from the
    // test process. The status carries the result: 0 loaded, 1 not loaded, 2 still root.
    _exit(!dropped ? 2 : loads() ? 0 : 1);
  }
  int status = 0;
  // Waiting here also keeps the temporary directory in being until the child has read from it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read-only file did not load; 2: could not leave root";
}

TEST(ImageLoading, SvgTakesOnlyItsExtension) {
  zef_test::TempDir dir;
  const std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><rect width='3' height='2'/></svg>";
  // All five files hold the same valid SVG, so only the name can make a load fail.
  for (const char* name : {"a.svg", "b.SVG", "c.xml", "d.svg.txt", "e"}) {
    std::ofstream(dir / name) << text;
  }
  EXPECT_NE(svg_load_file(dir / "a.svg"), nullptr);
  EXPECT_NE(svg_load_file(dir / "b.SVG"), nullptr);
  EXPECT_EQ(svg_load_file(dir / "c.xml"), nullptr);
  EXPECT_EQ(svg_load_file(dir / "d.svg.txt"), nullptr);
  EXPECT_EQ(svg_load_file(dir / "e"), nullptr);
}

// ---- path data ----

// The stored vertices of a path, "M x y", "L x y", "C x y" (curve points), "Z" a line.
std::string vertices(const cPath& path) {
  std::string out;
  agg::path_storage& storage = path.Vertices();
  // vertex() steps a position kept in the storage itself, so it must be set back to the start
  // before reading.
  storage.rewind(0);
  double x = 0, y = 0;
  for (unsigned command = storage.vertex(&x, &y); !agg::is_stop(command); command = storage.vertex(&x, &y)) {
    char buffer[64];
    if (agg::is_move_to(command)) {
      snprintf(buffer, sizeof buffer, "M%g,%g ", x, y);
    } else if (agg::is_line_to(command)) {
      snprintf(buffer, sizeof buffer, "L%g,%g ", x, y);
    } else if (agg::is_curve(command)) {
      // Each point of a curve is stored as a vertex of its own: a quadratic curve shows as two C
      // entries, a cubic one as three.
      snprintf(buffer, sizeof buffer, "C%g,%g ", x, y);
    } else if (agg::is_close(command)) {
      // Only an end of polygon with the close flag counts; one without it would show as "?".
      snprintf(buffer, sizeof buffer, "Z ");
    } else {
      snprintf(buffer, sizeof buffer, "? ");
    }
    out += buffer;
  }
  return out;
}

TEST(SvgPathParse, CommandsAndNumbers) {
  // Further pairs after a move become lines, and small letters count from the current point: "m10
  // 10 5 0 0 5z" goes to (15, 10), then (15, 15). A sign or a second point begins a new number, so
  // "10-5" is 10 and -5, and "1.5.5" is 1.5 and 0.5.
  struct Case {
    const char* text;
    const char* expected;  // nullptr: no path
  } cases[] = {
      {"", ""},
      {" \t,", ""},
      {"M 10 10 20 20 30 10 Z", "M10,10 L20,20 L30,10 Z "},
      {"m10 10 5 0 0 5z", "M10,10 L15,10 L15,15 Z "},
      {"M0 0 H10 V5 h-2 v-1", "M0,0 L10,0 L10,5 L8,5 L8,4 "},
      {"M0 0 Q10 0 10 10", "M0,0 C10,0 C10,10 "},
      {"M0 0 C1 2 3 4 5 6", "M0,0 C1,2 C3,4 C5,6 "},
      {"M1.5e-1 1.5e1", "M0.15,15 "},
      {"M1.0e5 0", "M100000,0 "},
      // Numbers as SVG writes them, which the reader takes.
      {"M.5 .25", "M0.5,0.25 "},
      {"M1e5 2E-1", "M100000,0.2 "},
      {"M1\n2\r\nL3 4", "M1,2 L3,4 "},
      {"M10-5L1.5.5", "M10,-5 L1.5,0.5 "},
      {"M+1,+2", "M1,2 "},
      // Errors.
      {"10 10", nullptr},
      {"1 M 10 10", nullptr},
      {"M 0 0 L 1", nullptr},
      {"M 0 0 L", nullptr},
      {"M 0 0 L 1 x 2", nullptr},
      {"M 0 0 # 1 2", nullptr},
      {"M 1e 2", nullptr},
      {"M 1e999 0", nullptr},
      {"M 0 0 A 5 5 0 1 0 10", nullptr},
  };
  for (const Case& c : cases) {
    // PrintToString writes tabs and line breaks as escapes, so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    std::unique_ptr<cPath> path = svg_path_parse(c.text);
    // An error gives no path at all, while empty text gives a path without vertices.
    if (!c.expected) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(vertices(*path), c.expected);
  }
}

TEST(SvgPathParse, ArcFlagsAndBounds) {
  // Large arc set, sweep clear: from (0, 0) to (10, 10) on the circle of radius 10 about
  // (0, 10), the long way round, against the turn of growing angles (left, then down).
  std::unique_ptr<cPath> large = svg_path_parse("M0 0 A10 10 0 1 0 10 10");
  // Only the large-arc flag differs. This quarter turn runs about (10, 0) and stays in a box 10
  // wide.
  std::unique_ptr<cPath> small = svg_path_parse("M0 0 A10 10 0 0 0 10 10");
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  const rRectD big = large->Bounds();
  const rRectD little = small->Bounds();
  // The large arc passes (-10, 10) and (0, 20) before it ends at (10, 10), so its box is about 20
  // wide.
  EXPECT_GT(big.x2 - big.x1, 15.0);
  EXPECT_LE(little.x2 - little.x1, 10.0 + 1e-9);
  EXPECT_NEAR(big.x1, -10.0, 0.1);
  EXPECT_NEAR(big.y2, 20.0, 0.1);
}

}  // namespace
