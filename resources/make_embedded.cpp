// Writes the files the main program carries (resources/embedded/) and the tools library
// its installation carries (resources/install/iData/Tools/) from their sources:
//
//   build/resources/make_embedded [RESOURCES_FOLDER]
//
// Each icon source icons/<name>.svg becomes embedded/<name>.png, drawn by the framework's
// renderer at the side its width gives (icon_raster.h); the shape mode's picture,
// embedded/tool_shape.png, is the built-in shape tool itself drawn 24 pixels a side, so
// that the mode button shows the outline the tool draws. Each built-in tool document
// tools/<name>.txt becomes embedded/<name>.tool through the tools' save job, as the tools
// designer saves a tool (thumbnail, container, compressed document), and the same file is
// the library item install/iData/Tools/<Kind><its kind's extension> that the package
// installs ("Callout.VectorCalloutTool"). Each library/<path>/<Name><extension>.txt becomes
// the item install/iData/Tools/<path>/<Name><extension> of the kind its extension names. A
// tools/<name>.svg beside a document is the picture of its SVG element, carried in the
// container. Tools are saved with a fixed save time, so an unchanged source gives the same
// bytes. The logos in embedded/ are sources themselves. The setup window's pictures are
// made from setup/sources/ (setup_pictures.h): their words become outlines, and the JPEG
// and PNG pictures are drawn from them. Run it after changing a source and commit what it
// writes; tests draw the icons and the setup pictures again and compare, and read every
// library item. Words are drawn with the pinned fonts of the tests
// (tests/fixtures/fonts/fonts.conf), so they come out the same on every machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_platform.h"
#include "framework/vector/zef_svg.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "resources/icon_raster.h"
#include "resources/setup_pictures.h"
#include "resources/svg_lettering.h"
#include "views/com_view_kinds.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PNG without its tIME chunk, so that drawing an unchanged source again writes the
// same bytes and only a changed icon shows in a commit.
std::vector<char> without_time(const std::vector<char>& png) {
  std::vector<char> out(png.begin(), png.begin() + std::min<size_t>(8, png.size()));
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
    const size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const size_t end = std::min(png.size(), at + 12 + length);
    if (std::string_view(png.data() + at + 4, 4) != "tIME") out.insert(out.end(), png.begin() + at, png.begin() + end);
    at = end;
  }
  return out;
}

bool write_bytes(const std::vector<char>& bytes, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// The bitmap as the codec writes it; empty on failure.
std::vector<char> encoded(cBitmap* bitmap, cImage& codec) {
  cImage image(bitmap->Width(), bitmap->Height(), 0);
  if (!image.AdoptBitmap(bitmap->Share())) return {};
  cMemoryFlow flow;
  if (!flow.Open() || !codec.SaveFrom(&flow, &image)) return {};
  std::vector<char> bytes(size_t(flow.Size()));
  flow.Seek(0);
  if (!bytes.empty() && !flow.Read(bytes.data(), int32_t(bytes.size()))) return {};
  return bytes;
}

bool write_png(cBitmap* bitmap, const std::filesystem::path& path) {
  cImagePNG png;
  const std::vector<char> bytes = encoded(bitmap, png);
  return !bytes.empty() && write_bytes(without_time(bytes), path);
}

// A setup picture from its source: the lettered SVG, or the picture drawn from it.
bool write_setup_picture(const rSetupPicture& picture, const std::filesystem::path& folder) {
  const std::string name(picture.name);
  const std::string source = svg_with_lettering(read_text(folder / "sources" / (name + ".svg")));
  const std::filesystem::path target = folder / (name + std::string(picture.kind));
  if (picture.kind == ".svg") return write_bytes(std::vector<char>(source.begin(), source.end()), target);
  auto bitmap = picture_raster(source);
  if (!bitmap) return false;
  if (picture.kind == ".png") return write_png(bitmap.get(), target);
  // JPEG keeps no alpha: the sources of JPEG pictures are opaque.
  cImageJPEG jpeg(0, cnSetupJpegQuality);
  const std::vector<char> bytes = encoded(bitmap.get(), jpeg);
  return !bytes.empty() && write_bytes(bytes, target);
}

// The picture file into the first SVG element without role, as the designer loads one;
// true when there is no picture file.
bool attach_picture(rSkinSingleRoot& root, const std::filesystem::path& picture) {
  if (!std::filesystem::exists(picture)) return true;
  const std::string text = read_text(picture);
  rObjSVG* svg = svg_of_entry(entry_find_deep(root.FirstList(), DK_SVG, ROLE_NONE, false));
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  void* block = nullptr;
  if (!svg || text.empty() || !flow.Open() || !image->Open(&flow) || !mem_alloc(block, int64_t(text.size())))
    return false;
  std::memcpy(block, text.data(), text.size());
  return svg->SetImage(std::move(image), block, true, int32_t(text.size()));
}

// The save time every tool the build carries names.
constexpr rDateTime cnSavedAt{.date = {.day = 1, .month = 1, .year = 2000}, .time = {}};

// The tool document read into a root of its kind, its picture attached; null when either
// fails.
std::unique_ptr<rSkinSingleRoot> load_tool(const rEmbeddedTool& tool, const std::filesystem::path& source) {
  const std::string text = read_text(source);
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(tool.kind, tool.subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!root || text.empty() || !flow.Open() || !root->LoadFromFlow(&flow)) {
    std::fprintf(stderr, "%s: %s\n", source.c_str(), root ? root->LogText(0).c_str() : "no root");
    return nullptr;
  }
  if (!attach_picture(*root, std::filesystem::path(source).replace_extension(".svg"))) {
    std::fprintf(stderr, "%s: the picture does not load into an SVG element\n", source.c_str());
    return nullptr;
  }
  return root;
}

bool write_tool(const rEmbeddedTool& tool, rSkinSingleRoot& root, const std::filesystem::path& target) {
  std::filesystem::create_directories(target.parent_path());
  auto job = make_worker<cSaveSkin>(&root, target.string(), tool_file_header(tool.kind, tool.subtype),
                                    rSaveSkinOptions{.kind = tool.kind, .saved_at = &cnSavedAt});
  if (!job->Start(false) || job->State() != JOB_DONE) {
    std::string error;
    job->GetErrorText(errRunTime, error);
    std::fprintf(stderr, "%s: %s\n", target.c_str(), error.c_str());
    return false;
  }
  return true;
}

// A shape tool drawn over a square of side pixels in its own colours, as its mode picture;
// null when it lays out to nothing.
std::unique_ptr<cBitmap, rBitmapRelease> shape_tool_picture(rSkinSingleRoot& root, int32_t side) {
  cViewShape view(&root);
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(side, side, bmf_32BGRA));
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
  if (!view.Layout() || !bitmap->Allocate(side, side) || !target.Bind(bitmap.get(), true) || !rs.Attach(&target))
    return {};
  rs.Clear(0);
  view.Draw(&rs, &font, 0, 0, side, side, {.own_colours = true});
  target.Demultiply();
  rs.Detach();
  return bitmap;
}

// The built-in tool whose file extension the name ends with; null for none.
const rEmbeddedTool* tool_of_extension(const std::string& name) {
  for (const rEmbeddedTool& tool : cnEmbeddedTools) {
    const std::string extension = tool_file_extension(tool.kind, tool.subtype);
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      return &tool;
  }
  return nullptr;
}

// The mode picture drawn from the built-in shape tool: its name and side.
constexpr const char* cnShapeModePicture = "tool_shape";
constexpr int32_t cnModeIconSide = 24;

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(argv[0]).parent_path() / "../../resources";
  // Relative to the working folder, as fontconfig would take it relative to its own.
  setenv("FONTCONFIG_FILE", fs::absolute(folder / "../tests/fixtures/fonts/fonts.conf").c_str(), 1);
  framework_startup();
  fs::create_directories(folder / "embedded");
  int failures = 0, icons = 0, tools = 0, items = 0, pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder / "icons")) {
    if (entry.path().extension() != ".svg") continue;
    auto bitmap = icon_raster(read_text(entry.path()));
    const fs::path target = folder / "embedded" / (entry.path().stem().string() + ".png");
    if (!bitmap || !write_png(bitmap.get(), target)) {
      std::fprintf(stderr, "%s: not drawn\n", entry.path().c_str());
      ++failures;
      continue;
    }
    ++icons;
  }
  // The library is written anew: an item whose source went goes with it.
  const fs::path library = folder / "install" / "iData" / "Tools";
  fs::remove_all(library);
  fs::create_directories(library);
  for (const rEmbeddedTool& tool : cnEmbeddedTools) {
    const std::string name = fs::path(std::string(tool.name).substr(3)).stem().string();
    const fs::path source = folder / "tools" / (name + ".txt");
    const fs::path target = folder / "embedded" / (name + ".tool");
    std::unique_ptr<rSkinSingleRoot> root = load_tool(tool, source);
    if (!root || !write_tool(tool, *root, target)) {
      ++failures;
      continue;
    }
    ++tools;
    // ".VectorRectangleTool" names the library item "Rectangle.VectorRectangleTool".
    const std::string extension = tool_file_extension(tool.kind, tool.subtype);
    const std::string kind = extension.substr(7, extension.size() - 7 - 4);
    std::error_code failed;
    fs::copy_file(target, library / (kind + extension), fs::copy_options::overwrite_existing, failed);
    if (failed) {
      std::fprintf(stderr, "%s: not copied into the library: %s\n", target.c_str(), failed.message().c_str());
      ++failures;
    }
    if (tool.kind == TOOL_TYPE && tool.subtype == TYPE_TOOL_SHAPE) {
      // A root of its own: a save lays texts out with a font of its own that goes when the
      // save ends.
      std::unique_ptr<rSkinSingleRoot> drawn = load_tool(tool, source);
      auto picture = drawn ? shape_tool_picture(*drawn, cnModeIconSide) : nullptr;
      if (!picture || !write_png(picture.get(), folder / "embedded" / (std::string(cnShapeModePicture) + ".png"))) {
        std::fprintf(stderr, "%s: the shape tool draws no mode picture\n", source.c_str());
        ++failures;
      }
    }
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "library")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    const fs::path relative = fs::relative(entry.path(), folder / "library").replace_extension();
    const rEmbeddedTool* tool = tool_of_extension(relative.filename().string());
    std::unique_ptr<rSkinSingleRoot> root = tool ? load_tool(*tool, entry.path()) : nullptr;
    if (root && write_tool(*tool, *root, library / relative)) {
      ++items;
      continue;
    }
    std::fprintf(stderr, "%s: no library item of a known kind\n", entry.path().c_str());
    ++failures;
  }
  for (const rSetupPicture& picture : cnSetupPictures) {
    if (write_setup_picture(picture, folder / "setup")) {
      ++pictures;
      continue;
    }
    std::fprintf(stderr, "setup/%s%s: not made\n", std::string(picture.name).c_str(), std::string(picture.kind).c_str());
    ++failures;
  }
  std::printf("%d icons, %d tools, %d more library items, %d setup pictures, %d failures\n", icons, tools, items,
              pictures, failures);
  return failures == 0 ? 0 : 1;
}
