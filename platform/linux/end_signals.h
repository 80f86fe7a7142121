// SPDX-License-Identifier: MIT
// SIGTERM and SIGINT end the program at once, whatever it is doing: waiting for input,
// working through a backlog, or showing a box. The user asked for it, so nothing is said.
#pragma once

// Installs the handling (once), and sets the exit code of an end by signal from now on: 0
// while the program runs, 1 while an error that ends it is being shown.
void EndOnSignals(int exit_code);
