// Bounded paths and owned wide strings, for the programs on the platform.
//
// PathText is the one path type: 8-bit text (UTF-8, or the phone code page where a name is not
// valid UTF-8) of at most PATH_CHARS characters, as many as a playlist line holds. Its buffer has
// room for the four bytes a character can take in UTF-8, so every path of PATH_CHARS characters
// fits whole; a longer one is refused, never cut into another path.
//
// WideText owns a WideString from WideAlloc and frees it when it goes out of scope, so no way out
// of a function can leak it or free it twice.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace fw {

constexpr int PATH_CHARS = 256;
constexpr int UTF8_MAX_CHAR_BYTES = 4;

// The characters of 8-bit text: UTF-8 characters when the text is valid UTF-8, else bytes.
inline int PathChars(const char* text) {
  if (text == nullptr) return 0;
  const std::string bytes(text);
  if (!IsValidUtf8(bytes)) return static_cast<int>(bytes.size());
  int chars = 0;
  for (char byte : bytes) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++chars;  // not a continuation byte
  }
  return chars;
}

class PathText {
 public:
  // The buffer's size: PATH_CHARS characters of the longest UTF-8 and the terminating zero.
  static constexpr std::size_t BYTES = UTF8_MAX_CHAR_BYTES * PATH_CHARS + 1;

  PathText() = default;

  // Replaces the path; false, and the path unchanged, when `path` is longer than PATH_CHARS.
  bool Assign(const char* path) {
    if (path == nullptr) return false;
    const std::size_t bytes = StrLen(path);
    // A path of no more bytes than PATH_CHARS has no more characters either.
    if (bytes >= BYTES || (bytes > PATH_CHARS && PathChars(path) > PATH_CHARS)) return false;
    std::memmove(text_, path, bytes + 1);
    return true;
  }
  // printf into the path, with the same refusal.
  template <typename... Args>
  bool Format(const char* format, Args... args) {
    char formatted[BYTES + 1];
    const int length = FormatText(formatted, sizeof formatted, format, args...);
    if (length < 0 || static_cast<std::size_t>(length) >= BYTES) return false;
    return Assign(formatted);
  }
  // The path in UTF-8 of a wide text; false, and an empty path, when it is longer than a path.
  bool FromWide(const WideString* wide) {
    Clear();
    if (wide == nullptr || WideLength(wide) > PATH_CHARS) return false;
    WideToUtf8(text_, BYTES, wide);
    return true;
  }
  // Ends the path after its first `bytes` bytes (a folder taken from a file's path).
  void Truncate(std::size_t bytes) {
    if (bytes < size()) text_[bytes] = 0;
  }
  void Clear() { text_[0] = 0; }

  const char* c_str() const { return text_; }
  // For edits in place that never lengthen the path (dropping characters).
  char* data() { return text_; }
  bool empty() const { return text_[0] == 0; }
  std::size_t size() const { return StrLen(text_); }
  char back() const { return empty() ? '\0' : text_[size() - 1]; }

 private:
  char text_[BYTES] = {};
};

struct WideFreer {
  void operator()(WideString* text) const { WideFree(text); }
};

class WideText {
 public:
  WideText() = default;  // holds no string
  explicit WideText(int capacity) : text_(WideAlloc(capacity)) {}
  WideString* get() const { return text_.get(); }
  // Hands the string to an owner of its own (a list that frees its entries).
  WideString* release() { return text_.release(); }
  operator WideString*() const { return text_.get(); }

 private:
  std::unique_ptr<WideString, WideFreer> text_;
};

}  // namespace fw
