// SPDX-License-Identifier: MIT
#include "platform/linux/sound_theme.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

#include <cstdint>

namespace {

constexpr std::uint32_t kSound = 1;  // the id of the program's one sound

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

TSoundTheme::~TSoundTheme() {
  if (context_ != nullptr) ca_context_destroy(context_);
}

bool TSoundTheme::Open() {
  if (context_ != nullptr) return true;
  // Where there is no sound card libcanberra's ALSA output fails, as it should, but ALSA
  // says so on stderr on every beep: the fallback bell is the answer to that.
  snd_lib_error_set_handler(QuietAlsa);
  if (ca_context_create(&context_) != CA_SUCCESS) context_ = nullptr;
  return context_ != nullptr;
}

bool TSoundTheme::Playing() {
  int playing = 0;
  return Open() && ca_context_playing(context_, kSound, &playing) == CA_SUCCESS && playing != 0;
}

bool TSoundTheme::Play(const char* event) {
  return Open() &&
         ca_context_play(context_, kSound, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS;
}
