include(GNUInstallDirs)

install(TARGETS tarnoval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The seal covers only what the loader maps, which stripping leaves alone:
# a stripped install (cmake --install --strip, the package) keeps the seal
# the build wrote, and nothing is sealed again here.

# The manual page goes out compressed, as Debian packages ship them; gzip -n
# leaves name and time out so the package builds reproducibly.
set(tarnoval_man_source ${PROJECT_SOURCE_DIR}/man/tarnoval.1)
find_program(TARNOVAL_GZIP gzip)
if(TARNOVAL_GZIP)
  set(tarnoval_man_page ${PROJECT_BINARY_DIR}/man/tarnoval.1.gz)
  add_custom_command(OUTPUT ${tarnoval_man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${tarnoval_man_source} ${PROJECT_BINARY_DIR}/man/tarnoval.1
    COMMAND ${TARNOVAL_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/man/tarnoval.1
    DEPENDS ${tarnoval_man_source}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(tarnoval_man ALL DEPENDS ${tarnoval_man_page})
else()
  set(tarnoval_man_page ${tarnoval_man_source})
endif()
install(FILES ${tarnoval_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
# The contact block names the README where the configured prefix puts it,
# in the program's sealed text, which an install cannot change. Installed
# under another prefix (cmake --install --prefix, as packagers do), the
# program would name a README that is not there: the install says so.
if(DEFINED tarnoval_contact_readme AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}")
  install(CODE "
    if(NOT \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/README.md\" STREQUAL \"${tarnoval_contact_readme}\")
      message(WARNING \"The program's contact block names ${tarnoval_contact_readme}, where this install \"
        \"(prefix \${CMAKE_INSTALL_PREFIX}) puts no README: the program's text cannot be changed here. \"
        \"Configure with -DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} to install there.\")
    endif()
  ")
endif()

# The upstream news and licence; the package carries them in Debian's form
# instead (below).
install(FILES ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT upstream_documents)

# For the Debian package only (Package.cmake), which a packager's own
# debhelper would replace: the licence as the machine-readable copyright
# file, made from LICENSE, and the Debian-format changelog, compressed.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tarnoval_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" tarnoval_license_body "${tarnoval_license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" tarnoval_license_holder "${tarnoval_license}")
set(tarnoval_license_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" tarnoval_license_body "${tarnoval_license_body}")
string(REPLACE "\n\n" "\n.\n" tarnoval_license_body "${tarnoval_license_body}")
string(REPLACE "\n" "\n " tarnoval_license_body "${tarnoval_license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarnoval

Files: *
Copyright: ${tarnoval_license_holder}
License: Expat
 ${tarnoval_license_body}
")
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
if(TARNOVAL_GZIP)
  set(tarnoval_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${tarnoval_changelog}
    COMMAND ${TARNOVAL_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${tarnoval_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(tarnoval_changelog ALL DEPENDS ${tarnoval_changelog})
  install(FILES ${tarnoval_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# A stripped install (the package, cmake --install --strip) also drops the
# compiler's comment section, as Debian's own strip does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarnoval\")
    endif()
  ")
endif()

# Where bash-completion looks for a command's completion.
install(FILES ${PROJECT_SOURCE_DIR}/completion/tarnoval DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
