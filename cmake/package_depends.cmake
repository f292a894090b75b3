# CPack pre-build script, for a build without dpkg-shlibdeps (or without
# the file utility CPack runs it through): the package's dependencies are
# read from the staged program by package_depends.sh, every shared library
# it needs at the version its symbols ask for. A dependency that cannot be
# named ends the package build: a package without it would install where
# the program cannot start.
file(GLOB_RECURSE tarnoval_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/tarnoval")
list(FILTER tarnoval_staged INCLUDE REGEX "/bin/tarnoval$")
list(LENGTH tarnoval_staged tarnoval_staged_count)
if(NOT tarnoval_staged_count EQUAL 1)
  message(FATAL_ERROR "package: expected one staged program under ${CPACK_TEMPORARY_DIRECTORY}, found '${tarnoval_staged}'")
endif()
execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/package_depends.sh" "${tarnoval_staged}" "${CPACK_TARNOVAL_READELF}"
  OUTPUT_VARIABLE tarnoval_depends ERROR_VARIABLE tarnoval_depends_error RESULT_VARIABLE tarnoval_depends_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT tarnoval_depends_result EQUAL 0)
  message(FATAL_ERROR "package: no package built, its dependencies cannot be named: ${tarnoval_depends_error}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${tarnoval_depends}")
message(STATUS "package: Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS} (read from the program)")
