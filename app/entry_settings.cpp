/*
 * Reads the settings in two passes: the arguments first, then the environment for each setting
 * that no flag gave. The first fault ends the reading, and the caller gets a fresh result with
 * only the action and, for a bad value, its one-line problem. Display names given with --display=
 * or in the environment are taken as they come, since planDisplay is what matches them against the
 * table. The usage and help texts list the displays from the same options, so a new row shows up
 * in both.
 */
#include "app/entry_settings.h"

#include <algorithm>

#include "platform/live_recording.h"

namespace tavro {
namespace {

constexpr const char* kDisplaySetting = "TAVRO_DISPLAY";
constexpr const char* kSpeedSetting = "TAVRO_SPEED";

// The readers of the variables name the variable in their lines; a flag's line names the flag.
std::string relabel(const std::string& problem, const std::string& from, const std::string& to) {
  // With from "TAVRO_SPEED=" and to "--speed=", a line beginning "TAVRO_SPEED=x" begins
  // "--speed=x" instead; a line that does not start with from passes unchanged.
  return problem.starts_with(from) ? to + problem.substr(from.size()) : problem;
}

// The value of "--NAME=VALUE", when `argument` is one.
std::optional<std::string> valueOf(const std::string& argument, const std::string& name) {
  // The "=" is part of the prefix, so a bare "--speed" is no match and ends as usage, while
  // "--speed=" gives an empty string that the caller has to judge.
  const std::string prefix = "--" + name + "=";
  if (!argument.starts_with(prefix)) return std::nullopt;
  return argument.substr(prefix.size());
}

// A variable set to nothing counts as unset.
const char* setValue(const Environment& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

EntrySettings readEntrySettings(std::span<const std::string> arguments,
                                std::span<const DisplayOption> displays,
                                const Environment& environment) {
  EntrySettings s;
  const auto usage = [] {
    EntrySettings u;
    u.action = EntrySettings::Action::usage;
    return u;
  };
  const auto bad = [](std::string problem) {
    EntrySettings b;
    b.action = EntrySettings::Action::bad;
    b.problem = std::move(problem);
    return b;
  };
  // Beside other arguments these two are not accepted: the loop below has no branch for them and
  // falls through to usage.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    s.action =
        arguments[0] == "--help" ? EntrySettings::Action::help : EntrySettings::Action::version;
    return s;
  }

  std::optional<std::string> speed;
  for (const std::string& a : arguments) {
    std::optional<ForcedDisplay> display;
    if (const auto name = valueOf(a, "display")) {
      display = ForcedDisplay{*name, a};
    } else if (std::any_of(displays.begin(), displays.end(),
                           [&](const DisplayOption& d) { return a == "--" + d.name; })) {
      // Dropping the two dashes leaves the table's name: "--window" gives the name "window", with
      // the whole flag as its label.
      display = ForcedDisplay{a.substr(2), a};
    }
    if (display) {
      // Two display flags are refused even when both name the same display.
      if (s.display) return usage();  // one display only
      s.display = display;
    } else if (const auto value = valueOf(a, "speed")) {
      if (speed || value->empty()) return usage();
      // Kept as text and parsed only after the loop, so an unknown argument later on the line
      // gives the usage note rather than a complaint about the speed.
      speed = *value;
    } else if (const auto file = valueOf(a, "record")) {
      if (s.record || file->empty()) return usage();
      // Parsed at once, so a bad file name is reported before any later argument is looked at.
      const RecordSettingChoice record = parseRecordSetting(file->c_str());
      if (!record.file) return bad(relabel(record.problem, kRecordSetting, a));
      s.record = record.file;
      s.recordLabel = "--record";
    } else {
      return usage();
    }
  }

  // When the flag is given the variable is not read at all, so a bad TAVRO_SPEED cannot stop a run
  // that has --speed.
  if (speed) {
    const PaceSettingChoice pace = parsePaceSetting(speed->c_str());
    if (!pace.setting) {
      return bad(relabel(pace.problem, std::string(kSpeedSetting) + "=", "--speed="));
    }
    s.pace = *pace.setting;
  } else {
    // The raw value goes in, null included: the parser supplies the pace for an unset variable.
    const PaceSettingChoice pace = parsePaceSetting(environment(kSpeedSetting));
    if (!pace.setting) return bad(pace.problem);
    s.pace = *pace.setting;
  }
  if (!s.record) {
    const RecordSettingChoice record = parseRecordSetting(environment(kRecordSetting));
    // No file and no problem means that no recording was asked for; only a problem line stops the
    // program.
    if (!record.file && !record.problem.empty()) return bad(record.problem);
    s.record = record.file;
    s.recordLabel = kRecordSetting;
  }
  if (!s.display) {
    if (const char* name = setValue(environment, kDisplaySetting)) {
      s.display = ForcedDisplay{name, std::string(kDisplaySetting) + "=" + name};
    }
  }
  return s;
}

std::string usageLine(std::span<const DisplayOption> displays) {
  std::string names;
  for (const DisplayOption& d : displays) names += (names.empty() ? "--" : "|--") + d.name;
  return "usage: tavro [" + names + "] [--speed=N|max] [--record=FILE.gif]";
}

std::string helpText(std::span<const DisplayOption> displays) {
  std::string text = usageLine(displays) +
                     "\n"
                     "Flies a helicopter on a four-colour PC screen:\n"
                     "o left, p right, q up, a down, x or X ends.\n"
                     "\n"
                     "  --display=NAME     the display: " +
                     displayNames(displays) +
                     "\n"
                     "                     (unset: the first that can be reached, in this order);\n"
                     "                     --NAME for short:\n";
  for (const DisplayOption& d : displays) {
    std::string flag = "--" + d.name;
    // Pads to 19 characters, which after the two leading spaces lines the descriptions up with
    // those of --speed and --record; a flag of 19 or more still gets one space after it.
    flag.resize(std::max<size_t>(flag.size() + 1, 19), ' ');
    text += "  " + flag + d.shows + " (" + d.builtWith + ")\n";
  }
  text +=
      "  --speed=N|max      passes a second while hovering: 1 to 1000000000, or max\n"
      "                     (unset: 2000)\n"
      "  --record=FILE.gif  record the run in FILE.gif\n"
      "  --help             print this help and exit\n"
      "  --version          print the version and exit\n"
      "\n"
      "The settings in the environment (a flag beats its variable):\n"
      "  TAVRO_DISPLAY  as --display (unset: the first that can be reached)\n"
      "  TAVRO_SPEED    as --speed (unset: 2000)\n"
      "  TAVRO_RECORD   as --record (unset: no recording)\n"
      "  TAVRO_KEYS_OUT a FILE to write the run's keys in, as tavro-replay --keys\n"
      "                 reads them (unset: none)\n"
      "  TAVRO_TERMINAL_GRAPHICS  in the terminal: kitty, sixel or cells\n"
      "                 (unset: as the terminal answers)\n"
      "  TAVRO_FONT     the 8 x 8 code page 437 font file\n"
      "                 (unset: the IBM CGA face of fonts-pc)\n"
      "  TAVRO_REPEAT   a held key repeats as the PC's keyboard did (pc) or as the\n"
      "                 host's does (host) (unset: pc)\n"
      "  TAVRO_SCALE    in the window: fit (the 4:3 picture as large as fits) or\n"
      "                 integer (every pixel a whole number of pixels) (unset: fit)\n"
      "  TAVRO_LOOK     in the window: plain, or crt for a monitor's scan lines\n"
      "                 (unset: plain)\n"
      "See tavro(6).\n";
  return text;
}

}  // namespace tavro
