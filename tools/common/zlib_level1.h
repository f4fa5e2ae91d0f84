// The zlib stream that zlib 1.2.13 writes at level 1 (windowBits 15, memLevel 8, the default
// strategy, the whole input in one deflate call that finishes it), to the bit, and faster: the
// PNG frames' encoder. Inputs of up to kLevel1LargestInput bytes, which zlib
// holds in its window without ever sliding it (a 320×200 frame's rows are 64,200 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

constexpr std::size_t kLevel1LargestInput = 65273;

// Appends the stream of `data` to `out`. False, with nothing appended, for an input larger than
// kLevel1LargestInput.
bool ZlibLevel1(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

// The Adler-32 checksum of the bytes (RFC 1950), 1 for none.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

// The same sum without vector instructions: what Adler32 runs on a processor without AVX2.
std::uint32_t PortableAdler32(const std::uint8_t* data, std::size_t size);

}  // namespace tools
