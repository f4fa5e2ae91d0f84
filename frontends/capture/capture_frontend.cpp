/*
 * Passes each frame, event and audio block on to the outputs the options ask for; one not asked
 * for stays a null pointer and is skipped. Open must succeed before the callbacks come, as Audio
 * uses track_ unchecked, and Finish ends the run. Failures meet in Fail, which stops the machine
 * if one is set, and whose message makes FinishFiles give up at its start.
 */
#include "frontends/capture/capture_frontend.h"

#include <cstdio>
#include <filesystem>

#include "platform/ultrasound.h"
#include "platform/vga.h"
#include "show/program.h"
#include "tools/common/frame_image.h"
#include "tools/common/png.h"

namespace frontends {
namespace {

// Every sound track has the rate the card plays the program's music at, however early the run
// stops.
double TrackRate() { return platform::UltraSound::FrameRateFor(show::kMusicVoices); }

bool MakeDir(const std::string& dir, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  // The code is tested, not the returned bool, which is also false when the folder already exists.
  if (code) {
    error = dir + ": cannot create the folder: " + code.message();
    return false;
  }
  return true;
}

}  // namespace

// Only a reference is kept, so the caller's options must outlive this object.
CaptureFrontend::CaptureFrontend(const CaptureOptions& options) : options_(options) {}

bool CaptureFrontend::Fail(const std::string& message) {
  // The first reason stays, so a later failure cannot hide it. The result is always false, which
  // lets callers write `return Fail(...)`.
  if (error_.empty()) error_ = message;
  if (machine_ != nullptr) machine_->RequestStop();  // no point running on
  return false;
}

bool CaptureFrontend::Open() {
  std::string error;
  if (!options_.framesDir.empty()) {
    if (!MakeDir(options_.framesDir, error)) return Fail(error);
    frames_ =
        std::make_unique<FramePngs>(options_.framesDir, options_.firstFrame, options_.lastFrame);
  }
  if (!options_.textDir.empty() && !MakeDir(options_.textDir, error)) return Fail(error);
  if (!options_.wavPath.empty()) {
    wav_ = std::make_unique<tools::WavFile>();
    if (!wav_->Open(options_.wavPath)) return Fail(wav_->error());
  }
  // Made even when no WAV is asked for, since Audio and FinishFiles use it without a test; the
  // callback then drops the samples.
  track_ = std::make_unique<tools::AudioTrack>(
      TrackRate(), [this](const std::int16_t* samples, std::size_t frames) {
        if (wav_ && !wav_->Append(samples, frames)) Fail(wav_->error());
      });
  if (!options_.eventsPath.empty()) {
    events_ = std::make_unique<tools::OutputFile>();
    if (!events_->Open(options_.eventsPath)) return Fail(events_->error());
  }
  // The sheet stays in memory until FinishFiles, so a path that cannot be written shows only at
  // the end of the run.
  if (!options_.contactSheetPath.empty()) sheet_ = std::make_unique<ContactSheet>();
  if (!options_.videoPath.empty()) {
    VideoOptions video{options_.videoPath};
    video.soundRate = TrackRate();
    // The height is taken only along with a width; a width of 0 leaves both at the defaults of
    // VideoOptions.
    if (options_.videoWidth != 0) {
      video.width = options_.videoWidth;
      video.height = options_.videoHeight;
    }
    video_ = std::make_unique<VideoWriter>(video);
    if (!video_->Open()) return Fail(video_->error());
  }
  // The progress on standard error: redrawn on a terminal, a line now and then elsewhere.
  const show::RunLength length = show::ExpectedRunLength(
      static_cast<double>(platform::Vga::kClocksPerRefresh) / platform::Vga::kPixelClockHz);
  bar_ = std::make_unique<ProgressBar>(
      ExpectedRunSeconds(length, options_.until, options_.escTimes), options_.progressOnTerminal);
  return true;
}

bool CaptureFrontend::Finish(platform::Time end) {
  if (bar_) bar_->Done(platform::ToSeconds(end));
  // The result is held back so that ffmpeg's messages are printed after a failure too, and after
  // the video has been finished.
  const bool finished = FinishFiles(end);
  if (video_) {
    for (const std::string& line : video_->ffmpegMessages()) {
      std::fprintf(stderr, "trefoil-capture: ffmpeg: %s\n", line.c_str());
    }
  }
  return finished;
}

bool CaptureFrontend::FinishFiles(platform::Time end) {
  // After a failure nothing is saved: the temporary files go when their writers do.
  if (!error_.empty()) return false;
  // Comes before the WAV is closed: samples the track hands out here still go through the callback
  // to Append.
  track_->Finish(end);
  // The rate is rounded to the nearest whole number: 44,099.6 gives 44,100.
  if (wav_ && !wav_->Close(static_cast<std::uint32_t>(track_->rate() + 0.5))) {
    return Fail(wav_->error());
  }
  if (frames_ && !frames_->Finish()) return Fail(frames_->error());
  if (events_ && !events_->Commit()) return Fail(events_->error());
  if (sheet_) {
    std::string error;
    if (!tools::WriteWholeFile(options_.contactSheetPath, tools::EncodePng(sheet_->Finish()),
                               error)) {
      return Fail(error);
    }
  }
  if (video_ && !video_->Finish()) return Fail(video_->error());
  // Tested again because the track's callback has no result to return: an Append that failed
  // during track_->Finish is known only from error_.
  return error_.empty();
}

void CaptureFrontend::WriteTextFrame(const platform::ScannedFrame& frame) {
  if (frame.mode != platform::kTextMode) return;
  // A frame is written when any cell differs, character or attribute, from the last text frame.
  std::vector<std::uint8_t> cells(frame.text.begin(), frame.text.end());
  // lastText_ outlives graphics frames, which return above, so a text page that comes back
  // unchanged after them is not written a second time.
  if (cells == lastText_) return;
  lastText_ = cells;
  const std::string text = tools::TextFrameUtf8(frame);
  std::string error;
  if (!tools::WriteWholeFile(FrameFileName(options_.textDir, frame.index, "txt"),
                             std::vector<std::uint8_t>(text.begin(), text.end()), error)) {
    Fail(error);
  }
}

void CaptureFrontend::Frame(const platform::ScannedFrame& frame) {
  // A failure here does not return: the other outputs still get this frame, and the machine has
  // been asked to stop.
  if (frames_ && !frames_->Frame(frame)) Fail(frames_->error());
  if (!options_.textDir.empty()) WriteTextFrame(frame);
  if (sheet_) sheet_->Frame(frame);
  if (video_ && !video_->Frame(frame)) Fail(video_->error());
  if (bar_) bar_->Update(platform::ToSeconds(frame.time));
}

void CaptureFrontend::Event(const platform::MachineEvent& event) {
  using platform::EventKind;
  // Handled before the test of events_, since a contact sheet may be wanted without an events
  // file.
  if (sheet_ && event.kind == EventKind::Scene) {
    if (const auto scene = event.Field(platform::EventField::Scene)) {
      sheet_->SceneBegins(static_cast<int>(*scene));
    }
  } else if (sheet_ && (event.kind == EventKind::Fade || event.kind == EventKind::Shutdown)) {
    sheet_->SceneBegins(0);  // the last scene has ended
  }
  if (!events_) return;
  char head[96];
  // One object a line, beginning like {"t":1.500000,"frame":105,"event":". Names go in unescaped,
  // so EventName and FieldName must give text without quotes or backslashes; field values are bare
  // numbers.
  std::snprintf(head, sizeof head, "{\"t\":%.6f,\"frame\":%lld,\"event\":\"",
                platform::ToSeconds(event.time), static_cast<long long>(event.frame));
  std::string line = head + std::string(platform::EventName(event.kind)) + "\"";
  for (const auto& [key, value] : event.fields) {
    line += ",\"" + std::string(platform::FieldName(key)) + "\":" + std::to_string(value);
  }
  line += "}\n";
  if (!events_->Write(line)) Fail(events_->error());
}

void CaptureFrontend::Console(std::string_view text) {
  // Written by length, as a string_view need not end in a null.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void CaptureFrontend::Audio(const platform::AudioBlock& block) {
  track_->Add(block);
  if (video_ && !video_->Audio(block)) Fail(video_->error());
}

}  // namespace frontends
