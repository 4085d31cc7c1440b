// The bits of a value read as another type of the same size, as std::bit_cast does; the C++
// libraries of some toolchains (the one WebAssembly is built with here) lack std::bit_cast, while
// their compilers have the builtin it rests on.
#pragma once

#include <type_traits>

namespace tavro {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace tavro
