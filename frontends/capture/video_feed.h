// The two pipes into ffmpeg, each written from a thread of its own, so that neither can hold
// up the other or the machine.
//
// ffmpeg reads its inputs as its muxer asks for them: some containers (AVI, NUT, Ogg, FLV,
// MXF) stop reading the pictures until they have sound from further ahead, and an encoder
// takes a second of pictures before it gives its first packet. So the sound is written as soon
// as it is made, and the machine is held back by the pictures: it waits while more than a
// second of them is queued, unless ffmpeg has read every byte of sound written so far (it may
// be waiting for more), up to ten seconds of them; and by the sound only when a minute of it
// is queued. When the machine is held back at such a limit while the other pipe has run dry,
// and ffmpeg has taken nothing from the full one for five seconds, ffmpeg has stopped reading
// it: the feed fails.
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

namespace frontends {

class FfmpegFeed {
 public:
  using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;
  // Called about every 0.1 s while the machine waits on the feed; false stops the wait (and
  // the call that waited fails).
  using Check = std::function<bool()>;

  // Takes over the pipes' write ends (non-blocking).
  FfmpegFeed(int videoPipe, int audioPipe, Check check);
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
    std::chrono::steady_clock::time_point progress;  // when ffmpeg last took some of it
    std::thread thread;
  };
  void Run(Lane& lane);
  bool WriteAll(Lane& lane, const std::vector<std::uint8_t>& bytes);
  bool Push(Lane& lane, Buffer buffer);
  // True when ffmpeg has read everything written to the lane.
  bool Starved(const Lane& lane) const;
  // True when ffmpeg has taken nothing from the lane for long while the other ran dry.
  bool Stalled(const Lane& lane, const Lane& other) const;
  // Waits for a change, and runs the check every 0.1 s. False to stop waiting.
  bool WaitAndCheck(std::unique_lock<std::mutex>& lock);
  void FailLocked(const std::string& message);

  Check check_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::time_point nextCheck_{};
  std::string error_;
  Lane video_, audio_;
};

}  // namespace frontends
