# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a replay program with its scratch folders placed in an empty folder
# of their own, and fails when anything is left there afterwards.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${WORK}" "${REPLAY}" "${INPUTS}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${REPLAY} failed (${result}):\n${output}")
endif()
if(NOT output MATCHES "replayed [1-9]")
  message(FATAL_ERROR "${REPLAY} replayed nothing, so it proves nothing:\n${output}")
endif()
file(GLOB left "${WORK}/*")
if(left)
  message(FATAL_ERROR "Left behind by ${REPLAY}:\n${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
