// gen_pictures: writes the three stored pictures as 8-bit indexed PNG files.
//
//   gen_pictures OUTPUT_FOLDER              portrait.png, trefoil.png and logo.png
//   gen_pictures --previews OUTPUT_FOLDER   RGB pictures at 640×480 of how the show presents them
//   gen_pictures --icons OUTPUT_FOLDER      the program's icon: trefoil.svg, trefoil-N.png
//
// Run by hand to remake assets/ (gen_pictures assets) and the icons (gen_pictures --icons
// dist/icons); the tests run it into a scratch folder and compare. The output depends on
// nothing but this program: the same bytes on every run.
#include <cstdio>
#include <string>

#include "tools/common/output_file.h"
#include "tools/gen_pictures/icons.h"
#include "tools/gen_pictures/pictures.h"
#include "tools/gen_pictures/previews.h"

namespace {

bool Write(const std::string& path, const tools::IndexedImage& image) {
  std::string error;
  if (!tools::WriteWholeFile(path, tools::EncodePng(image, 9), error)) {
    std::fprintf(stderr, "gen_pictures: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool WritePictures(const std::string& folder) {
  using namespace tools::pictures;
  const ViewPalette picture = PicturePaletteView();
  return Write(folder + "/portrait.png", ToImage(MakePortrait(), picture)) &&
         Write(folder + "/trefoil.png", ToImage(MakeTrefoil(), picture)) &&
         Write(folder + "/logo.png", ToImage(MakeLogo(), GreyWhitePaletteView()));
}

bool WritePreviews(const std::string& folder) {
  using namespace tools::pictures;
  for (const Preview& preview : MakePreviews(MakePortrait(), MakeTrefoil(), MakeLogo())) {
    std::string error;
    if (!tools::WriteWholeFile(folder + "/" + preview.name + ".png",
                               tools::EncodePng(preview.image), error)) {
      std::fprintf(stderr, "gen_pictures: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

bool WriteIcons(const std::string& folder) {
  using namespace tools::pictures;
  std::string error;
  const std::string svg = MakeIconSvg();
  bool ok = tools::WriteWholeFile(folder + "/trefoil.svg",
                                  std::vector<std::uint8_t>(svg.begin(), svg.end()), error);
  for (const int size : kIconSizes) {
    ok = ok && tools::WriteWholeFile(folder + "/trefoil-" + std::to_string(size) + ".png",
                                     tools::EncodePng(MakeIcon(size), 9), error);
  }
  if (!ok) std::fprintf(stderr, "gen_pictures: %s\n", error.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = "usage: gen_pictures [--previews | --icons] OUTPUT_FOLDER\n";
  if (argc == 2 && std::string(argv[1]).rfind("--", 0) != 0) return WritePictures(argv[1]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--previews") return WritePreviews(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]) ? 0 : 1;
  std::fputs(usage.c_str(), stderr);
  return 2;
}
