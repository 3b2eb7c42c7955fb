# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows build (cross-built with MinGW-w64, see mingw-w64-x86_64.cmake).

# Windows 7 is the oldest system wxWidgets 3.2 runs on; nothing newer is
# called without asking whether it is there.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX)

# One file per program, nothing to ship beside it: the C and C++ runtimes, the
# thread library and every library are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# Address-space randomisation (64-bit too) and no execution of data pages.
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)

# libsodium's header declares its functions imported from a DLL unless told
# that the library is linked in.
add_compile_definitions(SODIUM_STATIC=1)
