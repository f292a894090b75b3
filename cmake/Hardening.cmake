# Hardened build flags, the ones Debian's build flags give a package:
# fortified C library calls, stack protector and clash protection,
# control-flow protection on x86, format checks, and a read-only GOT bound
# at start (relro, now). Fortification needs optimization, so Debug builds
# leave it out; flags a distribution passes in already are not doubled.
option(TARNOVAL_HARDEN "Build with hardened compiler and linker flags" ON)
if(NOT TARNOVAL_HARDEN)
  return()
endif()

include(CheckCXXCompilerFlag)
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_compile_options(-Wformat -Werror=format-security)
set(tarnoval_hardening_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(WIN32)
  # Windows probes every large stack frame itself (___chkstk_ms), and GCC
  # 12 for mingw-w64 fails on clash protection (an internal error in its
  # unwind tables). The stack protector's runtime is a library there.
  list(REMOVE_ITEM tarnoval_hardening_flags -fstack-clash-protection)
  add_link_options(-fstack-protector-strong)
endif()
foreach(flag IN LISTS tarnoval_hardening_flags)
  string(MAKE_C_IDENTIFIER "TARNOVAL_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
# ELF's read-only GOT; a Windows linker gives its image ASLR and DEP by default.
if(NOT WIN32)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
