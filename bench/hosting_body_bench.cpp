// The image-hosting upload body for a 10 MB image: the framework's builder (the form's text
// parts around the image bytes, in one new buffer) against a plain copy of the same bytes
// into a new buffer, the least any body needs; and the builder reading the image file into
// place against the framework's plain whole-file read of that file. The aim is at most
// 1.5 times the copy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zef_base_startup.h"
#include "online/send/com_send_hosting.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t cnImageBytes = 10 * 1000 * 1000;

std::string gImage;
std::string gImageFile;
const std::vector<std::string> gLines = {"A capture of the new release", "with two lines"};
const std::string gBoundary = hosting_boundary(0x2A17);

rHostingForm form() {
  return {.boundary = gBoundary, .file_name = "screenshot007.png", .user = "ann", .password = "secret",
          .message = &gLines, .just_upload = false};
}

void BM_body(benchmark::State& state) {
  for (auto _ : state) {
    std::string body = hosting_upload_body(form(), gImage);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cnImageBytes));
}

void BM_copy(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy(gImage);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cnImageBytes));
}

void BM_body_from_file(benchmark::State& state) {
  for (auto _ : state) {
    std::string body;
    if (!hosting_upload_body_from_file(form(), gImageFile, body)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cnImageBytes));
}

void BM_read_file(benchmark::State& state) {
  for (auto _ : state) {
    std::string bytes;
    if (!file_read_whole(gImageFile, bytes, int64_t(cnImageBytes) * 2)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cnImageBytes));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = fs::temp_directory_path() / ("hosting_body_bench." + std::to_string(getpid()));
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    std::mt19937 random(7);
    gImage.resize(cnImageBytes);
    for (char& c : gImage) c = char(random() & 0xFF);
    fs::create_directories(folder);
    gImageFile = (folder / "image.png").string();
    file_write_whole(gImageFile, gImage);
    benchmark::RegisterBenchmark("hosting/body", BM_body)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("hosting/copy", BM_copy)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("hosting/body_from_file", BM_body_from_file)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("hosting/read_file", BM_read_file)->Unit(benchmark::kMillisecond)->Repetitions(5);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "10 MB body from memory", "hosting/body", "hosting/copy", "copy", "ms",
                                " (aim: the copy's time at least 0.67 of the body's)");
    zef_bench::print_time_ratio(reporter, "10 MB body from the file", "hosting/body_from_file", "hosting/read_file",
                                "file read", "ms");
    fs::remove_all(folder);
  };
  return zef_bench::run_main(argc, argv, run);
}
