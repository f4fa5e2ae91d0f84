/*
 * Owns the SDL window, renderer and textures, and puts pictures on the screen. Open must succeed
 * before anything is drawn; it also warms up the drawing path. A new picture is uploaded to the
 * texture of its mode and remembered as the source, so that resizes, note changes and fullscreen
 * toggles can draw it again without a new frame. All drawing ends in one routine, which lays out
 * the picture, scales it, adds the note and presents.
 */
#include "frontends/live/screen.h"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/common/frame_image.h"

namespace frontends {
namespace {

SDL_Texture* MakeTexture(SDL_Renderer* renderer, int access, int width, int height,
                         SDL_ScaleMode scale) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, scale);
  return texture;
}

// The note's texture: room for a line of 40 characters.
constexpr int kNoteWidth = 40 * 8 + 8, kNoteHeight = 24;

}  // namespace

Screen::~Screen() { Close(); }

bool Screen::Open(const ScreenOptions& options, std::string& reason) {
  SDL_Rect usable{0, 0, 1280, 960};
  // If the usable area cannot be had, the whole display is asked for; the initial 1280×960 stands
  // if that fails as well.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  auto [width, height] = DefaultWindowSize(usable.w, usable.h);
  if (options.width > 0) {
    width = options.width;
    height = options.height;
  }
  scaling_ = options.scaling;
  fullscreen_ = options.fullscreen;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("trefoil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (window_ == nullptr) {
    reason = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
  // No SDL_RENDERER_PRESENTVSYNC: a present must never wait for the display.
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) {
    // Without an accelerated renderer the window still works through the software one.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    reason = SDL_GetError();
    return false;
  }
  WarmUp();
  return true;
}

// Draws a black picture of each mode once, so that the renderer has made its textures and
// (with a software GL) compiled its shaders before the show: a first frame that takes tens of
// milliseconds would hold up the machine and starve the audio device.
void Screen::WarmUp() {
  note_ = MakeTexture(renderer_, SDL_TEXTUREACCESS_STREAMING, kNoteWidth, kNoteHeight,
                      SDL_ScaleModeNearest);
  if (note_ != nullptr) SDL_SetTextureBlendMode(note_, SDL_BLENDMODE_BLEND);
  const NoteImage blank = DrawNote(" ");
  // No source is set yet, so the redraw inside SetNote does nothing. The blank note is drawn with
  // the black pictures below, which exercises the blended copy too.
  SetNote(&blank);
  // Sized for the larger text picture; the graphics picture reads just the first 64,000 entries,
  // with its own pitch.
  const std::vector<std::uint32_t> black(720 * 400, 0xFF000000u);
  for (const auto& [width, height] : {std::pair{platform::kScreenWidth, platform::kScreenHeight},
                                      std::pair{tools::kTextPixelWidth, tools::kTextPixelHeight}}) {
    source_ = SourceTexture(width, height);
    if (source_ == nullptr) continue;
    SDL_UpdateTexture(source_, nullptr, black.data(), width * static_cast<int>(sizeof(black[0])));
    sourceWidth_ = width;
    sourceHeight_ = height;
    Draw();
  }
  // Forgets the black picture, so a Redraw before the first Show draws nothing. The textures
  // themselves are kept for Show.
  source_ = nullptr;
  noteWidth_ = 0;
}

void Screen::Close() {
  // Textures go before their renderer, because destroying the renderer frees them and would leave
  // these pointers dangling. The pointers are cleared so that a second Close, as from the
  // destructor, is harmless.
  for (SDL_Texture** texture : {&graphics_, &text_, &prescaled_, &note_}) {
    if (*texture != nullptr) SDL_DestroyTexture(*texture);
    *texture = nullptr;
  }
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
}

SDL_Texture* Screen::SourceTexture(int width, int height) {
  // A reference to the member, so the texture created below is stored there and reused for later
  // frames of that mode.
  SDL_Texture*& texture = width == platform::kScreenWidth ? graphics_ : text_;
  if (texture == nullptr) {
    texture =
        MakeTexture(renderer_, SDL_TEXTUREACCESS_STREAMING, width, height, SDL_ScaleModeNearest);
  }
  return texture;
}

SDL_Texture* Screen::PrescaleTarget(int width, int height) {
  // The size changes with the window and with the mode; a target of the old size cannot be reused.
  if (prescaled_ != nullptr && (prescaledWidth_ != width || prescaledHeight_ != height)) {
    SDL_DestroyTexture(prescaled_);
    prescaled_ = nullptr;
  }
  // If creation fails this stays null: Draw then copies straight to the window, and the next call
  // tries again.
  if (prescaled_ == nullptr) {
    prescaled_ =
        MakeTexture(renderer_, SDL_TEXTUREACCESS_TARGET, width, height, SDL_ScaleModeLinear);
    prescaledWidth_ = width;
    prescaledHeight_ = height;
  }
  return prescaled_;
}

void Screen::Show(const FramePixels& picture) {
  source_ = SourceTexture(picture.width(), picture.height());
  if (source_ == nullptr) return;
  // The pitch is in bytes: 320 pixels make 1280.
  SDL_UpdateTexture(source_, nullptr, picture.pixels().data(),
                    picture.width() * static_cast<int>(sizeof(std::uint32_t)));
  sourceWidth_ = picture.width();
  sourceHeight_ = picture.height();
  Draw();
}

void Screen::Redraw() {
  if (source_ != nullptr) Draw();
}

// Sharp scaling: the integer prescale by nearest neighbour into a target texture, then that
// texture linearly filtered into the 4:3 rectangle. An exact layout skips the second pass.
void Screen::Draw() {
  int width = 0, height = 0;
  // Measured in output pixels, not window units: the two differ on a high-density display.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureLayout layout =
      LayoutPicture(width, height, sourceWidth_, sourceHeight_, scaling_);
  const SDL_Rect dest{layout.x, layout.y, layout.width, layout.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole window, which leaves the borders around the picture black.
  SDL_RenderClear(renderer_);
  SDL_Texture* target = layout.exact ? nullptr
                                     : PrescaleTarget(sourceWidth_ * layout.prescaleX,
                                                      sourceHeight_ * layout.prescaleY);
  if (target != nullptr && SDL_SetRenderTarget(renderer_, target) == 0) {
    // Fills the whole target, so nothing of an earlier picture remains in it. For a 320×200 source
    // shown at 1440×1080 the target is 1280×1000, and the second copy stretches it to the
    // rectangle.
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    // Back to the window before the second copy; a texture cannot be drawn into itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target, nullptr, &dest);
  } else {
    // Serves exact layouts, and also the case where the target could not be made or set; the
    // source is then scaled by nearest neighbour alone.
    SDL_RenderCopy(renderer_, source_, nullptr, &dest);
  }
  if (noteWidth_ > 0) {
    // On a picture 1200 high the scale is 2: the note sits 16 pixels in from the corner, and a
    // ten-character note of 88×24 covers 176×48.
    const int scale = NoteScale(layout.height);
    const SDL_Rect area{0, 0, noteWidth_, noteHeight_};
    const SDL_Rect at{layout.x + 8 * scale, layout.y + 8 * scale, noteWidth_ * scale,
                      noteHeight_ * scale};
    SDL_RenderCopy(renderer_, note_, &area, &at);
  }
  SDL_RenderPresent(renderer_);
}

void Screen::SetNote(const NoteImage* note) {
  // A width of 0 means no note; it stays so for nullptr or when the note texture could not be
  // made.
  noteWidth_ = 0;
  if (note != nullptr && note_ != nullptr) {
    // A longer note is cut at the texture's edge: 41 characters are 336 pixels wide, of which 328
    // are kept. The pitch below remains that of the full image, so the rows stay aligned. The
    // pixels are copied, and the caller need not keep the image.
    noteWidth_ = std::min(note->width, kNoteWidth);
    noteHeight_ = std::min(note->height, kNoteHeight);
    const SDL_Rect area{0, 0, noteWidth_, noteHeight_};
    SDL_UpdateTexture(note_, &area, note->pixels.data(),
                      note->width * static_cast<int>(sizeof(std::uint32_t)));
  }
  Redraw();
}

void Screen::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  // The output size may have changed, so the last picture is laid out afresh.
  Redraw();
}

std::string Screen::rendererName() const {
  SDL_RendererInfo info{};
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
  return info.name;
}

int Screen::windowWidth() const {
  int width = 0;
  // In window units, which can be smaller than the pixel size used by Draw.
  SDL_GetWindowSize(window_, &width, nullptr);
  return width;
}

int Screen::windowHeight() const {
  int height = 0;
  SDL_GetWindowSize(window_, nullptr, &height);
  return height;
}

}  // namespace frontends
