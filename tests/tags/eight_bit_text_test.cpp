// 8-bit tag text is Latin-1, as the tag formats say, unless the loaded language pack is Russian:
// then it is Windows-1251, as files tagged on Russian phones are. Tags stored as Unicode read the
// same under either pack. The same text names the row, the played track and the track
// information dialog, which also shows the other tags of a file without an ID3v1 tag.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "player/core/lang.h"
#include "player/dialogs/track_info.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "tests/support/test_phone.h"
#include "tests/tags/music_tree.h"

namespace tags_test {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

enum class TagKind { Id3v1, Id3v2Latin1, Id3v2Utf16 };

struct EightBitCase {
  const char* caseName;
  TagKind kind;
  const char* languagePack;  // a file of the data root's language folder
  const char* shownName;     // UTF-8
};

// The title "Café" as its bytes are stored: é is E9 in Latin-1, and the same byte is "й" in
// Windows-1251.
const EightBitCase kEightBitCases[] = {
    {"Id3v1UnderEnglish", TagKind::Id3v1, "EN.txt", "Band - Café"},
    {"Id3v1UnderRussian", TagKind::Id3v1, "RU.txt", "Band - Cafй"},
    {"Id3v2Latin1UnderEnglish", TagKind::Id3v2Latin1, "EN.txt", "Band - Café"},
    {"Id3v2Latin1UnderRussian", TagKind::Id3v2Latin1, "RU.txt", "Band - Cafй"},
    {"Id3v2Utf16UnderEnglish", TagKind::Id3v2Utf16, "EN.txt", "Band - Café"},
    {"Id3v2Utf16UnderRussian", TagKind::Id3v2Utf16, "RU.txt", "Band - Café"},
};

class EightBitText : public TestPhone, public ::testing::WithParamInterface<EightBitCase> {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    FillDriveZero();
  }

  // A tagged MP3 at 0:\Music\cafe.mp3, listed in 0:\Music\list.m3u.
  void MakeTrack(TagKind kind) {
    std::string bare = HostPath("0:\\Music\\bare.mp3");
    WriteFile("0:\\Music\\bare.mp3", "");
    ASSERT_TRUE(EncodeTone(bare, "-c:a libmp3lame -b:a 64k -id3v2_version 0"));
    std::string track = HostPath("0:\\Music\\bare.mp3");
    std::string bytes = ReadHostFile(track);
    std::string path = fs::path(track).parent_path() / "cafe.mp3";
    switch (kind) {
      case TagKind::Id3v1:
        WriteHostFile(path, bytes + Id3v1Tag("Band", "Caf\xE9"));
        break;
      case TagKind::Id3v2Latin1:
      case TagKind::Id3v2Utf16:
        WriteHostFile(path, bytes);
        ASSERT_TRUE(WriteId3v2WithTagLib(
            path, 3, kind == TagKind::Id3v2Latin1 ? Id3v2Encoding::Latin1 : Id3v2Encoding::Utf16,
            "Band", "Café"));
        break;
    }
    WriteFile("0:\\Music\\list.m3u", "0:\\Music\\cafe.mp3\r\n");
  }
};

TEST_P(EightBitText, TagTextFollowsTheLanguagePack) {
  const EightBitCase& c = GetParam();
  MakeTrack(c.kind);
  StartPlayer("0:\\Music\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  player::Program().config.Change([&](player::ConfigBlock& block) {
    fw::StrCpy(block.languageFile.value,
               (std::string("0:\\ZBin\\Cadenzo\\") + c.languagePack).c_str());
  });
  player::Program().lang.Load(player::Program().config.LanguageFile());

  const fw::WideString* line = player::Program().playlists.Line(0, 1);
  ShownRow(line);
  Wait(50ms);
  EXPECT_EQ(ShownRow(line), c.shownName);

  Press(fw::KEY_0 + 5);
  player::PlayerSnapshot snapshot = player::Snapshot();
  EXPECT_EQ(snapshot.artist + " - " + snapshot.title, c.shownName);

  // The dialog's title line reads the same, from ID3v1 or, without one, from the other tag.
  player::ID3v1Tag id3v1;
  player::TrackInfoFields fields =
      player::ReadID3v1(line, &id3v1) != 0
          ? player::InfoFieldsOfId3v1(id3v1, player::TagCharset())
          : player::InfoFieldsOfTags(player::Program().screen.Names().TagsOfLine(line));
  EXPECT_EQ(fields.artist + " - " + fields.title, c.shownName);
  EXPECT_EQ(fields.fromId3v1, c.kind == TagKind::Id3v1);
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndPack, EightBitText, ::testing::ValuesIn(kEightBitCases),
                         [](const ::testing::TestParamInfo<EightBitCase>& info) {
                           return std::string(info.param.caseName);
                         });

std::vector<std::string> recorded;
void Record(fw::DialogLineKind kind, const fw::WideString* text, int) {
  recorded.push_back(std::to_string(static_cast<int>(kind)) + ":" + fw::Utf16ToUtf8(text->text));
}

class TrackInfoOfOtherTags : public EightBitText {
 protected:
  // The main menu's "Track info" row, as the user opens it.
  void OpenTrackInfo() {
    Press(fw::LEFT_SOFT);
    Press(fw::DOWN_BUTTON);
    Press(fw::ENTER_BUTTON);
  }
};

// A file without an ID3v1 tag shows its ID3v2 tag in the dialog instead of "No Tags!".
TEST_F(TrackInfoOfOtherTags, DialogOpensWithTheOtherTagsFields) {
  MakeTrack(TagKind::Id3v2Utf16);
  StartPlayer("0:\\Music\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  OpenTrackInfo();
  EXPECT_EQ(TopKind(), "dialog");
  for (const std::string& popup : Popups()) {
    EXPECT_EQ(popup.find(fw::Cp1251ToUtf8(player::LangText(player::TextId::NoTags))),
              std::string::npos);
  }
  recorded.clear();
  player::Program().trackInfo.BuildLines(
      player::InfoFieldsOfTags(
          player::Program().screen.Names().TagsOfLine(player::Program().playlists.Line(0, 1))),
      Record);
  const std::string title = fw::Cp1251ToUtf8(player::LangText(player::TextId::Title));
  const std::string artist = fw::Cp1251ToUtf8(player::LangText(player::TextId::Artist));
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"0:", "1:" + title, "3:Café", "1:" + artist, "3:Band"}));
}

// A file with no tag at all still says "No Tags!".
TEST_F(TrackInfoOfOtherTags, FileWithoutTagsSaysNoTags) {
  std::string bare = HostPath("0:\\Music\\cafe.mp3");
  WriteFile("0:\\Music\\cafe.mp3", "");
  ASSERT_TRUE(EncodeTone(bare, "-c:a libmp3lame -b:a 64k -id3v2_version 0"));
  WriteFile("0:\\Music\\list.m3u", "0:\\Music\\cafe.mp3\r\n");
  StartPlayer("0:\\Music\\list.m3u");
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 1; });
  OpenTrackInfo();
  EXPECT_NE(TopKind(), "dialog");
  bool said = false;
  for (const std::string& popup : Popups()) {
    said = said || popup.find(fw::Cp1251ToUtf8(player::LangText(player::TextId::NoTags))) !=
                       std::string::npos;
  }
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace tags_test
