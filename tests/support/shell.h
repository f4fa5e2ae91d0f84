// Test helpers for tests that run programs: a shell command with its output and exit status,
// and a fixture with a scratch folder of its own for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_support {

struct ShellResult {
  int status = -1;     // the exit status, or -1 when the command did not exit normally
  std::string output;  // standard output and standard error together
};

ShellResult Shell(const std::string& command);

// A fresh, empty folder per test, unique to the run, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

}  // namespace test_support
