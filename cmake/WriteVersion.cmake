# Writes engine/platform/Version.h from Version.h.in with the project's
# version and the checkout's revision. Run at every build (not only at
# configure time), so a new commit shows in --version without configuring
# again; the header is rewritten only when its text changes, so nothing
# rebuilds when the revision stays the same.
#   cmake -DSOURCE_DIR=... -DINPUT=... -DOUTPUT=... -DPROJECT_VERSION=... -P WriteVersion.cmake
set(NOCTURNA_GIT_REVISION "")
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=12 HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE NOCTURNA_GIT_REVISION
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(NOCTURNA_GIT_REVISION "")
  endif()
endif()
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
