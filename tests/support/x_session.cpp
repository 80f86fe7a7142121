// SPDX-License-Identifier: MIT
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/png.h"

namespace {

// A test that is killed (a time-out) takes what it started with it.
void EndWithTheTest() {
  // The kernel sends this signal when the thread that forked the caller ends. The setting survives
  // an ordinary exec, so it is made in the child between fork and exec.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The argument array exec expects, ended by a null. The pointers lead into the strings' own
// storage: `strings` must outlive the result and stay unchanged meanwhile.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Starts argv[0], looked up on PATH, by posix_spawnp if `spawned`, else by fork and exec. Only the
// forked child asks to be ended with the test. A program that cannot be run shows differently:
// posix_spawnp's failure leaves pid_ at -1, while the forked child exits with 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& stderr_path,
                           bool spawned) {
  std::vector<std::string> args = argv;
  // The additions replace what the test's own environment has of the same names; a name
  // alone removes it.
  std::vector<std::string> envs;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // For an entry FOO=1, both "FOO" and "FOO=2" count as replacing it, but "FOOBAR=2" does not,
    // because the '=' is part of what is compared.
    for (const std::string& added : env) replaced |= added == name || added.starts_with(name + "=");
    if (!replaced) envs.push_back(entry);
  }
  // A name alone has done its work above by removing the entry; it must not reach the child's
  // environment.
  for (const std::string& added : env)
    if (added.find('=') != std::string::npos) envs.push_back(added);
  auto arg_ptrs = Pointers(args);
  auto env_ptrs = Pointers(envs);
  if (spawned) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!stderr_path.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With group 0 the child leads a process group of its own, as setpgid(0, 0) does in the forked
    // branch, so a signal to the test's group passes it by.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Taken before the start, so that times measured from it include the starting itself.
    started_at_ = std::chrono::steady_clock::now();
    // posix_spawnp returns an error number and may leave the pid unset when it fails; -1 is what
    // Running and the destructor take for no child.
    if (posix_spawnp(&pid_, arg_ptrs[0], &actions, &attributes, arg_ptrs.data(), env_ptrs.data()) !=
        0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return;
  }
  started_at_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    EndWithTheTest();
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (!stderr_path.empty()) {
      int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // If the file cannot be opened, the child keeps the test's own stderr.
      if (err >= 0) dup2(err, STDERR_FILENO);
    }
    execvpe(arg_ptrs[0], arg_ptrs.data(), env_ptrs.data());
    // _exit, not exit: the child has copies of the test's stdio buffers and exit handlers, which
    // must not be flushed or run a second time.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // Running also reaps a child that has ended by itself, so that no signal goes to a pid the
  // system may have given to another process.
  if (pid_ <= 0 || !Running()) return;
  // Asked first, so that a server or a compositor removes its socket and lock files, and
  // ends its Xwayland; a stopped child is woken to hear it. Made to, where it will not.
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);
  Wait(2000);
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(2000);
  }
}

// The first number of schedstat is the time spent on the CPU, in nanoseconds. If the file cannot
// be opened, nothing is extracted and the result stays -1.
long long ChildProcess::CpuNs() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/schedstat");
  long long ns = -1;
  stat >> ns;
  return ns;
}

bool ChildProcess::Running() {
  if (reaped_ || pid_ <= 0) return false;  // none started: no other child is waited for
  // With WNOHANG, waitpid gives 0 while the child lives and its pid once it has ended. That result
  // comes once, so reaped_ remembers it and status_ keeps the exit status for Wait.
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_) reaped_ = true;
  return !reaped_;
}

// Polls every 5 ms through Running, which does the reaping. The result is the exit code; -1 means
// either that time ran out or that a signal ended the child, and Running tells the two apart.
int ChildProcess::Wait(int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProcess::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

// The whole file as bytes, NULs included. A file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string out;
  if (f == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  std::fclose(f);
  return out;
}

// For the name "xauth" in process 4711, with TMPDIR unset or empty: /tmp/spots-test-4711-xauth.
// The pid keeps test processes that run together apart; within one process the same name gives the
// same path.
std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/spots-test-" +
         std::to_string(getpid()) + "-" + name;
}

TempFile::~TempFile() {
  std::remove(path_.c_str());
}

ScratchFolder::ScratchFolder(const std::string& name) : path_(TempPath(name)) {
  mkdir(path_.c_str(), 0700);
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;  // what cannot be removed stays; the test is over
  // The overload with an error code reports a failure instead of throwing, which in a destructor
  // would end the process.
  std::filesystem::remove_all(path_, error);
}

namespace {

// Adds the cookie for this display to the file. The server reads all of a file's cookies;
// its clients pick the one of their display.
bool AddCookie(const std::string& path, const std::string& display, const std::string& cookie) {
  // The lone dot is xauth's short form for the protocol MIT-MAGIC-COOKIE-1. If xauth is not
  // installed, the shell's own exit code is not 0 either, and the result is false.
  const std::string command =
      "xauth -q -f '" + path + "' add " + display + " . " + cookie + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::string NewCookie() {
  std::string cookie;
  std::FILE* random = std::fopen("/dev/urandom", "rb");
  unsigned char bytes[16] = {};
  if (random != nullptr) {
    if (std::fread(bytes, 1, sizeof bytes, random) != sizeof bytes) cookie = "";
    std::fclose(random);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Two hex digits a byte, high half first: 0xA7 adds "a7", and 16 bytes make 32 digits.
  for (unsigned char b : bytes) cookie += {kHex[b >> 4], kHex[b & 15]};
  return cookie;
}

int PopCount(unsigned long mask) {
  return __builtin_popcountl(mask);
}

// A channel's value, scaled to 8 bits and rounded.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // A mask of 0 would make the bit scan undefined and the division one by zero. Otherwise, with a
  // green mask of 0x07E0 and a value of 32, max is 63 and the result (32 * 255 + 31) / 63 = 130.
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> __builtin_ctzl(mask);
  const unsigned long max = (1ul << PopCount(mask)) - 1;
  return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

// Whether a Unix socket at `path` exists that no one accepts connections on.
bool NoOneListensAt(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path would leave no room for the NUL that ends it.
  if (path.size() >= sizeof address.sun_path) return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A refusal means that the socket file is there without a listener. A missing file fails with
  // another error, and a connection made means that a server answers; both give false. errno is
  // read before close can change it.
  const bool refused =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  close(fd);
  return refused;
}

}  // namespace

XSession::XSession(int width, int height, XSessionOptions options)
    : width_(width), height_(height) {
  // The server writes its display number to one end and the test reads it from the other. The pipe
  // is not close-on-exec, since -displayfd needs the descriptor after the exec.
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string auth;
  const std::string cookie = options.with_cookie ? NewCookie() : "";
  if (options.with_cookie) {
    // The server's number is known only once it runs: it reads the cookie under another.
    auth = TempPath("xauth");
    if (!AddCookie(auth, ":0", cookie)) return;
    auth_file_ = auth;
  }
  if (!options.xorg_config.empty()) server_log_ = TempPath("xorg.log");
  server_ = fork();
  if (server_ == 0) {
    EndWithTheTest();
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(options.depth);
    // Xvfb unless the options say otherwise: nested_in chooses Xephyr on that display, and
    // xorg_config, looked at last, chooses Xorg even over nested_in.
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen};
    if (!options.nested_in.empty()) {
      setenv("DISPLAY", options.nested_in.c_str(), 1);
      args = {"Xephyr", "-displayfd", fd, "+xinerama"};
      // The monitors stand side by side: a width of 1600 and a height of 600 with two of them give
      // 800x600+0+0 and 800x600+800+0. A remainder of the division is dropped, and monitors must
      // be at least 1.
      const int each = width / options.monitors;
      for (int i = 0; i < options.monitors; ++i)
        args.insert(args.end(), {"-screen", std::to_string(each) + "x" + std::to_string(height) +
                                                "+" + std::to_string(i * each) + "+0"});
    }
    if (!options.xorg_config.empty())
      args = {"Xorg", "-displayfd", fd, "-config", options.xorg_config, "-logfile", server_log_};
    // Without -noreset the server starts afresh when its last client leaves, and loses what was
    // set on the root window.
    args.insert(args.end(), {"-nolisten", "tcp", "-noreset"});
    args.insert(args.end(), options.server_args.begin(), options.server_args.end());
    // setpriv goes in front and execs the server in its own place, so server_ remains the server's
    // pid.
    if (options.server_of_another_user)
      args.insert(args.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    if (!auth.empty()) args.insert(args.end(), {"-auth", auth});
    auto argv = Pointers(args);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The test's copy of the writing end must go: while it is open, a server that ends without a
  // number would give no end of file, and the loop below would sit out its time.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Reads byte by byte to the newline, waiting up to 10 seconds for each: "99" and a newline give
  // the name ":99". A server that has ended gives an end of file and no number.
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  if (!auth.empty()) {
    // The same cookie, now under the real display name, where clients look for it. XAUTHORITY is
    // set in the test's own environment before XOpenDisplay, so that Xlib here and programs
    // started later both find the file.
    if (!AddCookie(auth, name_, cookie)) return;
    setenv("XAUTHORITY", auth.c_str(), 1);
  }
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) return;
  const Visual* v = DefaultVisual(static_cast<Display*>(display_), 0);
  // The narrowest channel decides how exactly a colour can be shown: 5 bits for a 5-6-5 visual, 8
  // for an 8-8-8 one.
  channel_bits_ =
      std::min({PopCount(v->red_mask), PopCount(v->green_mask), PopCount(v->blue_mask)});
  const char* wm = std::getenv("SPOTS_TEST_WM");
  if (options.window_manager && wm != nullptr && *wm != '\0') {
    // The name wanted is noted before the start; window_manager_ is set only once a probe window
    // is mapped. A manager that never gets ready leaves the two different.
    wanted_window_manager_ = wm;
    StartWindowManager(wm);
  }
}

void XSession::StartWindowManager(const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) {
    EndWithTheTest();
    setenv("DISPLAY", name_.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp(name.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Kept so that the destructor ends and reaps it.
  clients_.push_back(pid);
  // Running once it has announced itself on the root window.
  auto* d = static_cast<Display*>(display_);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // Up to 500 looks, 10 ms apart, so about 5 seconds. Running out is not an error here: the probes
  // below decide.
  for (int i = 0; i < 500; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // One 32-bit unit is enough, as only the property's presence matters. Xlib may hand back
    // memory even for an empty result, so `data` is freed whatever n is.
    XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                       &n, &after, &data);
    if (data != nullptr) XFree(data);
    if (n > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Announced is not yet ready: openbox loses a map request that comes during its start-up,
  // and a client then waits without end for its window to be mapped. Ready once it has mapped a
  // window of ours; one it lost is given up for another.
  for (int attempt = 0; attempt < 50 && window_manager_.empty(); ++attempt) {
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // A window manager has the root's map requests redirected to itself, so the probe becomes
    // viewable when the manager acts on it.
    XMapWindow(d, probe);
    // Each probe has 20 looks 5 ms apart, about 100 ms, before the next takes its place; 50 probes
    // make about 5 seconds. XGetWindowAttributes waits for a reply, which also sends the map
    // request on its way.
    for (int i = 0; i < 20; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, probe, &a) != 0 && a.map_state == IsViewable) {
        window_manager_ = name;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
  }
}

XSession::~XSession() {
  // The window managers are ended and reaped while their server still runs.
  for (pid_t pid : clients_) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // Asked to end, it removes its socket and lock file itself.
  EndServer(SIGTERM);
  if (!auth_file_.empty()) std::remove(auth_file_.c_str());
  if (!server_log_.empty()) std::remove(server_log_.c_str());
}

bool XSession::WriteUntrustedCookie(const std::string& path) {
  // Without a cookie of the session's own there is no trusted one to ask with.
  if (auth_file_.empty() || !Ok()) return false;
  std::error_code error;
  std::filesystem::copy_file(auth_file_, path, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) return false;
  // xauth asks the server through the trusted cookie, then writes the new one over it.
  const std::string command = "XAUTHORITY='" + path + "' xauth -q -f '" + path + "' generate " +
                              name_ + " . untrusted timeout 3600 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

void XSession::KillServer() {
  EndServer(SIGKILL);
}

// Ends the server with this signal, and by SIGKILL if it is still there after about 2 seconds.
// KillServer and the destructor may both come here: server_ is -1 after the first call, and the
// second returns at once.
void XSession::EndServer(int signal) {
  if (server_ <= 0) return;
  // Our own connections go first: Xlib would end this process when the server is gone.
  for (void* d : connections_) XCloseDisplay(static_cast<Display*>(d));
  connections_.clear();
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
  display_ = nullptr;
  kill(server_, signal);
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    // Anything but 0 ends the wait: the server's pid once it is reaped, or -1 if there is no such
    // child to wait for.
    ended = waitpid(server_, nullptr, WNOHANG) != 0;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  // A server that was killed leaves its socket (and any lock file) behind: they go after it,
  // unless another server has taken the number since and answers there.
  if (name_.size() > 1) {
    const std::string number = name_.substr(1);
    const std::string socket_path = "/tmp/.X11-unix/X" + number;
    if (NoOneListensAt(socket_path)) {
      std::remove(socket_path.c_str());
      std::remove(("/tmp/.X" + number + "-lock").c_str());
    }
  }
  server_ = -1;
}

// The screen's pixels as shown, windows over the root included, row by row as 0x00RRGGBB; empty
// without a server or an image. The area must lie within the root window: one outside it is an X
// error, not a null image.
std::vector<std::uint32_t> XSession::Grab(int x, int y, int width, int height) {
  std::vector<std::uint32_t> out;
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr || server_ <= 0) return out;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  const Visual* v = DefaultVisual(d, DefaultScreen(d));
  out.reserve(static_cast<std::size_t>(width) * height);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      out.push_back(Channel(p, v->red_mask) << 16 | Channel(p, v->green_mask) << 8 |
                    Channel(p, v->blue_mask));
    }
  XDestroyImage(image);
  return out;
}

std::uint32_t XSession::Pixel(int x, int y) {
  const auto p = Grab(x, y, 1, 1);
  // Grab leaves the top byte 0, so this value is no real pixel, and a failed grab cannot pass for
  // a colour that WaitForPixel waits for.
  return p.empty() ? 0xFFFFFFFFu : p[0];
}

bool XSession::SavePng(const std::string& path) {
  return WritePng(path, width_, height_, Grab(0, 0, width_, height_));
}

// The condition is looked at before the clock, so it is tried at least once even with a timeout of
// 0, and once more after the last sleep. A call of `holds` that takes long is not cut short.
bool WaitUntil(const std::function<bool()>& holds, int timeout_ms, int poll_us) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(poll_us));
  }
  return true;
}

// The match is exact, so on a shallow screen `rgb` must be a value Channel can give: with 5 bits a
// channel has 0x7B and 0x84, but nothing between them.
bool XSession::WaitForPixel(int x, int y, std::uint32_t rgb, int timeout_ms, int poll_us) {
  return WaitUntil([&] { return Pixel(x, y) == rgb; }, timeout_ms, poll_us);
}

// The arguments pass through a shell, which splits and expands them. Returns when xdotool has
// ended, with its exit code, or -1 if the shell did not exit normally.
int XSession::Xdotool(const std::string& args) {
  const std::string command = "DISPLAY=" + name_ + " xdotool " + args;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XSession::Run(const std::string& command) {
  std::string out;
  // Exported, where Xdotool uses a prefix, so that DISPLAY holds for each command of a pipeline or
  // a list.
  FILE* pipe = popen(("export DISPLAY=" + name_ + "; " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

namespace {

// Searches depth first, the window itself before its children, for an exact name; 0 if there is
// none. It goes below the top level because a window manager may put a client's window inside a
// frame. Of several with the name, the first met is taken.
Window FindNamed(Display* d, Window w, const std::string& name) {
  char* found = nullptr;
  if (XFetchName(d, w, &found) != 0 && found != nullptr) {
    const bool same = name == found;
    XFree(found);
    if (same) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return 0;
  Window hit = 0;
  for (unsigned i = 0; i < n && hit == 0; ++i) hit = FindNamed(d, children[i], name);
  if (children != nullptr) XFree(children);
  return hit;
}

}  // namespace

bool XSession::SelectionOwned(const char* name) {
  auto* d = static_cast<Display*>(display_);
  // False lets the server make an atom it does not have yet; such a selection simply has no owner.
  return d != nullptr && XGetSelectionOwner(d, XInternAtom(d, name, False)) != None;
}

std::pair<int, int> XSession::WindowSize(const std::string& name) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return {0, 0};
  const Window w = FindNamed(d, DefaultRootWindow(d), name);
  XWindowAttributes a{};
  // The size of the named window itself, without a frame around it; {0, 0} when it is not found.
  if (w == 0 || XGetWindowAttributes(d, w, &a) == 0) return {0, 0};
  return {a.width, a.height};
}

bool XSession::SetMaximised(const std::string& name, bool maximised) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return false;
  const Window w = FindNamed(d, DefaultRootWindow(d), name);
  if (w == 0) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximised ? 1 : 0;  // add or remove
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;  // from an application
  // Sent to the root with these masks, the message reaches the window manager, which does the
  // work. True therefore means that the request was sent, not that the window has changed: the
  // caller still has to wait for that.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
  return true;
}

unsigned long XSession::OverlayWindow(int x, int y, int width, int height) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return 0;
  XSetWindowAttributes attributes{};
  // The window manager leaves such a window alone, so it stands at exactly this place and size,
  // raised and mapped once XSync returns. It stays until DestroyWindow, or until the session's
  // connection closes.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
  const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, w);
  XSync(d, False);
  return w;
}

void XSession::DestroyWindow(unsigned long window) {
  auto* d = static_cast<Display*>(display_);
  // 0 is what OverlayWindow returns without a display, so its result can be passed on unchecked.
  if (d == nullptr || window == 0) return;
  XDestroyWindow(d, window);
  XSync(d, False);
}

void XSession::SetRootColour(std::uint32_t rgb) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  // `rgb` is used as the pixel value as it stands, so it is that colour on a visual with 8-bit
  // channels in red, green, blue order. The new background is not painted until the clear below.
  XSetWindowBackground(d, DefaultRootWindow(d), rgb);
  XClearWindow(d, DefaultRootWindow(d));
  XSync(d, False);
}

void XSession::FakeKey(const char* keysym) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  // The keysym only finds the key, and no modifier is added: "A" presses the same key as "a".
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

void XSession::FakeKeyCode(int keycode, bool press) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  // Press and release are separate calls, so a key can be held; it stays down until a call with
  // `press` false.
  XTestFakeKeyEvent(d, static_cast<unsigned>(keycode), press ? True : False, CurrentTime);
  XFlush(d);
}

void XSession::FillWithClients() {
  // Opens connections until the server refuses one, with 4096 as a bound. They are kept, so that
  // the places stay taken, until EndServer closes them; display_, opened earlier, goes on working.
  for (int i = 0; i < 4096; ++i) {
    Display* d = XOpenDisplay(name_.c_str());
    if (d == nullptr) return;
    connections_.push_back(d);
  }
}

void XSession::Sync() {
  // Waits for the server to have handled what was sent before, where the Fake calls only flush
  // their requests.
  if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
}

void XSession::FakeClick(int x, int y, int button) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  // The pointer moves first, so that the press and release land at this point; the server handles
  // one connection's requests in order.
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
  XFlush(d);
}
