// What real-time playback costs, beside a peer measured the same way in the same run: CPU of one
// core while an MP3 plays through the audio device, the sound server's CPU over the same window,
// and the peak memory (RSS) of the playing process. Not a test: run it by hand with a paced
// audio driver (see bench/README-media.md).
//
//   bench_playback_cpu [--file F.mp3] [--seconds 60] [--from 5] [--to 55] [--no-peer]
//
// Ours: the platform on the real clock with the device sink, a tiny program that plays the file
// (again and again if it is short), CPU = utime + stime between --from and --to. The peer:
// `mpg123 -q -o pulse F` sampled from /proc over the same window.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/media/decoder.h"

namespace {

// Settings read by main; `from` and `to` are seconds after the start and bound the window whose
// CPU is reported, `seconds` is when our run quits, and main pulls `to` down to `seconds` when it
// is larger.
struct Options {
  std::string file;
  double seconds = 60;
  double from = 5;
  double to = 55;
  bool peer = true;
} options;

struct Sample {
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

// Seconds on the steady clock, so only differences mean anything; MeasurePeer paces its sleeps
// with them.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Builds a 600-second stereo 44.1 kHz tone and noise MP3 at 128 kbit/s in the temp folder by
// piping sox into lame, and reuses it on later runs. It is written under a .tmp.mp3 name and
// renamed only after the pipeline succeeds, so a failed run never leaves a file under the final
// name. An empty result means the tools failed, and main reports that.
std::string MakeTenMinuteMp3() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "cadenzo-bench-600s.mp3";
  if (std::filesystem::exists(file)) return file.string();
  const std::string tmp = file.string() + ".tmp.mp3";
  const std::string cmd =
      "sox -n -r 44100 -c 2 -t wav - synth 600 sine 220-880 sine 330 pinknoise gain -12 2>/dev/null"
      " | lame --quiet -b 128 - '" +
      tmp + "'";
  // The shell's status for a pipeline is that of its last command, here lame.
  if (std::system(cmd.c_str()) != 0) return {};
  std::filesystem::rename(tmp, file);
  return file.string();
}

// CPU seconds (user + system) of a process from /proc; -1 when it is gone.
double ProcCpu(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or ')', so fields are split only after
  // the last ')'. Skipping ") " makes the first token field 3, which is why i starts at 3; fields
  // 14 and 15 are utime and stime in clock ticks. For example, with 100 ticks a second, 250 + 50
  // ticks gives 3.0 s. A vanished process leaves the text empty, rfind fails and -1 comes back.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) {
      stime = std::atof(field.c_str());
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory in kB from the VmHWM line; atol skips the blanks after the six-character
// "VmHWM:" and stops at " kB". Gives 0 when the process or the line is gone.
long ProcPeakKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The first pid pidof prints, or 0 when there is none or popen fails; with 0 the server column
// shows -1.
int FindServer() {
  FILE* p = popen("pidof pulseaudio 2>/dev/null", "r");
  if (!p) return 0;
  int pid = 0;
  if (std::fscanf(p, "%d", &pid) != 1) pid = 0;
  pclose(p);
  return pid;
}

// Looks for a libavcodec mapping in this process's own memory map; main calls it after our
// playback, so it tells whether playing the MP3 loaded FFmpeg.
bool FfmpegInProcess() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libavcodec") != std::string::npos) return true;
  return false;
}

// One row of the table: server CPU is -1 when no server pid was found, and peakKb is printed
// divided by 1024 as MB.
struct Result {
  const char* who;
  double cpuPercent;
  double serverPercent;
  long peakKb;
};

// ---- Ours --------------------------------------------------------------------------------------

int listener = 0;
// The drive folder and file name handed to PlayFile; MeasureOurs fills them before the program
// starts, and every replay reuses them.
fw::WideString* folder = nullptr;
fw::WideString* name = nullptr;

// The end-of-track message goes to `listener` as MSG_PLAYER, which is what lets OnMessage start
// the file again.
void PlayTheFile() {
  fw::PlayFile(fw::PLAY_DRIVE_FILE, folder, name, 0, listener, fw::MSG_PLAYER, nullptr);
}

// Only the low 16 bits of submess carry the event; starting again on the end keeps a short file
// playing across the whole window.
int OnMessage(fw::ProcessRecord*, fw::Message* message) {
  if (message->msg == fw::MSG_PLAYER && (message->submess & 0xFFFF) == fw::PLAYER_EVENT_ENDED)
    PlayTheFile();
  return 0;
}

fw::ProcessDescriptor descriptor{OnMessage, nullptr, nullptr, nullptr};

// The listening process is created before PlayFile, so `listener` already holds its id when
// PlayTheFile names it.
int BenchProgram(const char*, const char*) {
  listener = fw::CreateProcess(&descriptor);
  PlayTheFile();
  fw::PlayerSetVolume(1, 6);
  return 0;
}

// The real clock and the device sink make playback run at real speed. The three CallAt calls are
// queued before RunLoop and fire on the loop thread at start + from, start + to and start +
// seconds; the last one ends RunLoop. RUSAGE_SELF counts every thread of this process, decoder and
// audio threads included. For example, 1.5 s of CPU over a 50 s window gives 3 %.
Result MeasureOurs() {
  const std::filesystem::path path(options.file);
  fw::host::UseRealClock();
  // Without a device there is nothing real-time to measure, so the run ends here.
  if (!fw::host::UseDeviceAudio()) {
    std::fprintf(stderr, "no audio device: set SDL_AUDIODRIVER to a paced driver\n");
    std::exit(1);
  }
  // Drive 0 is the file's own folder, so "0:\" plus the bare file name reaches it.
  fw::host::MapDrive(0, path.parent_path().string());
  folder = fw::WideAlloc(256);
  name = fw::WideAlloc(256);
  fw::Utf8ToWide(folder, "0:\\", 256);
  fw::Utf8ToWide(name, path.filename().string().c_str(), 256);
  fw::host::RegisterProgram("bench.elf", "bench", BenchProgram);
  fw::host::StartProgram("bench.elf", nullptr);

  const int server = FindServer();
  double cpuFrom = 0, serverFrom = 0, cpuTo = 0, serverTo = 0;
  auto cpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const std::uint64_t start = fw::CurrentTicks();
  // Converts seconds after `start` into an absolute tick count for CallAt.
  auto at = [start](double s) {
    return start + static_cast<std::uint64_t>(s * fw::TICKS_PER_SECOND);
  };
  fw::internal::CallAt(at(options.from), [&] {
    cpuFrom = cpu();
    // The server is sampled at the same two moments as our own CPU, so both figures cover one
    // window.
    serverFrom = server ? ProcCpu(server) : 0;
  });
  fw::internal::CallAt(at(options.to), [&] {
    cpuTo = cpu();
    serverTo = server ? ProcCpu(server) : 0;
  });
  fw::internal::CallAt(at(options.seconds), [] { fw::host::Quit(); });
  fw::host::RunLoop();
  fw::host::UseNullAudio();

  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // On Linux ru_maxrss is in kilobytes, which matches peakKb.
  const double window = options.to - options.from;
  return {"cadenzo (media layer, SDL2)", 100 * (cpuTo - cpuFrom) / window,
          server ? 100 * (serverTo - serverFrom) / window : -1, u.ru_maxrss};
}

// ---- The peer ----------------------------------------------------------------------------------

Result MeasurePeer(const char* who, std::vector<std::string> args) {
  // The pointers point into `args`, which is held by value and so outlives execvp.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child silences its stdout and stderr; _exit(127) keeps it from running the parent's code
    // when exec fails.
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  const int server = FindServer();
  // Sleeps aim at absolute offsets from this start, so the time spent reading /proc does not shift
  // the second sample; a target already past means no sleep.
  const double start = Now();
  auto sleepUntil = [start](double s) {
    const double wait = start + s - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  };
  sleepUntil(options.from);
  const double cpuFrom = ProcCpu(pid), serverFrom = server ? ProcCpu(server) : 0;
  sleepUntil(options.to);
  const double cpuTo = ProcCpu(pid), serverTo = server ? ProcCpu(server) : 0;
  // Read while the player still runs, since its status file goes away once it is reaped.
  const long peak = ProcPeakKb(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  const double window = options.to - options.from;
  // A -1 from either sample means the player was gone, and the row shows -1 for both CPU columns.
  if (cpuFrom < 0 || cpuTo < 0) return {who, -1, -1, 0};
  return {who, 100 * (cpuTo - cpuFrom) / window,
          server ? 100 * (serverTo - serverFrom) / window : -1, peak};
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A flag given last gets an empty string, which atof reads as 0.
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (arg == "--file")
      options.file = next();
    else if (arg == "--seconds")
      options.seconds = std::atof(next().c_str());
    else if (arg == "--from")
      options.from = std::atof(next().c_str());
    else if (arg == "--to")
      options.to = std::atof(next().c_str());
    else if (arg == "--no-peer")
      options.peer = false;
    else {
      std::fprintf(stderr, "usage: %s [--file F] [--seconds N] [--from S] [--to S] [--no-peer]\n",
                   argv[0]);
      return 2;
    }
  }
  // Keeps the window from running past the moment our run quits.
  if (options.to > options.seconds) options.to = options.seconds;
  if (options.file.empty()) options.file = MakeTenMinuteMp3();
  if (options.file.empty() || !std::filesystem::exists(options.file)) {
    std::fprintf(stderr, "no test file: give --file, or install sox and lame\n");
    return 1;
  }
  // An absolute path gives MeasureOurs a real parent folder to map as drive 0 even for a bare file
  // name, and gives mpg123 the same file.
  options.file = std::filesystem::absolute(options.file).string();

  std::vector<Result> results;
  results.push_back(MeasureOurs());
  const bool ffmpeg = FfmpegInProcess();
  if (options.peer)
    results.push_back(
        MeasurePeer("mpg123 -o pulse", {"mpg123", "-q", "-o", "pulse", options.file}));

  std::printf("real-time playback of %s, CPU between %.0f s and %.0f s\n", options.file.c_str(),
              options.from, options.to);
  std::printf("%-30s %10s %12s %12s\n", "", "CPU %", "server CPU %", "peak RSS MB");
  for (const Result& r : results)
    std::printf("%-30s %10.2f %12.2f %12.1f\n", r.who, r.cpuPercent, r.serverPercent,
                static_cast<double>(r.peakKb) / 1024.0);
  std::printf("FFmpeg loaded while playing MP3: %s\n", ffmpeg ? "yes" : "no");
  return 0;
}
