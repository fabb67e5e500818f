# Run by CTest before it runs the tests, as GoogleTest's discovery is: one
# test for each row of a QTest data function, as the built program lists its
# rows (-datatags), so that a row added to the program is a test of its own.
# Given: PROGRAM, FUNCTION, PREFIX (of each test's name), PLATFORM (the Qt
# platform plugin the tests run on), CMAKE_EXE.
execute_process(COMMAND "${CMAKE_EXE}" -E env QT_QPA_PLATFORM=${PLATFORM} "${PROGRAM}" -datatags
                OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REPLACE "\n" ";" lines "${listed}")
set(found 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[A-Za-z_]+ ${FUNCTION} ([A-Za-z0-9_]+)$")
    set(name "${PREFIX}${CMAKE_MATCH_1}")
    add_test("${name}" "${PROGRAM}" "${FUNCTION}:${CMAKE_MATCH_1}")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${PLATFORM}")
    math(EXPR found "${found} + 1")
  endif()
endforeach()
# A program that lists nothing (not built, or broken) is a failure, not an
# empty pass: a test that says why and fails.
if(NOT status EQUAL 0 OR found EQUAL 0)
  add_test("${PREFIX}NotListed" "${CMAKE_EXE}" -E echo "${PROGRAM} -datatags listed no rows (${status}): ${errors}")
  set_tests_properties("${PREFIX}NotListed" PROPERTIES WILL_FAIL TRUE)
endif()
