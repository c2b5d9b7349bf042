// The bundled skins, the Skins list and the skin in use, end to end: the built player run with key
// scripts on a fresh data root, its state documents and its screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SkinsList : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cadenzo-skins-list-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the player on the test's data root with a script; the script's files land in folder_.
  void Run(const std::string& script, const std::string& extra = "") {
    std::ofstream(folder_ / "run.script") << script;
    const std::string command = "cd '" + folder_.string() + "' && " +
                                std::string(CADENZO_BINARY_DIR) + "/cadenzo --root '" +
                                Root().string() + "' --drive 1='" + folder_.string() + "' " +
                                extra + " --script run.script > output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A text field of a state document.
  static std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": \"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "(none)";
    const std::size_t start = at + key.size();
    return json.substr(start, json.find('"', start) - start);
  }
  fs::path Root() const { return folder_ / "root"; }
  fs::path Skins() const { return Root() / "0" / "ZBin" / "Cadenzo" / "skins"; }

  fs::path folder_;
};

// The tools menu is the main menu's fourth row; the Skins list is the tools menu's sixth.
constexpr const char* kOpenSkinsList =
    "press lsoft\npress down\npress down\npress down\npress enter\n"
    "press down\npress down\npress down\npress down\npress down\npress enter\n";

TEST_F(SkinsList, TheFirstRunBringsTwoMoreSkinsAndTheListSwitchesAndKeepsTheChoice) {
  Run(std::string("state first.json\nshot first.png\n") + kOpenSkinsList +
      "state list.json\n"
      // default, Contrast, Midnight: the third row
      "press down\npress down\npress enter\nwait 1\nstate chosen.json\nshot chosen.png\n");
  EXPECT_TRUE(fs::is_regular_file(Skins() / "Midnight" / "skin.txt"));
  EXPECT_TRUE(fs::is_regular_file(Skins() / "Contrast" / "skin.cfg"));
  EXPECT_EQ(Field(Read("first.json"), "skin"), "default");
  EXPECT_EQ(Field(Read("list.json"), "top"), "skins");
  EXPECT_EQ(Field(Read("chosen.json"), "top"), "player");
  EXPECT_EQ(Field(Read("chosen.json"), "skin"), "Midnight");
  EXPECT_NE(Read("first.png"), Read("chosen.png"));

  // The next start keeps it.
  Run("state again.json\n");
  EXPECT_EQ(Field(Read("again.json"), "skin"), "Midnight");
}

TEST_F(SkinsList, TheKeyMapActionOpensTheList) {
  Run("state first.json\n");  // the first run writes the key map
  std::ofstream(Root() / "0" / "ZBin" / "Cadenzo" / "czkeys.cfg", std::ios::app) << "7=skins\n";
  Run("press 7\nstate list.json\npress red\nstate closed.json\n");
  EXPECT_EQ(Field(Read("list.json"), "top"), "skins");
  EXPECT_EQ(Field(Read("closed.json"), "top"), "player");
  EXPECT_EQ(Field(Read("closed.json"), "skin"), "default");
}

TEST_F(SkinsList, ASkinFolderThatIsGoneGivesWayToTheDefaultSkinWithAPopup) {
  Run(std::string(kOpenSkinsList) + "press down\npress enter\nstate chosen.json\n");
  ASSERT_EQ(Field(Read("chosen.json"), "skin"), "Contrast");
  // The skin in use is looked for at the redraws: the next run finds its folder gone.
  fs::remove_all(Skins() / "Contrast");
  Run("wait 2\nstate after.json\n");
  const std::string after = Read("after.json");
  EXPECT_EQ(Field(after, "skin"), "default");
  EXPECT_NE(after.find("The skin Contrast is gone: back to the default skin"), std::string::npos)
      << after;
}

TEST_F(SkinsList, AZipDroppedOnTheWindowIsInstalled) {
  fs::create_directories(folder_ / "pack" / "Drop");
  std::ofstream(folder_ / "pack" / "Drop" / "skin.cfg") << std::string(48, '\0');
  ASSERT_EQ(
      std::system(("cd '" + (folder_ / "pack").string() + "' && zip -qr ../Drop.zip Drop").c_str()),
      0);
  Run("drop " + (folder_ / "Drop.zip").string() + "\nwait 1\nstate dropped.json\n");
  EXPECT_TRUE(fs::is_regular_file(Skins() / "Drop" / "skin.cfg"));
  EXPECT_NE(Read("dropped.json").find("installed skin Drop"), std::string::npos);
}

}  // namespace

namespace {

int RunPreview(const std::string& skinFolder, const std::string& out) {
  const std::string command = std::string(CADENZO_BINARY_DIR) + "/cadenzo --skin-preview '" +
                              skinFolder + "' '" + out + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SkinsList, ThePreviewDrawsEachSkinsScreenAndRefusesAFolderWithoutSkin) {
  const std::string assets = std::string(CADENZO_SOURCE_DIR) + "/assets";
  ASSERT_EQ(RunPreview(assets + "/skin", (folder_ / "default.png").string()), 0);
  ASSERT_EQ(RunPreview(assets + "/skins/Midnight", (folder_ / "midnight.png").string()), 0);
  const std::string plain = FileText(folder_ / "default.png");
  const std::string midnight = FileText(folder_ / "midnight.png");
  EXPECT_EQ(plain.substr(1, 3), "PNG");
  EXPECT_EQ(midnight.substr(1, 3), "PNG");
  EXPECT_NE(plain, midnight);
  // The same skin draws the same picture: the demo playlist on the virtual clock.
  ASSERT_EQ(RunPreview(assets + "/skin", (folder_ / "again.png").string()), 0);
  EXPECT_EQ(FileText(folder_ / "again.png"), plain);

  EXPECT_EQ(RunPreview(folder_.string(), (folder_ / "none.png").string()), 1);
  EXPECT_FALSE(fs::exists(folder_ / "none.png"));
}

}  // namespace
