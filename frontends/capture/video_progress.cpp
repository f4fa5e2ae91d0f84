/*
 * Estimates how many emulated seconds a capture will run and shows the progress against that on
 * standard error. The expected length is the divisor of the bar, and Done may replace it with the
 * real one. Update decides by wall time whether a line is due before Draw formats it; lastDraw_
 * below zero means nothing has been drawn yet.
 */
#include "frontends/capture/video_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace frontends {
namespace {

constexpr int kBarWidth = 30;
constexpr double kTerminalInterval = 0.1;  // wall seconds between redraws

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double ExpectedRunSeconds(const show::RunLength& length, std::optional<double> until,
                          const std::vector<double>& escTimes) {
  double expected = length.ends;
  for (const double t : escTimes) {
    // An ESC before the show starts counts from its start: with showStarts 10 and closing 5, one
    // at 3 gives 15.
    expected = std::min(expected, std::max(t, length.showStarts) + length.closing);
  }
  if (until) expected = std::min(expected, *until);
  // ProgressLine divides by its expected length, so the result must stay above zero.
  return std::max(expected, 0.1);
}

std::string ProgressLine(double doneSeconds, double expectedSeconds, double speed) {
  const double fraction = std::clamp(doneSeconds / expectedSeconds, 0.0, 1.0);
  // The bar rounds but the percentage truncates, so 0.995 fills all 30 cells and still reads 99%.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  char line[128];
  std::snprintf(line, sizeof line, "[%s] %3d%%  %6.1f s of %.1f s  %5.1fx", bar.c_str(),
                static_cast<int>(fraction * 100), doneSeconds, expectedSeconds, speed);
  return line;
}

ProgressBar::ProgressBar(double expectedSeconds, bool terminal, double logIntervalSeconds)
    : expected_(expectedSeconds),
      terminal_(terminal),
      logInterval_(logIntervalSeconds),
      startWall_(WallSeconds()) {}

void ProgressBar::Draw(double doneSeconds) {
  const double wall = WallSeconds() - startWall_;
  const double speed = wall > 0 ? doneSeconds / wall : 0;
  const std::string line = ProgressLine(doneSeconds, expected_, speed);
  std::fprintf(stderr, terminal_ ? "\r%s" : "trefoil-capture: %s\n", line.c_str());
  std::fflush(stderr);
}

void ProgressBar::Update(double doneSeconds) {
  const double now = WallSeconds();
  // A terminal gets its first line at once; a log first waits a whole interval from startWall_.
  if (terminal_ ? lastDraw_ >= 0 && now - lastDraw_ < kTerminalInterval
                : now - std::max(lastDraw_, startWall_) < logInterval_) {
    return;
  }
  lastDraw_ = now;
  Draw(doneSeconds);
}

void ProgressBar::Done(double doneSeconds) {
  // A zero is not taken over, since it would become the divisor.
  if (doneSeconds > 0) expected_ = doneSeconds;  // the run is complete: 100 %
  if (!terminal_ && lastDraw_ < 0) return;       // a short run, with nothing to say
  Draw(doneSeconds);
  if (terminal_) std::fputc('\n', stderr);
}

}  // namespace frontends
