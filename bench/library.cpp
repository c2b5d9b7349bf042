// The library at scale. A generator makes a tree of tagged music files (MP3, FLAC, Ogg Vorbis and
// M4A in turn: four tiny encoded templates, copied and tagged with TagLib, so 20,000 files take
// seconds), then the benchmark measures:
//   - a cold scan of the tree into a new library, and a rescan with nothing changed;
//   - beside it, when mpd and mpc are installed, MPD's update of the same tree (cold, and again
//     with nothing changed), in wall-clock and processor seconds;
//   - at 100,000 tracks (rows put straight into a library): the keypad search per keystroke
//     (99th percentile), the library screen's first page (artists), and the memory the loop's
//     connection adds while reading pages and searching.
// Ratios are printed beside the peer's figures. Usage: bench_library [FILES] [ROWS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/entry.h"
#include "player/library/keypad_words.h"
#include "player/library/library_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using player::library::LibraryStore;

constexpr int kDefaultFiles = 20000;
constexpr int kDefaultRows = 100000;
constexpr int kArtists = 400;
constexpr int kAlbumsPerArtist = 5;
constexpr int kPercentile = 99;
constexpr int kSearchRounds = 10;
const char* const kEndings[] = {"mp3", "flac", "ogg", "m4a"};
const char* const kWords[] = {"love",   "night", "blue",  "river", "dance", "gold",  "heart",
                              "storm",  "light", "dream", "fire",  "road",  "stone", "rain",
                              "summer", "ghost", "city",  "wild",  "moon",  "silver"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Title(int n) {
  return std::string(kWords[n % kWordCount]) + " " + kWords[(n / kWordCount) % kWordCount] + " " +
         std::to_string(n);
}

// Four templates of a tenth of a second, by the real encoders.
bool MakeTemplates(const fs::path& folder) {
  fs::create_directories(folder);
  std::string wav = (folder / "t.wav").string();
  return Run("sox -n -r 22050 -c 1 '" + wav + "' synth 0.1 sine 440") &&
         Run("lame --quiet -b 32 '" + wav + "' '" + (folder / "t.mp3").string() + "'") &&
         Run("ffmpeg -loglevel error -y -i '" + wav + "' '" + (folder / "t.flac").string() + "'") &&
         Run("ffmpeg -loglevel error -y -i '" + wav + "' -c:a libvorbis '" +
             (folder / "t.ogg").string() + "'") &&
         Run("ffmpeg -loglevel error -y -i '" + wav + "' -c:a aac '" + (folder / "t.m4a").string() +
             "'");
}

bool MakeTree(const fs::path& templates, const fs::path& music, int files) {
  std::string bytes[4];
  for (int kind = 0; kind < 4; ++kind) {
    bytes[kind] = ReadWhole(templates / (std::string("t.") + kEndings[kind]));
    if (bytes[kind].empty()) return false;
  }
  char name[160];
  for (int n = 0; n < files; ++n) {
    int artist = n % kArtists;
    int album = (n / kArtists) % kAlbumsPerArtist;
    int kind = n % 4;
    std::snprintf(name, sizeof name, "Artist %03d/Album %d/%05d %s.%s", artist, album, n,
                  kWords[n % kWordCount], kEndings[kind]);
    fs::path file = music / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes[kind];
    TagLib::FileRef ref(file.c_str(), false);
    if (ref.isNull() || ref.tag() == nullptr) continue;
    ref.tag()->setTitle(TagLib::String(Title(n), TagLib::String::UTF8));
    ref.tag()->setArtist(
        TagLib::String("Artist " + std::to_string(artist) + " " + kWords[artist % kWordCount],
                       TagLib::String::UTF8));
    ref.tag()->setAlbum(
        TagLib::String(std::string(kWords[album]) + " album", TagLib::String::UTF8));
    ref.tag()->setYear(static_cast<unsigned>(1960 + n % 60));
    ref.tag()->setTrack(static_cast<unsigned>(n % 20 + 1));
    ref.save();
  }
  return true;
}

// Processor time (user and system) this process has used so far, all its threads.
double OwnCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time another process has used so far (from /proc), or a negative number.
double ProcessCpuSeconds(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The fields after the command's name (which may hold spaces) and its closing parenthesis.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  constexpr int kUserTimeField = 14, kFirstFieldAfterName = 3;
  for (int at = kFirstFieldAfterName; at < kUserTimeField; ++at) fields >> field;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Wall and processor seconds of one run; wall < 0 when it failed.
struct Timing {
  double wall = -1;
  double cpu = 0;
};

Timing ScanTiming(const fs::path& root, player::LibraryScanSummary* summary) {
  fw::host::Reset();
  fw::host::MapDrive(1, (root / "1").string());
  auto started = Clock::now();
  double cpuBefore = OwnCpuSeconds();
  bool done = player::ScanLibraryNow((root / "library.db").string(), summary);
  Timing timing{Seconds(started), OwnCpuSeconds() - cpuBefore};
  fw::host::Reset();
  if (!done) timing.wall = -1;
  return timing;
}

// MPD's cold update of the same tree, and its rescan with nothing changed; wall < 0 when mpd or
// mpc is missing. MPD begins the cold update by itself when it starts without a database, so the
// cold figure runs from its start until a requested update ends, less the rescan that this
// request itself costs (measured by a second request).
struct MpdTimings {
  Timing cold, rescan;
};

MpdTimings MpdUpdateTimings(const fs::path& root) {
  if (!Run("command -v mpd >/dev/null && command -v mpc >/dev/null")) return {};
  fs::path folder = root / "mpd";
  fs::create_directories(folder);
  int port = 20000 + static_cast<int>(::getpid() % 20000);
  std::ofstream(folder / "mpd.conf") << "music_directory \"" << (root / "1").string() << "\"\n"
                                     << "db_file \"" << (folder / "db").string() << "\"\n"
                                     << "state_file \"" << (folder / "state").string() << "\"\n"
                                     << "pid_file \"" << (folder / "pid").string() << "\"\n"
                                     << "log_file \"" << (folder / "log").string() << "\"\n"
                                     << "bind_to_address \"127.0.0.1\"\nport \"" << port << "\"\n"
                                     << "audio_output {\n type \"null\"\n name \"null\"\n}\n";
  auto started = Clock::now();
  if (!Run("mpd '" + (folder / "mpd.conf").string() + "' 2>/dev/null")) return {};
  std::string mpc = "mpc -q -p " + std::to_string(port) + " ";
  for (int i = 0; i < 100 && !Run(mpc + "status >/dev/null 2>&1"); ++i) ::usleep(50000);
  long pid = std::atol(ReadWhole(folder / "pid").c_str());
  bool updated = Run(mpc + "--wait update >/dev/null 2>&1");
  double coldWall = Seconds(started);
  double coldCpu = ProcessCpuSeconds(pid);
  auto rescanStarted = Clock::now();
  updated = updated && Run(mpc + "--wait update >/dev/null 2>&1");
  MpdTimings timings;
  timings.rescan = Timing{Seconds(rescanStarted), ProcessCpuSeconds(pid) - coldCpu};
  timings.cold = Timing{coldWall - timings.rescan.wall, coldCpu - timings.rescan.cpu};
  Run("mpd --kill '" + (folder / "mpd.conf").string() + "' 2>/dev/null");
  if (!updated || coldCpu < 0) timings.cold.wall = timings.rescan.wall = -1;
  return timings;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A library of `rows` tracks put straight into the store (no files).
void FillRows(const fs::path& file, int rows) {
  std::string notice;
  std::unique_ptr<LibraryStore> store = LibraryStore::Open(file.string(), &notice);
  store->BeginScan();
  for (int n = 0; n < rows; ++n) {
    player::library::FileRecord record;
    record.path = "1:\\Bench\\" + std::to_string(n) + ".mp3";
    record.title = Title(n);
    record.artist = "Artist " + std::to_string(n % 2000) + " " + kWords[(n / 7) % kWordCount];
    record.album = std::string(kWords[(n / 13) % kWordCount]) + " " + std::to_string(n % 5000);
    record.year = 1960 + n % 60;
    record.track = n % 20 + 1;
    record.lengthMillis = 180000;
    store->PutFile(record, 0, nullptr);
    if (n % 5000 == 4999) store->CommitBatch();
  }
  LibraryStore::ScanCounts counts;
  counts.added = rows;
  store->EndScan(&counts, "1");
}

}  // namespace

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : kDefaultFiles;
  int rows = argc > 2 ? std::atoi(argv[2]) : kDefaultRows;
  fs::path root =
      fs::temp_directory_path() / ("cadenzo-bench-library-" + std::to_string(::getpid()));
  fs::create_directories(root / "1");

  auto started = Clock::now();
  if (!MakeTemplates(root / "templates") || !MakeTree(root / "templates", root / "1", files)) {
    std::fprintf(stderr, "bench_library: the tree could not be made (sox, lame, ffmpeg?)\n");
    return 1;
  }
  std::printf("generated %d tagged files in %.1f s\n", files, Seconds(started));

  player::LibraryScanSummary summary;
  Timing cold = ScanTiming(root, &summary);
  std::printf("cold scan: %lld tracks in %.2f s (%.2f s of processor time)\n",
              static_cast<long long>(summary.tracks), cold.wall, cold.cpu);
  Timing again = ScanTiming(root, &summary);
  std::printf("rescan, nothing changed: %.3f s (%lld added, %lld updated)\n", again.wall,
              static_cast<long long>(summary.added), static_cast<long long>(summary.updated));
  MpdTimings mpd = MpdUpdateTimings(root);
  if (mpd.cold.wall > 0) {
    // On a busy machine the wall clock mostly measures the others; the processor time does not.
    std::printf(
        "mpd's cold update of the same tree: %.2f s (%.2f s of processor time); cold scan / mpd "
        "= %.2f (wall), %.2f (processor)\n",
        mpd.cold.wall, mpd.cold.cpu, cold.wall / mpd.cold.wall,
        mpd.cold.cpu > 0 ? cold.cpu / mpd.cold.cpu : 0.0);
    std::printf("mpd's rescan, nothing changed: %.3f s; rescan / mpd = %.2f\n", mpd.rescan.wall,
                mpd.rescan.wall > 0 ? again.wall / mpd.rescan.wall : 0.0);
  } else {
    std::printf("mpd and mpc not installed: no peer figure\n");
  }

  fs::path big = root / "big.db";
  FillRows(big, rows);
  long before = ResidentKilobytes();
  std::string notice;
  std::unique_ptr<LibraryStore> store = LibraryStore::Open(big.string(), &notice);
  auto firstPage = Clock::now();
  store->GroupCount(player::library::GroupKind::Artists, {});
  store->Groups(player::library::GroupKind::Artists, {}, 0, 20);
  double pageMillis = Seconds(firstPage) * 1000;
  std::vector<double> keystrokes;
  // Every word typed a few times over, so that the 99th percentile is not just the one keystroke
  // the scheduler happened to interrupt.
  for (int round = 0; round < kSearchRounds; ++round) {
    for (int word = 0; word < kWordCount; ++word) {
      std::string digits = player::library::KeypadWords(kWords[word]);
      for (std::size_t typed = 1; typed <= digits.size(); ++typed) {
        auto one = Clock::now();
        store->SearchKeypad(digits.substr(0, typed), 0, 200);
        keystrokes.push_back(Seconds(one) * 1000);
      }
    }
  }
  for (int page = 0; page < 50; ++page) {
    store->Tracks({}, player::library::TrackOrder::AlbumOrder, page * 1000, 20);
  }
  long after = ResidentKilobytes();
  std::sort(keystrokes.begin(), keystrokes.end());
  double p99 = keystrokes[keystrokes.size() * kPercentile / 100];
  double median = keystrokes[keystrokes.size() / 2];
  std::printf(
      "at %d tracks: search p99 %.2f ms per keystroke (median %.2f ms, %zu keystrokes), first "
      "page of artists %.2f ms, memory %.1f MB\n",
      rows, p99, median, keystrokes.size(), pageMillis, (after - before) / 1024.0);
  store.reset();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
