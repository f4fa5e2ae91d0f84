// Running the built programs from end-to-end tests: a child with its own environment, its
// standard output on a pseudo-terminal or a file, its standard error in a file.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frontends::testing {

struct ChildOptions {
  std::vector<std::string> arguments;         // the program first
  std::map<std::string, std::string> setEnv;  // added to (or replacing in) the environment
  std::vector<std::string> unsetEnv;          // removed from it
  bool terminal = false;                      // standard output on a pseudo-terminal
  std::string stderrPath;                     // standard error to this file ("": /dev/null)
  std::string stdoutPath;                     // when not on a terminal ("": /dev/null)
  int extraFd = -1;                           // passed to the child as descriptor 3
};

class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();  // a child still running is killed
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits up to `seconds`; the exit status (128 + signal when killed), or nullopt on timeout.
  std::optional<int> Wait(double seconds);
  void Signal(int signal);
  // What the child wrote to its terminal so far (terminal mode).
  const std::string& TerminalOutput();

 private:
  void DrainTerminal(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string terminalOutput_;
  std::optional<int> status_;
};

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
// True when `program` is an executable on PATH.
bool OnPath(const std::string& program);
// A fresh empty folder under the system's temporary folder, removed with its contents when the
// object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An Xvfb server on a free display number, for as long as the object lives.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

}  // namespace frontends::testing
