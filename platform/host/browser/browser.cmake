# The release in a web page (build/web): the viewer and the intro on the
# virtual PC compiled to WebAssembly with emscripten's em++, a page, the
# release's files and the console fonts the text modes are drawn with.
# Every object is its own command, so the build runs in parallel; nothing
# is fetched (no emscripten ports: the page's interfaces are used directly).
include_guard(GLOBAL)
find_program(WEB_EMXX NAMES em++)
set(WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE INTERNAL "The web page's folder")
set(WEB_FONT_8X16 /usr/share/consolefonts/default8x16.psf.gz)
set(WEB_FONT_8X8 /usr/share/consolefonts/cp865-8x8.psf.gz)
# The page carries the DOS programs (the intro reads ZELPIX.EXE) and the art.
if(RELEASE_FUZZ OR NOT WEB_EMXX OR NOT EXISTS ${WEB_FONT_8X16} OR NOT TARGET zelpix_dos
   OR NOT TARGET kolvaview_dos OR NOT TARGET release_art OR NOT TARGET viewer)
  if(NOT RELEASE_FUZZ)
    message(STATUS "web page: not built (needs emscripten, console-data and the DOS build)")
  endif()
  set(WEB_BUILT OFF CACHE INTERNAL "")
  return()
endif()
set(WEB_BUILT ON CACHE INTERNAL "")

set(web_objects_dir ${CMAKE_BINARY_DIR}/web-objects)
set(browser_dir ${PROJECT_SOURCE_DIR}/platform/host/browser)
# emcc's JavaScript optimiser needs Debian's acorn module.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(web_flags -std=c++20 -O2 -I${PROJECT_SOURCE_DIR} ${RELEASE_WARNINGS})

# web_objects(<list var> <subfolder> FLAGS <flags> SOURCES <files>): one
# object per source; the list of objects into <list var>.
function(web_objects out subfolder)
  cmake_parse_arguments(A "" "" "FLAGS;SOURCES" ${ARGN})
  set(objects "")
  foreach(source ${A_SOURCES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative MATCHES "^\\.\\.")
      file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${source})
    endif()
    set(object ${web_objects_dir}/${subfolder}/${relative}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${web_env} ${WEB_EMXX} ${web_flags} ${A_FLAGS} -MD -MF ${object}.d -c ${source}
              -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "em++ ${relative}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# The virtual PC without the window and terminal front ends and the Linux
# entry points, plus the page's front end.
set(web_host_sources ${HOST_SOURCES})
list(FILTER web_host_sources EXCLUDE REGEX "terminal_front_end\\.cpp$")
list(APPEND web_host_sources ${PROJECT_SOURCE_DIR}/platform/exit_actions.cpp
     ${browser_dir}/browser_front_end.cpp ${browser_dir}/browser_main.cpp
     ${browser_dir}/web_keys.cpp)
web_objects(host_objects host SOURCES ${web_host_sources})
web_objects(viewer_objects viewer FLAGS ${RELEASE_PROGRAM_FLAGS} SOURCES ${VIEWER_SOURCES})
web_objects(intro_objects intro FLAGS ${RELEASE_PROGRAM_FLAGS} -I${INTRO_GENERATED_DIR}
            -I${INTRO_GENERATED_DIR}/host
            SOURCES ${INTRO_SOURCES} ${PROJECT_SOURCE_DIR}/intro/song_replayer.cpp ${REPLAYER_SOURCES})

# The console fonts, unpacked into the program (read at build time, not shipped as files).
set(fonts_dir ${web_objects_dir}/fonts)
add_custom_command(OUTPUT ${fonts_dir}/8x16.psf ${fonts_dir}/8x8.psf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${fonts_dir}
  COMMAND sh -c "gzip -dc '${WEB_FONT_8X16}' > '${fonts_dir}/8x16.psf' && (gzip -dc '${WEB_FONT_8X8}' > '${fonts_dir}/8x8.psf' || : > '${fonts_dir}/8x8.psf')"
  DEPENDS ${WEB_FONT_8X16}
  COMMENT "Console fonts for the web page"
  VERBATIM)

set(web_link_flags -O2 -sASYNCIFY "-sASYNCIFY_IMPORTS=['js_yield','js_await_key']" -sASYNCIFY_STACK_SIZE=131072 -sMODULARIZE=1
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']"
    --embed-file ${fonts_dir}@/fonts)

# web_program(<name> EXPORT <factory name> OBJECTS <objects>)
function(web_program name)
  cmake_parse_arguments(A "" "EXPORT" "OBJECTS" ${ARGN})
  add_custom_command(OUTPUT ${WEB_DIR}/${name}.js ${WEB_DIR}/${name}.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIR}
    COMMAND ${web_env} ${WEB_EMXX} ${web_link_flags} -sEXPORT_NAME=${A_EXPORT}
            ${A_OBJECTS} ${host_objects} -o ${WEB_DIR}/${name}.js
    DEPENDS ${A_OBJECTS} ${host_objects} ${fonts_dir}/8x16.psf
    COMMENT "em++ -o ${name}.js"
    VERBATIM)
endfunction()
web_program(kolvaview EXPORT Kolvaview OBJECTS ${viewer_objects})
web_program(zelpix EXPORT Zelpix OBJECTS ${intro_objects})

# The page and the release's files (the DOS programs and the art; the
# intro reads ZELPIX.EXE as on Linux), listed in files.json for the page.
add_custom_command(OUTPUT ${WEB_DIR}/index.html ${WEB_DIR}/page.js ${WEB_DIR}/files.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIR}/release
  COMMAND ${CMAKE_COMMAND} -E copy ${browser_dir}/index.html ${browser_dir}/page.js ${WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -DRELEASE=${RELEASE_DIR} -DOUT=${WEB_DIR}
          -P ${browser_dir}/release_files.cmake
  DEPENDS ${browser_dir}/index.html ${browser_dir}/page.js ${browser_dir}/release_files.cmake
          ${RELEASE_DIR}/ZELPIX.EXE ${RELEASE_DIR}/KOLVAVW.EXE
  COMMENT "The web page and the release's files"
  VERBATIM)

add_custom_target(web ALL DEPENDS ${WEB_DIR}/kolvaview.js ${WEB_DIR}/zelpix.js
                  ${WEB_DIR}/index.html)
# The viewer target makes the stored screens' source; the DOS programs and
# the art are the page's files.
add_dependencies(web viewer zelpix_dos kolvaview_dos release_art)
