/*
 * Plays a module through the player's own interrupt code, on memory and a port bus that exist only
 * here, and reports where the music would leave the show waiting. PlayAgainstTheShow builds a
 * Playback, steps it past the row held at the start, then alternates Playback::Interrupt with
 * SceneWalk::Follow until the scenes or the time run out. SceneWalk holds a reference to the
 * Playback and reads its state, so Follow has to come after each Interrupt. Time is nothing but
 * the count of interrupts, so a run does not depend on the speed of the host.
 */
#include "tools/embed/show_reach.h"

#include <cstdio>
#include <vector>

#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/vga.h"
#include "player/gf1.h"
#include "player/module_reader.h"
#include "player/playback_clock.h"

namespace tools {
namespace {

using Nanoseconds = std::int64_t;

// Interrupt k comes k × 1193 / 1,193,182 s after the music starts.
Nanoseconds InterruptTime(std::int64_t k) {
  // Worked out from the count, not summed, so the truncation never builds up: k = 1 gives 999,847
  // ns. The product is formed before the division and fits 64 bits up to about 7.7 million
  // interrupts, a little over two hours.
  return k * player::kPlayerDivisor * 1'000'000'000 / platform::Pit::kInputHz;
}

// The + 1 makes up for the truncating division, so this is not shorter than the true period.
constexpr Nanoseconds kFramePeriod =
    platform::Vga::kClocksPerRefresh * 1'000'000'000 / platform::Vga::kPixelClockHz + 1;

// DOS memory for the reader's two blocks, handed out downward from the top of 1 MB.
class BareDos final : public platform::Dos {
 public:
  bool ResizeBlock(std::uint16_t, std::uint16_t) override { return true; }
  std::uint16_t Allocate(std::uint16_t paragraphs) override {
    // A refusal returns 0 and leaves next_ alone. The sum is compared, because next_ - paragraphs
    // could wrap below zero. From 0x10000 a request for 0xF000 paragraphs just fits and returns
    // segment 0x1000; after it any request is refused.
    if (paragraphs == 0 || next_ < kFloor + paragraphs) return 0;
    next_ -= paragraphs;
    return static_cast<std::uint16_t>(next_);
  }
  // Reports success but gives nothing back: next_ only moves down, so one BareDos hands out at
  // most 0xF000 paragraphs in its life.
  bool Free(std::uint16_t) override { return true; }
  void Print(std::string_view) override {}
  [[noreturn]] void Exit(std::uint8_t) override { std::abort(); }  // the reader never ends it

  player::DosMemory Memory() { return {*this, memory_.data()}; }

 private:
  static constexpr std::uint32_t kFloor = 0x1000, kTop = 0x10000;  // segments
  std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(1u << 20, 0);
  std::uint32_t next_ = kTop;
};

std::string Milliseconds(Nanoseconds t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(t) / 1e6);
  return text;
}

// "an hour", or "N s"
std::string Bound(double seconds) {
  if (seconds == 3600) return "an hour";
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

std::string Place(const player::PlayerState& state) {
  return "song position " + std::to_string(state.songPosition) + ", row " +
         std::to_string(state.patternRow);
}

// The player after StartMusic, on a bare bus: the module loaded, the clock at its start.
class Playback {
 public:
  // The module must fit in the 65,536 bytes of image_; the rest stays zero. LoadModule gets the
  // module only through state_.moduleImage, so that pointer is set before the call.
  explicit Playback(std::span<const std::uint8_t> module) : image_(65536, 0) {
    std::copy(module.begin(), module.end(), image_.begin());
    player::InitSynth(state_, card_);
    player::ResetSong(state_);
    state_.moduleImage = image_.data();
    loaded_ = player::LoadModule(state_, card_, dos_.Memory());
    player::ResetClock(state_);
  }

  bool loaded() const { return loaded_; }
  const player::PlayerState& state() const { return state_; }
  Nanoseconds now() const { return InterruptTime(interrupts_); }
  void Interrupt() {
    player::PlayerInterruptSteps(state_, card_);
    ++interrupts_;
  }

 private:
  // state_.moduleImage points into this buffer, so it must keep its size and place while the
  // player runs.
  std::vector<std::uint8_t> image_;
  platform::PortBus bus_;
  player::PlayerState state_;
  // Built from bus_, which therefore has to be declared above it.
  player::Gf1 card_{bus_, player::kDefaultGf1BasePort};
  BareDos dos_;
  bool loaded_ = false;
  std::int64_t interrupts_ = 0;
};

bool Ends(const show::SceneEnd& scene, std::uint16_t songPosition) {
  // The position is compared as a signed number, so 0xFFFF counts as -1. Without orMore only the
  // exact value ends the scene; a song that jumps past it does not.
  const auto position = static_cast<std::int16_t>(songPosition);
  return scene.orMore ? position >= scene.endsAt : position == scene.endsAt;
}

// Scene by scene: the value that ends the current scene must be held for a frame period.
class SceneWalk {
 public:
  // Keeps a view of the scenes and a reference to play, so both must outlive the walk.
  SceneWalk(std::span<const show::SceneEnd> scenes, const Playback& play, double bound)
      : scenes_(scenes),
        play_(play),
        bound_(bound),
        since_(play.now()),
        position_(play.state().songPosition) {}

  bool done() const { return scene_ == scenes_.size(); }

  // After each interrupt.
  void Follow() {
    // Needs done() to be false, since scenes_[scene_] is read below.
    const Nanoseconds now = play_.now();
    if (play_.state().songPosition != position_) {
      // position_ still holds the old value here, and now - since_ is how long it lasted. A later
      // short stay replaces an earlier one, so the report names the latest.
      if (Ends(scenes_[scene_], position_) && now - since_ < kFramePeriod) {
        tooShort_ = Short{scene_, position_, now - since_, Place(play_.state())};
      }
      position_ = play_.state().songPosition;
      since_ = now;
    }
    // With interrupts about 1 ms apart, the fifteenth after since_ is the first to pass 14.27 ms.
    // One call ends at most one scene: if the value also ends the next scene, that one needs a
    // further frame period of its own.
    if (Ends(scenes_[scene_], position_) && now - since_ >= kFramePeriod) {
      ++scene_;
      since_ = now;  // the next scene's end tests come after this one's
    }
  }

  std::string Stall() const {
    const show::SceneEnd& wanted = scenes_[scene_];
    const std::string scene = "scene " + std::to_string(scene_ + 1) + " ends at song position " +
                              std::to_string(wanted.endsAt) + (wanted.orMore ? " or more" : "");
    // A short stay noted for an earlier scene no longer matters once that scene has ended, so the
    // index must match the scene still waited for.
    if (tooShort_ && tooShort_->scene == scene_) {
      return "the show stalls at " + tooShort_->place + ": " + scene + ", and the song holds " +
             std::to_string(tooShort_->position) + " for only " + Milliseconds(tooShort_->lasted) +
             ", less than one frame (14.3 ms), so the show may not see it";
    }
    return "the show stalls at " + Place(play_.state()) + ": " + scene +
           ", which the song does not reach within " + Bound(bound_) + " of emulated time";
  }

 private:
  struct Short {
    std::size_t scene;
    std::uint16_t position;
    Nanoseconds lasted;
    std::string place;  // where the song stood when it left the value
  };
  std::span<const show::SceneEnd> scenes_;
  const Playback& play_;
  double bound_;  // seconds
  std::size_t scene_ = 0;
  Nanoseconds since_;       // when songPosition took its current value (or the scene began)
  std::uint16_t position_;  // songPosition as last seen
  std::optional<Short> tooShort_;
};

}  // namespace

// On a stall musicSeconds stays 0. With no scenes the walk is done at once, and musicSeconds is
// the time the start wait took.
ShowReach PlayAgainstTheShow(std::span<const std::uint8_t> module,
                             std::span<const show::SceneEnd> scenes, double boundSeconds) {
  ShowReach reach;
  Playback play(module);
  if (!play.loaded()) {
    reach.stall = "the player cannot load it (not enough DOS memory for its patterns)";
    return reach;
  }
  const auto bound = static_cast<Nanoseconds>(boundSeconds * 1e9);
  // WaitRowMultiple16: a multiple of 16 (64 after the reset), then any other row.
  while (play.state().patternRow % 16 != 0 && play.now() < bound) play.Interrupt();
  const std::uint16_t seen = play.state().patternRow;
  std::string firstRow;
  // The limit is on play.now(), which runs on from loop to loop, so the time spent here also
  // counts against the scenes below.
  while (play.state().patternRow == seen && play.now() < bound) {
    play.Interrupt();
    // Notes where songPosition first left 0, so a stall is reported there and not wherever the
    // song stands when time runs out.
    if (firstRow.empty() && play.state().songPosition != 0) firstRow = Place(play.state());
  }
  // Tests the row and not the time, because the row may change on the very interrupt that reaches
  // the bound, and that still counts.
  if (play.state().patternRow == seen) {
    reach.stall = "the show stalls at its start, at " +
                  (firstRow.empty() ? Place(play.state()) : firstRow) +
                  ": it waits for the pattern row to change from " + std::to_string(seen) +
                  ", and in " + Bound(boundSeconds) +
                  " of emulated time it never does (as with a pattern break on the first row "
                  "of every pattern)";
    return reach;
  }
  // Made only now, so that the first scene's holding time starts after the start wait.
  SceneWalk walk(scenes, play, boundSeconds);
  while (!walk.done() && play.now() < bound) {
    play.Interrupt();
    walk.Follow();
  }
  if (!walk.done()) {
    reach.stall = walk.Stall();
    return reach;
  }
  reach.musicSeconds = static_cast<double>(play.now()) / 1e9;
  return reach;
}

}  // namespace tools
