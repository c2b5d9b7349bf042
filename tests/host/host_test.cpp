/*
 * Tests the desktop host of the player. They cover its script runner, with line-numbered errors
 * and a virtual clock; the JSON state document, checked by the strict parser Json below; and the
 * filling of drive 0 on a first run, including a full disk and refills. They also check how the
 * data root and --drive options map drives and how command-line arguments are parsed and sorted.
 * Finally they drive the control socket from a second thread while the test thread runs the
 * message loop, and run the built programs to compare their --help text. The globals scriptEvents
 * and ipcSeen are filled by hooks and cleared by each test before it reads them.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "host/host_app.h"
#include "platform/internal.h"
#include "tests/support/case_names.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

using casenames::PrintTo;

// A strict JSON checker (RFC 8259 grammar; strings must be valid UTF-8 without raw controls).
struct Json {
  // The text being checked; it must outlive the checker.
  const std::string& s;
  // Cursor into s. Every rule starts at i and leaves i after what it consumed.
  std::size_t i = 0;
  // Skips only the four whitespace characters JSON allows.
  void Space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  // Matches word at i and advances past it only on a match, so Value can try "true", "false" and
  // "null" one after another.
  bool Literal(const char* word) {
    std::size_t n = std::strlen(word);
    if (s.compare(i, n, word) != 0) return false;
    i += n;
    return true;
  }
  bool String() {
    if (s[i] != '"') return false;
    std::size_t start = ++i;
    while (i < s.size() && s[i] != '"') {
      auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x20) return false;
      if (c == '\\') {
        ++i;
        if (i >= s.size()) return false;
        if (s[i] == 'u') {
          for (int k = 1; k <= 4; ++k) {
            if (i + k >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + k]))) {
              return false;
            }
          }
          i += 4;
        } else if (std::string("\"\\/bfnrt").find(s[i]) == std::string::npos) {
          return false;
        }
      }
      ++i;
    }
    // A string that runs to the end of the text without a closing quote is refused.
    if (i >= s.size()) return false;
    // The raw bytes between the quotes, escapes still written out, must be valid UTF-8. The cursor
    // still steps past the closing quote whatever the result.
    bool valid = fw::IsValidUtf8(s.substr(start, i - start));
    ++i;
    return valid;
  }
  // Accepts an optional minus sign followed by digits, and then an optional fraction.
  bool Number() {
    std::size_t start = i;
    if (s[i] == '-') ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // Refuses an empty match and a lone "-", since the last consumed character must be a digit.
    if (i == start || !std::isdigit(static_cast<unsigned char>(s[i - 1]))) return false;
    // A fraction ("gain_db": -6.02) needs digits after its point.
    if (i < s.size() && s[i] == '.') {
      const std::size_t point = ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      return i > point;
    }
    return true;
  }
  // Picks the rule from the first character after whitespace. Objects and arrays recurse through
  // Value and return false at the first bad token. Whitespace after the value is consumed, so
  // ValidJson can require that the whole text was used.
  bool Value() {
    Space();
    if (i >= s.size()) return false;
    bool ok;
    if (s[i] == '{') {
      ++i, Space();
      ok = true;
      if (s[i] == '}') {
        ++i;
      } else {
        for (;;) {
          Space();
          if (!String()) return false;
          Space();
          // The key must be followed by ':' and a valid value. s[i++] consumes the character even
          // when the check fails, which does not matter because false ends the parse.
          if (s[i++] != ':' || !Value()) return false;
          Space();
          if (s[i] == ',') {
            ++i;
            continue;
          }
          // After a member comes either ',' and another member, or the closing brace.
          if (s[i++] != '}') return false;
          break;
        }
      }
    } else if (s[i] == '[') {
      ++i, Space();
      ok = true;
      if (s[i] == ']') {
        ++i;
      } else {
        for (;;) {
          if (!Value()) return false;
          Space();
          if (s[i] == ',') {
            ++i;
            continue;
          }
          if (s[i++] != ']') return false;
          break;
        }
      }
    } else if (s[i] == '"') {
      ok = String();
    } else if (s[i] == 't' || s[i] == 'f' || s[i] == 'n') {
      ok = Literal("true") || Literal("false") || Literal("null");
    } else {
      ok = Number();
    }
    Space();
    return ok;
  }
};
// Valid only when one value covers the whole text; trailing garbage after it fails.
bool ValidJson(const std::string& text) {
  Json j{text};
  return j.Value() && j.i == text.size();
}

// Plain phone fixture for the tests that need no extra setup.
class Host : public TestPhone {};

// ---- Scripts --------------------------------------------------------------------------------

struct BadLine {
  // Expected line number of the error, counted from 1 and including comment and blank lines.
  const char* name;
  const char* script;
  int line;
};

// Runs each bad script on a fresh phone.
class BadScripts : public TestPhone, public ::testing::WithParamInterface<BadLine> {};

// Every bad script must end the run with status 2 and a message that contains "line N:" for the
// case's line.
TEST_P(BadScripts, StopWithStatusTwoNamingTheLine) {
  std::istringstream script(GetParam().script);
  std::ostringstream errors;
  EXPECT_EQ(host::RunScript(script, errors), 2) << GetParam().script;
  EXPECT_NE(errors.str().find("line " + std::to_string(GetParam().line) + ":"), std::string::npos)
      << errors.str();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScripts,
    ::testing::Values(
        BadLine{"UnknownCommand", "jump 5\n", 1},
        BadLine{"UnknownKeyAfterACommentAndABlankLine", "# fine\n\npress banana\n", 3},
        BadLine{"PressWithoutKey", "press\n", 1}, BadLine{"PressWithTwoKeys", "press 5 6\n", 1},
        BadLine{"NegativeWait", "wait -1\n", 1}, BadLine{"WaitWithoutNumber", "wait soon\n", 1},
        BadLine{"WaitWithTwoNumbers", "wait 1 2\n", 1},
        BadLine{"HoldWithoutSeconds", "hold 5\n", 1},
        BadLine{"HoldForNaNSeconds", "hold 5 nan\n", 1},
        BadLine{"WaitBeyondTheClock", "keydown up\nwait 1e9\n", 2},
        BadLine{"UnknownRemoteCommand", "remote reboot\n", 1},
        BadLine{"ShotWithoutFile", "shot\n", 1},
        BadLine{"StateIntoAMissingFolder", "press 5\nstate /nonexistent-folder/x.json\n", 2}),
    CaseName{});

// The drive-0 copy has a space in its path. One remote open quotes it and the other does not, so
// both forms must take the whole path. Volume -3 is relative to the volume before. Both opens add
// the file, so it appears twice in the current playlist and is played as the drive-0 path.
TEST_F(Host, ScriptRemoteLinesPassTheirArgumentsQuotedOrNot) {
  FillDriveZero();
  std::filesystem::create_directories(Root() + "/0/My Music");
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Morning Walk.mp3"),
                             Root() + "/0/My Music/a walk.mp3");
  StartPlayer();
  ASSERT_TRUE(PlayerRunning());
  const int volumeBefore = player::Snapshot().volume;
  std::istringstream script(
      "remote volume -3\n"
      "remote open \"" +
      Root() +
      "/0/My Music/a walk.mp3\"\n"
      "remote seek +1.5\n"
      "remote open " +
      Root() + "/0/My Music/a walk.mp3\n");
  std::ostringstream errors;
  ASSERT_EQ(host::RunScript(script, errors), 0) << errors.str();
  player::PlayerSnapshot after = player::Snapshot();
  EXPECT_EQ(after.volume, volumeBefore - 3);
  EXPECT_EQ(after.status, player::PlayStatus::Playing);
  EXPECT_EQ(after.playedPath, "0:\\My Music\\a walk.mp3");
  const player::PlaylistSnapshot& current = after.playlists[after.currentPlaylist];
  EXPECT_EQ(std::count(current.lines.begin(), current.lines.end(), after.playedPath), 2)
      << "both opens, quoted and not, added the file";
}

TEST_F(Host, ScriptRemoteLinesTheRemoteRefusesNameTheirLine) {
  FillDriveZero();
  StartPlayer();
  std::istringstream script("remote volume +1\nremote volume 99\n");
  std::ostringstream errors;
  EXPECT_EQ(host::RunScript(script, errors), 2);
  EXPECT_NE(errors.str().find("line 2: remote volume 99: error: volume takes"), std::string::npos)
      << errors.str();
}

// Set by RecordingHook: the number of key events seen, and each event as "kind/key@tick".
int scriptKeys = 0;
std::vector<std::string> scriptEvents;
// Records each key event with the virtual clock at that moment.
int RecordingHook(int key, int kind) {
  scriptEvents.push_back(std::to_string(kind) + "/" + std::to_string(key) + "@" +
                         std::to_string(fw::CurrentTicks()));
  ++scriptKeys;
  return 2;
}

// The hook records every key the script sends.
TEST_F(Host, ScriptRunsKeysAndWaitsOnTheVirtualClock) {
  scriptEvents.clear();
  fw::AddKeyHook(&RecordingHook);
  std::string stateFile = Root() + "/state.json";
  std::istringstream script(
      "# a comment line\n"
      "   \n"
      "press #\n"
      "wait 1\n"
      "hold play 1\n"
      "keydown lsoft\n"
      "keyup lsoft\n"
      "wait 0.5\n"
      "state " +
      stateFile + "\n");
  std::ostringstream errors;
  ASSERT_EQ(host::RunScript(script, errors), 0) << errors.str();
  // Traced through the script, one second is 216 ticks. press # sends down and up at 0, and wait 1
  // moves to 216. hold play 1 sends down at 216, a third kind at 346, and up at 432. keydown and
  // keyup lsoft both come at 432, and wait 0.5 ends at 540.
  EXPECT_EQ(scriptEvents,
            (std::vector<std::string>{"403/35@0", "404/35@0", "403/39@216", "405/39@346",
                                      "404/39@432", "403/1@432", "404/1@432"}));
  EXPECT_EQ(fw::CurrentTicks(), 540u);
  std::ifstream in(stateFile);
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(ValidJson(json)) << json;
}

// The player is still running when the script ends, and TopGuiId must be 0 after RunHost returns.
TEST_F(Host, ARunThatEndsWithTheScriptLeavesNoProgramScreenBehind) {
  // The player still runs when the script ends; its screen must be released, not leaked.
  std::string scriptFile = Root() + "/end.script";
  std::ofstream(scriptFile) << "press 5\nwait 1\n";
  host::Options options;
  options.root = Root() + "/data";
  options.script = scriptFile;
  ASSERT_EQ(host::RunHost(options, false), 0);
  EXPECT_EQ(fw::TopGuiId(), 0);
}

// Both a file and a path below a file are refused as the root with status 2, and no screen is left
// open in either case.
TEST_F(Host, ADataRootThatIsNoFolderIsBadUsage) {
  std::string file = Root() + "/not-a-folder";
  std::ofstream(file) << "x";
  std::string scriptFile = Root() + "/wait.script";
  std::ofstream(scriptFile) << "wait 1\n";
  for (const std::string& root : {file, file + "/below"}) {
    host::Options options;
    options.root = root;
    options.script = scriptFile;
    EXPECT_EQ(host::RunHost(options, false), 2) << root;
    EXPECT_EQ(fw::TopGuiId(), 0) << root;
  }
}

// "home" maps to code 0, which is a real code distinct from -1 for an unknown name. Multi-digit
// numbers and names not in the table, such as "Enter", give -1.
TEST_F(Host, KeyNamesOfScripts) {
  EXPECT_EQ(host::ScriptKeyCode("5"), fw::KEY_0 + 5);
  EXPECT_EQ(host::ScriptKeyCode("volup"), fw::VOL_UP_BUTTON);
  EXPECT_EQ(host::ScriptKeyCode("*"), fw::KEY_STAR);
  EXPECT_EQ(host::ScriptKeyCode("play"), 39);
  EXPECT_EQ(host::ScriptKeyCode("home"), 0);
  EXPECT_EQ(host::ScriptKeyCode("55"), -1);
  EXPECT_EQ(host::ScriptKeyCode("Enter"), -1);
}

// ---- The state document ---------------------------------------------------------------------

TEST_F(Host, StateDocumentIsValidJsonWhateverTheTexts) {
  // Texts with quotes, backslashes, control characters and Windows-1251 bytes must be escaped.
  std::string name = "a \"quoted\" \\ name\n\t\x01 \xCF\xF0\xE8";
  // A NowPlaying message carries the awkward name, and RunUntilIdle delivers it before the
  // document is built.
  fw::IpcRecord record{"Grantee", "Cadenzo", fw::IpcTrackName{name}};
  fw::SendIpc(fw::IpcSubmessage::NowPlaying, &record);
  RunUntilIdle();
  std::string json = host::StateDocument();
  EXPECT_TRUE(ValidJson(json)) << json;
  EXPECT_NE(json.find("\"now_playing\": \"a \\\"quoted\\\" \\\\ name\\n\\t\\u0001 При\""),
            std::string::npos)
      << json;
  // These keys are present even though no player runs in this test.
  for (const char* field : {"\"status\"", "\"elapsed\"", "\"playlists\"", "\"next_played\"",
                            "\"top\"", "\"process_name\"", "\"popups\"", "\"keylock\""}) {
    EXPECT_NE(json.find(field), std::string::npos) << field;
  }
}

// With the player started on a filled drive 0, the document names its process and its top screen.
TEST_F(Host, StateDocumentOfARunningPlayer) {
  FillDriveZero();
  StartPlayer();
  ASSERT_TRUE(PlayerRunning());
  std::string json = host::StateDocument();
  EXPECT_TRUE(ValidJson(json)) << json;
  EXPECT_NE(json.find("\"process_name\": \"Cadenzo\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"top\": \"player\""), std::string::npos) << json;
  // The same document answers the remote "status".
  fw::host::SetStatusProvider([] { return host::StateDocument(); });
  EXPECT_EQ(fw::internal::ControlCommand("status"), json);
}

// ---- First run and the data root ------------------------------------------------------------

TEST_F(Host, FirstRunFillsDriveZeroWithoutOverwriting) {
  // A fake asset tree in which each file's content names its own path, so every copy shows which
  // asset it came from.
  std::string assets = Root() + "/assets";
  for (const char* f : {"skin/background.png", "skin/skin.cfg", "lang/RU.txt", "lang/EN.txt",
                        "czkeys.cfg", "sounds/Playlist.m3u", "sounds/a.mp3"}) {
    std::filesystem::create_directories(std::filesystem::path(assets + "/" + f).parent_path());
    std::ofstream(assets + "/" + f) << "asset " << f;
  }
  // The user's own key map and playlist exist before the fill and must survive it.
  WriteFile("0:\\ZBin\\Cadenzo\\czkeys.cfg", "mine");
  WriteFile("0:\\Sounds\\Playlist.m3u", "my playlist");
  // Skin files go to ZBin\Cadenzo\img, packs and czkeys.cfg go to ZBin\Cadenzo, and sounds go to
  // Sounds. The editor, the Playlists folder and ZBin\etc also exist afterwards, although none of
  // them is in this asset tree.
  host::FillDriveZero(Root() + "/0", assets);

  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\czkeys.cfg"), "mine");
  EXPECT_EQ(ReadFile("0:\\Sounds\\Playlist.m3u"), "my playlist");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\img\\skin.cfg"), "asset skin/skin.cfg");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\img\\background.png"), "asset skin/background.png");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\RU.txt"), "asset lang/RU.txt");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\EN.txt"), "asset lang/EN.txt");
  EXPECT_EQ(ReadFile("0:\\Sounds\\a.mp3"), "asset sounds/a.mp3");
  EXPECT_GT(fw::FileStat("0:\\ZBin\\Cadenzo\\Cadenzo cfg editor.elf"), 0);
  EXPECT_EQ(fw::IsDirectory("0:\\ZBin\\Cadenzo\\Playlists"), 1);
  EXPECT_EQ(fw::IsDirectory("0:\\ZBin\\etc"), 1);

  // A second fill changes nothing the user changed.
  WriteFile("0:\\ZBin\\Cadenzo\\RU.txt", "edited");
  host::FillDriveZero(Root() + "/0", assets);
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\RU.txt"), "edited");
}

// Every file the fill made on a drive: its path below the drive and its size.
std::map<std::string, std::uintmax_t> FilledFiles(const std::string& drive) {
  // Paths relative to drive, with '/' separators, mapped to their sizes. Directories and files
  // named .filler are left out.
  std::map<std::string, std::uintmax_t> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(drive)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name == ".filler") continue;
    files[std::filesystem::relative(e.path(), drive).string()] = e.file_size();
  }
  return files;
}

// The real asset folder is used here, so the sizes compared below are those of the shipped files.
TEST_F(Host, AFillOnAFullDiskLeavesNoCutFileSaysSoAndTheNextStartCompletesIt) {
  const std::string assets = host::AssetsFolder();
  ASSERT_FALSE(assets.empty());
  const std::string drive = Root() + "/small";
  // Room for the skin's first images, not for the demo tracks.
  ScratchDisk disk(drive, 96 * 1024);
  const std::map<std::string, std::string> assetOf = {
      {"ZBin/Cadenzo/img/background.png", "skin/background.png"},
      {"ZBin/Cadenzo/img/skin.cfg", "skin/skin.cfg"},
      {"ZBin/Cadenzo/RU.txt", "lang/RU.txt"},
      {"ZBin/Cadenzo/czkeys.cfg", "czkeys.cfg"},
      {"Sounds/Playlist.m3u", "sounds/Playlist.m3u"},
      {"Sounds/Morning Walk.mp3", "sounds/Morning Walk.mp3"}};

  ::testing::internal::CaptureStderr();
  // The fill must report failure and print both the failure and the promise to retry.
  EXPECT_FALSE(host::FillDriveZero(drive, assets));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cadenzo: cannot install the default file"), std::string::npos) << said;
  EXPECT_NE(said.find("the next start tries again"), std::string::npos) << said;
  // Whatever is there is whole.
  for (const auto& [file, size] : FilledFiles(drive)) {
    auto asset = assetOf.find(file);
    if (asset != assetOf.end()) {
      EXPECT_EQ(size, std::filesystem::file_size(assets + "/" + asset->second)) << file;
    }
    EXPECT_GT(size, 0u) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(drive + "/Sounds/Morning Walk.mp3"));

  // Room again: the next start puts back all that is missing.
  disk.Grow(64 * 1024 * 1024);
  ::testing::internal::CaptureStderr();
  // After the disk grows to 64 MiB, the second fill succeeds silently and every asset file is
  // there at full size.
  EXPECT_TRUE(host::FillDriveZero(drive, assets));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  for (const auto& [file, asset] : assetOf) {
    ASSERT_TRUE(std::filesystem::exists(drive + "/" + file)) << file;
    EXPECT_EQ(std::filesystem::file_size(drive + "/" + file),
              std::filesystem::file_size(assets + "/" + asset))
        << file;
  }
}

// Each asset's content is "the asset " and its path, so a cut copy is a prefix of it.
TEST_F(Host, ARefillReplacesCutCopiesAndKeepsWhatTheUserChanged) {
  std::string assets = Root() + "/assets";
  for (const char* f : {"skin/background.png", "skin/skin.cfg", "lang/RU.txt", "lang/EN.txt",
                        "czkeys.cfg", "sounds/Playlist.m3u"}) {
    std::filesystem::create_directories(std::filesystem::path(assets + "/" + f).parent_path());
    std::ofstream(assets + "/" + f) << "the asset " << f;
  }
  WriteFile("0:\\ZBin\\Cadenzo\\img\\background.png", "");        // left empty by a full disk
  WriteFile("0:\\ZBin\\Cadenzo\\img\\skin.cfg", "the asset sk");  // cut short
  WriteFile("0:\\ZBin\\Cadenzo\\RU.txt", "my own pack");          // the user's, shorter
  WriteFile("0:\\ZBin\\Cadenzo\\czkeys.cfg", "my much longer key map than the asset");
  // The empty file and the copy that matches the start of its asset are replaced. The shorter pack
  // whose text differs from the asset and the longer key map are kept as the user wrote them.
  EXPECT_TRUE(host::FillDriveZero(Root() + "/0", assets));
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\img\\background.png"), "the asset skin/background.png");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\img\\skin.cfg"), "the asset skin/skin.cfg");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\RU.txt"), "my own pack");
  EXPECT_EQ(ReadFile("0:\\ZBin\\Cadenzo\\czkeys.cfg"), "my much longer key map than the asset");
  EXPECT_EQ(ReadFile("0:\\Sounds\\Playlist.m3u"), "the asset sounds/Playlist.m3u");
}

TEST_F(Host, AFinishedFirstFillLeavesWhatTheUserRemovedOrEmptiedAsTheyLeftIt) {
  // A full host run makes the first fill and records it as finished.
  const std::string data = Root() + "/data";
  const std::string state = Root() + "/state.json";
  const std::string scriptFile = Root() + "/state.script";
  std::ofstream(scriptFile) << "wait 1\nstate " << state << "\n";
  host::Options options;
  options.root = data;
  options.script = scriptFile;
  ASSERT_EQ(host::RunHost(options, false), 0);
  const std::string demoTrack = data + "/0/Sounds/Morning Walk.mp3";
  const std::string keyMap = data + "/0/ZBin/Cadenzo/czkeys.cfg";
  ASSERT_TRUE(std::filesystem::exists(demoTrack));
  ASSERT_GT(std::filesystem::file_size(keyMap), 0u);

  // Unlike the refill test above, an emptied or removed file after a finished first fill stays as
  // it is.
  std::filesystem::remove(demoTrack);
  std::ofstream(keyMap, std::ios::trunc);  // emptied by the user
  ASSERT_EQ(host::RunHost(options, false), 0);
  EXPECT_FALSE(std::filesystem::exists(demoTrack));
  EXPECT_EQ(std::filesystem::file_size(keyMap), 0u);

  // A key map the user deleted stays deleted, and the player says it cannot read one.
  std::filesystem::remove(keyMap);
  // With the key map deleted, the run still succeeds, and the state document carries the player's
  // error message. It may be in the pack's language or in the built-in text.
  ASSERT_EQ(host::RunHost(options, false), 0);
  EXPECT_FALSE(std::filesystem::exists(keyMap));
  std::ifstream in(state);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // In the language of the locale's pack, or the built-in text.
  EXPECT_TRUE(json.find("Can't read the key map") != std::string::npos ||
              json.find("Czkeys error!") != std::string::npos)
      << json;
}

// Only drive 2 exists below the root before the call. Drive 0 is created and filled, drive 1 comes
// from the option, and drive 4 is neither mapped nor created.
TEST_F(Host, DataRootMapsExistingDrivesAndDriveOptionsWin) {
  std::string root = Root() + "/data";
  std::filesystem::create_directories(root + "/2");
  std::string music = Root() + "/music";
  std::filesystem::create_directories(music);
  fw::host::UnmapDrives();
  host::Options options;
  options.drives.emplace_back(1, music);
  host::MapDataRoot(options, root);
  EXPECT_EQ(fw::host::DriveFolder(0), root + "/0");
  EXPECT_EQ(fw::host::DriveFolder(1), music);
  EXPECT_EQ(fw::host::DriveFolder(2), root + "/2");
  EXPECT_EQ(fw::host::DriveFolder(4), "");  // never created: the configuration lands on 0
  EXPECT_FALSE(std::filesystem::exists(root + "/4"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/0/ZBin/Cadenzo"));  // first run
  // A host path inside a mapped drive becomes that drive's phone path. A path already in phone
  // form is kept as it is.
  EXPECT_EQ(host::ProgramArgument(music + "/list.m3u"), "1:\\list.m3u");
  EXPECT_EQ(host::ProgramArgument("0:\\Sounds\\Playlist.m3u"), "0:\\Sounds\\Playlist.m3u");
  // Anywhere else: the file system's own drive.
  EXPECT_EQ(host::ProgramArgument("/somewhere/else.m3u"), "9:\\somewhere\\else.m3u");
}

TEST_F(Host, TheCommandLineSortsOnePlaylistFromFilesToPlay) {
  // Maps the file-system drive to "/", so any absolute path has a phone form starting with "9:".
  fw::host::MapDrive(fw::host::FILE_SYSTEM_DRIVE, "/");
  const std::string folder = Root() + "/args";
  std::filesystem::create_directories(folder + "/album");
  std::ofstream(folder + "/list.M3U") << "#EXTM3U\r\n";
  std::ofstream(folder + "/song.mp3") << "x";
  // A binary file with a playlist extension, used to trigger the "not text" refusal.
  std::ofstream(folder + "/bad.m3u8", std::ios::binary) << std::string("\xFF\xFE#\0E\0", 6);
  // A named pipe: opening it to read would block until a writer appears.
  ASSERT_EQ(::mkfifo((folder + "/pipe.m3u").c_str(), 0600), 0);
  // Builds the expected phone path: "/r/args/list.M3U" becomes "9:\r\args\list.M3U".
  auto phone = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "9:" + path;
  };
  host::OpenedFiles opened;
  std::string error;
  // One playlist argument becomes the playlist, matched even with an upper-case extension, and
  // nothing goes to the open list. opened is reused, but each expectation shows only the result of
  // its own call.
  ASSERT_TRUE(host::SortArguments({folder + "/list.M3U"}, &opened, &error)) << error;
  EXPECT_EQ(opened.playlist, phone(folder + "/list.M3U"));
  EXPECT_TRUE(opened.toOpen.empty());
  // A pipe is not read at the start (it would wait for a writer): the player is handed it.
  ASSERT_TRUE(host::SortArguments({folder + "/pipe.m3u"}, &opened, &error)) << error;
  EXPECT_EQ(opened.playlist, phone(folder + "/pipe.m3u"));
  // The bad playlist is not an error of the call: it is left out and reported in refused.
  ASSERT_TRUE(host::SortArguments({folder + "/bad.m3u8"}, &opened, &error)) << error;
  EXPECT_EQ(opened.playlist, "");
  EXPECT_NE(opened.refused.find("bad.m3u8 is not a playlist: it is not text"), std::string::npos);
  ASSERT_TRUE(host::SortArguments(
      {folder + "/song.mp3", "file://" + folder + "/album", folder + "/list.M3U"}, &opened, &error))
      << error;
  EXPECT_EQ(opened.playlist, "");
  EXPECT_EQ(opened.toOpen, (std::vector<std::string>{folder + "/song.mp3", folder + "/album",
                                                     folder + "/list.M3U"}));
  // A missing file and an http URL make the whole call fail.
  EXPECT_FALSE(host::SortArguments({folder + "/missing.mp3"}, &opened, &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_FALSE(host::SortArguments({"http://example.invalid/a.mp3"}, &opened, &error));
}

// The skin file sits in a folder that belongs to no drive, and the editor must still open it and
// be the top screen.
TEST_F(Host, TheEditorAloneOpensASkinFileOutsideEveryDrive) {
  const std::string mine = Root() + "/my skins";
  std::filesystem::create_directories(mine);
  std::filesystem::copy_file(host::AssetsFolder() + "/skin/skin.cfg", mine + "/skin.cfg");
  const std::string state = Root() + "/editor.json";
  const std::string scriptFile = Root() + "/editor.script";
  std::ofstream(scriptFile) << "state " << state << "\n";
  host::Options options;
  options.root = Root() + "/data";
  options.script = scriptFile;
  options.argument = mine + "/skin.cfg";
  ASSERT_EQ(host::RunHost(options, true), 0);
  std::ifstream in(state);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"top\": \"editor\""), std::string::npos) << json;
}

struct OptionCase {
  const char* name;
  // The arguments given to ParseOptions, without the program name.
  std::vector<std::string> args;
  bool ok;
};

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

// The error text must be empty exactly when parsing succeeds.
TEST_P(CommandLine, Parses) {
  host::Options options;
  std::string error;
  EXPECT_EQ(host::ParseOptions(GetParam().args, &options, &error), GetParam().ok) << error;
  EXPECT_EQ(error.empty(), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        OptionCase{"DesktopOptionsAndAPlaylist",
                   {"--root", "/r", "--drive", "1=/m", "--screen", "176x220", "--scale", "2",
                    "--headless", "0:\\a.m3u"},
                   true},
        OptionCase{"ScriptOptions",
                   {"--script", "s.txt", "--exit-after-first-frame", "--quit-after", "2.5"},
                   true},
        OptionCase{"DriveNumberOutOfRange", {"--drive", "5=/x"}, false},
        OptionCase{"DriveWithoutFolder", {"--drive", "1"}, false},
        OptionCase{"ScreenThatIsNoSize", {"--screen", "big"}, false},
        OptionCase{"ScaleZero", {"--scale", "0"}, false},
        OptionCase{"RootWithoutFolder", {"--root"}, false},
        OptionCase{"NegativeQuitAfter", {"--quit-after", "-1"}, false},
        OptionCase{"UnknownOption", {"--frobnicate"}, false},
        OptionCase{
            "SeveralFilesAsTheDesktopHandsThem", {"a.mp3", "file:///m/b%20c.m3u", "0:\\d"}, true}),
    CaseName{});

// Each side must lie between 32 and 2048. 1x1, 96x31, 2049x176 and 0x0 are each refused with the
// limits named, while 32x2048 is accepted at both ends.
TEST(CommandLineValues, AScreenOutOfRangeIsRefusedWithItsLimits) {
  for (const char* size : {"1x1", "96x31", "2049x176", "0x0"}) {
    host::Options options;
    std::string error;
    EXPECT_FALSE(host::ParseOptions({"--screen", size}, &options, &error)) << size;
    EXPECT_NE(error.find("from 32 to 2048"), std::string::npos) << size << ": " << error;
  }
  host::Options options;
  std::string error;
  ASSERT_TRUE(host::ParseOptions({"--screen", "32x2048"}, &options, &error)) << error;
  EXPECT_EQ(options.width, 32);
  EXPECT_EQ(options.height, 2048);
}

// The last bare word "p" becomes the argument, and --drive adds a pair of number and folder.
TEST(CommandLineValues, AreKept) {
  host::Options o;
  std::string error;
  ASSERT_TRUE(host::ParseOptions({"--screen", "176x220", "--script", "s", "--drive", "3=/x", "p"},
                                 &o, &error));
  EXPECT_EQ(o.width, 176);
  EXPECT_EQ(o.height, 220);
  EXPECT_TRUE(o.headless);  // a script implies headless
  EXPECT_EQ(o.drives, (std::vector<std::pair<int, std::string>>{{3, "/x"}}));
  EXPECT_EQ(o.argument, "p");
}

// ---- The control socket ---------------------------------------------------------------------

class ControlSocket : public TestPhone {
 protected:
  // XDG_RUNTIME_DIR is pointed at a private folder below the test root, so the socket lives there.
  // An unset or empty old value is saved as "" and is restored as unset in TearDown.
  void SetUp() override {
    TestPhone::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old != nullptr ? old : "";
    runtime_ = Root() + "/run";
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    dataRoot_ = Root() + "/data";
    std::filesystem::create_directories(dataRoot_);
  }
  void TearDown() override {
    // The socket stops first, so no server runs while the environment is being restored.
    fw::host::StopControlSocket();
    if (saved_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    TestPhone::TearDown();
  }
  // Sends a command from another thread while this one runs the loop, as a second program would.
  std::pair<bool, std::string> Send(const std::string& command) {
    // The client thread blocks in SendRemoteCommand while this thread runs the message loop, which
    // serves the socket. ok and reply are read only after join, and one more RunUntilIdle delivers
    // any message the command queued.
    std::atomic<bool> done{false};
    bool ok = false;
    std::string reply;
    std::thread client([&] {
      ok = fw::host::SendRemoteCommand(dataRoot_, command, &reply);
      done = true;
    });
    while (!done) {
      RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.join();
    RunUntilIdle();
    return {ok, reply};
  }
  std::string runtime_, dataRoot_, saved_;
};

// Each IPC message the listener gets, as its submessage and "receiver<-sender".
std::vector<std::pair<std::uint32_t, std::string>> ipcSeen;
// Records every IPC record. For an announcement answer addressed to "Cadenzo", it also puts its
// own process id into the answer, which comes back in the reply "ok <id>".
int IpcListener(fw::ProcessRecord* p, fw::Message* m) {
  if (fw::IpcRecord* r = fw::IpcRecordOf(*m)) {
    ipcSeen.emplace_back(m->submess, std::string(r->receiver) + "<-" + r->sender);
    auto* answer = fw::IpcPayloadOf<fw::IpcAnnouncementAnswer>(*r);
    if (std::string(r->receiver) == "Cadenzo" && answer != nullptr)
      answer->runningProcessId = p->id;
  }
  return 1;
}
// A process with only a message handler.
fw::ProcessDescriptor ipcListener{&IpcListener, nullptr, nullptr, nullptr};

TEST_F(ControlSocket, CommandsStatusAndMalformedInput) {
  ipcSeen.clear();
  int listener = fw::CreateProcess(&ipcListener);
  fw::host::SetStatusProvider([] { return std::string("{\"status\": \"stopped\"}"); });
  // Before StartControlSocket, nobody answers, so the send fails.
  EXPECT_FALSE(fw::host::SendRemoteCommand(dataRoot_, "status", nullptr));  // nobody serves yet
  ASSERT_TRUE(fw::host::StartControlSocket(dataRoot_));

  // Private: the folder 0700, the socket 0600.
  struct stat st;
  // The folder "cadenzo" under the runtime folder must have mode 0700, and each entry in it must
  // be a socket with mode 0600.
  ASSERT_EQ(::stat((runtime_ + "/cadenzo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const auto& e : std::filesystem::directory_iterator(runtime_ + "/cadenzo")) {
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }

  EXPECT_EQ(Send("status"), std::make_pair(true, std::string("{\"status\": \"stopped\"}")));
  // "next" answers "ok" and becomes exactly one IPC message to Cadenzo from Control.
  EXPECT_EQ(Send("next"), std::make_pair(true, std::string("ok")));
  ASSERT_EQ(ipcSeen.size(), 1u);
  EXPECT_EQ(ipcSeen[0], std::make_pair(4u, std::string("Cadenzo<-Control")));

  // Empty, unknown, short, non-numeric or overflowing commands are still answered. ok stays true
  // and the reply starts with "error", and a 10000-character line is treated the same way.
  for (const char* bad : {"", "shutdown", "ipc", "ipc\tx\t1\tA\tB", "ipc\t1\t1\tA",
                          "ipc\t1\t99999999999999999999999\tA\tB", "toggle now"}) {
    auto [ok, reply] = Send(bad);
    EXPECT_TRUE(ok) << bad;
    EXPECT_EQ(reply.rfind("error", 0), 0u) << bad << " -> " << reply;
  }
  EXPECT_EQ(Send(std::string(10000, 'x')).second.rfind("error", 0), 0u);

  // "Grantee" reads its data as a text: from another process it comes as the sixth field, and a
  // bare number in its place is refused rather than taken for an address.
  EXPECT_EQ(Send("ipc\t0\t4096\tGrantee\tX").second.rfind("error", 0), 0u);
  EXPECT_EQ(fw::host::NowPlaying(), "");
  EXPECT_EQ(Send("ipc\t0\t1\tGrantee\tX\tSong").second.rfind("ok", 0), 0u);
  EXPECT_EQ(fw::host::NowPlaying(), "Song");
  EXPECT_EQ(Send("ipc\t0\t0\tGrantee\tX").second.rfind("ok", 0), 0u);
  EXPECT_EQ(fw::host::NowPlaying(), "");

  // Another host's announcement is delivered here and the answer comes back.
  ipcSeen.clear();
  // Data -1 to receiver Cadenzo is delivered to the listener as submessage 1. The reply carries
  // the process id the listener wrote into the answer.
  auto [ok, reply] = Send("ipc\t1\t-1\tCadenzo\tCadenzo");
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, "ok " + std::to_string(listener));
  EXPECT_EQ(ipcSeen, (decltype(ipcSeen){{1u, "Cadenzo<-Cadenzo"}}));

  // Between hosts "XTask" takes BringToFront as 2, the number the player's TogglePlayback has:
  // each arrives here as its own submessage.
  ipcSeen.clear();
  // The same submessage number 2 arrives as BringToFront for XTask and as TogglePlayback for
  // Cadenzo, so the number is mapped by receiver.
  EXPECT_EQ(Send("ipc\t2\t" + std::to_string(listener) + "\tXTask\tCadenzo").second,
            "ok " + std::to_string(listener));
  EXPECT_EQ(Send("ipc\t2\t41\tCadenzo\tControl").second, "ok 41");
  EXPECT_EQ(
      ipcSeen,
      (decltype(ipcSeen){
          {static_cast<std::uint32_t>(fw::IpcSubmessage::BringToFront), "XTask<-Cadenzo"},
          {static_cast<std::uint32_t>(fw::IpcSubmessage::TogglePlayback), "Cadenzo<-Control"}}));

  // The server still answers after all that; once stopped, nobody serves the root.
  EXPECT_EQ(Send("stop").second, "ok");
  // After stopping, sends fail. Starting again must succeed even with the old socket file left in
  // the folder.
  fw::host::StopControlSocket();
  EXPECT_FALSE(Send("status").first);
  EXPECT_TRUE(fw::host::StartControlSocket(dataRoot_));  // a stale socket file is no obstacle
}

}  // namespace

namespace {

// A program's standard output and exit code.
std::pair<int, std::string> RunProgram(const std::string& line) {
  // Runs the line through the shell with stderr merged into the output. The exit code is -1 when
  // popen fails or the program did not exit normally.
  std::string output;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The options a --help text lists: each word at a line's start that begins with "--".
std::set<std::string> ListedOptions(const std::string& help) {
  // Takes the first whitespace-separated word of each line, since >> skips the indent. A line "
  // --drive N=FOLDER" adds "--drive", and an option named in the middle of a line is not counted.
  std::set<std::string> options;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (words >> first && first.rfind("--", 0) == 0) options.insert(first);
  }
  return options;
}

struct ProgramHelp {
  const char* program;
  // Must equal ListedOptions of the help text.
  std::set<std::string> options;  // exactly the options it takes
  // Each entry is passed with " x" appended and must exit with status 2. An entry may carry its
  // own argument, as "--audio-out out.wav" does.
  std::set<std::string> refused;  // options of the others it refuses
};

void PrintTo(const ProgramHelp& p, std::ostream* os) {
  *os << p.program;
}

class EachProgramsHelp : public ::testing::TestWithParam<ProgramHelp> {};

// Programs that were not built are skipped, not failed. The path is single-quoted because the line
// goes through the shell.
TEST_P(EachProgramsHelp, ListsEveryOptionItTakesAndNoOther) {
  const ProgramHelp& p = GetParam();
  const std::string binary = std::string(CADENZO_BINARY_DIR) + "/" + p.program;
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << binary << " is not built";
  auto [status, help] = RunProgram("'" + binary + "' --help");
  EXPECT_EQ(status, 0) << help;
  EXPECT_EQ(ListedOptions(help), p.options) << help;
  for (const std::string& option : p.refused) {
    auto [refusedStatus, output] = RunProgram("'" + binary + "' " + option + " x");
    EXPECT_EQ(refusedStatus, 2) << option << ": " << output;
  }
  // Keys are said by what they do, not by the phone's key names.
  EXPECT_EQ(help.find("(call)"), std::string::npos) << help;
  EXPECT_EQ(help.find("green key"), std::string::npos) << help;
  EXPECT_EQ(help.find("soft key"), std::string::npos) << help;
}

// The options the editor takes. The player takes these plus its own six.
const std::set<std::string> kEditorOptions = {"--root",
                                              "--drive",
                                              "--screen",
                                              "--scale",
                                              "--headless",
                                              "--script",
                                              "--exit-after-first-frame",
                                              "--quit-after",
                                              "--version",
                                              "--help"};

// The player's six extra options on top of the editor's.
std::set<std::string> PlayerOptions() {
  std::set<std::string> options = kEditorOptions;
  options.insert(
      {"--fresh", "--resume", "--audio-out", "--install-skin", "--skin-preview", "--scan"});
  return options;
}

// The editor must refuse the player's own options, and the remote takes only --root, --version and
// --help.
INSTANTIATE_TEST_SUITE_P(Programs, EachProgramsHelp,
                         ::testing::Values(ProgramHelp{"cadenzo", PlayerOptions(), {}},
                                           ProgramHelp{
                                               "cadenzo-cfg-editor",
                                               kEditorOptions,
                                               {"--fresh", "--resume", "--audio-out out.wav",
                                                "--install-skin x.zip", "--scan"}},
                                           ProgramHelp{"cadenzo-remote",
                                                       {"--root", "--version", "--help"},
                                                       {"--headless", "--fresh"}}),
                         [](const ::testing::TestParamInfo<ProgramHelp>& info) {
                           // Test names may hold only letters, digits and underscores, so each '-'
                           // becomes '_'.
                           std::string name = info.param.program;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Each phrase that describes what a key does in the player must appear in its help.
TEST(PlayerHelp, SaysWhatTheKeysDoInThePlayer) {
  const std::string binary = std::string(CADENZO_BINARY_DIR) + "/cadenzo";
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << binary << " is not built";
  const std::string help = RunProgram("'" + binary + "' --help").second;
  for (const char* said : {"menu", "exit (asks first)", "play / pause", "next track",
                           "file manager", "key help", "playlist edit mode", "key lock"}) {
    EXPECT_NE(help.find(said), std::string::npos) << said << "\n" << help;
  }
}

}  // namespace
