// The host program's variables that drawing macros can reference: X reads a string variable in
// place, "=" takes the value of a numeric one. A reference in a macro is a type byte followed by
// the 4-byte id under which the host registered the variable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

using VariableId = std::array<uint8_t, 4>;

// The id made of the four bytes of `name` (which must have four bytes), e.g. variableId("ROT1").
constexpr VariableId variableId(std::string_view name) {
  return {static_cast<uint8_t>(name[0]), static_cast<uint8_t>(name[1]),
          static_cast<uint8_t>(name[2]), static_cast<uint8_t>(name[3])};
}

// The type byte of a reference: the stored format of the variable. 6 and 7 are the unsigned
// integers of 16 and 32 bits. Any other byte names no variable.
enum class VariableType : uint8_t {
  int64 = 0,
  int32 = 1,
  int16 = 2,
  string = 3,
  real32 = 4,
  real80 = 5,
  uint16 = 6,
  uint32 = 7,
  real64 = 8,
};

class MacroVariables {
 public:
  struct Entry {
    VariableId id{};
    VariableType type = VariableType::string;
    long double number = 0;  // every numeric format converts to it exactly
    std::string text;
  };

  // Registers (or replaces) a string variable.
  void setString(VariableId id, std::string text);
  // Registers (or replaces) a number stored in `type`, a numeric format: `value` becomes that
  // format's value (reals rounded to it; infinities and NaN kept). False, and nothing changed,
  // when `type` is no numeric format, when an integer format cannot hold `value` exactly, or when
  // `value` lies beyond the largest finite value of a real format.
  bool setNumber(VariableId id, VariableType type, long double value);
  void remove(VariableId id);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

  // The string variable `id`; null when there is none. The entry stays where it is until the
  // registry is next changed (a drawing macro reads it in place).
  const Entry* findString(VariableId id) const;
  // The value of the numeric variable `id` stored in the format named by `typeByte`; empty
  // when there is no such variable or it is stored in another format.
  std::optional<long double> findNumber(VariableId id, uint8_t typeByte) const;

 private:
  template <typename Entries>
  static auto* findIn(Entries& entries, VariableId id);
  std::vector<Entry> entries_;
};

}  // namespace tavro
