# bgz_layer(NAME FOLDER SOURCES globs... [PUBLIC libs...] [PRIVATE libs...]
#           [EXPORTS headers...])
#
# One library for one layer of the source tree. Its include folder holds a
# link to its own source folder and nothing else, so a file sees
# "FOLDER/x.h" of the layers it links (PUBLIC ones pass on to whoever links
# it) and of no other: an include that runs up the layers, or skips to a
# layer not linked, fails to build. EXPORTS names single headers of lower
# layers that this one passes on as its own vocabulary (the key codes).
function(bgz_layer name folder)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE;EXPORTS" ${ARGN})
  set(globs)
  foreach(g ${L_SOURCES})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${name} STATIC ${sources})
  set(include_dir ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${include_dir})
  if(NOT EXISTS ${include_dir}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
  endif()
  foreach(header ${L_EXPORTS})
    get_filename_component(dir ${include_dir}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    if(NOT EXISTS ${include_dir}/${header})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${include_dir}/${header} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${include_dir})
  if(L_PUBLIC)
    target_link_libraries(${name} PUBLIC ${L_PUBLIC})
  endif()
  if(L_PRIVATE)
    target_link_libraries(${name} PRIVATE ${L_PRIVATE})
  endif()
endfunction()
