/*
 * Turns the rows of the display table into a plan, starting nothing itself. A forced name yields
 * one candidate or a problem; with none forced, the candidates are the rows that are built and
 * have Reach::yes, in table order. A plan carries a problem exactly when it has no candidate.
 */
#include "app/display_choice.h"

namespace tavro {
namespace {

std::string whyNot(const DisplayOption& o) {
  if (!o.built) return "this tavro was built without " + o.builtWith;
  return o.unreachable;
}

}  // namespace

std::string displayNames(std::span<const DisplayOption> options) {
  std::string names;
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) names += i + 1 == options.size() ? " or " : ", ";
    names += options[i].name;
  }
  return names;
}

DisplayPlan planDisplay(std::span<const DisplayOption> options, const ForcedDisplay* forced) {
  if (forced != nullptr) {
    for (size_t i = 0; i < options.size(); ++i) {
      const DisplayOption& o = options[i];
      if (o.name != forced->name) continue;
      // Forced, a display that may be reachable is tried whatever the surroundings say.
      if (o.built && o.reach != Reach::no) return {{i}, {}};
      return {{}, forced->label + ": " + whyNot(o)};
    }
    // The last field sets badSetting, on which the entry exits with the usage status; a known name
    // that cannot be used leaves it false.
    return {{}, forced->label + ": unknown display (use " + displayNames(options) + ")", true};
  }
  DisplayPlan plan;
  std::string reasons;
  for (size_t i = 0; i < options.size(); ++i) {
    const DisplayOption& o = options[i];
    if (o.built && o.reach == Reach::yes) {
      plan.candidates.push_back(i);
    } else {
      if (!reasons.empty()) reasons += "; ";
      reasons += "no " + o.name + ": " + whyNot(o);
    }
  }
  if (plan.candidates.empty()) plan.problem = "no display: " + reasons;
  return plan;
}

}  // namespace tavro
