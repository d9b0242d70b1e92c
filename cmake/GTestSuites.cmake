# bgz_add_gtest_suites(target PREFIX prefix LABEL label [PROPERTIES ...] [ALONE suite...])
#
# Registers one CTest test per GoogleTest suite of target, named
# prefix + suite ("unit.Toolkit"), so that every name fits an 80-column
# terminal and one process runs each suite. The suites are listed after
# each build, as gtest_discover_tests lists tests.
set(BGZ_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites_list.cmake)

function(bgz_add_gtest_suites target)
  cmake_parse_arguments(arg "" "PREFIX;LABEL" "PROPERTIES;ALONE" ${ARGN})
  string(JOIN "," alone ${arg_ALONE})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  string(JOIN " " properties ${arg_PROPERTIES})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "OUTPUT=${list_file}"
      -D "PREFIX=${arg_PREFIX}" -D "LABEL=${arg_LABEL}"
      -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
      -D "PROPERTIES=${properties}" -D "ALONE=${alone}"
      -P ${BGZ_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${arg_PREFIX}${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
