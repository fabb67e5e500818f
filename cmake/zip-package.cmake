# Run by CPack's External generator once it has installed the package's files
# into its staging folder: zips them the reproducible way.
set(zip "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
execute_process(COMMAND "${CPACK_TARNWICK_PYTHON}" "${CPACK_TARNWICK_MAKE_ZIP}" "${zip}"
                        "${CPACK_TARNWICK_SOURCE_DATE_EPOCH}" "${CPACK_TEMPORARY_DIRECTORY}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the zip was not made: ${failed}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${zip}")
