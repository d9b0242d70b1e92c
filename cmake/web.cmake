# The game in a web page: the Emscripten build of bgz, and the site around
# it (the page, its script and styles, xterm.js from web/node_modules, the
# terminal's font, the manifest, the icons and the service worker).
# Included by the top-level CMakeLists.txt when the toolchain is Emscripten.
#
# BGZ_SITE (make web SITE=URL) is the page's website; empty: the folder
# the page is served from.
set(BGZ_SITE "" CACHE STRING "the page's website (http or https); empty: where the page is served from")
# Plain characters only: the address goes into the page as it is.
if(NOT BGZ_SITE STREQUAL "" AND NOT BGZ_SITE MATCHES "^https?://[A-Za-z0-9._~:/-]+$")
  set(BGZ_SITE "" CACHE STRING "the page's website (http or https); empty: where the page is served from" FORCE)
  message(FATAL_ERROR "SITE must be a plain http:// or https:// URL (letters, digits and . _ ~ : / -)")
endif()

set(BGZ_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(BGZ_XTERM_DIR ${CMAKE_SOURCE_DIR}/web/node_modules/@xterm/xterm)
if(NOT EXISTS ${BGZ_XTERM_DIR}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js is missing: run `npm ci` in web/ (make web does)")
endif()

# The save file is replaced as on POSIX: Emscripten's file system has the
# same calls.
target_sources(bgz_game PRIVATE ${CMAKE_SOURCE_DIR}/platform/posix/file_replace.cpp)

# The game's blocking waits (keys, sleeps, line input, the download) wait on
# the page's promises through ASYNCIFY; the notices are bundled. The wasm
# is a file of its own (game.wasm, compiled while it streams in, and a
# quarter smaller than inlined as base64); a page opened from disk gets it
# from game-wasm.js.
set_target_properties(bgz PROPERTIES
  OUTPUT_NAME game SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BGZ_SITE_DIR})
target_link_options(bgz PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bgz_key,_bgz_text,_bgz_release_all,_bgz_recording_error
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString,callMain,FS
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/strings@/strings")
set_property(TARGET bgz APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/strings/notice1.bgz ${CMAKE_SOURCE_DIR}/strings/notice2.bgz)

set(BGZ_PAGE_FILES page.js page.css site.js replays.js manifest.webmanifest icon.svg icon-192.png icon-512.png)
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

# The terminal's font: Noto Sans Mono CJK SC (Debian's fonts-noto-cjk) cut
# down to the characters the game prints, by fontTools (python3-fonttools,
# python3-brotli for WOFF2), with its licence.
set(BGZ_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc CACHE FILEPATH
  "The CJK font the page's terminal font is cut from")
set(BGZ_CJK_FONT_FACE "Noto Sans Mono CJK SC" CACHE STRING "The face of BGZ_CJK_FONT to use")
set(BGZ_CJK_FONT_LICENCE /usr/share/doc/fonts-noto-cjk/copyright CACHE FILEPATH
  "A file holding that font's SIL Open Font License text")
foreach(f ${BGZ_CJK_FONT} ${BGZ_CJK_FONT_LICENCE})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: install fonts-noto-cjk (or set BGZ_CJK_FONT and BGZ_CJK_FONT_LICENCE)")
  endif()
endforeach()
include(${CMAKE_SOURCE_DIR}/cmake/python_with.cmake)
bgz_find_python(BGZ_FONT_PYTHON "import fontTools.subset, brotli" "Python 3 with fontTools and brotli, for the font")
if(NOT BGZ_FONT_PYTHON)
  message(FATAL_ERROR "no Python 3 with fontTools and brotli: install python3-fonttools python3-brotli")
endif()
file(GLOB_RECURSE BGZ_GAME_TEXTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/core/*.h ${CMAKE_SOURCE_DIR}/screens/*.cpp
  ${CMAKE_SOURCE_DIR}/screens/*.h ${CMAKE_SOURCE_DIR}/levels/*.cpp ${CMAKE_SOURCE_DIR}/levels/*.h
  ${CMAKE_SOURCE_DIR}/state/*.cpp ${CMAKE_SOURCE_DIR}/state/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h)
# The characters kept, for the browser tests.
set(BGZ_FONT_CHARS ${CMAKE_BINARY_DIR}/font-chars.txt)
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/fonts/bgz-mono.woff2 ${BGZ_SITE_DIR}/fonts/OFL.txt ${BGZ_FONT_CHARS}
  COMMAND ${BGZ_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/web/make_font.py ${CMAKE_SOURCE_DIR} ${BGZ_CJK_FONT}
    ${BGZ_CJK_FONT_FACE} ${BGZ_CJK_FONT_LICENCE} ${BGZ_SITE_DIR}/fonts ${BGZ_FONT_CHARS}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/make_font.py ${BGZ_GAME_TEXTS} ${CMAKE_SOURCE_DIR}/strings/notice1.bgz
    ${CMAKE_SOURCE_DIR}/strings/notice2.bgz ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/site.js ${CMAKE_SOURCE_DIR}/web/replays.js
    ${BGZ_CJK_FONT}
  COMMENT "The page's font, cut down to the game's characters"
  VERBATIM)
list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/fonts/bgz-mono.woff2 ${BGZ_SITE_DIR}/fonts/OFL.txt)


# Last, once every file is there: index.html with the website, the wasm
# for a page from disk, the service worker with a hash of the build, and
# the compressed copies (web/build_site.mjs).
find_program(BGZ_NODE_EXE node REQUIRED)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/site-website.txt CONTENT "${BGZ_SITE}\n")
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/index.html ${BGZ_SITE_DIR}/sw.js ${BGZ_SITE_DIR}/game-wasm.js
  COMMAND ${BGZ_NODE_EXE} ${CMAKE_SOURCE_DIR}/web/build_site.mjs ${BGZ_SITE_DIR} ${CMAKE_SOURCE_DIR}/web
          ${CMAKE_BINARY_DIR}/site-website.txt
  DEPENDS bgz ${BGZ_SITE_OUTPUTS} ${CMAKE_BINARY_DIR}/site-website.txt ${CMAKE_SOURCE_DIR}/web/build_site.mjs
          ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/sw.js
  COMMENT "Finishing the site: index.html, sw.js, compressed copies"
  VERBATIM)
add_custom_target(bgz_site ALL DEPENDS ${BGZ_SITE_DIR}/index.html)
