// Key scripts: one command a line, run on the virtual clock after the start-up has finished.
//   press KEY | hold KEY SECONDS | keydown KEY | keyup KEY | wait SECONDS
//   shot FILE.png | state FILE.json | remote COMMAND
// A line whose first non-blank character is '#' is a comment ("press #" is a key). A bad line
// stops the script with status 2 and a message that names its number.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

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
    if (first.empty() || !rest.empty()) return "'remote' takes one command";
    std::string reply = fw::internal::ControlCommand(first);
    if (reply.rfind("error", 0) == 0) return "unknown remote command '" + first + "'";
    if (first == "status") std::cout << reply;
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
