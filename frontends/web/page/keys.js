// KeyboardEvent.code (a physical key position, whatever the layout) to its USB HID usage on the
// keyboard page, which the web frontend turns into the PC's scancode as the window does.
const kUsages = new Map([
  ['Enter', 40], ['Escape', 41], ['Backspace', 42], ['Tab', 43], ['Space', 44], ['Minus', 45],
  ['Equal', 46], ['BracketLeft', 47], ['BracketRight', 48], ['Backslash', 49], ['Semicolon', 51],
  ['Quote', 52], ['Backquote', 53], ['Comma', 54], ['Period', 55], ['Slash', 56],
  ['CapsLock', 57], ['PrintScreen', 70], ['ScrollLock', 71], ['Pause', 72], ['Insert', 73],
  ['Home', 74], ['PageUp', 75], ['Delete', 76], ['End', 77], ['PageDown', 78],
  ['ArrowRight', 79], ['ArrowLeft', 80], ['ArrowDown', 81], ['ArrowUp', 82], ['NumLock', 83],
  ['NumpadDivide', 84], ['NumpadMultiply', 85], ['NumpadSubtract', 86], ['NumpadAdd', 87],
  ['NumpadEnter', 88], ['Numpad0', 98], ['NumpadDecimal', 99], ['IntlBackslash', 100],
  ['ContextMenu', 101], ['ControlLeft', 224], ['ShiftLeft', 225], ['AltLeft', 226],
  ['MetaLeft', 227], ['ControlRight', 228], ['ShiftRight', 229], ['AltRight', 230],
  ['MetaRight', 231],
]);
for (let i = 0; i < 26; ++i) kUsages.set('Key' + String.fromCharCode(65 + i), 4 + i);
for (let i = 1; i <= 9; ++i) kUsages.set('Digit' + i, 29 + i);
kUsages.set('Digit0', 39);
for (let i = 1; i <= 12; ++i) kUsages.set('F' + i, 57 + i);
for (let i = 1; i <= 9; ++i) kUsages.set('Numpad' + i, 88 + i);

// 0 for a key the PC keyboard does not have.
export function usageOfCode(code) {
  return kUsages.get(code) || 0;
}
