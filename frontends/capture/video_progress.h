// The progress bar of a capture on a terminal: percent of the expected run, emulated seconds
// done, and the speed against the wall clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools {

// The emulated length of the run to expect: up to --until, else a whole run (prologue, show,
// closing page: 156.9 s with the stored module), or about as far as the first ESC the show
// can see (from 7.9 s on) plus the closing page.
double ExpectedRunSeconds(std::optional<double> until, const std::vector<double>& escTimes);

// "[#######.............]  35%   55.1 s of 156.9 s   2.4x"
std::string ProgressLine(double doneSeconds, double expectedSeconds, double speed);

class ProgressBar {
 public:
  explicit ProgressBar(double expectedSeconds);
  // Redraws on standard error, at most ten times a second.
  void Update(double doneSeconds);
  // The last line, with a line break.
  void Done(double doneSeconds);

 private:
  void Draw(double doneSeconds);

  double expected_;
  double startWall_ = 0, lastDraw_ = -1;
};

}  // namespace tools
