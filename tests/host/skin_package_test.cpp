// Skin packages: good ones install whole, hostile ones are refused with nothing written. The
// packages are real zip files made by Python's zipfile for each case.
#include "host/skin_package.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/case_names.h"

namespace {

namespace fs = std::filesystem;
using casenames::PrintTo;

// Makes zip files: `python3 MAKER OUT.zip KIND`.
constexpr const char* kZipMaker = R"(
import os, sys, zipfile
out, kind = sys.argv[1], sys.argv[2]
png = bytes.fromhex('89504e470d0a1a0a') + os.urandom(300)
def skin(z, name='Night', extra=()):
    z.writestr(name + '/skin.cfg', bytes(48))
    z.writestr(name + '/colour.cfg', bytes(51))
    z.writestr(name + '/background.png', png)
    for entry, data in extra:
        z.writestr(entry, data)
def link(z, entry, target):
    info = zipfile.ZipInfo(entry)
    info.create_system = 3
    info.external_attr = (0o120777 << 16)
    z.writestr(info, target)
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    if kind == 'good':
        z.writestr(zipfile.ZipInfo('Night/'), b'')
        skin(z)
    elif kind == 'good_again':
        skin(z, extra=[('Night/skin.txt', b'cover = 1 2 3 4\n')])
    elif kind == 'absolute':
        skin(z, extra=[('/tmp/evil.png', png)])
    elif kind == 'dotdot':
        skin(z, extra=[('Night/../../evil.png', png)])
    elif kind == 'link':
        skin(z)
        link(z, 'Night/cursor.png', '/etc/passwd')
    elif kind == 'folder_link':
        link(z, 'Night', '/etc')
        skin(z, 'Other')
    elif kind == 'many':
        skin(z, extra=[('Night/%d.png' % n, b'x') for n in range(254)])
    elif kind == 'large':
        z.writestr(zipfile.ZipInfo('Night/skin.cfg'), bytes(48))
        for n in range(3):
            z.writestr(zipfile.ZipInfo('Night/big%d.png' % n), os.urandom(7 * 1024 * 1024))
    elif kind == 'bomb':
        skin(z, extra=[('Night/cursor.png', bytes(8 * 1024 * 1024))])
    elif kind == 'no_skin_file':
        z.writestr('Night/colour.cfg', bytes(51))
    elif kind == 'two_folders':
        skin(z)
        skin(z, 'Day')
    elif kind == 'nested':
        skin(z, extra=[('Night/more/x.png', png)])
    elif kind == 'loose_file':
        z.writestr('skin.cfg', bytes(48))
    elif kind == 'reserved':
        skin(z, 'default')
    elif kind == 'dot_name':
        skin(z, '.hidden')
    elif kind == 'empty':
        pass
if kind == 'not_a_zip':
    open(out, 'wb').write(b'this is no zip file at all' * 10)
)";

// Each test gets its own mkdtemp folder holding a root/0/ZBin/Cadenzo/skins tree and the Python
// maker script. TearDown removes the whole folder, installed skins included.
class SkinPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/cadenzo-skin-package-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    skins_ = folder_ / "root" / "0" / "ZBin" / "Cadenzo" / "skins";
    fs::create_directories(skins_);
    std::ofstream(folder_ / "make_zip.py") << kZipMaker;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Zip(const std::string& kind) {
    const fs::path zip = folder_ / (kind + ".zip");
    // Both paths are single-quoted for the shell, and the kind is passed through unquoted.
    const std::string command =
        "python3 '" + (folder_ / "make_zip.py").string() + "' '" + zip.string() + "' " + kind;
    // A failing python3 records a test failure, but the path is still returned, so the install
    // that follows fails on a missing or partial file.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return zip.string();
  }
  // Everything under the skins folder, as relative paths.
  std::vector<std::string> SkinsTree() const {
    // Sorted, so the comparison does not depend on the order in which the directory is listed. It
    // is empty when nothing was installed.
    std::vector<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(skins_)) {
      tree.push_back(fs::relative(entry.path(), skins_).string());
    }
    std::sort(tree.begin(), tree.end());
    return tree;
  }
  // Runs the built cadenzo; its exit status, and its stdout and stderr together in *output.
  int RunCadenzo(const std::string& arguments, std::string* output) {
    const fs::path log = folder_ / "output.txt";
    const std::string command = std::string(CADENZO_BINARY_DIR) + "/cadenzo --root '" +
                                (folder_ / "root").string() + "' " + arguments + " > '" +
                                log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *output = text.str();
    // std::system returns a wait status. A run that did not exit normally, such as one killed by a
    // signal, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder_;
  fs::path skins_;
};

TEST_F(SkinPackage, AGoodPackageInstallsItsFolderWithEveryFile) {
  // The good package also has an explicit Night/ directory entry, and the installed tree must
  // still hold exactly the three files and their folder.
  host::SkinInstallResult result = host::InstallSkinPackage(Zip("good"), skins_.string(), false);
  ASSERT_TRUE(result.installed) << result.message;
  EXPECT_EQ(result.name, "Night");
  EXPECT_EQ(SkinsTree(), (std::vector<std::string>{"Night", "Night/background.png",
                                                   "Night/colour.cfg", "Night/skin.cfg"}));
  EXPECT_EQ(fs::file_size(skins_ / "Night" / "colour.cfg"), 51u);
  // The installed folder must carry the others-read permission.
  EXPECT_EQ(fs::status(skins_ / "Night").permissions() & fs::perms::others_read,
            fs::perms::others_read);
}

TEST_F(SkinPackage, ATakenNameIsRefusedAndReplacedOnlyWhenForced) {
  ASSERT_TRUE(host::InstallSkinPackage(Zip("good"), skins_.string(), false).installed);
  const std::string again = Zip("good_again");
  // good_again uses the same folder name, Night. Without force it is refused, and its extra
  // skin.txt must not appear.
  host::SkinInstallResult refused = host::InstallSkinPackage(again, skins_.string(), false);
  EXPECT_FALSE(refused.installed);
  EXPECT_NE(refused.message.find("is installed"), std::string::npos) << refused.message;
  EXPECT_FALSE(fs::exists(skins_ / "Night" / "skin.txt"));

  // With force the existing Night folder is replaced, and the new package's skin.txt appears next
  // to its other files.
  host::SkinInstallResult replaced = host::InstallSkinPackage(again, skins_.string(), true);
  ASSERT_TRUE(replaced.installed) << replaced.message;
  EXPECT_EQ(SkinsTree(),
            (std::vector<std::string>{"Night", "Night/background.png", "Night/colour.cfg",
                                      "Night/skin.cfg", "Night/skin.txt"}));
}

struct HostileCase {
  const char* name;
  const char* kind;
  // The message only has to contain this text, so the wording around it can change.
  const char* reason;  // a part of the message
};

class HostilePackage : public SkinPackage, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackage, IsRefusedWithItsReasonAndNothingWritten) {
  const HostileCase& c = GetParam();
  // Force is set so that no refusal can come from a name that is taken; each refusal must come
  // from the case itself.
  host::SkinInstallResult result = host::InstallSkinPackage(Zip(c.kind), skins_.string(), true);
  EXPECT_FALSE(result.installed);
  EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
  // The message is a single line, and the skins folder stays empty, so a refused package leaves no
  // partial folder.
  EXPECT_EQ(result.message.find('\n'), std::string::npos);
  EXPECT_EQ(SkinsTree(), std::vector<std::string>{});
  // The absolute entry's target and a spot above the skins tree are checked, so nothing landed
  // outside it either.
  EXPECT_FALSE(fs::exists("/tmp/evil.png"));
  EXPECT_FALSE(fs::exists(folder_ / "root" / "0" / "ZBin" / "evil.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePackage,
    ::testing::Values(HostileCase{"AbsolutePath", "absolute", "absolute path"},
                      HostileCase{"DotDot", "dotdot", "(\"..\")"},
                      HostileCase{"LinkToAFile", "link", "is a link"},
                      HostileCase{"LinkAsTheFolder", "folder_link", "is a link"},
                      HostileCase{"MoreThan256Files", "many", "more than 256 files"},
                      HostileCase{"MoreThan20MB", "large", "more than 20 MB"},
                      HostileCase{"Bomb", "bomb", "compressed more than 100 times"},
                      HostileCase{"NoSkinFile", "no_skin_file", "no skin.cfg"},
                      HostileCase{"TwoFolders", "two_folders", "one skin folder"},
                      HostileCase{"NestedFolder", "nested", "one folder with the skin's files"},
                      HostileCase{"FileOutsideAFolder", "loose_file", "one folder"},
                      HostileCase{"TheFirstRunSkinsName", "reserved", "first-run skin"},
                      HostileCase{"HiddenName", "dot_name", "cannot be a skin's folder"},
                      HostileCase{"Empty", "empty", "empty"},
                      HostileCase{"NotAZip", "not_a_zip", "zip"}),
    CaseName{});

TEST_F(SkinPackage, TheCommandSaysWhatItInstalledOrWhyNotWithItsExitStatus) {
  std::string output;
  const std::string good = Zip("good");
  // The command line reports success on stdout with exit status 0.
  EXPECT_EQ(RunCadenzo("--install-skin '" + good + "'", &output), 0);
  EXPECT_EQ(output, "installed skin Night\n");
  EXPECT_TRUE(fs::is_regular_file(skins_ / "Night" / "skin.cfg"));

  // Installing the same package again without --force exits with 1 and a single line naming the
  // taken skin.
  EXPECT_EQ(RunCadenzo("--install-skin '" + good + "'", &output), 1);
  EXPECT_NE(output.find("\"Night\" is installed"), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

  EXPECT_EQ(RunCadenzo("--install-skin '" + Zip("good_again") + "' --force", &output), 0);
  EXPECT_TRUE(fs::is_regular_file(skins_ / "Night" / "skin.txt"));

  // A refused package exits with 1 and gives the same reason as InstallSkinPackage.
  EXPECT_EQ(RunCadenzo("--install-skin '" + Zip("bomb") + "'", &output), 1);
  EXPECT_NE(output.find("compressed more than 100 times"), std::string::npos) << output;
}

}  // namespace
