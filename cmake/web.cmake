# The game in a web page: the Emscripten build of bgz, and the site around
# it (the page from web/src: its script bundled with xterm.js from
# web/node_modules, its styles, the terminal's font, the manifest, the icons
# and the service worker). The tools that build it are in web/tools.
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
set(BGZ_PAGE_SOURCE ${CMAKE_SOURCE_DIR}/web/src)
set(BGZ_WEB_TOOLS ${CMAKE_SOURCE_DIR}/web/tools)
set(BGZ_XTERM_DIR ${CMAKE_SOURCE_DIR}/web/node_modules/@xterm/xterm)
if(NOT EXISTS ${BGZ_XTERM_DIR}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js is missing: run `npm ci` in web/ (make web does)")
endif()

# The save file is replaced as on POSIX: Emscripten's file system has the
# same calls.
target_sources(bgz_drivers PRIVATE ${CMAKE_SOURCE_DIR}/drivers/posix/file_replace.cpp)

# The game's blocking waits (keys, sleeps, line input, the download) wait on
# the page's promises through ASYNCIFY; the notices are bundled. The wasm
# is a file of its own (game.wasm, compiled while it streams in, and a
# quarter smaller than inlined as base64); a page opened from disk gets it
# from game-wasm.js.
set_target_properties(bgz PROPERTIES
  OUTPUT_NAME game SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BGZ_SITE_DIR})
# Built for size, as the wasm is most of a first visit's bytes (compressed,
# against -O3: -Oz 7% smaller, link-time optimisation 10% more, the small
# allocator and no RTTI 3% more). These come after the build type's flags,
# so they win.
set(BGZ_WEB_SIZE_FLAGS -Oz -flto)
foreach(t bgz_game bgz)
  target_compile_options(${t} PRIVATE ${BGZ_WEB_SIZE_FLAGS} -fno-rtti)
endforeach()
target_link_options(bgz PRIVATE ${BGZ_WEB_SIZE_FLAGS} -sMALLOC=emmalloc
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bgz_key,_bgz_text,_bgz_release_all,_bgz_set_language,_bgz_recording_error
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString,callMain,FS
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/strings@/strings")
# game.js defines one name, the factory bgzGame: the page hands it the
# game's settings and nothing else is shared through window.
target_link_options(bgz PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=bgzGame)
set_property(TARGET bgz APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/strings/notice1.bgz ${CMAKE_SOURCE_DIR}/strings/notice2.bgz
  ${CMAKE_SOURCE_DIR}/strings/en/notice1.bgz ${CMAKE_SOURCE_DIR}/strings/en/notice2.bgz)

set(BGZ_PAGE_FILES page.css timer_worker.js manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(BGZ_SITE_OUTPUTS)
foreach(f ${BGZ_PAGE_FILES})
  add_custom_command(OUTPUT ${BGZ_SITE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${BGZ_PAGE_SOURCE}/${f} ${BGZ_SITE_DIR}/${f}
    DEPENDS ${BGZ_PAGE_SOURCE}/${f})
  list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/xterm/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${BGZ_XTERM_DIR}/css/xterm.css ${BGZ_SITE_DIR}/xterm/xterm.css
  DEPENDS ${BGZ_XTERM_DIR}/css/xterm.css)
list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/xterm/xterm.css)

# The page's scripts: its modules (web/src/*.js) bundled, and xterm.js.
find_program(BGZ_NODE_EXE node REQUIRED)
# Emscripten's script minified as it is linked (a fifth smaller compressed).
add_custom_command(TARGET bgz POST_BUILD
  COMMAND ${BGZ_NODE_EXE} ${BGZ_WEB_TOOLS}/minify_game.mjs ${BGZ_SITE_DIR}/game.js
  VERBATIM)
file(GLOB BGZ_PAGE_MODULES CONFIGURE_DEPENDS ${BGZ_PAGE_SOURCE}/*.js)
list(REMOVE_ITEM BGZ_PAGE_MODULES ${BGZ_PAGE_SOURCE}/sw.js ${BGZ_PAGE_SOURCE}/timer_worker.js)
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/page.js ${BGZ_SITE_DIR}/xterm.js
  COMMAND ${BGZ_NODE_EXE} ${BGZ_WEB_TOOLS}/bundle_page.mjs ${BGZ_SITE_DIR}
  DEPENDS ${BGZ_WEB_TOOLS}/bundle_page.mjs ${BGZ_PAGE_MODULES} ${BGZ_XTERM_DIR}/lib/xterm.mjs
  COMMENT "The page's scripts, bundled"
  VERBATIM)
list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/page.js ${BGZ_SITE_DIR}/xterm.js)

# The terminal's font: Noto Sans Mono CJK SC (Debian's fonts-noto-cjk) cut
# down to the characters the game prints, by fontTools (python3-fonttools,
# python3-brotli for WOFF2), in three files and the style sheet naming
# them, with its licence.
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
  ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/io/*.cpp ${CMAKE_SOURCE_DIR}/io/*.h
  ${CMAKE_SOURCE_DIR}/term/*.cpp ${CMAKE_SOURCE_DIR}/term/*.h ${CMAKE_SOURCE_DIR}/replay/*.cpp
  ${CMAKE_SOURCE_DIR}/replay/*.h ${CMAKE_SOURCE_DIR}/drivers/*.cpp ${CMAKE_SOURCE_DIR}/drivers/*.h
  ${CMAKE_SOURCE_DIR}/text/*.cpp ${CMAKE_SOURCE_DIR}/text/*.h)
# The characters kept, for the browser tests.
set(BGZ_FONT_CHARS ${CMAKE_BINARY_DIR}/font-chars.txt)
set(BGZ_FONT_FILES bgz-mono-1.woff2 bgz-mono-2.woff2 bgz-mono-3.woff2 bgz-mono.css OFL.txt)
list(TRANSFORM BGZ_FONT_FILES PREPEND ${BGZ_SITE_DIR}/fonts/ OUTPUT_VARIABLE BGZ_FONT_OUTPUTS)
add_custom_command(OUTPUT ${BGZ_FONT_OUTPUTS} ${BGZ_FONT_CHARS}
  COMMAND ${BGZ_FONT_PYTHON} ${BGZ_WEB_TOOLS}/make_font.py ${CMAKE_SOURCE_DIR} ${BGZ_CJK_FONT}
    ${BGZ_CJK_FONT_FACE} ${BGZ_CJK_FONT_LICENCE} ${BGZ_SITE_DIR}/fonts ${BGZ_FONT_CHARS}
  DEPENDS ${BGZ_WEB_TOOLS}/make_font.py ${BGZ_GAME_TEXTS} ${CMAKE_SOURCE_DIR}/strings/notice1.bgz
    ${CMAKE_SOURCE_DIR}/strings/notice2.bgz ${BGZ_PAGE_SOURCE}/index.html ${BGZ_PAGE_MODULES}
    ${BGZ_CJK_FONT}
  COMMENT "The page's font, cut down to the game's characters"
  VERBATIM)
list(APPEND BGZ_SITE_OUTPUTS ${BGZ_FONT_OUTPUTS})


# The pages the game opens on its website (the update file and the
# download page), for a site that is its own website.
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/bgz/down.html ${BGZ_SITE_DIR}/bgz/data.txt
  COMMAND ${BGZ_NODE_EXE} ${BGZ_WEB_TOOLS}/site_pages.mjs ${BGZ_SITE_DIR} ${BGZ_VERSION} ${BGZ_FILE_VERSION}
          ${BGZ_PACKAGE_VERSION}
  DEPENDS ${BGZ_WEB_TOOLS}/site_pages.mjs ${CMAKE_SOURCE_DIR}/CMakeLists.txt  # the version
  VERBATIM)
list(APPEND BGZ_SITE_OUTPUTS ${BGZ_SITE_DIR}/bgz/down.html ${BGZ_SITE_DIR}/bgz/data.txt)

# Last, once every file is there: index.html with the website, the wasm
# for a page from disk, the service worker with a hash of the build, and
# the compressed copies (web/tools/build_site.mjs).
# A test build's page may also connect to the loopback addresses (?site=
# names a test's server there); no other build's may.
option(BGZ_WEB_TEST_BUILD "a site for tests: ?site= may name http://127.0.0.1 and http://localhost" OFF)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/site-website.txt CONTENT "${BGZ_SITE}\n")
add_custom_command(OUTPUT ${BGZ_SITE_DIR}/index.html ${BGZ_SITE_DIR}/sw.js ${BGZ_SITE_DIR}/game-wasm.js
  COMMAND ${BGZ_NODE_EXE} ${BGZ_WEB_TOOLS}/build_site.mjs ${BGZ_SITE_DIR} ${BGZ_PAGE_SOURCE}
          ${CMAKE_BINARY_DIR}/site-website.txt $<IF:$<BOOL:${BGZ_WEB_TEST_BUILD}>,test,release>
  DEPENDS bgz ${BGZ_SITE_OUTPUTS} ${CMAKE_BINARY_DIR}/site-website.txt ${BGZ_WEB_TOOLS}/build_site.mjs
          ${BGZ_PAGE_SOURCE}/index.html ${BGZ_PAGE_SOURCE}/sw.js
  COMMENT "Finishing the site: index.html, sw.js, compressed copies"
  VERBATIM)
add_custom_target(bgz_site ALL DEPENDS ${BGZ_SITE_DIR}/index.html)
