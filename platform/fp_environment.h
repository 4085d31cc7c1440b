// Keeps the program's floating-point environment (its exception flags, rounding and modes) as it
// was across the platform's own work: the program looks for a pending arithmetic fault after its
// steps, and whatever drawing, timing or a library (a graphics driver) does meanwhile must
// neither look like one nor change how the program rounds. Where the platform has no
// floating-point flags (WebAssembly, whose rounding is fixed) there is nothing to keep.
//
// A host call seldom touches any of it, so the guard only reads the few registers that hold the
// state (on x86-64 the SSE control and status register and the x87 control and status words; on
// arm64 FPCR and FPSR), a handful of cycles, and writes back only what the call changed.
#pragma once

#include <cfenv>
#include <cstdint>

#include "pc/fault_flags.h"

#if TAVRO_HAS_FP_FLAGS && defined(__x86_64__) && defined(__GLIBC__)
#include <xmmintrin.h>
#define TAVRO_FP_REGISTERS_X86 1
#elif TAVRO_HAS_FP_FLAGS && defined(__aarch64__)
#define TAVRO_FP_REGISTERS_ARM64 1
#endif

namespace tavro {

#if defined(TAVRO_FP_REGISTERS_X86)
class FpEnvironmentKept {
 public:
  FpEnvironmentKept() : sse_(_mm_getcsr()), x87Control_(x87Control()), x87Status_(x87Status()) {}
  ~FpEnvironmentKept() {
    if (_mm_getcsr() != sse_) _mm_setcsr(sse_);
    if (x87Control() != x87Control_) setX87Control(x87Control_);
    if (((x87Status() ^ x87Status_) & kX87Flags) != 0) setX87Flags(x87Status_ & kX87Flags);
  }
  FpEnvironmentKept(const FpEnvironmentKept&) = delete;
  FpEnvironmentKept& operator=(const FpEnvironmentKept&) = delete;

 private:
  // The x87 status word's six exception flags.
  static constexpr uint16_t kX87Flags = 0x3f;

  static uint16_t x87Control() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
  }
  static void setX87Control(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
  static uint16_t x87Status() {
    uint16_t word;
    asm volatile("fnstsw %0" : "=am"(word));
    return word;
  }
  // Seldom needed, so the whole x87 environment is read and written back, with only the flags
  // changed (fegetenv, unlike a bare fnstenv, leaves the exceptions' masks as they were).
  static void setX87Flags(uint16_t flags) {
    std::fenv_t environment;
    std::fegetenv(&environment);
    environment.__status_word =
        static_cast<unsigned short>((environment.__status_word & ~kX87Flags) | flags);
    std::fesetenv(&environment);
  }

  uint32_t sse_;
  uint16_t x87Control_;
  uint16_t x87Status_;
};
#elif defined(TAVRO_FP_REGISTERS_ARM64)
class FpEnvironmentKept {
 public:
  FpEnvironmentKept() : control_(control()), status_(status()) {}
  ~FpEnvironmentKept() {
    if (control() != control_) asm volatile("msr fpcr, %0" : : "r"(control_));
    if (status() != status_) asm volatile("msr fpsr, %0" : : "r"(status_));
  }
  FpEnvironmentKept(const FpEnvironmentKept&) = delete;
  FpEnvironmentKept& operator=(const FpEnvironmentKept&) = delete;

 private:
  static uint64_t control() {
    uint64_t value;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
  }
  static uint64_t status() {
    uint64_t value;
    asm volatile("mrs %0, fpsr" : "=r"(value));
    return value;
  }

  uint64_t control_;
  uint64_t status_;
};
#elif TAVRO_HAS_FP_FLAGS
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
