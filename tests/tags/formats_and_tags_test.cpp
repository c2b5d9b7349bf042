// Every format the player plays, with every kind of tag: a table of (format, tag kind) → whether
// the file manager lists the file, whether it plays, and the name a row shows with the "show full
// names" setting at 0, which is also the played track's name in the state document and the process
// name. The files are made once per run by the real encoders in a folder of their own and copied
// onto drive 1 for each case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/tracks/tracks.h"
#include "player/dialogs/file_manager.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"
#include "tests/tags/music_tree.h"

namespace tags_test {
namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

namespace fs = std::filesystem;

// Made once for the whole run: the encoders take a moment per file.
fs::path& MediaFolder() {
  static fs::path folder;
  return folder;
}

// A one-second tone, the base of the tagged MP3 files (no tag of its own).
std::string BareMp3() {
  fs::path path = MediaFolder() / "bare.mp3";
  if (!fs::exists(path)) {
    EXPECT_TRUE(EncodeTone(path.string(), "-c:a libmp3lame -b:a 64k -id3v2_version 0"));
  }
  return ReadHostFile(path.string());
}

struct FormatCase {
  const char* name;
  const char* fileName;
  // Makes the file at the host path; false when the encoder failed.
  std::function<bool(const std::string& hostPath)> make;
  bool listed;
  bool plays;
  const char* shownName;  // UTF-8
  const char* album;      // the state document's "album" while it plays
};

using Metadata = std::vector<std::pair<std::string, std::string>>;
const Metadata kUnicodeTags = {{"artist", "Ärzte"}, {"title", "Café del Mar"}, {"album", "東京"}};

const FormatCase kFormatCases[] = {
    {"Mp3Id3v24Utf8", "a.mp3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3());
       return WriteId3v2WithTagLib(path, 4, Id3v2Encoding::Utf8, "Ärzte", "Café del Mar");
     },
     true, true, "Ärzte - Café del Mar", ""},
    {"Mp3Id3v24Utf16BigEndian", "b.mp3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3());
       return WriteId3v2WithTagLib(path, 4, Id3v2Encoding::Utf16BigEndian, "東京事変", "群青日和");
     },
     true, true, "東京事変 - 群青日和", ""},
    {"Mp3Id3v23Utf16", "c.mp3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3());
       return WriteId3v2WithTagLib(path, 3, Id3v2Encoding::Utf16, "Кино", "Группа крови");
     },
     true, true, "Кино - Группа крови", ""},
    {"Mp3Id3v23Latin1", "d.mp3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3());
       return WriteId3v2WithTagLib(path, 3, Id3v2Encoding::Latin1, "Some Band", "Plain Song");
     },
     true, true, "Some Band - Plain Song", ""},
    {"Mp3Id3v22", "e.mp3",
     [](const std::string& path) {
       WriteHostFile(path, Id3v22Tag("Daft Punk", "Été") + BareMp3());
       return true;
     },
     true, true, "Daft Punk - Été", ""},
    {"Mp3Id3v1", "f.MP3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3() + Id3v1Tag("Old Band", "Old Song"));
       return true;
     },
     true, true, "Old Band - Old Song", ""},
    {"Mp3EncoderTags", "g.mp3",
     [](const std::string& path) {
       return EncodeTone(path, "-c:a libmp3lame -b:a 64k", kUnicodeTags);
     },
     true, true, "Ärzte - Café del Mar", "東京"},
    {"Mp3WithoutTags", "plain.mp3",
     [](const std::string& path) {
       WriteHostFile(path, BareMp3());
       return true;
     },
     true, true, "plain", ""},
    {"FlacVorbisComment", "h.flac",
     [](const std::string& path) { return EncodeTone(path, "-c:a flac", kUnicodeTags); }, true,
     true, "Ärzte - Café del Mar", "東京"},
    {"OggVorbisComment", "i.ogg",
     [](const std::string& path) { return EncodeTone(path, "-c:a libvorbis", kUnicodeTags); }, true,
     true, "Ärzte - Café del Mar", "東京"},
    {"OgaFlacVorbisComment", "j.oga",
     [](const std::string& path) { return EncodeTone(path, "-c:a flac -f ogg", kUnicodeTags); },
     true, true, "Ärzte - Café del Mar", "東京"},
    {"OpusTags", "k.opus",
     [](const std::string& path) {
       return EncodeTone(path, "-c:a libopus -ar 48000", kUnicodeTags);
     },
     true, true, "Ärzte - Café del Mar", "東京"},
    {"M4aAtoms", "l.m4a",
     [](const std::string& path) { return EncodeTone(path, "-c:a aac -b:a 64k", kUnicodeTags); },
     true, true, "Ärzte - Café del Mar", "東京"},
    {"M4aWithoutTags", "untagged.m4a",
     [](const std::string& path) { return EncodeTone(path, "-c:a aac -b:a 64k"); }, true, true,
     "untagged", ""},
    {"AacAdts", "stream.aac",
     [](const std::string& path) { return EncodeTone(path, "-c:a aac -b:a 64k -f adts"); }, true,
     true, "stream", ""},
    {"WavRiffInfo", "m.wav",
     [](const std::string& path) { return EncodeTone(path, "-c:a pcm_s16le", kUnicodeTags); }, true,
     true, "Ärzte - Café del Mar", "東京"},
    {"WavId3v1", "n.wav",
     [](const std::string& path) {
       if (!EncodeTone(path, "-c:a pcm_s16le -fflags +bitexact")) return false;
       WriteHostFile(path, ReadHostFile(path) + Id3v1Tag("Wave Band", "Wave Song"));
       return true;
     },
     true, true, "Wave Band - Wave Song", ""},
    {"TextFile", "notes.txt",
     [](const std::string& path) {
       WriteHostFile(path, "not music");
       return true;
     },
     false, false, "", ""},
    {"Picture", "cover.jpg",
     [](const std::string& path) {
       WriteHostFile(path, "\xFF\xD8\xFF\xE0 not music");
       return true;
     },
     false, false, "", ""},
};

class FormatsAndTags : public TestPhone, public ::testing::WithParamInterface<FormatCase> {
 protected:
  static void SetUpTestSuite() {
    MediaFolder() = fs::temp_directory_path() / ("cadenzo-tags-" + std::to_string(::getpid()));
    fs::create_directories(MediaFolder());
  }
  static void TearDownTestSuite() {
    std::error_code error;
    fs::remove_all(MediaFolder(), error);
  }

  // The case's file on drive 1 as 1:\Music\<name>, made once per run.
  std::string PutOnDriveOne(const FormatCase& format) {
    fs::path made = MediaFolder() / format.fileName;
    if (!fs::exists(made)) {
      EXPECT_TRUE(format.make(made.string())) << "the encoder failed for " << format.fileName;
    }
    fs::path music = fs::path(MapDrive(1)) / "Music";
    fs::create_directories(music);
    fs::copy_file(made, music / format.fileName, fs::copy_options::overwrite_existing);
    return std::string("1:\\Music\\") + format.fileName;
  }

  static std::vector<std::string> FileManagerEntries(const char* folder) {
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, folder); });
    player::Program().fileManager.Show();
    fw::host::RunUntilIdle();
    std::vector<std::string> entries;
    const player::FileManager& manager = player::Program().fileManager;
    for (int n = 1; n <= manager.EntryCount(); ++n) {
      entries.push_back(fw::Utf16ToUtf8(manager.Entries()[n]->text));
    }
    player::Program().fileManager.Close();
    fw::CloseGui(fw::TopGuiId());
    fw::host::RunUntilIdle();
    return entries;
  }
};

TEST_P(FormatsAndTags, ListedPlayedAndNamed) {
  const FormatCase& format = GetParam();
  std::string phonePath = PutOnDriveOne(format);
  FillDriveZero();
  WriteFile("1:\\Music\\list.m3u", phonePath + "\r\n");
  StartPlayer("1:\\Music\\list.m3u");
  ASSERT_TRUE(PlayerRunning());

  std::vector<std::string> entries = FileManagerEntries("1:\\Music\\");
  bool listed = std::find(entries.begin(), entries.end(), phonePath) != entries.end();
  EXPECT_EQ(listed, format.listed);
  EXPECT_EQ(fw::IsPlayableName(format.fileName), format.plays);
  if (!format.plays) return;

  // A row never reads a file while it is drawn: the file name stands until the loop has read
  // the tags, a tick later.
  ASSERT_EQ(player::Program().playlists.LineCount(0), 1);
  const fw::WideString* line = player::Program().playlists.Line(0, 1);
  std::string stem = fs::path(format.fileName).stem().string();
  EXPECT_EQ(ShownRow(line), stem);
  Wait(50ms);
  EXPECT_EQ(ShownRow(line), format.shownName);

  Press(fw::KEY_0 + 5);
  Wait(500ms);
  player::PlayerSnapshot snapshot = player::Snapshot();
  EXPECT_EQ(snapshot.status, player::PlayStatus::Playing);
  EXPECT_EQ(snapshot.album, format.album);
  std::string tagged =
      snapshot.artist.empty() ? snapshot.title : snapshot.artist + " - " + snapshot.title;
  EXPECT_EQ(tagged.empty() ? stem : tagged, format.shownName);
  EXPECT_EQ(fw::host::ProcessName(static_cast<int>(player::Program().process.ProcessId())),
            "Cadenzo - " + (tagged.empty() ? std::string(format.fileName) : tagged));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FormatsAndTags, ::testing::ValuesIn(kFormatCases),
                         CaseName{});

class ListedTitles : public FormatsAndTags {};

// Other players' playlists give their lines titles ("#EXTINF:SECONDS,TITLE"): they name the lines
// whose files have no tags; the tags of a file that has them still win.
TEST_F(ListedTitles, NameTheLinesWhoseFilesHaveNoTags) {
  const fs::path music = fs::path(MapDrive(1)) / "Music";
  fs::create_directories(music);
  for (const char* name : {"plain.mp3", "unlisted.mp3", "tagged.mp3"}) {
    WriteHostFile((music / name).string(), BareMp3());
  }
  ASSERT_TRUE(WriteId3v2WithTagLib((music / "tagged.mp3").string(), 4, Id3v2Encoding::Utf8,
                                   "Tag Artist", "Tag Title"));
  FillDriveZero();
  WriteFile("1:\\Music\\list.m3u",
            "#EXTM3U\r\n"
            "#EXTINF:1,Listed Artist - Listed Title\r\n"
            "plain.mp3\r\n"
            "unlisted.mp3\r\n"
            "#EXTINF:1,Not The Tags\r\n"
            "# another player's comment between the title and its line\r\n"
            "tagged.mp3\r\n");
  StartPlayer("1:\\Music\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  ASSERT_EQ(player::Program().playlists.LineCount(0), 3);
  // The rows ask for their names; the loop reads the tags a tick later.
  for (int n = 1; n <= 3; ++n) ShownRow(player::Program().playlists.Line(0, n));
  Wait(50ms);
  std::vector<std::string> shown;
  for (int n = 1; n <= 3; ++n) shown.push_back(ShownRow(player::Program().playlists.Line(0, n)));
  EXPECT_EQ(shown, (std::vector<std::string>{"Listed Artist - Listed Title", "unlisted",
                                             "Tag Artist - Tag Title"}));
}

}  // namespace
}  // namespace tags_test
