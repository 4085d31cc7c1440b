// The web build's <emmintrin.h>: emscripten's SSE2 on WebAssembly SIMD, with one fault of this
// toolchain (clang 14) mended. A 16-bit shift by a count held in a register (_mm_srl_epi16,
// _mm_sll_epi16) becomes a shift by a splatted count; when that splat is hoisted out of a loop,
// the code generator no longer sees it is one and shifts lane by lane, eight times slower. Here
// the count passes through an empty asm inside the shift, which keeps the splat beside it.
#pragma once
// A header of the toolchain's: its language extension (#include_next) warns nobody.
#pragma GCC system_header

#include_next <emmintrin.h>

static __inline__ __m128i __attribute__((__always_inline__, __nodebug__))
tavro_wasm_srl_epi16(__m128i a, __m128i count) {
  unsigned long long c = (unsigned long long)((__u64x2)count)[0];
  __asm__ volatile("" : "+r"(c));
  return (__m128i)(c < 16 ? wasm_u16x8_shr((v128_t)a, (unsigned)c)
                          : wasm_i16x8_const(0, 0, 0, 0, 0, 0, 0, 0));
}

static __inline__ __m128i __attribute__((__always_inline__, __nodebug__))
tavro_wasm_sll_epi16(__m128i a, __m128i count) {
  unsigned long long c = (unsigned long long)((__u64x2)count)[0];
  __asm__ volatile("" : "+r"(c));
  return (__m128i)(c < 16 ? wasm_i16x8_shl((v128_t)a, (unsigned)c)
                          : wasm_i16x8_const(0, 0, 0, 0, 0, 0, 0, 0));
}

#define _mm_srl_epi16 tavro_wasm_srl_epi16
#define _mm_sll_epi16 tavro_wasm_sll_epi16
