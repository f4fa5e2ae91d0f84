#include "frontends/capture/frame_pngs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/common/frame_png.h"
#include "tools/common/output_file.h"
#include "tools/common/signal_cleanup.h"

namespace frontends {
namespace {

constexpr int kMaxThreads = 16;
// Room for the files' names to fall behind while the encoders run ahead, and the other way
// round, without the machine waiting: half as many made the whole run a tenth slower.
constexpr std::size_t kQueuedPerThread = 16;
// Every frame queued may have a named temporary file at once, each registered for removal at
// a signal: the queue leaves room in that table for the other outputs' files.
constexpr std::size_t kMostQueued = tools::kMostTemporaries - 16;
static_assert(static_cast<std::size_t>(kMaxThreads) * kQueuedPerThread <= kMostQueued);

int DefaultThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, kMaxThreads);
}

}  // namespace

std::string FrameFileName(const std::string& dir, std::int64_t index, const char* extension) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06lld.%s", static_cast<long long>(index), extension);
  return (std::filesystem::path(dir) / name).string();
}

std::shared_ptr<FramePngs::FrameData> FramePngs::SpareFrames::Take() {
  std::unique_ptr<FrameData> data;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      data = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (data == nullptr) data = std::make_unique<FrameData>();
  return std::shared_ptr<FrameData>(data.release(), [this](FrameData* done) {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.emplace_back(done);
  });
}

FramePngs::FramePngs(std::string dir, std::int64_t first, std::int64_t last, int threads,
                     tools::OutputFile::Temporary temporary)
    : dir_(std::move(dir)),
      first_(first),
      last_(last),
      temporary_(tools::OutputFile::TemporaryFor(dir_, temporary)) {
  const int count = threads > 0 ? threads : DefaultThreads();
  maxQueued_ = std::min(kQueuedPerThread * static_cast<std::size_t>(count), kMostQueued);
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

FramePngs::~FramePngs() { Stop(); }

void FramePngs::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  space_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

std::string FramePngs::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

template <typename Ready>
void FramePngs::WaitForSpace(std::unique_lock<std::mutex>& lock, Ready ready) {
  // Should the chain of wake-ups have broken off, every idle thread is woken now.
  if (taken_ < jobs_.size() && idle_ > 0) work_.notify_all();
  waitingForSpace_ = true;
  space_.wait(lock, [&] { return stop_ || ready(); });
  waitingForSpace_ = false;
}

void FramePngs::FailLocked(const std::string& error) {
  if (error_.empty()) error_ = error;
  stop_ = true;
  work_.notify_all();
  space_.notify_all();
}

// The PNG of the job's frame: that of the frame before where the two are the same (the text
// pages stand for hundreds of frames). That frame was taken by a thread before this one, so
// its PNG is coming; it is given on at once to the frames that wait on it.
FramePngs::Png FramePngs::Encode(Job& job) {
  Png png;
  if (job.previous != nullptr && *job.previous == *job.frame) {
    png = job.previousPng.get();
  } else {
    platform::ScannedFrame frame;
    frame.index = job.index;
    frame.mode = job.frame->mode;
    (frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text) = job.frame->content;
    frame.dac = job.frame->dac;
    png = std::make_shared<const std::vector<std::uint8_t>>(tools::FramePng(frame));
  }
  job.png.set_value(png);
  job.previous.reset();
  job.previousPng = {};
  return png;
}

bool FramePngs::Write(Job& job, std::string& error) {
  const Png png = Encode(job);
  if (job.file.Open(FrameFileName(dir_, job.index, "png"), temporary_) &&
      job.file.Write(png->data(), png->size()) && job.file.Flush()) {
    return true;
  }
  error = job.file.error();
  return false;
}

// The written jobs at the front are named a run at a time, with the lock let go for the run:
// the lock is wanted by every thread, and taking it again for each file would keep them
// waiting on one another.
void FramePngs::CommitReady(std::unique_lock<std::mutex>& lock) {
  if (committing_) return;  // that thread takes this job too
  committing_ = true;
  while (!stop_) {
    std::size_t ready = 0;
    while (ready < jobs_.size() && jobs_[ready].written && jobs_[ready].error.empty()) ++ready;
    if (ready == 0) {
      // Every frame before a failed one has its name: the folder ends here.
      if (!jobs_.empty() && jobs_.front().written) FailLocked(jobs_.front().error);
      break;
    }
    std::vector<Job*>& run = run_;
    run.clear();
    for (std::size_t i = 0; i < ready; ++i) run.push_back(&jobs_[i]);  // stay put in a deque
    lock.unlock();
    std::size_t committed = 0;
    while (committed < run.size() && run[committed]->file.Commit()) ++committed;
    lock.lock();
    for (std::size_t i = 0; i < committed; ++i) jobs_.pop_front();
    taken_ -= committed;
    if (waitingForSpace_ && jobs_.size() <= maxQueued_ / 2) space_.notify_one();
    if (committed < run.size()) {
      FailLocked(jobs_.front().file.error());
      break;
    }
  }
  committing_ = false;
  if (finishing_ && jobs_.empty()) work_.notify_all();
}

// Whether to wake a waiting thread for the jobs not taken (done once the lock is let go),
// unless one is already on its way: each woken thread wakes the next while jobs remain, so
// that the machine's thread wakes at most one. The machine's thread leaves the jobs to the
// threads at work where there are no more of them than those threads, which take the next job
// as they finish one: a wake-up costs it several microseconds, and one a frame made it the
// slowest part of the pool.
bool FramePngs::WakeLocked(bool fromMachine) {
  const std::size_t waiting = jobs_.size() - taken_;
  if (fromMachine &&
      waiting + static_cast<std::size_t>(idle_) + (committing_ ? 1 : 0) <= threads_.size()) {
    return false;  // waiting <= the threads neither idle nor naming files
  }
  if (waiting > 0 && idle_ > 0 && wakes_ == 0) {
    ++wakes_;
    return true;
  }
  return false;
}

// Each thread takes the next job, writes it, and names what is ready at the front.
void FramePngs::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!stop_ && taken_ == jobs_.size() && !(finishing_ && jobs_.empty())) {
      ++idle_;
      work_.wait(lock);
      --idle_;
      if (wakes_ > 0) --wakes_;
    }
    if (stop_ || taken_ == jobs_.size()) return;
    Job& job = jobs_[taken_++];
    const bool wake = WakeLocked(false);
    lock.unlock();
    if (wake) work_.notify_one();
    std::string error;
    const bool written = Write(job, error);
    // What the job holds but its file is given back here, outside the lock and off the one
    // thread that names the files: done with, the frame goes back to the spare copies.
    job.frame.reset();
    job.png = {};
    lock.lock();
    if (!written) job.error = error.empty() ? "cannot be written" : error;
    job.written = true;
    CommitReady(lock);
  }
}

bool FramePngs::Frame(const platform::ScannedFrame& frame) {
  if (frame.index < first_ || (last_ >= 0 && frame.index > last_)) return true;
  // Copied before the lock: the threads need not wait for it.
  std::shared_ptr<FrameData> data = spareFrames_.Take();
  data->mode = frame.mode;
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  data->content.assign(content.begin(), content.end());
  data->dac.assign(frame.dac.begin(), frame.dac.end());
  std::unique_lock<std::mutex> lock(mutex_);
  // Once full, the queue is let down to half before the machine goes on: it is woken once
  // for many frames.
  if (jobs_.size() >= maxQueued_)
    WaitForSpace(lock, [&] { return jobs_.size() <= maxQueued_ / 2; });
  if (stop_) return false;
  Job& job = jobs_.emplace_back();
  job.index = frame.index;
  job.frame = std::move(data);
  job.previous = std::move(lastFrame_);
  job.previousPng = std::move(lastPng_);
  lastFrame_ = job.frame;
  lastPng_ = job.png.get_future().share();
  const bool wake = WakeLocked(true);
  lock.unlock();
  if (wake) work_.notify_one();
  return true;
}

bool FramePngs::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    finishing_ = true;
    work_.notify_all();
    WaitForSpace(lock, [&] { return jobs_.empty(); });
  }
  Stop();
  jobs_.clear();  // after a failure, the temporary files of the frames not named
  return error().empty();
}

}  // namespace frontends
