// Runs the whole show on the emulated PC with no outputs and checks every frame and every sample
// against the recorded values. Prints one line; exit status 0 when all match, 1 otherwise.
//
//   trefoil_whole_run                  the digest (fast)
//   trefoil_whole_run --fingerprint    the recorded fingerprint as well
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "show/program.h"
#include "tests/support/show_fingerprint.h"

int main(int argc, char** argv) {
  const bool withFingerprint = argc > 1 && std::strcmp(argv[1], "--fingerprint") == 0;
  test_support::FingerprintFrontend frontend(withFingerprint);
  platform::Machine pc;
  pc.SetFrontend(&frontend);
  pc.Run(show::RunIntro);
  const bool framesMatch = frontend.Frames() == test_support::kShowFrames &&
                           frontend.AudioFrames() == test_support::kShowAudioFrames;
  const bool digestMatches = frontend.DigestValue() == test_support::kShowDigest;
  const bool fingerprintMatches =
      !withFingerprint || frontend.Fingerprint() == test_support::kShowFingerprint;
  const bool match = framesMatch && digestMatches && fingerprintMatches;
  std::printf("%s: %zu frames, %zu audio frames, digest 0x%016" PRIx64,
              match ? "same" : "DIFFERENT", frontend.Frames(), frontend.AudioFrames(),
              frontend.DigestValue());
  if (withFingerprint) std::printf(", fingerprint 0x%016" PRIx64, frontend.Fingerprint());
  std::printf("\n");
  return match ? 0 : 1;
}
