// The program's icon: the trefoil of the stored picture, black on a yellow disc as on the
// warning sign, as PNG at any size and as SVG.
#pragma once

#include <string>

#include "tools/common/png.h"

namespace tools::pictures {

// The icon's sizes in pixels, the ones the desktop's icon theme asks for.
inline constexpr int kIconSizes[] = {48, 128, 256};

// The icon at `size` × `size`, antialiased, transparent outside the disc.
RgbaImage MakeIcon(int size);
// The same drawing as an SVG document, 256 units square.
std::string MakeIconSvg();

}  // namespace tools::pictures
