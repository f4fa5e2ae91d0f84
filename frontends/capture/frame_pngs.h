// `--frames DIR`: every scanned frame as DIR/frame-NNNNNN.png, encoded in a pool of threads.
//
// A PNG takes several times as long to encode as the machine takes to make its frame, so the
// frames are copied as they come, and several threads encode them and write each to its
// temporary file at once; the files take their names strictly in frame order, so the folder
// always holds the frames from the first up to some frame, without a gap, and the bytes are
// those a single thread would write. A frame the same as the one before it (a text page
// stands for hundreds) is not encoded again: it takes that frame's PNG. The machine waits when
// the pool is sixteen frames a thread behind.
//
// Each file is written unnamed and linked under its name (one directory operation a frame),
// by its descriptor where the process may, where a file made so can be linked in the folder,
// as tried once when the pool starts; otherwise, or when asked, under a hidden name of its own
// and renamed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "tools/common/output_file.h"

namespace frontends {

// DIR/frame-NNNNNN.EXT, the index in six digits or more.
std::string FrameFileName(const std::string& dir, std::int64_t index, const char* extension);

class FramePngs {
 public:
  // Frames `first` to `last` (inclusive; -1: to the end) into `dir`, with `threads` encoders
  // (0: one fewer than the processors, at least one and at most sixteen), through temporaries
  // of the kind `temporary` or the next one that works in `dir` (OutputFile::TemporaryFor).
  FramePngs(std::string dir, std::int64_t first, std::int64_t last, int threads = 0,
            tools::OutputFile::Temporary temporary = tools::OutputFile::Temporary::kUnnamed);
  ~FramePngs();  // stops at once: frames not yet written are not
  FramePngs(const FramePngs&) = delete;
  FramePngs& operator=(const FramePngs&) = delete;

  // Queues the frame (one outside the range is passed over). False once a file could not be
  // written, with the reason in error().
  bool Frame(const platform::ScannedFrame& frame);
  // Writes every queued frame and stops the pool.
  bool Finish();
  std::string error() const;

 private:
  struct FrameData {
    std::uint8_t mode = 0;
    std::vector<std::uint8_t> content, dac;  // the frame's pixels or text, and its DAC
    bool operator==(const FrameData&) const = default;
  };
  // Copies of frames done with, kept for the next ones: a frame's 64 KB taken afresh each time
  // would cost the machine's thread page faults.
  class SpareFrames {
   public:
    std::shared_ptr<FrameData> Take();

   private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<FrameData>> spare_;
  };
  using Png = std::shared_ptr<const std::vector<std::uint8_t>>;
  struct Job {
    std::int64_t index = 0;
    std::shared_ptr<const FrameData> frame;
    std::shared_ptr<const FrameData> previous;  // the frame queued before, if any
    std::shared_future<Png> previousPng;        // its PNG, once a thread has it
    std::promise<Png> png;                      // this frame's, given as soon as known
    tools::OutputFile file;                     // written, to be committed in order
    bool written = false;                       // done with: written, or failed
    std::string error;                          // why it could not be written
  };
  void Work();
  Png Encode(Job& job);
  // Encodes the frame and writes it to its temporary file; false with the reason in `error`.
  bool Write(Job& job, std::string& error);
  // Gives the written jobs at the front their names, unless another thread is doing so.
  void CommitReady(std::unique_lock<std::mutex>& lock);
  void FailLocked(const std::string& error);
  bool WakeLocked(bool fromMachine);
  // Waits on space_ until `ready` or the end, saying so to the threads that commit.
  template <typename Ready>
  void WaitForSpace(std::unique_lock<std::mutex>& lock, Ready ready);
  void Stop();

  SpareFrames spareFrames_;  // first, so that it outlives every frame handed out
  std::string dir_;
  std::int64_t first_, last_;
  tools::OutputFile::Temporary temporary_;
  std::size_t maxQueued_;
  mutable std::mutex mutex_;
  std::condition_variable work_;   // to the threads: a job to take, or the end
  std::condition_variable space_;  // to the machine: jobs committed
  std::deque<Job> jobs_;           // in frame order; the front is the next file to name
  std::size_t taken_ = 0;          // jobs at the front taken by a thread
  int idle_ = 0;                   // threads waiting for a job
  int wakes_ = 0;                  // of them, woken and not yet running
  bool waitingForSpace_ = false;   // the machine waits on space_
  bool committing_ = false;        // a thread is naming the front jobs' files
  std::vector<Job*> run_;          // the jobs it names at once
  bool finishing_ = false;         // no more frames come
  bool stop_ = false;
  std::string error_;
  // The machine's side: the frame queued last and its PNG to come.
  std::shared_ptr<const FrameData> lastFrame_;
  std::shared_future<Png> lastPng_;
  std::vector<std::thread> threads_;
};

}  // namespace frontends
