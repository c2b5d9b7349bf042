// A first run in the user's language and music: the language pack of the locale goes into the
// configuration the first run creates, and drive 1 is the user's music folder (user-dirs.dirs,
// else ~/Music) unless DIR/1 or --drive 1= says otherwise, with "1:\" as the music folder then.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/host_app.h"
#include "player/core/config.h"
#include "tests/support/test_phone.h"

namespace {

namespace fs = std::filesystem;

// The variables Environment saves and clears. HOME and XDG_CONFIG_HOME are here as well as the
// three locale variables, so lookups of the home and of user-dirs.dirs see only what a test sets.
constexpr const char* kEnvironment[] = {"LC_ALL", "LC_MESSAGES", "LANG", "HOME", "XDG_CONFIG_HOME"};

// Sets the locale and home variables for one test and puts the old values back afterwards.
class Environment {
 public:
  // Records each variable as a copied string, or nullopt when it is unset, and then unsets it, so
  // every test starts with none of them set. The value is copied before unsetenv because the
  // pointer getenv returns may not stay valid once the environment changes.
  Environment() {
    for (const char* name : kEnvironment) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  // Restores every variable to what the constructor found: a recorded value is set again and a
  // variable that was unset is removed, whatever the test did to it in between.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // Overwrites any value already set (the last argument of setenv is 1), so a test may call Set on
  // the same variable again.
  void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  // Pairs of a variable name and its value before the test; nullopt marks a variable that was
  // unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One locale case. A nullptr leaves that variable unset, and pack is the file name expected after
// the fixed "0:\ZBin\Cadenzo\" prefix.
struct LocaleCase {
  const char* name;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* pack;
};

// Prints only the case name, so a failing parameter is reported by name rather than as the bytes
// of the struct.
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << c.name;
}

class LocalePack : public ::testing::TestWithParam<LocaleCase> {};

// The variables are set only when the case gives them; all others stay unset from the Environment
// constructor. The expected path is the fixed prefix followed by the case's pack, so "en_US.UTF-8"
// must give "0:\ZBin\Cadenzo\EN.txt".
TEST_P(LocalePack, FollowsTheFirstVariableSet) {
  const LocaleCase& c = GetParam();
  Environment environment;
  if (c.lcAll != nullptr) environment.Set("LC_ALL", c.lcAll);
  if (c.lcMessages != nullptr) environment.Set("LC_MESSAGES", c.lcMessages);
  if (c.lang != nullptr) environment.Set("LANG", c.lang);
  EXPECT_EQ(host::LanguagePackForLocale(), std::string("0:\\ZBin\\Cadenzo\\") + c.pack);
}

// The cases pin the order LC_ALL, then LC_MESSAGES, then LANG, and the first variable set decides
// even when it names English. Empty values count as unset: in EmptyValuesAreNotSet, LANG decides
// and gives RU. Only the language "ru" gives RU, with or without a region ("ru_UA", "ru"), while
// "rue_UA", German, POSIX and nothing at all give EN.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocalePack,
    ::testing::Values(
        LocaleCase{"EnglishLang", nullptr, nullptr, "en_US.UTF-8", "EN.txt"},
        LocaleCase{"RussianLang", nullptr, nullptr, "ru_RU.UTF-8", "RU.txt"},
        LocaleCase{"RussianOfUkraine", nullptr, nullptr, "ru_UA.UTF-8", "RU.txt"},
        LocaleCase{"BareRussian", nullptr, nullptr, "ru", "RU.txt"},
        LocaleCase{"GermanLang", nullptr, nullptr, "de_DE.UTF-8", "EN.txt"},
        LocaleCase{"PosixLocale", nullptr, nullptr, "C.UTF-8", "EN.txt"},
        LocaleCase{"NothingSet", nullptr, nullptr, nullptr, "EN.txt"},
        LocaleCase{"AnotherLanguageStartingWithRu", nullptr, nullptr, "rue_UA", "EN.txt"},
        LocaleCase{"LcAllWinsOverLang", "ru_RU.UTF-8", nullptr, "en_US.UTF-8", "RU.txt"},
        LocaleCase{"LcMessagesWinsOverLang", nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "EN.txt"},
        LocaleCase{"LcAllWinsOverLcMessages", "en_US.UTF-8", "ru_RU.UTF-8", nullptr, "EN.txt"},
        LocaleCase{"EmptyValuesAreNotSet", "", "", "ru_RU.KOI8-R", "RU.txt"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// A fake home with a data root below it; each test runs whole hosts on it.
class FirstRun : public TestPhone {
 protected:
  // TestPhone::SetUp runs first so that Root() exists. The Environment is created only after that,
  // which clears the locale and home variables, and HOME is then pointed at the fake home. data_
  // is only named here; the host run or MapDataRoot in each test fills it.
  void SetUp() override {
    TestPhone::SetUp();
    home_ = Root() + "/home";
    data_ = Root() + "/data";
    fs::create_directories(home_);
    environment_.emplace();
    environment_->Set("HOME", home_);
  }
  // The Environment is reset before the phone is torn down, so the real variables are back before
  // any later teardown code runs.
  void TearDown() override {
    environment_.reset();
    TestPhone::TearDown();
  }
  // Runs the host with a script that opens the exit question and writes the state document.
  std::string RunAndAsk(const std::vector<std::pair<int, std::string>>& drives = {}) {
    // The script presses rsoft and then writes the state document to state.json. That file is read
    // back whole and returned, so a run that writes no document gives an empty string. RunHost
    // must return 0 or the expectation fails.
    std::string script = Root() + "/ask.script";
    std::string state = Root() + "/state.json";
    std::ofstream(script) << "press rsoft\nstate " << state << "\n";
    host::Options options;
    options.root = data_;
    options.script = script;
    options.drives = drives;
    EXPECT_EQ(host::RunHost(options, false), 0);
    std::ifstream in(state);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads the configuration file of drive 0 as raw bytes, and it must be exactly one ConfigBlock
  // long. On any other size the expectation fails and the value-initialized block is returned
  // instead of a partial copy.
  player::ConfigBlock Configuration() {
    std::ifstream in(data_ + "/0/ZBin/etc/Cadenzo.bcfg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    player::ConfigBlock block{};
    EXPECT_EQ(bytes.size(), sizeof block);
    if (bytes.size() == sizeof block) std::memcpy(&block, bytes.data(), sizeof block);
    return block;
  }
  std::string home_;
  std::string data_;
  std::optional<Environment> environment_;
};

// Looks for the bytes 0xD0 or 0xD1 anywhere in the text. The tests take either byte as a sign of
// Russian text in UTF-8.
bool HasCyrillic(const std::string& utf8) {
  return utf8.find("\xD0") != std::string::npos || utf8.find("\xD1") != std::string::npos;
}

// The popups and questions of the state document.
std::string PopupsOfState(const std::string& json) {
  // Returns everything from the first "popups" key to the end of the document, so later fields are
  // searched too. The result is empty when the key is missing, which the tests check before they
  // search it.
  std::size_t at = json.find("\"popups\"");
  return at == std::string::npos ? std::string() : json.substr(at);
}

// The rsoft press of RunAndAsk must have left a popup, and with the English pack that popup must
// contain no Cyrillic bytes.
TEST_F(FirstRun, AnEnglishDesktopGetsTheEnglishPack) {
  environment_->Set("LANG", "en_US.UTF-8");
  std::string state = RunAndAsk();
  EXPECT_STREQ(Configuration().languageFile.value, "0:\\ZBin\\Cadenzo\\EN.txt");
  std::string popups = PopupsOfState(state);
  EXPECT_FALSE(popups.empty()) << state;
  EXPECT_FALSE(HasCyrillic(popups)) << popups;
}

// The configuration the first run writes shows names from tags, while kConfigDefaults, which a
// phone's own configuration keeps, still has file names.
TEST_F(FirstRun, AFirstRunShowsTrackNamesFromTheirTags) {
  RunAndAsk();
  EXPECT_EQ(Configuration().showNames.value, player::ROW_TAG_NAME);
  // The built-in default, which a configuration of the phone's keeps, stays as it was.
  EXPECT_EQ(player::kConfigDefaults.showNames.value, player::ROW_FILE_NAME);
}

// With LANG set to Russian, the first run writes the RU pack and the exit question is shown in
// Russian.
TEST_F(FirstRun, ARussianDesktopGetsTheRussianPack) {
  environment_->Set("LANG", "ru_RU.UTF-8");
  std::string state = RunAndAsk();
  EXPECT_STREQ(Configuration().languageFile.value, "0:\\ZBin\\Cadenzo\\RU.txt");
  EXPECT_TRUE(HasCyrillic(PopupsOfState(state))) << state;
}

// The first run creates an English configuration, and the test then writes it back with a changed
// volume. A second run under a Russian locale must keep both the EN pack and the volume of 12, so
// the host does not rewrite a configuration that already exists.
TEST_F(FirstRun, AConfigurationThatExistsIsKept) {
  environment_->Set("LANG", "en_US.UTF-8");
  RunAndAsk();
  player::ConfigBlock mine = Configuration();
  mine.defaultVolume.value = 12;  // the default volume, as a user would change it
  std::ofstream(data_ + "/0/ZBin/etc/Cadenzo.bcfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(&mine), sizeof mine);
  environment_->Set("LANG", "ru_RU.UTF-8");
  RunAndAsk();
  EXPECT_STREQ(Configuration().languageFile.value, "0:\\ZBin\\Cadenzo\\EN.txt");
  EXPECT_EQ(Configuration().defaultVolume.value, 12);
}

// data_ is removed on each pass, so both locales get their own first run. The script presses lsoft
// and then rsoft in editor mode (true). The English exit question must be missing exactly when the
// locale is Russian, and the version title must be present in both languages.
TEST_F(FirstRun, TheEditorAloneSpeaksTheLocaleAndNamesTheProgramsVersion) {
  struct Case {
    const char* locale;
    bool russian;
  };
  for (const Case& c : {Case{"en_US.UTF-8", false}, Case{"ru_RU.UTF-8", true}}) {
    environment_->Set("LANG", c.locale);
    fs::remove_all(data_);
    const std::string script = Root() + "/editor.script";
    const std::string state = Root() + "/editor.json";
    std::ofstream(script) << "press lsoft\npress rsoft\nstate " << state << "\n";
    host::Options options;
    options.root = data_;
    options.script = script;
    options.argument = "0:\\ZBin\\Cadenzo\\img\\skin.cfg";
    ASSERT_EQ(host::RunHost(options, true), 0) << c.locale;
    std::ifstream in(state);
    const std::string popups = PopupsOfState(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    EXPECT_NE(popups.find("Cadenzo cfg editor v" CADENZO_VERSION), std::string::npos) << popups;
    EXPECT_EQ(popups.find("Close Cadenzo cfg editor?") == std::string::npos, c.russian) << popups;
    EXPECT_EQ(HasCyrillic(popups), c.russian) << popups;
  }
}

// Drive 4 is mapped to a card that has a ZBin/etc folder. The configuration must then go to the
// card and not to drive 0. Its English pack shows in the popups, which proves the player read the
// configuration from the card.
TEST_F(FirstRun, AMemoryCardWithAnEtcFolderGetsTheConfigurationThePlayerThenReads) {
  environment_->Set("LANG", "en_US.UTF-8");
  const std::string card = Root() + "/card";
  fs::create_directories(card + "/ZBin/etc");
  std::string state = RunAndAsk({{4, card}});
  EXPECT_FALSE(fs::exists(data_ + "/0/ZBin/etc/Cadenzo.bcfg"));
  std::ifstream in(card + "/ZBin/etc/Cadenzo.bcfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  player::ConfigBlock block{};
  ASSERT_EQ(bytes.size(), sizeof block);
  std::memcpy(&block, bytes.data(), sizeof block);
  EXPECT_STREQ(block.languageFile.value, "0:\\ZBin\\Cadenzo\\EN.txt");
  // The player read that one: it speaks the locale's language.
  std::string popups = PopupsOfState(state);
  EXPECT_FALSE(popups.empty()) << state;
  EXPECT_FALSE(HasCyrillic(popups)) << popups;
}

// A card without ZBin/etc gets no configuration file; it is written on drive 0 as usual.
TEST_F(FirstRun, AMemoryCardWithoutAnEtcFolderLeavesTheConfigurationOnThePhone) {
  environment_->Set("LANG", "en_US.UTF-8");
  const std::string card = Root() + "/card";
  fs::create_directories(card);
  RunAndAsk({{4, card}});
  EXPECT_STREQ(Configuration().languageFile.value, "0:\\ZBin\\Cadenzo\\EN.txt");
  EXPECT_FALSE(fs::exists(card + "/ZBin/etc/Cadenzo.bcfg"));
}

// "My Sounds" is chosen over an existing ~/Music because user-dirs.dirs names it. After the run,
// drive 1 is unmapped again, but the configuration keeps "1:\". Calling MapDataRoot once more maps
// drive 1 to the user's folder again.
TEST_F(FirstRun, TheMusicFolderOfUserDirsBecomesDriveOne) {
  fs::create_directories(home_ + "/.config");
  fs::create_directories(home_ + "/My Sounds");
  fs::create_directories(home_ + "/Music");
  std::ofstream(home_ + "/.config/user-dirs.dirs")
      << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      << "XDG_MUSIC_DIR=\"$HOME/My Sounds\"\n";
  EXPECT_EQ(host::UserMusicFolder(), home_ + "/My Sounds");
  RunAndAsk();
  EXPECT_EQ(fw::host::DriveFolder(1), "");  // the host is reset after its run
  EXPECT_STREQ(Configuration().musicFolder.value, "1:\\");
  host::Options options;
  host::MapDataRoot(options, data_);
  EXPECT_EQ(fw::host::DriveFolder(1), home_ + "/My Sounds");
}

// XDG_CONFIG_HOME replaces ~/.config as the place of user-dirs.dirs, and an absolute quoted path
// is taken as it stands.
TEST_F(FirstRun, XdgConfigHomeAndAbsoluteMusicDirs) {
  std::string config = Root() + "/config";
  std::string music = Root() + "/elsewhere/music";
  fs::create_directories(config);
  fs::create_directories(music);
  environment_->Set("XDG_CONFIG_HOME", config);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_MUSIC_DIR=\"" << music << "\"\n";
  EXPECT_EQ(host::UserMusicFolder(), music);
}

// The line is the whole content of user-dirs.dirs. musicFolderExists decides whether ~/Music
// exists as the fallback.
struct UserDirsCase {
  const char* name;
  std::string line;
  bool musicFolderExists;
  const char* expected;  // below the home; nullptr: none
};

void PrintTo(const UserDirsCase& c, std::ostream* os) {
  *os << c.name;
}

class UserDirs : public FirstRun, public ::testing::WithParamInterface<UserDirsCase> {};

// ~/Tunes always exists, so the case's line alone decides whether it is chosen. An empty expected
// string means no music folder at all.
TEST_P(UserDirs, NameTheMusicFolder) {
  const UserDirsCase& c = GetParam();
  fs::create_directories(home_ + "/.config");
  fs::create_directories(home_ + "/Tunes");
  if (c.musicFolderExists) fs::create_directories(home_ + "/Music");
  std::ofstream(home_ + "/.config/user-dirs.dirs") << c.line << "\n";
  std::string expected = c.expected != nullptr ? home_ + c.expected : "";
  EXPECT_EQ(host::UserMusicFolder(), expected);
}

// A quoted "$HOME/..." path is used, and a trailing slash is dropped. Any line the parser rejects
// falls back to ~/Music: an unquoted or relative value, the home itself, a comment, or another
// key. A named folder that is missing gives no folder even though a fallback exists in the other
// cases.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserDirs,
    ::testing::Values(
        UserDirsCase{"HomeRelative", "XDG_MUSIC_DIR=\"$HOME/Tunes\"", true, "/Tunes"},
        UserDirsCase{"TrailingSlash", "XDG_MUSIC_DIR=\"$HOME/Tunes/\"", true, "/Tunes"},
        UserDirsCase{"NoFileEntryFallsBackToMusic", "XDG_VIDEOS_DIR=\"$HOME/Tunes\"", true,
                     "/Music"},
        UserDirsCase{"CommentedOut", "# XDG_MUSIC_DIR=\"$HOME/Tunes\"", true, "/Music"},
        UserDirsCase{"TheHomeItselfMeansNone", "XDG_MUSIC_DIR=\"$HOME/\"", true, "/Music"},
        UserDirsCase{"UnquotedIsIgnored", "XDG_MUSIC_DIR=$HOME/Tunes", true, "/Music"},
        UserDirsCase{"RelativeIsIgnored", "XDG_MUSIC_DIR=\"Tunes\"", true, "/Music"},
        UserDirsCase{"AMissingFolderIsNone", "XDG_MUSIC_DIR=\"$HOME/Gone\"", false, nullptr},
        UserDirsCase{"NeitherExists", "", false, nullptr}),
    [](const ::testing::TestParamInfo<UserDirsCase>& info) {
      // Uses the case name as the test name.
      return std::string(info.param.name);
    });

// MapDataRoot alone, without running the host, maps ~/Music as drive 1 and writes a configuration
// whose music folder is "1:\".
TEST_F(FirstRun, MusicBelowTheHomeIsDriveOneWhenNothingElseIs) {
  fs::create_directories(home_ + "/Music");
  host::Options options;
  host::MapDataRoot(options, data_);
  EXPECT_EQ(fw::host::DriveFolder(1), home_ + "/Music");
  EXPECT_STREQ(Configuration().musicFolder.value, "1:\\");
}

// Without any music folder, drive 1 stays unmapped and the configuration keeps the default music
// folder.
TEST_F(FirstRun, WithoutAMusicFolderTheDefaultsStand) {
  host::Options options;
  host::MapDataRoot(options, data_);
  EXPECT_EQ(fw::host::DriveFolder(1), "");
  EXPECT_STREQ(Configuration().musicFolder.value, player::kConfigDefaults.musicFolder.value);
}

// A --drive 1 option replaces ~/Music, so the music folder stays at its default and is not "1:\".
TEST_F(FirstRun, ADriveOptionOrAFolderOfTheRootWinsOverTheMusicFolder) {
  fs::create_directories(home_ + "/Music");
  std::string mine = Root() + "/mine";
  fs::create_directories(mine);
  host::Options options;
  options.drives.emplace_back(1, mine);
  host::MapDataRoot(options, data_);
  EXPECT_EQ(fw::host::DriveFolder(1), mine);
  EXPECT_STREQ(Configuration().musicFolder.value, player::kConfigDefaults.musicFolder.value);

  // Next, after unmapping, a folder named "1" in the data root takes drive 1 even with no options.
  fw::host::UnmapDrives();
  std::string other = Root() + "/data2";
  fs::create_directories(other + "/1");
  host::MapDataRoot(host::Options{}, other);
  EXPECT_EQ(fw::host::DriveFolder(1), other + "/1");
}

}  // namespace
