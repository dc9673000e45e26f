// The README's stage pictures and the runner commands under them: run in
// order as a reader would, each command draws the picture shown above it.
#include <string>
#include <vector>

#include "reference_images.h"
#include "runner_support.h"

namespace {

struct Sample {
  std::string picture;  // docs/NAME.png, as the README links it
  std::string command;  // the command under it, its lines joined
};

// Every runner command of the README that follows a picture of docs/.
std::vector<Sample> readme_samples(const std::string& readme) {
  std::vector<Sample> samples;
  std::stringstream in(readme);
  std::string line, picture;
  while (std::getline(in, line)) {
    size_t link = line.find("](docs/");
    if (line.rfind("![", 0) == 0 && link != std::string::npos) {
      picture = line.substr(link + 2, line.find(')', link) - link - 2);
      continue;
    }
    if (picture.empty() || line.rfind("    build/korr_runner ", 0) != 0) continue;
    std::string command = line.substr(4);
    while (!command.empty() && command.back() == '\\' && std::getline(in, line)) {
      command.pop_back();
      command += line.substr(line.find_first_not_of(' '));
    }
    samples.push_back({picture, command});
    picture.clear();
  }
  return samples;
}

// The command as it runs from the project's root: its paths below build/ and
// tests/data/ point at this build and this tree.
std::string rooted(const std::string& command) {
  std::string out;
  std::stringstream words(command);
  std::string word;
  while (words >> word) {
    size_t colon = word.find(':');
    std::string path = colon == std::string::npos ? word : word.substr(colon + 1);
    std::string head = colon == std::string::npos ? "" : word.substr(0, colon + 1);
    if (path.rfind("build/", 0) == 0)
      path = std::string(KORR_BUILD_DIR) + path.substr(5);
    else if (path.rfind("tests/data/", 0) == 0)
      path = std::string(KORR_TEST_DATA) + path.substr(10);
    out += (out.empty() ? "" : " ") + head + "'" + path + "'";
  }
  return out;
}

using ReadmeSamples = RunnerEndToEnd;

TEST_F(ReadmeSamples, EachStagePictureIsWhatTheCommandUnderItDraws) {
  const std::string root = std::string(KORR_TEST_DATA) + "/../..";
  const std::vector<Sample> samples = readme_samples(file_contents(root + "/README.md"));
  ASSERT_EQ(samples.size(), 3u) << "the area, the boss talk and the pause menu";
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.picture + ": " + s.command);
    // The picture lands in the working directory, as it would for a reader.
    const std::string cmd = "cd '" + dir_ + "' && " + rooted(s.command) + " > /dev/null 2> err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << file_contents(dir_ + "/err.txt");
    const size_t shot = s.command.find("--shot ");
    ASSERT_NE(shot, std::string::npos);
    const std::string name = s.command.substr(s.command.find(':', shot) + 1);
    int w = 0, h = 0, want_w = 0, want_h = 0;
    std::vector<uint32_t> got, want;
    ASSERT_TRUE(read_png(dir_ + "/" + name.substr(0, name.find(' ')), w, h, got));
    ASSERT_TRUE(read_png(root + "/" + s.picture, want_w, want_h, want));
    ASSERT_EQ(w, want_w);
    ASSERT_EQ(h, want_h);
    const PixelDifference d = compare_pixels(got, want, w);
    EXPECT_EQ(d.count, 0) << "within (" << d.left << ", " << d.top << ") to (" << d.right << ", "
                          << d.bottom << ")";
  }
}

}  // namespace
