// `--video FILE`: every scanned frame and the sound that belongs to it, encoded by ffmpeg.
//
// Frame k is the picture of refresh k, emulated time k·P to (k+1)·P with P = 359,200 /
// 25,175,000 s, so the video runs at exactly 125,875 / 1,796 frames per second and frame k is
// shown from k·P on: video time is emulated time. The sound is the same track the WAV file
// gets, and after N frames exactly the first round(N·P·rate) of its samples have been written;
// sound past the last frame is left out.
//
// ffmpeg starts with the file and runs beside the machine, fed by the two pipes of an
// FfmpegFeed; when it fails, or stops reading, the video fails within a second with ffmpeg's
// own last error line and the machine is stopped. The file is written under a temporary name
// beside the final one (made here, new and unique, so no other file can be in its place) and
// renamed into place when ffmpeg has finished; a video that fails leaves neither behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/capture/video_feed.h"
#include "frontends/capture/video_ffmpeg.h"
#include "frontends/capture/video_scaler.h"
#include "platform/frontend.h"
#include "tools/common/audio_track.h"
#include "tools/common/temporary_file.h"

namespace frontends {

inline constexpr int kDefaultVideoWidth = 1600;
inline constexpr int kDefaultVideoHeight = 1200;

struct VideoOptions {
  std::string path;
  int width = kDefaultVideoWidth, height = kDefaultVideoHeight;
  double soundRate = 0;  // of the sound track (the card's rate for the program's voices)
};

class VideoWriter {
 public:
  explicit VideoWriter(VideoOptions options);
  ~VideoWriter();  // a video not finished leaves no file behind
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Finds ffmpeg, makes the temporary file and starts ffmpeg. False with the reason in error().
  bool Open();
  bool Frame(const platform::ScannedFrame& frame);
  bool Audio(const platform::AudioBlock& block);
  // Writes the rest and waits for ffmpeg; the file gets its final name.
  bool Finish();

  const std::string& error() const { return error_; }
  // What ffmpeg printed, to be shown: all of it after a success, all but the last line (which
  // error() holds) after a failure of its own.
  std::vector<std::string> ffmpegMessages() const { return messages_; }
  std::int64_t frames() const { return lastIndex_ + 1; }
  // The sound frames in a video of `frames` frames at `rate`.
  static std::uint64_t SoundFramesFor(std::int64_t frames, double rate);

 private:
  bool Fail(const std::string& message);
  // Why the feed stopped, from ffmpeg's end where it has ended.
  bool FeedFailed();
  bool FfmpegFailed();
  // ffmpeg's messages as they are shown: the temporary file it writes named as the video.
  std::vector<std::string> Messages();
  std::string AsAsked(std::string line) const;
  // Queues the settled sound up to `until` sound frames.
  bool WriteSound(std::uint64_t until);

  VideoOptions options_;
  std::string ffmpeg_, error_;
  tools::TemporaryFile temporary_;  // ffmpeg's output until it has finished
  std::vector<std::string> messages_;
  std::unique_ptr<FfmpegProcess> process_;
  std::unique_ptr<FfmpegFeed> feed_;
  VideoScaler scaler_;
  tools::AudioTrack track_;
  std::vector<std::int16_t> sound_;  // settled by the track, not yet queued
  std::uint64_t soundWritten_ = 0;   // sound frames queued
  std::int64_t lastIndex_ = -1;
};

}  // namespace frontends
