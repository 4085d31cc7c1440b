// Which display the program uses, read from the rows of the display table (app/displays.h) and
// what the entry found about its surroundings: the rows that can be reached, in the table's
// order, unless one is forced (--display=NAME, --NAME or TAVRO_DISPLAY). The entry tries the
// candidates in order and takes the first that starts.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavro {

// Whether a display can be reached from here, as far as the entry can tell before starting it.
enum class Reach {
  yes,    // tried when nothing is forced
  maybe,  // tried only when forced: its library may find a way the entry does not see
  no,     // never tried
};

// What the choice needs to know of one row of the table.
struct DisplayOption {
  std::string name;       // as --display= and TAVRO_DISPLAY take it
  std::string shows;      // "in a window", for --help
  std::string builtWith;  // the library a tavro without this display lacks
  bool built = false;
  Reach reach = Reach::no;
  std::string unreachable;  // why, when reach is not yes: one clause
};

// A display asked for by name: `label` says where ("--display=NAME", "--window",
// "TAVRO_DISPLAY=NAME"), for the line that says why it cannot be used.
struct ForcedDisplay {
  std::string name;
  std::string label;
  friend bool operator==(const ForcedDisplay&, const ForcedDisplay&) = default;
};

struct DisplayPlan {
  std::vector<size_t> candidates;  // indices into the options, in the order to try them
  std::string problem;             // one line, when there is no candidate
  bool badSetting = false;         // the problem is a name that no row has
};

DisplayPlan planDisplay(std::span<const DisplayOption> options, const ForcedDisplay* forced);

// "window or terminal": the names, for lines that list them.
std::string displayNames(std::span<const DisplayOption> options);

}  // namespace tavro
