# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Hardening and reproducibility for every build that is not a sanitizer or
# fuzzing build: the same flags whether CMake is run by hand, by `make
# package` or by dpkg-buildpackage (which brings flags of its own through
# CFLAGS/CXXFLAGS/LDFLAGS; these are meant to agree with them).

# Position-independent executables, so that address-space randomisation
# covers the programs themselves too.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Stack canaries, stack probes against stack-clash, and control-flow
# protection (CET) where the target has them.
include(CheckCXXCompilerFlag)
set(hardening_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
# Windows probes every page of a large stack frame anyway (__chkstk), and
# MinGW-w64's GCC 12 crashes on stack clash protection in such frames.
if(WIN32)
  list(REMOVE_ITEM hardening_flags -fstack-clash-protection)
endif()
foreach(flag ${hardening_flags})
  string(MAKE_C_IDENTIFIER "LUMENKEEP_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# Fortified libc calls need the optimiser's view of object sizes: without
# optimisation glibc only warns. A value already given (dpkg-buildflags gives
# one) is left alone rather than redefined.
if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS} $ENV{CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
# Full RELRO: relocations resolved at start, then the tables made read-only.
# (An ELF matter; the Windows build has its own flags in windows.cmake.)
if(NOT WIN32)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
elseif(LUMENKEEP_HAS_fstack_protector_strong)
  # MinGW-w64 keeps the stack protector's checks in libssp, which the flag
  # at link time brings in.
  add_link_options(-fstack-protector-strong)
endif()

# No build folder in the objects: debug information, assertions and
# __FILE__ name sources relative to the top of the tree, so that two checkouts
# in different places build the same bytes. The more specific build folder
# comes last, as the compiler tries the last mapping first.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/)
