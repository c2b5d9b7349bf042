// Key scripts: one command a line, run on the virtual clock after the start-up has finished.
//   press KEY | hold KEY SECONDS | keydown KEY | keyup KEY | wait SECONDS
//   shot FILE.png | state FILE.json | remote COMMAND [ARGUMENT]
//   click X Y | dblclick X Y | rclick X Y | drag X1 Y1 X2 Y2 | wheel STEPS X Y | drop PATH
//   keyboard KEYS
// A line whose first non-blank character is '#' is a comment ("press #" is a key). A bad line
// stops the script with status 2 and a message that names its number. The pointer lines work in
// screen pixels as the desktop window's mouse does (a click is a press and a release of the left
// button; the wheel's STEPS are positive away from the user); "drop" is a file or folder dropped on
// the window. "keyboard" presses and releases a desktop key with its modifiers ("ctrl+z", "f10")
// through the same desktop keyboard as the window's keys. The script ends early, with status 0,
// once the host quits (the player has ended through "Exit" or the exit question): the lines after
// it would run on a host with no program.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "host/desktop_keys.h"
#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace host {

namespace {

struct KeyName {
  const char* name;
  int code;
};
constexpr KeyName kKeys[] = {
    {"lsoft", fw::LEFT_SOFT},     {"rsoft", fw::RIGHT_SOFT},        {"green", fw::GREEN_BUTTON},
    {"red", fw::RED_BUTTON},      {"enter", fw::ENTER_BUTTON},      {"up", fw::UP_BUTTON},
    {"down", fw::DOWN_BUTTON},    {"left", fw::LEFT_BUTTON},        {"right", fw::RIGHT_BUTTON},
    {"volup", fw::VOL_UP_BUTTON}, {"voldown", fw::VOL_DOWN_BUTTON}, {"*", fw::KEY_STAR},
    {"#", fw::KEY_HASH},          {"play", fw::PLAY_BUTTON},        {"home", 0},
};

// Seconds as virtual ticks; false unless a finite number from 0 to one day.
bool ParseSeconds(const std::string& text, std::uint64_t* ticks) {
  std::istringstream in(text);
  double seconds = -1;
  std::string rest;
  if (!(in >> seconds) || (in >> rest) || !std::isfinite(seconds) || seconds < 0 ||
      seconds > 86400) {
    return false;
  }
  *ticks = static_cast<std::uint64_t>(std::llround(seconds * fw::TICKS_PER_SECOND));
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

void KeyDown(int code) {
  if (code == 0) {
    fw::host::ShowIdleScreen();
  } else {
    fw::host::KeyDown(code);
  }
  fw::host::RunUntilIdle();
}

void KeyUp(int code) {
  if (code != 0) fw::host::KeyUp(code);
  fw::host::RunUntilIdle();
}

// Whole numbers of a pointer line; false unless exactly `count` of them within the screen's
// reach (a wheel's steps may be negative).
bool ParseNumbers(const std::string& text, std::size_t count, std::vector<int>* numbers) {
  std::istringstream in(text);
  numbers->clear();
  long value = 0;
  while (in >> value) {
    if (value < -100000 || value > 100000) return false;
    numbers->push_back(static_cast<int>(value));
  }
  return in.eof() && numbers->size() == count;
}

void SendPointer(fw::PointerAction action, fw::PointerButton button, int x, int y,
                 int wheelSteps = 0) {
  fw::PointerEvent event;
  event.action = action;
  event.button = button;
  event.x = x;
  event.y = y;
  event.wheelSteps = wheelSteps;
  fw::host::Pointer(event);
  fw::host::RunUntilIdle();
}

// A pointer line; returns an error text, empty when the line was good. `args` is what follows
// the command.
std::string RunPointerLine(const std::string& command, const std::string& args) {
  using fw::PointerAction;
  using fw::PointerButton;
  std::vector<int> n;
  if (command == "click" || command == "dblclick" || command == "rclick") {
    if (!ParseNumbers(args, 2, &n)) return "'" + command + "' takes X and Y";
    const PointerButton button = command == "rclick" ? PointerButton::Right : PointerButton::Left;
    SendPointer(PointerAction::Press, button, n[0], n[1]);
    SendPointer(PointerAction::Release, button, n[0], n[1]);
    if (command == "dblclick") {
      SendPointer(PointerAction::DoubleClick, button, n[0], n[1]);
      SendPointer(PointerAction::Release, button, n[0], n[1]);
    }
    return {};
  }
  if (command == "drag") {
    if (!ParseNumbers(args, 4, &n)) return "'drag' takes X1 Y1 X2 Y2";
    SendPointer(PointerAction::Press, PointerButton::Left, n[0], n[1]);
    SendPointer(PointerAction::Drag, PointerButton::Left, n[2], n[3]);
    SendPointer(PointerAction::Release, PointerButton::Left, n[2], n[3]);
    return {};
  }
  if (!ParseNumbers(args, 3, &n) || n[0] == 0) return "'wheel' takes STEPS (not 0), X and Y";
  SendPointer(PointerAction::Wheel, PointerButton::None, n[1], n[2], n[0]);
  return {};
}

// The remote command of a "remote" line: the command word and its argument as written, quoted or
// not ("open \"My Music/a.mp3\"" or open My Music/a.mp3). A relative path to open is taken from
// the current folder, as cadenzo-remote takes it.
std::string RemoteCommandOfLine(const std::string& verb, const std::string& written) {
  std::string argument = written;
  if (argument.size() >= 2 && (argument.front() == '"' || argument.front() == '\'') &&
      argument.back() == argument.front()) {
    argument = argument.substr(1, argument.size() - 2);
  }
  if (argument.empty()) return verb;
  if (verb == "open" && argument[0] != '/') {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    if (!error) argument = absolute.lexically_normal().string();
  }
  return verb + " " + argument;
}

// Runs one line; returns an error text, empty when the line was good.
std::string RunLine(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string first;
  in >> first;
  std::string rest;
  std::getline(in, rest);
  rest = Trim(rest);
  auto key = [&](int* code) {
    *code = ScriptKeyCode(first);
    return *code >= 0;
  };
  int code = 0;
  std::uint64_t ticks = 0;
  if (command == "press" || command == "keydown" || command == "keyup") {
    if (first.empty() || !rest.empty()) return "'" + command + "' takes one key name";
    if (!key(&code)) return "unknown key '" + first + "'";
    if (command != "keyup") KeyDown(code);
    if (command != "keydown") KeyUp(code);
    return {};
  }
  if (command == "hold") {
    if (!key(&code)) return "unknown key '" + first + "'";
    if (!ParseSeconds(rest, &ticks)) return "'hold' takes a key and a number of seconds";
    KeyDown(code);
    fw::host::Advance(ticks);
    KeyUp(code);
    return {};
  }
  if (command == "wait") {
    if (!rest.empty() || !ParseSeconds(first, &ticks)) return "'wait' takes a number of seconds";
    fw::host::Advance(ticks);
    return {};
  }
  std::string file = Trim(line.substr(line.find(command) + command.size()));
  if (command == "click" || command == "dblclick" || command == "rclick" || command == "drag" ||
      command == "wheel") {
    return RunPointerLine(command, file);
  }
  if (command == "keyboard") {
    SDL_Keycode keyboardKey = 0;
    Uint16 modifiers = 0;
    if (!rest.empty() || !ParseKeyboardKeys(first, &keyboardKey, &modifiers)) {
      return "'keyboard' takes keys such as ctrl+z, shift+ctrl+z or f10";
    }
    // The key itself stands for the physical key the window would name.
    DesktopKeyboard keyboard(PlayerWindowHandlers());
    keyboard.Down(keyboardKey, keyboardKey, modifiers);
    fw::host::RunUntilIdle();
    keyboard.Up(keyboardKey);
    fw::host::RunUntilIdle();
    return {};
  }
  if (command == "drop") {
    if (file.empty()) return "'drop' takes a file or folder";
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
    DropOnWindow(error ? file : absolute);
    fw::host::RunUntilIdle();
    return {};
  }
  if (command == "shot") {
    if (file.empty()) return "'shot' takes a file name";
    fw::host::RunUntilIdle();
    if (!fw::host::SaveScreenPng(file)) return "cannot write the screenshot '" + file + "'";
    return {};
  }
  if (command == "state") {
    if (file.empty()) return "'state' takes a file name";
    fw::host::RunUntilIdle();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << StateDocument();
    if (!out.good()) return "cannot write the state document '" + file + "'";
    return {};
  }
  if (command == "remote") {
    if (first.empty()) return "'remote' takes a command";
    std::string remote = RemoteCommandOfLine(first, rest);
    std::string reply = fw::internal::ControlCommand(remote);
    if (reply.rfind("error", 0) == 0) {
      return reply == "error: unknown command" ? "unknown remote command '" + first + "'"
                                               : "remote " + remote + ": " + reply;
    }
    if (first == "status") std::cout << reply;
    if (first == "get") std::cout << reply << "\n";
    if (first == "search" || first == "library") std::cout << reply << "\n";
    fw::host::RunUntilIdle();
    return {};
  }
  return "unknown command '" + command + "'";
}

}  // namespace

int ScriptKeyCode(const std::string& name) {
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return fw::KEY_0 + (name[0] - '0');
  for (const KeyName& k : kKeys) {
    if (name == k.name) return k.code;
  }
  return -1;
}

int RunScript(std::istream& script, std::ostream& errors) {
  fw::host::RunUntilIdle();  // the start-up finishes first
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    std::string error = RunLine(text);
    if (!error.empty()) {
      errors << "script line " << number << ": " << error << "\n";
      return 2;
    }
    if (fw::host::QuitRequested()) break;
  }
  return 0;
}

int RunScriptFile(const std::string& file, std::ostream& errors) {
  std::ifstream in(file);
  if (!in) {
    errors << "cannot read the script '" << file << "'\n";
    return 2;
  }
  return RunScript(in, errors);
}

}  // namespace host
