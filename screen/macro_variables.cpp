/*
 * Keeps a flat list of typed variables, at most one per id, that callers set by id and later read
 * back. Both setters build a complete entry first, then overwrite the one with the same id or
 * append a new one. Numbers of every format share one long double field, so the type stored beside
 * it decides which lookup may return the entry.
 */
#include "screen/macro_variables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace tavro {
namespace {

// Whole and within [low, high]; quiet comparisons, so NaN and infinities leave no flag.
bool holdsInteger(long double v, long double low, long double high) {
  return std::isgreaterequal(v, low) && std::islessequal(v, high) && std::nearbyint(v) == v;
}

// Infinities and NaN pass; a finite value must be in range before setNumber narrows it, since an
// out-of-range cast is undefined.
bool withinReal(long double v, long double largest) {
  return !std::isfinite(v) || std::islessequal(std::fabs(v), largest);
}

}  // namespace

// Linear search; the pointer goes stale once entries_ grows or shrinks.
template <typename Entries>
auto* MacroVariables::findIn(Entries& entries, VariableId id) {
  auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
  return it == entries.end() ? nullptr : &*it;
}

void MacroVariables::setString(VariableId id, std::string text) {
  Entry e{id, VariableType::string, 0, std::move(text)};
  if (Entry* old = findIn(entries_, id)) {
    *old = std::move(e);
  } else {
    entries_.push_back(std::move(e));
  }
}

bool MacroVariables::setNumber(VariableId id, VariableType type, long double value) {
  long double stored = value;
  switch (type) {
    case VariableType::int64:
      // The extended format's 64-bit mantissa holds every 64-bit integer exactly.
      if (!holdsInteger(value, -0x1p63L, 0x1p63L - 1)) return false;
      break;
    case VariableType::int32:
      if (!holdsInteger(value, -2147483648.0L, 2147483647.0L)) return false;
      break;
    case VariableType::int16:
      if (!holdsInteger(value, -32768.0L, 32767.0L)) return false;
      break;
    case VariableType::uint16:
      if (!holdsInteger(value, 0.0L, 65535.0L)) return false;
      break;
    case VariableType::uint32:
      if (!holdsInteger(value, 0.0L, 4294967295.0L)) return false;
      break;
    case VariableType::real32:
      if (!withinReal(value, FLT_MAX)) return false;
      // Rounding happens here, so 0.1 reads back as about 0.100000001, the nearest float.
      stored = static_cast<float>(value);
      break;
    case VariableType::real64:
      if (!withinReal(value, DBL_MAX)) return false;
      stored = static_cast<double>(value);
      break;
    case VariableType::real80:
      break;
    case VariableType::string:
    // Also catches bytes cast to the enum that name no format, such as 9.
    default:
      return false;
  }
  Entry e{id, type, stored, {}};
  if (Entry* old = findIn(entries_, id)) {
    *old = std::move(e);
  } else {
    entries_.push_back(std::move(e));
  }
  return true;
}

void MacroVariables::remove(VariableId id) {
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

const MacroVariables::Entry* MacroVariables::findString(VariableId id) const {
  const Entry* e = findIn(entries_, id);
  return e != nullptr && e->type == VariableType::string ? e : nullptr;
}

std::optional<long double> MacroVariables::findNumber(VariableId id, uint8_t typeByte) const {
  const Entry* e = findIn(entries_, id);
  // Without the string test, type byte 3 would match a string entry and return its placeholder 0.
  if (e == nullptr || e->type == VariableType::string) return std::nullopt;
  // No conversion between formats: an int32 holding 5, asked for with byte 2 (int16), gives empty.
  if (static_cast<uint8_t>(e->type) != typeByte) return std::nullopt;
  return e->number;
}

}  // namespace tavro
