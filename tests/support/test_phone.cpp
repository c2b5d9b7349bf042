/*
 * Drives the headless platform for a test. SetUp and TearDown both call ResetEverything, so each
 * test starts from a clean platform, player and editor. Between them SetUp makes a unique
 * temporary root, maps drive 0 and registers the programs. Program starts and key events each run
 * the host loop until idle, so a test sees a settled state after every call. File helpers turn
 * phone paths into host paths through the platform's drive mapping; an empty host path means no
 * mapped drive holds the path.
 */
#include "tests/support/test_phone.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host_app.h"

namespace {

// The screen is 132 × 176 in every test.
void ResetEverything() {
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::UseNullAudio();
  fw::host::SetScreenOutput(nullptr);
  fw::host::SetEventSource(nullptr);
  fw::host::SetScreenSize(132, 176);
  player::ResetPlayerState();
  player::UseSettingsFile({});  // every setting of settings.txt at its default
  editor::ResetEditorState();
}

}  // namespace

void TestPhone::SetUp() {
  ResetEverything();
  std::string pattern = (std::filesystem::temp_directory_path() / "cadenzo-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  // When this assertion fails, SetUp returns with root_ empty, and TearDown then removes nothing.
  ASSERT_NE(mkdtemp(buffer.data()), nullptr);
  root_ = buffer.data();
  MapDrive(0);
  // Registered after drive 0 is mapped.
  host::RegisterPrograms();
}

void TestPhone::TearDown() {
  ResetEverything();
  fw::host::UnmapDrives();
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

std::string TestPhone::MapDrive(int drive) {
  std::string folder = root_ + "/" + std::to_string(drive);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  fw::host::MapDrive(drive, folder);
  return folder;
}

void TestPhone::FillDriveZero() {
  host::FillDriveZero(root_ + "/0", host::AssetsFolder());
}

void TestPhone::StartPlayer(const char* parameter) {
  fw::host::StartProgram(player::PROGRAM_FILE, parameter);
  RunUntilIdle();
}

void TestPhone::StartEditor(const char* parameter) {
  fw::host::StartProgram(editor::PROGRAM_FILE, parameter);
  RunUntilIdle();
}

bool TestPhone::PlayerRunning() const {
  return fw::host::ProgramRunning(player::PROGRAM_FILE);
}

bool TestPhone::EditorRunning() const {
  return fw::host::ProgramRunning(editor::PROGRAM_FILE);
}

void TestPhone::Press(int key) {
  // No time passes between the two, so the release comes in the same tick.
  KeyDown(key);
  KeyUp(key);
}

void TestPhone::KeyDown(int key) {
  fw::host::KeyDown(key);
  RunUntilIdle();
}

void TestPhone::KeyUp(int key) {
  fw::host::KeyUp(key);
  RunUntilIdle();
}

void TestPhone::RunUntilIdle() {
  fw::host::RunUntilIdle();
}

void TestPhone::WriteFile(const std::string& phonePath, const std::string& bytes) {
  std::string host = HostPath(phonePath);
  ASSERT_FALSE(host.empty()) << "not a path on a mapped drive: " << phonePath;
  std::error_code ec;
  // Errors are ignored here; a folder that could not be made shows up in the check after the
  // write.
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << host;
}

std::string TestPhone::ReadFile(const std::string& phonePath) {
  std::ifstream in(HostPath(phonePath), std::ios::binary);
  std::ostringstream text;
  // A missing file yields an empty string.
  text << in.rdbuf();
  return text.str();
}

bool TestPhone::FileExists(const std::string& phonePath) {
  std::error_code ec;
  std::string host = HostPath(phonePath);
  // An unmapped path counts as missing without touching the disk.
  return !host.empty() && std::filesystem::exists(host, ec);
}

std::string TestPhone::HostPath(const std::string& phonePath) {
  return fw::host::HostPath(phonePath.c_str());
}

std::vector<std::string> TestPhone::Popups() {
  return fw::host::PopupHistory();
}

std::string TestPhone::TopKind() {
  return host::TopForState();
}
