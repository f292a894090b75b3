# For the toolchain files: the cross compiler TRIPLE-g++ must be on PATH;
# where it is not, the configure ends naming the Debian packages to install.
function(tarnoval_cross_compiler triple package)
  find_program(TARNOVAL_CROSS_CXX ${triple}-g++)
  if(NOT TARNOVAL_CROSS_CXX)
    message(FATAL_ERROR "The cross compiler ${triple}-g++ is not installed. On Debian: "
      "apt-get install ${package} qemu-user (qemu-user runs the program built), "
      "or bash tools/setup_deps.sh ci")
  endif()
  set(CMAKE_CXX_COMPILER ${TARNOVAL_CROSS_CXX} PARENT_SCOPE)
endfunction()
