#include "frontends/capture/video_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/common/frame_image.h"

namespace tools {
namespace {

constexpr int kMaxFactor = 24;

// Weights that sum to exactly kOne: the rounding rest goes to the heaviest tap.
void Normalise(std::vector<VideoScaler::Tap>& taps) {
  int sum = 0;
  for (const auto& tap : taps) sum += tap.weight;
  auto heaviest = std::max_element(
      taps.begin(), taps.end(), [](const auto& a, const auto& b) { return a.weight < b.weight; });
  heaviest->weight += VideoScaler::kOne - sum;
}

// Enlarging: nearest neighbour by the integer prescale p, then linear between prescaled
// pixels, which blends two source pixels only across their common edge.
std::vector<VideoScaler::Tap> SharpTaps(int inputSize, int outputSize, int x) {
  const int p = outputSize / inputSize;
  const double prescaled = static_cast<double>(inputSize) * p;
  const double u = (x + 0.5) * prescaled / outputSize - 0.5;
  const double i = std::floor(u);
  const double f = u - i;
  const auto clampIndex = [&](double v) {
    return std::clamp(static_cast<int>(v), 0, static_cast<int>(prescaled) - 1) / p;
  };
  const int s0 = clampIndex(i), s1 = clampIndex(i + 1);
  const int w1 = static_cast<int>(std::lround(f * VideoScaler::kOne));
  if (s0 == s1 || w1 == 0) return {{s0, VideoScaler::kOne}};
  if (w1 == VideoScaler::kOne) return {{s1, VideoScaler::kOne}};
  return {{s0, VideoScaler::kOne - w1}, {s1, w1}};
}

// Reducing: the share of each source pixel in the span the output pixel covers.
std::vector<VideoScaler::Tap> AreaTaps(int inputSize, int outputSize, int x) {
  const double begin = static_cast<double>(x) * inputSize / outputSize;
  const double end = static_cast<double>(x + 1) * inputSize / outputSize;
  std::vector<VideoScaler::Tap> taps;
  for (int s = static_cast<int>(std::floor(begin)); s < end && s < inputSize; ++s) {
    const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
    const int weight = static_cast<int>(std::lround(overlap / (end - begin) * VideoScaler::kOne));
    if (weight > 0) taps.push_back({s, weight});
  }
  Normalise(taps);
  return taps;
}

}  // namespace

bool IsVideoSize(int width, int height) {
  return width % platform::kScreenWidth == 0 && height % platform::kScreenHeight == 0 &&
         width >= platform::kScreenWidth && height >= platform::kScreenHeight &&
         width <= kMaxFactor * platform::kScreenWidth &&
         height <= kMaxFactor * platform::kScreenHeight;
}

std::vector<std::vector<VideoScaler::Tap>> VideoScaler::AxisTaps(int inputSize, int outputSize) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(outputSize));
  for (int x = 0; x < outputSize; ++x) {
    taps[x] = outputSize >= inputSize ? SharpTaps(inputSize, outputSize, x)
                                      : AreaTaps(inputSize, outputSize, x);
  }
  return taps;
}

VideoScaler::VideoScaler(int width, int height)
    : width_(width),
      height_(height),
      rgb_(static_cast<std::size_t>(width) * height * 3),
      textColumns_(AxisTaps(kTextPixelWidth, width)),
      textRows_(AxisTaps(kTextPixelHeight, height)) {}

const std::vector<std::uint8_t>& VideoScaler::Scale(const platform::ScannedFrame& frame) {
  if (frame.mode == platform::kGraphicsMode) {
    textKey_.clear();
    ScaleGraphics(frame);
  } else {
    ScaleText(frame);
  }
  return rgb_;
}

// Each pixel becomes a block of a × b: one widened row, copied b times.
void VideoScaler::ScaleGraphics(const platform::ScannedFrame& frame) {
  const int a = width_ / platform::kScreenWidth, b = height_ / platform::kScreenHeight;
  std::uint8_t palette[256][3];
  for (int i = 0; i < 256; ++i) {
    const auto rgb = DacColour(frame.dac, i);
    std::copy(rgb.begin(), rgb.end(), palette[i]);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    std::uint8_t* row = &rgb_[static_cast<std::size_t>(y) * b * rowBytes];
    std::uint8_t* out = row;
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const std::uint8_t* colour = palette[frame.pixels[y * platform::kScreenWidth + x]];
      for (int k = 0; k < a; ++k, out += 3) std::memcpy(out, colour, 3);
    }
    for (int k = 1; k < b; ++k) std::memcpy(row + k * rowBytes, row, rowBytes);
  }
}

// Separable: the page's rows to the video width, then the columns to the video height. A page
// that has not changed is not scaled again.
void VideoScaler::ScaleText(const platform::ScannedFrame& frame) {
  std::vector<std::uint8_t> key(frame.text.begin(), frame.text.end());
  key.insert(key.end(), frame.dac.begin(), frame.dac.end());
  if (key == textKey_) return;
  textKey_ = std::move(key);
  const IndexedImage page = TextFrameImage(frame);
  rows_.resize(static_cast<std::size_t>(kTextPixelHeight) * width_ * 3);
  for (int y = 0; y < kTextPixelHeight; ++y) {
    const std::uint8_t* in = &page.pixels[static_cast<std::size_t>(y) * kTextPixelWidth];
    std::uint8_t* out = &rows_[static_cast<std::size_t>(y) * width_ * 3];
    for (int x = 0; x < width_; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (const Tap& tap : textColumns_[x]) sum += page.palette[in[tap.index]][c] * tap.weight;
        out[x * 3 + c] = static_cast<std::uint8_t>((sum + kOne / 2) / kOne);
      }
    }
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* out = &rgb_[y * rowBytes];
    for (std::size_t i = 0; i < rowBytes; ++i) {
      int sum = 0;
      for (const Tap& tap : textRows_[y]) sum += rows_[tap.index * rowBytes + i] * tap.weight;
      out[i] = static_cast<std::uint8_t>((sum + kOne / 2) / kOne);
    }
  }
}

}  // namespace tools
