# Writes OUTPUT, the header that tells boxsim its version and the commit its
# source tree SOURCE_DIR is at, and whether that tree holds changes not
# committed (tracked files changed, or files git does not know that it does
# not ignore). Run when the build is configured and again at every build, so a
# new commit reaches boxsim without a new configure; the header is rewritten
# only when what it says changes, so a build after no commit recompiles
# nothing. Only boxsim includes it: the plug-in's bytes never depend on it.
#
#   cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE -DVERSION=X.Y.Z -P cmake/source-commit.cmake
set(commit "")
set(uncommitted 0)
find_program(GIT_COMMAND git)
if(GIT_COMMAND)
  # The tree must be a checkout of its own, not a folder inside another one.
  execute_process(COMMAND ${GIT_COMMAND} -C ${SOURCE_DIR} rev-parse --show-prefix HEAD
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND out MATCHES "^\n([0-9a-f]+)$")  # the prefix: an empty first line
    set(commit ${CMAKE_MATCH_1})
    # No optional lock: a build must not take the index from a git command
    # the developer runs at the same time.
    execute_process(COMMAND ${GIT_COMMAND} --no-optional-locks -C ${SOURCE_DIR} status --porcelain
      OUTPUT_VARIABLE status RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT status STREQUAL "")
      set(uncommitted 1)
    endif()
  endif()
endif()
set(text "#pragma once
// Written by cmake/source-commit.cmake at each build; not to be edited.
#define BOXSIM_VERSION \"${VERSION}\"
#define BOXSIM_COMMIT \"${commit}\"  // \"\" outside a git checkout
#define BOXSIM_UNCOMMITTED ${uncommitted}
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
