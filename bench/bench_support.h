// What the benchmark programs share: a console reporter that keeps each benchmark's means
// for the summary after the run, the summary line of two throughputs and their ratio, and
// the program's run from its arguments to its summary (run_main).
//
//   int main(int argc, char** argv) {
//     return zef_bench::run_main(argc, argv, {.prepare = [] { return same_pictures(); },
//                                             .summary = [](const zef_bench::MeanReporter& reporter) {
//                                               zef_bench::print_time_ratio(reporter, ...);
//                                             }});
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zef_bench {

// Prints as usual and keeps, for each benchmark by name ("BM_x", or "BM_x/4" for one with
// arguments), the mean over its repetitions of the real time (in the benchmark's time unit)
// and of the bytes per second, and the last value of each counter. Runs that failed count
// for nothing.
class MeanReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& args = run.run_name.args;
      rMeans& means = mMeans[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
      means.time.Add(run.GetAdjustedRealTime());
      for (const auto& [name, counter] : run.counters) means.counters[name] = counter;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) means.rate.Add(rate->second);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 for a benchmark that did not run (or set no bytes processed, for MeanRate).
  double MeanTime(const std::string& name) const { return Find(name).time.Mean(); }
  double MeanRate(const std::string& name) const { return Find(name).rate.Mean(); }
  // 0 when the benchmark did not set the counter.
  double Counter(const std::string& name, const std::string& counter) const {
    const auto& counters = Find(name).counters;
    const auto found = counters.find(counter);
    return found == counters.end() ? 0 : found->second;
  }

private:
  struct rMean {
    double sum = 0;
    int count = 0;
    void Add(double value) {
      sum += value;
      ++count;
    }
    double Mean() const { return count == 0 ? 0 : sum / count; }
  };
  struct rMeans {
    rMean time;
    rMean rate;
    std::map<std::string, double> counters;
  };

  const rMeans& Find(const std::string& name) const {
    static const rMeans none;
    const auto found = mMeans.find(name);
    return found == mMeans.end() ? none : found->second;
  }

  std::map<std::string, rMeans> mMeans;
};

// Prints "<what>: framework <time> <unit>, <peer> <time> <unit>, ratio framework/<peer> <r>"
// from the mean times of the framework's benchmark and its peer's on the same work, r being
// the peer's time over the framework's (above 1: the framework is faster), with note after
// it when given; nothing when either did not run.
inline void print_time_ratio(const MeanReporter& reporter, const std::string& what, const std::string& ours,
                             const std::string& theirs, const char* peer, const char* unit,
                             const std::string& note = "") {
  const double our_time = reporter.MeanTime(ours);
  const double their_time = reporter.MeanTime(theirs);
  if (our_time <= 0 || their_time <= 0) return;
  std::printf("%s: framework %.2f %s, %s %.2f %s, ratio framework/%s %.2f%s\n", what.c_str(), our_time, unit, peer,
              their_time, unit, peer, their_time / our_time, note.c_str());
}

// Prints "<what>: " (when what is given), the mean throughputs of the framework's benchmark
// and its peer's, in units of scale bytes per second with the given decimals, and their
// ratio (above 1: the framework is faster); nothing when either did not run.
inline void print_rate_ratio(const MeanReporter& reporter, const std::string& what, const std::string& ours,
                             const std::string& theirs, const char* peer, double scale, const char* unit,
                             int decimals) {
  const double our_rate = reporter.MeanRate(ours);
  const double their_rate = reporter.MeanRate(theirs);
  if (our_rate <= 0 || their_rate <= 0) return;
  std::printf("%s%sframework %.*f %s, %s %.*f %s, ratio framework/%s %.2f\n", what.c_str(), what.empty() ? "" : ": ",
              decimals, our_rate / scale, unit, peer, decimals, their_rate / scale, unit, peer, our_rate / their_rate);
}
inline void print_rate_ratio(const MeanReporter& reporter, const std::string& ours, const std::string& theirs,
                             const char* peer, double scale, const char* unit, int decimals) {
  print_rate_ratio(reporter, "", ours, theirs, peer, scale, unit, decimals);
}

struct rMainRun {
  // After the library took its arguments, before the benchmarks run: what the measures need
  // made before timing starts, the check that both sides give the same result, registrations.
  // false ends the program with 1 before anything runs (prepare has said why).
  std::function<bool()> prepare;
  // After the run, from the reporter's means.
  std::function<void(const MeanReporter&)> summary;
  // Last, after a run (what prepare set up: folders, servers).
  std::function<void()> end;
};

// The benchmark library takes its own arguments (it ends the program itself for --help), the
// registered benchmarks run through a MeanReporter, and the summary prints from its means;
// the program's exit status (1 for an argument the library does not know or a failed prepare).
// argc and argv are left as the library leaves them, for an application that holds them.
inline int run_main(int& argc, char** argv, const rMainRun& run = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (run.prepare && !run.prepare()) return 1;
  MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (run.summary) run.summary(reporter);
  if (run.end) run.end();
  return 0;
}

}  // namespace zef_bench
