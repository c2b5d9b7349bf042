// The message handler and the inter-process protocol: commands from other programs, the double
// start, the configuration update, the auto-exit timer and the idle-screen icon.
#include <chrono>
#include <cstring>

#include "player/core/lang.h"
#include "player/program.h"
#include "tests/core/core_phone.h"
#include "tests/support/case_names.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

const player::Messages::RaiseRequest& LastRaise() {
  return player::Program().messages.LastRaise();
}

// Sends the record's address as the parameter of an IPC message to the MMI process, then runs the
// host loop until idle. The player's handler has therefore run before the caller reads the record
// back, and a record on the caller's stack stays valid for the whole delivery.
void Broadcast(std::uint32_t submess, fw::IpcRecord* record) {
  fw::SendMessage(fw::MMI_PROCESS_ID, fw::MSG_IPC, submess,
                  reinterpret_cast<std::intptr_t>(record));
  fw::host::RunUntilIdle();
}

// Playlist 0 holds one track whose file is missing: a command that plays anything shows
// "Can not find file!"; the stop command tells "Grantee" that nothing plays.
class IpcCommands : public CorePhone {
 protected:
  // A send-file-name setting of 1 makes the player report names to "Grantee". The "before" text is
  // a baseline that a stop replaces, so Acted can tell a command that ran from one that was
  // ignored.
  void SetUp() override {
    CorePhone::SetUp();
    settings_.sendFileName.value = 1;
    WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\gone.mp3"});
    StartWithSettings();
    player::Program().messages.SendNowPlaying("before");
    RunUntilIdle();
    ASSERT_EQ(fw::host::NowPlaying(), "before");
  }
  // A play, next or previous command reaches the missing track and shows the popup, while a stop
  // replaces the "before" text; either one counts as the command acting.
  bool Acted() {
    return PopupCount("Can not find file!") > 0 || fw::host::NowPlaying() != "before";
  }
};

// One row of the command table: the name gives the test its name through CaseName, submess is the
// IPC submessage, and acts tells whether the player carries out the command.
struct CommandCase {
  const char* name;
  std::uint32_t submess;
  const char* sender;
  bool acts;
};

class IpcCommandTable : public IpcCommands, public ::testing::WithParamInterface<CommandCase> {};

// The receipt goes from 41 to 42 for every command addressed to the player, whoever sent it. Only
// the sender decides whether the command is carried out.
TEST_P(IpcCommandTable, RaisesTheReceiptAndActsOnlyForControl) {
  const CommandCase& c = GetParam();
  char receiver[] = "Cadenzo";  // compared as text, not by address
  fw::IpcRecord record{receiver, c.sender, fw::IpcReceipt{41}};
  Broadcast(c.submess, &record);
  EXPECT_EQ(record.payload, fw::IpcPayload{fw::IpcReceipt{42}});
  EXPECT_EQ(Acted(), c.acts);
  EXPECT_TRUE(PlayerRunning());
}

// Submessages 2 to 5 act only for the sender "Control". "control" and "Controller" are refused, so
// the sender must match exactly, case and length included.
INSTANTIATE_TEST_SUITE_P(Commands, IpcCommandTable,
                         ::testing::Values(CommandCase{"ToggleFromControl", 2, "Control", true},
                                           CommandCase{"StopFromControl", 3, "Control", true},
                                           CommandCase{"NextFromControl", 4, "Control", true},
                                           CommandCase{"PreviousFromControl", 5, "Control", true},
                                           CommandCase{"ToggleFromOther", 2, "Remote", false},
                                           CommandCase{"StopFromOther", 3, "control", false},
                                           CommandCase{"NextFromOther", 4, "Controller", false},
                                           CommandCase{"PreviousFromOther", 5, "XTask", false}),
                         CaseName{});

// None of these records changes its receipt of 7: a receiver other than exactly "Cadenzo" is
// refused, and so is a submessage such as 0, 99 or 1000 sent to the right receiver.
TEST_F(IpcCommands, MessagesNotForThePlayerAreIgnored) {
  struct Case {
    const char* receiver;
    std::uint32_t submess;
  } cases[] = {{"Nobody", 2},  {"cadenzo", 3},  {"Cadenzo2", 4},  {"", 5},
               {"Cadenzo", 0}, {"Cadenzo", 99}, {"Cadenzo", 1000}};  // 6..15 are Control requests
  for (const Case& c : cases) {
    fw::IpcRecord record{c.receiver, "Control", fw::IpcReceipt{7}};
    Broadcast(c.submess, &record);
    EXPECT_EQ(record.payload, fw::IpcPayload{fw::IpcReceipt{7}}) << c.receiver << " " << c.submess;
  }
  // A record with no receiver at all is also left untouched, rather than being compared as text.
  fw::IpcRecord noReceiver{nullptr, "Control", fw::IpcReceipt{7}};
  Broadcast(2, &noReceiver);
  EXPECT_EQ(noReceiver.payload, fw::IpcPayload{fw::IpcReceipt{7}});
  fw::SendMessage(fw::MMI_PROCESS_ID, fw::MSG_IPC, 2, 0);  // no record at all
  RunUntilIdle();
  EXPECT_FALSE(Acted());
  EXPECT_TRUE(PlayerRunning());
}

// Submessage 1 is another copy's announcement. The player writes its own process id into the
// answer so that the other copy can find it, and it neither ends nor shows a popup itself.
TEST_F(IpcCommands, AnotherCopysAnnouncementGetsThisProcessId) {
  char name[] = "Cadenzo";  // another copy's own name object
  fw::IpcRecord record{name, name, fw::IpcAnnouncementAnswer{}};
  Broadcast(1, &record);
  EXPECT_EQ(record.payload, fw::IpcPayload{fw::IpcAnnouncementAnswer{
                                static_cast<int>(player::Program().process.ProcessId())}});
  EXPECT_TRUE(PlayerRunning());
  EXPECT_EQ(PopupCount("Already Started!"), 0);
}

// While the player's GUI is on top, no raise request is recorded and the receiver stays null. Once
// the idle screen covers the GUI, the request goes from "Cadenzo" to "XTask" with the player's
// process id, and delivering it puts the GUI back on top.
TEST_F(IpcCommands, ToDevelopAsksXTaskOnlyWhenThePlayerIsHidden) {
  player::Program().messages.BringPlayerToFrontIfHidden();  // on top: nothing is sent
  EXPECT_EQ(LastRaise().receiver, nullptr);
  fw::host::ShowIdleScreen();
  RunUntilIdle();
  player::Program().messages.BringPlayerToFrontIfHidden();
  EXPECT_STREQ(LastRaise().receiver, "XTask");
  EXPECT_STREQ(LastRaise().sender, "Cadenzo");
  EXPECT_EQ(LastRaise().processId, static_cast<int>(player::Program().process.ProcessId()));
  RunUntilIdle();
  EXPECT_TRUE(fw::IsGuiOnTop(MainGui()));
}

// Each message has a record of its own: the raise posted for a skipped line is still addressed to
// "XTask" when it is delivered, although the next line's name goes to "Grantee" in the same turn.
TEST_F(CorePhone, SkippingAMissingLineWhileHiddenStillBringsThePlayerToTheFront) {
  settings_.sendFileName.value = 1;  // the file name
  // A one-byte file is enough for the second line to exist, while gone.mp3 is never written.
  WriteFile("0:\\Sounds\\here.mp3", std::string(1, '\0'));
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\gone.mp3", "0:\\Sounds\\here.mp3"});
  StartWithSettings();
  fw::host::ShowIdleScreen();
  RunUntilIdle();
  ASSERT_FALSE(fw::IsGuiOnTop(MainGui()));
  player::Program().playback.TogglePlayback();  // the first line is missing: skipped for the second
  RunUntilIdle();
  // The popup appears once for the missing first line, and the name sent to "Grantee" is the
  // second track's.
  EXPECT_EQ(PopupCount("Can not find file!"), 1);
  EXPECT_EQ(fw::host::NowPlaying(), "here");
  EXPECT_TRUE(fw::IsGuiOnTop(MainGui()));
}

// The text is handed over as a pointer, and the caller's buffer is destroyed before the loop
// delivers the message.
TEST_F(IpcCommands, GranteeTextOutlivesTheCallersBuffer) {
  {
    std::string text = "Artist - Title \xD0\x96";
    player::Program().messages.SendNowPlaying(text.c_str());
    // Overwriting the buffer before delivery means that a kept pointer, instead of a copy, would
    // make "Grantee" receive x's.
    text.assign(text.size(), 'x');
  }
  RunUntilIdle();
  EXPECT_EQ(fw::host::NowPlaying(), "Artist - Title \xD0\x96");
  // A text longer than the buffer is cut at a whole character.
  std::string longText(400, 'a');
  // The text is 400 ASCII bytes followed by 400 two-byte characters, 1200 bytes in all. A cut at
  // an odd byte past the first 400 would split a character and fail the UTF-8 check.
  for (int i = 0; i < 400; ++i) longText += "\xD0\x96";
  player::Program().messages.SendNowPlaying(longText.c_str());
  RunUntilIdle();
  std::string got = fw::host::NowPlaying();
  EXPECT_TRUE(fw::IsValidUtf8(got));
  // More than 1000 of the 1200 bytes survive, and what arrives is an exact prefix of the text.
  EXPECT_GT(got.size(), 1000u);
  EXPECT_EQ(got, longText.substr(0, got.size()));
}

// ---- Double start -------------------------------------------------------------------------------

TEST_F(CorePhone, SecondStartInTheSameHostEndsAndLeavesTheFirstAlone) {
  // The second copy is started with the three-line playlist, so a line count of 2 afterwards shows
  // that the first copy kept its own playlist.
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\a.mp3", "0:\\Sounds\\b.mp3"});
  WritePlaylist("0:\\Sounds\\other.m3u", {"0:\\x1.mp3", "0:\\x2.mp3", "0:\\x3.mp3"});
  StartWithSettings();
  const std::uint32_t firstId = player::Program().process.ProcessId();
  // A volume of 11 differs from the configured default, so reading 11 later shows that the second
  // start did not reload the settings into the running copy.
  player::Program().playback.SetVolume(11);  // changed by the user since the start

  StartPlayer("0:\\Sounds\\other.m3u");  // the loader starts a second copy

  EXPECT_EQ(PopupCount("Already Started!"), 1);
  EXPECT_TRUE(PlayerRunning());
  EXPECT_EQ(player::Program().process.ProcessId(), firstId);
  EXPECT_NE(fw::FindProcess(static_cast<int>(firstId)), nullptr);
  EXPECT_TRUE(fw::IsGuiOnTop(MainGui()));
  EXPECT_EQ(player::Program().playlists.LineCount(0), 2);  // the new copy's playlist is not loaded
  EXPECT_EQ(player::PlaybackNow().volume, 11);
  // No second copy is left alive once the double start has been handled.
  EXPECT_EQ(player::Program().secondCopies.Alive(), 0);

  // The first copy goes on as before.
  Advance(30s);
  EXPECT_TRUE(PlayerRunning());
  EXPECT_EQ(PopupCount("Already Started!"), 1);
  // The second copy released its image: once the first ends, no copy of the program is left.
  fw::CloseProcess(MainProcess());
  RunUntilIdle();
  EXPECT_FALSE(PlayerRunning());
}

// With popups off, the second start is refused just the same, only without the "Already Started!"
// popup.
TEST_F(CorePhone, SecondStartWithoutPopupsEndsSilently) {
  settings_.showPopups.value = 0;
  StartWithSettings();
  StartPlayer();
  EXPECT_EQ(PopupCount("Already Started!"), 0);
  EXPECT_TRUE(PlayerRunning());
  EXPECT_EQ(player::Program().secondCopies.Alive(), 0);
}

// A check with no other copy running gets no answer, and the player keeps running.
TEST_F(CorePhone, AnsweredAnnouncementEndsThisCopy) {
  StartWithSettings();
  player::Program().messages.CheckDoubleRun();  // nobody answered
  RunUntilIdle();
  EXPECT_TRUE(PlayerRunning());

  // From here on, every announcement is answered with kOtherHostCopyId by the process created for
  // that copy.
  RunCopyInAnotherHost();
  player::Program().messages.AnnounceStart();  // answered by the copy in the other host
  RunUntilIdle();
  // The raise goes to "XTask" with the other copy's id, so the running copy is brought forward
  // while this one ends with the popup.
  EXPECT_STREQ(LastRaise().receiver, "XTask");
  EXPECT_EQ(LastRaise().processId, kOtherHostCopyId);
  EXPECT_FALSE(PlayerRunning());
  EXPECT_EQ(PopupCount("Already Started!"), 1);
}

// A copy in a second host learns of the running copy in the first and ends: its clean-up must
// not tell "Grantee" that nothing plays, since the running copy plays on.
TEST_F(IpcCommands, CopyEndedByTheDoubleStartLeavesTheNameReceiverAlone) {
  // The IpcCommands fixture has already reported "before" to "Grantee", so an unchanged text shows
  // that the ending copy sent no "nothing plays" report.
  RunCopyInAnotherHost();
  player::Program().messages.AnnounceStart();  // the running copy answers
  RunUntilIdle();
  ASSERT_FALSE(PlayerRunning());
  EXPECT_EQ(fw::host::NowPlaying(), "before");
}

// ---- Configuration update -----------------------------------------------------------------------

std::string LangFile(const char* entry28) {
  std::string text;
  for (int i = 0; i < player::LANG_COUNT - 1; ++i) {
    text += i == 28 ? std::string(entry28) : "t" + std::to_string(i);
    text += "\r\n";
  }
  return text + "xx\r\n";
}

class ConfigUpdate : public CorePhone {
 protected:
  // The path is copied into the fixture's own buffer because the message carries only its address,
  // which must stay valid until the loop has run. Paths must fit into 128 bytes including the
  // terminator.
  void SendUpdate(const char* path) {
    std::strcpy(path_, path);
    fw::SendMessage(MainProcess(), fw::MSG_RECONFIGURE, 0, reinterpret_cast<std::intptr_t>(path_));
    RunUntilIdle();
  }
  char path_[128] = {};
};

// The tests in this group read entry 28 as the ConfigUpdated text, so a second language file shows
// whether the texts were read again.
TEST_F(ConfigUpdate, ReloadsSettingsAndTextsButNotPlayModeOrVolume) {
  WriteFile("0:\\ZBin\\Cadenzo\\RU.txt", LangFile("Reloaded once"));
  StartWithSettings();
  ASSERT_STREQ(player::LangText(player::TextId::ConfigUpdated), "Reloaded once");
  ASSERT_FALSE(player::Program().messages.AutoExitRuns());

  settings_.showNames.value = 1;
  settings_.autoExitMinutes.value = 5;
  settings_.playMode.value = 3;
  settings_.defaultVolume.value = 12;
  WriteSettings();
  WriteFile("0:\\ZBin\\Cadenzo\\RU.txt", LangFile("Reloaded twice"));
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");

  // The new show-names value of 1 is in force, and the row text follows it.
  EXPECT_EQ(player::Program().config.ShowNames(), 1);
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_WHOLE_TEXT);
  EXPECT_STREQ(player::LangText(player::TextId::ConfigUpdated), "Reloaded twice");
  EXPECT_EQ(PopupCount("Reloaded twice"), 1);
  // The update starts the auto-exit timer and counts its idle periods from 0 again.
  EXPECT_TRUE(player::Program().messages.AutoExitRuns());
  EXPECT_EQ(player::Program().messages.IdlePeriods(), 0u);
  // The play mode and volume keep their values from the start, 0 and 6 here, even though the file
  // now says 3 and 12.
  EXPECT_EQ(player::PlaybackNow().playmode, 0);
  EXPECT_EQ(player::PlaybackNow().volume, 6);
  EXPECT_TRUE(PlayerRunning());
}

// A different drive, a different file name, an empty path and a null parameter are all ignored.
// The file's new show-names value of 0 is never read, so the value of 2 from the start stays, and
// no popup appears.
TEST_F(ConfigUpdate, OtherPathsAreIgnored) {
  StartWithSettings();
  settings_.showNames.value = 0;
  WriteSettings();
  for (const char* path : {"4:\\ZBin\\etc\\Cadenzo.bcfg", "0:\\ZBin\\etc\\Other.bcfg", ""}) {
    SendUpdate(path);
  }
  fw::SendMessage(MainProcess(), fw::MSG_RECONFIGURE, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(player::Program().config.ShowNames(), 2);
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_FILE_NAME);
  EXPECT_EQ(PopupCount("Cadenzo Config Updated!"), 0);
}

// The popup decision uses the settings just reloaded: the second update switches popups off and so
// shows no second popup.
TEST_F(ConfigUpdate, PopupFollowsTheNewSetting) {
  StartWithSettings();
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");
  EXPECT_EQ(PopupCount("Cadenzo Config Updated!"), 1);
  settings_.showPopups.value = 0;
  WriteSettings();
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");
  EXPECT_EQ(PopupCount("Cadenzo Config Updated!"), 1);
}

// ---- Auto-exit ----------------------------------------------------------------------------------

class AutoExitMinutes : public CorePhone, public ::testing::WithParamInterface<int> {};

// The timer already counts one idle period at the start. The player is still running one tick
// before the configured minutes have passed and ends exactly at that tick.
TEST_P(AutoExitMinutes, EndsThePlayerAfterItsMinutesWithoutKeys) {
  settings_.autoExitMinutes.value = GetParam();
  StartWithSettings();
  ASSERT_EQ(player::Program().messages.IdlePeriods(), 1u);
  Advance(std::chrono::minutes(GetParam()) - fw::Ticks{1});
  EXPECT_TRUE(PlayerRunning());
  Advance(fw::Ticks{1});
  EXPECT_FALSE(PlayerRunning());
}

INSTANTIATE_TEST_SUITE_P(Minutes, AutoExitMinutes, ::testing::Values(1, 2));

// With the settings as the fixture sets them up, the timer never starts, so even three hours of
// virtual time do not end the player.
TEST_F(CorePhone, AutoExitNeverWithZeroMinutes) {
  StartWithSettings();
  EXPECT_FALSE(player::Program().messages.AutoExitRuns());
  Advance(3h);
  EXPECT_TRUE(PlayerRunning());
}

TEST_F(CorePhone, AKeyOnThePlayerScreenPostponesAutoExit) {
  settings_.autoExitMinutes.value = 1;
  StartWithSettings();
  Advance(50s);
  // A key on the player's screen at 50 s sets the idle-period count back to 0.
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(player::Program().messages.IdlePeriods(), 0u);
  // The running timer counts on from 0: 60 s, 75, 90, 105 and at 120 s the fifth period.
  Advance(70s - fw::Ticks{1});
  EXPECT_TRUE(PlayerRunning());
  Advance(fw::Ticks{1});
  EXPECT_FALSE(PlayerRunning());
}

// The ConfigUpdate fixture supplies SendUpdate for the auto-exit tests.
class AutoExitUpdate : public ConfigUpdate {};

// An update at 50 s restarts the count just as a key does, so the player ends at 120 s rather than
// at 60 s.
TEST_F(AutoExitUpdate, ConfigurationUpdatePostponesIt) {
  settings_.autoExitMinutes.value = 1;
  StartWithSettings();
  Advance(50s);
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");
  Advance(70s - fw::Ticks{1});
  EXPECT_TRUE(PlayerRunning());
  Advance(fw::Ticks{1});
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(AutoExitUpdate, SwitchedOnByAnUpdate) {
  StartWithSettings();
  // The first 100 s pass with the timer off, so the five minutes can only be counted from the
  // update.
  Advance(100s);
  settings_.autoExitMinutes.value = 5;
  WriteSettings();
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");
  // Counted from the update: 21 periods of 15 s make more than 5 minutes.
  Advance(315s - fw::Ticks{1});
  EXPECT_TRUE(PlayerRunning());
  Advance(fw::Ticks{1});
  EXPECT_FALSE(PlayerRunning());
}

// Switching auto-exit off stops the running timer at its next 15-second tick, and after that the
// player runs on for an hour.
TEST_F(AutoExitUpdate, SwitchedOffByAnUpdateStopsAtTheNextTick) {
  settings_.autoExitMinutes.value = 5;
  StartWithSettings();
  Advance(100s);
  settings_.autoExitMinutes.value = 0;
  WriteSettings();
  SendUpdate("0:\\ZBin\\etc\\Cadenzo.bcfg");
  Advance(15s);
  EXPECT_FALSE(player::Program().messages.AutoExitRuns());
  Advance(1h);
  EXPECT_TRUE(PlayerRunning());
}

// ---- Idle-screen icon -------------------------------------------------------------------------

struct IconCase {
  // rgb is the solid colour written into that status's image and expected at the icon's place.
  const char* name;
  player::PlayStatus status;
  std::uint8_t rgb[3];
};

class IdleIcon : public CorePhone, public ::testing::WithParamInterface<IconCase> {};

// Each status has its own 10-pixel image in a distinct colour, and the icon is placed at 20, 30.
// The 2 s advance lets the idle screen and the icon be drawn before the snapshot is taken.
TEST_P(IdleIcon, DrawsTheStatusImageAtItsPlace) {
  settings_.idleIconPosition.x = 20;
  settings_.idleIconPosition.y = 30;
  WritePng("0:\\ZBin\\Cadenzo\\img\\stop_idle.png", 10, 250, 0, 0);
  WritePng("0:\\ZBin\\Cadenzo\\img\\pause_idle.png", 10, 0, 250, 0);
  WritePng("0:\\ZBin\\Cadenzo\\img\\play_idle.png", 10, 0, 0, 250);
  StartWithSettings();
  player::Program().playback.ShowTrackState(GetParam().status, 0, 0);
  fw::host::ShowIdleScreen();
  Advance(2s);
  ASSERT_EQ(TopKind(), "idle");

  int w = 0, h = 0;
  std::vector<std::uint8_t> screen = fw::host::Snapshot(&w, &h);
  // The snapshot holds 4 bytes per pixel in rows of w pixels, so pixel (25, 35) starts at byte (35
  // * w + 25) * 4.
  auto pixel = [&](int x, int y) { return &screen[(static_cast<std::size_t>(y) * w + x) * 4]; };
  // These are the two opposite corners and the centre of the 10-by-10 square that covers x 20 to
  // 29 and y 30 to 39.
  for (auto [x, y] : {std::pair{20, 30}, std::pair{29, 39}, std::pair{25, 35}}) {
    const std::uint8_t* p = pixel(x, y);
    EXPECT_EQ(p[0], GetParam().rgb[0]) << x << "," << y;
    EXPECT_EQ(p[1], GetParam().rgb[1]) << x << "," << y;
    EXPECT_EQ(p[2], GetParam().rgb[2]) << x << "," << y;
  }
  // Outside the icon the idle screen shows its own content.
  for (auto [x, y] : {std::pair{19, 30}, std::pair{30, 39}, std::pair{25, 40}}) {
    const std::uint8_t* p = pixel(x, y);
    bool iconColour =
        p[0] == GetParam().rgb[0] && p[1] == GetParam().rgb[1] && p[2] == GetParam().rgb[2];
    EXPECT_FALSE(iconColour) << x << "," << y;
  }
}

// Only the stop image exists, so any icon drawn would show up as the pure colour 250, 0, 0.
class IdleIconAtTheLimits : public CorePhone, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(IdleIconAtTheLimits, IsDrawnNowhere) {
  WritePng("0:\\ZBin\\Cadenzo\\img\\stop_idle.png", 10, 250, 0, 0);
  // INT32_MAX - 5 plus the 10-pixel size would go past INT32_MAX, and INT32_MIN and -5000 lie far
  // off the screen. At none of these positions may any part of the icon appear.
  settings_.idleIconPosition.x = GetParam();
  settings_.idleIconPosition.y = GetParam();
  StartWithSettings();
  fw::host::ShowIdleScreen();
  Advance(2s);
  ASSERT_EQ(TopKind(), "idle");
  int w = 0, h = 0;
  std::vector<std::uint8_t> screen = fw::host::Snapshot(&w, &h);
  // Every pixel of the screen is checked, and i / 4 reports which pixel failed.
  for (std::size_t i = 0; i + 3 < screen.size(); i += 4) {
    ASSERT_FALSE(screen[i] == 250 && screen[i + 1] == 0 && screen[i + 2] == 0) << i / 4;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, IdleIconAtTheLimits,
                         ::testing::Values(INT32_MAX, INT32_MAX - 5, INT32_MIN, -5000));

INSTANTIATE_TEST_SUITE_P(
    Statuses, IdleIcon,
    ::testing::Values(IconCase{"stop", player::PlayStatus::Stopped, {250, 0, 0}},
                      IconCase{"pause", player::PlayStatus::Paused, {0, 250, 0}},
                      IconCase{"play", player::PlayStatus::Playing, {0, 0, 250}}),
    CaseName{});

}  // namespace
}  // namespace coretest
