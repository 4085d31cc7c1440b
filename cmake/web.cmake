# The browser's build (cmake --preset web, emscripten's toolchain), included by the top
# CMakeLists.txt before any target: the toolchain's settings, and the glyphs baked from the native
# build, which must be built first (scripts/build-web does).
set(TAVRO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The native build that holds tavro-glyph-source, tavro-replay and frames-dump")
set(TAVRO_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# C++ exceptions as JavaScript ones: wasm exceptions and ASYNCIFY do not go together in this
# toolchain. The SSE2 intrinsics of the blocks become WebAssembly SIMD, with this toolchain's
# shifts by a register count mended (cmake/wasm/emmintrin.h).
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)
# The instructions every browser with WebAssembly SIMD has as well, which the toolchain leaves
# out unless asked: a float's conversion to an integer without the range checks that keep the
# trapping one from trapping (every conversion here is range-checked before it), sign extension
# in one instruction, and memcpy and memset as single instructions. The whole program is
# optimised at the link, across the libraries.
set(tavro_web_code -msign-ext -mnontrapping-fptoint -mbulk-memory -flto)
add_compile_options(${tavro_web_code})
add_link_options(${tavro_web_code})
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/cmake/wasm)

# The platform's glyphs (tavro_platform) are the native loader's, written out by
# tavro-glyph-source.
set(tavro_baked_glyphs ${CMAKE_BINARY_DIR}/generated/baked_glyphs.cpp)
add_custom_command(
  OUTPUT ${tavro_baked_glyphs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TAVRO_NATIVE_BUILD}/tavro-glyph-source ${tavro_baked_glyphs}
  DEPENDS ${TAVRO_NATIVE_BUILD}/tavro-glyph-source
  COMMENT "Baking the PC glyphs")
