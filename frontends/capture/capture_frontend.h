// The headless frontend: runs the machine as fast as the CPU allows and writes what it hands
// out to files (frames as PNG, text frames as UTF-8, the sound as WAV, the events as JSON
// lines).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/capture/contact_sheet.h"
#include "frontends/capture/frame_pngs.h"
#include "frontends/capture/video_progress.h"
#include "frontends/capture/video_writer.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "tools/common/audio_track.h"
#include "tools/common/output_file.h"
#include "tools/common/wav_file.h"

namespace frontends {

struct CaptureOptions {
  std::string framesDir;
  std::int64_t firstFrame = 0, lastFrame = -1;  // inclusive; -1 = to the end
  std::string textDir;
  std::string wavPath;
  std::string eventsPath;
  std::string contactSheetPath;
  std::vector<double> escTimes;  // seconds
  std::optional<double> until;   // seconds
  std::uint32_t memoryKb = 620;
  bool progressOnTerminal = false;  // standard error is a terminal

  std::string videoPath;
  int videoWidth = 0, videoHeight = 0;  // 0: the video's default size
};

class CaptureFrontend final : public platform::Frontend {
 public:
  explicit CaptureFrontend(const CaptureOptions& options);
  // The machine to stop when a file cannot be written.
  void SetMachine(platform::Machine* machine) { machine_ = machine; }

  // Create the output files; false with the reason in error().
  bool Open();
  // Finish every file at emulated time `end`; false with the reason in error().
  bool Finish(platform::Time end);
  const std::string& error() const { return error_; }

  void Frame(const platform::ScannedFrame& frame) override;
  void Event(const platform::MachineEvent& event) override;
  void Console(std::string_view text) override;
  void Audio(const platform::AudioBlock& block) override;

 private:
  bool Fail(const std::string& message);
  bool FinishFiles(platform::Time end);
  void WriteTextFrame(const platform::ScannedFrame& frame);

  const CaptureOptions& options_;
  platform::Machine* machine_ = nullptr;
  std::string error_;
  std::unique_ptr<tools::WavFile> wav_;
  std::unique_ptr<tools::AudioTrack> track_;
  std::unique_ptr<tools::OutputFile> events_;
  std::unique_ptr<FramePngs> frames_;
  std::vector<std::uint8_t> lastText_;
  std::unique_ptr<ContactSheet> sheet_;
  std::unique_ptr<VideoWriter> video_;
  std::unique_ptr<ProgressBar> bar_;
};

}  // namespace frontends
