// The whole show rendered headless (every frame scanned, all the sound mixed, nothing written),
// beside the time openmpt123 takes to render the same module alone, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "show/program.h"

namespace {

// Takes every frame and block and does nothing with them: the cost is the machine's own.
class CountingFrontend final : public platform::Frontend {
 public:
  void Frame(const platform::ScannedFrame&) override { ++frames; }
  void Event(const platform::MachineEvent&) override {}
  void Console(std::string_view) override {}
  void Audio(const platform::AudioBlock& block) override { audioFrames += block.frames; }
  std::int64_t frames = 0;
  std::int64_t audioFrames = 0;
};

void BM_WholeShowHeadless(benchmark::State& state) {
  double emulated = 0;
  for (auto _ : state) {
    CountingFrontend frontend;
    platform::Machine pc;
    pc.SetFrontend(&frontend);
    pc.Run(show::RunIntro);
    emulated = platform::ToSeconds(pc.Now());
    benchmark::DoNotOptimize(frontend.audioFrames);
    state.counters["frames"] = static_cast<double>(frontend.frames);
  }
  state.counters["emulated_s"] = emulated;
  state.counters["x_realtime"] = benchmark::Counter(
      emulated * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeShowHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Openmpt123RendersTheModule(benchmark::State& state) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) {
    state.SkipWithError("openmpt123 is not installed (apt-get install openmpt123)");
    return;
  }
  const auto out = std::filesystem::temp_directory_path() / "trefoil-bench-openmpt.wav";
  std::string command = "openmpt123 --batch --quiet --force --output '";
  command += out.string();
  command += "' '" TREFOIL_MODULE_PATH "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("openmpt123 failed to render the module");
      break;
    }
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_Openmpt123RendersTheModule)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
