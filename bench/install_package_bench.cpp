// The installation package's two passes, as the install job runs them, against libzip on
// a zip of the same files.
//
// Framework: the build's own package (build/setup/install_data.idf) checked (the CRC of
// every stream) and extracted (each file inflated into memory, zlib's Adler-32 checked)
// with package_check and package_extract; the sink only counts the bytes.
// libzip: a zip of the same files, deflated at the same zlib level, opened from memory and
// every entry read into one buffer with zip_fread, which checks each file's CRC-32 at its
// end. Both sides read from memory and keep no file: the work a setup program does before
// it writes to disk.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zef_base_startup.h"
#include "setup/com_install_package.h"

namespace {

struct rFiles {
  std::string package;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  int64_t bytes = 0;
  std::vector<char> zip;
};

class cCollect : public cPackageSink {
public:
  explicit cCollect(rFiles& files) : mFiles(files) {}
  bool File(const rInstEntry& entry, std::string_view bytes) override {
    mFiles.files.emplace_back(entry.path + entry.name, std::string(bytes));
    mFiles.bytes += int64_t(bytes.size());
    return true;
  }

private:
  rFiles& mFiles;
};

class cCount : public cPackageSink {
public:
  int64_t bytes = 0;
  bool File(const rInstEntry&, std::string_view data) override {
    bytes += int64_t(data.size());
    benchmark::DoNotOptimize(data.data());
    return true;
  }
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "install_package_bench: %s\n", what);
  std::exit(1);
}

std::vector<char> make_zip(const rFiles& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!out) fail("no zip source");
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  if (!archive) fail("no zip archive");
  for (const auto& [name, bytes] : files.files) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, ZEF_PACKAGE_LEVEL) != 0)
      fail("a file does not go into the zip");
  }
  if (zip_close(archive) != 0) fail("the zip is not written");
  std::vector<char> zip;
  if (zip_source_open(out) != 0 || zip_source_seek(out, 0, SEEK_END) != 0) fail("the zip does not read back");
  zip.resize(size_t(zip_source_tell(out)));
  zip_source_seek(out, 0, SEEK_SET);
  if (zip_source_read(out, zip.data(), zip.size()) != zip_int64_t(zip.size())) fail("the zip does not read back");
  zip_source_close(out);
  zip_source_free(out);
  return zip;
}

rFiles& files() {
  static rFiles* made = [] {
    auto* f = new rFiles;
    if (!file_read_whole(ZEF_INSTALL_PACKAGE, f->package, int64_t(1) << 32)) fail("no package: build install_package");
    cCollect collect(*f);
    if (package_check(nullptr, f->package).fault != PACKAGE_OK ||
        package_extract(collect, f->package).fault != PACKAGE_OK)
      fail("the package does not read");
    f->zip = make_zip(*f);
    return f;
  }();
  return *made;
}

void BM_framework_package(benchmark::State& state) {
  const rFiles& f = files();
  for (auto _ : state) {
    cCount count;
    if (package_check(nullptr, f.package).fault != PACKAGE_OK ||
        package_extract(count, f.package).fault != PACKAGE_OK || count.bytes != f.bytes)
      state.SkipWithError("the package does not read");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_libzip_zip(benchmark::State& state) {
  const rFiles& f = files();
  std::vector<char> buffer;
  for (auto _ : state) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(f.zip.data(), f.zip.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
      state.SkipWithError("the zip does not open");
      break;
    }
    int64_t bytes = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t stat;
      zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0
                             ? zip_fopen_index(archive, zip_uint64_t(i), 0)
                             : nullptr;
      if (!file) break;
      if (buffer.size() < stat.size) buffer.resize(stat.size);
      const zip_int64_t read = zip_fread(file, buffer.data(), stat.size);
      // The CRC-32 is checked as the last byte is read; a mismatch fails the read or the close.
      if (zip_fclose(file) == 0 && read == zip_int64_t(stat.size)) bytes += read;
      benchmark::DoNotOptimize(buffer.data());
    }
    zip_discard(archive);
    if (bytes != f.bytes) state.SkipWithError("the zip does not read");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

BENCHMARK(BM_framework_package)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_libzip_zip)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    const rFiles& f = files();
    const std::string what = "the build's package, " + std::to_string(f.files.size()) + " files of " +
                             std::to_string(f.bytes) + " bytes (package " + std::to_string(f.package.size()) +
                             " bytes, zip " + std::to_string(f.zip.size()) + ") at zlib level " +
                             std::to_string(ZEF_PACKAGE_LEVEL) + ", both passes";
    zef_bench::print_time_ratio(reporter, what, "BM_framework_package", "BM_libzip_zip", "libzip", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
