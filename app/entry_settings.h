// What the program is asked to do: its command line first, then the environment for every
// setting the command line leaves open. A flag beats its variable.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/display_choice.h"
#include "platform/pacing.h"

namespace tavro {

struct EntrySettings {
  enum class Action {
    run,
    help,     // --help, alone
    version,  // --version, alone
    usage,    // an argument the program does not take: the usage line, exit status 2
    bad,      // a setting with a value it does not take: `problem`, exit status 2
  };
  Action action = Action::run;
  std::string problem;                   // one line, for bad
  std::optional<ForcedDisplay> display;  // empty: chosen from the surroundings
  PaceSetting pace;
  std::optional<std::string> record;  // the GIF file to record the run in
  std::string recordLabel;            // where it was given: "--record" or "TAVRO_RECORD"
};

// The value of an environment variable, or null (std::getenv, or a table in tests).
using Environment = std::function<const char*(const char* name)>;

EntrySettings readEntrySettings(std::span<const std::string> arguments,
                                std::span<const DisplayOption> displays,
                                const Environment& environment);

// The one-line usage note and the --help text, naming the displays of the table.
std::string usageLine(std::span<const DisplayOption> displays);
std::string helpText(std::span<const DisplayOption> displays);

}  // namespace tavro
