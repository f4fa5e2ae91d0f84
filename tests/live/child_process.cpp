/*
 * Starts programs for tests, on a pseudo-terminal or with redirected files, and collects their
 * exit status and terminal output. The environment is built before the fork; the new process then
 * sets up its descriptors and executes the program. No thread reads the terminal: Wait and
 * TerminalOutput drain it when called, so a program that writes much can stall between calls. The
 * virtual display is such a child too, and reports its number through a pipe.
 */
#include "tests/live/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace frontends::testing {
namespace {

std::vector<std::string> Environment(const ChildOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Removals come before additions, so a name in both lists ends up set.
  for (const auto& name : options.unsetEnv) env.erase(name);
  for (const auto& [name, value] : options.setEnv) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

void RedirectTo(const std::string& path, int fd) {
  const int file =
      open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file >= 0) dup2(file, fd);
}

[[noreturn]] void Exec(const ChildOptions& options, const std::vector<std::string>& env) {
  // Done on a terminal too, which keeps error messages out of the captured terminal output.
  RedirectTo(options.stderrPath, 2);
  if (!options.terminal) {
    RedirectTo(options.stdoutPath, 1);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
  }
  if (options.extraFd >= 0) dup2(options.extraFd, 3);
  std::vector<char*> argv, envp;
  for (const auto& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execvpe(argv[0], argv.data(), envp.data());
  // Reached only when the program could not be started; 127 is the shell's code for that. _exit
  // skips the exit handlers and stream buffers copied from the parent.
  _exit(127);
}

}  // namespace

Child::Child(const ChildOptions& options) {
  const std::vector<std::string> env = Environment(options);
  pid_ = options.terminal ? forkpty(&master_, nullptr, nullptr, nullptr) : fork();
  if (pid_ == 0) Exec(options, env);
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Child::~Child() {
  // Once status_ is set the process has been reaped and its number may belong to another, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void Child::DrainTerminal(int timeoutMs) {
  if (master_ < 0) return;
  pollfd fd{master_, POLLIN, 0};
  // The timeout applies to each wait for data, not to the whole loop.
  while (poll(&fd, 1, timeoutMs) > 0) {
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child's side is closed
    terminalOutput_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<int> Child::Wait(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      DrainTerminal(100);
      break;
    }
    // Keeps a talkative child from blocking on a full terminal and so never exiting.
    DrainTerminal(0);
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Empty when the time ran out; the child goes on running and can be waited for again.
  return status_;
}

void Child::Signal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

const std::string& Child::TerminalOutput() {
  DrainTerminal(0);
  return terminalOutput_;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  if (!OnPath("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  ChildOptions options;
  options.arguments = {"Xvfb",      "-displayfd",
                       "3",         "-screen",
                       "0",         std::to_string(width) + "x" + std::to_string(height) + "x24",
                       "-nolisten", "tcp"};
  options.extraFd = fds[1];
  server_ = std::make_unique<Child>(options);
  // With the parent's copy closed, the read below sees end of file if the server exits early,
  // instead of waiting out the ten seconds.
  close(fds[1]);
  std::string number;
  pollfd fd{fds[0], POLLIN, 0};
  while (poll(&fd, 1, 10'000) > 0) {
    char c = 0;
    // The server ends its number with a newline: "99" and a newline make the name ":99".
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (server_) {
    // SIGTERM lets the server clean up after itself; if it outlasts the wait, Child's destructor
    // kills it.
    server_->Signal(SIGTERM);
    server_->Wait(5);
  }
}

}  // namespace frontends::testing
