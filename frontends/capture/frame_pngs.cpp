#include "frontends/capture/frame_pngs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/common/frame_png.h"
#include "tools/common/output_file.h"

namespace frontends {
namespace {

constexpr int kMaxThreads = 16;
constexpr std::size_t kQueuedPerThread = 4;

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

FramePngs::FramePngs(std::string dir, std::int64_t first, std::int64_t last, int threads)
    : dir_(std::move(dir)), first_(first), last_(last) {
  const int count = threads > 0 ? threads : DefaultThreads();
  maxQueued_ = kQueuedPerThread * static_cast<std::size_t>(count);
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

void FramePngs::FailLocked(const std::string& error) {
  if (error_.empty()) error_ = error;
  stop_ = true;
  work_.notify_all();
  space_.notify_all();
}

// The PNG of the job's frame: the last one encoded again where the frame is the same (the
// text pages stand for hundreds of frames).
std::vector<std::uint8_t> FramePngs::Encode(const Job& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lastEncoded_.mode == job.mode && lastEncoded_.content == job.content &&
        lastEncoded_.dac == job.dac) {
      return lastEncoded_.png;
    }
  }
  platform::ScannedFrame frame;
  frame.index = job.index;
  frame.mode = job.mode;
  (job.mode == platform::kGraphicsMode ? frame.pixels : frame.text) = job.content;
  frame.dac = job.dac;
  std::vector<std::uint8_t> png = tools::FramePng(frame);
  std::lock_guard<std::mutex> lock(mutex_);
  lastEncoded_.mode = job.mode;
  lastEncoded_.content = job.content;
  lastEncoded_.dac = job.dac;
  lastEncoded_.png = png;
  return png;
}

bool FramePngs::Write(Job& job, std::string& error) {
  const std::vector<std::uint8_t> png = Encode(job);
  if (job.file.Open(FrameFileName(dir_, job.index, "png")) &&
      job.file.Write(png.data(), png.size()) && job.file.Flush()) {
    return true;
  }
  error = job.file.error();
  return false;
}

void FramePngs::CommitReady(std::unique_lock<std::mutex>& lock) {
  if (committing_) return;  // that thread takes this job too
  committing_ = true;
  while (!stop_ && !jobs_.empty() && jobs_.front().written) {
    Job& job = jobs_.front();
    if (!job.error.empty()) {  // every frame before it has its name: the folder ends here
      FailLocked(job.error);
      break;
    }
    lock.unlock();
    const bool committed = job.file.Commit();
    lock.lock();
    if (!committed) {
      FailLocked(job.file.error());
      break;
    }
    jobs_.pop_front();
    --taken_;
    space_.notify_all();
  }
  committing_ = false;
  if (finishing_ && jobs_.empty()) work_.notify_all();
}

// Each thread takes the next job, writes it, and names what is ready at the front.
void FramePngs::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock,
               [&] { return stop_ || taken_ < jobs_.size() || (finishing_ && jobs_.empty()); });
    if (stop_ || taken_ == jobs_.size()) return;
    Job& job = jobs_[taken_++];
    lock.unlock();
    std::string error;
    const bool written = Write(job, error);
    lock.lock();
    if (!written) job.error = error.empty() ? "cannot be written" : error;
    job.written = true;
    CommitReady(lock);
  }
}

bool FramePngs::Frame(const platform::ScannedFrame& frame) {
  if (frame.index < first_ || (last_ >= 0 && frame.index > last_)) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  space_.wait(lock, [&] { return stop_ || jobs_.size() < maxQueued_; });
  if (stop_) return false;
  Job& job = jobs_.emplace_back();
  job.index = frame.index;
  job.mode = frame.mode;
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  job.content.assign(content.begin(), content.end());
  job.dac.assign(frame.dac.begin(), frame.dac.end());
  work_.notify_one();
  return true;
}

bool FramePngs::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    finishing_ = true;
    work_.notify_all();
    space_.wait(lock, [&] { return stop_ || jobs_.empty(); });
  }
  Stop();
  jobs_.clear();  // after a failure, the temporary files of the frames not named
  return error().empty();
}

}  // namespace frontends
