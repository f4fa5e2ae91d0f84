// Included ahead of every source of the browser build. Emscripten 3.1.6's libc++ predates
// std::bit_cast (C++20); its clang has the builtin that the standard one is made of, so the
// library's missing piece is supplied here, only where the library lacks it.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
