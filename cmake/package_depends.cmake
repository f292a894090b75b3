# CPack pre-build script, for a build without dpkg-shlibdeps: the package
# depends on the C library at least as new as the newest GLIBC_ symbol
# version the staged program needs, read from its version needs. Without
# it the dependency would be unversioned, and dpkg would install the
# package where the program cannot start.
file(GLOB_RECURSE tarnoval_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/tarnoval")
list(FILTER tarnoval_staged INCLUDE REGEX "/bin/tarnoval$")
list(LENGTH tarnoval_staged tarnoval_staged_count)
if(NOT tarnoval_staged_count EQUAL 1)
  message(FATAL_ERROR "package: expected one staged program under ${CPACK_TEMPORARY_DIRECTORY}, found '${tarnoval_staged}'")
endif()
execute_process(COMMAND "${CPACK_TARNOVAL_READELF}" --version-info --wide "${tarnoval_staged}"
  OUTPUT_VARIABLE tarnoval_versions RESULT_VARIABLE tarnoval_readelf_result)
string(REGEX MATCHALL "Name: GLIBC_[0-9]+(\\.[0-9]+)*" tarnoval_needed "${tarnoval_versions}")
if(NOT tarnoval_readelf_result EQUAL 0 OR NOT tarnoval_needed)
  message(FATAL_ERROR "package: no GLIBC_ version needed by ${tarnoval_staged} (${CPACK_TARNOVAL_READELF})")
endif()
set(tarnoval_glibc 0)
foreach(entry IN LISTS tarnoval_needed)
  string(REPLACE "Name: GLIBC_" "" version "${entry}")
  if(version VERSION_GREATER tarnoval_glibc)
    set(tarnoval_glibc "${version}")
  endif()
endforeach()
string(REPLACE "libc6" "libc6 (>= ${tarnoval_glibc})" CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "package: Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS} (from the program's symbol versions)")
