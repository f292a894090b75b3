# GoogleTest for a Windows build: Debian's GoogleTest libraries are built
# for Linux, so its source package (googletest, in /usr/src/googletest) is
# compiled here with the build's own toolchain. Sets GTest_FOUND and gives
# the targets GTest::gtest and GTest::gtest_main, as find_package does.
set(TARNOVAL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, for a Windows build")
if(NOT EXISTS ${TARNOVAL_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
  set(GTest_FOUND FALSE)
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Built with the toolchain's own runtime, linked in as the tests are.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
# Not this project's code: built with its own warnings, not with -Werror.
get_directory_property(tarnoval_options_for_googletest COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${TARNOVAL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${tarnoval_options_for_googletest}")
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
