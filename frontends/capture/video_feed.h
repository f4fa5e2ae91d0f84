// The two pipes into ffmpeg, each written from a thread of its own, so that neither can hold
// up the other or the machine.
//
// ffmpeg reads its inputs as its muxer asks for them: some containers (AVI, NUT, Ogg, FLV,
// MXF) stop reading the pictures until they have sound from further ahead, and an encoder
// takes a second of pictures before it gives its first packet. So the sound is written as soon
// as it is made, and the machine is held back only by the pictures: it waits while more than
// a second of them is queued, unless ffmpeg has read every byte of sound written so far (it
// may be waiting for more). A queue that grows without ffmpeg taking any of it for ten seconds
// of pictures (or a minute of sound) while the other pipe runs dry means ffmpeg has stopped
// reading it: the feed fails.
//
// Writes never block: each thread waits on its pipe with poll() and gives up at once when the
// feed is stopped, so a feed can always be ended, even when ffmpeg has handed its pipes on to
// a process that neither reads nor closes them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tools {

class FfmpegFeed {
 public:
  using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;
  // Called about every 0.1 s while the machine waits on the feed; false stops the wait (and
  // the call that waited fails).
  using Check = std::function<bool()>;

  // The limits, in pictures and bytes queued (a picture queued again, unchanged, holds no more
  // memory), and in bytes of sound.
  struct Limits {
    std::size_t waitPictures = 70, waitBytes = 32u << 20;      // hold the machine back
    std::size_t stuckPictures = 700, stuckBytes = 256u << 20;  // ffmpeg stopped reading them
    std::size_t stuckSoundBytes = 8u << 20;                    // about a minute of sound
  };

  // Takes over the pipes' write ends (non-blocking).
  FfmpegFeed(int videoPipe, int audioPipe, Check check, Limits limits);
  FfmpegFeed(int videoPipe, int audioPipe, Check check)
      : FfmpegFeed(videoPipe, audioPipe, std::move(check), Limits{}) {}
  ~FfmpegFeed();  // stops at once
  FfmpegFeed(const FfmpegFeed&) = delete;
  FfmpegFeed& operator=(const FfmpegFeed&) = delete;

  // Queue a picture or sound; false once the feed has failed or a check said stop.
  bool Picture(Buffer picture);
  bool Sound(Buffer sound);
  // Writes what is queued and closes both pipes; false when that failed or a check said stop.
  bool Finish();
  // Stops writing and closes both pipes now.
  void Stop();

  // Why the feed failed (empty when it has not).
  std::string error() const;

 private:
  struct Queued {
    Buffer buffer;
    std::size_t counted = 0;  // its bytes in `pending`: 0 for the same buffer again
  };
  struct Lane {
    const char* what = "";
    int fd = -1;
    std::deque<Queued> queue;      // not yet taken by the thread
    Buffer last;                   // the last buffer queued
    std::size_t pending = 0;       // bytes of memory held by the queue and the thread
    std::size_t pendingItems = 0;  // pictures or blocks, likewise
    bool closing = false;          // close the pipe once the queue is written
    bool done = false;             // the thread has ended and closed the pipe
    std::thread thread;
  };
  void Run(Lane& lane);
  bool WriteAll(Lane& lane, const std::vector<std::uint8_t>& bytes);
  bool Push(Lane& lane, Buffer buffer);
  // True when ffmpeg has read everything written to the lane.
  bool Starved(const Lane& lane) const;
  // Waits for a change, and runs the check every 0.1 s. False to stop waiting.
  bool WaitAndCheck(std::unique_lock<std::mutex>& lock);
  void FailLocked(const std::string& message);

  Check check_;
  Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::time_point nextCheck_{};
  std::string error_;
  Lane video_, audio_;
};

}  // namespace tools
