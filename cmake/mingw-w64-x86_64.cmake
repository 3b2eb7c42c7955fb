# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds the Windows programs on Debian with MinGW-w64. The libraries
# Debian has no MinGW build of come from scripts/windows-deps.sh, whose cache
# folder is passed as LUMENKEEP_WINDOWS_DEPS; `make windows` does all of this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_host x86_64-w64-mingw32)

# The POSIX thread model: std::thread and std::mutex need it.
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)

set(LUMENKEEP_WINDOWS_DEPS "$ENV{LUMENKEEP_WINDOWS_DEPS}" CACHE PATH
  "Where scripts/windows-deps.sh put the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMENKEEP_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${LUMENKEEP_WINDOWS_DEPS} /usr/${mingw_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "${LUMENKEEP_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")

# wx-config of the MSW build, not the machine's GTK one.
set(wxWidgets_CONFIG_EXECUTABLE ${LUMENKEEP_WINDOWS_DEPS}/bin/wx-config CACHE FILEPATH "")

# Tests and the programs run under Wine, in the build's own Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine_run.sh)
