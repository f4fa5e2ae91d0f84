/*
 * Checks a tracker module held in memory and returns a sentence for the first limit it breaks. The
 * steps build on each other: the header check proves that the fixed tables can be read, the order
 * table gives the number of patterns, and the sample records give the size of the data behind
 * them. The notes come last, once the pattern area is known to lie inside the file, so reading
 * them needs no further bounds tests.
 */
#include "tools/embed/module_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "memory/arena.h"
#include "player/module_layout.h"
#include "show/show_end.h"

namespace tools {
namespace {

using memory::kModuleImageBytes;  // the area the module is loaded from
using player::kHeaderBytes;
using player::kOrderEntries;
using player::kOrderTableAt;
using player::kRowsPerPattern;
using player::kSignatureAt;
using player::kSongLengthAt;
using show::kShowEndPosition;
constexpr int kChannels = 8;
constexpr std::size_t kPatternBytes = kRowsPerPattern * kChannels * player::kNoteBytes;
constexpr int kMaxSampleWords = 16383;
constexpr int kMaxFinetune = 15;
constexpr int kMaxNotePeriod = 856;
constexpr int kMaxSampleNumber = 31;

// Big-endian, high byte first: 0x12 0x34 gives 0x1234, or 4,660. The caller makes sure that at + 1
// is inside the module.
int BigWord(std::span<const std::uint8_t> m, std::size_t at) { return m[at] << 8 | m[at + 1]; }

std::string SampleName(std::size_t i) { return "sample " + std::to_string(i + 1); }

// Patterns are numbered from 0, so the highest number named plus one is the count: a highest entry
// of 20 means 21 patterns. Entries beyond the song length count too.
int PatternCount(std::span<const std::uint8_t> m) {
  const auto orders = m.subspan(kOrderTableAt, kOrderEntries);
  return 1 + *std::max_element(orders.begin(), orders.end());
}

std::optional<std::string> CheckHeader(std::span<const std::uint8_t> m) {
  if (m.size() > kModuleImageBytes) {
    return std::to_string(m.size()) + " bytes, more than the 64,384 the program holds";
  }
  // This must come before the signature and the song length are read, because both lie inside the
  // header.
  if (m.size() < kHeaderBytes) return "shorter than the 1,084-byte module header";
  const std::string_view signature(reinterpret_cast<const char*>(&m[kSignatureAt]), 4);
  if (signature != "8CHN") return "signature is not \"8CHN\" (an 8-channel module)";
  const int length = m[kSongLengthAt];
  if (length < kShowEndPosition || length > static_cast<int>(kOrderEntries)) {
    return "song length " + std::to_string(length) +
           ": it must be 38 to 128 orders for the show to reach its end";
  }
  return std::nullopt;
}

// Sample records, and the total bytes of sample data they announce.
std::optional<std::string> CheckSamples(std::span<const std::uint8_t> m, std::size_t& dataBytes) {
  dataBytes = 0;
  for (int i = 0; i < player::kSampleSlots; ++i) {
    const std::size_t at = player::kRecordsAt + player::kRecordBytes * i;
    const int words = BigWord(m, at + player::kRecordLengthAt);
    if (words > kMaxSampleWords) {
      return SampleName(i) + ": " + std::to_string(words) + " words, at most 16,383 fit";
    }
    if (const int finetune = m[at + player::kRecordFinetuneAt]; finetune > kMaxFinetune) {
      return SampleName(i) + ": finetune " + std::to_string(finetune) + ", it must be 0 to 15";
    }
    dataBytes += 2 * static_cast<std::size_t>(words);
  }
  return std::nullopt;
}

std::string NoteName(int pattern, int row, int channel) {
  return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
         std::to_string(channel);
}

// The sample number is split over two bytes, and the period takes twelve bits. Bytes 10 D6 2C 40
// give sample 0x10 | 0x2 = 18, period 0x0D6 = 214, effect C and parameter 0x40.
std::optional<std::string> CheckNote(const std::uint8_t* note, bool inShow, int pattern, int row,
                                     int channel) {
  const int sample = (note[0] & 0xF0) | (note[2] >> 4);
  const int period = (note[0] & 0x0F) << 8 | note[1];
  const int effect = note[2] & 0x0F;
  const int parameter = note[3];
  const std::string where = NoteName(pattern, row, channel) + ": ";
  if (sample > kMaxSampleNumber) return where + "sample number " + std::to_string(sample);
  if (period > kMaxNotePeriod) {
    return where + "period " + std::to_string(period) + ", above the note table's 856";
  }
  if (effect == 0xB && inShow) {
    return where + "position jump (Bxx) in an order the show plays (0 to 37)";
  }
  if (effect == 0xD && (parameter == 0x5E || parameter == 0x5F)) {
    return where + "pattern break to row 64 or 65";
  }
  return std::nullopt;
}

// The jump rule follows the pattern, not the order: a pattern used by order 5 and again by order
// 60 is held to it. The index into inShow stays in range because `patterns` is one more than the
// highest of all 128 entries.
std::optional<std::string> CheckPatterns(std::span<const std::uint8_t> m, int patterns) {
  std::vector<bool> inShow(patterns, false);
  for (int k = 0; k < kShowEndPosition; ++k) inShow[m[kOrderTableAt + k]] = true;
  for (int p = 0; p < patterns; ++p) {
    const std::uint8_t* base = &m[kHeaderBytes + p * kPatternBytes];
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const std::uint8_t* note = base + (row * kChannels + c) * player::kNoteBytes;
        if (auto problem = CheckNote(note, inShow[p], p, row, c)) return problem;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckModule(std::span<const std::uint8_t> m) {
  if (auto problem = CheckHeader(m)) return problem;
  const int patterns = PatternCount(m);
  const std::size_t patternEnd = kHeaderBytes + patterns * kPatternBytes;
  if (patternEnd > m.size()) {
    return "the order table names " + std::to_string(patterns) +
           " patterns, but the file ends inside the pattern data";
  }
  std::size_t sampleBytes = 0;
  if (auto problem = CheckSamples(m, sampleBytes)) return problem;
  // Both terms are in bytes, and the sample data is taken to follow the last pattern directly.
  // Extra bytes after it are accepted.
  if (patternEnd + sampleBytes > m.size()) {
    return "the sample data of the sample records run " +
           std::to_string(patternEnd + sampleBytes - m.size()) + " bytes past the end of the file";
  }
  return CheckPatterns(m, patterns);
}

}  // namespace tools
