// Placeholders that let the tree link while its parts are being written. Every definition here is
// weak: the real one wins as soon as it exists. This file goes away when every part is in.
#include <string>
#include <vector>
#include "host/desktop_window.h"
namespace host {
__attribute__((weak)) bool OpenDesktopWindow(int scale) { return false; }
__attribute__((weak)) std::string KeyboardHelp() { return {}; }
}
