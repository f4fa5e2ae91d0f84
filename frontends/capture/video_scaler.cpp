/*
 * Turns scanned frames into BMP pictures at the pipe size of their mode. The constructor fixes
 * both pipe sizes and works out the text page's filter weights once, as they depend on sizes
 * alone. Picture returns the cached result for an unchanged frame; otherwise it repeats whole
 * pixels for graphics, or filters text across and then down. Weights are integers in units of
 * 1/kOne, and each coordinate's taps must sum to kOne, or flat areas would change brightness.
 */
#include "frontends/capture/video_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/common/frame_image.h"

namespace frontends {
namespace {

// With 320×200 as the unit this caps a video at 7680×4800, whose 24-bit data size still fits the
// 32-bit fields of the BMP header.
constexpr int kMaxFactor = 24;

// Weights that sum to exactly kOne: the rounding rest goes to the heaviest tap.
void Normalise(std::vector<VideoScaler::Tap>& taps) {
  // Shares rounded one by one can miss kOne by a little. The list must not be empty, because the
  // heaviest tap is dereferenced.
  int sum = 0;
  for (const auto& tap : taps) sum += tap.weight;
  auto heaviest = std::max_element(
      taps.begin(), taps.end(), [](const auto& a, const auto& b) { return a.weight < b.weight; });
  heaviest->weight += VideoScaler::kOne - sum;
}

// Enlarging: nearest neighbour by the integer prescale p, then linear between prescaled
// pixels, which blends two source pixels only across their common edge.
std::vector<VideoScaler::Tap> SharpTaps(int inputSize, int outputSize, int x) {
  // From 720 to 1600, p is 2 and the prescaled row has 1440 pixels. For x = 2, u is 1.75, between
  // prescaled pixels 1 and 2, which belong to source pixels 0 and 1, so their weights are 1024 and
  // 3072. The caller ensures outputSize >= inputSize, which keeps p at least 1.
  const int p = outputSize / inputSize;
  const double prescaled = static_cast<double>(inputSize) * p;
  const double u = (x + 0.5) * prescaled / outputSize - 0.5;
  const double i = std::floor(u);
  const double f = u - i;
  const auto clampIndex = [&](double v) {
    // At the edges i can be -1 or i + 1 can lie past the end; clamping repeats the outermost
    // pixel. Dividing by p leads back from a prescaled pixel to its source pixel.
    return std::clamp(static_cast<int>(v), 0, static_cast<int>(prescaled) - 1) / p;
  };
  const int s0 = clampIndex(i), s1 = clampIndex(i + 1);
  const int w1 = static_cast<int>(std::lround(f * VideoScaler::kOne));
  // Two prescaled pixels of the same source pixel need no blending, and a zero weight needs no
  // tap.
  if (s0 == s1 || w1 == 0) return {{s0, VideoScaler::kOne}};
  if (w1 == VideoScaler::kOne) return {{s1, VideoScaler::kOne}};
  return {{s0, VideoScaler::kOne - w1}, {s1, w1}};
}

// Reducing: the share of each source pixel in the span the output pixel covers.
std::vector<VideoScaler::Tap> AreaTaps(int inputSize, int outputSize, int x) {
  const double begin = static_cast<double>(x) * inputSize / outputSize;
  const double end = static_cast<double>(x + 1) * inputSize / outputSize;
  std::vector<VideoScaler::Tap> taps;
  // From 720 to 320, x = 1 covers 2.25 to 4.5: pixels 2, 3 and 4 overlap by 0.75, 1 and 0.5 and
  // get 1365, 1820 and 910. That makes 4095, so Normalise raises pixel 3 to 1821.
  for (int s = static_cast<int>(std::floor(begin)); s < end && s < inputSize; ++s) {
    const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
    const int weight = static_cast<int>(std::lround(overlap / (end - begin) * VideoScaler::kOne));
    if (weight > 0) taps.push_back({s, weight});
  }
  Normalise(taps);
  return taps;
}

void PutLittle32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Lays out a 24-bit BMP of width × height in `picture`, its rows top down; returns where the
// rows begin. Every picture width is a multiple of 320 or 720, so the rows need no padding.
std::uint8_t* BmpRows(std::vector<std::uint8_t>& picture, int width, int height) {
  constexpr std::uint32_t kHeaderBytes = 14 + 40;
  const auto dataBytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3;
  // The zero fill also sets the header fields not written below, such as the compression, and the
  // high bytes of the 16-bit planes and depth.
  picture.assign(kHeaderBytes + dataBytes, 0);
  std::uint8_t* h = picture.data();
  h[0] = 'B';
  h[1] = 'M';
  PutLittle32(h + 2, kHeaderBytes + dataBytes);  // file size
  PutLittle32(h + 10, kHeaderBytes);             // where the rows begin
  PutLittle32(h + 14, 40);                       // BITMAPINFOHEADER
  PutLittle32(h + 18, static_cast<std::uint32_t>(width));
  PutLittle32(h + 22, static_cast<std::uint32_t>(-height));  // negative: rows top down
  h[26] = 1;                                                 // planes
  h[28] = 24;                                                // bits a pixel, no compression
  PutLittle32(h + 34, dataBytes);
  return h + kHeaderBytes;
}

}  // namespace

bool IsVideoSize(int width, int height) {
  // Zero and negative multiples pass the remainder test too, so the lower bounds are needed.
  return width % platform::kScreenWidth == 0 && height % platform::kScreenHeight == 0 &&
         width >= platform::kScreenWidth && height >= platform::kScreenHeight &&
         width <= kMaxFactor * platform::kScreenWidth &&
         height <= kMaxFactor * platform::kScreenHeight;
}

int VideoScaler::PipeAxis(int source, int output) {
  // This also catches an output smaller than the source, since the remainder is then the output
  // itself.
  if (output % source != 0) return output;
  const int factor = output / source;
  // The search ends at the latest with prescale equal to factor. For 320 to 7680 the factor is 24:
  // prescale 1 leaves 24, too many, while 2 leaves 12, so the axis is piped at 640. A factor of 17
  // has no smaller divisor that helps and is prescaled in full.
  int prescale = 1;
  while (factor % prescale != 0 || factor / prescale > kMaxPipeFactor) ++prescale;
  return source * prescale;
}

std::vector<std::vector<VideoScaler::Tap>> VideoScaler::AxisTaps(int inputSize, int outputSize) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(outputSize));
  for (int x = 0; x < outputSize; ++x) {
    // Equal sizes take the sharp branch, where every coordinate gets a single tap of full weight,
    // a plain copy.
    taps[x] = outputSize >= inputSize ? SharpTaps(inputSize, outputSize, x)
                                      : AreaTaps(inputSize, outputSize, x);
  }
  return taps;
}

VideoScaler::VideoScaler(int width, int height)
    : width_(width),
      height_(height),
      graphics_{PipeAxis(platform::kScreenWidth, width), PipeAxis(platform::kScreenHeight, height)},
      text_{PipeAxis(tools::kTextPixelWidth, width), PipeAxis(tools::kTextPixelHeight, height)},
      textColumns_(AxisTaps(tools::kTextPixelWidth, text_.width)),
      textRows_(AxisTaps(tools::kTextPixelHeight, text_.height)) {}

VideoScaler::Size VideoScaler::PipeSize(std::uint8_t mode) const {
  return mode == platform::kGraphicsMode ? graphics_ : text_;
}

bool VideoScaler::SameAsLast(const platform::ScannedFrame& frame) const {
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  // last_ is null before the first frame. The four-iterator std::equal compares lengths as well as
  // contents.
  return last_ && frame.mode == lastMode_ &&
         std::equal(content.begin(), content.end(), lastContent_.begin(), lastContent_.end()) &&
         std::equal(frame.dac.begin(), frame.dac.end(), lastDac_.begin(), lastDac_.end());
}

PipePicture VideoScaler::Picture(const platform::ScannedFrame& frame) {
  if (SameAsLast(frame)) return last_;
  // Each changed frame gets a newly allocated picture, so one handed out earlier and still held
  // elsewhere is not overwritten.
  last_ = frame.mode == platform::kGraphicsMode ? Graphics(frame) : Text(frame);
  const auto& content = frame.mode == platform::kGraphicsMode ? frame.pixels : frame.text;
  lastMode_ = frame.mode;
  lastContent_.assign(content.begin(), content.end());
  lastDac_.assign(frame.dac.begin(), frame.dac.end());
  return last_;
}

// Each pixel becomes a block of the prescale: one widened row, copied.
PipePicture VideoScaler::Graphics(const platform::ScannedFrame& frame) const {
  // Both factors are 1 unless PipeAxis had to prescale; at 7680×4800 they are 2.
  const int a = graphics_.width / platform::kScreenWidth;
  const int b = graphics_.height / platform::kScreenHeight;
  std::uint8_t palette[256][3];
  for (int i = 0; i < 256; ++i) {
    const auto rgb = tools::DacColour(frame.dac, i);
    std::copy(rgb.rbegin(), rgb.rend(), palette[i]);  // blue, green, red
  }
  auto picture = std::make_shared<std::vector<std::uint8_t>>();
  std::uint8_t* rows = BmpRows(*picture, graphics_.width, graphics_.height);
  const std::size_t rowBytes = static_cast<std::size_t>(graphics_.width) * 3;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    std::uint8_t* row = rows + static_cast<std::size_t>(y) * b * rowBytes;
    std::uint8_t* out = row;
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const std::uint8_t* colour = palette[frame.pixels[y * platform::kScreenWidth + x]];
      for (int k = 0; k < a; ++k, out += 3) std::memcpy(out, colour, 3);
    }
    // Starts at 1 because the widened row is itself the first of the b copies.
    for (int k = 1; k < b; ++k) std::memcpy(row + k * rowBytes, row, rowBytes);
  }
  return picture;
}

// Separable: the page's rows to the pipe width, then the columns to the pipe height.
PipePicture VideoScaler::Text(const platform::ScannedFrame& frame) const {
  const tools::IndexedImage page = tools::TextFrameImage(frame);
  const int width = text_.width, height = text_.height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  // Holds the page at its full width in the pipe but still at its own height, already in blue,
  // green, red order.
  std::vector<std::uint8_t> wide(static_cast<std::size_t>(tools::kTextPixelHeight) * rowBytes);
  for (int y = 0; y < tools::kTextPixelHeight; ++y) {
    const std::uint8_t* in = &page.pixels[static_cast<std::size_t>(y) * tools::kTextPixelWidth];
    std::uint8_t* out = &wide[y * rowBytes];
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        // Colours are blended after the palette lookup, since an average of two indices would be
        // an unrelated colour.
        for (const Tap& tap : textColumns_[x]) sum += page.palette[in[tap.index]][c] * tap.weight;
        // Half of kOne rounds to nearest: 0 and 255 weighted 1024 and 3072 give 191. With weights
        // summing to kOne the result cannot exceed 255.
        out[x * 3 + 2 - c] = static_cast<std::uint8_t>((sum + kOne / 2) / kOne);  // blue first
      }
    }
  }
  auto picture = std::make_shared<std::vector<std::uint8_t>>();
  std::uint8_t* rows = BmpRows(*picture, width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = rows + y * rowBytes;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      int sum = 0;
      // The same channel of the same column lies rowBytes further on in the next row, so this pass
      // can treat every byte alike.
      for (const Tap& tap : textRows_[y]) sum += wide[tap.index * rowBytes + i] * tap.weight;
      out[i] = static_cast<std::uint8_t>((sum + kOne / 2) / kOne);
    }
  }
  return picture;
}

}  // namespace frontends
