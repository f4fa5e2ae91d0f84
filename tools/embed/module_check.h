// The limits a tracker module must keep to be embedded as the show's music. These are the
// hard limits: what the player needs to read the module safely and what the show needs to
// reach its end. Everything else (speed, tempo, pattern breaks, the number of orders beyond
// 38) is the module's own business; the stored module's own properties are pinned by its
// tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tools {

// The first limit the module breaks, as a sentence; nothing when it keeps them all:
// - at most 64,384 bytes, a 31-sample ProTracker layout with the signature "8CHN";
// - song length 38 to 128, so that the show's end (songPosition 38) is reached;
// - every pattern that any of the 128 order entries names and every sample's data inside
//   the file;
// - samples of at most 16,383 words (the card's upload buffer and the 16-bit length),
//   finetune 0 to 15 (a row of the period table);
// - notes with sample numbers 0 to 31 and periods 0 to 856 (the player's note table);
// - no position jump (Bxx) in the patterns of order entries 0 to 37, since every scene ends
//   when songPosition equals its value and a jump can skip one; no pattern break to row 64
//   or 65 (D5E, D5F), which would start a pattern beyond its 64 rows.
std::optional<std::string> CheckModule(std::span<const std::uint8_t> module);

}  // namespace tools
