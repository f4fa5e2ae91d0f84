// `--video FILE`: every scanned frame and the sound that belongs to it, encoded by ffmpeg.
//
// Frame k is the picture of refresh k, emulated time k·P to (k+1)·P with P = 359,200 /
// 25,175,000 s, so the video runs at exactly 125,875 / 1,796 frames per second and frame k is
// shown from k·P on: video time is emulated time. The sound is the same track the WAV file
// gets (the card's rate from its first sound on, the silence before counted in time), and
// after N frames exactly the first round(N·P·rate) of its samples have been written; sound past
// the last frame is left out.
//
// ffmpeg reads its two pipes in turn, so neither may run far ahead: the sound is written
// kVideoSoundLead frames ahead of the pictures (ffmpeg wants a little sound before it takes
// more pictures), never more, which the pipe's buffer holds. ffmpeg needs the sound's rate when
// it starts, and the rate is known at the first sound: the frames before it are kept
// (identical ones as one) and written when ffmpeg starts. The file is written under a
// temporary name beside the final one and renamed into place when ffmpeg has finished.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "frontends/capture/video_ffmpeg.h"
#include "frontends/capture/video_scaler.h"
#include "platform/frontend.h"
#include "tools/common/audio_track.h"
#include "tools/common/temporary_file.h"

namespace tools {

inline constexpr int kDefaultVideoWidth = 1600;
inline constexpr std::int64_t kVideoSoundLead = 8;  // frames of sound ahead of the pictures
inline constexpr int kDefaultVideoHeight = 1200;

struct VideoOptions {
  std::string path;
  int width = kDefaultVideoWidth, height = kDefaultVideoHeight;
};

class VideoWriter {
 public:
  explicit VideoWriter(VideoOptions options);
  ~VideoWriter();  // a video not finished leaves no file behind
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Finds ffmpeg and checks the file's folder. False with the reason in error().
  bool Open();
  bool Frame(const platform::ScannedFrame& frame);
  bool Audio(const platform::AudioBlock& block);
  // Writes the rest and waits for ffmpeg; the file gets its final name.
  bool Finish();

  const std::string& error() const { return error_; }
  std::int64_t frames() const { return framesWritten_; }
  // The sound frames in a video of `frames` frames at `rate`.
  static std::uint64_t SoundFramesFor(std::int64_t frames, double rate);

 private:
  struct KeptFrame {
    std::uint8_t mode = 0;
    std::vector<std::uint8_t> content;
    std::array<std::uint8_t, 768> dac{};
    std::int64_t index = 0, count = 0;  // first index, number of identical frames
  };
  bool Fail(const std::string& message);
  bool Start(double rate);
  void Keep(const platform::ScannedFrame& frame);
  // Encodes kept frames until at most `keep` are left.
  bool EncodeKept(std::int64_t keep);
  bool Encode(const platform::ScannedFrame& frame);
  bool WriteSound();

  VideoOptions options_;
  std::string ffmpeg_, error_;
  TemporaryFile temporary_;  // ffmpeg's output until it has finished
  std::unique_ptr<FfmpegProcess> process_;
  VideoScaler scaler_;
  AudioTrack track_;
  std::vector<std::int16_t> sound_;  // settled by the track, not yet written
  std::uint64_t soundWritten_ = 0;   // sound frames written to ffmpeg
  std::deque<KeptFrame> kept_;       // frames not written yet: all before ffmpeg starts
  std::int64_t keptCount_ = 0;       // the frames they stand for
  std::int64_t framesWritten_ = 0;
  std::int64_t lastIndex_ = -1;
  bool finished_ = false;
};

}  // namespace tools
