# Run after a test program is built (see GTestSuites.cmake): writes one
# add_test per suite that the program lists.
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed: ${result}\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# The suites named in ALONE (comma-separated) run alone: real time, or
# signals and the terminal's modes, are what they look at.
string(REPLACE "," ";" alone "${ALONE}")
set(script "")
foreach(line IN LISTS lines)
  # Suites start in the first column: "Suite." or "Instance/Suite.  # TypeParam = ..."
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${PREFIX}${suite}")
    set(labels "${LABEL}")
    set(serial "")
    list(FIND alone "${suite}" at)
    if(NOT at EQUAL -1)
      set(labels "${LABEL}\;real_time")
      set(serial " RUN_SERIAL TRUE")
    endif()
    string(APPEND script
      "add_test([=[${name}]=] [=[${EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES LABELS \"${labels}\""
      " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=] ${PROPERTIES}${serial})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
