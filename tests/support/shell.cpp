#include "tests/support/shell.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_support {

ShellResult Shell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A folder of its own per run (mkdtemp), so that two test runs at once never share one.
void ScratchFolderTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // A parameterised test's names hold slashes ("Paths/Suite", "Test/Case"): one name here.
  std::string name = std::string("trefoil-") + test->test_suite_name() + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '-');
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
  dir_ = pattern;
}

void ScratchFolderTest::TearDown() { std::filesystem::remove_all(dir_); }

}  // namespace test_support
