// The window titled "trefoil": SDL window and renderer, the frame textures and the scaling of
// picture.h, the fullscreen toggle, the frontend's note over the picture. Presents never wait
// for the display's vertical sync: pacing belongs to the sound.
#pragma once

#include <string>

#include "frontends/live/picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace frontends {

struct ScreenOptions {
  int width = 0, height = 0;  // the window's client size; 0: a default for the display
  bool fullscreen = false;
  Scaling scaling = Scaling::Sharp;
};

class Screen {
 public:
  Screen() = default;
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Opens the window on the display SDL found. False with the reason.
  bool Open(const ScreenOptions& options, std::string& reason);
  void Close();

  // Draws the frame's pixels and presents them.
  void Show(const FramePixels& picture);
  // Draws the last picture again (after a resize or an expose).
  void Redraw();
  void ToggleFullscreen();
  // Draws `note` over the picture from the next draw on; nullptr takes it away.
  void SetNote(const NoteImage* note);

  std::string rendererName() const;
  int windowWidth() const;
  int windowHeight() const;

 private:
  SDL_Texture* SourceTexture(int width, int height);
  SDL_Texture* PrescaleTarget(int width, int height);
  void Draw();
  void WarmUp();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphics_ = nullptr;  // 320×200
  SDL_Texture* text_ = nullptr;      // 720×400
  SDL_Texture* prescaled_ = nullptr;
  int prescaledWidth_ = 0, prescaledHeight_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;  // of the last picture; 0 before the first
  SDL_Texture* source_ = nullptr;
  SDL_Texture* note_ = nullptr;
  int noteWidth_ = 0, noteHeight_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  bool fullscreen_ = false;
};

}  // namespace frontends
