// SPDX-License-Identifier: MIT
// A private X server (Xvfb) for tests of the real program: start programs on it, drive
// them with xdotool, and read the screen's pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A child process with its own environment additions ("NAME=value", or "NAME" to leave it
// out), ended when the object goes.
class ChildProcess {
 public:
  // By fork, set to end with the test; or, `spawned`, by posix_spawn, as a benchmark starts
  // what it times: no copy of the caller is made, and its clock starts at the spawn.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& stderr_path = "", bool spawned = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // When it was started, just before the fork or the spawn.
  std::chrono::steady_clock::time_point StartedAt() const { return started_at_; }
  // The exit code, or -1 when it did not end within the time (or ended by a signal).
  int Wait(int timeout_ms);
  bool Running();
  void Signal(int signal);
  // The CPU time it has used so far, in nanoseconds; -1 when it cannot be read.
  long long CpuNs() const;

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_at_{};
  int status_ = -1;
  bool reaped_ = false;
};

struct XSessionOptions {
  int depth = 24;
  // Start a window manager on it: the one SPOTS_TEST_WM names ("openbox"), if set.
  bool window_manager = true;
  // Only clients with the session's cookie may connect (XAUTHORITY names it to them).
  bool with_cookie = false;
  // A server nested in this display's session (Xephyr) instead of an Xvfb of its own, its
  // width split into this many monitors side by side, which only Xinerama tells apart.
  std::string nested_in{};
  int monitors = 1;
  // A real Xorg with this configuration file (the dummy driver's, say) instead of Xvfb.
  std::string xorg_config{};
  // More arguments for the server ("-extension", "MIT-SHM").
  std::vector<std::string> server_args{};
  // The server run as user nobody, where the test may (as root): it can then attach no
  // shared memory of the test's user, as a server of another user or machine cannot.
  bool server_of_another_user = false;
};

// Polls `holds` every poll_us until it is true; false where it is not after timeout_ms.
bool WaitUntil(const std::function<bool()>& holds, int timeout_ms = 10000, int poll_us = 10000);

// What a file holds; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// A path for the test's own scratch file.
std::string TempPath(const std::string& name);

// A file of the test's own at TempPath(name), removed when the object goes: a run of the
// tests leaves nothing behind.
class TempFile {
 public:
  explicit TempFile(const std::string& name) : path_(TempPath(name)) {}
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A folder of the test's own at TempPath(name), for its owner alone (a runtime folder, say),
// removed with all in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class XSession {
 public:
  XSession(int width, int height, XSessionOptions options = {});
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Running, with the window manager that was asked for.
  bool Ok() const { return display_ != nullptr && window_manager_ == wanted_window_manager_; }
  const std::string& Name() const { return name_; }
  std::string EnvDisplay() const { return "DISPLAY=" + name_; }
  // The cookie file of a session `with_cookie`.
  const std::string& AuthFile() const { return auth_file_; }
  // Writes to `path` a cookie that the server of a session `with_cookie` takes as an
  // untrusted client's, as ssh -X makes one: such a client sees none of XKB, RandR, MIT-SHM.
  bool WriteUntrustedCookie(const std::string& path);
  // The window manager started on it, if any ("openbox").
  const std::string& WindowManager() const { return window_manager_; }

  // The screen's pixel as 0x00RRGGBB, each channel scaled to 8 bits from the screen's depth.
  std::uint32_t Pixel(int x, int y);
  // A rectangle of the screen, row after row, as Pixel gives them.
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height);
  // The bits of each channel on this screen (8 at depth 24, 10 at depth 30, 5 or 6 at 16).
  int ChannelBits() const { return channel_bits_; }
  bool SavePng(const std::string& path);
  // Polls until the pixel has the colour, every poll_us; false after timeout_ms.
  bool WaitForPixel(int x, int y, std::uint32_t rgb, int timeout_ms = 5000, int poll_us = 2000);

  // A plain white window laid over the screen at this place, without a window manager's
  // say; 0 when none could be made.
  unsigned long OverlayWindow(int x, int y, int width, int height);
  void DestroyWindow(unsigned long window);

  // Paints the screen's background in this colour, where no window covers it.
  void SetRootColour(std::uint32_t rgb);

  // Moves the pointer and clicks through the XTEST extension, without waiting.
  void FakeClick(int x, int y, int button = 1);
  // Presses and releases the key of this keysym name ("1") through XTEST, without waiting.
  void FakeKey(const char* keysym);
  // Presses or releases the key of this keycode through XTEST, without waiting.
  void FakeKeyCode(int keycode, bool press);
  // Waits until the server has handled all sent so far.
  void Sync();

  // Whether a client owns the selection of this name ("_NET_WM_CM_S0": a compositing
  // manager runs on screen 0).
  bool SelectionOwned(const char* name);
  // The size of the window of this name, width and height; 0 and 0 when there is none.
  std::pair<int, int> WindowSize(const std::string& name);

  // Asks the window manager to maximise or restore the window of this name; false when
  // there is no such window.
  bool SetMaximised(const std::string& name, bool maximised);

  // Runs xdotool with these arguments on this display; its exit code.
  int Xdotool(const std::string& args);
  // Runs a shell command on this display; what it wrote to stdout.
  std::string Run(const std::string& command);

  // The X server's process, for a benchmark that pins it to cores.
  pid_t ServerPid() const { return server_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Connects clients until the server takes no more; they go with the session.
  void FillWithClients();

  // Ends the X server now, as a crash would.
  void KillServer();

 private:
  // Sends the server `signal`, and SIGKILL where it has not ended 2 s later; then removes
  // what a killed server leaves.
  void EndServer(int signal);
  void StartWindowManager(const std::string& name);

  void* display_ = nullptr;  // Display*
  std::string name_;
  std::string auth_file_;
  std::string server_log_;  // Xorg's, where it is the server
  std::string window_manager_;
  std::string wanted_window_manager_;
  int width_, height_;
  int channel_bits_ = 8;
  pid_t server_ = -1;
  std::vector<pid_t> clients_;      // started here, ended with the server
  std::vector<void*> connections_;  // Display*, made by FillWithClients
};
