// The accented letters and the other Western European characters of the 8×16 text-mode font
// (80h–AFh). Most accented letters are their base letter with an accent mark drawn over the
// rows it covers: on the lower case the mark takes rows 1 to 4 (which removes the dot of the
// i), the cedilla rows 12 and 13 under c and C, and the ring of Å rows 0 and 1, closing on the
// apex of the A. The capitals with a mark above them (Ä, É, Ñ, Ö, Ü) are drawn as art, their
// bodies one row shorter to leave room for the mark; so are the ligatures, the currency signs
// and the punctuation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/font_art.h"

namespace platform::font_drawing {

// An accent mark: `count` rows of art drawn from row `top` of the glyph, replacing its rows.
struct AccentMark {
  int top = 0;                             // 0..15
  int count = 0;                           // 1..4
  std::array<std::string_view, 4> rows{};  // eight characters each
};

inline constexpr AccentMark kAcute{1, 4, {"........", "...##...", "..##....", "........"}};
inline constexpr AccentMark kGrave{1, 4, {"........", "..##....", "...##...", "........"}};
inline constexpr AccentMark kCircumflex{1, 4, {"........", "..###...", ".##.##..", "........"}};
inline constexpr AccentMark kDiaeresis{1, 4, {"........", ".##.##..", ".##.##..", "........"}};
inline constexpr AccentMark kRing{1, 4, {"..###...", ".#...#..", "..###...", "........"}};
inline constexpr AccentMark kTilde{1, 4, {"........", ".###.##.", "##.###..", "........"}};
inline constexpr AccentMark kCedilla{12, 2, {"...##...", ".###....", "", ""}};
inline constexpr AccentMark kCapitalRing{0, 2, {"..###...", ".#...#..", "", ""}};

// An accented letter drawn from its base letter and a mark.
struct AccentedLetter {
  std::uint8_t code = 0;  // 80h..AFh
  char base = 'a';        // the letter it is drawn from
  AccentMark mark;
};

inline constexpr AccentedLetter kAccentedLetters[] = {
    {0x80, 'C', kCedilla},    {0x81, 'u', kDiaeresis}, {0x82, 'e', kAcute},
    {0x83, 'a', kCircumflex}, {0x84, 'a', kDiaeresis}, {0x85, 'a', kGrave},
    {0x86, 'a', kRing},       {0x87, 'c', kCedilla},   {0x88, 'e', kCircumflex},
    {0x89, 'e', kDiaeresis},  {0x8A, 'e', kGrave},     {0x8B, 'i', kDiaeresis},
    {0x8C, 'i', kCircumflex}, {0x8D, 'i', kGrave},     {0x8F, 'A', kCapitalRing},
    {0x93, 'o', kCircumflex}, {0x94, 'o', kDiaeresis}, {0x95, 'o', kGrave},
    {0x96, 'u', kCircumflex}, {0x97, 'u', kGrave},     {0x98, 'y', kDiaeresis},
    {0xA0, 'a', kAcute},      {0xA1, 'i', kAcute},     {0xA2, 'o', kAcute},
    {0xA3, 'u', kAcute},      {0xA4, 'n', kTilde},
};

inline constexpr std::uint8_t kLatinCodes[] = {
    0x8E, 0x90, 0x91, 0x92, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
};

inline constexpr std::string_view kLatinArt[] = {
    // Ä        É        æ        Æ        Ö        Ü        ¢        £
    ".##.##.. ...##... ........ ........ ##...##. ##...##. ........ ........",
    ".##.##.. ..##.... ........ ........ ##...##. ##...##. ........ ........",
    "........ ........ ........ ..#####. ........ ........ ........ ..###...",
    "..###... #######. ........ .####... .#####.. ##...##. ...##... .##.##..",
    ".##.##.. .##..##. ........ ##.##... ##...##. ##...##. ...##... .##..#..",
    "##...##. .##.#... ###.##.. ##.##... ##...##. ##...##. .#####.. .##.....",
    "##...##. .####... ...##.#. ##.####. ##...##. ##...##. ##.##.#. ####....",
    "#######. .##.#... .######. #####... ##...##. ##...##. ##.##... .##.....",
    "##...##. .##..... ##.##... ##.##... ##...##. ##...##. ##.##... .##.....",
    "##...##. .##...#. ##.##... ##.##... ##...##. ##...##. ##.##.#. .##.....",
    "##...##. .##..##. ##.##.#. ##.##.#. ##...##. ##...##. .#####.. ###..##.",
    "##...##. #######. .##.##.. ##.####. .#####.. .#####.. ...##... ##.###..",
    "........ ........ ........ ........ ........ ........ ...##... ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // ¥        ₧        ƒ        Ñ        ª        º        ¿        ⌐
    "........ ........ ........ .###.##. ........ ........ ........ ........",
    "........ ........ ........ ##.###.. ........ ........ ........ ........",
    "##..##.. ###..... ....###. ........ .####... .####... ...##... ........",
    "##..##.. ##.#.... ...##... ##...##. ....##.. ##..##.. ...##... ........",
    ".####... ##.#.#.. ...##... ###..##. .#####.. ##..##.. ........ ........",
    "..##.... ###.###. ...##... ####.##. ##..##.. ##..##.. ...##... ........",
    "######.. ##...#.. .######. #######. .###.##. .####... ...##... ........",
    "..##.... ##...#.. ...##... ##.####. ........ ........ ..##.... ######..",
    "######.. ##...#.. ...##... ##..###. #######. ######.. .##..... ##......",
    "..##.... ##...#.. ...##... ##...##. ........ ........ ##...##. ##......",
    "..##.... ##...#.. ...##... ##...##. ........ ........ ##...##. ##......",
    "..##.... ##....#. ...##... ##...##. ........ ........ .#####.. ........",
    "........ ........ ##.##... ........ ........ ........ ........ ........",
    "........ ........ .###.... ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // ¬        ½        ¼        ¡        «        »
    "........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........",
    "........ .#...... .#...... ..##.... ........ ........",
    "........ ##....#. ##....#. ..##.... ........ ........",
    "........ .#...##. .#...##. ........ ........ ........",
    "........ .#..##.. .#..##.. ..##.... ........ ........",
    "........ ...##... ...##... ..##.... ..##.##. ##.##...",
    "######.. ..##.... ..##.... ..##.... .##.##.. .##.##..",
    "....##.. .##.##.. .##..#.. .####... ##.##... ..##.##.",
    "....##.. ##....#. ##..##.. .####... .##.##.. .##.##..",
    "....##.. #....#.. #..#.#.. .####... ..##.##. ##.##...",
    "........ ....#... ...####. ..##.... ........ ........",
    "........ ...####. .....#.. ........ ........ ........",
    "........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ........ ........",
};

// Draws 80h–AFh into the 8×16 font; the printable characters must be drawn already.
constexpr void DrawTextLatin(std::span<std::uint8_t> font) {
  for (const AccentedLetter& letter : kAccentedLetters) {
    for (int r = 0; r < 16; ++r) font[letter.code * 16 + r] = font[letter.base * 16 + r];
    for (int k = 0; k < letter.mark.count; ++k) {
      font[letter.code * 16 + letter.mark.top + k] = ArtBits(letter.mark.rows[k]);
    }
  }
  DrawArtAt(font, 16, kLatinCodes, kLatinArt);
}

}  // namespace platform::font_drawing
