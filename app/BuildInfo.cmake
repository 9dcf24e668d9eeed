# Writes BuildInfo.h (OUT) with the source's git description and commit
# date (SRC: the source tree), at every build; the file changes only when
# they do, so only what includes it is compiled again.
set(describe "")
set(date "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --tags
                  WORKING_DIRECTORY ${SRC} OUTPUT_VARIABLE describe
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs
                  WORKING_DIRECTORY ${SRC} OUTPUT_VARIABLE date
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(describe STREQUAL "")
  set(describe "unknown source")
endif()
set(text "#pragma once\n// Written by the build from the source's git state.\n#define QX_BUILD_SOURCE \"${describe}\"\n#define QX_BUILD_DATE \"${date}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
