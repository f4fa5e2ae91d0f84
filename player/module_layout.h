// Where things lie in a module file. The 31-sample form: the title (20 bytes), 31 sample
// records of 30 bytes, the song length, the restart position, the 128-entry order table and
// the four-byte signature, then the patterns (64 rows of one 4-byte note per channel) and the
// sample data. The 15-sample form, which has no signature and always 4 channels, keeps the
// title and records and moves the rest up: song length at 470, orders at 472, patterns at 600.
// The reader, the music generator and the asset check all read these.
#pragma once

namespace player {

inline constexpr int kTitleBytes = 20;
inline constexpr int kRecordsAt = kTitleBytes;
inline constexpr int kRecordBytes = 30;
inline constexpr int kSampleSlots = 31;
inline constexpr int kSongLengthAt = kRecordsAt + kSampleSlots * kRecordBytes;  // 950
inline constexpr int kOrderTableAt = kSongLengthAt + 2;                         // after restart
inline constexpr int kOrderEntries = 128;
inline constexpr int kSignatureAt = kOrderTableAt + kOrderEntries;  // 1080
inline constexpr int kHeaderBytes = kSignatureAt + 4;               // 1084
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kNoteBytes = 4;

inline constexpr int kShortSampleSlots = 15;
inline constexpr int kShortSongLengthAt = kRecordsAt + kShortSampleSlots * kRecordBytes;  // 470
inline constexpr int kShortHeaderBytes = kShortSongLengthAt + 2 + kOrderEntries;          // 600

// A sample record: name (22), length in words (big-endian), finetune, volume, loop start and
// loop length in words.
inline constexpr int kRecordNameBytes = 22;
inline constexpr int kRecordLengthAt = 22;
inline constexpr int kRecordFinetuneAt = 24;
inline constexpr int kRecordVolumeAt = 25;
inline constexpr int kRecordLoopStartAt = 26;
inline constexpr int kRecordLoopLengthAt = 28;

static_assert(kSongLengthAt == 950 && kHeaderBytes == 1084 && kShortHeaderBytes == 600);

}  // namespace player
