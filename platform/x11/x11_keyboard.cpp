// SPDX-License-Identifier: MIT
#include "platform/x11/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

#include "platform/x11/x11_core_keys.h"

namespace {

// The core keyboard map, for a connection without XKB: all of it, in one request.
struct TCoreMap {
  int min = 0, max = -1, per = 0;
  KeySym* syms = nullptr;
  explicit TCoreMap(Display* d) {
    XDisplayKeycodes(d, &min, &max);
    syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  }
  ~TCoreMap() {
    if (syms != nullptr) XFree(syms);
  }
  TCoreMap(const TCoreMap&) = delete;
  TCoreMap& operator=(const TCoreMap&) = delete;
};

// The symbol at this level of the key's first group, in the map read from the server (not
// Xlib's copy, which follows only the notices it reads itself, and the program reads them);
// NoSymbol where there is none.
KeySym SymbolOf(XkbDescPtr xkb, const TCoreMap* core, KeyCode code, int level) {
  if (xkb == nullptr)
    return core->syms != nullptr && code >= core->min && code <= core->max && level < core->per
               ? core->syms[(code - core->min) * core->per + level]
               : NoSymbol;
  if (xkb->map == nullptr || code < xkb->min_key_code || code > xkb->max_key_code ||
      level >= XkbKeyGroupWidth(xkb, code, 0) || XkbKeyNumSyms(xkb, code) <= level)
    return NoSymbol;
  return XkbKeySymEntry(xkb, code, level, 0);
}

}  // namespace

TX11Keyboard ReadX11Keyboard(Display* d) {
  TX11Keyboard keyboard;
  XkbDescPtr xkb = XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  const bool named = xkb != nullptr && XkbGetNames(d, XkbKeyNamesMask, xkb) == Success &&
                     xkb->names != nullptr && xkb->names->keys != nullptr;
  if (named)
    for (int k = xkb->min_key_code; k <= xkb->max_key_code && k < 256; ++k)
      for (std::size_t i = 0; i < 4; ++i)
        keyboard.names[static_cast<std::size_t>(k)][i] = xkb->names->keys[k].name[i];
  keyboard.alt = 0;
  keyboard.num_lock = 0;
  std::unique_ptr<TCoreMap> core;
  if (xkb == nullptr || !named) core = std::make_unique<TCoreMap>(d);
  if (!named && core->syms != nullptr && core->per > 0)
    // Each key named by what it prints: ssh -X's untrusted connections get no XKB at all.
    for (int k = std::max(core->min, 0); k <= core->max && k < 256; ++k)
      keyboard.names[static_cast<std::size_t>(k)] = KeyNameOfSymbols(std::span<const KeySym>(
          core->syms + static_cast<std::ptrdiff_t>(k - core->min) * core->per,
          static_cast<std::size_t>(core->per)));
  if (XModifierKeymap* map = XGetModifierMapping(d); map != nullptr) {
    for (int modifier = 0; modifier < 8; ++modifier)
      for (int i = 0; i < map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
        if (code == 0) continue;
        for (int level = 0; level < 2; ++level) {
          const KeySym sym = SymbolOf(xkb, core.get(), code, level);
          if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
            keyboard.alt |= 1u << modifier;
          if (sym == XK_Num_Lock) keyboard.num_lock |= 1u << modifier;
        }
      }
    XFreeModifiermap(map);
  }
  if (xkb != nullptr) XkbFreeKeyboard(xkb, 0, True);
  return keyboard;
}
