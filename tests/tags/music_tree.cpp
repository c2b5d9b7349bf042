/*
 * Builds the audio files that the tag tests read, and reads back what the player shows for them.
 * EncodeTone runs FFmpeg as a child process with no shell. WriteId3v2WithTagLib writes ID3v2.3 or
 * 2.4 tags through TagLib; it sets the default encoding on TagLib's shared frame factory, and that
 * setting stays for every later call in the process. ID3v2.2 and ID3v1.1 tags are put together
 * byte by byte, and the host file helpers move whole files in and out as raw bytes.
 */
#include "tests/tags/music_tree.h"

#include <sys/wait.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace tags_test {

namespace {

constexpr int kId3v2HeaderSize = 10;
constexpr int kId3v22FrameHeaderSize = 6;
constexpr int kId3v1Size = 128;
constexpr int kId3v1FieldSize = 30;
constexpr char kGenreRock = 17;

// Runs a program with its arguments (no shell), its output thrown away. True when it exited 0.
bool Run(const std::vector<std::string>& arguments) {
  // A negative pid means fork failed and nothing ran, so this counts as a failure.
  pid_t child = ::fork();
  if (child < 0) return false;
  // In the child, argv points into the strings of `arguments`; they stay alive because the child
  // only execs or exits. The cast is needed because execvp takes non-const pointers.
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Output is redirected before execvp, so the program inherits /dev/null. If execvp fails,
    // _exit(127) ends the child without flushing stdio buffers copied from the parent, and the
    // parent then sees a nonzero status.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A waitpid error, a nonzero exit or a death by signal (WIFEXITED false) all give false.
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Splits on whitespace only, with no quoting: "-c:a flac" gives {"-c:a", "flac"}, so no single
// argument can hold a space. Empty text gives no words.
std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Seven bits per byte, most significant byte first, with each top bit zero. Size 200 gives 00 00
// 01 48, since 200 & 0x7F = 0x48 and 200 >> 7 = 1. Bits above the 28th are dropped.
std::string SynchSafe(std::size_t size) {
  std::string bytes(4, '\0');
  for (int n = 3; n >= 0; --n) {
    bytes[static_cast<std::size_t>(n)] = static_cast<char>(size & 0x7F);
    size >>= 7;
  }
  return bytes;
}

// UTF-16 little-endian with a byte-order mark.
std::string Utf16WithBom(const std::string& utf8) {
  // FF FE marks little-endian. Each UTF-16 unit is written low byte first, so "é" (U+00E9) becomes
  // E9 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : fw::Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Id3v22Frame(const char* id, const std::string& utf8) {
  // Encoding byte 1 means UTF-16 with a byte-order mark. The 24-bit big-endian size counts only
  // the body, not the 6-byte header, and the text has no terminator. For "AB" the body is 1 + 2 +
  // 4 = 7 bytes, so the size bytes are 00 00 07.
  const char kUtf16Encoding = 1;
  std::string body = std::string(1, kUtf16Encoding) + Utf16WithBom(utf8);
  std::size_t size = body.size();
  std::string frame = id;
  frame += static_cast<char>((size >> 16) & 0xFF);
  frame += static_cast<char>((size >> 8) & 0xFF);
  frame += static_cast<char>(size & 0xFF);
  static_assert(kId3v22FrameHeaderSize == 6, "three-letter id and three size bytes");
  return frame + body;
}

TagLib::String::Type TagLibEncoding(Id3v2Encoding encoding) {
  switch (encoding) {
    case Id3v2Encoding::Latin1:
      return TagLib::String::Latin1;
    case Id3v2Encoding::Utf16:
      return TagLib::String::UTF16;
    case Id3v2Encoding::Utf16BigEndian:
      return TagLib::String::UTF16BE;
    case Id3v2Encoding::Utf8:
      return TagLib::String::UTF8;
  }
  // Reached only for a value outside the enumerators.
  return TagLib::String::Latin1;
}

}  // namespace

bool EncodeTone(const std::string& hostPath, const std::string& codecArguments,
                const std::vector<std::pair<std::string, std::string>>& metadata) {
  std::vector<std::string> arguments = {"ffmpeg",    "-nostdin", "-y",
                                        "-loglevel", "error",    "-f",
                                        "lavfi",     "-i",       "sine=frequency=440:duration=1",
                                        "-ar",       "44100"};
  for (const std::string& word : Split(codecArguments)) arguments.push_back(word);
  for (const auto& [key, value] : metadata) {
    arguments.push_back("-metadata");
    arguments.push_back(key + "=" + value);
  }
  arguments.push_back(hostPath);
  return Run(arguments);
}

bool WriteId3v2WithTagLib(const std::string& hostPath, int majorVersion, Id3v2Encoding encoding,
                          const std::string& artistUtf8, const std::string& titleUtf8) {
  // A new ID3v2 tag takes its encoding from TagLib's shared frame factory. That factory then
  // reports the same encoding for every frame it parses; the player reads with a factory of its
  // own.
  TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLibEncoding(encoding));
  // Passing false skips reading audio properties, which only the tag needs to avoid.
  TagLib::MPEG::File file(hostPath.c_str(), false);
  if (!file.isValid()) return false;
  // Removing the existing tags first means the tag created next starts empty rather than keeping
  // old frames.
  file.strip();
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  tag->setArtist(TagLib::String(artistUtf8, TagLib::String::UTF8));
  tag->setTitle(TagLib::String(titleUtf8, TagLib::String::UTF8));
  // Any majorVersion other than 3 saves as v2.4. StripOthers removes ID3v1 and APE tags, so only
  // the new ID3v2 tag remains.
  return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                   majorVersion == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
}

std::string Id3v22Tag(const std::string& artistUtf8, const std::string& titleUtf8) {
  std::string frames = Id3v22Frame("TT2", titleUtf8) + Id3v22Frame("TP1", artistUtf8);
  // The header is "ID3", version 2.0, no flags, then the synch-safe size of the frames alone,
  // which excludes the header.
  std::string header = std::string("ID3\x02\x00\x00", 6) + SynchSafe(frames.size());
  static_assert(kId3v2HeaderSize == 10, "ID3, version, flags, four size bytes");
  return header + frames;
}

std::string Id3v1Tag(const std::string& artistBytes, const std::string& titleBytes) {
  // Zero-filled, so shorter title and artist values leave zero padding in their fields. The title
  // starts at byte 3 and the artist at byte 33, and album, year and comment stay zero.
  std::string tag(kId3v1Size, '\0');
  tag.replace(0, 3, "TAG");
  tag.replace(3, std::min<std::size_t>(titleBytes.size(), kId3v1FieldSize), titleBytes);
  tag.replace(3 + kId3v1FieldSize, std::min<std::size_t>(artistBytes.size(), kId3v1FieldSize),
              artistBytes);
  tag[126] = 1;  // track 1 (byte 125 stays zero: ID3v1.1)
  tag[127] = kGenreRock;
  return tag;
}

// Binary, so the bytes come back unchanged. A file that cannot be opened yields an empty string.
std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  // Truncates, so the file holds exactly `bytes` afterwards.
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Uses the player's own track-name code, so the test sees the row text the screen would draw. The
// code renders into a 256-unit wide buffer, and the result is converted back to UTF-8 for
// comparison.
std::string ShownRow(const fw::WideString* line) {
  fw::WideText text(256);
  player::Program().screen.Names().ShownName(0, line, text);
  return fw::Utf16ToUtf8(text.get()->text);
}

}  // namespace tags_test
