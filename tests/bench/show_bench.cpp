// The whole show rendered headless, every frame and every sample handed to a frontend that
// hashes them and checked against the recorded digest (so nothing can be skipped), beside
// openmpt123 rendering the same module alone at the card's 30,870 Hz (its other settings as it
// comes: 8-tap interpolation, float WAV), the two taking turns in the same run. The figure is the
// ratio of their medians. Run it through tools/scripts/bench, which also runs it on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "show/program.h"
#include "tests/support/show_fingerprint.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The whole run from power-on to the program's end; false when any frame or sample differs.
bool RunWholeShow() {
  test_support::FingerprintFrontend frontend(false);
  platform::Machine pc;
  pc.SetFrontend(&frontend);
  pc.Run(show::RunIntro);
  return frontend.DigestValue() == test_support::kShowDigest &&
         frontend.Frames() == test_support::kShowFrames &&
         frontend.AudioFrames() == test_support::kShowAudioFrames;
}

std::string OpenmptCommand(const std::filesystem::path& out) {
  return "openmpt123 --batch --quiet --force --samplerate 30870 --output '" + out.string() +
         "' '" TREFOIL_MODULE_PATH "' >/dev/null 2>&1";
}

// One iteration: the show, then openmpt123. The time reported is the show's.
void BM_WholeShowAgainstOpenmpt123(benchmark::State& state) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) {
    state.SkipWithError("openmpt123 is not installed (apt-get install openmpt123)");
    return;
  }
  const auto out = std::filesystem::temp_directory_path() /
                   ("trefoil-bench-openmpt-" + std::to_string(std::random_device{}()) + ".wav");
  const std::string command = OpenmptCommand(out);
  std::vector<double> show;
  std::vector<double> openmpt;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    if (!RunWholeShow()) {
      state.SkipWithError("the whole run differs from the recorded one");
      break;
    }
    show.push_back(SecondsSince(start));
    state.SetIterationTime(show.back());
    start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("openmpt123 failed to render the module");
      break;
    }
    openmpt.push_back(SecondsSince(start));
  }
  std::filesystem::remove(out);
  if (show.empty() || openmpt.empty()) return;
  state.counters["show_median_ms"] = Median(show) * 1e3;
  state.counters["openmpt123_median_ms"] = Median(openmpt) * 1e3;
  state.counters["ratio"] = Median(show) / Median(openmpt);
}
BENCHMARK(BM_WholeShowAgainstOpenmpt123)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);

}  // namespace
