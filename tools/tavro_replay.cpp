// tavro-replay: runs the whole program on the headless platform, with keys from a script and the
// pass counter as its clock, and writes pictures of chosen passes.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "flight/program.h"
#include "platform/glyphs.h"
#include "tools/flight_link.h"
#include "tools/key_script.h"
#include "tools/picture_files.h"

namespace {

using namespace tavro;

struct Snapshot {
  uint64_t pass = 0;
  std::string file;
  bool png = false;
};

struct ReplayOptions {
  std::string keysFile;
  std::optional<uint64_t> passes;
  std::vector<Snapshot> snapshots;
  std::string dumpEnd;
  std::string pngEnd;
  bool link = false;
};

[[noreturn]] void usage(const std::string& message) {
  std::fprintf(stderr,
               "tavro-replay: %s\n"
               "usage: tavro-replay [--keys FILE] [--passes N] [--dump PASS:FILE] "
               "[--png PASS:FILE] [--dump-end FILE] [--png-end FILE] [--link]\n",
               message.c_str());
  std::exit(2);
}

std::optional<uint64_t> passNumber(const std::string& s) {
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const uint64_t v = std::stoull(s);
  if (v == 0) return std::nullopt;
  return v;
}

ReplayOptions parseOptions(int argc, char** argv) {
  ReplayOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    const auto take = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--keys") {
      o.keysFile = take();
    } else if (arg == "--passes") {
      const std::string v = take();
      o.passes = passNumber(v);
      if (!o.passes) usage("--passes takes a whole number from 1 on, not '" + v + "'");
    } else if (arg == "--dump" || arg == "--png") {
      const std::string v = take();
      const size_t colon = v.find(':');
      const std::optional<uint64_t> pass =
          colon == std::string::npos ? std::nullopt : passNumber(v.substr(0, colon));
      if (!pass || colon + 1 >= v.size()) usage(arg + " takes PASS:FILE, not '" + v + "'");
      o.snapshots.push_back({*pass, v.substr(colon + 1), arg == "--png"});
    } else if (arg == "--dump-end") {
      o.dumpEnd = take();
    } else if (arg == "--png-end") {
      o.pngEnd = take();
    } else if (arg == "--link" && !hasValue) {
      o.link = true;
    } else {
      usage("unknown argument '" + arg + "'");
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const ReplayOptions options = parseOptions(argc, argv);

  HeadlessPlatform::Options run;
  if (!options.keysFile.empty()) {
    const std::optional<std::string> text = readScriptFile(options.keysFile);
    if (!text) {
      std::fprintf(stderr, "tavro-replay: %s: cannot read the key script\n",
                   options.keysFile.c_str());
      return 2;
    }
    auto parsed = parseKeyScript(*text);
    if (const auto* err = std::get_if<ScriptError>(&parsed)) {
      std::fprintf(stderr, "tavro-replay: %s:%d: %s\n", options.keysFile.c_str(), err->line,
                   err->message.c_str());
      return 2;
    }
    run.keys = std::move(std::get<0>(parsed));
  }
  run.passLimit = options.passes;
  if (options.link) {
    // The page-address query that replays this flight in the browser build; nothing runs.
    if (!options.passes)
      usage("--link needs --passes: a replay in the browser stops inside a poll");
    std::vector<TimedKey> keys;
    for (const HeadlessPlatform::ScriptedKey& k : run.keys) keys.push_back({k.pass, k.key});
    std::cout << writeFlightLink(keys, *options.passes) << '\n';
    return 0;
  }

  // Pictures of a pass, in the order given.
  std::multimap<uint64_t, const Snapshot*> byPass;
  for (const Snapshot& s : options.snapshots) {
    byPass.emplace(s.pass, &s);
    run.snapshotPasses.push_back(s.pass);
  }
  std::string failedFile;
  const auto write = [&](const VideoState& surface, const std::string& file, bool png) {
    const bool ok = png ? writePicturePng(surface, file) : writePictureDump(surface, file);
    if (!ok && failedFile.empty()) failedFile = file;
  };
  run.onSnapshot = [&](uint64_t pass, const VideoState& surface) {
    const auto [first, last] = byPass.equal_range(pass);
    for (auto it = first; it != last; ++it) write(surface, it->second->file, it->second->png);
  };

  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro-replay");
  if (!glyphs) return 1;
  HeadlessPlatform platform(*glyphs, std::move(run));
  HeadlessEnd end;
  try {
    runProgram(platform);
  } catch (const HeadlessEnd& e) {
    end = e;
  }

  std::cout << platform.textScreen();
  std::cout.flush();

  if (const VideoState* last = platform.lastPictureOfRun()) {
    if (!options.dumpEnd.empty()) write(*last, options.dumpEnd, false);
    if (!options.pngEnd.empty()) write(*last, options.pngEnd, true);
  }

  static constexpr const char* kEnds[] = {"exit", "error", "limit"};
  std::fprintf(stderr, "passes=%llu end=%s\n", static_cast<unsigned long long>(platform.passes()),
               kEnds[static_cast<int>(end.kind)]);
  if (!failedFile.empty()) {
    std::fprintf(stderr, "tavro-replay: %s: cannot write the picture\n", failedFile.c_str());
    return 2;
  }
  return end.status;
}
