// The installed game: `cmake --install` into a scratch prefix, and the Debian package unpacked
// into a scratch root, each give a tree that runs where it lands, with no flag and no help
// from the build tree. With QUORVEL_PACKAGE_TEST=install (CI, as root) the package is also
// installed on this machine with apt-get, played, checked with lintian and removed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_engine.h"

namespace Quorvel {
namespace {
namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

Result Shell(const std::string& command) {
  Result result;
  // The installed program must find everything itself: no asset or library hints.
  const std::string full = "env -u QUORVEL_ASSETS -u LD_LIBRARY_PATH " + command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs the program of an installed tree: its version, then a headless level.
void ExpectRuns(const fs::path& prefix, const fs::path& dataDir) {
  const fs::path program = prefix / QUORVEL_INSTALL_BINDIR / "quorvel";
  ASSERT_TRUE(fs::exists(program)) << program;
  const Result version = Shell(Quoted(program) + " --version");
  EXPECT_EQ(version.exitCode, 0) << version.output;
  EXPECT_NE(version.output.find(std::string("quorvel ") + QUORVEL_VERSION), std::string::npos)
      << version.output;

  const Result level =
      Shell("sh -c 'cd / && exec \"$0\" --headless --frames 240 --seed 7 --data-dir \"$1\"' " +
            Quoted(program) + " " + Quoted(dataDir));
  EXPECT_EQ(level.exitCode, 0) << level.output;
  EXPECT_NE(level.output.find("stepped 240 frames headless"), std::string::npos) << level.output;
  EXPECT_EQ(level.output.find("[error]"), std::string::npos) << level.output;
  EXPECT_TRUE(fs::exists(dataDir / "saved_values.db")) << "the saved values go to --data-dir";
}

void ExpectDesktopFiles(const fs::path& prefix) {
  for (const char* file :
       {"share/quorvel/Scenes/Main.json", "share/applications/quorvel.desktop",
        "share/metainfo/org.quorvel.Quorvel.metainfo.xml", "share/man/man6/quorvel.6.gz",
        "share/doc/quorvel/copyright", "share/doc/quorvel/changelog.gz",
        "share/icons/hicolor/scalable/apps/quorvel.svg"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  for (int size : {16, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(size);
    const fs::path icon = prefix / "share/icons/hicolor" / (side + "x" + side) / "apps/quorvel.png";
    const Result png = Shell("file -b " + Quoted(icon));
    EXPECT_NE(png.output.find("PNG image data, " + side + " x " + side), std::string::npos)
        << icon << ": " << png.output;
  }
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The package built from this build's CPack configuration, in `dir`.
fs::path BuildPackage(const fs::path& dir) {
  const Result pack =
      Shell(std::string(QUORVEL_CPACK_COMMAND) + " --config " +
            Quoted(fs::path(QUORVEL_BUILD_DIR) / "CPackConfig.cmake") + " -B " + Quoted(dir));
  EXPECT_EQ(pack.exitCode, 0) << pack.output;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".deb") return entry.path();
  ADD_FAILURE() << "no .deb in " << dir << ": " << pack.output;
  return {};
}

TEST(InstallTest, AnInstalledTreeRunsAfterItIsMovedElsewhere) {
  Testing::TempDir scratch;
  const fs::path first = scratch.path() / "first";
  const Result install = Shell(std::string(QUORVEL_CMAKE_COMMAND) + " --install " +
                               Quoted(QUORVEL_BUILD_DIR) + " --prefix " + Quoted(first));
  ASSERT_EQ(install.exitCode, 0) << install.output;
  // Moved: nothing may point back at the build tree or the install prefix.
  const fs::path moved = scratch.path() / "moved";
  fs::rename(first, moved);
  ExpectDesktopFiles(moved);
  ExpectRuns(moved, scratch.path() / "data");
}

TEST(InstallTest, TheDebianPackageUnpacksIntoAScratchRootAndRuns) {
  if (Shell("sh -c 'command -v dpkg-deb'").exitCode != 0)
    GTEST_SKIP() << "dpkg-deb is not installed";
  Testing::TempDir scratch;
  const fs::path deb = BuildPackage(scratch.path() / "package");
  ASSERT_FALSE(deb.empty());

  const Result fields =
      Shell("dpkg-deb --field " + Quoted(deb) + " Package Section Maintainer Depends Description");
  EXPECT_TRUE(Has(fields.output, "Package: quorvel")) << fields.output;
  EXPECT_TRUE(Has(fields.output, "Section: games")) << fields.output;
  EXPECT_FALSE(Has(fields.output, "localhost")) << fields.output;
  // Found from the shared objects, and named for what is opened at run time.
  for (const char* depends : {"libsdl2", "fonts-dejavu-core", "libgl1", "libegl1"})
    EXPECT_TRUE(Has(fields.output, depends)) << depends << " in " << fields.output;
  EXPECT_FALSE(Has(fields.output, ";")) << "a list joined into the description: " << fields.output;
  // The private libraries are outside the linker's directories: no ldconfig scripts.
  const Result control = Shell("dpkg-deb --info " + Quoted(deb));
  EXPECT_FALSE(Has(control.output, "postinst")) << control.output;
  EXPECT_FALSE(Has(control.output, "postrm")) << control.output;

  const fs::path root = scratch.path() / "root";
  const Result unpack = Shell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root));
  ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
  ExpectDesktopFiles(root / "usr");
  const Result metainfo =
      Shell("appstreamcli validate --no-net " +
            Quoted(root / "usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml"));
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output;
  const Result types = Shell("sh -c 'file -b \"$0\"/usr/games/quorvel " +
                             std::string("\"$0\"/usr/lib/*/quorvel/*.so'") + " " + Quoted(root));
  EXPECT_EQ(types.exitCode, 0) << types.output;
  // The program and its three libraries: engine, game and the program's root.
  EXPECT_EQ(std::count(types.output.begin(), types.output.end(), '\n'), 4) << types.output;
  EXPECT_FALSE(Has(types.output, "not stripped")) << types.output;
  ExpectRuns(root / "usr", scratch.path() / "data");
}

// CI only: the machine's own package manager installs the package, the installed game plays a
// level, lintian passes it at its default level, and the package is removed again. Runs of
// this test on one machine take turns through a lock.
TEST(InstallTest, TheDebianPackageInstallsOnThisMachineAndPassesLintian) {
  const char* mode = std::getenv("QUORVEL_PACKAGE_TEST");
  if (!mode || std::string(mode) != "install")
    GTEST_SKIP() << "installs on this machine only with QUORVEL_PACKAGE_TEST=install";
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
  Testing::TempDir scratch;
  // apt reads the file as its own unprivileged user.
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const fs::path deb = BuildPackage(scratch.path() / "package");
  ASSERT_FALSE(deb.empty());
  fs::permissions(deb.parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);

  const Result lint = Shell("lintian --fail-on error,warning " + Quoted(deb));
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  // Its default level shows errors and warnings only (as root it also says root is not
  // recommended, which is no finding).
  EXPECT_FALSE(Has("\n" + lint.output, "\nE: ")) << lint.output;
  EXPECT_FALSE(Has("\n" + lint.output, "\nW: ")) << lint.output;

  const fs::path home = scratch.path() / "home";
  const std::string script =
      "set -e; "
      "if dpkg-query -W -f=\"\\${Status}\" quorvel 2>/dev/null | grep -q \"ok installed\"; then "
      "  echo \"quorvel is already installed here\"; exit 77; fi; "
      "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \"$0\"; "
      "status=0; "
      "env HOME=\"$1\" XDG_DATA_HOME=\"$1/data\" XDG_STATE_HOME=\"$1/state\" "
      "  XDG_CONFIG_HOME=\"$1/config\" /usr/games/quorvel --headless --autoplay fly --levels 1 "
      "  || status=$?; "
      "echo \"game exit status $status\"; "
      "DEBIAN_FRONTEND=noninteractive apt-get remove -y -q --purge quorvel; "
      "test ! -e /usr/games/quorvel; exit $status";
  const Result installed = Shell("flock /run/lock/quorvel-package-test sh -c " + Quoted(script) +
                                 " " + Quoted(deb) + " " + Quoted(home));
  if (installed.exitCode == 77) GTEST_SKIP() << installed.output;
  EXPECT_EQ(installed.exitCode, 0) << installed.output;
  EXPECT_TRUE(Has(installed.output, "game exit status 0")) << installed.output;
  EXPECT_TRUE(Has(installed.output, "autoplay: won 1 of 1 levels")) << installed.output;
  EXPECT_FALSE(Has(installed.output, "[error]")) << installed.output;
  EXPECT_FALSE(fs::exists("/usr/games/quorvel")) << "the package was not removed";
}

}  // namespace
}  // namespace Quorvel
