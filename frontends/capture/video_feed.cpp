/*
 * Queues pictures and sound for ffmpeg and writes each kind to its own pipe from its own thread.
 * Picture and Sound append shared buffers through Push, then hold the caller back while too much
 * is pending; Run takes buffers off and has WriteAll write them. One mutex guards the queues and
 * counters, and one condition variable wakes both sides. A failed write, a stall or a refusing
 * check sets stop_, which ends both threads and makes later calls fail. Finish drains the queues
 * first, while Stop and the destructor drop what is left.
 */
#include "frontends/capture/video_feed.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace frontends {
namespace {

// Also the poll() timeout in WriteAll, so it bounds how long a writer takes to notice stop_.
constexpr auto kCheckInterval = std::chrono::milliseconds(100);
constexpr auto kStall = std::chrono::seconds(5);
// Pictures and their bytes queued (a picture queued again, unchanged, holds no more memory):
// the machine waits past the first limit unless the sound has run dry, and past the second.
constexpr std::size_t kWaitPictures = 70, kWaitBytes = 32u << 20;
constexpr std::size_t kCapPictures = 700, kCapBytes = 256u << 20;
constexpr std::size_t kCapSoundBytes = 8u << 20;  // about a minute of sound

}  // namespace

// The threads start last because they use the descriptors at once. progress starts at the present,
// or a lane not yet written to would look stalled.
FfmpegFeed::FfmpegFeed(int videoPipe, int audioPipe, Check check) : check_(std::move(check)) {
  video_.what = "pictures";
  video_.fd = videoPipe;
  audio_.what = "sound";
  audio_.fd = audioPipe;
  video_.progress = audio_.progress = std::chrono::steady_clock::now();
  video_.thread = std::thread([this] { Run(video_); });
  audio_.thread = std::thread([this] { Run(audio_); });
}

// Destroying a joinable std::thread would terminate the program; after Finish there is nothing
// left to join.
FfmpegFeed::~FfmpegFeed() {
  Stop();
  for (Lane* lane : {&video_, &audio_}) {
    if (lane->thread.joinable()) lane->thread.join();
  }
}

// stop_ is atomic for WriteAll, which reads it unlocked, but it is set under the mutex so that a
// thread about to wait cannot miss the wake-up.
void FfmpegFeed::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

std::string FfmpegFeed::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

// The caller holds mutex_. Only the first message is kept.
void FfmpegFeed::FailLocked(const std::string& message) {
  if (error_.empty()) error_ = message;
  stop_ = true;
  changed_.notify_all();
}

// The lane's thread: takes the queue's buffers in order and writes each whole, then closes the
// pipe when the lane is closing or the feed stops.
void FfmpegFeed::Run(Lane& lane) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !lane.queue.empty() || lane.closing; });
    // An empty queue here means the lane is closing, so closing takes effect only after everything
    // queued is written; stop_ drops the rest.
    if (stop_ || lane.queue.empty()) break;
    const Queued queued = std::move(lane.queue.front());
    lane.queue.pop_front();
    lock.unlock();
    const bool written = WriteAll(lane, *queued.buffer);
    lock.lock();
    // Subtracted after the write, so pending includes the buffer in the thread's hands.
    lane.pending -= queued.counted;
    --lane.pendingItems;
    changed_.notify_all();
    if (!written) break;
  }
  // Closing is what gives ffmpeg its end of file. It happens under the mutex, so Starved never
  // queries a closed descriptor.
  close(lane.fd);
  lane.fd = -1;
  lane.done = true;
  changed_.notify_all();
}

// Called without mutex_. A non-blocking pipe may take only part: of 100,000 bytes with 65,536
// accepted, 34,464 remain for the next round.
bool FfmpegFeed::WriteAll(Lane& lane, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    if (stop_) return false;
    const ssize_t n = write(lane.fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      std::lock_guard<std::mutex> lock(mutex_);
      lane.progress = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{lane.fd, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(kCheckInterval.count()));
      continue;
    }
    const std::string reason =
        n < 0 && errno == EPIPE ? "it closed the pipe" : std::strerror(n < 0 ? errno : EIO);
    std::lock_guard<std::mutex> lock(mutex_);
    FailLocked(std::string("ffmpeg stopped reading the ") + lane.what + ": " + reason);
    return false;
  }
  return true;
}

// Needs mutex_ held. A closed pipe, or one that cannot be queried, counts as run dry.
bool FfmpegFeed::Starved(const Lane& lane) const {
  if (lane.pendingItems != 0) return false;
  int unread = 0;
  return lane.fd < 0 || ioctl(lane.fd, FIONREAD, &unread) != 0 || unread == 0;
}

bool FfmpegFeed::Stalled(const Lane& lane, const Lane& other) const {
  return Starved(other) && std::chrono::steady_clock::now() - lane.progress > kStall;
}

// Enters and returns with the lock held, but releases it during the check so the writers can go
// on. It may return without any change, so callers test their condition again. A refusing check
// leaves error_ empty.
bool FfmpegFeed::WaitAndCheck(std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextCheck_) {
    changed_.wait_until(lock, nextCheck_);
    return !stop_;
  }
  nextCheck_ = now + kCheckInterval;
  lock.unlock();
  const bool fine = !check_ || check_();
  lock.lock();
  if (!fine) {
    stop_ = true;
    changed_.notify_all();
  }
  return !stop_;
}

bool FfmpegFeed::Push(Lane& lane, Buffer buffer) {
  if (stop_) return false;
  // Compares pointers, not contents. A 100,000-byte picture pushed three times running adds
  // 100,000 to pending and 3 to pendingItems.
  const std::size_t counted = buffer == lane.last ? 0 : buffer->size();
  lane.pending += counted;
  ++lane.pendingItems;
  lane.last = buffer;
  lane.queue.push_back({std::move(buffer), counted});
  changed_.notify_all();
  return true;
}

bool FfmpegFeed::Picture(Buffer picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!Push(video_, std::move(picture))) return false;
  for (;;) {
    const bool full = video_.pendingItems > kWaitPictures || video_.pending > kWaitBytes;
    const bool capped = video_.pendingItems > kCapPictures || video_.pending > kCapBytes;
    // With 100 pictures pending this returns if the sound has run dry and waits otherwise; with
    // 701 it waits either way.
    if (!full || (!capped && Starved(audio_))) return true;
    if (capped && Stalled(video_, audio_)) {
      FailLocked("ffmpeg took the sound but stopped reading the pictures");
      return false;
    }
    if (!WaitAndCheck(lock)) return false;
  }
}

bool FfmpegFeed::Sound(Buffer sound) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!Push(audio_, std::move(sound))) return false;
  while (audio_.pending > kCapSoundBytes) {
    if (Stalled(audio_, video_)) {
      FailLocked("ffmpeg took the pictures but stopped reading the sound");
      return false;
    }
    if (!WaitAndCheck(lock)) return false;
  }
  return true;
}

bool FfmpegFeed::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  video_.closing = audio_.closing = true;
  changed_.notify_all();
  while (!(video_.done && audio_.done)) {
    if (!WaitAndCheck(lock)) break;
  }
  const bool finished = !stop_;
  // The threads need the mutex to end, so it is released before joining.
  lock.unlock();
  for (Lane* lane : {&video_, &audio_}) {
    if (lane->thread.joinable()) lane->thread.join();
  }
  return finished;
}

}  // namespace frontends
