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

#include <sys/types.h>

#include <string>

namespace tools {

void InstallSignalCleanup();

// How many temporary files can be registered at once: those of the frames' pool when it is
// full, and a few beside.
inline constexpr int kMostTemporaries = 320;

// Registers `path` for removal at a signal. A handle to forget it by, or -1 when the path is
// too long or the table full.
int RegisterTemporary(const std::string& path);
void ForgetTemporary(int handle);

// Registers a child process to be killed (SIGKILL) and reaped at a signal, before the
// temporaries go, so that it cannot create one of them again.
void RegisterChild(pid_t pid);
void ForgetChild(pid_t pid);

}  // namespace tools
