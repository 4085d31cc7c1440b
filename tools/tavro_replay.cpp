// tavro-replay: runs the whole program on the headless platform, with keys from a script and the
// pass counter as its clock, and writes pictures of chosen passes and a recording of the run.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flight/program.h"
#include "platform/gif_recorder.h"
#include "platform/glyphs.h"
#include "platform/output_file.h"
#include "platform/standard_output.h"
#include "tools/flight_gif.h"
#include "tools/flight_link.h"
#include "tools/key_script.h"
#include "tools/picture_files.h"
#include "tools/shown_text.h"
#include "tools/tool_help.h"

namespace {

using namespace tavro;
using Recording = FlightGif;

// One picture asked for with --dump or --png. Passes count from 1, so 0 is not a valid request.
struct Snapshot {
  uint64_t pass = 0;
  std::string file;
  bool png = false;
};

// An empty string, an empty list or an unset optional means that the option was not given.
struct ReplayOptions {
  std::string keysFile;
  std::optional<uint64_t> passes;
  std::vector<Snapshot> snapshots;
  std::vector<std::string> dumpEnd;  // every one given is written
  std::vector<std::string> pngEnd;
  std::string gif;
  std::optional<uint32_t> speed;
  bool link = false;
  std::string linkBase;  // what --link=BASE puts before the query
};

// Web servers refuse longer addresses (make serve's answers 414): a longer link is written all the
// same, with a warning.
constexpr std::size_t kLongestServedAddress = 64 * 1024;

constexpr const char* kUsage =
    "usage: tavro-replay [--keys FILE] [--passes N] [--dump PASS:FILE] [--png PASS:FILE] "
    "[--dump-end FILE] [--png-end FILE] [--gif FILE] [--speed N] [--link[=BASE]]   (--dump, --png, "
    "--dump-end "
    "and --png-end may each be given many times: every file is written)\n";

// Callers rely on this not returning: they use a parsed value right after the check that calls it.
[[noreturn]] void usage(const std::string& message) {
  std::fprintf(stderr, "tavro-replay: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

// Gives no value for empty text, a sign, zero, overflow or anything after the digits: "12x" parses
// 12 but stops short of the end, so it is refused. Leading zeros pass, "007" being 7.
std::optional<uint64_t> wholeNumber(const std::string& s, uint64_t most) {
  uint64_t v = 0;
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v == 0 || v > most) return std::nullopt;
  return v;
}

const std::string kPassRange = "from 1 to " + std::to_string(UINT64_MAX);

// One option with its value, as the command line gives it.
struct Option {
  std::string name;
  std::string value;
  std::string shownAs() const { return name + " " + shown(value, kShownPathBytes); }
};

// Splits at the first colon, so "5:a:b.png" is pass 5 and file "a:b.png". An empty file name is
// refused like a bad pass.
Snapshot snapshotOption(const Option& o) {
  const size_t colon = o.value.find(':');
  const std::optional<uint64_t> pass =
      colon == std::string::npos ? std::nullopt : wholeNumber(o.value.substr(0, colon), UINT64_MAX);
  // With no colon, colon + 1 would wrap to 0, but the missing pass has already decided the test.
  if (!pass || colon + 1 >= o.value.size()) {
    usage(o.name + " takes PASS:FILE with PASS " + kPassRange + ", not '" + shown(o.value) + "'");
  }
  return {*pass, o.value.substr(colon + 1), o.name == "--png"};
}

// An empty field stands for "not given yet", which is why an empty value must be refused: stored,
// it would let a second use of the option go unnoticed.
void setOnce(std::string& field, const Option& o) {
  if (!field.empty()) usage(o.name + " is given twice");
  if (o.value.empty()) usage(o.name + " needs a file");
  field = o.value;
}

// Repeats differ by option: a later --keys or --passes replaces the earlier one, the picture
// options add to their lists, and --gif and --speed are refused the second time.
void apply(const Option& o, ReplayOptions& out) {
  if (o.name == "--keys") {
    out.keysFile = o.value;
  } else if (o.name == "--passes") {
    out.passes = wholeNumber(o.value, UINT64_MAX);
    if (!out.passes)
      usage("--passes takes a whole number " + kPassRange + ", not '" + shown(o.value) + "'");
  } else if (o.name == "--dump" || o.name == "--png") {
    out.snapshots.push_back(snapshotOption(o));
  } else if (o.name == "--dump-end") {
    out.dumpEnd.push_back(o.value);
  } else if (o.name == "--png-end") {
    out.pngEnd.push_back(o.value);
  } else if (o.name == "--gif") {
    setOnce(out.gif, o);
  } else if (o.name == "--speed") {
    if (out.speed) usage("--speed is given twice");
    const std::optional<uint64_t> n = wholeNumber(o.value, kMostPassesPerSecond);
    if (!n) {
      usage("--speed takes a whole number of passes a second from 1 to " +
            std::to_string(kMostPassesPerSecond) + ", not '" + shown(o.value) + "'");
    }
    out.speed = static_cast<uint32_t>(*n);
  } else if (o.name == "--link") {
    // The base comes only from the --link=BASE form. A bare --link leaves it empty, and the
    // printed address then starts with "?".
    out.link = true;
    out.linkBase = o.value;
  } else {
    usage("unknown argument '" + shown(o.name) + "'");
  }
}

// Names the options that may take the next argument as their value. --link is left out, so an
// argument after a bare --link is read as an option of its own.
bool takesValue(const std::string& name) {
  for (const char* known :
       {"--keys", "--passes", "--dump", "--png", "--dump-end", "--png-end", "--gif", "--speed"}) {
    if (name == known) return true;
  }
  return false;
}

// Refuses pictures of passes that the run can never reach.
void checkPasses(const ReplayOptions& o) {
  // Without a limit there is nothing to compare with. A picture of the last pass itself is
  // allowed: --passes 5 accepts pass 5 and refuses pass 6.
  if (!o.passes) return;
  for (const Snapshot& s : o.snapshots) {
    if (s.pass <= *o.passes) continue;
    usage(std::string(s.png ? "--png " : "--dump ") + std::to_string(s.pass) + ":" +
          shown(s.file, kShownPathBytes) + " comes after --passes " + std::to_string(*o.passes) +
          ": the run stops before that pass");
  }
}

// Accepts both "--dump 5:a.pgm" and "--dump=5:a.pgm". The split is at the first '=', so a value
// may hold further ones.
ReplayOptions parseOptions(int argc, char** argv) {
  ReplayOptions out;
  for (int i = 1; i < argc; ++i) {
    Option o{argv[i], {}};
    const size_t eq = o.name.find('=');
    const bool inline_ = o.name.starts_with("--") && eq != std::string::npos;
    if (inline_) {
      o.value = o.name.substr(eq + 1);
      o.name.resize(eq);
    }
    // The value is taken whatever it looks like, even when it starts with "--"; the index moves on
    // so that it is not read again as an option.
    if (takesValue(o.name) && !inline_) {
      if (i + 1 >= argc) usage(o.name + " needs a value");
      o.value = argv[++i];
    }
    apply(o, out);
  }
  // Done after the loop because --passes may come after the pictures it limits.
  checkPasses(out);
  return out;
}

// The key script into `run`; an exit status when it cannot be read.
std::optional<int> readKeys(const ReplayOptions& o, HeadlessPlatform::Options& run) {
  if (o.keysFile.empty()) return std::nullopt;
  // Made before the file is opened, so that no other call comes between a failed open and the
  // reading of errno.
  const std::string file = shownFile(o.keysFile);
  const int fd = openScript(o.keysFile);
  if (fd < 0) {
    std::fprintf(stderr, "tavro-replay: %s: cannot open the key script: %s\n", file.c_str(),
                 std::strerror(errno));
    return 2;
  }
  ScriptReader reader(fd);
  auto parsed = parseKeyScript(reader, o.passes);
  // The reader works on this descriptor, so it is closed only after parsing; standard input stays
  // open.
  if (fd != STDIN_FILENO) ::close(fd);
  if (const auto* err = std::get_if<ScriptError>(&parsed)) {
    if (err->line == 0) {
      std::fprintf(stderr, "tavro-replay: %s: %s\n", file.c_str(), err->message.c_str());
    } else {
      std::fprintf(stderr, "tavro-replay: %s:%d: %s\n", file.c_str(), err->line,
                   err->message.c_str());
    }
    return 2;
  }
  run.keys = std::move(std::get<0>(parsed));
  return std::nullopt;
}

// The picture files of a run: the first one that could not be written is reported at the end.
class PictureWriter {
 public:
  void write(const VideoState& surface, const std::string& file, bool png) {
    const std::optional<std::string> problem =
        png ? writePicturePng(surface, file) : writePictureDump(surface, file);
    if (problem) fail(file, *problem);
  }
  // Keeps the first failure and drops later ones. Writing goes on after it, so one bad path does
  // not cost the remaining pictures.
  void fail(const std::string& file, const std::string& problem) {
    if (failure_.empty())
      failure_ = "cannot write '" + shown(file, kShownPathBytes) + "': " + problem;
  }
  const std::string& failure() const { return failure_; }

 private:
  std::string failure_;
};

void planPictures(const ReplayOptions& o, HeadlessPlatform::Options& run, PictureWriter& writer,
                  Recording* recording) {
  // Several pictures may share a pass, hence the multimap: --dump 5:a.pgm --png 5:b.png writes
  // both when pass 5 comes. It holds pointers into o.snapshots, so the options must outlive the
  // run with that list unchanged.
  auto byPass = std::make_shared<std::multimap<uint64_t, const Snapshot*>>();
  for (const Snapshot& s : o.snapshots) {
    byPass->emplace(s.pass, &s);
    run.snapshotPasses.push_back(s.pass);
  }
  // The callback owns a share of the map, which lives on after this function returns, but refers
  // to the writer, which must outlast the platform's use of the callback.
  run.onSnapshot = [byPass, &writer](uint64_t pass, const VideoState& surface) {
    const auto [first, last] = byPass->equal_range(pass);
    for (auto it = first; it != last; ++it)
      writer.write(surface, it->second->file, it->second->png);
  };
  if (recording != nullptr) recording->follow(run);
}

void writeEndPictures(const ReplayOptions& o, const HeadlessPlatform& platform,
                      PictureWriter& writer, Recording* recording) {
  // Null when there is no picture to give: the end files are then not written and no failure is
  // noted, while the recording is still finished.
  const VideoState* last = platform.lastPictureOfRun();
  if (last != nullptr) {
    for (const std::string& file : o.dumpEnd) writer.write(*last, file, false);
    for (const std::string& file : o.pngEnd) writer.write(*last, file, true);
  }
  if (recording != nullptr && !recording->finish(last)) writer.fail(o.gif, recording->problem());
}

// The --gif recording, when asked for; an exit status when its file cannot be written.
std::optional<int> startRecording(const ReplayOptions& o, std::unique_ptr<Recording>& recording) {
  if (o.gif.empty()) return std::nullopt;
  recording = std::make_unique<Recording>(o.gif, o.speed.value_or(kDefaultPassesPerSecond));
  if (recording->ok()) return std::nullopt;
  std::fprintf(stderr, "tavro-replay: cannot write '%s': %s\n",
               shown(o.gif, kShownPathBytes).c_str(), recording->problem().c_str());
  return 2;
}

// The run's end on standard error, and the exit status.
int report(const HeadlessPlatform& platform, const HeadlessEnd& end, const PictureWriter& writer) {
  // Indexed by the numeric value of end.kind, so the order must follow that enumeration.
  static constexpr const char* kEnds[] = {"exit", "error", "limit"};
  std::fprintf(stderr, "passes=%llu end=%s\n", static_cast<unsigned long long>(platform.passes()),
               kEnds[static_cast<int>(end.kind)]);
  // A picture that could not be written outweighs the status of the run itself: the tool ends with
  // 2 even where the run would have given 0.
  if (!writer.failure().empty()) {
    std::fprintf(stderr, "tavro-replay: %s\n", writer.failure().c_str());
    return 2;
  }
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::checkStandardOutputAtExit("tavro-replay");
  // A picture or a recording cut off by a signal is worth nothing: its temporary file goes.
  tavro::removeTemporaryFilesOnEndingSignals();
  if (tavro::answeredHelpOrVersion(argc, argv, "tavro-replay", tavro::kReplayHelp)) return 0;
  const ReplayOptions options = parseOptions(argc, argv);
  HeadlessPlatform::Options run;
  // Keys are read first because both paths below need them: the link encodes them and the run
  // plays them.
  if (const std::optional<int> status = readKeys(options, run)) return *status;
  run.passLimit = options.passes;
  if (options.link) {
    // The page address that replays this flight in the browser build; nothing runs.
    if (!options.passes)
      usage("--link needs --passes: a replay in the browser stops inside a poll");
    const std::string address = options.linkBase + "?" + writeFlightLink(run.keys, *options.passes);
    std::cout << address << '\n';
    // Exactly 65536 bytes still passes without a warning; the status is 0 either way.
    if (address.size() > kLongestServedAddress) {
      std::fprintf(stderr,
                   "tavro-replay: warning: the address is %zu bytes, more than 64 kB: many web "
                   "servers refuse it\n",
                   address.size());
    }
    return 0;
  }
  std::unique_ptr<Recording> recording;
  // Started before the program runs, so a recording file that cannot be written ends the tool
  // before any pass is spent.
  if (const std::optional<int> status = startRecording(options, recording)) return *status;
  PictureWriter writer;
  // Has to come before the platform is built, since the options are moved into it and hooks added
  // to run afterwards would not reach it.
  planPictures(options, run, writer, recording.get());

  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro-replay");
  if (!glyphs) return 1;
  HeadlessPlatform platform(*glyphs, std::move(run));
  HeadlessEnd end;
  // The headless run ends by an exception, which carries the kind of end and the exit status up
  // through the program's own calls. If runProgram returns normally, end keeps its default values.
  try {
    runProgram(platform);
  } catch (const HeadlessEnd& e) {
    end = e;
  }
  // The text screen is written out before the end pictures and the report, so it comes ahead of
  // the "passes=" line where both streams share a terminal.
  std::cout << platform.textScreen();
  flushStandardOutput();
  writeEndPictures(options, platform, writer, recording.get());
  return report(platform, end, writer);
}
