/*
 * Gives media tests a phone with sample tracks in 0:\Media, a way to start playback by phone path,
 * and a record of the player's events. SetUp creates a listener process whose handler appends each
 * MSG_PLAYER message, with its handle, code and tick, to one file-level list that every accessor
 * reads. PlayPath hands that listener's id to PlayFile and then runs the loop until idle, so
 * events raised at once are already recorded when it returns. The list is cleared in both SetUp
 * and TearDown. The file also builds WAV and MIDI bytes and reads durations through MediaInfo.
 */
#include "tests/media/media_fixture.h"

#include <cmath>
#include <filesystem>

#include "platform/host_api.h"
#include "tests/support/media_files.h"

namespace {

// Shared by every MediaPhone accessor; it only grows between SetUp and TearDown.
std::vector<PlayerEvent> recorded;

// The message packs the handle in the high 16 bits of submess and the event code in the low 16, so
// 0x00030002 records handle 3, code 2. Other messages are ignored.
int OnListenerMessage(fw::ProcessRecord*, fw::Message* message) {
  if (message->msg == fw::MSG_PLAYER)
    recorded.push_back({static_cast<int>(message->submess >> 16),
                        static_cast<int>(message->submess & 0xFFFF), fw::CurrentTicks()});
  return 0;
}

// Only the message handler is given; the other three entries are null.
fw::ProcessDescriptor listener{OnListenerMessage, nullptr, nullptr, nullptr};
// Set by SetUp and passed to PlayFile as the address for player messages.
int listenerId = 0;

// Writes the low `bytes` bytes of `value`, most significant first, so value 6 in 4 bytes appends
// 00 00 00 06.
void PutBe(std::string* out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void MediaPhone::SetUp() {
  TestPhone::SetUp();
  recorded.clear();
  listenerId = fw::CreateProcess(&listener);
  // The listed sample files are copied from the source tree's data folder into the phone's drive 0
  // Media folder, where Play finds them by name.
  const std::filesystem::path data = std::filesystem::path(CADENZO_SOURCE_DIR) / "tests/media/data";
  const std::filesystem::path media = std::filesystem::path(Root()) / "0" / "Media";
  std::filesystem::create_directories(media);
  for (const char* name : {"cbr.mp3", "vbr.mp3", "noxing.mp3", "tone.m4a"})
    std::filesystem::copy_file(data / name, media / name);
}

void MediaPhone::TearDown() {
  recorded.clear();
  TestPhone::TearDown();
}

// Media tests name files relative to 0:\Media.
int MediaPhone::Play(const std::string& name) {
  return PlayPath("0:\\Media\\" + name);
}

int MediaPhone::PlayPath(const std::string& phonePath) {
  // The split falls just after the last backslash, so the folder keeps its trailing backslash and
  // the file part is the bare name, e.g. "0:\Media\" and "short.wav".
  const std::size_t split = phonePath.rfind('\\') + 1;
  fw::WideString* folder = fw::WideAlloc(128);
  fw::WideString* file = fw::WideAlloc(128);
  fw::Utf8ToWide(folder, phonePath.substr(0, split).c_str(), 128);
  fw::Utf8ToWide(file, phonePath.substr(split).c_str(), 128);
  const fw::PlayOptions options = fw::TrackPlayOptions();
  const int handle =
      fw::PlayFile(fw::PLAY_DRIVE_FILE, folder, file, 0, listenerId, fw::MSG_PLAYER, &options);
  fw::WideFree(folder);
  fw::WideFree(file);
  // Running until idle lets a file that fails at once deliver its end event before the caller
  // checks.
  RunUntilIdle();
  return handle;
}

std::vector<PlayerEvent> MediaPhone::Events() const {
  return recorded;
}

std::vector<PlayerEvent> MediaPhone::EventsOf(int handle) const {
  std::vector<PlayerEvent> of;
  for (const PlayerEvent& e : recorded)
    if (e.handle == handle) of.push_back(e);
  return of;
}

// Returns the tick of the first matching event, or -1 when none has come.
std::int64_t MediaPhone::TickOf(int handle, int code) const {
  for (const PlayerEvent& e : recorded)
    if (e.handle == handle && e.code == code) return static_cast<std::int64_t>(e.tick);
  return -1;
}

// Reads the duration through a MediaInfo request of the duration kind; the path is converted to a
// wide string of at most 256 characters and freed before returning.
int MediaPhone::DurationMs(const std::string& phonePath) {
  fw::WideString* path = fw::WideAlloc(256);
  fw::Utf8ToWide(path, phonePath.c_str(), 256);
  fw::MediaInfoRecord info;
  info.kind = fw::MEDIA_INFO_DURATION;
  info.path = path;
  fw::MediaInfo(&info);
  fw::WideFree(path);
  return info.duration;
}

void MediaPhone::WriteMedia(const std::string& name, const std::string& bytes) {
  WriteFile("0:\\Media\\" + name, bytes);
}

std::string MediaPhone::MediaHostPath(const std::string& name) {
  return HostPath("0:\\Media\\" + name);
}

std::string MakeWav(int rate, int channels, double seconds) {
  return testfiles::WavFile(rate, channels, seconds, testfiles::WavSound::Tone440);
}

std::string MakeMidi(int division, int notes, int slowNotes) {
  std::string track;
  // Appends a MIDI variable-length number: seven bits per byte, high bit set on all but the last,
  // e.g. 200 becomes 0x81 0x48.
  auto varlen = [&track](std::uint32_t v) {
    std::string bytes(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>((v & 0x7F) | 0x80));
    track += bytes;
  };
  // Each note is a note-on at delta 0 and a note-off after `division` ticks, so it lasts one
  // quarter note.
  auto note = [&](int key) {
    varlen(0);
    track += {'\x90', static_cast<char>(key), '\x60'};
    varlen(static_cast<std::uint32_t>(division));
    track += {'\x80', static_cast<char>(key), '\x00'};
  };
  varlen(0);
  track += {'\xFF', '\x51', '\x03', '\x07', '\xA1', '\x20'};  // 500000 us a quarter: 120 bpm
  varlen(0);
  track += {'\xC0', '\x00'};  // program change: one data byte
  // Keys rise from 60 and wrap every twelve notes.
  for (int i = 0; i < notes; ++i) note(60 + i % 12);
  varlen(0);
  track += {'\xFF', '\x51', '\x03', '\x0F', '\x42', '\x40'};  // 1000000 us: 60 bpm
  for (int i = 0; i < slowNotes; ++i) note(67);
  varlen(0);
  // End-of-track meta event.
  track += {'\xFF', '\x2F', '\x00'};

  // Header chunk: length 6, format 0, one track, then the ticks per quarter note.
  std::string out = "MThd";
  PutBe(&out, 6, 4);
  PutBe(&out, 0, 2);
  PutBe(&out, 1, 2);
  PutBe(&out, static_cast<std::uint32_t>(division), 2);
  out += "MTrk";
  PutBe(&out, static_cast<std::uint32_t>(track.size()), 4);
  return out + track;
}

// Rounds up, so a wait in ticks is never shorter than the milliseconds asked for.
fw::Ticks TicksFor(std::int64_t ms) {
  return std::chrono::ceil<fw::Ticks>(std::chrono::milliseconds(ms));
}
