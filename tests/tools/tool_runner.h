// Runs a built tool as scripts outside the project do, and collects what it printed.
#pragma once

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavro::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh folder for one test's files, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pixels of a PNG file as 0xRRGGBB, row by row; empty when it cannot be read.
inline std::vector<uint32_t> readPngRgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  std::vector<uint32_t> rgb(bytes.size() / 3);
  for (size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = static_cast<uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
  }
  return rgb;
}

// Runs `command` through the shell, with standard output and error collected; TOOLS in it
// stands for the folder of the built tools.
inline ToolRun runShell(std::string command, const TempDir& dir) {
  for (size_t at; (at = command.find("TOOLS/")) != std::string::npos;) {
    command.replace(at, 5, TAVRO_BINARY_DIR);
  }
  const std::string full =
      "( " + command + " ) >'" + dir.file("stdout.txt") + "' 2>'" + dir.file("stderr.txt") + "'";
  const int raw = std::system(full.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readFile(dir.file("stdout.txt"));
  run.err = readFile(dir.file("stderr.txt"));
  return run;
}

// `args` are passed through the shell as written (the tests quote their own paths).
inline ToolRun runTool(const std::string& tool, const std::string& args, const TempDir& dir,
                       const std::string& input = "") {
  const std::string in = dir.write("stdin.txt", input);
  const std::string command = std::string(TAVRO_BINARY_DIR) + "/" + tool + " " + args + " <'" + in +
                              "' >'" + dir.file("stdout.txt") + "' 2>'" + dir.file("stderr.txt") +
                              "'";
  const int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readFile(dir.file("stdout.txt"));
  run.err = readFile(dir.file("stderr.txt"));
  return run;
}

}  // namespace tavro::testing
