#include "frontends/capture/video_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tools {
namespace {

constexpr double kWholeRunSeconds = 156.9;  // exit of a run without ESC
constexpr double kShowStartSeconds = 7.9;   // ESC is looked at from the first scene on
constexpr double kClosingSeconds = 3.4;     // ShutdownPath: text mode, page, pause
constexpr int kBarWidth = 30;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double ExpectedRunSeconds(std::optional<double> until, const std::vector<double>& escTimes) {
  double expected = kWholeRunSeconds;
  for (const double t : escTimes) {
    expected = std::min(expected, std::max(t, kShowStartSeconds) + kClosingSeconds);
  }
  if (until) expected = std::min(expected, *until);
  return std::max(expected, 0.1);
}

std::string ProgressLine(double doneSeconds, double expectedSeconds, double speed) {
  const double fraction = std::clamp(doneSeconds / expectedSeconds, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  char line[128];
  std::snprintf(line, sizeof line, "[%s] %3d%%  %6.1f s of %.1f s  %5.1fx", bar.c_str(),
                static_cast<int>(fraction * 100), doneSeconds, expectedSeconds, speed);
  return line;
}

ProgressBar::ProgressBar(double expectedSeconds)
    : expected_(expectedSeconds), startWall_(WallSeconds()) {}

void ProgressBar::Draw(double doneSeconds) {
  const double wall = WallSeconds() - startWall_;
  const double speed = wall > 0 ? doneSeconds / wall : 0;
  std::fprintf(stderr, "\r%s", ProgressLine(doneSeconds, expected_, speed).c_str());
  std::fflush(stderr);
}

void ProgressBar::Update(double doneSeconds) {
  const double now = WallSeconds();
  if (lastDraw_ >= 0 && now - lastDraw_ < 0.1) return;
  lastDraw_ = now;
  Draw(doneSeconds);
}

void ProgressBar::Done(double doneSeconds) {
  if (doneSeconds > 0) expected_ = doneSeconds;  // the run is complete: 100 %
  Draw(doneSeconds);
  std::fputc('\n', stderr);
}

}  // namespace tools
