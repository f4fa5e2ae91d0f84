#include "tests/support/show_fingerprint.h"

#include <algorithm>
#include <cstring>

#include "tests/support/null_frontend.h"

namespace test_support {
namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr std::uint64_t kLaneMultiplier = 0x9E3779B97F4A7C15ull;  // odd: each round is a bijection

std::uint64_t LittleEndianWord(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::span<const std::uint8_t> Content(const platform::ScannedFrame& frame) {
  return frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
}

}  // namespace

// Each lane takes every eighth word: (h ^ w) × odd, rotated so that high bits reach the low ones
// in later rounds. Every round is a bijection of the lane, so one changed word always changes it.
// Inlined into the loop over the stripes, so that the lanes stay in registers there (the browser
// build does not inline it by itself).
[[gnu::always_inline]] inline void Digest::Round(Lanes& lanes, const std::uint8_t* stripe) {
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    const std::uint64_t h = (lanes[lane] ^ LittleEndianWord(stripe + 8 * lane)) * kLaneMultiplier;
    lanes[lane] = (h << 31) | (h >> 33);
  }
}

void Digest::Add(const std::uint8_t* bytes, std::size_t size) {
  total_ += size;
  if (partialSize_ > 0) {
    const std::size_t take = std::min(size, kStripe - partialSize_);
    std::memcpy(partial_.data() + partialSize_, bytes, take);
    partialSize_ += take;
    bytes += take;
    size -= take;
    if (partialSize_ < kStripe) return;
    Round(lanes_, partial_.data());
    partialSize_ = 0;
  }
  Lanes lanes = lanes_;  // a copy the bytes cannot alias, so it stays in registers
  for (; size >= kStripe; bytes += kStripe, size -= kStripe) Round(lanes, bytes);
  lanes_ = lanes;
  std::memcpy(partial_.data(), bytes, size);
  partialSize_ = size;
}

std::uint64_t Digest::Value() const {
  std::array<std::uint8_t, kStripe> last{};
  std::memcpy(last.data(), partial_.data(), partialSize_);
  Lanes tail = lanes_;
  Round(tail, last.data());
  std::uint64_t value = Mix(total_);
  for (std::uint64_t lane : tail) value = Mix(value ^ lane) * kLaneMultiplier;
  return Mix(value);
}

void FingerprintFrontend::Frame(const platform::ScannedFrame& frame) {
  ++frames_;
  const auto content = Content(frame);
  frameDigest_.Add(content.data(), content.size());
  frameDigest_.Add(frame.dac.data(), frame.dac.size());
  if (!withFingerprint_) return;
  std::uint64_t hash = Fnv1a(content.data(), content.size());
  frameHashes_.push_back(Fnv1a(frame.dac.data(), frame.dac.size(), hash));
}

void FingerprintFrontend::Audio(const platform::AudioBlock& block) {
  audioFrames_ += block.frames;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.samples);
  const std::size_t size = block.frames * 2 * sizeof(std::int16_t);
  audioDigest_.Add(bytes, size);
  if (withFingerprint_) audioHash_ = Fnv1a(bytes, size, audioHash_);
}

std::uint64_t FingerprintFrontend::Fingerprint() const {
  std::uint64_t fingerprint = audioHash_;
  for (std::uint64_t hash : frameHashes_) fingerprint = fingerprint * kFnvPrime ^ hash;
  return fingerprint;
}

std::uint64_t FingerprintFrontend::DigestValue() const {
  return Mix(frameDigest_.Value() ^ Mix(audioDigest_.Value()) * kLaneMultiplier);
}

}  // namespace test_support
