/*
 * Checks how phone paths (a drive digit, a colon, names split by backslashes) resolve to host
 * files under the test root, where drive 0 is the folder "0". It covers paths that leave a drive
 * or name no mapped drive, letter case, UTF-8 and Windows-1251 names, open modes and seeking,
 * folder creation and deletion, wildcard listing, and reset. The WholeFile tests cover whole-file
 * replacement, which on any failure must leave the old file and the folder as they were. Each
 * fixture builds on TestPhone, whose Root, WriteFile, ReadFile, HostPath and MapDrive reach the
 * host side directly.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

// No members: the phone setup and the host helpers all come from TestPhone.
class Files : public TestPhone {};

class Confinement : public TestPhone, public ::testing::WithParamInterface<const char*> {};

TEST_P(Confinement, PathsThatLeaveTheDriveAreRefused) {
  // A file right beside drive 0's folder: reachable only by leaving the drive.
  WriteFile("0:\\inside.txt", "in");
  // Written straight to the host, beside drive 0's folder rather than in it, so no phone path
  // reaches it except by leaving the drive.
  std::ofstream(Root() + "/outside.txt") << "secret";
  const char* path = GetParam();
  // Refusal shows in two ways: calls that return a handle or a size give -1, and calls that answer
  // yes or no give 0.
  EXPECT_EQ(fw::host::HostPath(path), "") << path;
  EXPECT_EQ(fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, 0), -1) << path;
  EXPECT_EQ(fw::FileStat(path), -1) << path;
  // This open may create and write, so a wrongly resolved path would leave a new file for the
  // checks below to find.
  EXPECT_EQ(fw::FileOpen(path, 0x302, fw::P_READ | fw::P_WRITE), -1) << path;
  EXPECT_EQ(fw::MakeFolder(path), 0) << path;
  EXPECT_EQ(fw::FileDelete(path), 0) << path;
  // Nothing was made or removed outside the drive.
  EXPECT_TRUE(std::filesystem::exists(Root() + "/outside.txt"));
  std::set<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(Root())) {
    top.insert(e.path().filename().string());
  }
  // Only drive 0's folder and the planted file may remain, so neither MakeFolder nor the creating
  // open made anything outside the drive.
  EXPECT_EQ(top, (std::set<std::string>{"0", "outside.txt"}));
}

// The cases climb out with "..", mix slashes into a name, name unmapped drives (1, 9) or a
// non-digit drive, or lack the drive, the colon or the backslash.
INSTANTIATE_TEST_SUITE_P(Paths, Confinement,
                         ::testing::Values("0:\\..\\outside.txt", "0:\\ZBin\\..\\..\\outside.txt",
                                           "0:..\\outside.txt", "0:\\/../outside.txt",
                                           "0:/../outside.txt", "0:\\a/b", "1:\\inside.txt",
                                           "9:\\x", "x:\\inside.txt", "", "0", ":\\inside.txt"));

TEST_F(Files, ResolvesInsideTheDrive) {
  WriteFile("0:\\Sounds\\a.mp3", "abc");
  // The host path uses forward slashes and the letter case the name has on disk.
  std::string expected = Root() + "/0/Sounds/a.mp3";
  EXPECT_EQ(HostPath("0:\\Sounds\\a.mp3"), expected);
  EXPECT_EQ(HostPath("0:\\Sounds\\.\\\\a.mp3"), expected);  // "." and empty names are skipped
  EXPECT_EQ(HostPath("0:\\SOUNDS\\A.MP3"), expected);       // letter case as on the phone
  EXPECT_EQ(fw::host::PhonePath(expected), "0:\\Sounds\\a.mp3");
  // A drive's own folder maps back to the drive root with its trailing backslash, and a host path
  // under no drive gives an empty string.
  EXPECT_EQ(fw::host::PhonePath(Root() + "/0"), "0:\\");
  EXPECT_EQ(fw::host::PhonePath(Root() + "/elsewhere.mp3"), "");
  // FileStat gives the size in bytes: "abc" is 3.
  EXPECT_EQ(fw::FileStat("0:\\Sounds\\a.mp3"), 3);
  // A trailing backslash is accepted on a folder path.
  EXPECT_EQ(fw::IsDirectory("0:\\Sounds\\"), 1);
  EXPECT_EQ(fw::IsDirectory("0:\\Sounds\\a.mp3"), 0);
}

TEST_F(Files, EightBitPathsAreUtf8ElseWindows1251) {
  WriteFile("0:\\Музыка\\Песня.mp3", "la");  // the test writes UTF-8: the host name is UTF-8
  EXPECT_TRUE(std::filesystem::exists(Root() + "/0/Музыка/Песня.mp3"));
  // The same path in the phone code page.
  const char* cp1251 = "0:\\\xCC\xF3\xE7\xFB\xEA\xE0\\\xCF\xE5\xF1\xED\xFF.mp3";
  EXPECT_EQ(fw::FileStat(cp1251), 2);
  int h = fw::FileOpen(cp1251, fw::A_ReadOnly | fw::A_BIN, 0);
  ASSERT_GE(h, 0);
  char buffer[4] = {};
  // Asks for 4 bytes and gets the 2 the file holds; the zeroed buffer leaves the text terminated.
  EXPECT_EQ(fw::FileRead(h, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "la");
  fw::FileClose(h);
}

TEST_F(Files, OpenModesReadWriteSeek) {
  const char* path = "0:\\f.bin";
  EXPECT_EQ(fw::FileOpen(path, fw::A_ReadWrite, 0), -1);  // 2: no create
  int h = fw::FileOpen(path, 0x302, fw::P_READ | fw::P_WRITE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(fw::FileWrite(h, "hello world", 11), 11);
  // A seek returns the new offset from the start: 6 here, and 11 (the length) for offset 0 from
  // the end.
  EXPECT_EQ(fw::FileSeek(h, 6, fw::S_SET), 6);
  char buffer[16] = {};
  EXPECT_EQ(fw::FileRead(h, buffer, 5), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(fw::FileSeek(h, 0, fw::S_END), 11);
  EXPECT_EQ(fw::FileClose(h), 0);
  // The handle number no longer works once closed.
  EXPECT_EQ(fw::FileRead(h, buffer, 1), -1);  // a closed handle

  h = fw::FileOpen(path, fw::A_ReadWrite, 0);  // 2 on an existing file keeps its bytes
  ASSERT_GE(h, 0);
  EXPECT_EQ(fw::FileWrite(h, "J", 1), 1);
  fw::FileClose(h);
  // Only the first byte is overwritten and the other ten are kept.
  EXPECT_EQ(ReadFile(path), "Jello world");

  h = fw::FileOpen(path, 0x302, 0);  // create+truncate empties it
  ASSERT_GE(h, 0);
  fw::FileClose(h);
  EXPECT_EQ(fw::FileStat(path), 0);

  h = fw::FileOpen(path, 0x8000, 0);  // read only
  ASSERT_GE(h, 0);
  EXPECT_EQ(fw::FileWrite(h, "x", 1), -1);
  // A negative byte count is refused.
  EXPECT_EQ(fw::FileRead(h, buffer, -1), -1);
  fw::FileClose(h);

  // The missing parent "New" is made as well, and a second call on an existing folder still
  // answers 1.
  EXPECT_EQ(fw::MakeFolder("0:\\New\\Deep"), 1);
  EXPECT_EQ(fw::MakeFolder("0:\\New\\Deep"), 1);
  EXPECT_EQ(fw::FileOpen("0:\\New", 0x8000, 0), -1);  // a folder is no file
  // FileDelete refuses a folder, removes a file once with 1, and answers 0 when the file is
  // already gone.
  EXPECT_EQ(fw::FileDelete("0:\\New"), 0);
  EXPECT_EQ(fw::FileDelete(path), 1);
  EXPECT_EQ(fw::FileStat(path), -1);
  EXPECT_EQ(fw::FileDelete(path), 0);
}

// Drive 4 has no folder until MapDrive, so it is neither a folder nor listable.
TEST_F(Files, UnmappedDriveDoesNotExist) {
  EXPECT_EQ(fw::IsDirectory("4:\\"), 0);
  fw::DirEntry entry;
  EXPECT_EQ(fw::FindFirst(&entry, "4:\\*"), 0);
  MapDrive(4);
  EXPECT_EQ(fw::IsDirectory("4:\\"), 1);
  EXPECT_EQ(fw::MakeFolder("4:\\ZBin"), 1);
}

TEST_F(Files, FindListsNamesInUtf8WithFoldersFlagged) {
  WriteFile("0:\\M\\b.MP3", "1");
  WriteFile("0:\\M\\a.mp3", "1");
  WriteFile("0:\\M\\notes.txt", "1");
  WriteFile("0:\\M\\Ёлка.mp3", "1");
  ASSERT_EQ(fw::MakeFolder("0:\\M\\Sub"), 1);

  // Gathers name and folder flag pairs through FindFirst and FindNext, and calls FindClose even
  // when FindFirst found nothing.
  auto list = [](const char* mask) {
    std::vector<std::pair<std::string, int>> found;
    fw::DirEntry entry;
    if (fw::FindFirst(&entry, mask)) {
      do found.emplace_back(entry.name, entry.isFolder);
      while (fw::FindNext(&entry));
    }
    fw::FindClose(&entry);
    return found;
  };
  using Found = std::vector<std::pair<std::string, int>>;
  // The order is the byte order of the UTF-8 names: upper-case "Sub" comes before the lower-case
  // names, and the Cyrillic name, whose first byte is above ASCII, comes last.
  EXPECT_EQ(list("0:\\M\\*"),
            (Found{{"Sub", 1}, {"a.mp3", 0}, {"b.MP3", 0}, {"notes.txt", 0}, {"Ёлка.mp3", 0}}));
  // Matching ignores letter case, so "*.mp3" finds "b.MP3".
  EXPECT_EQ(list("0:\\M\\*.mp3"), (Found{{"a.mp3", 0}, {"b.MP3", 0}, {"Ёлка.mp3", 0}}));
  // "?" stands for exactly one character, so only the one-letter names match.
  EXPECT_EQ(list("0:\\M\\?.mp3"), (Found{{"a.mp3", 0}, {"b.MP3", 0}}));
  EXPECT_EQ(list("0:\\M\\*.wav"), Found{});
  EXPECT_EQ(list("0:\\Missing\\*"), Found{});
  EXPECT_EQ(list("0:\\..\\*"), Found{});
  // Masks without a folder (an empty folder setting followed by "*") find nothing.
  EXPECT_EQ(list("*"), Found{});
  EXPECT_EQ(list(""), Found{});
  // With no backslash after the colon, the mask lists the drive root, which holds only the folder
  // M.
  EXPECT_EQ(list("0:*"), (Found{{"M", 1}}));

  // A closed enumeration gives nothing more.
  fw::DirEntry entry;
  ASSERT_EQ(fw::FindFirst(&entry, "0:\\M\\*"), 1);
  fw::FindClose(&entry);
  EXPECT_EQ(fw::FindNext(&entry), 0);
}

// Masks as a settings file or a key script may give them: stars anywhere, many of them. A mask of
// many stars that cannot match must end (it once searched every way of splitting the name).
struct MaskCase {
  const char* name;
  std::string mask;  // below 0:\\M\\ (which holds "link to music", "abc", "aXbXc", "x")
  std::vector<std::string> found;
};

// Makes gtest print the case's name in failure messages instead of the struct's bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class Masks : public TestPhone, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(Masks, MatchAsWildcards) {
  // The four files are written for every case, so each case lists the same folder.
  for (const char* file : {"link to music", "abc", "aXbXc", "x"}) {
    WriteFile(std::string("0:\\M\\") + file, "1");
  }
  const MaskCase& c = GetParam();
  std::vector<std::string> found;
  fw::DirEntry entry;
  if (fw::FindFirst(&entry, ("0:\\M\\" + c.mask).c_str())) {
    do found.emplace_back(entry.name);
    while (fw::FindNext(&entry));
  }
  fw::FindClose(&entry);
  EXPECT_EQ(found, c.found);
}

// Expected names are in byte order ("aXbXc" before "abc", as 'X' is below 'b'), and each case's
// name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Masks,
    ::testing::Values(
        MaskCase{"StarsBetweenLetters", "a*b*c", {"aXbXc", "abc"}},
        MaskCase{"StarsAndQuestionMarks", "?*?", {"aXbXc", "abc", "link to music"}},
        MaskCase{"LetterCaseIsIgnored", "A?B?C", {"aXbXc"}},
        MaskCase{"ALetterAfterEachStar", "*X*c", {"aXbXc"}},
        MaskCase{"StarsAloneMatchAll", "***", {"aXbXc", "abc", "link to music", "x"}},
        MaskCase{
            "ManyStarsThatMatch", "li" + std::string(60, '*') + "nk to music", {"link to music"}},
        MaskCase{"ManyStarsThatCannotMatch", "li" + std::string(60, '*') + "nk mu{c", {}},
        MaskCase{"ManyStarsAndQuestionMarks", std::string(30, '*') + std::string(14, '?'), {}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST_F(Files, ResetClosesOpenFiles) {
  WriteFile("0:\\a.txt", "x");
  int h = fw::FileOpen("0:\\a.txt", 0x8000, 0);
  ASSERT_GE(h, 0);
  // Reset both invalidates the open handle and unmaps the drives, as the two checks below show.
  fw::host::Reset();
  char c;
  EXPECT_EQ(fw::FileRead(h, &c, 1), -1);
  EXPECT_EQ(fw::FileStat("0:\\a.txt"), -1);  // no drives after a reset either
}

// ---- Whole-file writes

class WholeFile : public TestPhone {
 protected:
  // The size of each scratch disk, 64 KiB, which the full-disk test writes twice over.
  static constexpr std::size_t kDiskBytes = 64 * 1024;
  // The names in a host folder, hidden ones included: a failed write leaves nothing behind.
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(WholeFile, ReplacesTheFileAndKeepsItsPermissions) {
  WriteFile("0:\\data\\list.m3u", "old text that is longer than the new one");
  ::chmod(HostPath("0:\\data\\list.m3u").c_str(), 0600);
  const std::string text = "new";
  EXPECT_TRUE(fw::FileWriteWhole("0:\\data\\list.m3u", text.data(), 3));
  EXPECT_EQ(ReadFile("0:\\data\\list.m3u"), "new");
  struct stat st;
  ASSERT_EQ(::stat(HostPath("0:\\data\\list.m3u").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the one name is left, so the write left no extra file behind.
  EXPECT_EQ(Names(Root() + "/0/data"), (std::set<std::string>{"list.m3u"}));
  // A new file, and nothing at all.
  EXPECT_TRUE(fw::FileWriteWhole("0:\\data\\empty.txt", nullptr, 0));
  EXPECT_TRUE(FileExists("0:\\data\\empty.txt"));
  EXPECT_EQ(fw::FileStat("0:\\data\\empty.txt"), 0);
}

TEST_F(WholeFile, ALinkKeepsPointingAtTheReplacedFile) {
  WriteFile("0:\\data\\real.cfg", "old");
  // A relative link beside its target, so the write must go through the link to the target.
  std::filesystem::create_symlink("real.cfg", Root() + "/0/data/link.cfg");
  EXPECT_TRUE(fw::FileWriteWhole("0:\\data\\link.cfg", "new", 3));
  EXPECT_TRUE(std::filesystem::is_symlink(Root() + "/0/data/link.cfg"));
  EXPECT_EQ(ReadFile("0:\\data\\real.cfg"), "new");
}

TEST_F(WholeFile, AFullDiskLeavesTheOldFileAsItWas) {
  // The scratch disk is mounted as the folder disk in drive 0; after Fill, a write of twice its
  // size cannot fit.
  ScratchDisk disk(Root() + "/0/disk", kDiskBytes);
  WriteFile("0:\\disk\\list.m3u", "the old playlist\r\n");
  disk.Fill();
  const std::string big(2 * kDiskBytes, 'n');
  EXPECT_FALSE(fw::FileWriteWhole("0:\\disk\\list.m3u", big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(ReadFile("0:\\disk\\list.m3u"), "the old playlist\r\n");
  EXPECT_FALSE(fw::FileWriteWhole("0:\\disk\\new.m3u", big.data(), static_cast<int>(big.size())));
  EXPECT_FALSE(FileExists("0:\\disk\\new.m3u"));
  std::set<std::string> names = Names(Root() + "/0/disk");
  // The scratch disk's own ".filler" entry is set aside, so any other name would be something the
  // failed writes left.
  names.erase(".filler");
  EXPECT_EQ(names, (std::set<std::string>{"list.m3u"}));
  // Room again: the same write succeeds.
  disk.Grow(4 * kDiskBytes);
  EXPECT_TRUE(fw::FileWriteWhole("0:\\disk\\list.m3u", big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(ReadFile("0:\\disk\\list.m3u"), big);
}

TEST_F(WholeFile, AReadOnlyFolderLeavesTheOldFileAsItWas) {
  ScratchDisk disk(Root() + "/0/disk", kDiskBytes);
  WriteFile("0:\\disk\\skin.cfg", "old skin");
  // The test is skipped where the folder cannot be made read-only.
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here (root without mount)";
  EXPECT_FALSE(fw::FileWriteWhole("0:\\disk\\skin.cfg", "new", 3));
  EXPECT_EQ(ReadFile("0:\\disk\\skin.cfg"), "old skin");
  EXPECT_EQ(Names(Root() + "/0/disk"), (std::set<std::string>{"skin.cfg"}));
}

TEST_F(WholeFile, AFolderOrARefusedPathIsNoFile) {
  fw::MakeFolder("0:\\data\\folder");
  // A folder path is refused and stays a folder; so is a path that leaves the drive, and a
  // negative length.
  EXPECT_FALSE(fw::FileWriteWhole("0:\\data\\folder", "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/0/data/folder"));
  EXPECT_FALSE(fw::FileWriteWhole("0:\\..\\outside.txt", "x", 1));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/outside.txt"));
  EXPECT_FALSE(fw::FileWriteWhole("0:\\data\\x", "x", -1));
}

}  // namespace
