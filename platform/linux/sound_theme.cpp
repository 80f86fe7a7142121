// SPDX-License-Identifier: MIT
#include "platform/linux/sound_theme.h"

#include <alsa/asoundlib.h>  // its types and names only, as libcanberra's
#include <canberra.h>        // its types and names only: the library is loaded at the first sound
#include <dlfcn.h>

#include <cstdint>

#include "platform/steady_clock.h"

namespace {

constexpr std::uint32_t kSound = 1;  // the id of the program's one sound

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// libcanberra and what it loads in turn cost every start time and memory, and many runs
// never beep: it is loaded at the first sound, and never again where that fails. So is
// ALSA, whose messages are quieted before libcanberra's output opens it.
struct Canberra {
  decltype(&snd_lib_error_set_handler) quiet_alsa = nullptr;
  decltype(&ca_context_create) create = nullptr;
  decltype(&ca_context_destroy) destroy = nullptr;
  decltype(&ca_context_playing) playing = nullptr;
  decltype(&ca_context_play) play = nullptr;
};

const Canberra* Library() {
  static const Canberra* const loaded = []() -> const Canberra* {
    void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Canberra c;
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
      c.quiet_alsa =
          reinterpret_cast<decltype(c.quiet_alsa)>(dlsym(alsa, "snd_lib_error_set_handler"));
    c.create = reinterpret_cast<decltype(c.create)>(dlsym(library, "ca_context_create"));
    c.destroy = reinterpret_cast<decltype(c.destroy)>(dlsym(library, "ca_context_destroy"));
    c.playing = reinterpret_cast<decltype(c.playing)>(dlsym(library, "ca_context_playing"));
    c.play = reinterpret_cast<decltype(c.play)>(dlsym(library, "ca_context_play"));
    return c.create && c.destroy && c.playing && c.play ? &c : nullptr;
  }();
  return loaded;
}

}  // namespace

TSoundTheme::~TSoundTheme() {
  if (context_ != nullptr) Library()->destroy(context_);
}

bool TSoundTheme::Open() {
  if (context_ != nullptr) return true;
  const Canberra* canberra = Library();
  if (canberra == nullptr) return false;
  // Where there is no sound card libcanberra's ALSA output fails, as it should, but ALSA
  // says so on stderr on every beep: the fallback bell is the answer to that.
  if (canberra->quiet_alsa != nullptr) canberra->quiet_alsa(QuietAlsa);
  if (canberra->create(&context_) != CA_SUCCESS) context_ = nullptr;
  return context_ != nullptr;
}

bool TSoundTheme::Playing() {
  int playing = 0;
  return Open() && Library()->playing(context_, kSound, &playing) == CA_SUCCESS && playing != 0;
}

bool TSoundTheme::Play(const char* event) {
  return Open() &&
         Library()->play(context_, kSound, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS;
}

bool TThemeBell::Ring() {
  return rule_.Ring(SteadyMs(), {.Playing = [this] { return sounds_.Playing(); },
                                 .Play = [this] { return sounds_.Play("bell-window-system"); }});
}
