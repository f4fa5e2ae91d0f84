// Reproduces the block layer of zlib 1.2.13 (trees.c) bit for bit; its order of operations is
// zlib's, as the ties between equal frequencies make the codes depend on it.
//
// zlib: (C) 1995-2022 Jean-loup Gailly and Mark Adler. This software is provided 'as-is',
// without any express or implied warranty. Permission is granted to anyone to use it for any
// purpose, including commercial applications, and to alter it and redistribute it freely,
// subject to these restrictions: 1. The origin of this software must not be misrepresented;
// you must not claim that you wrote the original software. 2. Altered source versions must be
// plainly marked as such, and must not be misrepresented as being the original software.
// 3. This notice may not be removed or altered from any source distribution.
// (This file is such an altered version: a re-expression of zlib's trees.c.)
#include "tools/common/deflate_block.h"

#include <algorithm>
#include <iterator>

namespace tools::deflate {
namespace {

constexpr int kMaxBits = 15;          // the longest literal or distance code
constexpr int kMaxBitLengthBits = 7;  // the longest code of the bit-length code
constexpr int kBitLengthCodes = 19;
constexpr int kHeapSize = 2 * kLiteralCodes + 1;  // leaves and inner nodes of the largest tree
constexpr int kRepeatPrevious = 16;               // 3..6 more of the length before, 2 extra bits
constexpr int kRepeatZero3 = 17;                  // 3..10 zeros, 3 extra bits
constexpr int kRepeatZero11 = 18;                 // 11..138 zeros, 7 extra bits
constexpr int kStoredBlock = 0, kFixedBlock = 1, kDynamicBlock = 2;

constexpr std::uint8_t kBitLengthExtraBits[kBitLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::uint8_t kBitLengthOrder[kBitLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// The low `length` bits of the code (1 to 15) in the opposite order: all 16 swapped, halves,
// bytes, nibbles, pairs, bits, then moved down.
constexpr unsigned Reverse(unsigned code, int length) {
  unsigned x = code & 0xffff;
  x = (x >> 8 | x << 8) & 0xffff;
  x = (x >> 4 & 0x0f0f) | (x & 0x0f0f) << 4;
  x = (x >> 2 & 0x3333) | (x & 0x3333) << 2;
  x = (x >> 1 & 0x5555) | (x & 0x5555) << 1;
  return x >> (16 - length);
}

// A code: its bits as they go out (reversed) and its length.
struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

// Canonical codes from their lengths, given the count of codes of each length.
template <int kCodes>
constexpr void AssignCodes(Code (&codes)[kCodes], int maxCode, const std::uint16_t (&counts)[16]) {
  std::uint16_t next[kMaxBits + 1] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + counts[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(code);
  }
  for (int n = 0; n <= maxCode; ++n) {
    const int length = codes[n].length;
    if (length != 0) codes[n].bits = static_cast<std::uint16_t>(Reverse(next[length]++, length));
  }
}

// The fixed codes (288 literal/length codes, 286 and 287 unused but part of the canonical
// code) and the fixed distance codes, five bits each.
struct FixedCodes {
  Code literal[288];
  Code distance[kDistanceCodes];
};

constexpr FixedCodes MakeFixedCodes() {
  FixedCodes fixed;
  std::uint16_t counts[16] = {};
  for (int n = 0; n < 288; ++n) {
    const int length = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
    fixed.literal[n].length = static_cast<std::uint8_t>(length);
    ++counts[length];
  }
  AssignCodes(fixed.literal, 287, counts);
  for (int n = 0; n < kDistanceCodes; ++n) {
    fixed.distance[n] = {static_cast<std::uint16_t>(Reverse(n, 5)), 5};
  }
  return fixed;
}

constexpr FixedCodes kFixed = MakeFixedCodes();

// What is fixed about one of the block's three trees.
struct TreeKind {
  const Code* fixedCodes;         // or null (the bit-length code)
  const std::uint8_t* extraBits;  // of the codes from extraBase on
  int extraBase;
  int elements;
  int maxLength;
};

constexpr TreeKind kLiteralKind{kFixed.literal, kLengthExtraBits, kLiterals + 1, kLiteralCodes,
                                kMaxBits};
constexpr TreeKind kDistanceKind{kFixed.distance, kDistanceExtraBits, 0, kDistanceCodes, kMaxBits};
constexpr TreeKind kBitLengthKind{nullptr, kBitLengthExtraBits, 0, kBitLengthCodes,
                                  kMaxBitLengthBits};

// One Huffman tree: its leaves' frequencies in, their codes out. Nodes from `elements` on are
// the inner nodes.
struct Tree {
  std::uint32_t frequency[kLiteralCodes];  // the leaves'; the inner nodes' are in the heap
  std::uint16_t dad[kHeapSize];
  Code code[kHeapSize];
  int maxCode = -1;  // the largest code with a frequency (or made to have one)
};

// The heap and the running costs of one block, as zlib keeps them in its state; sizes in bits.
//
// zlib orders the heap by "n sorts before m": less frequent, or as frequent and no deeper. Here
// each heap entry carries its node's frequency and depth above the node's number, as
// frequency << 24 | depth << 16 | node (a block's frequencies add up to at most 16,385, a
// depth is 8 bits as zlib keeps it, a node's number is below 2^16), so that one compare of two
// entries decides it: n sorts before m when n's entry is at most m's with its node bits all set.
class TreeBuilder {
 public:
  std::uint64_t optimalBits = 0;  // the block with its dynamic codes (wraps before it adds up)
  std::uint64_t fixedBits = 0;    // the block with the fixed codes

  void Build(Tree& tree, const TreeKind& kind);

 private:
  static constexpr int kNodeBits = 16, kDepthBits = 8;
  static std::uint64_t Entry(std::uint32_t frequency, int depth, int node) {
    return (static_cast<std::uint64_t>(frequency) << kDepthBits | static_cast<std::uint8_t>(depth))
               << kNodeBits |
           static_cast<unsigned>(node);
  }
  static int Node(std::uint64_t entry) { return static_cast<int>(entry & 0xffff); }
  static int Depth(std::uint64_t entry) { return static_cast<int>(entry >> kNodeBits & 0xff); }
  static std::uint32_t Frequency(std::uint64_t entry) {
    return static_cast<std::uint32_t>(entry >> (kNodeBits + kDepthBits));
  }
  // True when the entry a sorts before b.
  static bool Smaller(std::uint64_t a, std::uint64_t b) { return a <= (b | 0xffff); }
  void DownHeap(int k);
  void BitLengths(Tree& tree, const TreeKind& kind);

  std::uint64_t heap_[kLiteralCodes + 1] = {};  // 1..heapLen_: the heap's entries
  std::uint16_t byFrequency_[kHeapSize] = {};   // heapMax_..: the nodes, the most frequent last
  int heapLen_ = 0, heapMax_ = 0;
  std::uint16_t lengthCounts_[kMaxBits + 1] = {};
};

// Restores the heap below k, leaving exactly what zlib's loop leaves. zlib walks down from k,
// at each step to the child that sorts first (the right one when they tie) and moving it up,
// until the entry it sinks, v, sorts before that child. The path it takes does not depend on v,
// and along it each entry sorts no earlier than the one above it (the heap's order, which
// holds below k), so "v sorts before the entry at step i" is false down to some step and true
// from there on: v's place is the first step where it holds. Here the walk goes down the whole
// path to its end moving every child up (one compare a step, with no branch on its outcome),
// then climbs back, moving each entry down again, while v sorts before the entry above the
// gap: it stops at that first step, every entry before it moved up as zlib moves it.
void TreeBuilder::DownHeap(int k) {
  const std::uint64_t v = heap_[k];
  const int last = heapLen_;
  int gap = k;
  for (int j = 2 * k; j < last; j = 2 * gap) {  // both children there
    j += Smaller(heap_[j + 1], heap_[j]) ? 1 : 0;
    heap_[gap] = heap_[j];
    gap = j;
  }
  if (2 * gap == last) {  // a left child alone, the heap's last entry
    heap_[gap] = heap_[last];
    gap = last;
  }
  while (gap > k && Smaller(v, heap_[gap / 2])) {
    heap_[gap] = heap_[gap / 2];
    gap /= 2;
  }
  heap_[gap] = v;
}

void TreeBuilder::Build(Tree& tree, const TreeKind& kind) {
  heapLen_ = 0;
  heapMax_ = kHeapSize;
  int maxCode = -1;
  for (int n = 0; n < kind.elements; ++n) {
    if (tree.frequency[n] != 0) {
      heap_[++heapLen_] = Entry(tree.frequency[n], 0, n);
      maxCode = n;
    } else {
      tree.code[n].length = 0;
    }
  }
  // At least two codes, so that every code has a bit: the codes 0 or 1 (which have no extra
  // bits) are made to have been seen once.
  while (heapLen_ < 2) {
    const int node = maxCode < 2 ? ++maxCode : 0;
    heap_[++heapLen_] = Entry(1, 0, node);
    tree.frequency[node] = 1;
    --optimalBits;
    if (kind.fixedCodes != nullptr) fixedBits -= kind.fixedCodes[node].length;
  }
  tree.maxCode = maxCode;
  for (int n = heapLen_ / 2; n >= 1; --n) DownHeap(n);
  int node = kind.elements;
  do {
    const std::uint64_t n = heap_[1];
    heap_[1] = heap_[heapLen_--];
    DownHeap(1);
    const std::uint64_t m = heap_[1];
    byFrequency_[--heapMax_] = static_cast<std::uint16_t>(Node(n));
    byFrequency_[--heapMax_] = static_cast<std::uint16_t>(Node(m));
    tree.dad[Node(n)] = tree.dad[Node(m)] = static_cast<std::uint16_t>(node);
    heap_[1] = Entry(Frequency(n) + Frequency(m), std::max(Depth(n), Depth(m)) + 1, node++);
    DownHeap(1);
  } while (heapLen_ >= 2);
  byFrequency_[--heapMax_] = static_cast<std::uint16_t>(Node(heap_[1]));
  BitLengths(tree, kind);
  AssignCodes(tree.code, maxCode, lengthCounts_);
}

// The codes' lengths from the tree, the longest cut to kind.maxLength: the codes too long are
// moved up beside a shorter one, then the lengths dealt out again by frequency.
void TreeBuilder::BitLengths(Tree& tree, const TreeKind& kind) {
  std::fill(std::begin(lengthCounts_), std::end(lengthCounts_), 0);
  int overflow = 0;
  tree.code[byFrequency_[heapMax_]].length = 0;  // the root
  for (int h = heapMax_ + 1; h < kHeapSize; ++h) {
    const int n = byFrequency_[h];
    int bits = tree.code[tree.dad[n]].length + 1;
    if (bits > kind.maxLength) {
      bits = kind.maxLength;
      ++overflow;
    }
    tree.code[n].length = static_cast<std::uint8_t>(bits);
    if (n > tree.maxCode) continue;  // an inner node
    ++lengthCounts_[bits];
    const int extra = n >= kind.extraBase ? kind.extraBits[n - kind.extraBase] : 0;
    const std::uint64_t f = tree.frequency[n];
    optimalBits += f * static_cast<unsigned>(bits + extra);
    if (kind.fixedCodes != nullptr) {
      fixedBits += f * static_cast<unsigned>(kind.fixedCodes[n].length + extra);
    }
  }
  if (overflow == 0) return;
  do {
    int bits = kind.maxLength - 1;
    while (lengthCounts_[bits] == 0) --bits;
    --lengthCounts_[bits];
    lengthCounts_[bits + 1] += 2;
    --lengthCounts_[kind.maxLength];
    overflow -= 2;
  } while (overflow > 0);
  int h = kHeapSize;
  for (int bits = kind.maxLength; bits != 0; --bits) {
    for (int n = lengthCounts_[bits]; n != 0;) {
      const int m = byFrequency_[--h];
      if (m > tree.maxCode) continue;
      if (tree.code[m].length != bits) {
        optimalBits += (static_cast<std::uint64_t>(bits) - tree.code[m].length) * tree.frequency[m];
        tree.code[m].length = static_cast<std::uint8_t>(bits);
      }
      --n;
    }
  }
}

// Walks a tree's code lengths (0..maxCode) as the dynamic header sends them: runs of a length
// as the length once and repeats of it, runs of zeros as one repeat code. `emit(code, extra,
// extraBits)` for each bit-length code.
template <typename Emit>
void RunsOfLengths(const Tree& tree, Emit emit) {
  const int maxCode = tree.maxCode;
  int previous = -1;
  int next = tree.code[0].length;
  int count = 0;
  int maxCount = next == 0 ? 138 : 7;
  int minCount = next == 0 ? 3 : 4;
  for (int n = 0; n <= maxCode; ++n) {
    const int length = next;
    next = n + 1 <= maxCode ? tree.code[n + 1].length : 0xffff;
    if (++count < maxCount && length == next) continue;
    if (count < minCount) {
      for (; count != 0; --count) emit(length, 0, 0);
    } else if (length != 0) {
      if (length != previous) {
        emit(length, 0, 0);
        --count;
      }
      emit(kRepeatPrevious, count - 3, 2);
    } else if (count <= 10) {
      emit(kRepeatZero3, count - 3, 3);
    } else {
      emit(kRepeatZero11, count - 11, 7);
    }
    count = 0;
    previous = length;
    if (next == 0) {
      maxCount = 138, minCount = 3;
    } else if (length == next) {
      maxCount = 6, minCount = 3;
    } else {
      maxCount = 7, minCount = 4;
    }
  }
}

// A block's codes joined for sending: each symbol's bits found by two lookups and sent by one
// Put, a literal as a match whose distance has no bits, so that the loop does not branch on
// what the symbol is (which the processor could not guess in a block that mixes the two).
struct SymbolCodes {
  // By the literal, then by 256 + the match length less kMinMatch: the literal's code, or the
  // length's code with its extra bits after it, as bits << 8 | their count (at most 15 + 5).
  std::uint32_t literalOrLength[512];
  // By the distance code, then BlockSymbols::kNoDistanceCode for a literal (no bits): the
  // code's bits and their count, and the count of its extra bits.
  struct Distance {
    std::uint16_t bits;
    std::uint8_t length;
    std::uint8_t extraBits;
  } distance[kDistanceCodes + 1];
  std::uint32_t endOfBlock;  // as literalOrLength
};

// The block's trees: literal/length, distance and the bit-length code of their lengths.
struct BlockTrees {
  Tree literal, distance, bitLength;
  TreeBuilder builder;
  SymbolCodes joined;
  int lastBitLengthRank = 0;  // the rank in kBitLengthOrder of the last bit-length code sent
};

void BuildTrees(const BlockSymbols& block, BlockTrees& trees) {
  std::copy(std::begin(block.literalFrequency), std::end(block.literalFrequency),
            trees.literal.frequency);
  trees.literal.frequency[kEndOfBlock] = 1;
  std::copy(std::begin(block.distanceFrequency), std::end(block.distanceFrequency),
            trees.distance.frequency);
  trees.builder.optimalBits = 0;
  trees.builder.fixedBits = 0;
  trees.builder.Build(trees.literal, kLiteralKind);
  trees.builder.Build(trees.distance, kDistanceKind);
  std::fill_n(trees.bitLength.frequency, kBitLengthCodes, 0);
  const auto count = [&](int code, int, int) { ++trees.bitLength.frequency[code]; };
  RunsOfLengths(trees.literal, count);
  RunsOfLengths(trees.distance, count);
  trees.builder.Build(trees.bitLength, kBitLengthKind);
  int rank = kBitLengthCodes - 1;
  while (rank >= 3 && trees.bitLength.code[kBitLengthOrder[rank]].length == 0) --rank;
  trees.lastBitLengthRank = rank;
  trees.builder.optimalBits += 3 * (static_cast<std::uint64_t>(rank) + 1) + 5 + 5 + 4;
}

void SendTrees(const BlockTrees& trees, BitWriter& bits) {
  bits.Put(static_cast<unsigned>(trees.literal.maxCode + 1 - 257), 5);
  bits.Put(static_cast<unsigned>(trees.distance.maxCode), 5);
  bits.Put(static_cast<unsigned>(trees.lastBitLengthRank + 1 - 4), 4);
  for (int rank = 0; rank <= trees.lastBitLengthRank; ++rank) {
    bits.Put(trees.bitLength.code[kBitLengthOrder[rank]].length, 3);
  }
  const auto send = [&](int code, int extra, int extraBits) {
    const Code& c = trees.bitLength.code[code];
    bits.Put(c.bits | static_cast<std::uint64_t>(extra) << c.length, c.length + extraBits);
  };
  RunsOfLengths(trees.literal, send);
  RunsOfLengths(trees.distance, send);
}

std::uint32_t Joined(const Code& code, unsigned extra, int extraBits) {
  return (code.bits | extra << code.length) << 8 |
         static_cast<std::uint32_t>(code.length + extraBits);
}

void JoinCodes(const Code* literal, const Code* distance, SymbolCodes& joined) {
  for (int n = 0; n < kLiterals; ++n) joined.literalOrLength[n] = Joined(literal[n], 0, 0);
  joined.endOfBlock = Joined(literal[kEndOfBlock], 0, 0);
  for (int lengthLess3 = 0; lengthLess3 < 256; ++lengthLess3) {
    const int code = LengthCode(lengthLess3);
    joined.literalOrLength[256 + lengthLess3] = Joined(
        literal[kLiterals + 1 + code],
        static_cast<unsigned>(lengthLess3 - kCodeTables.lengthBase[code]), kLengthExtraBits[code]);
  }
  for (int code = 0; code < kDistanceCodes; ++code) {
    joined.distance[code] = {distance[code].bits, distance[code].length, kDistanceExtraBits[code]};
  }
  joined.distance[BlockSymbols::kNoDistanceCode] = {0, 0, 0};
}

void SendSymbols(const BlockSymbols& block, const SymbolCodes& codes, BitWriter& writer) {
  // A copy of the writer in registers: through the caller's, every byte stored could have
  // changed its state, which would be read back from memory for each symbol.
  BitWriter bits = writer;
  for (int i = 0; i < block.count; ++i) {
    const std::uint32_t symbol = block.symbols[i];
    const std::uint32_t code = codes.literalOrLength[symbol & 0x1ff];
    const SymbolCodes::Distance& d =
        codes.distance[symbol >> BlockSymbols::kDistanceCodeShift & 0x1f];
    const std::uint32_t extra = symbol >> BlockSymbols::kDistanceExtraShift;
    const int codeBits = static_cast<int>(code & 0xff);
    const std::uint64_t tail = d.bits | static_cast<std::uint64_t>(extra) << d.length;
    // At most 15 + 5 + 15 + 13 bits.
    bits.Put((code >> 8) | tail << codeBits, codeBits + d.length + d.extraBits);
  }
  bits.Put(codes.endOfBlock >> 8, static_cast<int>(codes.endOfBlock & 0xff));
  writer = bits;
}

}  // namespace

void WriteBlock(BlockSymbols& block, const std::uint8_t* stored, std::size_t storedLength,
                bool last, BitWriter& bits) {
  thread_local BlockTrees trees;
  BuildTrees(block, trees);
  std::uint64_t optimalBytes = (trees.builder.optimalBits + 3 + 7) >> 3;
  const std::uint64_t fixedBytes = (trees.builder.fixedBits + 3 + 7) >> 3;
  if (fixedBytes <= optimalBytes) optimalBytes = fixedBytes;
  const unsigned lastBit = last ? 1 : 0;
  if (storedLength + 4 <= optimalBytes) {
    bits.Put(kStoredBlock << 1 | lastBit, 3);
    bits.AlignToByte();
    const auto length = static_cast<std::uint16_t>(storedLength);
    const std::uint8_t lengths[4] = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(~length), static_cast<std::uint8_t>(~length >> 8)};
    bits.PutBytes(lengths, 4);
    bits.PutBytes(stored, storedLength);
  } else if (fixedBytes == optimalBytes) {
    bits.Put(kFixedBlock << 1 | lastBit, 3);
    static const SymbolCodes fixed = [] {
      SymbolCodes joined;
      JoinCodes(kFixed.literal, kFixed.distance, joined);
      return joined;
    }();
    SendSymbols(block, fixed, bits);
  } else {
    bits.Put(kDynamicBlock << 1 | lastBit, 3);
    SendTrees(trees, bits);
    JoinCodes(trees.literal.code, trees.distance.code, trees.joined);
    SendSymbols(block, trees.joined, bits);
  }
  if (last) bits.AlignToByte();
  block.Reset();
}

}  // namespace tools::deflate
