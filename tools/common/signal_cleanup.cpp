#include "tools/common/signal_cleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tools {
namespace {

constexpr int kChildren = 8;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX on Linux, with its NUL

// kMaking: the path is set and its file may or may not exist yet; see TemporaryBeingMade.
enum SlotState : int { kFree, kFilling, kMaking, kReady };

constexpr long long kLongestWaitForMaking = 1'000'000'000;  // ns, for all of them together

sigset_t CleanupSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

struct TemporarySlot {
  std::atomic<int> state{kFree};
  char path[kPathBytes] = {};
};

TemporarySlot gTemporaries[kMostTemporaries];
std::atomic<pid_t> gChildren[kChildren];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads the registers");

long long Nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Until `slot` is no longer being made by another thread (whose signals wait meanwhile, so it
// is not this one), or the clock has passed `deadline`.
void AwaitMaking(const TemporarySlot& slot, long long deadline) {
  while (slot.state.load() == kMaking && Nanoseconds() < deadline) {
  }
}

int Reserve(const std::string& path, SlotState state) {
  if (path.size() >= kPathBytes) return -1;
  for (int handle = 0; handle < kMostTemporaries; ++handle) {
    TemporarySlot& slot = gTemporaries[handle];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(state);
    return handle;
  }
  return -1;
}

// Only async-signal-safe calls: kill, waitpid, clock_gettime, unlink, _exit.
void OnSignal(int signal) {
  for (auto& child : gChildren) {
    const pid_t pid = child.load();
    if (pid > 0) kill(pid, SIGKILL);
  }
  for (auto& child : gChildren) {
    const pid_t pid = child.load();
    if (pid > 0) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  const long long deadline = Nanoseconds() + kLongestWaitForMaking;
  for (auto& slot : gTemporaries) {
    AwaitMaking(slot, deadline);
    if (slot.state.load() == kReady) unlink(slot.path);
  }
  _exit(128 + signal);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_mask = CleanupSignals();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the program was started with ignored (nohup, a background job) stays so.
    struct sigaction before {};
    if (sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN) {
      sigaction(signal, &before, nullptr);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit: the write fails, EFBIG
}

void ForgetTemporary(int handle) {
  if (handle >= 0 && handle < kMostTemporaries) gTemporaries[handle].state.store(kFree);
}

TemporaryBeingMade::TemporaryBeingMade(const std::string& path) {
  const sigset_t signals = CleanupSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &before_);
  handle_ = Reserve(path, kMaking);
}

TemporaryBeingMade::~TemporaryBeingMade() {
  const int saved = errno;  // the reason the file was not made, for the caller
  if (!made_) ForgetTemporary(handle_);
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);  // a signal that waited is taken here
  errno = saved;
}

int TemporaryBeingMade::Made() {
  made_ = true;
  if (handle_ >= 0) gTemporaries[handle_].state.store(kReady);
  return handle_;
}

void RegisterChild(pid_t pid) {
  for (auto& child : gChildren) {
    pid_t expected = 0;
    if (child.compare_exchange_strong(expected, pid)) return;
  }
}

void ForgetChild(pid_t pid) {
  for (auto& child : gChildren) {
    pid_t expected = pid;
    child.compare_exchange_strong(expected, 0);
  }
}

}  // namespace tools
