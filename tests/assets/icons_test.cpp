// The program's icon: the stored picture's trefoil, black on a yellow disc, and gen_pictures
// still makes exactly the committed icon files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/png.h"
#include "tools/gen_pictures/icons.h"
#include "tools/gen_pictures/pictures.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the icon's drawing (256 units, the trefoil's R = 20 units about the centre) and the
// stored picture (R = 17 rows, 20.4 columns about 160, 100) agree on what is symbol: every
// icon pixel that is wholly symbol or wholly disc against the picture's pixel at that point.
TEST(Icons, AreTheStoredPicturesTrefoilOnAYellowDisc) {
  tools::IndexedImage stored;
  std::string error;
  ASSERT_TRUE(tools::DecodeIndexedPng(ReadFile(TREFOIL_SOURCE_DIR "/assets/trefoil.png"), stored,
                                      error))
      << error;
  const tools::RgbaImage icon = tools::pictures::MakeIcon(256);
  ASSERT_EQ(icon.width, 256);
  int compared = 0, agreed = 0, symbol = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t* p = &icon.pixels[(static_cast<std::size_t>(y) * 256 + x) * 4];
      const bool black = p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0;
      const bool yellow = p[3] == 255 && p[0] == 0xF7 && p[1] == 0xC8 && p[2] == 0;
      if (!black && !yellow) continue;  // an edge, or outside the disc
      const double u = (x + 0.5 - 128) / 20, v = (y + 0.5 - 128) / 20;  // in R
      const int px = static_cast<int>(std::floor(tools::pictures::kTrefoilCentreX +
                                                 u * tools::pictures::kTrefoilRadiusColumns));
      const int py = static_cast<int>(std::floor(tools::pictures::kTrefoilCentreY +
                                                 v * tools::pictures::kTrefoilRadiusRows));
      if (px < 0 || px >= 320 || py < 0 || py >= 200) continue;
      ++compared;
      symbol += black;
      agreed += black == (stored.pixels[static_cast<std::size_t>(py) * 320 + px] == 0);
    }
  }
  EXPECT_GT(compared, 40'000);
  EXPECT_GT(symbol, 10'000);
  EXPECT_GT(agreed, compared * 97 / 100);  // the stored picture's coarser edge aside
  // Transparent in the corners, opaque in the middle.
  EXPECT_EQ(icon.pixels[3], 0);
  EXPECT_EQ(icon.pixels[(128 * 256 + 128) * 4 + 3], 255);
}

TEST(Icons, GeneratorReproducesTheCommittedFiles) {
  const std::filesystem::path folder = std::filesystem::current_path() / "icons_regenerated";
  std::filesystem::create_directories(folder);
  const std::string command =
      std::string("'") + TREFOIL_GEN_PICTURES + "' --icons '" + folder.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> names = {"trefoil.svg"};
  for (const int size : tools::pictures::kIconSizes) {
    names.push_back("trefoil-" + std::to_string(size) + ".png");
  }
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile((folder / name).string()),
              ReadFile(TREFOIL_SOURCE_DIR "/dist/icons/" + name))
        << name << " differs from what gen_pictures --icons makes";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
