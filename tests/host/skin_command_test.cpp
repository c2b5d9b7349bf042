// The remote's skin commands: "set skin NAME" switches to an installed skin as the Skins list does
// and the state document names it; a name that is no installed skin, or a path, is refused.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"
#include "tests/support/test_phone.h"

namespace {

class SkinCommand : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    FillDriveZero();
    StartPlayer();
    ASSERT_TRUE(PlayerRunning());
    host::UseSettingsFile(Root());  // the remote's set and get reach the player
  }
  void TearDown() override {
    fw::host::SetCommandProvider({});
    player::UseSettingsFile({});
    TestPhone::TearDown();
  }
  // Runs one remote line; its status, what it printed and what it said was wrong.
  static int Remote(const std::string& command, std::string* printed, std::string* errors) {
    std::istringstream script("remote " + command + "\n");
    std::ostringstream said;
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    const int status = host::RunScript(script, said);
    std::cout.rdbuf(old);
    *printed = out.str();
    *errors = said.str();
    return status;
  }
};

TEST_F(SkinCommand, SetSkinSwitchesToAnInstalledSkinAndGetSkinNamesIt) {
  std::string printed, errors;
  ASSERT_EQ(Remote("get skin", &printed, &errors), 0) << errors;
  EXPECT_EQ(printed, "default\n");
  for (const char* name : {"Contrast", "Midnight", "default"}) {
    ASSERT_EQ(Remote(std::string("set skin ") + name, &printed, &errors), 0) << errors;
    EXPECT_EQ(player::Snapshot().skin, name);
    EXPECT_NE(host::StateDocument().find(std::string("\"skin\": \"") + name + "\""),
              std::string::npos);
  }
}

TEST_F(SkinCommand, NamesThatAreNoInstalledSkinAreRefusedAndTheSkinStays) {
  std::string printed, errors;
  ASSERT_EQ(Remote("set skin Midnight", &printed, &errors), 0) << errors;
  for (const char* name : {"Nowhere", "..\\img", "0:\\ZBin\\Cadenzo\\img\\", "midnight"}) {
    EXPECT_EQ(Remote(std::string("set skin ") + name, &printed, &errors), 2) << name;
    EXPECT_NE(errors.find(std::string("no skin is called ") + name), std::string::npos) << errors;
    EXPECT_EQ(player::Snapshot().skin, "Midnight") << name;
  }
}

}  // namespace
