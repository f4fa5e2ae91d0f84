// trefoil-embed: run by the build. Reads every asset file, checks it against the limits the
// program relies on, and writes the C++ source that embeds the assets. Any fault fails the
// build with one line per fault naming the file and the property.
//
//   trefoil-embed --module F --portrait F --trefoil F --logo F --palette F (seven times,
//                 PicturePalette first) --texts F --output F
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/embed/asset_inputs.h"

namespace {

constexpr const char* kUsage =
    "usage: trefoil-embed --module F --portrait F --trefoil F --logo F --palette F (x7) "
    "--texts F --output F\n";

struct Options {
  tools::AssetPaths paths;
  std::string output;
};

bool Take(std::string_view option, const char* value, Options& o, std::size_t& palettes) {
  if (option == "--module")
    o.paths.module = value;
  else if (option == "--portrait")
    o.paths.portrait = value;
  else if (option == "--trefoil")
    o.paths.trefoil = value;
  else if (option == "--logo")
    o.paths.logo = value;
  else if (option == "--texts")
    o.paths.texts = value;
  else if (option == "--output")
    o.output = value;
  else if (option == "--palette" && palettes < o.paths.palettes.size()) {
    o.paths.palettes[palettes++] = value;
  } else {
    return false;
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  std::size_t palettes = 0;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !Take(argv[i], argv[i + 1], o, palettes)) {
      std::fprintf(stderr, "trefoil-embed: bad option %s\n%s", argv[i], kUsage);
      return false;
    }
  }
  const auto& p = o.paths;
  if (p.module.empty() || p.portrait.empty() || p.trefoil.empty() || p.logo.empty() ||
      p.texts.empty() || o.output.empty() || palettes != p.palettes.size()) {
    std::fprintf(stderr, "trefoil-embed: every asset and --output must be given\n%s", kUsage);
    return false;
  }
  return true;
}

void ReportFaults(const std::string& faults) {
  std::size_t at = 0;
  while (at < faults.size()) {
    const std::size_t end = faults.find('\n', at);
    const std::string line = faults.substr(at, end - at);
    std::fprintf(stderr, "trefoil-embed: error: %s\n", line.c_str());
    at = end == std::string::npos ? faults.size() : end + 1;
  }
  std::fprintf(stderr,
               "trefoil-embed: the assets were not embedded; fix or restore the files named "
               "above (README.md, \"Replacing an asset\", lists the limits)\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  tools::EmbeddedAssets assets;
  if (auto faults = tools::LoadAssets(options.paths, assets)) {
    ReportFaults(*faults);
    std::remove(options.output.c_str());  // never leave an earlier build's assets in place
    return 1;
  }
  const std::string source = tools::EmbeddedSource(assets);
  std::string error;
  if (!tools::WriteWholeFile(options.output,
                             std::vector<std::uint8_t>(source.begin(), source.end()), error)) {
    std::fprintf(stderr, "trefoil-embed: error: %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
