# The program as a person installs it: the version every --version prints, the manual pages, the
# install rules (`make install`, `make uninstall`) and the Debian package (`make deb`).
include(GNUInstallDirs)

# --- The version, from project() --------------------------------------------------------------
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavro_version.h.in
               ${CMAKE_BINARY_DIR}/generated/tavro_version.h @ONLY)
foreach(program tavro tavro-screen tavro-replay)
  target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endforeach()

# --- Manual pages, Markdown turned into man pages by go-md2man ----------------------------------
find_program(GO_MD2MAN go-md2man REQUIRED)
set(tavro_man_outputs)
foreach(page tavro.6 tavro-screen.1 tavro-replay.1)
  # The version goes into each page's footer.
  set(markdown ${CMAKE_BINARY_DIR}/man/${page}.md)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.md ${markdown} @ONLY)
  set(roff ${CMAKE_BINARY_DIR}/man/${page})
  # Installed compressed, as Debian keeps its manual pages; -n leaves out the name and time, so
  # that every build makes the same bytes.
  add_custom_command(
    OUTPUT ${roff} ${roff}.gz
    COMMAND ${GO_MD2MAN} -in ${markdown} -out ${roff}
    COMMAND gzip -9nkf ${roff}
    DEPENDS ${markdown}
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND tavro_man_outputs ${roff} ${roff}.gz)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man ALL DEPENDS ${tavro_man_outputs})

# --- Install rules ------------------------------------------------------------------------------
# Debian keeps games apart from the other programs: /usr/games, /usr/local/games.
set(TAVRO_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix for the program")
install(TARGETS tavro RUNTIME DESTINATION ${TAVRO_INSTALL_GAMESDIR})
install(TARGETS tavro-screen tavro-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures keep their place next to it, so that its links still work.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The browser build (`make web`), when it has been made: looked for when installing, not when
# configuring, since it is built apart.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/build-web/site/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tavro/site
        OPTIONAL)

# --- Tests of the manual pages and of the installs -----------------------------------------------
add_test(NAME man_pages
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check-man-pages ${CMAKE_BINARY_DIR})
# Both ways of installing, run as a person runs them (make install, make deb) on the default
# build: it installs the package system-wide, so it needs root (skipped without, and says so;
# `ctest -LE root` leaves it out) and waits for any other such check on the machine. Its make
# install configures and brings this build up to date, so no other test runs beside it.
if(CMAKE_BINARY_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build")
  add_test(NAME install_check COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check-installs)
  set_tests_properties(install_check PROPERTIES LABELS "root;install" SKIP_RETURN_CODE 77
                                                TIMEOUT 1200 RUN_SERIAL TRUE)
endif()

# --- The Debian package -------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helicopter flight on a four-colour PC screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tavro is a small PC graphics demo: a helicopter on a 320 x 200 four-colour screen,\n"
       "flown with four letter keys, in a window or in a terminal. The package also holds two\n"
       "headless tools, tavro-screen and tavro-replay, that run the drawing operations and the\n"
       "whole program from scripts and write their pictures to files.")
set(CPACK_PACKAGE_CONTACT "Tavro developers <tavro@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The glyphs come from the CGA face of fonts-pc, found at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-pc)
include(CPack)
