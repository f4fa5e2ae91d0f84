// The WebAssembly module of the page: the emulated PC, the program and the web frontend, with
// the entry points the page's script calls (trefoil_*) and the page's side of web::Page through
// the imports of page_bridge.js.
//
// The machine runs on the page's thread. trefoil_run() is entered with Asyncify: each sleep of
// the frontend unwinds to the page's event loop and the run carries on from there when its
// timer fires, so the page stays responsive while the whole show runs inside one call. The
// other entry points are plain calls that the page makes between those turns.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "frontends/live/picture.h"
#include "frontends/web/web_frontend.h"
#include "platform/events.h"
#include "platform/machine.h"
#include "show/program.h"

extern "C" {
double trefoil_page_heard();
void trefoil_page_sound(const std::int16_t* samples, int count);
void trefoil_page_note(const char* json);
void trefoil_page_console(const char* text, int length);
void trefoil_page_card_sound(const std::int16_t* samples, int frames, double rate, double start);
}

namespace {

using platform::Time;

// How far the machine runs ahead of time 0 before the page's sound starts.
constexpr Time kLeadBeforeSound = 100 * platform::kMillisecond;
// A sleep gives the page at least one turn and comes back soon enough to notice a start, a
// resumption or a key in good time.
constexpr Time kShortestSleep = 1 * platform::kMillisecond;
constexpr Time kLongestSleep = 20 * platform::kMillisecond;

class JsPage final : public frontends::web::Page {
 public:
  Time Heard() override { return static_cast<Time>(trefoil_page_heard()); }
  void Sound(std::span<const std::int16_t> samples) override {
    trefoil_page_sound(samples.data(), static_cast<int>(samples.size()));
  }
  void Sleep(Time wait) override {
    emscripten_sleep(static_cast<unsigned>(std::clamp(wait, kShortestSleep, kLongestSleep) /
                                           platform::kMillisecond));
  }
  void Note(const platform::MachineEvent& event) override {
    std::string json = "{\"name\":\"" + std::string(platform::EventName(event.kind)) +
                       "\",\"time\":" + std::to_string(event.time) +
                       ",\"frame\":" + std::to_string(event.frame);
    for (const auto& [field, value] : event.fields) {
      json += ",\"" + std::string(platform::FieldName(field)) + "\":" + std::to_string(value);
    }
    json += "}";
    trefoil_page_note(json.c_str());
  }
  void Console(std::string_view text) override {
    trefoil_page_console(text.data(), static_cast<int>(text.size()));
  }
  void CardSound(const platform::AudioBlock& block) override {
    trefoil_page_card_sound(block.samples, static_cast<int>(block.frames), block.frameRate,
                            static_cast<double>(block.start));
  }
};

struct Session {
  platform::Machine machine;
  JsPage page;
  frontends::web::WebFrontend frontend{machine, page, kLeadBeforeSound};
  bool running = false;
};

std::unique_ptr<Session> gSession;

}  // namespace

extern "C" {

// Runs the program from power-on to its end (a promise on the page's side) and returns its
// return code; -1 while a run is still going. The run's last pictures stay until the next one.
EMSCRIPTEN_KEEPALIVE int trefoil_run() {
  if (gSession != nullptr && gSession->running) return -1;
  gSession = std::make_unique<Session>();
  Session& session = *gSession;
  session.running = true;
  session.machine.SetFrontend(&session.frontend);
  const int code = session.machine.Run(show::RunIntro);
  session.frontend.Finish(session.machine.Now());
  session.machine.SetFrontend(nullptr);
  session.running = false;
  return code;
}

// The page's sound has started at `rate` frames a second; the machine may run `leadMs` ahead.
EMSCRIPTEN_KEEPALIVE void trefoil_start_sound(int rate, double leadMs) {
  if (gSession == nullptr) return;
  gSession->frontend.StartSound(rate, static_cast<Time>(leadMs * platform::kMillisecond));
}

EMSCRIPTEN_KEEPALIVE void trefoil_key(int usage, int down) {
  if (gSession == nullptr || !gSession->running) return;
  gSession->frontend.Key(usage, down != 0);
}

// 1 when the picture for the sound heard at `heardNs` differs from the one up: it is then at
// trefoil_picture(), trefoil_picture_width() × trefoil_picture_height() RGBA pixels.
EMSCRIPTEN_KEEPALIVE int trefoil_present(double heardNs) {
  if (gSession == nullptr) return 0;
  return gSession->frontend.Present(static_cast<Time>(heardNs)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* trefoil_picture() {
  return gSession != nullptr ? gSession->frontend.rgba().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int trefoil_picture_width() {
  return gSession != nullptr ? gSession->frontend.width() : 0;
}
EMSCRIPTEN_KEEPALIVE int trefoil_picture_height() {
  return gSession != nullptr ? gSession->frontend.height() : 0;
}

// The picture's place in a drawable area of device pixels, as the window lays it out: x, y,
// width, height, the whole prescale in x and y, and 1 when no filtering is needed.
EMSCRIPTEN_KEEPALIVE const int* trefoil_layout(int drawableWidth, int drawableHeight,
                                               int sourceWidth, int sourceHeight) {
  static int out[7];
  const frontends::PictureLayout layout =
      frontends::LayoutPicture(drawableWidth, drawableHeight, sourceWidth, sourceHeight);
  out[0] = layout.x;
  out[1] = layout.y;
  out[2] = layout.width;
  out[3] = layout.height;
  out[4] = layout.prescaleX;
  out[5] = layout.prescaleY;
  out[6] = layout.exact ? 1 : 0;
  return out;
}

// How the pictures kept time: presented, skipped, mean and largest offset (ms), late pictures,
// the index of the frame up, the emulated time (ns).
EMSCRIPTEN_KEEPALIVE const double* trefoil_stats() {
  static double out[7];
  if (gSession == nullptr) return out;
  const frontends::web::PictureStats stats = gSession->frontend.Stats();
  out[0] = static_cast<double>(stats.presented);
  out[1] = static_cast<double>(stats.skipped);
  out[2] = stats.offsetMeanMs;
  out[3] = stats.offsetMaxMs;
  out[4] = static_cast<double>(stats.late);
  out[5] = static_cast<double>(gSession->frontend.presentedIndex());
  out[6] = static_cast<double>(gSession->machine.Now());
  return out;
}

}  // extern "C"
