// Reproduces the matching of zlib 1.2.13's deflate_fast at level 1 (deflate.c) bit for bit:
// a 15-bit hash of three bytes, hash chains followed at most four links and no further back
// than 32,506 bytes, a match of eight bytes or more taken at once, the strings inside a match
// of up to four bytes entered in the chains, those of longer ones not. Position 0 is never
// matched, as zlib takes it for the empty chain. The input never slides in the window here,
// so a chain's links are positions in the input.
//
// zlib: (C) 1995-2022 Jean-loup Gailly and Mark Adler. This software is provided 'as-is',
// without any express or implied warranty. Permission is granted to anyone to use it for any
// purpose, including commercial applications, and to alter it and redistribute it freely,
// subject to these restrictions: 1. The origin of this software must not be misrepresented;
// you must not claim that you wrote the original software. 2. Altered source versions must be
// plainly marked as such, and must not be misrepresented as being the original software.
// 3. This notice may not be removed or altered from any source distribution.
// (This file is such an altered version: a re-expression of part of zlib's deflate.c.)
#include "tools/common/zlib_level1.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "tools/common/deflate_block.h"

namespace tools {
namespace {

constexpr int kHashBits = 15;
constexpr std::size_t kMaxDistance = 32768 - (deflate::kMaxMatch + deflate::kMinMatch + 1);
constexpr int kMaxChain = 4;         // links followed
constexpr int kNiceLength = 8;       // a match this long is taken without looking further
constexpr int kMaxInsertLength = 4;  // the longest match whose strings enter the chains
constexpr std::uint32_t kAdlerBase = 65521;
constexpr std::size_t kAdlerRun = 5552;  // the most bytes before the sums must be reduced

// zlib's rolling hash after three bytes: the first byte's top three bits fall out.
inline unsigned Hash(const std::uint8_t* p) {
  return ((static_cast<unsigned>(p[0]) << 10) ^ (static_cast<unsigned>(p[1]) << 5) ^ p[2]) &
         ((1u << kHashBits) - 1);
}

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// How many bytes from the start two eight-byte strings share, given their XOR (not 0).
inline int EqualBytes(std::uint64_t difference) {
  return (std::endian::native == std::endian::little ? std::countr_zero(difference)
                                                     : std::countl_zero(difference)) /
         8;
}

// How many bytes from the start the two strings share, up to `limit`.
inline int CommonLength(const std::uint8_t* a, const std::uint8_t* b, int limit) {
  int length = 0;
  for (; length + 8 <= limit; length += 8) {
    const std::uint64_t difference = Load64(a + length) ^ Load64(b + length);
    if (difference != 0) return length + EqualBytes(difference);
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// The hash chains and the block being filled, kept by each thread. A chain is never followed
// past its fourth link, and each position enters its chain once and never leaves it (the input
// does not slide), so the four latest positions of each hash are all of it that is ever read:
// they are kept side by side, the latest in the low 16 bits, so that the four candidates of a
// string come in one load instead of a walk of four dependent ones.
struct Matcher {
  std::uint64_t chains[1 << kHashBits];  // per hash, its four latest positions; 0: none
  deflate::BlockSymbols block;

  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  // Enters the string at `at` in its chain; the chain before it.
  std::uint64_t Insert(std::size_t at) {
    std::uint64_t& chain = chains[Hash(data + at)];
    const std::uint64_t before = chain;
    chain = before << 16 | at;
    return before;
  }

  // The longest match for the string at `at` along `chain`, as zlib finds it: the first of the
  // longest, ending at once at one of kNiceLength; 2 for none. The head may lie kMaxDistance
  // back, the links behind it must be closer.
  int LongestMatch(std::size_t at, std::uint64_t chain, std::size_t& matchAt) const {
    const int lookahead = static_cast<int>(std::min<std::size_t>(size - at, deflate::kMaxMatch));
    const std::size_t limit = at > kMaxDistance ? at - kMaxDistance : 0;
    const std::size_t head = Link(chain, 0);
    if (head == 0 || head < limit) return deflate::kMinMatch - 1;
    if (lookahead < kNiceLength) return WalkChain(at, chain, limit, lookahead, matchAt);
    // A head that shares all eight bytes settles it alone: the common case in runs and rows
    // repeated, cheaper than the four.
    const std::uint64_t ahead = Load64(data + at);
    if (ahead == Load64(data + head)) {
      matchAt = head;
      return Extended(at, head, lookahead);
    }
    // Each link's common length capped at kNiceLength, 0 for a link too far back or none (the
    // links only go back, so once one is out so are all behind it); the first of the largest
    // is zlib's choice, and only it is followed past kNiceLength.
    unsigned best = 0;  // capped length × 4 + (3 - link): the largest is the first longest
    for (int link = 0; link < kMaxChain; ++link) {
      const std::size_t candidate = Link(chain, link);
      const std::uint64_t difference = ahead ^ Load64(data + candidate);
      const auto length =
          static_cast<unsigned>(difference == 0 ? kNiceLength : EqualBytes(difference));
      // All ones for a link in reach, else none: no branch on a link's distance, which the
      // processor could guess no better than whether a match is found.
      const unsigned reach = 0u - static_cast<unsigned>(link == 0 || candidate > limit);
      best = std::max(best, (length * 4 + static_cast<unsigned>(kMaxChain - 1 - link)) & reach);
    }
    const int length = static_cast<int>(best / 4);
    if (length < deflate::kMinMatch) return deflate::kMinMatch - 1;
    matchAt = Link(chain, kMaxChain - 1 - static_cast<int>(best % 4));
    return length < kNiceLength ? length : Extended(at, matchAt, lookahead);
  }

  // The length of a match whose first kNiceLength bytes are known to be equal.
  int Extended(std::size_t at, std::size_t matchAt, int lookahead) const {
    return kNiceLength + CommonLength(data + at + kNiceLength, data + matchAt + kNiceLength,
                                      lookahead - kNiceLength);
  }

  // The position `link` links into the chain (0: its head).
  static std::size_t Link(std::uint64_t chain, int link) {
    return static_cast<std::size_t>(chain >> (16 * link) & 0xffff);
  }

  // The same, link by link, for a string fewer than kNiceLength bytes from the end.
  int WalkChain(std::size_t at, std::uint64_t chain, std::size_t limit, int lookahead,
                std::size_t& matchAt) const {
    int best = deflate::kMinMatch - 1;
    for (int link = 0; link < kMaxChain; ++link) {
      const std::size_t candidate = Link(chain, link);
      if (link > 0 && candidate <= limit) break;
      const int length = CommonLength(data + at, data + candidate, lookahead);
      if (length > best) {
        matchAt = candidate;
        best = length;
        if (length >= lookahead) break;
      }
    }
    return best;
  }

  void Run(deflate::BitWriter& bits);
};

void Matcher::Run(deflate::BitWriter& bits) {
  std::memset(chains, 0, sizeof chains);
  block.Reset();
  std::size_t at = 0, blockStart = 0;
  while (at < size) {
    const std::size_t lookahead = size - at;
    int length = 0;
    std::size_t matchAt = 0;
    if (lookahead >= deflate::kMinMatch) length = LongestMatch(at, Insert(at), matchAt);
    bool full;
    if (length >= deflate::kMinMatch) {
      full = block.Match(static_cast<int>(at - matchAt), length);
      if (length <= kMaxInsertLength && lookahead - length >= deflate::kMinMatch) {
        for (int k = 1; k < length; ++k) Insert(at + k);
      }
      at += length;
    } else {
      full = block.Literal(data[at]);
      ++at;
    }
    if (full) {
      deflate::WriteBlock(block, data + blockStart, at - blockStart, false, bits);
      blockStart = at;
    }
  }
  deflate::WriteBlock(block, data + blockStart, at - blockStart, true, bits);
}

#if defined(__x86_64__) || defined(__i386__)
// The sum of the eight 32-bit lanes.
__attribute__((target("avx2"))) std::uint32_t Total(__m256i v) {
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4e));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xb1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}

// 32 bytes a step in AVX2: the bytes' sum (SAD against zero), their sum weighted 32..1 (a
// multiply-add of bytes by words, then of words by ones), and the sum of the sums before each
// step, which counts 32 times in `b`.
__attribute__((target("avx2"))) std::uint32_t Avx2Adler32(const std::uint8_t* data,
                                                          std::size_t size) {
  constexpr std::size_t kStep = 32;
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  std::uint32_t a = 1, b = 0;
  while (size >= kStep) {
    const std::size_t steps = std::min(size, kAdlerRun) / kStep;
    __m256i sums = zero, weighted = zero, before = zero;
    for (std::size_t i = 0; i < steps; ++i, data += kStep) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
      before = _mm256_add_epi32(before, sums);
      sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    size -= steps * kStep;
    // The run's terms add up to no more than 32 bits can hold (the run is no longer than
    // kAdlerRun), each of them less.
    b += static_cast<std::uint32_t>(steps * kStep) * a + kStep * Total(before) + Total(weighted);
    a += Total(sums);
    a %= kAdlerBase;
    b %= kAdlerBase;
  }
  for (; size > 0; --size) b += a += *data++;
  return (b % kAdlerBase) << 16 | a % kAdlerBase;
}
#endif

}  // namespace

// The sums over runs short enough that `b` cannot pass 32 bits before it is reduced.
std::uint32_t PortableAdler32(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kGroup = 32;
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    std::size_t run = std::min(size, kAdlerRun - kAdlerRun % kGroup);
    size -= run;
    // A group at a time: each byte adds itself to `a` and (kGroup - i) times to `b`, with the
    // group's `a` before it kGroup times; sums of fixed shape the compiler turns into vectors.
    for (; run >= kGroup; run -= kGroup, data += kGroup) {
      std::uint32_t sum = 0, weighted = 0;
      for (std::size_t i = 0; i < kGroup; ++i) {
        sum += data[i];
        weighted += static_cast<std::uint32_t>(kGroup - i) * data[i];
      }
      b += a * kGroup + weighted;
      a += sum;
    }
    for (; run > 0; --run) b += a += *data++;
    a %= kAdlerBase;
    b %= kAdlerBase;
  }
  return b << 16 | a;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return Avx2Adler32(data, size);
#endif
  return PortableAdler32(data, size);
}

bool ZlibLevel1(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  if (size > kLevel1LargestInput) return false;
  thread_local const std::unique_ptr<Matcher> matcher = std::make_unique<Matcher>();
  // Stored blocks at worst, each with five bytes of its own, and the writer's 8 bytes of room.
  const std::size_t blocks = size / deflate::kBlockSymbols + 2;
  const std::size_t start = out.size();
  out.resize(start + 2 + size + 5 * blocks + 4 + 8);
  out[start] = 0x78;      // deflate, a 32 KB window
  out[start + 1] = 0x01;  // the fastest level, no dictionary; the two bytes a multiple of 31
  deflate::BitWriter bits(out.data() + start + 2);
  matcher->data = data;
  matcher->size = size;
  matcher->Run(bits);
  std::uint8_t* end = bits.end();
  const std::uint32_t adler = Adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<std::uint8_t>(adler >> shift);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return true;
}

}  // namespace tools
