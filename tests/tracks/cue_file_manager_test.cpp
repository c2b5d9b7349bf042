// The file manager and cue sheets: a folder's listing shows its cue sheets beside the files they
// cover, and Enter on a cue sheet adds its tracks and plays the first, as on a playlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/dialogs/file_manager.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using Names = std::vector<std::string>;

class CueFileManagerTest : public dialogs_test::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // GTEST_SKIP inside SetUp also skips the test body when sox is missing.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs sox";
    MakeFolder("Music");
    MakeFolder("Music/Live");
    const std::string flac = HostPath("0:\\Music\\Live\\Live.flac");
    // A 6-second stereo sine, long enough for both tracks: the second one's INDEX 01 00:02:00
    // starts at 2 s.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + flac +
                           "' synth 6 sine 300 vol 0.5 >/dev/null 2>&1")
                              .c_str()),
              0);
    Write("Music/Live/Live.cue",
          "TITLE \"Live\"\nFILE \"Live.flac\" WAVE\n TRACK 01 AUDIO\n  TITLE \"One\"\n"
          "  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  TITLE \"Two\"\n  INDEX 01 00:02:00\n");
    // Points the music folder at Live, so the file manager opens its listing there.
    player::Program().config.Change([&](player::ConfigBlock& block) {
      fw::StrCpy(block.musicFolder.value, "0:\\Music\\Live\\");
    });
  }

  static Names Entries() {
    Names out;
    const player::FileManager& manager = player::Program().fileManager;
    // Entries are numbered from 1. The list is sorted so the test does not depend on listing
    // order.
    for (int n = 1; n <= manager.EntryCount(); ++n) out.push_back(Utf8(manager.Entries()[n]));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(CueFileManagerTest, ListsCueSheetsAndEnterOnOneAddsItsTracksAndPlaysTheFirst) {
  player::Program().fileManager.Show();
  fw::host::RunUntilIdle();
  ASSERT_EQ(TopKind(), "filemanager");
  EXPECT_EQ(Entries(), (Names{"0:\\Music\\Live\\Live.cue", "0:\\Music\\Live\\Live.flac"}));

  const player::FileManager& manager = player::Program().fileManager;
  // Moves the cursor down until the cue sheet is selected, wherever the listing put it.
  while (Utf8(manager.Entries()[manager.Cursor()]) != "0:\\Music\\Live\\Live.cue")
    Press(fw::DOWN_BUTTON);
  Press(fw::ENTER_BUTTON);
  // Each track becomes a line named by the sheet's path, "#" and the track number.
  EXPECT_EQ(Lines(0), (Names{"0:\\Music\\Live\\Live.cue#1", "0:\\Music\\Live\\Live.cue#2"}));
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing) << "the first track plays";
  EXPECT_EQ(player::Program().screen.Names().PlayedTrackTags().title, "One");
  // Enter on a cue sheet leaves the file manager open.
  EXPECT_EQ(TopKind(), "filemanager");
}

TEST_F(CueFileManagerTest, ATrackWithoutATitleIsNamedByItsSheetAndNumber) {
  Write("Music/Live/Plain.cue",
        "PERFORMER \"The Band\"\nFILE \"Live.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
        " TRACK 02 AUDIO\n  INDEX 01 00:02:00\n");
  fw::TrackTags tags;
  ASSERT_TRUE(
      fw::ReadTrackTags("0:\\Music\\Live\\Plain.cue#2", fw::EightBitCharset::Latin1, &tags));
  // With no TITLE, the name is the sheet's file name without ".cue" plus "#2". The artist comes
  // from the sheet-level PERFORMER.
  EXPECT_EQ(tags.title, "Plain #2");
  EXPECT_EQ(tags.artist, "The Band");
  EXPECT_EQ(tags.track, 2);
  EXPECT_FALSE(
      fw::ReadTrackTags("0:\\Music\\Live\\Plain.cue#3", fw::EightBitCharset::Latin1, &tags))
      << "the sheet has no third track";
}

}  // namespace
