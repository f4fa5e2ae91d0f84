// trefoil-capture's output files under faults: two outputs on one file, devices, FIFOs and
// standard output, names planted or taken by another run, and signals in the middle of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CaptureFiles : public test_support::ScratchFolderTest {
 protected:
  // A shell command run in the scratch folder, so that relative names land there.
  test_support::ShellResult InFolder(const std::string& command) const {
    return test_support::Shell("cd '" + dir_.string() + "' && " + command);
  }
  test_support::ShellResult CaptureInFolder(const std::string& arguments) const {
    return InFolder(std::string(TREFOIL_CAPTURE) + " " + arguments);
  }
  // The names in the scratch folder, hidden ones too.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The WAV of the first 9 s, written to a regular file: what every other destination must get.
  std::string ReferenceWav() {
    const test_support::ShellResult r = CaptureInFolder("--until 9 --wav reference.wav");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string bytes = ReadFile(Path("reference.wav"));
    fs::remove(Path("reference.wav"));
    return bytes;
  }
};

TEST_F(CaptureFiles, TwoOutputsOnOneFileAreRefusedWithStatus2) {
  std::ofstream(Path("existing.wav")) << "kept";
  fs::create_hard_link(Path("existing.wav"), Path("hard-link.wav"));
  fs::create_directory(Path("sub"));
  const std::string cases[] = {
      "--wav same --events same",
      "--wav x.png --contact-sheet x.png",
      "--wav sub/../x --events x",
      "--wav ./x --events " + Path("x"),
      "--wav existing.wav --events hard-link.wav",
      "--wav - --events -",
      "--events - --wav /dev/stdout",
      "--video same.mkv --wav same.mkv",
  };
  for (const std::string& arguments : cases) {
    const test_support::ShellResult r = CaptureInFolder("--until 1 " + arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_NE(r.output.find("name the same file"), std::string::npos) << r.output;
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"existing.wav", "hard-link.wav", "sub"}));
  EXPECT_EQ(ReadFile(Path("existing.wav")), "kept");
  // The null device takes any number of outputs.
  EXPECT_EQ(CaptureInFolder("--until 1 --wav /dev/null --events /dev/null").status, 0);
}

TEST_F(CaptureFiles, DevicesFifosAndStandardOutputReceiveTheWavInPlace) {
  const std::string reference = ReferenceWav();
  ASSERT_GT(reference.size(), 44u);
  const std::string capture = std::string(TREFOIL_CAPTURE) + " --until 9 --wav ";
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Path("null-link"));
  const std::string commands[] = {
      capture + "- > stdout.wav",
      capture + "/dev/stdout | cat > pipe.wav",
      "(timeout 60 cat fifo > fifo.wav &) ; " + capture + "fifo; sleep 0.2",
      capture + "null-link",
  };
  for (const std::string& command : commands) {
    const test_support::ShellResult r = InFolder(command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
  }
  for (const char* name : {"stdout.wav", "pipe.wav", "fifo.wav"}) {
    EXPECT_TRUE(ReadFile(Path(name)) == reference) << name << " differs from the file's WAV";
  }
  // The nodes are still what they were.
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(fs::is_symlink(Path("null-link")));
  EXPECT_TRUE(fs::is_character_file(Path("null-link")));
  EXPECT_EQ(Names(),
            (std::set<std::string>{"fifo", "fifo.wav", "null-link", "pipe.wav", "stdout.wav"}));
}

TEST_F(CaptureFiles, TemporariesAreNewFilesOfTheirOwnRun) {
  const std::string reference = ReferenceWav();
  // A link planted at a name a temporary file might take is never followed.
  fs::create_symlink(Path("victim"), Path("show.wav.partial"));
  fs::create_symlink(Path("victim"), Path(".show.wav.partial"));
  // The longest name a file may have: the temporary's name must fit beside it.
  const std::string longest = std::string(250, 'x') + ".wav";
  // Two runs at once on one name: each writes its own temporary; the last rename wins whole.
  const std::string capture = std::string(TREFOIL_CAPTURE) + " --until 9 --wav ";
  const test_support::ShellResult r =
      InFolder(capture + "show.wav && " + capture + longest + " && (" + capture + "twice.wav & " +
               capture + "twice.wav; wait $!)");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(Path("victim")));
  for (const std::string& name : {std::string("show.wav"), longest, std::string("twice.wav")}) {
    EXPECT_TRUE(ReadFile(Path(name)) == reference) << name.size() << "-byte name";
  }
  EXPECT_EQ(Names(), (std::set<std::string>{".show.wav.partial", "show.wav", "show.wav.partial",
                                            "twice.wav", longest}));
}

// Whatever output cannot be written (its folder missing, a file where a folder must be, a full
// device, a file-size limit in the middle of a file), the run stops with status 1 and a line
// naming the path and the reason, and leaves nothing but what was there.
TEST_F(CaptureFiles, EveryOutputThatCannotBeWrittenEndsTheRunWithStatus1AndNoFile) {
  std::ofstream(Path("a-file")) << "in the way";
  struct Case {
    std::string arguments;
    std::string message;  // in the line after "trefoil-capture: "
  };
  const Case cases[] = {
      {"--wav missing/x.wav", "missing/x.wav: cannot create: No such file or directory"},
      {"--events missing/x.jsonl", "missing/x.jsonl: cannot create: No such file"},
      {"--contact-sheet missing/x.png", "missing/x.png: cannot create: No such file"},
      {"--video missing/x.mkv", "missing/x.mkv: cannot create: No such file"},
      {"--frames a-file/frames", "a-file/frames: cannot create the folder"},
      {"--text a-file/text", "a-file/text: cannot create the folder"},
      {"--wav /dev/full", "/dev/full: cannot write: No space left on device"},
      {"--events a-file/x.jsonl", "a-file/x.jsonl: cannot create: Not a directory"},
      // A file-size limit of 64 KB stops the WAV in the middle: its temporary goes too.
      {"--wav big.wav --events big.jsonl", "big.wav: cannot write: File too large"},
  };
  for (const Case& c : cases) {
    const test_support::ShellResult r =
        InFolder("ulimit -f 64; " + std::string(TREFOIL_CAPTURE) + " --until 9 " + c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find("trefoil-capture: " + c.message), std::string::npos) << r.output;
    EXPECT_EQ(Names(), std::set<std::string>{"a-file"}) << c.arguments;
  }
}

// Runs the capture with the three signals at their defaults, as a shell in the foreground
// leaves them; standard output and error go to `log`.
pid_t Start(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<std::string> words = {TREFOIL_CAPTURE};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The exit status, -1 for an end by a signal or no end within `seconds` (then it is killed).
int Wait(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CaptureFiles, ASignalRemovesEveryTemporaryAndExitsWith128PlusItsNumber) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> arguments;
    int signal;
    std::size_t temporaries;  // to see before the signal: the run is under way
  };
  // The events FIFO has no reader, so the first run waits there with its WAV begun; the second
  // has ffmpeg writing its video.
  const Case cases[] = {
      {{"--wav", Path("a.wav"), "--events", Path("fifo")}, SIGTERM, 1},
      {{"--wav", Path("a.wav"), "--events", Path("fifo")}, SIGINT, 1},
      {{"--wav", Path("a.wav"), "--events", Path("fifo")}, SIGHUP, 1},
      {{"--wav", Path("a.wav"), "--video", Path("a.mkv"), "--scale", "320x200"}, SIGTERM, 2},
  };
  for (const Case& c : cases) {
    const pid_t pid = Start(c.arguments, Path("log"));
    ASSERT_GT(pid, 0);
    for (int wait = 0; wait < 1000 && Names().size() < 2 + c.temporaries; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Names().size(), 2 + c.temporaries) << strsignal(c.signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, c.signal);
    EXPECT_EQ(Wait(pid, 10), 128 + c.signal) << strsignal(c.signal) << ReadFile(Path("log"));
    EXPECT_EQ(Names(), (std::set<std::string>{"fifo", "log"})) << strsignal(c.signal);
    fs::remove(Path("log"));
  }
}

}  // namespace
