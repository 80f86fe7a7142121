// SPDX-License-Identifier: MIT
// The process as the system sees it: the program's one name for every message, and the one
// way an end that the user did not ask for is made.
#pragma once

// The executable's file name without folder or extension, as every message names the
// program: found once, at the first call, so that a renamed or linked executable is named
// alike everywhere. Never fails: "spots" where the system cannot tell.
const char* ProgramName();

// Writes "<program>: <line>" and a line end to stderr, in one write: a fault the program
// lives through, said once.
void WriteErrorLine(const char* line);

// Writes "<program>: <line>" and a line end to stderr, then ends the process with exit code
// 1 at once, without the clean-up of exit: the display or the memory may be gone. Calls
// only what is safe after a failure of memory or of a connection.
[[noreturn]] void EndWithError(const char* line);

// Memory that cannot be had ends the program at once with the line "out of memory", from
// before main on: an error unwinding would ask the window system's libraries for more, and
// they abort or crash without it.
[[noreturn]] void EndOutOfMemory();

// Opens each of the standard descriptors 0, 1 and 2 that is closed on /dev/null, so that no
// file or connection opened later takes its number (and a line for stderr goes into it).
// False when one could not be opened.
bool OpenClosedStandardDescriptors();

// From now on every process the program forks (such as the one a library shows a message
// box in) ends when the program ends, however it ends: nothing of it stays.
void EndChildrenWithTheProgram();
