// Writing notes into patterns: pitches as MIDI numbers mapped to each instrument's notes, drum
// lanes drawn as one character per row, melodies written as "A4/8 C5/4 ~E5/8 r/4".
#pragma once

#include <string_view>
#include <vector>

#include "tools/gen_music/instruments.h"
#include "tools/gen_music/module_file.h"

namespace tools::music {

// Effect numbers as the module stores them.
enum Fx : int {
  kArpeggio = 0x0,
  kSlideUp = 0x1,
  kSlideDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kVolumeSlide = 0xA,
  kSetVolume = 0xC,
  kExtended = 0xE,  // E9y retrigger, ECy cut, EDy delay
  kSpeed = 0xF,
};

int ParsePitch(std::string_view name);  // "A4" = 69, "C#5" = 73, "Bb3" = 58

class Writer {
 public:
  explicit Writer(Pattern& pattern) : pattern_(pattern) {}
  // A note of an instrument at a MIDI pitch; volume >= 0 adds Cxx.
  void Note(int row, int channel, Inst inst, int midi, int volume = -1);
  // A note without a sample number: the channel keeps its sample and volume.
  void Bare(int row, int channel, Inst inst, int midi);
  void Effect(int row, int channel, int effect, int param);
  bool Busy(int row, int channel) const;     // a note or an effect already there
  bool HasNote(int row, int channel) const;  // a note there
  // The note and sample of `from` again on `to`, at `volume` (Cxx), replacing what was there.
  void Double(int row, int from, int to, int volume);

 private:
  Pattern& pattern_;
};

// One kind of drum stroke: the character that draws it, what it plays and, for looped sounds,
// the fade (volume slide down per tick) written on the rows that follow it.
struct Stroke {
  char symbol = 'x';
  Inst inst = Inst::kKick;
  int midi = 48;
  int volume = -1;
  int effect = 0;
  int param = 0;
  int fade = 0;
};

// `steps` holds up to 64 characters, one per row; '.' and ' ' leave the row alone.
void Lane(Writer& w, int channel, std::string_view steps, const std::vector<Stroke>& strokes);

struct MelodyStyle {
  Inst inst = Inst::kLead;
  int volume = -1;       // Cxx on each note row; -1 = the sample's default
  int vibratoDelay = 6;  // rows into a note before vibrato starts (0 = none)
  int vibrato = 0x62;    // 4xy parameter
  int glide = 0x0C;      // 3xx speed for notes written with '~'
  int decay = 0;         // A0y on the note's later rows instead of vibrato (plucked sounds)
  int transpose = 0;     // semitones
  bool release = true;   // C00 on a rest
};

// Writes a melody from `row`; notes past row 63 are dropped. Returns the row after it.
int Melody(Writer& w, int channel, int row, std::string_view notes, const MelodyStyle& style);

}  // namespace tools::music
