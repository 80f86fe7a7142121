// A private X server (Xvfb) for tests of the real program: start programs on it, drive
// them with xdotool, and read the screen's pixels.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A child process with its own environment additions, ended when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& stderr_path = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code, or -1 when it did not end within the time (or ended by a signal).
  int Wait(int timeout_ms);
  bool Running();
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool reaped_ = false;
};

class XSession {
 public:
  XSession(int width, int height);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Ok() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }
  std::string EnvDisplay() const { return "DISPLAY=" + name_; }

  // The screen's pixel as 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y);
  // A rectangle of the screen, row after row.
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height);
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

  // Runs xdotool with these arguments on this display; its exit code.
  int Xdotool(const std::string& args);
  // Runs a shell command on this display; what it wrote to stdout.
  std::string Run(const std::string& command);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void* display_ = nullptr;  // Display*
  std::string name_;
  int width_, height_;
  pid_t server_ = -1;
};
