// A signal that comes while a temporary file is being made: the file goes if it was made, and
// a file of someone else's under the name asked for stays.
#include "tools/common/signal_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

using SignalCleanup = test_support::ScratchFolderTest;

// In a child: a thread makes `path` with O_EXCL inside a TemporaryBeingMade and reports the
// open's outcome only 100 ms later, while the child's main thread raises SIGTERM at once after
// the open. The child's exit status.
int SignalWhileMaking(const fs::path& path) {
  const pid_t child = fork();
  if (child == 0) {
    tools::InstallSignalCleanup();
    std::atomic<bool> opened{false};
    std::thread maker([&] {
      tools::TemporaryBeingMade being(path.string());
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      opened = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (fd >= 0) being.Made();
    });
    while (!opened) std::this_thread::yield();
    kill(getpid(), SIGTERM);  // taken by this thread: the maker's signals wait
    maker.join();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SignalCleanup, ASignalWhileATemporaryIsMadeRemovesItOnceMade) {
  const fs::path made = dir_ / ".frame-000000.abcdef.png";
  EXPECT_EQ(SignalWhileMaking(made), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(SignalCleanup, ASignalWhileANameIsFoundTakenLeavesTheFileThere) {
  const fs::path taken = dir_ / ".frame-000000.abcdef.png";
  std::ofstream(taken) << "someone else's";
  EXPECT_EQ(SignalWhileMaking(taken), 128 + SIGTERM);
  EXPECT_TRUE(fs::exists(taken));
}

}  // namespace
