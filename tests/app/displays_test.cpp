// The table of displays is the one list of them: the README's list of displays and the manual
// page say each row, and nothing more.
#include "app/displays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavro {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of the README's table of displays: the lines after its header, up to the first that is
// not a row.
std::vector<std::string> readmeRows(const std::string& readme) {
  const std::string header = "| Display | Chosen by | Shows the program |\n|---|---|---|\n";
  std::vector<std::string> rows;
  const size_t at = readme.find(header);
  if (at == std::string::npos) return rows;
  std::istringstream lines(readme.substr(at + header.size()));
  for (std::string line; std::getline(lines, line) && line.starts_with("| ");) {
    rows.push_back(line);
  }
  return rows;
}

TEST(Displays, TheReadmeAndTheManualPageListTheTable) {
  const std::string readme = fileText(TAVRO_SOURCE_DIR "/README.md");
  const std::string page = fileText(TAVRO_SOURCE_DIR "/man/tavro.6.md");
  std::vector<std::string> expected;
  for (const Display& d : displays()) {
    const std::string name = d.name;
    expected.push_back("| `" + name + "` | `--" + name + "`, `--display=" + name +
                       "`, `TAVRO_DISPLAY=" + name + "` | " + d.shows + " (" + d.builtWith + ") |");
    EXPECT_NE(page.find("**--" + name + "**"), std::string::npos) << name;
  }
  EXPECT_EQ(readmeRows(readme), expected);
}

}  // namespace
}  // namespace tavro
