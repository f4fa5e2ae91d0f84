// The web frontend's way out to the page (the imports of page_bridge.cpp): each hands over to
// the object the page's script put in Module.page when it created the module.
mergeInto(LibraryManager.library, {
  trefoil_page_heard: function () {
    return Module.page.heard();
  },
  trefoil_page_sound: function (samples, count) {
    Module.page.sound(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },
  trefoil_page_note: function (json) {
    Module.page.note(JSON.parse(UTF8ToString(json)));
  },
  trefoil_page_console: function (text, length) {
    Module.page.console(UTF8ToString(text, length));
  },
  trefoil_page_card_sound: function (samples, frames, rate, start) {
    if (Module.page.cardSound) {
      Module.page.cardSound(HEAP16.slice(samples >> 1, (samples >> 1) + 2 * frames), rate, start);
    }
  },
});
