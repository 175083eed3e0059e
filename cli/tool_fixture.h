#pragma once

// The disparity-map program run as a script runs it, on a small textured pair
// made for each test in a fresh folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "panels/picture_file.h"
#include "panels/test_pictures.h"
#include "stereo/test_folder.h"

namespace cli {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class DisparityMapTest : public stereo::FolderTest {
 protected:
  void SetUp() override {
    stereo::FolderTest::SetUp();
    // A textured scene, the right view two pixels further left.
    const panels::Picture scene = test_pictures::Noise(40, 24, 3);
    const panels::Picture right = test_pictures::ShiftedLeft(scene, 2, 38);
    ASSERT_EQ(panels::SavePictureAs(scene, Path("left.png")), "");
    ASSERT_EQ(panels::SavePictureAs(right, Path("right.png")), "");
  }
  // Runs a shell command with stdout and stderr on files, never a terminal.
  Outcome RunShell(const std::string& command) const {
    const std::string redirected =
        command + " >" + Quoted(Path("out.txt")) + " 2>" + Quoted(Path("err.txt"));
    const int raw = std::system(redirected.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(Path("out.txt")),
            ReadAll(Path("err.txt"))};
  }
  Outcome Run(const std::string& arguments) const {
    return RunShell(Quoted(DISPARITY_MAP) + " " + arguments);
  }
  // The pair at small settings, with extra arguments.
  Outcome RunPair(const std::string& arguments) const {
    return Run("--block-width 4 --block-height 3 --h-deviation 3 " + arguments + " " +
               Quoted(Path("left.png")) + " " + Quoted(Path("right.png")));
  }
};

}  // namespace cli
