include(GNUInstallDirs)

install(TARGETS tarnoval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installing may strip the binary, which changes its bytes: seal it again
# where it now lies.
install(CODE "
  set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarnoval\")
  execute_process(COMMAND \"$<TARGET_FILE:seal_binary>\" \"\${installed}\" RESULT_VARIABLE sealed)
  if(NOT sealed EQUAL 0)
    message(FATAL_ERROR \"could not seal \${installed}\")
  endif()
")
