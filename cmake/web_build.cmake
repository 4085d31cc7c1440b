# The browser's build (emcmake cmake): the same flight program and screen layer compiled to
# WebAssembly, the browser backend and its page, and the screen and flight suites run under node.
# Glyphs come baked from the native build, which must be built first (make web does).
set(TAVRO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The native build that holds tavro-glyph-source, tavro-replay and frames-dump")
set(TAVRO_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# C++ exceptions as JavaScript ones: wasm exceptions and ASYNCIFY do not go together in this
# toolchain. The SSE2 intrinsics of the blocks become WebAssembly SIMD.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

file(GLOB screen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/screen/*.cpp)
add_library(tavro_screen STATIC ${screen_sources})
target_include_directories(tavro_screen PUBLIC ${CMAKE_SOURCE_DIR})
# This toolchain's SSE2 shifts by a register count, mended (cmake/wasm/emmintrin.h).
target_include_directories(tavro_screen BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/wasm)

# The platform interface and the headless backend, without the font loader: the glyphs are the
# native loader's, written out by tavro-glyph-source.
set(baked_glyphs ${CMAKE_BINARY_DIR}/generated/baked_glyphs.cpp)
add_custom_command(
  OUTPUT ${baked_glyphs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TAVRO_NATIVE_BUILD}/tavro-glyph-source ${baked_glyphs}
  DEPENDS ${TAVRO_NATIVE_BUILD}/tavro-glyph-source
  COMMENT "Baking the PC glyphs")
file(GLOB platform_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/headless/*.cpp)
list(FILTER platform_sources EXCLUDE REGEX ".*/platform/glyphs\\.cpp$")
add_library(tavro_platform STATIC ${platform_sources} ${baked_glyphs})
target_include_directories(tavro_platform PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB flight_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/flight/*.cpp)
list(FILTER flight_sources EXCLUDE REGEX ".*/main\\.cpp$")
add_library(tavro_flight STATIC ${flight_sources})
target_link_libraries(tavro_flight PUBLIC tavro_screen tavro_platform)

add_subdirectory(platform/browser)

enable_testing()
add_subdirectory(tests/web)
