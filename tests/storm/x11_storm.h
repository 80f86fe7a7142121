// SPDX-License-Identifier: MIT
// Arbitrary X events, decoded from a stream of numbers, through the X11 translation and the
// shared loop into the main form, the state checked after every event delivered: what a
// window system's events can do to the program, from the wire up. Shared by the storm test
// and the fuzzer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Runs `events` X events, or until there are no more (`more` false) or the window is closed.
// What is broken, or empty when all held; `delivered` counts the form's events.
std::string RunX11Storm(const std::function<std::uint32_t()>& next,
                        const std::function<bool()>& more, long events, long* delivered = nullptr);
