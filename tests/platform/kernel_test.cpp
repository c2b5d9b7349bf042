#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/internal.h"
#include "tests/support/test_phone.h"

namespace {

using namespace std::chrono_literals;

// What the test processes, GUIs, timers and hooks saw, in order.
std::vector<std::string> events;
void Log(const std::string& e) {
  events.push_back(e);
}

int ProcessNumber(int id);

std::vector<int> created;  // ids of the test processes, in order
int ProcessNumber(int id) {
  for (std::size_t i = 0; i < created.size(); ++i) {
    if (created[i] == id) return static_cast<int>(i);
  }
  return -1;
}
std::string Name(int id) {
  return "p" + std::to_string(ProcessNumber(id));
}

// Behaviour switches of the test processes.
struct Behaviour {
  bool endOnMessage = false;        // handler writes -3
  bool answerAnnouncement = false;  // writes its id into a 1010 record with receiver "T"
  bool deferOnOwnAnnouncement = false;
};
std::vector<Behaviour> behaviour(8);

fw::IpcRecord announcement{"T", "me", fw::IpcAnnouncementAnswer{}};
std::optional<int> seenByDeferred;

void CheckAnswer() {
  seenByDeferred = std::get<fw::IpcAnnouncementAnswer>(announcement.payload).runningProcessId;
  Log("deferred");
}

int OnMessage(fw::ProcessRecord* p, fw::Message* m) {
  EXPECT_EQ(fw::CurrentProcessId(), p->id);
  int n = ProcessNumber(p->id);
  Log(Name(p->id) + ":" + std::to_string(m->msg) + "/" + std::to_string(m->submess) + "/" +
      std::to_string(m->data == reinterpret_cast<std::intptr_t>(&announcement) ? -7 : m->data));
  if (m->msg == fw::MSG_IPC && m->data == reinterpret_cast<std::intptr_t>(&announcement)) {
    if (behaviour[n].answerAnnouncement) {
      std::get<fw::IpcAnnouncementAnswer>(announcement.payload).runningProcessId = p->id;
    }
    if (behaviour[n].deferOnOwnAnnouncement) fw::RunDeferred(CheckAnswer);
  }
  if (behaviour[n].endOnMessage) p->state = -3;
  return 1;
}
void OnCreate(fw::ProcessRecord* p) {
  Log("create"), (void)p;
}
void OnClose(fw::ProcessRecord* p) {
  Log(Name(p->id) + ":close");
}

fw::ProcessDescriptor descriptor{&OnMessage, &OnCreate, &OnClose, nullptr};

class Kernel : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    events.clear();
    created.clear();
    behaviour.assign(8, Behaviour{});
    announcement = fw::IpcRecord{"T", "me", fw::IpcAnnouncementAnswer{}};
    seenByDeferred.reset();
  }
  int NewProcess() {
    int id = fw::CreateProcess(&descriptor);
    created.push_back(id);
    return id;
  }
  // Events of the test processes only (peers and platform processes also get broadcasts).
  static std::vector<std::string> Events() { return events; }
};

void DeferredA() {
  Log("deferred A");
}
void DeferredB() {
  Log("deferred B");
}

TEST_F(Kernel, MessagesAndDeferredCallsRunInPostedOrder) {
  int a = NewProcess();
  int b = NewProcess();
  events.clear();
  fw::SendMessage(a, 1, 0, 0);
  fw::RunDeferred(DeferredA);
  fw::SendMessage(b, 2, 0, 0);
  fw::SendMessage(a, 3, 0, 0);
  fw::RunDeferred(DeferredB);
  EXPECT_TRUE(events.empty());  // posting never delivers at once
  RunUntilIdle();
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0:1/0/0", "deferred A", "p1:2/0/0", "p0:3/0/0",
                                                "deferred B"}));
}

TEST_F(Kernel, InterfaceProcessPassesMessagesToEveryoneAndAnswersPrecedeDeferredChecks) {
  // The double-start pattern: the starting process announces itself through 0x4209; the running
  // one writes its id into the shared record; the starter's deferred check must see that id.
  int running = NewProcess();
  int starting = NewProcess();
  behaviour[0].answerAnnouncement = true;
  behaviour[1].deferOnOwnAnnouncement = true;
  // Make the starter come first in delivery order too: a newer process announcing to older ones.
  behaviour[1].answerAnnouncement = false;
  events.clear();
  fw::SendMessage(fw::MMI_PROCESS_ID, fw::MSG_IPC, 1,
                  reinterpret_cast<std::intptr_t>(&announcement));
  RunUntilIdle();
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0:1010/1/-7", "p1:1010/1/-7", "deferred"}));
  EXPECT_EQ(seenByDeferred, running);
  (void)starting;
}

TEST_F(Kernel, StateMinusThreeEndsTheProcessAfterItsHandler) {
  int a = NewProcess();
  int b = NewProcess();
  behaviour[0].endOnMessage = true;
  events.clear();
  fw::SendMessage(a, 10, 0, 0);
  fw::SendMessage(a, 11, 0, 0);  // never delivered: the process has ended
  fw::SendMessage(b, 12, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0:10/0/0", "p0:close", "p1:12/0/0"}));
  EXPECT_EQ(fw::FindProcess(a), nullptr);
  EXPECT_NE(fw::FindProcess(b), nullptr);

  // CloseProcess from outside runs the close handler at once, and only once.
  events.clear();
  fw::CloseProcess(b);
  fw::CloseProcess(b);
  EXPECT_EQ(Events(), (std::vector<std::string>{"p1:close"}));
  EXPECT_EQ(fw::FindProcess(b), nullptr);
}

// ---- GUIs
// ----------------------------------------------------------------------------------------

int keyAnswer = 0;
void GRedraw(fw::Gui* g) {
  Log("redraw " + std::string(g->kind));
}
void GCreate(fw::Gui* g) {
  Log("create " + std::string(g->kind));
}
void GClose(fw::Gui* g) {
  Log("close " + std::string(g->kind));
}
void GFocus(fw::Gui* g) {
  Log("focus " + std::string(g->kind));
}
void GUnfocus(fw::Gui* g) {
  Log("unfocus " + std::string(g->kind));
}
int GKey(fw::Gui* g, fw::GuiMessage* m) {
  Log("key " + std::string(g->kind) + " " + std::to_string(m->kind) + "/" + std::to_string(m->key));
  return keyAnswer;
}
void GDestroy(void* data, fw::FreeFunction freeFn) {
  Log("destroy " + std::string(static_cast<fw::Gui*>(data)->kind));
  freeFn(data);
}
const fw::GuiMethods methods{&GRedraw, &GCreate,  &GClose, &GFocus, &GUnfocus, &GKey,
                             nullptr,  &GDestroy, nullptr, nullptr, nullptr};

fw::Gui* NewGui(const char* kind) {
  auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->methods = &methods;
  gui->freeFn = fw::MemFreeAddress();
  gui->kind = kind;
  return gui;
}

// A process that opens a GUI when created.
int guiIdOfProcess = 0;
void OpenGuiOnCreate(fw::ProcessRecord* p) {
  p->guiId = fw::CreateGui(NewGui("main"));
  guiIdOfProcess = p->guiId;
}
fw::ProcessDescriptor withGui{&OnMessage, &OpenGuiOnCreate, &OnClose, nullptr};

TEST_F(Kernel, GuiStackFocusAndCloseByKey) {
  int owner = fw::CreateProcess(&withGui);
  created.push_back(owner);
  RunUntilIdle();
  events.clear();

  int top = fw::CreateGui(NewGui("second"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"unfocus main", "create second", "focus second"}));
  EXPECT_EQ(fw::TopGuiId(), top);
  EXPECT_EQ(fw::IsGuiOnTop(guiIdOfProcess), 0);
  EXPECT_EQ(fw::host::TopKind(), "second");
  RunUntilIdle();  // one coalesced redraw of the top GUI
  EXPECT_EQ(std::count(events.begin(), events.end(), "redraw second"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "redraw main"), 0);

  // A key method answering 1 closes its GUI: close, destroy, focus below, 152 to every process,
  // and the GUI's process hears of the key.
  events.clear();
  keyAnswer = 1;
  fw::host::KeyDown(fw::KEY_0 + 5);
  RunUntilIdle();
  keyAnswer = 0;
  std::vector<std::string> expected{"key second 403/53",
                                    "close second",
                                    "destroy second",
                                    "focus main",
                                    "p0:152/0/" + std::to_string(top),
                                    "redraw main"};
  // The GUI was created outside any process: no key message for it.
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(fw::TopGuiId(), guiIdOfProcess);

  events.clear();
  fw::host::KeyUp(fw::KEY_0 + 5);
  RunUntilIdle();
  EXPECT_EQ(Events(), (std::vector<std::string>{"key main 404/53", "p0:404/53/0", "redraw main"}));
}

// A key method that closes its own GUI, opens another screen in its place and answers 1: the
// record it ran for is gone, and the new screen (which may reuse the same memory) stays open.
int ReplaceSelf(fw::Gui* g, fw::GuiMessage*) {
  Log("key " + std::string(g->kind));
  fw::CloseGui(g->id);
  fw::CreateGui(NewGui("replacement"));
  return 1;
}
const fw::GuiMethods replacingMethods{&GRedraw,  &GCreate,     &GClose, &GFocus,
                                      &GUnfocus, &ReplaceSelf, nullptr, &GDestroy,
                                      nullptr,   nullptr,      nullptr};

TEST_F(Kernel, KeyMethodThatClosesItsOwnGuiLeavesTheNextScreenOpen) {
  int below = fw::CreateGui(NewGui("main"));
  fw::Gui* self = NewGui("self");
  self->methods = &replacingMethods;
  fw::CreateGui(self);
  RunUntilIdle();
  events.clear();

  fw::host::KeyDown(fw::KEY_0 + 1);
  RunUntilIdle();
  EXPECT_EQ(fw::host::TopKind(), "replacement");
  EXPECT_EQ(std::count(events.begin(), events.end(), "destroy self"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "close replacement"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "close main"), 0);
  fw::CloseGui(fw::TopGuiId());
  EXPECT_EQ(fw::TopGuiId(), below);
}

TEST_F(Kernel, ClosingAProcessClosesItsGuis) {
  int owner = fw::CreateProcess(&withGui);
  created.push_back(owner);
  RunUntilIdle();
  events.clear();
  fw::CloseProcess(owner);
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0:close", "close main", "destroy main"}));
  EXPECT_EQ(fw::TopGui(), nullptr);
  EXPECT_EQ(fw::host::TopKind(), "other");
}

int greedyRedraws = 0;
void GreedyRedraw(fw::Gui*) {
  ++greedyRedraws;
  fw::RequestRedraw();  // asks again while drawing
}
const fw::GuiMethods greedyMethods{&GreedyRedraw, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr,       nullptr, nullptr, nullptr, nullptr};

TEST_F(Kernel, RedrawsAreCoalescedAndNeverLoop) {
  fw::Gui* gui = NewGui("greedy");
  gui->methods = &greedyMethods;  // released by Reset through its free function
  greedyRedraws = 0;
  fw::CreateGui(gui);
  fw::RequestRedraw();
  fw::RequestRedraw();
  RunUntilIdle();
  EXPECT_EQ(greedyRedraws, 1);
  fw::RedrawScreen();  // at once, without the loop
  EXPECT_EQ(greedyRedraws, 2);
  RunUntilIdle();
  EXPECT_EQ(greedyRedraws, 2);
}

// ---- Keys
// -----------------------------------------------------------------------------------------

int hookAnswer = 0;
int Hook(int key, int kind) {
  Log("hook " + std::to_string(kind) + "/" + std::to_string(key));
  return key == fw::VOL_UP_BUTTON ? 2 : hookAnswer;
}

TEST_F(Kernel, LongPressComesOncePerHold) {
  fw::CreateGui(NewGui("g"));
  RunUntilIdle();
  fw::AddKeyHook(&Hook);
  fw::AddKeyHook(&Hook);  // installed once
  auto keys = [] {
    std::vector<std::string> k;
    for (auto& e : events) {
      if (e.rfind("key ", 0) == 0 || e.rfind("hook ", 0) == 0) k.push_back(e);
    }
    return k;
  };

  events.clear();
  KeyDown(fw::KEY_HASH);
  Wait(fw::Ticks{fw::host::LONG_PRESS_TICKS - 1});
  EXPECT_EQ(keys(), (std::vector<std::string>{"hook 403/35", "key g 403/35"}));
  Wait(fw::Ticks{1});  // the long press's tick
  Wait(5s);            // held on: no second one
  KeyUp(fw::KEY_HASH);
  EXPECT_EQ(keys(), (std::vector<std::string>{"hook 403/35", "key g 403/35", "hook 405/35",
                                              "key g 405/35", "hook 404/35", "key g 404/35"}));

  // A short press gives no long press, even when time passes afterwards; a second KeyDown of a
  // held key is no new press.
  events.clear();
  KeyDown(fw::KEY_STAR);
  KeyDown(fw::KEY_STAR);
  Wait(300ms);
  KeyUp(fw::KEY_STAR);
  Wait(2s);
  EXPECT_EQ(keys(), (std::vector<std::string>{"hook 403/42", "key g 403/42", "hook 404/42",
                                              "key g 404/42"}));

  // A hook answering 2 consumes the event; removed hooks see nothing.
  events.clear();
  Press(fw::VOL_UP_BUTTON);
  EXPECT_EQ(keys(), (std::vector<std::string>{"hook 403/20", "hook 404/20"}));
  fw::RemoveKeyHook(&Hook);
  events.clear();
  Press(fw::VOL_UP_BUTTON);
  EXPECT_EQ(keys(), (std::vector<std::string>{"key g 403/20", "key g 404/20"}));
}

// ---- Timers
// ---------------------------------------------------------------------------------------

fw::Timer t1, t2, t3;
std::vector<std::pair<std::string, std::uint64_t>> fired;
void Fire1() {
  fired.emplace_back("t1", fw::CurrentTicks());
}
void Fire2() {
  fired.emplace_back("t2", fw::CurrentTicks());
}
int periodicLeft = 0;
void Fire3() {
  fired.emplace_back("t3", fw::CurrentTicks());
  if (--periodicLeft > 0) fw::StartTimer(&t3, 100, Fire3);
}

TEST_F(Kernel, TimersFireInOrderAtTheirOwnTicks) {
  t1 = t2 = t3 = fw::Timer{};
  fired.clear();
  periodicLeft = 3;
  fw::StartTimer(&t1, 300, Fire1);
  fw::StartTimer(&t2, 50, Fire2);
  fw::StartTimer(&t3, 100, Fire3);
  fw::StartTimer(&t1, 250, Fire1);  // re-arming replaces
  EXPECT_EQ(fw::IsTimerRunning(&t1), 1);
  fw::host::Advance(fw::Ticks{1000});
  using Fired = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(fired, (Fired{{"t2", 50}, {"t3", 100}, {"t3", 200}, {"t1", 250}, {"t3", 300}}));
  EXPECT_EQ(fw::CurrentTicks(), 1000u);
  EXPECT_EQ(fw::IsTimerRunning(&t1), 0);

  fired.clear();
  fw::StartTimer(&t1, 10, Fire1);
  fw::StopTimer(&t1);
  EXPECT_EQ(fw::IsTimerRunning(&t1), 0);
  fw::Timer never;
  EXPECT_EQ(fw::IsTimerRunning(&never), 0);
  fw::StopTimer(&never);
  fw::host::Advance(fw::Ticks{100});
  EXPECT_TRUE(fired.empty());

  // Internal calls share the schedule and can be cancelled.
  std::vector<int> calls;
  fw::internal::CallAt(fw::CurrentTicks() + 5, [&] { calls.push_back(5); });
  std::uint64_t cancelled =
      fw::internal::CallAt(fw::CurrentTicks() + 3, [&] { calls.push_back(3); });
  fw::internal::CallAt(fw::CurrentTicks() + 1, [&] { calls.push_back(1); });
  fw::internal::CancelAt(cancelled);
  fw::host::Advance(fw::Ticks{10});
  EXPECT_EQ(calls, (std::vector<int>{1, 5}));
}

TEST_F(Kernel, VirtualDateMovesWithTheClock) {
  fw::TDate d1, d2;
  fw::TTime a, b;
  fw::GetDateTime(&d1, &a);
  Wait(61500ms);
  fw::GetDateTime(&d2, &b);
  EXPECT_EQ(d1.year, d2.year);
  EXPECT_EQ((b.hour * 3600 + b.min * 60 + b.sec) - (a.hour * 3600 + a.min * 60 + a.sec), 61);
  EXPECT_EQ(b.millisec, 500u);
}

TEST_F(Kernel, ThreadsHandWorkToTheLoop) {
  int a = NewProcess();
  events.clear();
  std::thread worker([a] {
    fw::internal::PostFromAnyThread(a, 372, 7, 0);
    fw::internal::RunOnLoop([] { Log("on loop"); });
  });
  worker.join();
  EXPECT_TRUE(events.empty());
  RunUntilIdle();
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0:372/7/0", "on loop"}));
}

// A watched descriptor's callback runs on the loop thread, once per readiness, in order with the
// loop's other work; what it returns is what is waited for next, and 0 ends the watch.
TEST_F(Kernel, WatchedDescriptorsAreServicedOnTheLoopThread) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::vector<std::thread::id> callbackThreads;
  std::string received;
  int watch = fw::host::WatchFd(pipeEnds[0], POLLIN, [&](short revents) -> short {
    callbackThreads.push_back(std::this_thread::get_id());
    EXPECT_TRUE(revents & POLLIN);
    char buffer[16];
    ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    return received.size() < 2 ? POLLIN : 0;
  });
  ASSERT_NE(watch, 0);
  auto writeAndWait = [&](char byte, std::size_t expected) {
    std::thread writer([&] { ASSERT_EQ(::write(pipeEnds[1], &byte, 1), 1); });
    writer.join();
    // Readiness reaches the loop through the helper thread: bounded wait, not a timing check.
    for (int i = 0; i < 2000 && received.size() < expected; ++i) {
      RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  writeAndWait('a', 1);
  EXPECT_EQ(received, "a");
  writeAndWait('b', 2);
  EXPECT_EQ(received, "ab");
  // The watch ended when its callback returned 0: a third byte is not read.
  writeAndWait('c', 3);
  EXPECT_EQ(received, "ab");
  ASSERT_EQ(callbackThreads.size(), 2u);
  for (auto id : callbackThreads) EXPECT_EQ(id, std::this_thread::get_id());

  // An ended watch stays quiet, and UnwatchFd stops another before its data is read.
  int second = fw::host::WatchFd(pipeEnds[0], POLLIN, [&](short) -> short {
    ADD_FAILURE() << "an unwatched descriptor's callback ran";
    return 0;
  });
  fw::host::UnwatchFd(second);
  for (int i = 0; i < 50; ++i) {
    RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// ---- Programs -----------------------------------------------------------------------------------

const char* handedParameter = nullptr;
void* image = nullptr;
int unloads = 0;
int TestMain(const char*, const char* parameter) {
  handedParameter = parameter;
  image = fw::ProgramImage();
  return 0;
}

TEST_F(Kernel, ProgramsStartFromMarkerFilesAndUnloadThroughTheFreeRoutine) {
  handedParameter = nullptr;
  image = nullptr;
  unloads = 0;
  fw::host::RegisterProgram("Tool.elf", "Tool", &TestMain, [] { ++unloads; });
  auto* path = fw::WideAlloc(64);
  fw::TextToWide(path, "0:\\ZBin\\Tool.elf", 64);
  static const char parameter[] = "0:\\x.cfg";
  EXPECT_EQ(fw::ExecuteFile(path, 0, parameter), 0);  // no marker file: nothing starts
  EXPECT_FALSE(fw::host::ProgramRunning("Tool.elf"));

  WriteFile("0:\\ZBin\\Tool.elf", "marker");
  EXPECT_EQ(fw::ExecuteFile(path, 0, parameter), 1);
  EXPECT_EQ(handedParameter, parameter);  // the pointer itself
  EXPECT_TRUE(fw::host::ProgramRunning("Tool.elf"));
  EXPECT_EQ(fw::ProgramImage(), nullptr);  // only during main
  void* first = image;
  ASSERT_NE(first, nullptr);

  // A second copy has an image of its own; the program ends with its last copy.
  EXPECT_EQ(fw::ExecuteFile(path, 0, parameter), 1);
  void* second = image;
  ASSERT_NE(second, first);
  fw::MemFreeAddress()(second);
  EXPECT_TRUE(fw::host::ProgramRunning("Tool.elf"));
  EXPECT_EQ(unloads, 0);
  fw::MemFreeAddress()(second);  // a stale image token is ignored, never freed as memory
  EXPECT_EQ(unloads, 0);
  fw::MemFreeAddress()(first);
  EXPECT_FALSE(fw::host::ProgramRunning("Tool.elf"));
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(fw::host::RunningProgramCount(), 0);

  // StartProgram keeps its own copy of the parameter; unknown programs do not start.
  std::string text = "0:\\y.m3u";
  EXPECT_TRUE(fw::host::StartProgram("tool.ELF", text.c_str()));
  const char* kept = handedParameter;
  EXPECT_NE(kept, text.c_str());
  EXPECT_TRUE(fw::host::StartProgram("Tool.elf", "another"));
  EXPECT_STREQ(kept, "0:\\y.m3u");  // still valid after later starts
  EXPECT_EQ(fw::host::RunningProgramCount(), 1);
  EXPECT_FALSE(fw::host::StartProgram("Missing.elf", nullptr));
  fw::MemFreeAddress()(fw::MemAlloc(16));  // plain memory is still freed as such

  // A host executable named by a phone path never runs: only registered names start.
  fw::TextToWide(path, "0:\\ZBin\\run.sh", 64);
  WriteFile("0:\\ZBin\\run.sh", "#!/bin/sh\ntouch /tmp/should-not-exist\n");
  EXPECT_EQ(fw::ExecuteFile(path, 0, nullptr), 0);
  fw::WideFree(path);
}

// ---- Peers
// ------------------------------------------------------------------------------------------

TEST_F(Kernel, PeersXTaskGranteeAndControl) {
  int owner = fw::CreateProcess(&withGui);
  created.push_back(owner);
  fw::CreateGui(NewGui("other"));
  RunUntilIdle();
  ASSERT_EQ(fw::host::TopKind(), "other");

  // "XTask" brings the named process's GUI to the top.
  fw::IpcRecord xtask{"XTask", "Cadenzo", fw::IpcProcess{owner}};
  fw::SendIpc(fw::IpcSubmessage::BringToFront, &xtask);
  RunUntilIdle();
  EXPECT_EQ(fw::TopGuiId(), guiIdOfProcess);

  // "Grantee" keeps a copy of the text.
  fw::IpcRecord grantee{"Grantee", "Cadenzo", fw::IpcTrackName{"Song \"one\".mp3"}};
  fw::SendIpc(fw::IpcSubmessage::NowPlaying, &grantee);
  RunUntilIdle();
  std::get<fw::IpcTrackName>(grantee.payload).utf8 = "changed";
  EXPECT_EQ(fw::host::NowPlaying(), "Song \"one\".mp3");
  grantee.payload = fw::IpcTrackName{};  // nothing plays
  fw::SendIpc(fw::IpcSubmessage::NowPlaying, &grantee);
  RunUntilIdle();
  EXPECT_EQ(fw::host::NowPlaying(), "");

  // "Control" posts 1010 to everyone from the sender "Control".
  struct Seen {
    std::uint32_t submess;
    std::string receiver, sender;
    fw::IpcPayload payload;
  };
  static std::vector<Seen> seen;
  seen.clear();
  static fw::ProcessDescriptor listener{
      [](fw::ProcessRecord*, fw::Message* m) {
        if (fw::IpcRecord* r = fw::IpcRecordOf(*m)) {
          seen.push_back({m->submess, r->receiver, r->sender, r->payload});
          if (auto* receipt = fw::IpcPayloadOf<fw::IpcReceipt>(*r)) receipt->count += 1;
        }
        return 1;
      },
      nullptr, nullptr, nullptr};
  fw::CreateProcess(&listener);
  fw::host::SetControlTarget("Cadenzo");
  for (const char* c : {"toggle", "stop", "next", "prev"}) {
    EXPECT_EQ(fw::internal::ControlCommand(c), "ok");
  }
  EXPECT_EQ(fw::internal::ControlCommand("reboot"), "error: unknown command");
  RunUntilIdle();
  ASSERT_EQ(seen.size(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].submess, i + 2);
    EXPECT_EQ(seen[i].receiver, "Cadenzo");
    EXPECT_EQ(seen[i].sender, "Control");
    EXPECT_EQ(seen[i].payload, fw::IpcPayload{fw::IpcReceipt{0}});
  }
}

// A message posted with PostIpc owns its record and its text: what the sender changes or frees
// after posting, and any number of messages posted in one turn, leave each record as it was sent.
TEST_F(Kernel, EveryPostedMessageKeepsARecordOfItsOwn) {
  struct Seen {
    std::uint32_t submess;
    std::string receiver, sender, text;
  };
  static std::vector<Seen> seen;
  seen.clear();
  static fw::ProcessDescriptor listener{
      [](fw::ProcessRecord*, fw::Message* m) {
        const fw::IpcRecord* r = fw::IpcRecordOf(*m);
        if (r == nullptr) return 1;
        if (std::string(r->receiver) != "Listener" && std::string(r->receiver) != "Cadenzo") {
          return 1;
        }
        const auto* name = fw::IpcPayloadOf<fw::IpcTrackName>(*r);
        seen.push_back({m->submess, r->receiver, r->sender, name != nullptr ? name->utf8 : ""});
        return 1;
      },
      nullptr, nullptr, nullptr};
  fw::CreateProcess(&listener);
  {
    std::string receiver = "Listener", sender = "Me", text = "first";
    fw::PostIpc(fw::IpcSubmessage::NowPlaying, receiver.c_str(), sender.c_str(),
                fw::IpcTrackName{text});
    fw::PostIpc(fw::IpcSubmessage::BringToFront, receiver.c_str(), sender.c_str(),
                fw::IpcProcess{7});
    receiver = "Other";
    text = "second";
  }
  fw::host::SetControlTarget("Cadenzo");
  constexpr int kCommands = 40;  // far more than a turn of the loop used to keep alive
  for (int i = 0; i < kCommands; ++i) EXPECT_EQ(fw::internal::ControlCommand("next"), "ok");
  RunUntilIdle();
  ASSERT_EQ(seen.size(), 2u + kCommands);
  EXPECT_EQ(seen[0].receiver, "Listener");
  EXPECT_EQ(seen[0].sender, "Me");
  EXPECT_EQ(seen[0].text, "first");
  EXPECT_EQ(seen[1].receiver, "Listener");
  EXPECT_EQ(seen[1].submess, static_cast<std::uint32_t>(fw::IpcSubmessage::BringToFront));
  for (std::size_t i = 2; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].submess, static_cast<std::uint32_t>(fw::IpcSubmessage::NextTrack));
    EXPECT_EQ(seen[i].receiver, "Cadenzo");
    EXPECT_EQ(seen[i].sender, "Control");
  }
}

// The commands beyond the first four carry their value as the record's payload; a malformed
// value is refused with a reason and posts nothing.
struct ControlCase {
  const char* name;
  const char* command;
  fw::IpcSubmessage request;
  fw::IpcPayload payload;
};

class ControlCommands : public Kernel, public ::testing::WithParamInterface<ControlCase> {};

std::vector<std::pair<std::uint32_t, fw::IpcPayload>> controlSeen;
int ControlListener(fw::ProcessRecord*, fw::Message* m) {
  if (const fw::IpcRecord* r = fw::IpcRecordOf(*m)) {
    if (std::string(r->receiver) == "Cadenzo" && std::string(r->sender) == "Control") {
      controlSeen.emplace_back(m->submess, r->payload);
    }
  }
  return 1;
}

TEST_P(ControlCommands, BecomeOneRequestWithItsValue) {
  static fw::ProcessDescriptor listener{&ControlListener, nullptr, nullptr, nullptr};
  fw::CreateProcess(&listener);
  fw::host::SetControlTarget("Cadenzo");
  controlSeen.clear();
  const ControlCase& c = GetParam();
  EXPECT_EQ(fw::internal::ControlCommand(c.command), "ok");
  RunUntilIdle();
  ASSERT_EQ(controlSeen.size(), 1u);
  EXPECT_EQ(controlSeen[0].first, static_cast<std::uint32_t>(c.request));
  EXPECT_EQ(controlSeen[0].second, c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCommands,
    ::testing::Values(
        ControlCase{"Play", "play", fw::IpcSubmessage::Play, fw::IpcNoPayload{}},
        ControlCase{"Pause", "pause", fw::IpcSubmessage::Pause, fw::IpcNoPayload{}},
        ControlCase{"Quit", "quit", fw::IpcSubmessage::Quit, fw::IpcNoPayload{}},
        ControlCase{"VolumeSet", "volume 7", fw::IpcSubmessage::SetVolume, fw::IpcVolumeStep{7}},
        ControlCase{"VolumeUp", "volume +3", fw::IpcSubmessage::ChangeVolume,
                    fw::IpcVolumeChange{3}},
        ControlCase{"VolumeDown", "volume -2", fw::IpcSubmessage::ChangeVolume,
                    fw::IpcVolumeChange{-2}},
        ControlCase{"SeekTo", "seek 12.5", fw::IpcSubmessage::SeekTo, fw::IpcSeekPosition{12500}},
        ControlCase{"SeekForward", "seek +10", fw::IpcSubmessage::SeekBy, fw::IpcSeekOffset{10000}},
        ControlCase{"SeekBack", "seek -0.25", fw::IpcSubmessage::SeekBy, fw::IpcSeekOffset{-250}},
        ControlCase{"ModeRandom", "mode 2", fw::IpcSubmessage::SetPlayMode, fw::IpcPlayMode{2}}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// What one client sends on the control socket is cut into a command as the server cuts it: the
// first line (a closing carriage return dropped), all of it when there is no newline, and nothing
// longer than the cap.
struct FramingCase {
  const char* name;
  std::string received;
  std::uint32_t posted;  // the submessage the command posts, 0 when none
  bool refused;
};

class ControlFraming : public Kernel, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(ControlFraming, CutsOneCommandOutOfTheBytes) {
  static fw::ProcessDescriptor listener{&ControlListener, nullptr, nullptr, nullptr};
  fw::CreateProcess(&listener);
  fw::host::SetControlTarget("Cadenzo");
  controlSeen.clear();
  const FramingCase& c = GetParam();
  std::string reply = fw::internal::AnswerControlBytes(c.received);
  EXPECT_EQ(reply.rfind("error", 0) == 0, c.refused) << reply;
  RunUntilIdle();
  if (c.posted == 0) {
    EXPECT_TRUE(controlSeen.empty());
  } else {
    ASSERT_EQ(controlSeen.size(), 1u);
    EXPECT_EQ(controlSeen[0].first, c.posted);
  }
}

constexpr auto kNext = static_cast<std::uint32_t>(fw::IpcSubmessage::NextTrack);
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFraming,
    ::testing::Values(FramingCase{"NoNewline", "next", kNext, false},
                      FramingCase{"FirstLineOnly", "next\nquit\n", kNext, false},
                      FramingCase{"CarriageReturn", "next\r\n", kNext, false},
                      FramingCase{"Empty", "", 0, true},
                      FramingCase{"OverTheCap", "next " + std::string(5000, '+'), 0, true},
                      FramingCase{"LongLineAfterAShortOne", "next\n" + std::string(5000, 'x'),
                                  kNext, false},
                      FramingCase{"NulInside", std::string("ne\0xt", 5), 0, true}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

TEST_F(Kernel, ControlRefusesMalformedValuesAndPathsOutsideTheDrives) {
  static fw::ProcessDescriptor listener{&ControlListener, nullptr, nullptr, nullptr};
  fw::CreateProcess(&listener);
  fw::host::SetControlTarget("Cadenzo");
  controlSeen.clear();
  for (const char* bad :
       {"volume 15", "volume", "volume x", "volume 1.5", "seek", "seek 1:30", "seek ++1", "mode 4",
        "mode -1", "mode +1", "open /etc/passwd", "open relative/path", "open ", "play now"}) {
    EXPECT_EQ(fw::internal::ControlCommand(bad).rfind("error", 0), 0u) << bad;
  }
  RunUntilIdle();
  EXPECT_TRUE(controlSeen.empty());

  // A path inside a mapped drive goes to the player as its phone path, a text the record keeps.
  static std::string opened;
  static fw::ProcessDescriptor pathListener{
      [](fw::ProcessRecord*, fw::Message* m) {
        const fw::IpcRecord* r = fw::IpcRecordOf(*m);
        if (r != nullptr && fw::IpcSubmessageOf(*m) == fw::IpcSubmessage::Open) {
          if (const auto* path = fw::IpcPayloadOf<fw::IpcPath>(*r)) opened = path->utf8;
        }
        return 1;
      },
      nullptr, nullptr, nullptr};
  fw::CreateProcess(&pathListener);
  std::string folder = MapDrive(1);
  EXPECT_EQ(fw::internal::ControlCommand("open " + folder + "/Album/01 Song.mp3"), "ok");
  RunUntilIdle();
  EXPECT_EQ(opened, "1:\\Album\\01 Song.mp3");
}

TEST_F(Kernel, ResetBringsThePlatformBack) {
  NewProcess();
  fw::CreateGui(NewGui("g"));
  fw::Timer t;
  fw::StartTimer(&t, 10, Fire1);
  Wait(1s);
  fw::host::Reset();
  EXPECT_EQ(fw::TopGui(), nullptr);
  EXPECT_EQ(fw::CurrentTicks(), 0u);
  EXPECT_EQ(fw::IsTimerRunning(&t), 0);
  EXPECT_EQ(fw::FindProcess(created[0]), nullptr);
}

}  // namespace
