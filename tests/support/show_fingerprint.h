// The whole run folded into numbers as the machine hands it out: every scanned frame (pixels or
// cells, and the DAC) and every sound sample, in order.
//
// Two folds of the same stream. The recorded fingerprint (FNV-1a, a byte at a time) is the one
// the show is held to; the digest (eight 64-bit multiply lanes, a word at a time) sees the same
// bytes about fifty times faster, for the benchmarks and the build matrix, where hashing must
// not cost more than the show. The whole-run test checks both on the same run, so either one
// stands for the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frontend.h"

namespace test_support {

// Every frame and every sample of the whole show as it stands. When a change is meant (new
// assets, a deliberate fix), put the new values here: the whole-run test prints them.
inline constexpr std::uint64_t kShowFingerprint = 0xa34e1b48f6081662;
inline constexpr std::uint64_t kShowDigest = 0x11ac7435b531fd93;
inline constexpr std::size_t kShowFrames = 10994;
inline constexpr std::size_t kShowAudioFrames = 4946720;  // 44,100 Hz until 20 voices are set

// A fast streaming hash: the bytes fed in, however they are split, give one value.
class Digest {
 public:
  void Add(const std::uint8_t* bytes, std::size_t size);
  std::uint64_t Value() const;

 private:
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kStripe = 8 * kLanes;  // bytes a round of the lanes takes
  using Lanes = std::array<std::uint64_t, kLanes>;
  static void Round(Lanes& lanes, const std::uint8_t* stripe);

  Lanes lanes_{};
  std::array<std::uint8_t, kStripe> partial_{};
  std::size_t partialSize_ = 0;
  std::uint64_t total_ = 0;  // bytes fed in
};

// A frontend that folds what it is handed and keeps nothing else.
class FingerprintFrontend final : public platform::Frontend {
 public:
  // The recorded fingerprint costs about a second of hashing a run; the digest is always kept.
  explicit FingerprintFrontend(bool withFingerprint) : withFingerprint_(withFingerprint) {}

  void Frame(const platform::ScannedFrame& frame) override;
  void Event(const platform::MachineEvent&) override {}
  void Console(std::string_view) override {}
  void Audio(const platform::AudioBlock& block) override;

  std::uint64_t Fingerprint() const;  // valid with `withFingerprint`
  std::uint64_t DigestValue() const;
  std::size_t Frames() const { return frames_; }
  std::size_t AudioFrames() const { return audioFrames_; }

 private:
  bool withFingerprint_;
  std::size_t frames_ = 0;
  std::size_t audioFrames_ = 0;
  std::vector<std::uint64_t> frameHashes_;
  std::uint64_t audioHash_ = 0xcbf29ce484222325ull;  // FNV-1a offset basis
  Digest frameDigest_;
  Digest audioDigest_;
};

}  // namespace test_support
