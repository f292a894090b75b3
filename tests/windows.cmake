# The unit tests of the Windows build, run under wine. One test a binary:
# ctest starts each under wine once (a start costs wine some tenths of a
# second), and the binary runs all its cases. Their wine prefix is made
# once per ctest run, by the fixture, in a folder of the build's own.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(NOTICE "wine not found (Debian: wine64): the Windows tests are built, not registered")
  function(tarnoval_unit_tests target)
  endfunction()
else()
  set(tarnoval_wine_prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 tarnoval_wine)
  add_test(NAME windows.wine_prefix.setup
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_prefix.sh setup ${tarnoval_wine_prefix} ${tarnoval_wine})
  add_test(NAME windows.wine_prefix.cleanup
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_prefix.sh cleanup ${tarnoval_wine_prefix} ${tarnoval_wine})
  set_tests_properties(windows.wine_prefix.setup PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 180)
  set_tests_properties(windows.wine_prefix.cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)

  # FILTER leaves some cases out (a GoogleTest filter).
  function(tarnoval_unit_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "")
    set(filter)
    if(arg_FILTER)
      set(filter --gtest_filter=${arg_FILTER})
    endif()
    add_test(NAME windows.${target} COMMAND ${target} ${filter})
    set_tests_properties(windows.${target} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300
      ENVIRONMENT "WINEPREFIX=${tarnoval_wine_prefix};WINEDEBUG=-all")
  endfunction()
endif()

add_subdirectory(pc_model)
add_subdirectory(console)
add_subdirectory(file_basics)
add_subdirectory(file_pair)
add_subdirectory(cpu)
add_subdirectory(upcase)
add_subdirectory(seal)
add_subdirectory(options)
add_subdirectory(progress)

# The program under wine, end to end: in a tmux pane of 80x25 and through
# pipes and files (e2e/windows_table.sh, a wine prefix of its own).
find_program(TARNOVAL_TMUX tmux)
if(TARGET tarnoval AND TARNOVAL_TMUX AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows.e2e_table COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_table.sh)
  set_tests_properties(windows.e2e_table PROPERTIES TIMEOUT 300 ENVIRONMENT
    "TARNOVAL=$<TARGET_FILE:tarnoval>;TARNOVAL_WINE=${tarnoval_wine};TARNOVAL_CONTACT_NAME=${TARNOVAL_CONTACT_NAME};TARNOVAL_CONTACT_ADDRESS=${TARNOVAL_CONTACT_ADDRESS};TARNOVAL_CONTACT_TOWN=${TARNOVAL_CONTACT_TOWN};TARNOVAL_CONTACT_PHONE=${TARNOVAL_CONTACT_PHONE}")
endif()
