// libFuzzer target: the frames' level-1 deflate against zlib's on the fuzzer's bytes; any
// difference in the stream aborts. An input whose first byte is odd is a recipe for a larger
// one (up to the largest the deflate takes): its length in the next two bytes, the rest tiled
// over it, each copy shifted by the tile's first byte, so that the fuzzer reaches block
// boundaries, long matches and far distances with few bytes of its own.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/common/zlib_level1.h"

namespace {

std::vector<std::uint8_t> Input(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || (data[0] & 1) == 0) return {data, data + size};
  const std::size_t length = (data[1] | static_cast<std::size_t>(data[2]) << 8) *
                             (tools::kLevel1LargestInput + 1) / 65536;
  const std::uint8_t* tile = data + 3;
  const std::size_t tileSize = size - 3;
  std::vector<std::uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i) {
    out[i] = static_cast<std::uint8_t>(tile[i % tileSize] + (i / tileSize) * tile[0]);
  }
  return out;
}

std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& in) {
  z_stream stream{};
  if (deflateInit(&stream, 1) != Z_OK) std::abort();
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(in.size())));
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> in = Input(data, size);
  std::vector<std::uint8_t> ours;
  if (!tools::ZlibLevel1(in.data(), in.size(), ours)) return 0;
  if (ours != Zlib(in)) {
    std::fprintf(stderr, "a stream differs from zlib's for %zu bytes\n", in.size());
    std::abort();
  }
  return 0;
}
