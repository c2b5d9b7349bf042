// What the host needs of the skin editor: its entry and its registry name.
#pragma once

namespace editor {

constexpr const char* PROGRAM_FILE = "Cadenzo cfg editor.elf";

// The entry, as the program loader calls it. The parameter is the 8-bit path of the skin file.
int main(const char* exename, const char* parameter);

// Back to the start state (tests).
void ResetEditorState();

}  // namespace editor
