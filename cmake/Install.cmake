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
