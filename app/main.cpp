// The program's entry. It reads its settings (the command line, then the environment), loads the
// glyphs, chooses the display from the table of displays (app/displays.cpp), and runs the
// program, which ends inside the platform with exit status 0. --help and --version, each alone,
// print and end; any other argument it does not take gets the one-line usage note and exit
// status 2, as does a setting with a value it does not take. A platform that cannot start is the
// only other end: one line on standard error and a non-zero status.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/display_choice.h"
#include "app/displays.h"
#include "app/entry_settings.h"
#include "flight/program.h"
#include "platform/glyphs.h"
#include "platform/key_repeat.h"
#include "platform/keys_out.h"
#include "platform/live_recording.h"
#include "platform/picture_settings.h"
#include "platform/standard_output.h"
#include "tavro_version.h"

namespace {

using namespace tavro;

constexpr int kUsageStatus = 2;
constexpr int kCannotStartStatus = 1;

int fail(const std::string& line, int status) {
  std::fprintf(stderr, "tavro: %s\n", line.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::checkStandardOutputAtExit("tavro");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::vector<DisplayOption> options = displayOptions();
  const EntrySettings settings = readEntrySettings(arguments, options, std::getenv);
  switch (settings.action) {
    case EntrySettings::Action::help:
      std::fputs(helpText(options).c_str(), stdout);
      return 0;
    case EntrySettings::Action::version:
      std::puts("tavro " TAVRO_VERSION);
      return 0;
    case EntrySettings::Action::usage:
      std::fprintf(stderr, "%s\n", usageLine(options).c_str());
      return kUsageStatus;
    case EntrySettings::Action::bad:
      return fail(settings.problem, kUsageStatus);
    case EntrySettings::Action::run:
      break;
  }
  // Checked here so that a bad value stops the program before any display is touched; the
  // backends that see key releases read it again.
  const RepeatSettingChoice repeat = parseRepeatSetting(std::getenv(kRepeatSettingName));
  if (!repeat.setting) return fail(repeat.problem, kUsageStatus);
  if (const PictureScaleChoice scale = parsePictureScale(std::getenv(kScaleSettingName));
      !scale.setting) {
    return fail(scale.problem, kUsageStatus);
  }
  if (const PictureLookChoice look = parsePictureLook(std::getenv(kLookSettingName));
      !look.setting) {
    return fail(look.problem, kUsageStatus);
  }
  if (const WindowPutChoice put = parseWindowPut(std::getenv(kWindowPutSettingName));
      !put.setting) {
    return fail(put.problem, kUsageStatus);
  }
  const DisplayPlan plan = planDisplay(options, settings.display ? &*settings.display : nullptr);
  if (plan.badSetting) return fail(plan.problem, kUsageStatus);

  // The glyphs before the display: a missing font stops the program with the display untouched.
  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro");
  if (!glyphs) return kCannotStartStatus;
  if (plan.candidates.empty()) return fail(plan.problem, kCannotStartStatus);

  // The recording's file before the display too: one that cannot be written is said at once.
  std::optional<LiveRecording> recording;
  if (settings.record) {
    recording.emplace(*settings.record, settings.recordLabel);
    if (!recording->ok()) {
      return fail(settings.recordLabel + ": cannot write '" + *settings.record +
                      "': " + recording->problem(),
                  kUsageStatus);
    }
  }
  std::optional<KeysOut> keys;
  if (const KeysOutSettingChoice out = parseKeysOutSetting(std::getenv(kKeysOutSetting));
      out.file) {
    keys.emplace(*out.file);
    if (!keys->ok()) {
      return fail(
          std::string(kKeysOutSetting) + ": cannot write '" + *out.file + "': " + keys->problem(),
          kUsageStatus);
    }
  }
  std::string problems;
  const std::unique_ptr<Platform> platform = startFirstDisplay(
      plan.candidates,
      {*glyphs, settings.pace, recording ? &*recording : nullptr, keys ? &*keys : nullptr},
      problems);
  if (!platform) return fail(problems, kCannotStartStatus);
  runProgram(*platform);  // never returns
}
