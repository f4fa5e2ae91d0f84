// The frames' level-1 deflate against zlib's, on frames of the show as the PNGs hold them (each
// row after its filter byte): bytes of input a second, the two writing the same stream.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/support/show_frame_rows.h"
#include "tools/common/zlib_level1.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Four frames from across the show, from the plainest (about 3 KB packed) to the busiest (29 KB).
constexpr std::int64_t kFrames[] = {1000, 4000, 6000, 9000};

// The rows of frame `k` of kFrames.
const Bytes& Rows(std::size_t k) {
  static const std::vector<test_support::FrameRows> frames =
      test_support::ShowFrameRows([](std::int64_t index) {
        return std::find(std::begin(kFrames), std::end(kFrames), index) != std::end(kFrames);
      });
  return frames.at(k).rows;
}

void Ours(benchmark::State& state) {
  const Bytes& raw = Rows(static_cast<std::size_t>(state.range(0)));
  Bytes out;
  for (auto _ : state) {
    out.clear();
    tools::ZlibLevel1(raw.data(), raw.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
  state.counters["packed"] = static_cast<double>(out.size());
}

// Every 50th graphics frame of the whole show (about 200), one after another: the mix of plain
// and busy frames that --frames meets, bytes of input a second over all of them.
void OursShow(benchmark::State& state) {
  static const std::vector<test_support::FrameRows> frames =
      test_support::ShowFrameRows([](std::int64_t index) { return index % 50 == 0; });
  Bytes out;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const test_support::FrameRows& frame : frames) {
      out.clear();
      tools::ZlibLevel1(frame.rows.data(), frame.rows.size(), out);
      benchmark::DoNotOptimize(out.data());
      bytes += static_cast<std::int64_t>(frame.rows.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["frames"] = static_cast<double>(frames.size());
}

// As the PNG writer used it: one stream kept and reset for each frame.
void Zlib(benchmark::State& state) {
  const Bytes& raw = Rows(static_cast<std::size_t>(state.range(0)));
  z_stream stream{};
  deflateInit(&stream, 1);
  Bytes out(compressBound(static_cast<uLong>(raw.size())));
  for (auto _ : state) {
    deflateReset(&stream);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    benchmark::DoNotOptimize(out.data());
  }
  deflateEnd(&stream);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
  state.counters["packed"] = static_cast<double>(stream.total_out);
}

void Adler32(benchmark::State& state) {
  const Bytes& raw = Rows(0);
  for (auto _ : state) benchmark::DoNotOptimize(tools::Adler32(raw.data(), raw.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}

void ZlibAdler32(benchmark::State& state) {
  const Bytes& raw = Rows(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(adler32(1, raw.data(), static_cast<uInt>(raw.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}

BENCHMARK(Ours)->DenseRange(0, 3)->ArgName("frame");
BENCHMARK(OursShow)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib)->DenseRange(0, 3)->ArgName("frame");
BENCHMARK(Adler32);
BENCHMARK(ZlibAdler32);

}  // namespace
