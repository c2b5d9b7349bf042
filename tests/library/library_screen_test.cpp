// The library screen on a running player, driven by its keys and the pointer and read through the
// state document: the ways in (the held file-manager key, the menu's last row), artists to albums
// to tracks, Enter playing an album in track order, marks and the green key, and the keypad search.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "host/host_app.h"
#include "tests/library/music_library.h"
#include "tests/support/test_phone.h"

namespace {

using namespace std::chrono_literals;

using namespace std::string_literals;

class LibraryScreen : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    std::string music = MapDrive(1);
    for (const library_test::TaggedTone& tone : library_test::FourFormats()) {
      ASSERT_TRUE(library_test::Encode(music, tone)) << tone.file;
    }
    std::string database = Root() + "/library.db";
    player::LibraryScanSummary summary;
    ASSERT_TRUE(player::ScanLibraryNow(database, &summary)) << summary.error;
    FillDriveZero();
    WriteFile("0:\\empty.m3u", "");
    player::SetLibraryFile(database);
    StartPlayer("0:\\empty.m3u");
    ASSERT_TRUE(PlayerRunning());
    // The start-up scan (nothing new) runs on its own thread; the lists are read meanwhile.
    for (int i = 0; i < 400 && player::LibraryNow(false).scanning; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      RunUntilIdle();
    }
  }
  void TearDown() override {
    player::SetLibraryFile({});
    TestPhone::TearDown();
  }
  void OpenLibrary() {
    Hold(fw::KEY_0 + 9, 1s);  // the file manager's key, held
  }
  player::LibrarySnapshot Shown() { return player::LibraryNow(false); }
  std::vector<std::string> CurrentLines() {
    player::PlayerSnapshot s = player::Snapshot();
    return s.playlists[s.currentPlaylist].lines;
  }
  // The lines added to the current playlist since `before`.
  std::vector<std::string> AddedLines(const std::vector<std::string>& before) {
    std::vector<std::string> now = CurrentLines();
    if (now.size() < before.size() || !std::equal(before.begin(), before.end(), now.begin())) {
      return now;
    }
    return std::vector<std::string>(now.begin() + static_cast<long>(before.size()), now.end());
  }
};

TEST_F(LibraryScreen, HeldFileManagerKeyOpensTheLibraryOnItsMenu) {
  OpenLibrary();
  EXPECT_EQ(TopKind(), "library");
  player::LibrarySnapshot shown = Shown();
  EXPECT_TRUE(shown.onScreen);
  EXPECT_EQ(shown.view, "menu");
  EXPECT_EQ(shown.rows.size(), 8u);  // in the language of the pack
  EXPECT_NE(host::StateDocument().find("\"top\": \"library\""), std::string::npos);
  Press(fw::RIGHT_SOFT);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(LibraryScreen, MainMenusLastRowOpensTheLibrary) {
  Press(fw::LEFT_SOFT);
  Press(fw::UP_BUTTON);  // the selection wraps to the last row
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(TopKind(), "library");
  EXPECT_EQ(Shown().view, "menu");
}

TEST_F(LibraryScreen, ArtistThenAlbumThenEnterPlaysTheAlbumInTrackOrder) {
  OpenLibrary();
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Shown().view, "artists");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"ABBA", "Énergie", "Мумий Тролль"}));
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Shown().view, "albums");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Arrival (1976)"}));
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Shown().view, "tracks");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"01 Money Money Money", "02 Dancing Queen"}));
  Press(fw::DOWN_BUTTON);
  std::vector<std::string> before = CurrentLines();
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(AddedLines(before),
            (std::vector<std::string>{"1:\\Abba\\01 Money.flac", "1:\\Abba\\02 Queen.mp3"}));
  player::PlayerSnapshot s = player::Snapshot();
  EXPECT_EQ(s.status, player::PlayStatus::Playing);
  EXPECT_EQ(s.playedPath, "1:\\Abba\\02 Queen.mp3");
}

TEST_F(LibraryScreen, MarkedArtistAddsAllItsTracksInAlbumOrder) {
  OpenLibrary();
  Press(fw::ENTER_BUTTON);  // artists
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::KEY_0);  // marks "Мумий Тролль"
  Press(fw::UP_BUTTON);
  Press(fw::UP_BUTTON);
  Press(fw::KEY_0);  // marks "ABBA"
  std::vector<std::string> before = CurrentLines();
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(AddedLines(before),
            (std::vector<std::string>{"1:\\Abba\\01 Money.flac", "1:\\Abba\\02 Queen.mp3",
                                      "1:\\Other\\troll.ogg"}));
  EXPECT_EQ(player::Snapshot().status, player::PlayStatus::Stopped);
}

TEST_F(LibraryScreen, StarMarksEveryRowAndGreenAddsThem) {
  OpenLibrary();
  Press(fw::DOWN_BUTTON);
  Press(fw::ENTER_BUTTON);  // albums
  EXPECT_EQ(Shown().view, "albums");
  Press(fw::KEY_STAR);
  std::vector<std::string> before = CurrentLines();
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(AddedLines(before).size(), 4u);
}

TEST_F(LibraryScreen, DigitsSearchAsOnAKeypadAndStarClears) {
  OpenLibrary();
  Press(fw::UP_BUTTON);  // the last row: Search
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Shown().view, "search");
  for (int digit : {5, 6, 5}) Press(fw::KEY_0 + digit);  // "мум"
  EXPECT_EQ(Shown().query, "565");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Мумий Тролль - Утекай"}));
  std::string state = host::StateDocument();
  EXPECT_NE(state.find("\"view\": \"search\", \"query\": \"565\", \"rows\": [\"Мумий Тролль - "
                       "Утекай\"]"),
            std::string::npos)
      << state;
  Press(fw::KEY_STAR);
  EXPECT_EQ(Shown().query, "");
  EXPECT_TRUE(Shown().rows.empty());
  for (int digit : {2, 2, 3, 3}) Press(fw::KEY_0 + digit);  // "cafe"
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Énergie - Café del Mar"}));
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(player::Snapshot().playedPath, "1:\\Other\\cafe.m4a");
}

// A key script's keyboard lines go through the window's keyboard: letters type themselves, a
// letter with Ctrl is no letter.
TEST_F(LibraryScreen, KeyboardLinesOfAScriptTypeLettersAsTheWindowsKeysDo) {
  OpenLibrary();
  std::istringstream script("keyboard c\nkeyboard ctrl+x\nkeyboard a\nkeyboard f\n");
  std::ostringstream errors;
  ASSERT_EQ(host::RunScript(script, errors), 0) << errors.str();
  EXPECT_EQ(Shown().view, "search");
  EXPECT_EQ(Shown().query, "caf");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Énergie - Café del Mar"}));
}

// A desktop keyboard's letters type themselves (any script, any case, accents ignored), from any
// list of the library; the erase key takes off a whole letter, not one of its bytes.
TEST_F(LibraryScreen, LettersTypedOnAKeyboardSearchByThemselves) {
  OpenLibrary();
  EXPECT_EQ(Shown().view, "menu");
  fw::host::TypeText("C");
  fw::host::TypeText("a");
  fw::host::TypeText("f");
  RunUntilIdle();
  EXPECT_EQ(Shown().view, "search");
  EXPECT_EQ(Shown().query, "Caf");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Énergie - Café del Mar"}));
  Press(fw::KEY_STAR);
  fw::host::TypeText("энер");  // no such word: the accented É is not a Cyrillic letter
  RunUntilIdle();
  EXPECT_TRUE(Shown().rows.empty());
  Press(fw::KEY_STAR);
  for (const char* letter : {"у", "т", "е", "ж"}) fw::host::TypeText(letter);
  RunUntilIdle();
  EXPECT_TRUE(Shown().rows.empty());
  Press(fw::KEY_HASH);  // erases "ж", both of its bytes
  EXPECT_EQ(Shown().query, "уте");
  EXPECT_EQ(Shown().rows, (std::vector<std::string>{"Мумий Тролль - Утекай"}));
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(player::Snapshot().playedPath, "1:\\Other\\troll.ogg");
}

TEST_F(LibraryScreen, PointerChoosesAndOpensRowsWithoutKeys) {
  OpenLibrary();
  fw::PointerEvent doubleClick;
  doubleClick.action = fw::PointerAction::DoubleClick;
  doubleClick.button = fw::PointerButton::Left;
  doubleClick.x = 20;
  doubleClick.y = fw::HeaderHeight() + 1;  // the first row: Artists
  fw::host::Pointer(doubleClick);
  RunUntilIdle();
  EXPECT_EQ(Shown().view, "artists");
}

}  // namespace
