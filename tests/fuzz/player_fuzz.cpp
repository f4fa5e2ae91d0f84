// libFuzzer target: any bytes as the module in the 64 KB window of ModuleImage, loaded and
// played for a second of timer interrupts. A broken limit of the player's state aborts; the
// sanitizers and checked containers catch any access outside the player's memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/player/module_play.h"

namespace {

// The upload costs time in proportion to the sample lengths (up to two million card writes for
// one module), so lengths are kept below 1,024 words unless the title's first byte is A5h:
// the fuzzer then spends its runs on the rest of the reader and on the row engine.
void KeepSamplesShort(std::vector<std::uint8_t>& image) {
  if (image[0] == 0xA5) return;
  for (int i = 0; i < 31; ++i) image[20 + 30 * i + 22] &= 0x03;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(65536, 0);
  std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  KeepSamplesShort(image);
  const player::test::PlayResult result = player::test::PlayModule(image, 1000);
  if (!result.broken.empty()) {
    std::fprintf(stderr, "player state out of its limits: %s\n", result.broken.c_str());
    std::abort();
  }
  return 0;
}
