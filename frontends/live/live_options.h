// The window's command line: what each option means and the checks on its value.
#pragma once

#include <span>
#include <string>

#include "frontends/common/command_line.h"
#include "frontends/live/picture.h"
#include "frontends/live/screen.h"

namespace frontends {

struct LiveOptions {
  ScreenOptions screen;
  int volume = 100;  // % of the line output's level
  bool mute = false;
  bool noSound = false;  // no audio device: silent, on the wall clock
  std::string audioDevice;  // "" for the default device
  bool listAudioDevices = false;
  bool loop = false;   // from power-on again after the closing page
  int startScene = 0;  // 1 to 21; 0 from power-on
};

// The options `trefoil` takes (the parser's table) and its usage text.
std::span<const OptionRule> LiveOptionRules();
extern const char* const kLiveUsage;

// The options of a command line the parser accepted; false with one message naming the option
// and the fault when a value is bad or two options contradict each other.
bool ReadLiveOptions(const frontends::CommandLine& line, LiveOptions& options, std::string& error);

}  // namespace frontends
