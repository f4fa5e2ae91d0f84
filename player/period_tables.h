// The pitch tables of the row engine and the effect commands: PeriodTable (the period of
// every note at every finetune), NoteOfPeriod (period -> note), VibratoSine and the period limits
// of a channel.
#pragma once

#include <array>
#include <cstdint>

namespace player {

inline constexpr int kNotes = 36;      // three octaves, note 0 the lowest
inline constexpr int kFinetunes = 16;  // rows 8..15 are finetunes -8..-1
inline constexpr int kLastNotePeriod = 856;

// Row = finetune, entry 0 the largest period (lowest note), entry 35 the smallest; the
// effects take them as the channel's period limits.
// Rows 8 and 13 hold 504 and 338 where their neighbours suggest 508 and 328: kept as stored.
inline constexpr std::array<std::array<std::uint16_t, kNotes>, kFinetunes> PeriodTable = {{
    {{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302,
      285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113}},  // 0
    {{850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300,
      284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113}},  // 1
    {{844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298,
      282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112}},  // 2
    {{838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296,
      280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111}},  // 3
    {{832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312, 294,
      278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110}},  // 4
    {{826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292,
      276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109}},  // 5
    {{820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290,
      274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109}},  // 6
    {{814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288,
      272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108}},  // 7
    {{907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 504, 480, 453, 428, 404, 381, 360, 339, 320,
      302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120}},  // 8
    {{900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
      300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119}},  // 9
    {{894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
      298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118}},  // 10
    {{887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
      296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118}},  // 11
    {{881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330, 312,
      294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117}},  // 12
    {{875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 338, 309,
      292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116}},  // 13
    {{868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
      290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115}},  // 14
    {{862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
      288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114}},  // 15
}};

inline constexpr std::array<std::uint8_t, 32> VibratoSine = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

namespace detail {

// Note k of row 0 for every period 0..856: the largest k whose period is not below p. Kept
// as note numbers (not byte offsets into a row).
constexpr std::array<std::uint8_t, kLastNotePeriod + 1> BuildNoteOfPeriod() {
  constexpr const auto& row0 = PeriodTable[0];
  std::array<std::uint8_t, kLastNotePeriod + 1> table{};
  for (int p = 0; p <= kLastNotePeriod; ++p) {
    int k = 0;
    while (k + 1 < kNotes && row0[k + 1] >= p) ++k;
    table[p] = static_cast<std::uint8_t>(k);
  }
  return table;
}

inline constexpr auto kNoteOfPeriod = BuildNoteOfPeriod();

}  // namespace detail

// The table covers 0..856. A longer period lies below the lowest note in pitch, so it is
// taken to note 0, the lowest (periods 857..907 come with the negative finetunes and after
// portamento down; longer ones only from malformed pattern data).
inline int NoteOfPeriod(std::uint16_t period) {
  return period <= kLastNotePeriod ? detail::kNoteOfPeriod[period] : 0;
}

// A channel's period limits: the smallest and the largest period of its finetune row.
inline std::uint16_t MinPeriod(std::uint16_t finetune) { return PeriodTable[finetune][kNotes - 1]; }
inline std::uint16_t MaxPeriod(std::uint16_t finetune) { return PeriodTable[finetune][0]; }

}  // namespace player
