// What a program that writes files must undo when it is stopped by a signal.
//
// After InstallSignalCleanup, SIGINT, SIGTERM and SIGHUP end the program at once, from
// whatever it was waiting on (a full pipe, a FIFO without a reader, a child): the registered
// children are killed and reaped, the registered temporary files removed, and the program
// exits with status 128 + the signal's number. Nothing half-written stays behind. A signal
// ignored when the program started (nohup, a background job) stays ignored. SIGPIPE and
// SIGXFSZ are ignored, so a reader that went away or a file-size limit is a write error the
// program reports (and cleans up after) rather than an end that leaves files behind.
//
// The registers are fixed tables of lock-free atomics, so the handler reads them safely from
// any thread at any moment.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace tools {

void InstallSignalCleanup();

// How many temporary files can be registered at once: those of the frames' pool when it is
// full, and a few beside.
inline constexpr int kMostTemporaries = 320;

// Registers a temporary file about to be made under `path` (by an open with O_EXCL, or a
// link) for removal at a signal, so that no moment is left in which the file exists and a
// signal would not remove it. The path is registered before the file is made; a signal taken
// meanwhile on another thread waits (a second at most) to learn whether it was made, and
// removes it only then: a name that someone else's file holds (EEXIST) is never removed.
// Signals wait on this thread while the object lasts.
class TemporaryBeingMade {
 public:
  explicit TemporaryBeingMade(const std::string& path);
  ~TemporaryBeingMade();  // not made, unless Made was called: forgotten
  TemporaryBeingMade(const TemporaryBeingMade&) = delete;
  TemporaryBeingMade& operator=(const TemporaryBeingMade&) = delete;

  // The file exists now: the handle to forget it by, or -1 when the path is too long or the
  // table full (the file is then not removed at a signal).
  int Made();

 private:
  int handle_;
  bool made_ = false;
  sigset_t before_;
};

// The temporary is gone, or renamed into place: a signal leaves it alone.
void ForgetTemporary(int handle);

// Registers a child process to be killed (SIGKILL) and reaped at a signal, before the
// temporaries go, so that it cannot create one of them again.
void RegisterChild(pid_t pid);
void ForgetChild(pid_t pid);

}  // namespace tools
