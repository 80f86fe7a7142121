// SPDX-License-Identifier: MIT
#include "platform/wayland/cursor_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Finds one cursor image on disk and decodes it, treating each offset and size in the file as
// unproven until it is checked against the length of the contents. LoadCursorImage sets the order
// of themes, Search walks a theme and its ancestors depth first through the folders its caller
// passes, and ReadXcursor turns a file's bytes into pixels. Failure at any level is an empty
// optional, which makes the level above try the next candidate. One set of visited theme names is
// shared by the whole search, the fallback included.
constexpr std::uint32_t kMagic = 0x72756358;  // "Xcur", little-endian
constexpr std::uint32_t kImage = 0xfffd0002;
constexpr std::uint32_t kImageHeader = 36;
// Xcursor's own bound on a side; the file's length bounds the rest.
constexpr std::uint32_t kLargestSide = 0x7fff;
constexpr std::size_t kLargestFile = 16u << 20;

// A little-endian 32-bit word at `at`, where the file has it.
bool Word(std::string_view file, std::size_t at, std::uint32_t& out) {
  // The first test keeps the unsigned subtraction in the second from wrapping when `at` lies past
  // the end.
  if (at > file.size() || file.size() - at < 4) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
  // The top byte is widened before its shift, as 0x80 or more shifted by 24 would not fit a signed
  // int.
  out = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

// An empty file gives an empty string; a failed open or read, or more than kLargestFile bytes,
// gives none, never a part of the file.
std::optional<std::string> ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kLargestFile) {
      close(fd);
      if (n == 0) return text;
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The themes an index.theme names after "Inherits=", in order.
std::vector<std::string> Inherited(const std::string& index) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < index.size()) {
    // A last line without a newline ends at the text's end; `at` then passes the size and the loop
    // stops.
    const std::size_t end = std::min(index.find('\n', at), index.size());
    std::string_view line(index.data() + at, end - at);
    at = end + 1;
    if (!line.starts_with("Inherits")) continue;
    line.remove_prefix(8);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    std::string name;
    for (const char c : line) {
      // Separators in a row add no empty names: "Inherits = A, B;" gives "A" and "B".
      if (c == ',' || c == ';' || c == ' ' || c == '\r') {
        if (!name.empty()) out.push_back(name);
        name.clear();
      } else {
        name += c;
      }
    }
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

// Tries the theme in each folder before any parent. `seen` ends inheritance cycles and admits at
// most 16 names over the whole search. A file that ReadXcursor refuses does not end it: the next
// folder is tried.
std::optional<TCursorImage> Search(const std::string& theme, const char* name, int size,
                                   const std::vector<std::string>& folders,
                                   std::set<std::string>& seen) {
  // A theme is a folder's name: one that would lead elsewhere is none.
  if (theme.empty() || theme.find('/') != std::string::npos || theme == "." || theme == ".." ||
      !seen.insert(theme).second || seen.size() > 16)
    return std::nullopt;
  for (const std::string& folder : folders)
    if (const auto file = ReadWhole(folder + "/" + theme + "/cursors/" + name))
      if (auto image = ReadXcursor(*file, size)) return image;
  for (const std::string& folder : folders)
    if (const auto index = ReadWhole(folder + "/" + theme + "/index.theme"))
      for (const std::string& parent : Inherited(*index))
        if (auto image = Search(parent, name, size, folders, seen)) return image;
  return std::nullopt;
}

}  // namespace

std::optional<TCursorImage> ReadXcursor(std::string_view file, int size) {
  std::uint32_t magic = 0, header = 0, version = 0, count = 0;
  if (!Word(file, 0, magic) || magic != kMagic || !Word(file, 4, header) ||
      !Word(file, 8, version) || !Word(file, 12, count) || header < 16)
    return std::nullopt;
  // The table: the image whose nominal size is nearest, the first of them.
  std::size_t best_at = 0;
  long long best_distance = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries are 12 bytes and start where the header says it ends: with a header of 16, entry 2
    // is at 40. A count larger than the file holds stops at the first entry cut short.
    const std::size_t entry = header + static_cast<std::size_t>(i) * 12;
    std::uint32_t type = 0, nominal = 0, position = 0;
    if (!Word(file, entry, type) || !Word(file, entry + 4, nominal) ||
        !Word(file, entry + 8, position))
      break;
    if (type != kImage) continue;
    // Signed and wide, since nominal 16 less size 24 would wrap in unsigned arithmetic.
    const long long distance = std::llabs(static_cast<long long>(nominal) - size);
    // Strictly nearer, so a tie keeps the earlier entry: for size 24, a 16 listed before a 32
    // wins.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best_at = position;
    }
  }
  if (best_distance < 0) return std::nullopt;
  std::uint32_t chunk = 0, type = 0, width = 0, height = 0, hot_x = 0, hot_y = 0;
  // The chunk repeats its type, which must agree with the table's; its first word is the distance
  // from its start to the pixels.
  if (!Word(file, best_at, chunk) || chunk < kImageHeader || !Word(file, best_at + 4, type) ||
      type != kImage || !Word(file, best_at + 16, width) || !Word(file, best_at + 20, height) ||
      !Word(file, best_at + 24, hot_x) || !Word(file, best_at + 28, hot_y))
    return std::nullopt;
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide || hot_x > width ||
      hot_y > height)
    return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const std::size_t at = best_at + chunk;
  // Checked before the vector is allocated, so a false size cannot claim more memory than the file
  // backs. Dividing the bytes left avoids multiplying the pixel count: 24 by 24 needs 576 words,
  // or 2304 bytes.
  if (at > file.size() || (file.size() - at) / 4 < pixels) return std::nullopt;
  TCursorImage image{.width = static_cast<int>(width),
                     .height = static_cast<int>(height),
                     .hot_x = static_cast<int>(hot_x),
                     .hot_y = static_cast<int>(hot_y),
                     .pixels = std::vector<std::uint32_t>(pixels)};
  // Word's result can go unread, as the length check above covers every pixel.
  for (std::size_t i = 0; i < pixels; ++i) Word(file, at + i * 4, image.pixels[i]);
  return image;
}

std::vector<std::string> CursorThemeFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const std::string user = home != nullptr ? home : "";
  // A path that is set and not empty replaces the usual folders altogether.
  if (const char* path = std::getenv("XCURSOR_PATH"); path != nullptr && *path != '\0') {
    std::string_view rest = path;
    while (!rest.empty()) {
      const std::size_t colon = std::min(rest.find(':'), rest.size());
      std::string folder(rest.substr(0, colon));
      // The last folder has no colon after it, and remove_prefix must not go past the end.
      rest.remove_prefix(std::min(colon + 1, rest.size()));
      // Dropping only the tilde keeps the slash: with HOME as /home/u, "~/.icons" becomes
      // "/home/u/.icons".
      if (folder.starts_with("~/")) folder = user + folder.substr(1);
      if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
  }
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
    folders.push_back(std::string(data) + "/icons");
  else if (!user.empty())
    folders.push_back(user + "/.local/share/icons");
  if (!user.empty()) folders.push_back(user + "/.icons");
  for (const char* system :
       {"/usr/share/icons", "/usr/share/pixmaps", "/usr/share/cursors/xorg-x11"})
    folders.emplace_back(system);
  return folders;
}

std::optional<TCursorImage> LoadCursorImage(const char* theme, const char* name, int size,
                                            const std::vector<std::string>& folders) {
  // Kept for both searches: where "default" was already reached by inheritance, the second returns
  // at once.
  std::set<std::string> seen;
  const std::string chosen = theme != nullptr && *theme != '\0' ? theme : "default";
  if (auto image = Search(chosen, name, size, folders, seen)) return image;
  // A theme that has no such cursor falls back as the X cursor library's does.
  if (chosen != "default") return Search("default", name, size, folders, seen);
  return std::nullopt;
}
