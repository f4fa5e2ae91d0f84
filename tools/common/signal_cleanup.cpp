#include "tools/common/signal_cleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tools {
namespace {

constexpr int kChildren = 8;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX on Linux, with its NUL

enum SlotState : int { kFree, kFilling, kReady };

struct TemporarySlot {
  std::atomic<int> state{kFree};
  char path[kPathBytes] = {};
};

TemporarySlot gTemporaries[kMostTemporaries];
std::atomic<pid_t> gChildren[kChildren];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads the registers");

// Only async-signal-safe calls: kill, waitpid, unlink, _exit.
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
  for (auto& slot : gTemporaries) {
    if (slot.state.load() == kReady) unlink(slot.path);
  }
  _exit(128 + signal);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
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

int RegisterTemporary(const std::string& path) {
  if (path.size() >= kPathBytes) return -1;
  for (int handle = 0; handle < kMostTemporaries; ++handle) {
    TemporarySlot& slot = gTemporaries[handle];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kReady);
    return handle;
  }
  return -1;
}

void ForgetTemporary(int handle) {
  if (handle >= 0 && handle < kMostTemporaries) gTemporaries[handle].state.store(kFree);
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
