# Debian package: cmake --build --preset release --target package leaves
# tarnoval_VERSION_ARCH.deb in the build directory.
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
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's binary is stripped (and loses its comment section, see
# Install.cmake); the seal covers only what the loader maps, which stays.
set(CPACK_STRIP_FILES ON)

find_program(TARNOVAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TARNOVAL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")  # the C++ runtime is linked in
endif()

include(CPack)
