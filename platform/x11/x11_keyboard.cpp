// SPDX-License-Identifier: MIT
#include "platform/x11/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

TX11Keyboard ReadX11Keyboard(Display* d) {
  TX11Keyboard keyboard;
  if (XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd); xkb != nullptr) {
    if (XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names != nullptr &&
        xkb->names->keys != nullptr)
      for (int k = xkb->min_key_code; k <= xkb->max_key_code && k < 256; ++k)
        for (std::size_t i = 0; i < 4; ++i)
          keyboard.names[static_cast<std::size_t>(k)][i] = xkb->names->keys[k].name[i];
    XkbFreeKeyboard(xkb, 0, True);
  }
  keyboard.alt = 0;
  keyboard.num_lock = 0;
  if (XModifierKeymap* map = XGetModifierMapping(d); map != nullptr) {
    for (int modifier = 0; modifier < 8; ++modifier)
      for (int i = 0; i < map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
        if (code == 0) continue;
        for (int level = 0; level < 2; ++level) {
          const KeySym sym = XkbKeycodeToKeysym(d, code, 0, level);
          if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
            keyboard.alt |= 1u << modifier;
          if (sym == XK_Num_Lock) keyboard.num_lock |= 1u << modifier;
        }
      }
    XFreeModifiermap(map);
  }
  return keyboard;
}
