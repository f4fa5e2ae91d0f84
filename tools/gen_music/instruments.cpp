#include "tools/gen_music/instruments.h"

#include <cmath>
#include <numbers>

#include "tools/gen_music/dsp.h"
#include "tools/gen_music/sample_seams.h"

namespace tools::music {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Source bytes per second at the notes the drums are played at (finetune 0): C-2, C-3, A-3.
constexpr double kRateC2 = 8320.3;
constexpr double kRateC3 = 16640.6;
constexpr double kRateA3 = 28036.0;
constexpr int kLeadIn = 48;           // silent bytes before a one-shot, room for the compensation
constexpr std::size_t kPreRoll = 32;  // bytes of a looped wave before its loop: the filter's reach

// Per-instrument compensation limits, in dB: tones may lean harder on it than noise.
constexpr double kToneCap = 10;
constexpr double kDrumCap = 8;

SampleData Looped(const char* name, const Signal& loop, double peak) {
  // The loop's last bytes again in front of it (cyclically, for loops shorter than that), so
  // the filter's taps read the loop itself.
  const std::size_t n = loop.size();
  Signal data;
  for (std::size_t i = 0; i < kPreRoll; ++i) data.push_back(loop[(n - kPreRoll % n + i) % n]);
  data.insert(data.end(), loop.begin(), loop.end());
  SampleData s;
  s.name = name;
  s.bytes = ToBytes(data, peak);
  s.loopStart = static_cast<int>(kPreRoll);
  s.loopLength = static_cast<int>(loop.size());
  return s;
}

SampleData OneShot(const char* name, Signal sound, double peak, double capDb = kDrumCap) {
  sound.insert(sound.begin(), kLeadIn, 0.0);
  sound.resize(sound.size() + 64 + (sound.size() & 1), 0.0);
  Signal shaped = CompensateOneShot(sound, capDb);
  // Fade the last 64 bytes and end in exact silence, so the next sample starts clean.
  const std::size_t n = shaped.size();
  for (std::size_t i = 0; i < 64; ++i) shaped[n - 64 + i] *= i < 40 ? 1 - i / 40.0 : 0.0;
  SampleData s;
  s.name = name;
  s.bytes = ToBytes(shaped, peak);
  return s;
}

Signal Kick() {
  const int n = static_cast<int>(0.34 * kRateC2);
  Signal s(static_cast<std::size_t>(n));
  Noise noise(0x1234u);
  Biquad click = Biquad::BandPass(1800 / kRateC2, 0.8);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateC2;
    const double freq = 47 + 115 * std::exp(-t / 0.028) + 40 * std::exp(-t / 0.006);
    phase += kTwoPi * freq / kRateC2;
    const double body = std::sin(phase) * std::exp(-t / 0.19) * std::min(1.0, t / 0.0015);
    const double tick = click.Step(noise.Next()) * std::exp(-t / 0.004) * 1.6;
    s[static_cast<std::size_t>(i)] = std::tanh(2.4 * body) + tick;
  }
  return s;
}

Signal Snare() {
  const int n = static_cast<int>(0.26 * kRateC3);
  Signal s(static_cast<std::size_t>(n));
  Noise noise(0xBEEFu);
  Biquad hp = Biquad::HighPass(900 / kRateC3, 0.7);
  Biquad lp = Biquad::LowPass(7800 / kRateC3, 0.7);
  double p1 = 0, p2 = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateC3;
    p1 += kTwoPi * (176 + 30 * std::exp(-t / 0.01)) / kRateC3;
    p2 += kTwoPi * 330 / kRateC3;
    const double tone =
        0.9 * std::sin(p1) * std::exp(-t / 0.045) + 0.35 * std::sin(p2) * std::exp(-t / 0.025);
    const double rattle = lp.Step(hp.Step(noise.Next()));
    const double env = std::exp(-t / 0.08) * 0.85 + std::exp(-t / 0.012) * 0.6;
    s[static_cast<std::size_t>(i)] =
        std::tanh(3.0 * (tone + 2.2 * rattle * env)) * std::min(1.0, t / 0.0008);
  }
  return s;
}

Signal Clap() {
  const int n = static_cast<int>(0.2 * kRateC3);
  Signal s(static_cast<std::size_t>(n));
  Noise noise(0xC1A9u);
  Biquad bp = Biquad::BandPass(1500 / kRateC3, 1.2);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateC3;
    // Three quick slaps 9 ms apart, then the room.
    const double slaps = std::exp(-std::fmod(t, 0.009) / 0.0025) * (t < 0.027 ? 1 : 0);
    const double env = std::max(slaps, 0.7 * std::exp(-(t - 0.027) / 0.06) * (t >= 0.027));
    s[static_cast<std::size_t>(i)] = bp.Step(noise.Next()) * env;
  }
  return s;
}

Signal Hat() {
  const int n = static_cast<int>(0.1 * kRateA3);
  Signal s(static_cast<std::size_t>(n));
  // Six detuned square waves, the classic metallic source, then a high band.
  constexpr double kFreqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Biquad hp = Biquad::HighPass(6800 / kRateA3, 0.8);
  Biquad bp = Biquad::BandPass(10000 / kRateA3, 0.9);
  Noise noise(0x4A7u);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateA3;
    double metal = 0;
    for (double f : kFreqs) metal += std::sin(kTwoPi * f * 1.7 * t) > 0 ? 1 : -1;
    const double src = metal / 6 + 0.5 * noise.Next();
    s[static_cast<std::size_t>(i)] = std::tanh(3.0 * bp.Step(hp.Step(src))) * std::exp(-t / 0.032);
  }
  return s;
}

// Band-limited noise as a loop of 4,000 bytes: random phases, a high band with a soft top.
Signal NoiseLoop() {
  constexpr int kLength = 4000;
  Noise noise(0x5EEDu);
  std::vector<Partial> partials;
  for (int k = 1; k < kLength / 2; ++k) {
    const double f = static_cast<double>(k) / kLength;
    const double band = (f * f / (f * f + 0.09 * 0.09)) / std::sqrt(1 + std::pow(f / 0.38, 4));
    partials.push_back({k, band * (0.6 + 0.4 * std::abs(noise.Next())), kTwoPi * noise.Next()});
  }
  return LoopWave(kLength, partials, kDrumCap);
}

// A saw-like tone of `cycles` cycles per loop of `length` bytes, darkened above `corner`
// (cycles per byte), with a gentle resonance there.
void AddSaw(std::vector<Partial>& partials, int length, int cycles, double gain, double corner,
            double resonance) {
  for (int m = 1; m * cycles * 2 < length; ++m) {
    const double f = static_cast<double>(m * cycles) / length;
    const double r = f / corner;
    const double lp =
        1 / std::sqrt(1 + r * r * r * r) * (1 + resonance * std::exp(-4 * (r - 1) * (r - 1)));
    partials.push_back({m * cycles, gain * lp / m, 0});
  }
}

SampleData Chord(const char* name, int length, std::initializer_list<int> tones) {
  std::vector<Partial> partials;
  for (int cycles : tones) AddSaw(partials, length, cycles, 1.0, 0.075, 0.3);
  return Looped(name, LoopWave(length, partials, kToneCap), 118);
}

SampleData Bass() {
  std::vector<Partial> partials;
  AddSaw(partials, 128, 1, 1.0, 0.07, 1.2);
  return Looped("bass", LoopWave(128, partials, kToneCap), 124);
}

SampleData Sub() {
  std::vector<Partial> partials = {{1, 1.0, 0}, {2, 0.18, 0}, {3, 0.06, 0}};
  return Looped("sub", LoopWave(128, partials, kToneCap), 64);
}

// Two saws 13.5 cents apart (128 and 129 cycles of 3,072 bytes): the lead's slow shimmer.
SampleData Lead() {
  std::vector<Partial> partials;
  AddSaw(partials, 3072, 128, 1.0, 0.30, 0.4);
  AddSaw(partials, 3072, 129, 0.6, 0.30, 0.4);
  return Looped("lead", LoopWave(3072, partials, kToneCap), 120);
}

SampleData Pluck() {
  std::vector<Partial> partials;
  for (int k = 1; k < 12; ++k) {
    partials.push_back({k, std::sin(std::numbers::pi * k * 0.25) / k, 0});
  }
  return Looped("pluck", LoopWave(24, partials, kToneCap), 120);
}

// Partials at 1, 2, 2.75, 4.25, 5.25 and 6.75 times the fundamental: a glassy bell.
SampleData Bell() {
  std::vector<Partial> partials = {{4, 1.0, 0},   {8, 0.35, 0},  {11, 0.5, 0},
                                   {17, 0.22, 0}, {21, 0.14, 0}, {27, 0.08, 0}};
  return Looped("bell", LoopWave(96, partials, kToneCap), 120);
}

// An "ah" voice on A2: harmonics shaped by three formants.
SampleData Vox() {
  std::vector<Partial> partials;
  constexpr double kPitch = 110;
  constexpr double kFormants[3][3] = {{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 170, 0.18}};
  for (int k = 1; k < 40; ++k) {
    double a = 0;
    for (const auto& f : kFormants) {
      const double d = (k * kPitch - f[0]) / f[1];
      a += f[2] / (1 + d * d);
    }
    partials.push_back({k, (a + 0.02) / std::sqrt(k), 0});
  }
  return Looped("vox", LoopWave(128, partials, kToneCap), 118);
}

}  // namespace

int BaseMidi(Inst inst) {
  switch (inst) {
    case Inst::kBass:
    case Inst::kSub:
    case Inst::kVox:
    case Inst::kPadMinor:
    case Inst::kPadMajor7: return 24;  // 128 bytes per cycle of the root: C-2 plays C2
    case Inst::kPadMajor:
    case Inst::kPadMinor7: return 29;  // 95.9 bytes per cycle of the root: C-2 plays F2
    case Inst::kLead:
    case Inst::kPluck:
    case Inst::kBell: return 53;  // 24 bytes per cycle: C-2 plays F4 (two cents flat of the others)
    default: return 36;
  }
}

// Default volumes set the balance of the mix: a note without Cxx plays at its sample's volume.
SampleData WithVolume(SampleData s, int volume) {
  s.volume = volume;
  return s;
}

std::vector<SampleData> BuildSamples() {
  std::vector<SampleData> s;
  // The kick's weight lies where the filter barely acts: a light correction keeps it loud.
  s.push_back(WithVolume(OneShot("kick", Kick(), 127, 3), 52));
  s.push_back(WithVolume(OneShot("snare", Snare(), 127), 64));
  s.push_back(WithVolume(OneShot("hat", Hat(), 124), 62));
  s.push_back(WithVolume(OneShot("clap", Clap(), 124), 64));
  s.push_back(WithVolume(Looped("noise", NoiseLoop(), 110), 40));
  s.push_back(WithVolume(Bass(), 44));
  // Open chords (root, fifth, octave or seventh, tenth) as whole cycles of one loop, each tone
  // within 4.4 cents of equal temperament so the chords agree with the lead and the bass:
  // minor 16:24:32:38 of 2,048 bytes (root a cycle of 128 bytes), major 38:57:76:96 of 3,644
  // and minor seventh 32:48:57:76 of 3,068 (root 95.9 bytes: five semitones higher). The major
  // seventh keeps just intonation (8:12:15:20 of 1,024); no short loop tunes it closely.
  s.push_back(WithVolume(Chord("pad minor", 2048, {16, 24, 32, 38}), 44));
  s.push_back(WithVolume(Chord("pad major", 3644, {38, 57, 76, 96}), 44));
  s.push_back(WithVolume(Chord("pad minor7", 3068, {32, 48, 57, 76}), 44));
  s.push_back(WithVolume(Chord("pad major7", 1024, {8, 12, 15, 20}), 44));
  s.push_back(WithVolume(Lead(), 46));
  s.push_back(WithVolume(Pluck(), 20));
  s.push_back(WithVolume(Bell(), 40));
  s.push_back(WithVolume(Vox(), 40));
  s.push_back(WithVolume(Sub(), 36));
  JoinLoopSeams(s, kPreRoll);
  return s;
}

}  // namespace tools::music
