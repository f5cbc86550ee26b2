// The gradient editor's files without its window: folders started in and remembered, the
// proposed name, loading whole or just colours, the messages, and the library's folders,
// tree, thumbnail sizes, thumbnails and the neighbour made current after a deletion.
#include "tools/gradients/com_gradient_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_attached.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "tests/tools/browser/com_test_thumbs.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/gradients/com_gradient_library.h"

namespace {

namespace fs = std::filesystem;

// Puts results and expectations in one form, since the folders compared with it end in a slash.
// The path must not be empty, because back() on an empty string is undefined.
std::string slash(const std::string& path) { return path.back() == '/' ? path : path + "/"; }

TEST(GradientFiles, ProposedNameIsTheFirstFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> present;
    const char* proposed;
  };
  const Case cases[] = {
      {"empty folder", {}, "Gradient00001"},
      {"after 1 and 2", {"Gradient00001.Gradient", "Gradient00002.Gradient"}, "Gradient00003"},
      {"a gap", {"Gradient00001.Gradient", "Gradient00003.Gradient"}, "Gradient00002"},
      {"any case", {"gradient00001.GRADIENT"}, "Gradient00002"},
      {"other extensions do not count", {"Gradient00001.svg", "Gradient00001"}, "Gradient00001"},
  };
  // Each case gets a folder of its own, so files of one case never take a number in the next. With
  // numbers 1 and 3 present the answer is 2: the lowest free number, not one past the highest.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir dir;
    // The content is no gradient document, so the proposal has to rest on file names alone.
    for (const std::string& file : c.present) com_test::write_file(dir / file, "x");
    EXPECT_EQ(gradient_proposed_name(dir.path().string()), c.proposed);
  }
}

TEST(GradientFiles, FoldersFallBackAndAreRemembered) {
  zef_test::TempDir dir;
  fs::create_directories(dir / "mine");
  // "mine" and "lib" exist from here on, while "gone" is never made and stands for a setting whose
  // folder has vanished.
  fs::create_directories(dir / "lib");
  const std::string data = dir / "data", defaults = slash(dir / "data") + "Gradients/";
  fs::create_directories(data);
  // The start folder: an existing setting, else the default, made when missing.
  EXPECT_EQ(gradient_start_folder(dir / "mine", data), slash(dir / "mine"));
  EXPECT_EQ(gradient_start_folder("", data), defaults);
  // The test makes only the data folder itself, so finding Gradients inside it shows that asking
  // for the start folder created it.
  EXPECT_TRUE(fs::is_directory(defaults));
  EXPECT_EQ(gradient_start_folder(dir / "gone", data), defaults);

  struct Case {
    const char* name;
    std::string grad, glib;
    std::string want_grad, want_glib;
  };
  const Case cases[] = {
      {"both exist", dir / "mine", dir / "lib", dir / "mine", dir / "lib"},
      {"empty gradient folder", "", dir / "lib", defaults, dir / "lib"},
      {"missing gradient folder", dir / "gone", dir / "lib", defaults, dir / "lib"},
      {"missing library", dir / "mine", dir / "gone", dir / "mine", dir / "mine"},
      {"neither", "", "", defaults, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call rewrites both strings in place, so it works on copies of the case. An existing
    // folder comes back as it was written, without an added slash, while a replaced gradient
    // folder becomes the default with its slash. A missing library takes the gradient folder after
    // that one was settled, which is why "neither" ends with the default twice.
    std::string grad = c.grad, glib = c.glib;
    EXPECT_TRUE(gradient_library_folders(grad, glib, data));
    EXPECT_EQ(grad, c.want_grad);
    EXPECT_EQ(glib, c.want_glib);
  }

  // Saving elsewhere makes that folder the next start; the same folder changes nothing.
  std::string setting = slash(dir / "mine");
  // The return value tells whether the setting changed. The folder of mine/a.Gradient is the one
  // already set, so the answer is false; lib/b.Gradient then moves the setting to lib, slash
  // included.
  EXPECT_FALSE(gradient_remember_folder(setting, dir / "mine/a.Gradient"));
  EXPECT_TRUE(gradient_remember_folder(setting, dir / "lib/b.Gradient"));
  EXPECT_EQ(setting, slash(dir / "lib"));
  EXPECT_EQ(gradient_start_folder(setting, data), slash(dir / "lib"));

  const std::pair<std::string, std::string> names[] = {
      {"/a/b.svg", "/a/b.Gradient"}, {"/a/b", "/a/b.Gradient"}, {"/a/b.gradient", "/a/b.Gradient"}};
  // Another extension is replaced, a missing one is added, and one that differs only in case is
  // rewritten to the exact spelling.
  for (const auto& [chosen, forced] : names) EXPECT_EQ(gradient_file_name(chosen), forced);
}

// Needs a file system that tells case apart: "Lib" and "lib" must be two folders, or the row that
// expects them to differ fails.
TEST(GradientFiles, ChosenLibraryFolderDiffersByIdentity) {
  zef_test::TempDir dir;
  fs::create_directories(dir / "Lib");
  fs::create_directories(dir / "lib");
  fs::create_directories(dir / "other");
  // A second path to the same folder. Comparing the texts would call "link" and "Lib" different;
  // following them to the folder does not.
  fs::create_directory_symlink(dir / "Lib", dir / "link");
  struct Case {
    std::string chosen, current;
    bool differs;
  };
  const Case cases[] = {
      {dir / "Lib", dir / "Lib/", false},
      {dir / "link", dir / "Lib", false},
      {dir / "other/../Lib", dir / "Lib", false},
      {dir / "lib", dir / "Lib", true},  // two folders, names apart only in case
      {dir / "other", dir / "Lib", true},
      {dir / "gone", dir / "Lib", true},
      {dir / "gone", dir / "gone/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen + " " + c.current);
    // The last row has no folder to look up on either side, yet "gone" and "gone/" must count as
    // the same, so a trailing slash alone makes no difference even for missing folders.
    EXPECT_EQ(gradient_folder_differs(c.chosen, c.current), c.differs);
  }
}

TEST(GradientFiles, LoadWholeOrJustColors) {
  zef_test::TempDir dir;
  // The kind and rotation differ from those that editing() sets, so a value that slips through a
  // colours-only load shows up in the checks.
  auto source = rGradient::Create();
  source->kind = GRADIENT_DIAMOND;
  source->c1 = 0xFF112233;
  source->c2 = 0xFF445566;
  source->stops = std::make_unique<cColorEntries>();
  source->stops->AddStop(0.3, 0xFF778899);
  source->rang = 45;
  ASSERT_TRUE(gradient_document_write(dir / "s.Gradient", source.get()));
  com_test::write_file(dir / "none.Gradient", "~}\r\n~{#ZodiZero = 1.00 }\r\n\r\n~\\other@gradient\\\r\n~\\\\\r\n");
  // One byte longer than the bound on documents, so loading it has to fail.
  com_test::write_file(dir / "broken.Gradient", std::string(size_t(cnGradientDocumentMaxBytes) + 1, ' '));

  // Builds a new gradient for each check, with marked values in fields that are not colours. A
  // load that had already changed the gradient would otherwise blur the next check.
  auto editing = [] {
    auto g = rGradient::Create();
    g->kind = GRADIENT_RADIAL;
    g->ofsx = 12;
    g->skwy = 0.5;
    g->rang = 90;
    g->duse = 1;
    g->dspe = 3;
    return g;
  };
  // Just colours: the colours and stops, nothing else.
  auto working = editing();
  // Remembered because the loader receives the owning pointer and could swap the object. A
  // colours-only load has to write into the existing one.
  rGradient* const same = working.get();
  ASSERT_TRUE(gradient_load_file(dir / "s.Gradient", working, true));
  EXPECT_EQ(working.get(), same);
  EXPECT_EQ(working->c1, 0xFF112233u);
  EXPECT_EQ(working->c2, 0xFF445566u);
  EXPECT_TRUE(color_entries_equal(working->stops.get(), source->stops.get()));
  EXPECT_EQ(working->kind, GRADIENT_RADIAL);
  EXPECT_EQ(working->ofsx, 12);
  EXPECT_EQ(working->skwy, 0.5);
  EXPECT_EQ(working->rang, 90);
  EXPECT_EQ(working->duse, 1);
  EXPECT_EQ(working->dspe, 3);
  // Whole: the document's record.
  working = editing();
  ASSERT_TRUE(gradient_load_file(dir / "s.Gradient", working, false));
  EXPECT_TRUE(working->Equals(source.get()));
  // A document without gradient loads the defaults.
  ASSERT_TRUE(gradient_load_file(dir / "none.Gradient", working, false));
  EXPECT_TRUE(working->Equals(rGradient::Create().get()));
  // Failures leave the working gradient alone.
  for (const std::string& file : {dir / "broken.Gradient", dir / "missing.Gradient", dir.path().string()}) {
    for (bool just_colors : {false, true}) {
      working = editing();
      // Clone hands over a raw pointer that the caller owns, hence the wrapping. The copy must be
      // taken before the load to be of any use in the comparison.
      auto before = std::unique_ptr<rGradient>(working->Clone());
      EXPECT_FALSE(gradient_load_file(file, working, just_colors));
      EXPECT_TRUE(working->Equals(before.get()));
    }
  }
}

TEST(GradientFiles, MessagesAndThumbnailSizes) {
  EXPECT_EQ(gradient_cant_save_text("/a/b.Gradient"), "Failed to save Quellon Gradient ~)~<ct=Blue>\"/a/b.Gradient\"~> ...");
  EXPECT_EQ(gradient_cant_load_text("/a/b.Gradient"), "Failed to load Quellon Gradient ~)~<ct=Blue>\"/a/b.Gradient\"~> ...");
  EXPECT_EQ(cnGradientCantSave, "Can't Save");
  EXPECT_EQ(cnGradientCantLoad, "Can't Load");
  // Kinds 0 to 2 give fixed sizes and ignore the custom one. Kind 3 takes the custom size held
  // within 16 to 160, so 8 becomes 16 and 200 becomes 160. The value 7 is none of these and still
  // answers the custom 90.
  const struct {
    uint8_t kind;
    int32_t custom, size;
  } sizes[] = {{0, 30, 64}, {1, 30, 110}, {2, 30, 160}, {3, 30, 30}, {3, 8, 16}, {3, 200, 160}, {3, 16, 16}, {7, 90, 90}};
  // The kind is a uint8_t and would be printed as a character without the conversion to int.
  for (const auto& s : sizes) EXPECT_EQ(gradient_thumb_size(s.kind, s.custom), s.size) << int(s.kind) << " " << s.custom;
}

TEST(GradientLibrary, TreeListsFoldersWithGradientsAtAnyDepth) {
  zef_test::TempDir dir;
  // A document directly in the library adds no child; the root's children are folders.
  com_test::write_file(dir / "lib/top.Gradient", "x");
  com_test::write_file(dir / "lib/blues/a.Gradient", "x");
  com_test::write_file(dir / "lib/blues/dark/b.gradient", "x");
  com_test::write_file(dir / "lib/Deep/x/y/c.Gradient", "x");  // only deeper down
  com_test::write_file(dir / "lib/pictures/p.png", "x");
  fs::create_directories(dir / "lib/empty");

  cGradientLibraryTree tree;
  tree.Reset(dir / "lib");
  rGradLibNode* root = tree.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, 1);
  EXPECT_EQ(root->name, "lib");
  EXPECT_EQ(tree.Folder(root), slash(dir / "lib"));
  // Two of the four subfolders remain: "pictures" holds no gradient and "empty" holds nothing.
  // "blues" comes before "Deep" although plain byte order puts capitals first, so the order
  // ignores case.
  ASSERT_EQ(root->ChildCount(), 2);
  EXPECT_EQ(root->Child(0)->name, "blues");
  rGradLibNode* deep = root->Child(1);
  EXPECT_EQ(deep->name, "Deep");
  // An index past the last child answers null, so a caller may probe without asking for the count.
  EXPECT_EQ(root->Child(2), nullptr);
  // The deeper-only folder leads down to its document.
  ASSERT_EQ(deep->ChildCount(), 1);
  rGradLibNode* x = deep->Child(0);
  ASSERT_EQ(x->ChildCount(), 1);
  rGradLibNode* y = x->Child(0);
  // The relative path leaves out the library's own folder and ends in a slash, so Folder can
  // append it to the library path as it is. The level counts folders below the root: Deep, x, y
  // makes 3.
  EXPECT_EQ(y->rel_path, "Deep/x/y/");
  EXPECT_EQ(y->level, 3);
  EXPECT_EQ(y->parent, x);
  EXPECT_EQ(y->ChildCount(), 0);
  EXPECT_EQ(tree.Folder(y), slash(dir / "lib") + "Deep/x/y/");
  // "dark" is listed although its document has a lower-case extension, so the extension is matched
  // in any case.
  EXPECT_EQ(root->Child(0)->Child(0)->name, "dark");
  EXPECT_EQ(root->Child(0)->Child(0)->index, 0);

  // Resetting to a missing folder leaves no root instead of the former tree. The node pointers
  // taken above belong to that former tree and are not used after this call.
  tree.Reset(dir / "gone");
  EXPECT_EQ(tree.Root(), nullptr);
}

TEST(GradientLibrary, ThumbnailsAndTheNeighbourOfADeletedItem) {
  zef_test::TempDir dir;
  auto g = rGradient::Create();
  g->c1 = 0xFFFF0000;
  g->c2 = 0xFF0000FF;
  ASSERT_TRUE(gradient_document_write(dir / "red.Gradient", g.get()));
  // The same gradient is written again with only its kind changed, so the kind alone accounts for
  // the missing picture.
  g->kind = GRADIENT_CONTOUR;  // no renderer gradient: no picture
  ASSERT_TRUE(gradient_document_write(dir / "contour.Gradient", g.get()));

  auto paint = [](const std::string& file, uint32_t& left, uint32_t& right) {
    cBitmap bitmap(40, 40, bmf_32BGRA);
    EXPECT_TRUE(bitmap.Allocate(40, 40));
    cSurfaceBitmap surface;
    cRendererSurface rs;
    EXPECT_TRUE(surface.Bind(&bitmap, true));
    EXPECT_TRUE(rs.Attach(&surface));
    const bool drawn = gradient_thumb_paint(file, rs, 40);
    // Drawing is ended before the pixels are read from the bitmap.
    rs.Detach();
    // Columns 2 and 37 of 0 to 39 lie equally far from their edges. Being slightly inside the run
    // they hold nearly pure end colours, which is why the checks ask for more than 200 and not for
    // 255.
    left = bitmap.GetPixel(2, 20);
    right = bitmap.GetPixel(37, 20);
    return drawn;
  };
  uint32_t left = 0, right = 0;
  ASSERT_TRUE(paint(dir / "red.Gradient", left, right));
  // Red sits in bits 16 to 23 and blue in the lowest byte, so these two checks would also notice
  // exchanged channels or a mirrored run.
  EXPECT_GT((left >> 16) & 0xFF, 200u) << std::hex << left;
  EXPECT_GT(right & 0xFF, 200u) << std::hex << right;
  EXPECT_FALSE(paint(dir / "contour.Gradient", left, right));
  EXPECT_FALSE(paint(dir / "missing.Gradient", left, right));

  cThumbBrowser browser;
  com_test::fill_browser(browser, 3, 400, 300);
  // No item is chosen here, so this relies on the one that fill_browser leaves current; with none
  // current the answer would be empty, as checked further down.
  EXPECT_EQ(gradient_library_neighbour(browser), browser.Items().Item(2)->file_name);
  browser.SetCurrent(browser.Items().Item(2));
  // The item after the current one is preferred: 2 gives 3. At the end of the list there is none,
  // so 3 falls back to 2. Items count from 1.
  EXPECT_EQ(gradient_library_neighbour(browser), browser.Items().Item(3)->file_name);
  browser.SetCurrent(browser.Items().Item(3));
  EXPECT_EQ(gradient_library_neighbour(browser), browser.Items().Item(2)->file_name);
  browser.SetCurrent(nullptr);
  EXPECT_EQ(gradient_library_neighbour(browser), "");
  com_test::fill_browser(browser, 1, 400, 300);
  // With a single item nothing would remain after the deletion, so the name is empty.
  EXPECT_EQ(gradient_library_neighbour(browser), "");
}

// A listing's thumbnails are painted one after another on the thread's kept renderer: each
// equals the same document painted on a fresh renderer, byte for byte, whatever came before
// it (a larger or smaller one, a document that gave no picture, one with a distortion).
TEST(GradientLibrary, ThumbnailsOnTheKeptRendererEqualFreshOnes) {
  zef_test::TempDir dir;
  struct rDocument {
    const char* name;
    std::function<void(rGradient&)> set;
  };
  const rDocument documents[] = {
      {"linear", [](rGradient& g) { g.c1 = 0xFFFF0000u, g.c2 = 0xFF0000FFu; }},
      {"radial with a stop, half alpha",
       [](rGradient& g) {
         g.kind = GRADIENT_RADIAL, g.alpha = 128, g.c1 = 0xFF00FF00u;
         g.stops = std::make_unique<cColorEntries>();
         g.stops->AddStop(0.3, 0xFF808080u);
       }},
      {"conic, turned and waved",
       [](rGradient& g) { g.kind = GRADIENT_CONIC, g.rang = 30, g.duse = 1, g.c2 = 0x40FF8000u; }},
      {"contour", [](rGradient& g) { g.kind = GRADIENT_CONTOUR; }},
  };
  for (const rDocument& document : documents) {
    auto g = rGradient::Create();
    document.set(*g);
    ASSERT_TRUE(gradient_document_write(dir / (std::string(document.name) + ".Gradient"), g.get())) << document.name;
  }
  // The picture and whether the painter drew, on a fresh renderer or the kept one.
  auto paint = [&](const std::string& file, int32_t size, bool kept, bool& drawn) {
    cBitmap bitmap(size, size, bmf_32BGRA);
    EXPECT_TRUE(bitmap.Allocate(size, size));
    // The renderer objects live only inside their branch, so they are gone before the pixels are
    // read below. A renderer that could not be attached counts as not drawn.
    if (kept) {
      const cThreadRenderer painting(&bitmap);
      drawn = painting && gradient_thumb_paint(file, painting.Rs(), size);
    } else {
      cSurfaceBitmap surface;
      cRendererSurface rs;
      const cAttached drawing(surface, rs, &bitmap);
      drawn = drawing && gradient_thumb_paint(file, rs, size);
    }
    return zef_test::pixel_bytes(bitmap);
  };
  struct rThumb {
    const char* document;
    int32_t size;
  };
  // The order is part of the test. Large and small sizes alternate, and documents that draw follow
  // ones that give no picture, so state left on the kept renderer would show. The last entry
  // repeats the first after all the others have been painted. "missing" has no document written
  // for it.
  const rThumb listing[] = {
      {"linear", 160},  {"radial with a stop, half alpha", 16}, {"missing", 160},
      {"linear", 64},   {"conic, turned and waved", 160},      {"contour", 110},
      {"radial with a stop, half alpha", 1}, {"conic, turned and waved", 40}, {"linear", 160},
  };
  for (const rThumb& thumb : listing) {
    SCOPED_TRACE(std::string(thumb.document) + " at " + std::to_string(thumb.size));
    const std::string file = dir / (std::string(thumb.document) + ".Gradient");
    bool fresh_drawn = false, kept_drawn = false;
    // The fresh picture uses a renderer local to the call, so it is the reference for the kept
    // one.
    const std::vector<uint8_t> fresh = paint(file, thumb.size, false, fresh_drawn);
    const std::vector<uint8_t> kept = paint(file, thumb.size, true, kept_drawn);
    EXPECT_EQ(kept_drawn, fresh_drawn);
    // Both pictures are compared even when nothing was drawn, so a painter that answers false must
    // also leave the same pixels either way.
    EXPECT_TRUE(kept == fresh);
  }
}

}  // namespace
