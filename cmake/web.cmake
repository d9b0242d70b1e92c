# The game in a web page: the Emscripten build of bgz, and the site around
# it (the page, its script and styles, xterm.js from web/node_modules).
# Included by the top-level CMakeLists.txt when the toolchain is Emscripten.

set(BGZ_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(BGZ_XTERM_DIR ${CMAKE_SOURCE_DIR}/web/node_modules/@xterm/xterm)
if(NOT EXISTS ${BGZ_XTERM_DIR}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js is missing: run `npm ci` in web/ (make web does)")
endif()

# The save file is replaced as on POSIX: Emscripten's file system has the
# same calls.
target_sources(bgz_game PRIVATE ${CMAKE_SOURCE_DIR}/platform/posix/file_replace.cpp)

# The game's blocking waits (keys, sleeps, line input, the download) wait on
# the page's promises through ASYNCIFY; the notices are bundled.
set_target_properties(bgz PROPERTIES
  OUTPUT_NAME game SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BGZ_SITE_DIR})
target_link_options(bgz PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sSINGLE_FILE=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bgz_key,_bgz_text,_bgz_release_all,_bgz_recording_error
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString,callMain,FS
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/strings@/strings")
set_property(TARGET bgz APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/strings/notice1.bgz ${CMAKE_SOURCE_DIR}/strings/notice2.bgz)

set(BGZ_PAGE_FILES index.html page.js replays.js page.css)
set(BGZ_SITE_OUTPUTS)
foreach(f ${BGZ_PAGE_FILES})
  add_custom_command(OUTPUT ${BGZ_SITE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${BGZ_SITE_DIR}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
  list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/${f})
endforeach()
foreach(f lib/xterm.js css/xterm.css)
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${BGZ_SITE_DIR}/xterm/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${BGZ_XTERM_DIR}/${f} ${BGZ_SITE_DIR}/xterm/${name}
    DEPENDS ${BGZ_XTERM_DIR}/${f})
  list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/xterm/${name})
endforeach()
add_custom_target(bgz_site ALL DEPENDS ${BGZ_SITE_OUTPUTS})
