// The progress bar of a capture on a terminal: percent of the expected run, emulated seconds
// done, and the speed against the wall clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "show/program.h"

namespace frontends {

// The emulated length of the run to expect: up to --until, else the program's whole run, or
// about as far as the first ESC the show can see plus the closing page.
double ExpectedRunSeconds(const show::RunLength& length, std::optional<double> until,
                          const std::vector<double>& escTimes);

// "[#######.............]  35%   55.1 s of 156.9 s   2.4x"
std::string ProgressLine(double doneSeconds, double expectedSeconds, double speed);

// On a terminal, one line redrawn in place at most ten times a second; elsewhere (a log, a
// pipe) a line of its own every five seconds, so that a long run shows it is alive and a short
// one writes nothing.
class ProgressBar {
 public:
  ProgressBar(double expectedSeconds, bool terminal, double logIntervalSeconds = 5);
  // Draws on standard error when it is due.
  void Update(double doneSeconds);
  // The last line, with a line break (elsewhere than a terminal, only after earlier lines).
  void Done(double doneSeconds);

 private:
  void Draw(double doneSeconds);

  double expected_;
  bool terminal_;
  double logInterval_;  // wall seconds between lines elsewhere than on a terminal
  double startWall_ = 0, lastDraw_ = -1;
};

}  // namespace frontends
