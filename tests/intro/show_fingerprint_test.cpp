// The fast digest of the whole run: the same bytes give one value however the machine splits
// them into blocks, and a change anywhere shows.
#include "tests/support/show_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace test_support {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

std::uint64_t DigestOf(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
  Digest digest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    digest.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return digest.Value();
}

TEST(ShowDigest, IsTheSameHoweverTheBytesAreSplit) {
  const auto bytes = Bytes(1000);
  const std::uint64_t whole = DigestOf(bytes, bytes.size());
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 500u}) EXPECT_EQ(DigestOf(bytes, piece), whole);
}

TEST(ShowDigest, SeesEveryChangedByteAMoveAndALength) {
  const auto bytes = Bytes(1000);
  std::set<std::uint64_t> seen{DigestOf(bytes, 64)};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (std::uint8_t flip : {0x01, 0x80}) {
      auto changed = bytes;
      changed[i] ^= flip;
      EXPECT_TRUE(seen.insert(DigestOf(changed, 64)).second) << "byte " << i;
    }
  }
  auto moved = bytes;
  std::swap(moved[0], moved[64]);  // the same lane of the next round
  EXPECT_TRUE(seen.insert(DigestOf(moved, 64)).second);
  auto longer = bytes;
  longer.push_back(0);  // a trailing zero byte is still a byte
  EXPECT_TRUE(seen.insert(DigestOf(longer, 64)).second);
}

}  // namespace
}  // namespace test_support
