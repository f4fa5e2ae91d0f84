// What the files of `--frames` cost the file system alone, with no PNG to encode: the whole
// show's 10,994 files of its mean PNG size (13,007 bytes), each written unnamed and linked under
// its name in frame order, as the capture's pool writes them, from one thread and from several.
// The floor under `--frames`: however fast the encoding, a run cannot name its files faster.
//
// The files go to a new folder in the folder named by TREFOIL_BENCH_DIR, or else the current
// one (the file system is what is measured), removed after each run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontends/capture/frame_pngs.h"
#include "tools/common/output_file.h"
#include "tools/common/temporary_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShowFiles = 10994;
constexpr std::size_t kMeanPngBytes = 13007;

fs::path NewFolder() {
  const char* base = std::getenv("TREFOIL_BENCH_DIR");
  const fs::path parent = base != nullptr ? fs::path(base) : fs::current_path();
  std::random_device random;
  for (;;) {
    const fs::path folder = parent / ("trefoil-frame-files-" + std::to_string(random()));
    if (fs::create_directory(folder)) return folder;
  }
}

// Threads take the next frame, write its file unnamed, and the one that finds the front ready
// names the files in order: the pool's way, without the encoding.
bool WriteShow(const fs::path& folder, int threads, tools::OutputFile::Temporary temporary) {
  const std::vector<std::uint8_t> png(kMeanPngBytes, 0x5A);
  std::vector<std::unique_ptr<tools::OutputFile>> files(kShowFiles);
  std::vector<char> written(kShowFiles, 0);
  std::atomic<int> next{0};
  std::mutex mutex;
  int front = 0;
  bool committing = false, ok = true;
  auto work = [&] {
    for (int i; (i = next++) < kShowFiles;) {
      auto file = std::make_unique<tools::OutputFile>();
      const bool good = file->Open(frontends::FrameFileName(folder.string(), i, "png"), temporary) &&
                        file->Write(png.data(), png.size()) && file->Flush();
      std::unique_lock<std::mutex> lock(mutex);
      ok = ok && good;
      files[i] = std::move(file);
      written[i] = 1;
      if (committing) continue;
      committing = true;
      while (front < kShowFiles && written[front]) {
        const int end = static_cast<int>(
            std::find(written.begin() + front, written.end(), 0) - written.begin());
        lock.unlock();
        bool named = true;
        for (int k = front; k < end; ++k) {
          named = files[k]->Commit() && named;
          files[k].reset();
        }
        lock.lock();
        ok = ok && named;
        front = end;
      }
      committing = false;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  return ok && front == kShowFiles;
}

void ShowFiles(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const fs::path folder = NewFolder();
    const auto temporary = tools::OutputFile::TemporaryFor(folder.string());
    const auto start = std::chrono::steady_clock::now();
    const bool ok = WriteShow(folder, threads, temporary);
    const auto end = std::chrono::steady_clock::now();
    fs::remove_all(folder);
    if (!ok) {
      state.SkipWithError("a file could not be written");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(kShowFiles) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(ShowFiles)->Arg(1)->Arg(4)->Arg(14)->ArgName("threads")->UseManualTime()->Unit(
    benchmark::kMillisecond);
