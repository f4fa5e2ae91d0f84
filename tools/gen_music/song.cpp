#include "tools/gen_music/song.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "tools/gen_music/instruments.h"
#include "tools/gen_music/score.h"

namespace tools::music {

// The song, A minor, 125 beats a minute: a beat is 8 rows, a pattern two bars (3.84 s). Order k
// plays while the show's songPosition is k + 1, so each section lies under its scenes:
//
//   order  pattern                       under
//   0      0 opening: pad, drone, bells  the warped logo
//   1      1 accent: hit on F, run to G  "PRESENTS:"
//   2-3    2-3 theme, light beat         the title zoom
//   4-7    4-5 groove, no lead           the first dot trails
//   8-11   6-7 hook over the groove      the second dot trails
//   12-17  8-9 drive: Am G | F E         the six flashing ripples (claps on the bit-3 flash,
//                                        open hats on the bit-2 off-beats)
//   18-25  10-11 colour: Dm7 G | Cmaj7 E the rippled dots and the orbits
//   26-29  12-13 climax: theme on drive  the brightness warp
//   30-33  2-3, 6-7 theme, hook          the credit roll (chord changes on rows 0 and 32,
//                                        one row after each roll step)
//   34-36  14 dark: A minor, B flat      the three closing captions
//   37     0 opening                     the fade (the sound is cut near its end)
//   38-40  10-11, 14 colour, dark        only elsewhere; the song loops to order 0
//
// Channels 0 kick (and F03), 1 snare and crash, 2 hats (and the busy sections' doubled backbeat),
// 3 bass, 4 pads, 5 arpeggios, 6 lead, 7 echo, second voice or crash.

namespace {

// Channels (pan: even ones slightly left, odd ones slightly right).
constexpr int kKickCh = 0, kSnareCh = 1, kHatCh = 2, kBassCh = 3;
constexpr int kPadCh = 4, kArpCh = 5, kLeadCh = 6, kEchoCh = 7;

struct Chord {
  Inst pad;
  int padRoot;  // octave 3, where the chord samples sit
  int bass;     // octave 1 or 2
  int third;    // semitones above the root: 3 minor, 4 major
};

constexpr Chord kAm{Inst::kPadMinor, 57, 33, 3};
constexpr Chord kF{Inst::kPadMajor, 53, 29, 4};
constexpr Chord kC{Inst::kPadMajor, 48, 36, 4};
constexpr Chord kG{Inst::kPadMajor, 55, 31, 4};
constexpr Chord kE{Inst::kPadMajor, 52, 28, 4};
constexpr Chord kDm7{Inst::kPadMinor7, 50, 38, 3};
constexpr Chord kCmaj7{Inst::kPadMajor7, 48, 36, 4};

using Bars = std::array<Chord, 2>;  // one chord per bar of 32 rows

// ---- drum strokes ------------------------------------------------------------------------

const std::vector<Stroke> kKicks = {
    {'x', Inst::kKick, 48},     {'o', Inst::kKick, 48, 40},
    {'t', Inst::kKick, 57, 50},  // high tom: the kick played faster
    {'u', Inst::kKick, 53, 50},  // low tom
    {'b', Inst::kKick, 43},      // boom: the kick a fifth down, its body at 35 Hz (an octave
                             // down put it at 23 Hz, below hearing, where it only cost headroom)
};
const std::vector<Stroke> kSnares = {
    {'s', Inst::kSnare, 60},
    {'g', Inst::kSnare, 60, 18},
    {'f', Inst::kSnare, 60, 22, kExtended, 0xD2},  // a ghost two ticks late: a flam
    {'m', Inst::kSnare, 60, 34},
    {'r', Inst::kSnare, 60, 26, kExtended, 0x91},  // three strokes a row
    {'R', Inst::kSnare, 60, 44, kExtended, 0x91},
    {'c', Inst::kClap, 60},
    {'C', Inst::kNoise, 69, 46, 0, 0, 1},             // crash: the noise loop fading
    {'w', Inst::kNoise, 48, 12, kVolumeSlide, 0x10},  // wind: a dark swell
};
const std::vector<Stroke> kHats = {
    {'h', Inst::kHat, 69},
    {'k', Inst::kHat, 69, 34},
    {'H', Inst::kHat, 69, 50},
    {'o', Inst::kNoise, 71, 26, 0, 0, 5},  // open hat
    {'O', Inst::kNoise, 71, 34, 0, 0, 3},
    {'d', Inst::kHat, 69, 26, kExtended, 0xD1},  // a tick late: the off-beat's swing
};

void Drums(Writer& w, std::string_view kick, std::string_view snare, std::string_view hats) {
  Lane(w, kKickCh, kick, kKicks);
  Lane(w, kSnareCh, snare, kSnares);
  Lane(w, kHatCh, hats, kHats);
}

// Where the lead, its echo and the arpeggios crowd the backbeat's band (150 Hz to 2 kHz), its
// stroke on rows 8, 24, 40 and 56 plays again on the hat channel at `volume`, in phase with the
// first, so it sounds louder than one full-volume sample can (6 dB at 64); the closed hat it
// replaces is lost under the stroke anyway. The volumes per section bring the backbeat about
// 2 dB over the other rows in that band, as in the sparser groove and drive.
void DoubleBackbeat(Writer& w, int volume) {
  for (int row = 8; row < kRows; row += 16) {
    if (w.HasNote(row, kSnareCh)) w.Double(row, kSnareCh, kHatCh, volume);
  }
}

// A crash on the phrase, left to ring out over `rows` rows on a channel that is free for it.
void Crash(Writer& w, int channel, int rows) {
  std::string lane(static_cast<std::size_t>(rows > 0 ? rows : 1), '.');
  lane[0] = 'C';
  Lane(w, channel, lane, kSnares);
}

// ---- harmony -----------------------------------------------------------------------------

// Chord pads, one per bar; `swell` > 0 fades each in from `volume` by that much a tick.
void Pads(Writer& w, const Bars& bars, int volume, int swell = 0, int channel = kPadCh) {
  for (int bar = 0; bar < 2; ++bar) {
    const Chord& c = bars[static_cast<std::size_t>(bar)];
    w.Note(32 * bar, channel, c.pad, c.padRoot, volume);
    for (int r = 1; swell > 0 && r < 24; ++r)
      w.Effect(32 * bar + r, channel, kVolumeSlide, swell << 4);
  }
}

// Chord stabs on the rows marked 'x' (accent 'X'), each fading by `fade` a tick.
void Stabs(Writer& w, const Bars& bars, std::string_view rows, int volume, int fade) {
  for (int row = 0; row < kRows && row < static_cast<int>(rows.size()); ++row) {
    const char mark = rows[static_cast<std::size_t>(row)];
    if (mark != 'x' && mark != 'X') {
      if (row > 0 && !w.Busy(row, kPadCh)) w.Effect(row, kPadCh, kVolumeSlide, fade);
      continue;
    }
    const Chord& c = bars[static_cast<std::size_t>(row / 32)];
    w.Note(row, kPadCh, c.pad, c.padRoot, mark == 'X' ? volume + 12 : volume);
  }
}

// A bass line over one bar pattern of 32 characters repeated for both bars: 'R' root,
// 'O' root an octave up, '5' fifth, 'b' the fifth below the root, '-' silence; other rows hold.
// Each note fades by `fade` a tick (0 = held).
void Bass(Writer& w, const Bars& bars, std::string_view bar, int fade, Inst inst = Inst::kBass) {
  for (int row = 0; row < kRows; ++row) {
    const char mark = bar[static_cast<std::size_t>(row % 32)];
    const int root = bars[static_cast<std::size_t>(row / 32)].bass;
    int midi = -1;
    if (mark == 'R') midi = root;
    if (mark == 'O') midi = root + 12;
    if (mark == '5') midi = root + 7;
    if (mark == 'b') midi = root - 5 >= 24 ? root - 5 : root + 7;
    if (mark == '-') w.Effect(row, kBassCh, kSetVolume, 0);
    if (midi >= 0) {
      w.Note(row, kBassCh, inst, midi);
      if (fade > 0) w.Effect(row, kBassCh, kVolumeSlide, fade);
    } else if (fade > 0 && mark != '-' && !w.Busy(row, kBassCh)) {
      w.Effect(row, kBassCh, kVolumeSlide, fade);
    }
  }
}

// Chip arpeggios: a plucked note on each row marked 'x', cycling root, third and fifth within
// the row (0xy), `octave` octaves above the pad root.
void Arps(Writer& w, const Bars& bars, std::string_view rows, int octave, int channel = kArpCh) {
  for (int row = 0; row < kRows && row < static_cast<int>(rows.size()); ++row) {
    if (rows[static_cast<std::size_t>(row)] != 'x') continue;
    const Chord& c = bars[static_cast<std::size_t>(row / 32)];
    w.Note(row, channel, Inst::kPluck, c.padRoot + 12 * octave, -1);
    w.Effect(row, channel, kArpeggio, (c.third << 4) | 7);
  }
}

// A plucked arpeggiator on sixteenths: each digit of `steps` (one per two rows) picks a chord
// tone, 0 root, 1 third, 2 fifth, 3 octave, 4 tenth, 5 twelfth; '.' rests. Each note fades.
void Sequence(Writer& w, const Bars& bars, std::string_view steps, int octave, int fade,
              Inst inst = Inst::kPluck, int channel = kArpCh) {
  for (int i = 0; i < 32 && i < static_cast<int>(steps.size()); ++i) {
    const char step = steps[static_cast<std::size_t>(i)];
    const int row = 2 * i;
    if (step < '0' || step > '5') {
      w.Effect(row, channel, kVolumeSlide, fade);
      w.Effect(row + 1, channel, kVolumeSlide, fade);
      continue;
    }
    const Chord& c = bars[static_cast<std::size_t>(row / 32)];
    const int tone = step - '0';
    const int offsets[6] = {0, c.third, 7, 12, 12 + c.third, 19};
    w.Note(row, channel, inst, c.padRoot + 12 * octave + offsets[tone]);
    w.Effect(row, channel, kVolumeSlide, fade);
    w.Effect(row + 1, channel, kVolumeSlide, fade);
  }
}

// ---- melody helpers ----------------------------------------------------------------------

const MelodyStyle kLeadStyle{Inst::kLead, -1, 6, 0x72, 0x0C, 0, 0, true};
const MelodyStyle kEchoStyle{Inst::kLead, 18, 6, 0x72, 0x0C, 0, 0, true};
const MelodyStyle kBellStyle{Inst::kBell, -1, 0, 0, 0x0C, 0x02, 0, false};
const MelodyStyle kBellEcho{Inst::kBell, 16, 0, 0, 0x0C, 0x01, 0, false};

// The lead and its echo three rows later on the channel beside it.
void LeadWithEcho(Writer& w, std::string_view notes, const MelodyStyle& lead,
                  const MelodyStyle& echo, int delay = 3) {
  Melody(w, kLeadCh, 0, notes, lead);
  std::string shifted = "r/" + std::to_string(delay) + " " + std::string(notes);
  Melody(w, kEchoCh, 0, shifted, echo);
  // An echo does not ring on into the next bar's chord.
  if (!w.HasNote(32, kEchoCh)) w.Effect(32, kEchoCh, kSetVolume, 0);
}

// The song's theme: four bars over Am F C G, in two halves.
constexpr std::string_view kThemeA = "A4/12 C5/4 E5/8 D5/4 C5/4 | ~D5/8 C5/8 A4/16";
constexpr std::string_view kThemeB = "G4/12 C5/4 E5/8 G5/8 | F5/8 E5/8 D5/8 B4/8";
constexpr std::string_view kThemeB2 = "G4/12 C5/4 E5/8 G5/4 A5/4 | G5/8 E5/8 D5/4 ~E5/12";

// A second voice under a melody: for each note the highest tone of the bar's chord at least a
// minor third below it, so the two always sound a consonance over the chord.
std::string Harmony(std::string_view notes, const Bars& bars) {
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  std::string out;
  int row = 0;
  for (std::size_t at = 0; at < notes.size();) {
    std::size_t end = notes.find_first_of(" |", at);
    if (end == std::string_view::npos) end = notes.size();
    std::string token(notes.substr(at, end - at));
    at = end + 1;
    if (token.empty()) continue;
    const std::size_t slash = token.find('/');
    std::string pitch = token.substr(0, slash);
    const bool slide = pitch[0] == '~';
    if (slide) pitch.erase(0, 1);
    if (pitch != "r") {
      const Chord& c = bars[static_cast<std::size_t>(std::min(row, kRows - 1) / 32)];
      int midi = ParsePitch(pitch) - 3;
      auto inChord = [&c](int m) {
        const int k = ((m - c.bass) % 12 + 12) % 12;
        return k == 0 || k == c.third || k == 7;
      };
      while (!inChord(midi)) --midi;
      pitch = std::string(kNames[midi % 12]) + std::to_string(midi / 12 - 1);
    }
    out += (slide ? "~" : "") + pitch + token.substr(slash) + " ";
    row += std::stoi(token.substr(slash + 1));
  }
  return out;
}

// ---- the patterns ------------------------------------------------------------------------

// 0: the quiet opening under the warped logo. A pad swells on A minor over a low drone, a bell
// figure answers itself, wind rises into the accent.
void Opening(Writer& w) {
  w.Note(0, kPadCh, Inst::kPadMinor, 57, 4);
  for (int r = 1; r < 8; ++r) w.Effect(r, kPadCh, kVolumeSlide, 0x10);
  w.Note(0, kBassCh, Inst::kSub, 33, 9);
  w.Note(32, kBassCh, Inst::kSub, 33, 9);
  MelodyStyle bell = kBellStyle;
  bell.volume = 26;
  Melody(w, kLeadCh, 8, "E5/8 A5/8 B5/4 C6/12 B5/8 G5/8 E5/16", bell);
  Melody(w, kEchoCh, 14, "E5/8 A5/8 B5/4 C6/12 B5/8 G5/8 E5/8", kBellEcho);
  Lane(w, kSnareCh, "................................................w...............", kSnares);
  for (int r = 49; r < 64; ++r) w.Effect(r, kSnareCh, kSlideUp, 2);
}

// 1: "PRESENTS:" — one big hit on F that rings, G rising under a snare run into the theme.
void Accent(Writer& w) {
  Drums(w, "b...............................x...............x.......x.x.xxxx",
        "C...............................m.......m.......m...m.m.mmrrRRRR",
        "................................h...h...h...h...h.h.h.h.hhhhhhhh");
  Pads(w, {kF, kG}, 44);
  for (int r = 1; r < 32; ++r) w.Effect(r, kPadCh, kVolumeSlide, 0x01);
  Bass(w, {kF, kG}, "R...............................", 0);
  w.Note(0, kArpCh, Inst::kVox, 53, 40);
  for (int r = 1; r < 30; ++r) w.Effect(r, kArpCh, kVolumeSlide, 0x01);
  w.Effect(30, kArpCh, kSetVolume, 0);
  Melody(w, kLeadCh, 0, "A5/16 G5/8 F5/8 | D5/16 E5/8 G5/8", kBellStyle);
  Melody(w, kEchoCh, 3, "A5/16 G5/8 F5/8 | D5/16 E5/8 G5/5", kBellEcho);
}

// The theme's bed: pads, a walking eighth bass, a light beat.
void ThemeBed(Writer& w, const Bars& bars, bool fill) {
  Pads(w, bars, 36);
  Bass(w, bars, "R.......R...O...R.......5...O...", 0x02);
  Drums(w, "x...............x.......o.......x...............x.......o.......",
        fill ? "........c...............c.......g.......c...........m.m.mmmmrrRR"
             : "........c...............c...............c...............c.......",
        "....k.......k.......k.......k.......k.......k.......k.......k...");
}

void ThemeA(Writer& w) {
  ThemeBed(w, {kAm, kF}, false);
  Crash(w, kSnareCh, 8);
  LeadWithEcho(w, kThemeA, kLeadStyle, kEchoStyle);
}

void ThemeB(Writer& w) {
  ThemeBed(w, {kC, kG}, true);
  LeadWithEcho(w, kThemeB, kLeadStyle, kEchoStyle);
}

// The full beat: kick, backbeat, sixteenth hats, a pumping bass.
void Groove(Writer& w, const Bars& bars, bool fill) {
  Drums(w, "x.........x.....x.......x.......x.........x.....x.......x.......",
        fill ? "........s.......g.......s.......g.......s.......g...s...s.s.rrRR"
             : "........s.....f.g.......s.......g.......s.....f.g.......s.......",
        "h.k.o.k.h.k.o.k.h.k.o.k.h.k.o.k.h.k.o.k.h.k.o.k.h.k.o.k.h.k.o.k.");
  Bass(w, bars, "R.R.O.R.R.R.O.R.R.R.O.R.R.5.O.5.", 0x04);
}

void GrooveA(Writer& w) {
  Groove(w, {kAm, kF}, false);
  Crash(w, kEchoCh, 32);
  Pads(w, {kAm, kF}, 30);
  Sequence(w, {kAm, kF}, "02343202023432020234320213243202", 1, 0x03);
}

void GrooveB(Writer& w) {
  Groove(w, {kC, kG}, true);
  Pads(w, {kC, kG}, 30);
  Sequence(w, {kC, kG}, "02343202023432020234320213243234", 1, 0x03);
}

// The hook over the groove.
constexpr std::string_view kHookA =
    "E5/6 E5/2 D5/4 C5/4 D5/4 E5/4 A4/8 | F5/6 E5/2 D5/4 C5/4 A4/16";
constexpr std::string_view kHookB =
    "G5/6 G5/2 F5/4 E5/4 D5/4 E5/4 C5/8 | D5/6 E5/2 D5/4 B4/4 G4/16";

constexpr int kHookDouble = 36;

void HookA(Writer& w) {
  Groove(w, {kAm, kF}, false);
  Crash(w, kSnareCh, 8);
  Pads(w, {kAm, kF}, 30);
  LeadWithEcho(w, kHookA, kLeadStyle, kEchoStyle);
  DoubleBackbeat(w, kHookDouble);
}

void HookB(Writer& w) {
  Groove(w, {kC, kG}, true);
  Pads(w, {kC, kG}, 30);
  LeadWithEcho(w, kHookB, kLeadStyle, kEchoStyle);
  DoubleBackbeat(w, kHookDouble);
}

// The strongest rhythm, under the flashing ripples: four to the floor, clap on the backbeat
// (the flash of bit 3), open hats on every off-beat (bit 2), chord stabs, a rolling bass.
void Drive(Writer& w, const Bars& bars, bool fill) {
  Drums(w, "x.......x.......x.......x.......x.......x.......x.......x.....x.",
        fill ? "........c.......g.......c.......g.......c.......g.....c.c.c.RRRR"
             : "........c.......g.......c.......g.......c.......g.......c.......",
        "..h.O.h...h.O.h...h.O.h...h.O.h...h.O.h...h.O.h...h.O.h...h.O.hH");
  Bass(w, bars, "..R.O.R...R.O.R...R.O.R...5.O.5.", 0x06);
  Stabs(w, bars, "....x.......x.......x.....x.....X.......x.......x.....x...x.....", 44, 0x04);
}

void DriveA(Writer& w) {
  Drive(w, {kAm, kG}, false);
  Crash(w, kEchoCh, 32);
  Melody(w, kLeadCh, 0,
         "A5/2 r/2 A5/2 r/2 G5/4 E5/4 r/4 E5/2 r/2 D5/4 E5/4 | "
         "D5/2 r/2 D5/2 r/2 B4/4 G4/4 r/4 G4/2 r/2 A4/4 B4/4",
         kLeadStyle);
  Sequence(w, {kAm, kG}, "03230323032303230323032303230323", 1, 0x04);
}

void DriveB(Writer& w) {
  Drive(w, {kF, kE}, true);
  Melody(w, kLeadCh, 0,
         "C6/2 r/2 C6/2 r/2 A5/4 F5/4 r/4 F5/2 r/2 E5/4 F5/4 | "
         "G#5/8 B5/8 E5/4 G#5/4 B5/8",
         kLeadStyle);
  Sequence(w, {kF, kE}, "03230323032303230323032303243434", 1, 0x04);
}

// New colour under the rippled dots and the orbits: the relative major's seventh chords, chip
// arpeggios on every row, a floating melody with its echo, a lighter kit.
void Colour(Writer& w, const Bars& bars, std::string_view melody, bool fill) {
  Drums(w, "x.........x.....x.......x.......x.........x.....x.......x.......",
        fill ? "........c.......g.......c.......g.......c.......g.......c...m.rR"
             : "........c.......g.......c.......g.......c.......g.......c.......",
        "k.d.h.d.k.d.h.d.k.d.h.d.k.d.h.d.k.d.h.d.k.d.h.d.k.d.h.d.k.d.h.d.");
  Pads(w, bars, 32, 0);
  Bass(w, bars, "R.......R.R.....5.......R...O...", 0x02);
  Arps(w, bars, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1);
  LeadWithEcho(w, melody, kLeadStyle, kEchoStyle, 4);
  DoubleBackbeat(w, 32);
}

void ColourA(Writer& w) {
  Crash(w, kSnareCh, 8);
  Colour(w, {kDm7, kG}, "A4/8 D5/8 F5/8 E5/8 | D5/8 B4/8 G4/16", false);
}

void ColourB(Writer& w) {
  Colour(w, {kCmaj7, kE}, "E5/8 G5/8 B5/8 A5/8 | G#5/12 E5/4 B4/16", true);
}

// The climax under the brightness warp: the theme over the driving kit, doubled a third below.
void Climax(Writer& w, const Bars& bars, std::string_view theme, bool fill) {
  Drive(w, bars, fill);
  MelodyStyle lead = kLeadStyle;
  lead.volume = 54;  // well over the other sections' 46, with headroom left for the doubled clap
  Melody(w, kLeadCh, 0, theme, lead);
  MelodyStyle harmony = kEchoStyle;
  harmony.volume = 32;
  Melody(w, kEchoCh, 0, Harmony(theme, bars), harmony);
  Arps(w, bars, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1);
  DoubleBackbeat(w, 56);
}

void ClimaxA(Writer& w) {
  Climax(w, {kAm, kF}, kThemeA, false);
  Crash(w, kSnareCh, 8);
}
void ClimaxB(Writer& w) { Climax(w, {kC, kG}, kThemeB2, true); }

// 14: the dark close: a heartbeat boom, the voice on A minor sinking to B flat over the A
// drone, the bell turning around the flat second.
void Dark(Writer& w) {
  Lane(w, kKickCh, "b.....o.........................b.....o.........................", kKicks);
  w.Note(0, kBassCh, Inst::kSub, 33, 14);
  w.Note(0, kPadCh, Inst::kVox, 45, 26);
  w.Note(32, kPadCh, Inst::kVox, 46, 26);
  w.Note(0, kArpCh, Inst::kPadMinor, 57, 14);
  w.Note(32, kArpCh, Inst::kPadMajor, 58, 14);
  MelodyStyle bell = kBellStyle;
  bell.volume = 32;
  Melody(w, kLeadCh, 8, "E5/8 F5/12 E5/4 | r/8 D5/8 F5/4 D5/12", bell);
  Melody(w, kEchoCh, 14, "E5/8 F5/12 E5/2 | r/12 D5/8 F5/4 D5/6", kBellEcho);
}

}  // namespace

Module ComposeSong() {
  using Writes = void (*)(Writer&);
  constexpr std::array<Writes, 15> kPatterns = {Opening, Accent,  ThemeA,  ThemeB,  GrooveA,
                                                GrooveB, HookA,   HookB,   DriveA,  DriveB,
                                                ColourA, ColourB, ClimaxA, ClimaxB, Dark};
  Module m;
  m.title = "trefoil";
  m.samples = BuildSamples();
  for (Writes write : kPatterns) {
    Pattern p;
    Writer w(p);
    write(w);
    // A looped sound rings until something stops it: a channel a pattern does not start on its
    // first row falls silent there.
    for (int c = 0; c < kChannels; ++c) {
      if (!w.Busy(0, c)) w.Effect(0, c, kSetVolume, 0);
    }
    w.Effect(0, kKickCh, kSpeed, 3);  // three ticks a row, on the first row of every pattern
    m.patterns.push_back(p);
  }
  // Order k plays while the show's song position is k + 1.
  m.orders = {0,  1,  2,  3,  4,  5,  4,  5,  6,  7, 6, 7, 8, 9,  8,  9,  8, 9,  10, 11, 10,
              11, 10, 11, 10, 11, 12, 13, 12, 13, 2, 3, 6, 7, 14, 14, 14, 0, 10, 11, 14};
  return m;
}

}  // namespace tools::music
