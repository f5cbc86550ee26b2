// Real SVG files as Debian's packages ship them (the scalable icons of tango-icon-theme,
// gradients on nearly every shape, and of adwaita-icon-theme, flat symbolic shapes), each
// drawn fitted to 64 x 64 pixels by the framework (cRendererSurface::DrawSVGSized) and by
// librsvg onto a Cairo image surface, both given the files already parsed and both clearing
// their pixels before each file: a pass draws every file of the set once.
//
// The pictures are compared first. Both map the box of the geometry that the framework finds
// (strokes left out) onto the 64 x 64 pixels. A file of which more than 3 % of the pixels
// differ by more than 8 levels from every pixel around the same place in the other picture
// (features the framework passes over: text, use, clipping, masks, filters, even-odd fills,
// dashes) is left out of the timing, and the number left out is printed (with
// ZEF_BENCH_LIST set in the environment, each by name; with ZEF_BENCH_DUMP naming a folder,
// both pictures of each as PNG files), so that both sides draw the same pictures. A file set
// that is not installed on the machine is named and skipped; with none the program says so
// and ends.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/vector/zef_svg.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr int32_t cnSide = 64;
// Files taken from each set, in the order of their paths.
constexpr size_t cnFilesPerSet = 300;

struct rFileSet {
  const char* package;
  const char* folder;
};

constexpr rFileSet cnSets[] = {
    {"tango-icon-theme", "/usr/share/icons/Tango/scalable"},
    {"adwaita-icon-theme", "/usr/share/icons/Adwaita/scalable"},
};

struct rUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};

// One file, parsed by both.
struct rFile {
  std::string path;
  std::unique_ptr<cImageSVG> ours;
  std::unique_ptr<RsvgHandle, rUnref> theirs;
  RsvgRectangle viewport{};  // librsvg's viewport for the document: its own size
  rRectD box{};              // the geometry's box in user space, as the framework finds it
  // The viewBox's mapping onto the viewport (scale, then move), which librsvg applies and
  // the framework does not.
  double view_scale = 1, view_x = 0, view_y = 0;
};

struct rFiles {
  std::vector<rFile> files;
  size_t found = 0;        // files in the installed sets
  size_t unreadable = 0;   // refused by either reader
  size_t different = 0;    // pictures that differ
};

// The SVG files of the set, sorted, one per distinct target (the themes link names).
std::vector<std::string> files_of(const rFileSet& set) {
  std::vector<std::string> paths;
  std::error_code error;
  if (!std::filesystem::is_directory(set.folder, error)) return paths;
  for (auto it = std::filesystem::recursive_directory_iterator(set.folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_symlink(error) || !it->is_regular_file(error) || it->path().extension() != ".svg") continue;
    paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
  if (paths.size() > cnFilesPerSet) paths.resize(cnFilesPerSet);
  return paths;
}

bool parse(rFile& file) {
  file.ours = svg_load_file(file.path);
  if (!file.ours) return false;
  file.ours->Bounds(file.box);
  if (!(file.box.x2 > file.box.x1) || !(file.box.y2 > file.box.y1)) return false;
  file.theirs.reset(rsvg_handle_new_from_file(file.path.c_str(), nullptr));
  if (!file.theirs) return false;
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(file.theirs.get(), &width, &height) || !(width > 0) || !(height > 0)) {
    width = height = 100;
  }
  file.viewport = {0, 0, width, height};
  gboolean has_width = false, has_height = false, has_box = false;
  RsvgLength w{}, h{};
  RsvgRectangle view{};
  rsvg_handle_get_intrinsic_dimensions(file.theirs.get(), &has_width, &w, &has_height, &h, &has_box, &view);
  if (has_box && view.width > 0 && view.height > 0) {
    // xMidYMid meet, SVG's default.
    file.view_scale = std::min(width / view.width, height / view.height);
    file.view_x = (width - view.width * file.view_scale) / 2 - view.x * file.view_scale;
    file.view_y = (height - view.height * file.view_scale) / 2 - view.y * file.view_scale;
  }
  return true;
}

struct rOurs {
  rOurs() : bitmap(cnSide, cnSide, bmf_32BGRA) {
    ok = bitmap.Allocate(0, 0) && surface.Bind(&bitmap, true) && rs.Attach(&surface);
  }
  void Draw(rFile& file) {
    rs.Clear(0xFFFFFFFFu);
    rs.DrawSVGSized(file.ours.get(), nullptr, cnSide, cnSide, 0, 0);
  }
  cBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  bool ok = false;
};

struct rTheirs {
  rTheirs() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnSide, cnSide)) {}
  ~rTheirs() { cairo_surface_destroy(surface); }
  bool Draw(rFile& file) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The geometry's box onto the pixels, as DrawSVGSized maps it, with the viewBox's
    // mapping that librsvg adds undone first.
    const rRectD& b = file.box;
    cairo_scale(cr, cnSide / (b.x2 - b.x1), cnSide / (b.y2 - b.y1));
    cairo_translate(cr, -b.x1, -b.y1);
    cairo_scale(cr, 1 / file.view_scale, 1 / file.view_scale);
    cairo_translate(cr, -file.view_x, -file.view_y);
    const bool drawn = rsvg_handle_render_document(file.theirs.get(), cr, &file.viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return drawn;
  }
  cairo_surface_t* surface;
};

// Both pictures as PNG files into the folder (for a look at why they differ).
void dump(const char* folder, size_t index, rOurs& ours, rTheirs& theirs) {
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnSide, cnSide);
  uint8_t* pixels = cairo_image_surface_get_data(copy);
  const int stride = cairo_image_surface_get_stride(copy);
  for (int32_t y = 0; y < cnSide; ++y) std::memcpy(pixels + int64_t(y) * stride, ours.bitmap.ScanLine(y), 4 * cnSide);
  cairo_surface_mark_dirty(copy);
  const std::string base = std::string(folder) + "/" + std::to_string(index);
  cairo_surface_write_to_png(copy, (base + "_framework.png").c_str());
  cairo_surface_write_to_png(theirs.surface, (base + "_librsvg.png").c_str());
  cairo_surface_destroy(copy);
}

// The share of pixels whose colour is more than 8 levels from every pixel of the other
// picture around the same place (3 x 3): edges, where the two rasterisers' coverage and the
// placement of thin strokes differ by a fraction of a pixel, count as the same.
double difference(rOurs& ours, rTheirs& theirs) {
  const uint8_t* cairo = cairo_image_surface_get_data(theirs.surface);
  const int stride = cairo_image_surface_get_stride(theirs.surface);
  auto close = [](const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a[c]) - int(b[c])) > 8) return false;
    }
    return true;
  };
  int64_t off = 0;
  for (int32_t y = 0; y < cnSide; ++y) {
    for (int32_t x = 0; x < cnSide; ++x) {
      const uint8_t* a = ours.bitmap.ScanLine(y) + 4 * x;
      bool matched = false;
      for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, cnSide - 1) && !matched; ++ny) {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, cnSide - 1) && !matched; ++nx) {
          matched = close(a, cairo + int64_t(ny) * stride + 4 * nx);
        }
      }
      off += !matched;
    }
  }
  return double(off) / double(cnSide * cnSide);
}

rFiles& files() {
  static rFiles set = [] {
    rFiles made;
    rOurs ours;
    rTheirs theirs;
    for (const rFileSet& s : cnSets) {
      const std::vector<std::string> paths = files_of(s);
      if (paths.empty()) {
        std::printf("%s is not installed (no SVG files under %s): its files are left out\n", s.package, s.folder);
        continue;
      }
      made.found += paths.size();
      for (const std::string& path : paths) {
        rFile file;
        file.path = path;
        if (!parse(file)) {
          ++made.unreadable;
          if (std::getenv("ZEF_BENCH_LIST")) std::printf("refused: %s\n", path.c_str());
          continue;
        }
        ours.Draw(file);
        const double share = theirs.Draw(file) ? difference(ours, theirs) : 1.0;
        if (share > 0.03) {
          ++made.different;
          if (std::getenv("ZEF_BENCH_LIST")) {
            std::printf("drawn differently (%.1f %%): %zu %s\n", share * 100, made.different, path.c_str());
          }
          if (const char* folder = std::getenv("ZEF_BENCH_DUMP")) dump(folder, made.different, ours, theirs);
          continue;
        }
        made.files.push_back(std::move(file));
      }
    }
    return made;
  }();
  return set;
}

void BM_framework_files(benchmark::State& state) {
  rOurs ours;
  if (!ours.ok) state.SkipWithError("no surface");
  for (auto _ : state) {
    for (rFile& file : files().files) ours.Draw(file);
  }
}

void BM_librsvg_files(benchmark::State& state) {
  rTheirs theirs;
  for (auto _ : state) {
    for (rFile& file : files().files) {
      if (!theirs.Draw(file)) state.SkipWithError("librsvg failed");
    }
  }
}

BENCHMARK(BM_framework_files)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_librsvg_files)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  // The set is found and checked first: without one there is nothing to run.
  const rFiles& set = files();
  std::printf("SVG files found: %zu; refused by either reader: %zu; drawn differently: %zu; timed: %zu\n", set.found,
              set.unreadable, set.different, set.files.size());
  if (set.files.empty()) {
    std::printf("no file set to draw: install tango-icon-theme or adwaita-icon-theme\n");
    return 0;
  }
  return zef_bench::run_main(argc, argv, {.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, std::to_string(set.files.size()) + " SVG files at 64 x 64",
                                "BM_framework_files", "BM_librsvg_files", "librsvg", "ms");
  }});
}
