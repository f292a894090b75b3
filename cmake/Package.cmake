# Debian package: cmake --preset package && cmake --build --preset package
# leaves tarnoval_VERSION_ARCH.deb in build/package. The package installs
# under /usr; configured for another prefix, its contact block would name a
# README where the package puts none.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnoval)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnoval project")
set(TARNOVAL_PACKAGE_MAINTAINER "Tarnoval maintainers <maintainers@tarnoval.invalid>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TARNOVAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnoval copies a file with every ASCII lowercase letter turned into its
capital and every other byte unchanged, while a full-screen progress
display shows a bar, the elapsed time and an estimate of the run time.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(tarnoval_prefix_warning ${PROJECT_BINARY_DIR}/package_prefix_warning.cmake)
  file(WRITE ${tarnoval_prefix_warning} "message(WARNING \"This build is configured for ${CMAKE_INSTALL_PREFIX}, the \
package installs under /usr: its contact block names a README the package does not install. Configure with \
-DCMAKE_INSTALL_PREFIX=/usr (cmake --preset package).\")\n")
  set(CPACK_PRE_BUILD_SCRIPTS ${tarnoval_prefix_warning})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's binary is stripped (and loses its comment section, see
# Install.cmake); the seal covers only what the loader maps, which stays.
set(CPACK_STRIP_FILES ON)

# Looked for on PATH only, as a packager's build finds its tools. CPack
# runs dpkg-shlibdeps only on the files that the file utility calls ELF.
find_program(TARNOVAL_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_SYSTEM_PATH)
find_program(TARNOVAL_FILE_UTILITY file NO_CMAKE_SYSTEM_PATH)
if(TARNOVAL_DPKG_SHLIBDEPS AND TARNOVAL_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  if(TARNOVAL_DPKG_SHLIBDEPS)
    message(NOTICE "dpkg-shlibdeps is installed but the file utility it needs here is not (Debian: file): "
      "the package's dependencies are read from the program instead")
  endif()
  # Every dependency, the C++ runtime's too when it is linked shared, is
  # read from the program at package time (package_depends.cmake).
  if(CMAKE_READELF)
    set(TARNOVAL_READELF "${CMAKE_READELF}")
  else()
    find_program(TARNOVAL_READELF readelf REQUIRED)
  endif()
  set(CPACK_TARNOVAL_READELF "${TARNOVAL_READELF}")
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake)
endif()

# One package of the program's files and the Debian-format documents
# (Install.cmake), without the upstream news and licence they replace.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

include(CPack)
