// Placeholders that let the tree link while its parts are being written. Every definition here is
// weak: the real one wins as soon as it exists. This file goes away when every part is in.
#include <string>
#include <vector>

#include "editor/entry.h"
namespace editor {
__attribute__((weak)) int main(const char* exename, const char* parameter) {
  return int{};
}
__attribute__((weak)) void ResetEditorState() {}
}  // namespace editor
