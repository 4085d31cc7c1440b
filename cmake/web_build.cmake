# The browser's build (emcmake cmake), included by the top CMakeLists.txt after the libraries it
# shares (tavro_pc, tavro_screen, tavro_flight): the platform without the host's font loader, the
# browser backend and its page, and the screen and flight suites run under node. The glyphs
# come baked from the native build, which must be built first (make web does).
set(TAVRO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The native build that holds tavro-glyph-source, tavro-replay and frames-dump")
set(TAVRO_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# C++ exceptions as JavaScript ones: wasm exceptions and ASYNCIFY do not go together in this
# toolchain. The SSE2 intrinsics of the blocks become WebAssembly SIMD, with this toolchain's
# shifts by a register count mended (cmake/wasm/emmintrin.h).
foreach(library tavro_pc tavro_screen tavro_flight)
  target_compile_options(${library} PRIVATE -fexceptions -msimd128 -msse2)
endforeach()
target_include_directories(tavro_screen BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/wasm)
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

# The platform as the native one has it (CMakeLists.txt), but for the font loader: its glyphs
# are the native loader's, written out by tavro-glyph-source.
set(baked_glyphs ${CMAKE_BINARY_DIR}/generated/baked_glyphs.cpp)
add_custom_command(
  OUTPUT ${baked_glyphs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TAVRO_NATIVE_BUILD}/tavro-glyph-source ${baked_glyphs}
  DEPENDS ${TAVRO_NATIVE_BUILD}/tavro-glyph-source
  COMMENT "Baking the PC glyphs")
add_library(tavro_platform STATIC
  platform/cp437.cpp
  platform/display_choice.cpp
  platform/key_repeat.cpp
  platform/paced_platform.cpp
  platform/pacing.cpp
  platform/pc_keys.cpp
  platform/text_screen.cpp
  platform/headless/headless_platform.cpp
  ${baked_glyphs})
target_link_libraries(tavro_platform PUBLIC tavro_pc)

add_subdirectory(platform/browser)

enable_testing()
add_subdirectory(tests/web)
