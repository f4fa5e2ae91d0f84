// gen_palettes DIR: writes the seven stored palettes into DIR (normally assets/palettes) as
// GIMP palette files. The output is the same on every run; a test checks it against the
// committed files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/embed/palette_file.h"
#include "tools/gen_palettes/palette_design.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_palettes DIR   (writes DIR/picture_palette.gpl, …)\n");
    return 2;
  }
  for (int p = 0; p < tools::kStoredPaletteCount; ++p) {
    const tools::PaletteValues dac = tools::DesignedPalette(p);
    const std::string text = tools::FormatGimpPalette(tools::StoredPaletteName(p), dac);
    const std::string path = std::string(argv[1]) + "/" + tools::StoredPaletteFileName(p);
    std::string error;
    if (!tools::WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), error)) {
      std::fprintf(stderr, "gen_palettes: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
