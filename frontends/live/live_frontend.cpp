/*
 * Plays an emulated machine's show live, putting out its frames and sound in step with a clock.
 * The machine calls in with each frame, and blocking inside that call is what holds it to real
 * time. The clock is the audio device, or a wall clock when there is none or it has stalled. While
 * a run is seeking a scene, frames are dropped and only recent sound is kept, until that scene's
 * event makes the run live. BeginRun must come first, as it sets the machine and the state the
 * other calls work on; window events and keys are handled from within the frame and drain calls.
 */
#include "frontends/live/live_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include "frontends/live/screenshot.h"

namespace frontends {
namespace {

constexpr platform::Time kShortestSleep = 200 * platform::kMicrosecond;
// Longer waits are cut to this and computed anew by the loops, so events, stops and a stalled
// device are noticed soon.
constexpr platform::Time kLongestSleep = 4 * platform::kMillisecond;
constexpr platform::Time kPausedSleep = 10 * platform::kMillisecond;
constexpr std::int64_t kNoteNs = 1'200 * platform::kMillisecond;
// Sound kept from before a scene's start while going there: the resampler's filter reaches
// about 5 ms back.
constexpr platform::Time kHistory = 20 * platform::kMillisecond;
constexpr int kVolumeStep = 10;

// Measures the frontend's work in a call from the machine (see WorkStats).
class InFrontend {
 public:
  explicit InFrontend(WorkStats& stats) : stats_(stats) { stats_.Enter(WallNow()); }
  // Leaving in the destructor keeps Enter and Leave paired on early returns and exceptions too.
  ~InFrontend() { stats_.Leave(WallNow()); }
  InFrontend(const InFrontend&) = delete;
  InFrontend& operator=(const InFrontend&) = delete;

 private:
  WorkStats& stats_;
};

std::string SceneName(int scene) {
  return scene == 0 ? "From power-on" : "Scene " + std::to_string(scene);
}

}  // namespace

LiveFrontend::LiveFrontend(Screen& screen, AudioOutput* audio,
                           const volatile std::sig_atomic_t& interrupted, std::string pictureDir)
    : screen_(screen),
      audio_(audio),
      interrupted_(interrupted),
      pictureDir_(std::move(pictureDir)) {
  startWall_ = WallNow();
  if (audio_ != nullptr) {
    clock_ = audio_;
    // The lead is how far the machine may run ahead of what is heard; with sound it depends on the
    // device's latency and buffer.
    baseLead_ = LeadFor(audio_->latencyFrames(), audio_->bufferFrames(), audio_->rate());
    lead_ = baseLead_;
  } else {
    wallClock_ = std::make_unique<WallClock>();
    clock_ = wallClock_.get();
  }
}

void LiveFrontend::BeginRun(platform::Machine& machine, int scene) {
  // Must come before the two are reset: a run that was live from 60 s and reached 75 s adds 15 s
  // to the total.
  played_ += reached_ - origin_;
  reached_ = 0;
  machine_ = &machine;
  jump_.reset();
  scene_ = 0;
  // 0 means there is nothing to seek, and the run is live from power-on.
  seekScene_ = scene;
  seekStartWall_ = WallNow();
  origin_ = 0;
  pacer_.Clear();
  shownInRun_ = false;
  history_.clear();
  // Keys still held belong to the previous machine, so their waiting releases must not reach this
  // one.
  keys_ = KeyHold();
  work_.NewRun();
  clock_->Restart(0);
  // After a stall in an earlier run the clock is the wall clock, and this run stays silent too.
  if (audio_ != nullptr && clock_ == audio_) {
    resampler_ = std::make_unique<SincResampler>(audio_->rate());
  }
}

bool LiveFrontend::Stopping() {
  // The signal flag becomes closed_, which nothing here resets, so later runs stop as well. A jump
  // ends only the current run.
  if (interrupted_ != 0) closed_ = true;
  if (closed_ || jump_) machine_->RequestStop();
  // jump_ is tested for being set, not for its value, so a jump to scene 0 counts.
  return closed_ || jump_;
}

std::optional<int> LiveFrontend::TakeJump() {
  const std::optional<int> jump = jump_;
  jump_.reset();
  return jump;
}

void LiveFrontend::SetVolume(int percent, bool muted) {
  volume_ = std::clamp(percent, 0, 100);
  muted_ = muted;
  ApplyVolume();
}

void LiveFrontend::ApplyVolume() {
  if (audio_ != nullptr) audio_->queue().SetVolume(muted_ ? 0 : volume_);
}

void LiveFrontend::Frame(const platform::ScannedFrame& frame) {
  const InFrontend busy(work_);
  const bool live = seekScene_ == 0;
  if (live) reached_ = frame.time;
  // Retrace stands first in the condition because it has to run for each frame, verbose or not.
  if (work_.Retrace(live) && verbose_ && work_.LastEmulationMs() + work_.LastFrontendMs() > 10) {
    std::fprintf(stderr, "trefoil: before frame %lld: %.1f ms emulating, %.1f ms in the frontend\n",
                 static_cast<long long>(frame.index), work_.LastEmulationMs(),
                 work_.LastFrontendMs());
  }
  try {
    if (seekScene_ != 0) {  // going to a scene: nothing is put out yet
      // Events are still polled while seeking, so the window answers and another key can change
      // the target.
      PollEvents();
      Stopping();
      return;
    }
    // Held first, since the waiting in Pace is where due frames are put up.
    pacer_.Hold(frame);
    Pace(frame.time);
  } catch (const std::exception& error) {
    // Exceptions are not passed on into the machine that made the call; they are reported and
    // become a stop.
    std::fprintf(stderr, "trefoil: %s\n", error.what());
    closed_ = true;
    machine_->RequestStop();
  }
}

void LiveFrontend::Audio(const platform::AudioBlock& block) {
  const InFrontend busy(work_);
  if (audio_ == nullptr || clock_ != audio_) return;
  try {
    if (seekScene_ != 0) {
      KeepForHistory(block);
    } else {
      PushSound(block);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trefoil: %s\n", error.what());
    closed_ = true;
    machine_->RequestStop();
  }
}

void LiveFrontend::PushSound(const platform::AudioBlock& block) {
  resampled_.clear();
  resampler_->Add(block, resampled_);
  // The samples are interleaved stereo, so two of them make one frame.
  audio_->queue().Push(resampled_.data(), resampled_.size() / 2);
}

void LiveFrontend::KeepForHistory(const platform::AudioBlock& block) {
  history_.push_back({block.frameRate, block.start,
                      std::vector<std::int16_t>(block.samples, block.samples + 2 * block.frames)});
  const auto end = [](const Block& b) {
    return b.start + static_cast<platform::Time>(static_cast<double>(b.samples.size() / 2) /
                                                 b.rate * platform::kSecond);
  };
  // Drops blocks that end more than 20 ms before the newest one ends, and keeps at least the
  // newest. With ends at 70, 80, 90 and 100 ms, the first goes and the second stays, as 80 is not
  // below 80.
  while (history_.size() > 1 && end(history_.front()) < end(history_.back()) - kHistory) {
    history_.pop_front();
  }
}

void LiveFrontend::Event(const platform::MachineEvent& event) {
  const InFrontend busy(work_);
  if (verbose_) {
    const std::string_view name = platform::EventName(event.kind);
    std::fprintf(stderr, "trefoil: %.*s at %.6f s\n", static_cast<int>(name.size()), name.data(),
                 platform::ToSeconds(event.time));
  }
  if (event.kind != platform::EventKind::Scene) return;
  // An event without the field leaves scene_ as it was. A seek ends only when the number matches
  // its target exactly.
  scene_ = static_cast<int>(event.Field(platform::EventField::Scene).value_or(scene_));
  if (seekScene_ != 0 && scene_ == seekScene_) Arrive(event);
}

// The scene the run was going to starts: its first frame is the next one handed out, and the
// run is live from that frame's time on.
void LiveFrontend::Arrive(const platform::MachineEvent& event) {
  seekScene_ = 0;
  origin_ = ShowTime(event.frame);
  reached_ = origin_;
  // The clock, and with sound its queue, must be at the new origin before the history is pushed
  // below.
  clock_->Restart(origin_);
  if (resampler_ != nullptr) {
    // The new resampler starts at origin_. Feeding it the kept blocks in order gives its filter
    // the sound from just before that moment.
    resampler_ = std::make_unique<SincResampler>(audio_->rate(), origin_);
    for (const Block& block : history_) {
      PushSound({block.samples.data(), block.samples.size() / 2, block.rate, block.start});
    }
  }
  history_.clear();
  if (verbose_) {
    std::fprintf(stderr, "trefoil: at scene %d (frame %lld, %.6f s) after %.3f s\n", scene_,
                 static_cast<long long>(event.frame), platform::ToSeconds(origin_),
                 static_cast<double>(WallNow() - seekStartWall_) / platform::kSecond);
  }
}

void LiveFrontend::Console(std::string_view text) {
  const InFrontend busy(work_);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Text without a final newline gets one, and so does empty text, so messages do not run
  // together.
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Blocks while the machine, at `machineTime`, is more than the lead ahead of the heard time,
// putting up frames as their time comes, and while paused. The clock starts once the lead is
// queued. The sound comes first: frames go up only while the machine is ahead by the lead, so a
// present that takes long costs pictures (the pacer drops them), never sound.
void LiveFrontend::Pace(platform::Time machineTime) {
  for (;;) {
    PollEvents();
    // Polling may just have closed the window or set a jump, so the stop test follows it directly.
    if (Stopping()) return;
    UpdateNote();
    if (paused_) {
      SleepFor(kPausedSleep);
      continue;
    }
    if (!clock_->started()) {
      // Until the lead is queued the machine runs on unblocked. With an origin of 60 s and a lead
      // of 80 ms, the clock starts at the first frame from 60.08 s on.
      if (machineTime < origin_ + lead_) return;
      clock_->Start();
    }
    // Comes before the clock is read, because it may replace clock_.
    CheckAudioDevice();
    std::vector<std::uint8_t> send;
    // Holds are measured in the machine's time, not the heard time, since the emulated program
    // looks at the port in its own time.
    keys_.Due(machine_->Now(), send);
    SendKeys(send);
    if (machineTime - clock_->Heard() <= lead_) return;
    PresentDue(clock_->Heard());
    // Presenting takes time, so the clock is read again before the wait is worked out.
    const platform::Time heard = clock_->Heard();
    if (machineTime - heard <= lead_) return;
    // With the machine at 10.000 s, a lead of 80 ms and 9.900 s heard, the wait is 20 ms, which
    // SleepFor cuts to 4 ms before the loop looks again.
    platform::Time wait = machineTime - lead_ - heard;
    // A frame due sooner shortens the wait; if it is already due, the difference is raised to the
    // shortest sleep.
    if (const auto next = pacer_.NextShowAt()) wait = std::min(wait, *next - heard);
    SleepFor(wait);
  }
}

void LiveFrontend::Drain(platform::Time end) {
  reached_ = std::max(reached_, end);
  if (resampler_ != nullptr) {
    resampled_.clear();
    // The resampler's last output has to be queued before the queue is set to draining.
    resampler_->Finish(end, resampled_);
    audio_->queue().Push(resampled_.data(), resampled_.size() / 2);
  }
  if (audio_ != nullptr) audio_->queue().SetDraining();
  // A run shorter than the lead has not started its clock in Pace, and without a start the heard
  // time would not reach the end.
  if (!clock_->started() && !paused_) clock_->Start();
  while (!Stopping()) {
    PollEvents();
    UpdateNote();
    if (paused_) {
      SleepFor(kPausedSleep);
      continue;
    }
    // Catches a run that was paused before its clock had started: it starts on resuming.
    if (!clock_->started()) clock_->Start();
    CheckAudioDevice();
    const platform::Time heard = clock_->Heard();
    PresentDue(heard);
    if (heard >= end) return;
    platform::Time wait = end - heard;
    if (const auto next = pacer_.NextShowAt()) wait = std::min(wait, *next - heard);
    SleepFor(wait);
  }
}

void LiveFrontend::SleepFor(platform::Time emulated) {
  const platform::Time ns = std::clamp(emulated, kShortestSleep, kLongestSleep);
  const std::int64_t before = WallNow();
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  // The time is measured, not taken from the request, because a sleep can last longer than asked.
  work_.Slept(WallNow() - before);
}

void LiveFrontend::PresentDue(platform::Time heard) {
  const HeldFrame* frame = pacer_.TakeDue(heard);
  if (frame == nullptr) return;
  if (verbose_ && !shownInRun_) {
    std::fprintf(stderr, "trefoil: frame %lld up first\n", static_cast<long long>(frame->index));
  }
  shownInRun_ = true;
  // When Convert returns false the screen is left as it is, but the frame's offset is still
  // recorded below.
  if (pixels_.Convert(frame->View())) {
    const std::int64_t before = WallNow();
    screen_.Show(pixels_);
    presentCost_.Add(WallNow() - before);
    // The lead follows the measured cost of presenting, so it can change from frame to frame.
    lead_ = presentCost_.Lead(baseLead_);
  }
  // The clock is read afresh here, so the offset includes the time spent presenting.
  offsets_.Add(clock_->Heard() - frame->showAt);
}

// A device that stops taking sound would stop the clock and the show with it: go on silent,
// on the wall clock, from where the sound stopped.
void LiveFrontend::CheckAudioDevice() {
  if (audio_ == nullptr || clock_ != audio_ || !audio_->Stalled()) return;
  std::fprintf(stderr, "trefoil: the audio device stopped taking sound; going on silent\n");
  wallClock_ = std::make_unique<WallClock>(audio_->Heard());
  wallClock_->Start();
  clock_ = wallClock_.get();
  baseLead_ = kSilentLead;
  lead_ = presentCost_.Lead(baseLead_);
  // Without a resampler, Arrive and Drain push no more sound, and Audio returns early because
  // clock_ is no longer audio_.
  resampler_.reset();
}

void LiveFrontend::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          screen_.Redraw();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key.keysym.scancode, event.key.keysym.sym, event.type == SDL_KEYDOWN,
                  (event.key.keysym.mod & KMOD_ALT) != 0, event.key.repeat != 0);
        break;
      default: break;
    }
  }
}

// The frontend's keys stay with it; every other key goes to port 60h. Auto-repeat is not
// passed on (the keyboard's typematic is not emulated); of the frontend's keys only the volume
// repeats.
void LiveFrontend::HandleKey(int usage, int character, bool down, bool alt, bool repeat) {
  if (down) {
    if (const Command command = CommandOf(usage, character, alt); command != Command::None) {
      const bool repeats = command == Command::VolumeUp || command == Command::VolumeDown;
      if (!repeat || repeats) Perform(command);
      // Remembers the key's place so that its release is caught whatever the modifiers are by
      // then. After Alt+Enter, Alt may be up before Enter, whose release would otherwise go to the
      // machine.
      if (!repeat) swallowed_.push_back(usage);
      return;
    }
  } else {
    const auto taken = std::find(swallowed_.begin(), swallowed_.end(), usage);
    if (taken != swallowed_.end()) {
      swallowed_.erase(taken);
      return;
    }
  }
  if (repeat || seekScene_ != 0) return;  // keys reach the program only while it is live
  std::vector<std::uint8_t> send;
  if (down) {
    // A key without a set 1 code translates to code 0, for which Press adds no bytes.
    keys_.Press(Set1FromUsb(usage), machine_->Now(), send);
  } else {
    keys_.Release(Set1FromUsb(usage), machine_->Now(), send);
  }
  SendKeys(send);
}

void LiveFrontend::Perform(Command command) {
  switch (command) {
    case Command::None: break;
    case Command::Fullscreen: screen_.ToggleFullscreen(); break;
    case Command::Pause:
      paused_ = !paused_;
      // A clock that has not started needs no pausing, as Pace and Drain do not start it while
      // paused_ is set.
      if (clock_->started()) clock_->SetPaused(paused_);
      if (verbose_) {
        std::fprintf(stderr, "trefoil: %s at %.6f s heard\n", paused_ ? "paused" : "resumed",
                     platform::ToSeconds(clock_->Heard()));
      }
      ShowNote(paused_ ? "Paused" : "Playing");
      break;
    case Command::Screenshot: SaveScreenshot(); break;
    case Command::VolumeUp:
    case Command::VolumeDown:
      volume_ = std::clamp(volume_ + (command == Command::VolumeUp ? kVolumeStep : -kVolumeStep),
                           0, 100);
      // The volume keys also end a mute: muted at 40, one step up plays at 50.
      muted_ = false;
      ApplyVolume();
      ShowNote("Volume " + std::to_string(volume_) + "%");
      break;
    case Command::Mute:
      muted_ = !muted_;
      ApplyVolume();
      ShowNote(muted_ ? "Muted" : "Volume " + std::to_string(volume_) + "%");
      break;
    // While seeking, steps count from the target, not from the scene going by: on the way to 5,
    // Page Down asks for 6 and Page Up for 4.
    case Command::NextScene: GoToScene((seekScene_ != 0 ? seekScene_ : scene_) + 1); break;
    case Command::PreviousScene:
      GoToScene(std::max((seekScene_ != 0 ? seekScene_ : scene_) - 1, 0));
      break;
  }
}

// Page Down and Page Up. A run already going to a later scene just goes further; otherwise the
// run stops and the next one goes there from power-on.
void LiveFrontend::GoToScene(int scene) {
  if (scene > kLastScene) {
    ShowNote("Last scene");
    return;
  }
  ShowNote(SceneName(scene));
  // The target can change within this run only if its start still lies ahead. On the way to 5 with
  // scene 2 going by, 4 becomes the new target; once scene 4 has begun, 4 needs a new run.
  if (seekScene_ != 0 && scene > scene_) {
    seekScene_ = scene;
    return;
  }
  // Stopping sees this and stops the machine; TakeJump then hands the scene over and clears it.
  jump_ = scene;
  if (verbose_) std::fprintf(stderr, "trefoil: going to scene %d\n", scene);
}

void LiveFrontend::SaveScreenshot() {
  const HeldFrame* frame = pacer_.current();
  if (frame == nullptr) return;
  std::string path, error;
  // The qualified name picks the free function; unqualified, the call would find this method.
  if (!frontends::SaveScreenshot(frame->View(), pictureDir_, std::time(nullptr), path, error)) {
    std::fprintf(stderr, "trefoil: cannot save the screenshot: %s\n", error.c_str());
    ShowNote("Screenshot not saved");
    return;
  }
  std::fprintf(stderr, "trefoil: frame %lld saved as %s\n", static_cast<long long>(frame->index),
               path.c_str());
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is shown.
  ShowNote("Saved " + path.substr(path.rfind('/') + 1));
}

void LiveFrontend::ShowNote(const std::string& text) {
  // Renewed before the text is compared, so repeating a note keeps it up longer without drawing it
  // again.
  noteUntil_ = WallNow() + kNoteNs;
  if (text == note_) return;
  note_ = text;
  const NoteImage image = DrawNote(text);
  screen_.SetNote(&image);
}

// Pause keeps its note up; every other note goes after about a second.
void LiveFrontend::UpdateNote() {
  if (paused_) {
    if (note_ != "Paused") ShowNote("Paused");
    noteUntil_ = WallNow() + kNoteNs;
    return;
  }
  if (note_.empty() || WallNow() < noteUntil_) return;
  note_.clear();
  screen_.SetNote(nullptr);
}

void LiveFrontend::SendKeys(const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) {
    machine_->KeyEvent(byte);
    if (verbose_) {
      std::fprintf(stderr, "trefoil: key %02X at %.9f s\n", byte,
                   platform::ToSeconds(machine_->Now()));
    }
  }
}

LiveSummary LiveFrontend::Summary() const {
  LiveSummary summary;
  // played_ covers the finished runs; the current one adds its span from origin_ to reached_, so
  // time spent seeking is left out.
  summary.emulatedSeconds = platform::ToSeconds(played_ + reached_ - origin_);
  summary.wallSeconds = static_cast<double>(WallNow() - startWall_) / platform::kSecond;
  summary.shown = pacer_.shown();
  summary.dropped = pacer_.dropped();
  summary.underruns = audio_ != nullptr ? audio_->queue().underruns() : 0;
  summary.offsetMeanMs = offsets_.MeanMs();
  summary.offsetMaxMs = offsets_.MaxMs();
  summary.late = offsets_.late();
  summary.emulationMaxMs = work_.EmulationMaxMs();
  summary.frontendMaxMs = work_.FrontendMaxMs();
  // Also true when a device was opened but stalled during the show.
  summary.silent = audio_ == nullptr || clock_ != audio_;
  return summary;
}

}  // namespace frontends
