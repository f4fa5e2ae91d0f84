// Record stores built by tests: records appended in the store's own layout.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace test_support {

// A TextRecord or CaptionRecord: x, y (16-bit little-endian), the length, the characters.
inline void AddPositioned(std::vector<std::uint8_t>& store, int x, int y, std::string_view text) {
  store.insert(store.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                             static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                             static_cast<std::uint8_t>(text.size())});
  store.insert(store.end(), text.begin(), text.end());
}

// A CreditLineRecord: the length, the characters.
inline void AddCreditLine(std::vector<std::uint8_t>& store, std::string_view text) {
  store.push_back(static_cast<std::uint8_t>(text.size()));
  store.insert(store.end(), text.begin(), text.end());
}

}  // namespace test_support
