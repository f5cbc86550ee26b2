// The tool settings file and the placed-tool blocks.
//
// Settings: a line tool with 100 user attributes (colours, pen widths, text spacings, fonts,
// shadows and two gradients with stops) saved into memory and loaded back (parsed, matched
// against the list and applied to the tool), against zlib (compress2 and uncompress at
// level 9, the container's level) deflating and inflating the same document text: the
// whole of a settings save or load beside the compression every save and load includes (no
// peer does the whole; the two lines are labelled references).
//
// Blocks: a 500-element tool (rectangles, circles, lines and paths with their own colours
// and widths, a third of them in groups) saved by its view into a block and loaded back
// through the view, against the bare tool-file jobs (cSaveSkin into a memory stream,
// cLoadSkin from one) on the same tool and the same bytes: what the views add to the jobs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_kinds.h"

namespace {

// The multipliers are odd, so each channel runs through all 256 values before it repeats and
// neighbouring elements get different colours. For i = 3 the products 111, 273 and 39 give
// "[111,17,39,255]"; alpha stays at 255.
std::string colour_value(int i) {
  return "[" + std::to_string(i * 37 % 256) + "," + std::to_string(i * 91 % 256) + "," + std::to_string(i * 13 % 256) +
         ",255]";
}

// Wraps the body in a complete tool document, a 1000 by 1000 header and one outer group, and
// parses it from memory, so a body has to close every group it opens itself. The caller owns the
// root returned, which is never null: a tool that does not read ends the process, since there
// would be nothing to measure.
std::unique_ptr<rSkinSingleRoot> read_tool(const std::string& body, uint8_t subtype) {
  const std::string text = "~}~\\tool@type\\~<scdx = 1000 >~<scdy = 1000 >~{initialize}~[tooltype<group>]" + body +
                           "~]~\\\\";
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(TOOL_TYPE, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  // The order matters: the root is tested before it is used, and the flow is opened before the
  // root loads from it.
  if (!root || !flow.Open() || !root->LoadFromFlow(&flow)) {
    std::fprintf(stderr, "the benchmark's tool does not read\n");
    std::exit(1);
  }
  return root;
}

// 100 user attributes, two of them gradients.
std::unique_ptr<rSkinSingleRoot> settings_tool() {
  std::string body;
  // The 98 commands are 14 rounds of seven: 42 pen colours and 14 each of pen widths, text
  // spacings, fonts and shadows. With the two gradients below they make the 100 attributes that
  // settings_case insists on, so a change to either loop bound must be matched there. The index in
  // the name keeps the names distinct.
  for (int i = 0; i < 98; ++i) {
    const std::string name = "user_Attribute_" + std::to_string(i);
    switch (i % 7) {
      case 0:
      case 1:
      case 2:
        body += "~<pencolor=" + colour_value(i) + ";name=" + name + ">";
        break;
      case 3:
        // For i = 3 this writes a width of 4.25; the widths run from 1.25 to 5.25.
        body += "~<penwidth=" + std::to_string(1 + i % 5) + ".25;name=" + name + ">";
        break;
      case 4:
        body += "~<textspacing=0." + std::to_string(i % 10) + ";name=" + name + ">";
        break;
      case 5:
        body += "~{font <face=\"Arial\";size=" + std::to_string(10 + i % 9) + ";attr=[BOLD];name=" + name + ">}";
        break;
      default:
        body += "~{shadow <drop=2;effect=BLUR;blur=2;track=SE;fromfill=yes;name=" + name + ">}";
        break;
    }
    // A line is drawn after every tenth command, at i = 9, 19 and so on up to 89, nine in all.
    // They carry no name and stand between the attributes as drawing elements do in a real tool.
    if (i % 10 == 9) body += "~{draw_line <entry;x1=" + std::to_string(i) + ";y1=0;x2=100;y2=100>}";
  }
  for (int i = 0; i < 2; ++i)
    body += "~[gradient <gbox=no;animate=no;name=user_Gradient_" + std::to_string(i) +
            ";kind=RADIAL;c1=" + colour_value(i) + ";c2=" + colour_value(i + 5) +
            ">]~{color_stop <offs=0.250000;color=[255,0,0,255]>}~{color_stop <offs=0.750000;color=[0,0,255,128]>}~]";
  return read_tool(body, TYPE_TOOL_LINE);
}

// 500 drawables, a third of them in groups of ten.
std::unique_ptr<rSkinSingleRoot> block_tool() {
  std::string body;
  for (int i = 0; i < 500; ++i) {
    // A group opens at i = 0, 30, ... 480 and closes after the element with i % 30 == 9, so ten
    // elements fall inside and the next twenty outside. That makes 17 groups with 170 of the 500
    // elements. The last one closes at 489, so the loop must not end between an opening and its
    // closing element.
    if (i % 30 == 0) body += "~[foreach<group;name=g" + std::to_string(i) + ">]";
    body += "~<pencolor=" + colour_value(i) + ">~<penwidth=" + std::to_string(1 + i % 4) + ">";
    // Both coordinates stay in 0 to 899, so a rectangle of 60 by 40 ends at 959 at most, inside
    // the 1000 by 1000 tool.
    const std::string x = std::to_string(i * 7 % 900), y = std::to_string(i * 13 % 900);
    switch (i % 4) {
      case 0:
        body += "~<fillcolor=" + colour_value(i + 1) + ">~{draw_rectangle <entry;x=" + x + ";y=" + y + ";dx=60;dy=40;cr=4>}";
        break;
      case 1:
        body += "~{draw_circle <entry;x=" + x + ";y=" + y + ";r=" + std::to_string(5 + i % 30) + ">}";
        break;
      case 2:
        body += "~{draw_line <entry;x1=" + x + ";y1=" + y + ";x2=" + y + ";y2=" + x + ">}";
        break;
      default:
        // A path is a group of its own and ends with its own closing mark. At i = 39 the path's
        // mark is followed by the one that closes the surrounding group.
        body += "~[draw_path <entry>]~{moveto <x=" + x + ";y=" + y + ">}~{lineto <x=" + y + ";y=" + x +
                ">}~{lineto <x=500;y=500>}~{close}~]";
        break;
    }
    if (i % 30 == 9) body += "~]";
  }
  return read_tool(body, TYPE_TOOL_SHAPE);
}

// The inputs shared by the four settings benchmarks. Both sides work from the same document, so
// their times and byte rates can be compared.
struct rSettingsCase {
  std::unique_ptr<rSkinSingleRoot> root;
  std::unique_ptr<cToolAttrs> attrs;
  std::vector<uint8_t> file;      // what Save wrote
  std::string document;           // its document text
  std::vector<uint8_t> deflated;  // that text through zlib at level 9
};

// Copies the whole flow, from its start whatever the current position, and leaves the position at
// the end. A caller that reads the flow again has to seek first. The read length is an int32_t,
// which limits this to content below 2 GiB.
std::vector<uint8_t> flow_content(cFlow& flow) {
  std::vector<uint8_t> bytes(size_t(flow.Size()));
  flow.Seek(0);
  if (!bytes.empty()) flow.Read(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

// Built on the first call and kept until the process ends. The library calls a benchmark function
// several times while it looks for an iteration count, and the static keeps those calls from
// building the case again. Each benchmark calls this before its loop, so the building is not
// timed.
rSettingsCase& settings_case() {
  static rSettingsCase* made = [] {
    auto c = new rSettingsCase;
    c->root = settings_tool();
    c->attrs = std::make_unique<cToolAttrs>("", "/home/u/Tools/Bench.VectorLineTool");
    c->attrs->Collect(c->root.get());
    // The summary prints "100 attributes" as fixed text; this check stops the run if the collected
    // list does not agree with it.
    if (c->attrs->Count() != 100) {
      std::fprintf(stderr, "the benchmark's tool has %d attributes\n", c->attrs->Count());
      std::exit(1);
    }
    cMemoryFlow file;
    if (!file.Rewrite() || !c->attrs->SaveToFlow(&file)) std::exit(1);
    c->file = flow_content(file);
    // flow_content left the position at the end, and the container has to be read from the
    // beginning.
    file.Seek(0);
    cXFile container;
    if (!container.OpenRead(&file, cToolAttrs::cnSignature)) std::exit(1);
    cWriteFlow* document = container.ReadDocument(false);
    // The text is copied out while the container is still alive. Zero bytes at its end are dropped
    // afterwards, so the sizes and rates count text alone.
    c->document.resize(size_t(document->Size()));
    document->Seek(0);
    document->Read(c->document.data(), int32_t(c->document.size()));
    while (!c->document.empty() && c->document.back() == '\0') c->document.pop_back();
    // compressBound gives the largest size the output can need. compress2 then replaces size with
    // the length it wrote, and the second resize cuts the buffer to that.
    uLongf size = compressBound(uLong(c->document.size()));
    c->deflated.resize(size);
    if (compress2(c->deflated.data(), &size, reinterpret_cast<const Bytef*>(c->document.data()),
                  uLong(c->document.size()), 9) != Z_OK)
      std::exit(1);
    c->deflated.resize(size);
    return c;
  }();
  return *made;
}

// Each iteration saves into a new memory flow, so the flow's own allocations are part of the time.
// The rate counts the document's text, not the smaller file, which puts it on the same basis as
// zlib's.
void BM_framework_settings_save(benchmark::State& state) {
  rSettingsCase& c = settings_case();
  for (auto _ : state) {
    cMemoryFlow file;
    if (!file.Rewrite() || !c.attrs->SaveToFlow(&file)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(file.Size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.document.size()));
}

void BM_zlib_settings_deflate(benchmark::State& state) {
  rSettingsCase& c = settings_case();
  // Allocated once outside the loop, so the reference times deflating without the buffer's
  // allocation.
  std::vector<uint8_t> out(compressBound(uLong(c.document.size())));
  for (auto _ : state) {
    // The size is the capacity going in and the written length coming out, so it has to be set
    // again in every iteration.
    uLongf size = uLongf(out.size());
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(c.document.data()), uLong(c.document.size()), 9) !=
        Z_OK)
      state.SkipWithError("compress2 failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.document.size()));
}

// Reads the saved file back into the same list and the same tool it was saved from, so every
// stored attribute has its counterpart there.
void BM_framework_settings_load(benchmark::State& state) {
  rSettingsCase& c = settings_case();
  for (auto _ : state) {
    cMemoryFlow file = cMemoryFlow::CreateOnMemory(c.file.data(), int64_t(c.file.size()));
    if (!file.Open() || !c.attrs->LoadFromFlow(&file, c.root.get(), false)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.document.size()));
}

void BM_zlib_settings_inflate(benchmark::State& state) {
  rSettingsCase& c = settings_case();
  // An exact fit: the deflated data was made from this same trimmed text.
  std::vector<uint8_t> out(c.document.size());
  for (auto _ : state) {
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, c.deflated.data(), uLong(c.deflated.size())) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.document.size()));
}

// The view is built over a bare pointer to the root, so the root has to live as long as the view.
// The header is made from the same type and subtype that block_tool reads its tool with, and both
// load benchmarks pass it on.
struct rBlockCase {
  std::unique_ptr<rSkinSingleRoot> root;
  std::unique_ptr<cViewShape> view;
  std::vector<uint8_t> block;
  std::string header = tool_file_header(TOOL_TYPE, TYPE_TOOL_SHAPE);
};

rBlockCase& block_case() {
  static rBlockCase* made = [] {
    auto c = new rBlockCase;
    c->root = block_tool();
    c->view = std::make_unique<cViewShape>(c->root.get());
    const void* data = nullptr;
    int32_t size = 0;
    if (!c->view->SaveToolToBlock(data, size)) std::exit(1);
    // Copied into the case's own storage because the save benchmark goes on saving through this
    // same view; the load benchmarks keep reading these bytes whatever those saves do.
    c->block.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return c;
  }();
  return *made;
}

void BM_framework_block_save(benchmark::State& state) {
  rBlockCase& c = block_case();
  for (auto _ : state) {
    const void* data = nullptr;
    int32_t size = 0;
    if (!c.view->SaveToolToBlock(data, size)) state.SkipWithError("block save failed");
    benchmark::DoNotOptimize(data);
  }
}

// The same root and header as the view's save, with the job started directly on a new memory flow
// and no thumbnail made.
void BM_job_block_save(benchmark::State& state) {
  rBlockCase& c = block_case();
  for (auto _ : state) {
    cMemoryFlow flow;
    flow.Rewrite();
    cSaveSkin save(c.root.get(), "", c.header, {.kind = TOOL_TYPE, .no_thumbnail = true, .flow = &flow});
    if (!save.Start(false)) state.SkipWithError("job save failed");
    benchmark::DoNotOptimize(flow.Size());
  }
}

void BM_framework_block_load(benchmark::State& state) {
  rBlockCase& c = block_case();
  // Loading returns a new root, so the reader needs none of its own and serves all iterations.
  cViewShape reader(nullptr);
  for (auto _ : state) {
    // The root is destroyed at the end of each iteration, so the time includes freeing 500
    // elements. The bare job below pays the same cost.
    std::unique_ptr<rSkinSingleRoot> root =
        reader.LoadToolFromBlock(c.block.data(), int32_t(c.block.size()), c.header, TOOL_TYPE, TYPE_TOOL_SHAPE);
    if (!root) state.SkipWithError("block load failed");
    benchmark::DoNotOptimize(root.get());
  }
}

void BM_job_block_load(benchmark::State& state) {
  rBlockCase& c = block_case();
  for (auto _ : state) {
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(c.block.data(), int64_t(c.block.size()));
    flow.Open();
    cLoadSkin load("", c.header, TOOL_TYPE, TYPE_TOOL_SHAPE, &flow);
    if (!load.Start(false)) state.SkipWithError("job load failed");
    // Takes the loaded root out of the job, so that it is released here as in the view's
    // benchmark.
    std::unique_ptr<rSkinSingleRoot> root = load.TakeRoot();
    benchmark::DoNotOptimize(root.get());
  }
}

// The summary looks results up by these function names as strings; a renamed function has to be
// renamed there too.
BENCHMARK(BM_framework_settings_save)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_zlib_settings_deflate)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_framework_settings_load)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_zlib_settings_inflate)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_framework_block_save)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_job_block_save)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_framework_block_load)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_job_block_load)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // Must come before run_main, since the cases parse their tools when the first benchmark asks for
  // them.
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    // Normally returns the case the benchmarks used; if a filter left them all out, it is built
    // here for the sizes in the label.
    const rSettingsCase& s = settings_case();
    const std::string settings = "settings of 100 attributes (" + std::to_string(s.document.size()) + " bytes of text, " +
                                 std::to_string(s.file.size()) + " in the file)";
    // zlib does a part of the work, not the same work: its lines are references.
    const std::string part = "reference, a part of the work: " + settings;
    zef_bench::print_time_ratio(reporter, part + ", save", "BM_framework_settings_save", "BM_zlib_settings_deflate",
                                "zlib deflate", "us");
    zef_bench::print_time_ratio(reporter, part + ", load", "BM_framework_settings_load", "BM_zlib_settings_inflate",
                                "zlib inflate", "us");
    const std::string block = "block of a 500-element tool (" + std::to_string(block_case().block.size()) + " bytes)";
    zef_bench::print_time_ratio(reporter, block + ", save", "BM_framework_block_save", "BM_job_block_save", "bare job",
                                "us");
    zef_bench::print_time_ratio(reporter, block + ", load", "BM_framework_block_load", "BM_job_block_load", "bare job",
                                "us");
  };
  return zef_bench::run_main(argc, argv, run);
}
