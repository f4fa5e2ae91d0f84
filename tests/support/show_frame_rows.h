// The show's graphics frames as a PNG's image data holds them (each row after its filter byte
// 0): what the frames' deflate is given.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace test_support {

struct FrameRows {
  std::int64_t index = 0;
  std::vector<std::uint8_t> rows;
};

// The graphics frames of the whole show whose index is `wanted`, in order.
std::vector<FrameRows> ShowFrameRows(const std::function<bool(std::int64_t)>& wanted);

}  // namespace test_support
