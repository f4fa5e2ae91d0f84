// gen_music: synthesizes every sample, composes the song and writes the module.
//   gen_music OUTPUT.mod [--filtered FILTERED.mod]
// --filtered also writes a copy whose samples are what the player's filter makes of them, for
// listening in other trackers.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gen_music/music.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--filtered")) {
    std::fprintf(stderr, "usage: gen_music OUTPUT.mod [--filtered FILTERED.mod]\n");
    return 2;
  }
  const tools::music::Module module = tools::music::ComposeSong();
  const std::vector<std::uint8_t> bytes = tools::music::WriteModule(module);
  auto save = [](const char* path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) std::fprintf(stderr, "gen_music: cannot write %s\n", path);
    return static_cast<bool>(out);
  };
  if (!save(argv[1], bytes)) return 1;
  if (argc == 4 && !save(argv[3], tools::music::FilteredCopy(bytes, module))) return 1;
  std::printf("%s: %zu bytes\n", argv[1], bytes.size());
  return 0;
}
