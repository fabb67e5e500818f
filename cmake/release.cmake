# What the programs' resources and the packages say about the release beside
# its version: the date of the commit being built and the copyright.
#
# TARNWICK_SOURCE_DATE_EPOCH, the commit's date in seconds since 1970: the
# time stamps in the zip and the manual page's date come from it, so that two
# builds of one commit give the same bytes. SOURCE_DATE_EPOCH, when set, wins,
# as the reproducible-builds convention has it; a tree without git history
# falls back to the time of its top CMakeLists.txt.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TARNWICK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE TARNWICK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
                  OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed OR NOT TARNWICK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP "${PROJECT_SOURCE_DIR}/CMakeLists.txt" TARNWICK_SOURCE_DATE_EPOCH "%s" UTC)
  elseif(EXISTS "${git_dir}/logs/HEAD")
    # A new commit or checkout configures again, and so dates the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
  endif()
endif()
if(NOT TARNWICK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TARNWICK_SOURCE_DATE_EPOCH}")
endif()

# TARNWICK_COPYRIGHT_YEARS and TARNWICK_COPYRIGHT_HOLDER, from the licence's
# copyright line, the one place they are written.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright REGEX "^Copyright \\(c\\) ")
if(NOT copyright MATCHES "^Copyright \\(c\\) ([0-9][-0-9, ]*[0-9]) (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEARS HOLDER'")
endif()
set(TARNWICK_COPYRIGHT_YEARS "${CMAKE_MATCH_1}")
set(TARNWICK_COPYRIGHT_HOLDER "${CMAKE_MATCH_2}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
