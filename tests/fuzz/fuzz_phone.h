// What every fuzz target shares: a phone booted once per process, headless on the virtual clock
// with null audio, its data root a temporary folder (removed at exit) with drive 0 filled as on a
// first run. A target writes the fuzzer's bytes into a file by phone path and hands that path to
// the reader under test, exactly as the programs do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Boots the phone on the first call; later calls do nothing. Returns the data root.
const std::string& Boot();
// Brings the platform and both programs back to their start state, keeping drive 0's files.
void ResetPrograms();
// Starts the player (and lets its start-up finish); true when it runs.
bool StartPlayer(const char* parameter = nullptr);
// Writes `size` bytes to a file by phone path, making its folders. Aborts when it cannot: a
// target that tests nothing must not pass.
void WriteFile(const std::string& phonePath, const std::uint8_t* data, std::size_t size);
void WriteFile(const std::string& phonePath, const std::string& bytes);
// The host folder of drive `drive` (mapped on first use).
std::string DriveFolder(int drive);

}  // namespace fuzz
