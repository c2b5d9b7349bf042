// The desktop keyboard (desktop_keys.h): the tables from keyboard keys to what they do, and the
// names a key script gives them.
#include "host/desktop_keys.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace host {

namespace {

constexpr int kHomeKey = -1;  // not a phone key: shows the idle screen

struct KeyBinding {
  SDL_Keycode key;
  bool shift;  // only with Shift held
  int phoneKey;
};

constexpr KeyBinding kBindings[] = {
    {SDLK_F1, false, fw::LEFT_SOFT},
    {SDLK_F2, false, fw::RIGHT_SOFT},
    {SDLK_F3, false, fw::GREEN_BUTTON},
    {SDLK_F4, false, fw::RED_BUTTON},
    {SDLK_ESCAPE, false, fw::RED_BUTTON},
    {SDLK_RETURN, false, fw::ENTER_BUTTON},
    {SDLK_KP_ENTER, false, fw::ENTER_BUTTON},
    {SDLK_UP, false, fw::UP_BUTTON},
    {SDLK_DOWN, false, fw::DOWN_BUTTON},
    {SDLK_LEFT, false, fw::LEFT_BUTTON},
    {SDLK_RIGHT, false, fw::RIGHT_BUTTON},
    // Shifted digits first: Shift+3 is '#', Shift+8 is '*' on most layouts.
    {SDLK_3, true, fw::KEY_HASH},
    {SDLK_8, true, fw::KEY_STAR},
    {SDLK_HASH, false, fw::KEY_HASH},
    {SDLK_KP_DIVIDE, false, fw::KEY_HASH},
    {SDLK_KP_HASH, false, fw::KEY_HASH},
    {SDLK_ASTERISK, false, fw::KEY_STAR},
    {SDLK_KP_MULTIPLY, false, fw::KEY_STAR},
    {SDLK_PLUS, false, fw::VOL_UP_BUTTON},
    {SDLK_EQUALS, false, fw::VOL_UP_BUTTON},
    {SDLK_KP_PLUS, false, fw::VOL_UP_BUTTON},
    {SDLK_PAGEUP, false, fw::VOL_UP_BUTTON},
    {SDLK_MINUS, false, fw::VOL_DOWN_BUTTON},
    {SDLK_KP_MINUS, false, fw::VOL_DOWN_BUTTON},
    {SDLK_PAGEDOWN, false, fw::VOL_DOWN_BUTTON},
    {SDLK_SPACE, false, fw::PLAY_BUTTON},
    {SDLK_HOME, false, kHomeKey},
};

// The modifiers a shortcut names; the others (Num Lock, Caps Lock, the GUI key) do not count.
enum ShortcutModifier : Uint16 { kCtrl = 1, kShift = 2, kAlt = 4 };

Uint16 ShortcutModifiersOf(Uint16 modifiers) {
  Uint16 mask = 0;
  if ((modifiers & KMOD_CTRL) != 0) mask |= kCtrl;
  if ((modifiers & KMOD_SHIFT) != 0) mask |= kShift;
  if ((modifiers & KMOD_ALT) != 0) mask |= kAlt;
  return mask;
}

struct Shortcut {
  SDL_Keycode key;
  Uint16 modifiers;  // exactly these of ctrl, shift and alt
  int shortcutKey;
};

constexpr Shortcut kShortcuts[] = {
    {SDLK_z, kCtrl, fw::UNDO_KEY},
    {SDLK_y, kCtrl, fw::REDO_KEY},
    {SDLK_z, kCtrl | kShift, fw::REDO_KEY},
};

// The phone key or shortcut key of a keyboard key, or 0 when it has none.
int PhoneKey(SDL_Keycode key, Uint16 modifiers) {
  const Uint16 shortcutModifiers = ShortcutModifiersOf(modifiers);
  for (const Shortcut& s : kShortcuts) {
    if (s.key == key && s.modifiers == shortcutModifiers) return s.shortcutKey;
  }
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  for (const KeyBinding& b : kBindings) {
    if (b.key == key && (!b.shift || shift)) return b.phoneKey;
  }
  if (key >= SDLK_0 && key <= SDLK_9) return fw::KEY_0 + int(key - SDLK_0);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return fw::KEY_0 + 1 + int(key - SDLK_KP_1);
  if (key == SDLK_KP_0) return fw::KEY_0;
  return 0;
}

struct MediaKeyBinding {
  SDL_Keycode key;
  player::MediaKey mediaKey;
};

constexpr MediaKeyBinding kMediaKeys[] = {
    {SDLK_AUDIOPLAY, player::MediaKey::PlayPause},   {SDLK_AUDIOSTOP, player::MediaKey::Stop},
    {SDLK_AUDIONEXT, player::MediaKey::Next},        {SDLK_AUDIOPREV, player::MediaKey::Previous},
    {SDLK_AUDIOMUTE, player::MediaKey::Mute},        {SDLK_VOLUMEUP, player::MediaKey::VolumeUp},
    {SDLK_VOLUMEDOWN, player::MediaKey::VolumeDown}, {SDLK_MUTE, player::MediaKey::Mute},
};

const MediaKeyBinding* MediaKeyOf(SDL_Keycode key) {
  for (const MediaKeyBinding& binding : kMediaKeys) {
    if (binding.key == key) return &binding;
  }
  return nullptr;
}

// A letter key of the keyboard's layout, without Ctrl or Alt, types itself: SDL names a printable
// key by the character it makes (Latin, Cyrillic, Greek, ...), so this is the letter as UTF-8, or
// empty for every other key (digits stay phone keys).
std::string TypedLetter(SDL_Keycode key, Uint16 modifiers) {
  if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return {};
  constexpr SDL_Keycode kFirstLatin1Letter = 0xC0, kTimes = 0xD7, kDivide = 0xF7;
  constexpr SDL_Keycode kLastPlane0 = 0xFFFF;
  const bool latin = key >= SDLK_a && key <= SDLK_z;
  const bool beyondAscii =
      key >= kFirstLatin1Letter && key <= kLastPlane0 && key != kTimes && key != kDivide;
  if (!latin && !beyondAscii) return {};
  return fw::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(key)));
}

// F10, and "?" (Shift with "/" on most layouts), show the key help.
bool IsHelpKey(SDL_Keycode key, Uint16 modifiers) {
  return key == SDLK_F10 || key == SDLK_QUESTION ||
         (key == SDLK_SLASH && (modifiers & KMOD_SHIFT) != 0);
}

// ---- The names of a `keyboard` line -------------------------------------------------------------

struct KeyName {
  const char* name;
  SDL_Keycode key;
};

constexpr KeyName kKeyNames[] = {
    {"escape", SDLK_ESCAPE},
    {"esc", SDLK_ESCAPE},
    {"enter", SDLK_RETURN},
    {"return", SDLK_RETURN},
    {"space", SDLK_SPACE},
    {"tab", SDLK_TAB},
    {"backspace", SDLK_BACKSPACE},
    {"delete", SDLK_DELETE},
    {"up", SDLK_UP},
    {"down", SDLK_DOWN},
    {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},
    {"home", SDLK_HOME},
    {"end", SDLK_END},
    {"pageup", SDLK_PAGEUP},
    {"pagedown", SDLK_PAGEDOWN},
    {"kpenter", SDLK_KP_ENTER},
    {"kp*", SDLK_KP_MULTIPLY},
    {"kp/", SDLK_KP_DIVIDE},
    {"kp+", SDLK_KP_PLUS},
    {"kp-", SDLK_KP_MINUS},
    {"playpause", SDLK_AUDIOPLAY},
    {"stop", SDLK_AUDIOSTOP},
    {"next", SDLK_AUDIONEXT},
    {"previous", SDLK_AUDIOPREV},
    {"mute", SDLK_AUDIOMUTE},
    {"volumeup", SDLK_VOLUMEUP},
    {"volumedown", SDLK_VOLUMEDOWN},
};

struct ModifierName {
  const char* name;
  Uint16 modifier;
};

constexpr ModifierName kModifierNames[] = {
    {"ctrl", KMOD_LCTRL},
    {"control", KMOD_LCTRL},
    {"shift", KMOD_LSHIFT},
    {"alt", KMOD_LALT},
};

constexpr int kFunctionKeys = 12;  // F1 .. F12

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One key's name as an SDL key code; 0 when unknown.
SDL_Keycode KeyOfName(const std::string& name) {
  if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
    return static_cast<SDL_Keycode>(name[0]);  // printable keys carry their characters
  }
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) return k.key;
  }
  if (name.size() >= 2 && name[0] == 'f' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos && name.size() <= 3) {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= kFunctionKeys) return SDLK_F1 + (number - 1);
  }
  if (name.size() == 3 && name.rfind("kp", 0) == 0 && name[2] >= '0' && name[2] <= '9') {
    return name[2] == '0' ? SDLK_KP_0 : SDLK_KP_1 + (name[2] - '1');
  }
  return 0;
}

}  // namespace

void DesktopKeyboard::Down(int physicalKey, SDL_Keycode key, Uint16 modifiers) {
  if (const MediaKeyBinding* media = MediaKeyOf(key); media != nullptr) {
    if (handlers_.mediaKey) handlers_.mediaKey(media->mediaKey);
    return;
  }
  if (IsHelpKey(key, modifiers)) {
    if (handlers_.help) handlers_.help();
    return;
  }
  if (held_.count(physicalKey) != 0) return;
  const int phoneKey = PhoneKey(key, modifiers);
  if (phoneKey == 0) {
    fw::host::TypeText(TypedLetter(key, modifiers));
    return;
  }
  held_[physicalKey] = phoneKey;
  if (phoneKey == kHomeKey) {
    fw::host::ShowIdleScreen();
  } else {
    fw::host::KeyDown(phoneKey);
  }
}

void DesktopKeyboard::Up(int physicalKey) {
  auto it = held_.find(physicalKey);
  if (it == held_.end()) return;
  const int phoneKey = it->second;
  held_.erase(it);
  if (phoneKey != kHomeKey) fw::host::KeyUp(phoneKey);
}

void DesktopKeyboard::ReleaseAll() {
  for (const auto& [physicalKey, phoneKey] : held_) {
    if (phoneKey != kHomeKey) fw::host::KeyUp(phoneKey);
  }
  held_.clear();
}

bool ParseKeyboardKeys(const std::string& text, SDL_Keycode* key, Uint16* modifiers) {
  *key = 0;
  *modifiers = 0;
  if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
  // "+" joins the names. The key, named last, may be "+" itself or end in one ("kp+"): it is
  // taken off first, then the modifiers before it.
  std::string keyName;
  std::string modifierNames;
  const std::string lower = Lower(text);
  for (const char* plusKey : {"kp+", "+"}) {
    const std::string ending = plusKey;
    if (keyName.empty() && lower.size() >= ending.size() &&
        lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
      const std::size_t cut = lower.size() - ending.size();
      if (cut == 0 || lower[cut - 1] == '+') {
        keyName = ending;
        modifierNames = cut == 0 ? std::string() : lower.substr(0, cut - 1);
      }
    }
  }
  if (keyName.empty()) {
    const std::size_t plus = lower.rfind('+');
    keyName = plus == std::string::npos ? lower : lower.substr(plus + 1);
    modifierNames = plus == std::string::npos ? std::string() : lower.substr(0, plus);
    if (keyName.empty()) return false;
  }
  std::istringstream names(modifierNames);
  std::string name;
  while (std::getline(names, name, '+')) {
    const ModifierName* found = nullptr;
    for (const ModifierName& m : kModifierNames) {
      if (name == m.name) found = &m;
    }
    if (found == nullptr) return false;  // an unknown modifier, or a second key
    *modifiers |= found->modifier;
  }
  if (!modifierNames.empty() && modifierNames.back() == '+') return false;  // "ctrl++z"
  *key = KeyOfName(keyName);
  return *key != 0;
}

WindowHandlers PlayerWindowHandlers() {
  WindowHandlers handlers;
  handlers.mediaKey = [](player::MediaKey key) {
    fw::internal::RunOnLoop([key] { player::PressMediaKey(key); });
  };
  handlers.drop = [](const std::string& hostPath) {
    fw::internal::RunOnLoop([hostPath] { DropOnWindow(hostPath); });
  };
  handlers.help = [] { fw::internal::RunOnLoop([] { player::ShowKeyHelp(); }); };
  return handlers;
}

}  // namespace host
