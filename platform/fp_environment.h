// Keeps the program's floating-point environment (its exception flags, rounding and modes) as it
// was across the platform's own work: the program looks for a pending arithmetic fault after its
// steps, and whatever drawing, timing or a library (a graphics driver) does meanwhile must
// neither look like one nor change how the program rounds. Where the platform has no
// floating-point flags (WebAssembly, whose rounding is fixed) there is nothing to keep.
#pragma once

#include <cfenv>

#include "pc/fault_flags.h"

namespace tavro {

#if TAVRO_HAS_FP_FLAGS
class FpEnvironmentKept {
 public:
  FpEnvironmentKept() { std::fegetenv(&environment_); }
  ~FpEnvironmentKept() { std::fesetenv(&environment_); }
  FpEnvironmentKept(const FpEnvironmentKept&) = delete;
  FpEnvironmentKept& operator=(const FpEnvironmentKept&) = delete;

 private:
  std::fenv_t environment_;
};
#else
class FpEnvironmentKept {
 public:
  FpEnvironmentKept() {}  // user-provided: a kept environment is no unused variable
  FpEnvironmentKept(const FpEnvironmentKept&) = delete;
  FpEnvironmentKept& operator=(const FpEnvironmentKept&) = delete;
};
#endif

}  // namespace tavro
