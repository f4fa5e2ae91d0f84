/*
 * Turns short text notations into the cells of one pattern. Lane reads a character per row, while
 * Melody splits its text into tokens, writes the first row of each note and leaves the following
 * rows to HoldRows. Both go through Writer, which changes the caller's pattern in place. A cell
 * has room for one effect, so a later write replaces an earlier one and the order of calls
 * matters.
 */
#include "tools/gen_music/score.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tools::music {

namespace {

int NoteIndex(Inst inst, int midi) {
  const int index = midi - BaseMidi(inst);
  // Aborts instead of asserting, so a pitch out of range also stops builds that have assertions
  // turned off.
  if (index < 0 || index >= kNotes) {
    std::fprintf(stderr, "gen_music: pitch %d outside the three octaves of sample %d\n", midi,
                 static_cast<int>(inst));
    std::abort();
  }
  return index;
}

struct Token {
  bool slide = false;
  int midi = -1;  // -1 = rest
  int rows = 0;
};

// "~E5/8" gives slide = true, midi = 76 and rows = 8; the slash is required, even for a rest.
Token ParseToken(std::string_view text) {
  Token t;
  if (!text.empty() && text.front() == '~') {
    t.slide = true;
    text.remove_prefix(1);
  }
  const std::size_t slash = text.find('/');
  assert(slash != std::string_view::npos);
  const std::string_view pitch = text.substr(0, slash);
  t.midi = pitch == "r" ? -1 : ParsePitch(pitch);
  t.rows = std::stoi(std::string(text.substr(slash + 1)));
  return t;
}

// Bar lines only separate tokens, as spaces do; they are not checked against the row count.
std::vector<Token> Tokens(std::string_view notes) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < notes.size()) {
    while (at < notes.size() && (notes[at] == ' ' || notes[at] == '|')) ++at;
    std::size_t end = at;
    while (end < notes.size() && notes[end] != ' ' && notes[end] != '|') ++end;
    if (end > at) tokens.push_back(ParseToken(notes.substr(at, end - at)));
    at = end;
  }
  return tokens;
}

// The later rows of a held note: glide, then vibrato or decay.
void HoldRows(Writer& w, int channel, int row, const Token& t, const MelodyStyle& style) {
  for (int r = 1; r < t.rows && row + r < kRows; ++r) {
    // Rows 1 and 2 carry on the glide, with parameter 0 to keep the speed set on the note's first
    // row. From row 3 on, the note decays or takes vibrato like any other.
    if (t.slide && r < 3) {
      w.Effect(row + r, channel, kTonePorta, 0);
    } else if (style.decay > 0) {
      w.Effect(row + r, channel, kVolumeSlide, style.decay);
    } else if (style.vibratoDelay > 0 && r >= style.vibratoDelay) {
      w.Effect(row + r, channel, kVibrato, style.vibrato);
    }
  }
}

}  // namespace

int ParsePitch(std::string_view name) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  assert(name.size() >= 2);
  int midi = kSemitone[std::toupper(name[0]) - 'A'];
  std::size_t at = 1;
  if (name[at] == '#')
    midi += 1, ++at;
  else if (name[at] == 'b')
    midi -= 1, ++at;
  // Octaves are one digit, with C4 at 60: "A4" is 9 + 12 * 5 = 69.
  return midi + 12 * (name[at] - '0' + 1);
}

void Writer::Note(int row, int channel, Inst inst, int midi, int volume) {
  Cell& c = pattern_.at(row, channel);
  c.sample = static_cast<int>(inst);
  c.note = NoteIndex(inst, midi);
  // A negative volume leaves the cell's effect as it was.
  if (volume >= 0) {
    c.effect = kSetVolume;
    c.param = volume;
  }
}

void Writer::Bare(int row, int channel, Inst inst, int midi) {
  pattern_.at(row, channel).note = NoteIndex(inst, midi);
}

void Writer::Effect(int row, int channel, int effect, int param) {
  Cell& c = pattern_.at(row, channel);
  c.effect = effect;
  c.param = param;
}

bool Writer::Busy(int row, int channel) const {
  const Cell& c = pattern_.at(row, channel);
  // The parameter is tested too because an arpeggio is effect 0 and shows only there.
  return c.note >= 0 || c.sample != 0 || c.effect != 0 || c.param != 0;
}

bool Writer::HasNote(int row, int channel) const { return pattern_.at(row, channel).note >= 0; }

// The source's own effect is not carried over, as the volume takes its place. A source without a
// note would clear the target's note, so check HasNote first.
void Writer::Double(int row, int from, int to, int volume) {
  const Cell& source = pattern_.at(row, from);
  Cell& copy = pattern_.at(row, to);
  copy.sample = source.sample;
  copy.note = source.note;
  copy.effect = kSetVolume;
  copy.param = volume;
}

void Lane(Writer& w, int channel, std::string_view steps, const std::vector<Stroke>& strokes) {
  int fade = 0;
  for (int row = 0; row < kRows && row < static_cast<int>(steps.size()); ++row) {
    const char symbol = steps[static_cast<std::size_t>(row)];
    const Stroke* stroke = nullptr;
    for (const Stroke& s : strokes) {
      if (s.symbol == symbol) stroke = &s;
    }
    if (stroke == nullptr) {
      // The fade runs on until the next stroke sets its own, and skips cells that already hold
      // something.
      if (fade > 0 && !w.Busy(row, channel)) w.Effect(row, channel, kVolumeSlide, fade);
      continue;
    }
    w.Note(row, channel, stroke->inst, stroke->midi, stroke->volume);
    if (stroke->effect != 0 || stroke->param != 0)
      w.Effect(row, channel, stroke->effect, stroke->param);
    fade = stroke->fade;
  }
}

int Melody(Writer& w, int channel, int row, std::string_view notes, const MelodyStyle& style) {
  for (const Token& t : Tokens(notes)) {
    if (row >= kRows) break;
    if (t.midi < 0) {
      if (style.release) w.Effect(row, channel, kSetVolume, 0);
    } else if (t.slide) {
      // Without a sample number the channel keeps its current volume, and the tone portamento
      // takes this note as its target.
      w.Bare(row, channel, style.inst, t.midi + style.transpose);
      w.Effect(row, channel, kTonePorta, style.glide);
    } else {
      w.Note(row, channel, style.inst, t.midi + style.transpose, style.volume);
      // With an explicit volume the effect slot is taken, so the decay begins one row later, in
      // HoldRows.
      if (style.volume < 0 && style.decay > 0) w.Effect(row, channel, kVolumeSlide, style.decay);
    }
    if (t.midi >= 0) HoldRows(w, channel, row, t, style);
    // The full length counts even when the note is cut at the pattern's end: 16 rows from row 56
    // return 72.
    row += t.rows;
  }
  return row;
}

}  // namespace tools::music
