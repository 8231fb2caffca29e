// The installed game: `cmake --install` into a scratch prefix, and the Debian package unpacked
// into a scratch root, each give a tree that runs where it lands, with no flag and no help
// from the build tree.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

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
  const fs::path program = prefix / "bin" / "quorvel";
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
  EXPECT_TRUE(fs::exists(prefix / "share/quorvel/Scenes/Main.json"));
  EXPECT_TRUE(fs::exists(prefix / "share/applications/quorvel.desktop"));
  EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/256x256/apps/quorvel.png"));
  EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/64x64/apps/quorvel.png"));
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
  const Result pack = Shell(std::string(QUORVEL_CPACK_COMMAND) + " --config " +
                            Quoted(fs::path(QUORVEL_BUILD_DIR) / "CPackConfig.cmake") + " -B " +
                            Quoted(scratch.path() / "package"));
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(scratch.path() / "package"))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << pack.output;

  const Result fields = Shell("dpkg-deb --field " + Quoted(deb) + " Package Depends Section");
  EXPECT_NE(fields.output.find("Package: quorvel"), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find("libsdl2"), std::string::npos) << fields.output;

  const fs::path root = scratch.path() / "root";
  const Result unpack = Shell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root));
  ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
  ExpectDesktopFiles(root / "usr");
  ExpectRuns(root / "usr", scratch.path() / "data");
}

}  // namespace
}  // namespace Quorvel
