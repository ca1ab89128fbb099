# release_sdl_program(<target> OUTPUT <name> LIBS <program libraries>
#                     [DESTINATION <dir>])
# The program on the virtual PC in an SDL2 window with sound: a Linux
# program placed in the release folder (or DESTINATION). The program
# libraries define pc::ProgramMain, which pc_host calls, so they are linked
# as a group. HOST_SDL_LIBS are the libraries the SDL front end needs.
# Each folder that includes this gets the SDL variables: they are folder-scoped.
include_guard(DIRECTORY)
set(HOST_SDL_MAIN ${CMAKE_CURRENT_LIST_DIR}/sdl_main.cpp
    CACHE INTERNAL "Entry point of the SDL window programs")

find_package(SDL2 QUIET)
find_package(ZLIB QUIET)
set(HOST_SDL_LIBS "")
if(SDL2_FOUND AND ZLIB_FOUND)
  # The window front end, once for the whole build (platform/host includes
  # this first).
  if(NOT TARGET pc_host_sdl)
    if(TARGET SDL2::SDL2)
      set(sdl_libs SDL2::SDL2)
    else()
      set(sdl_libs ${SDL2_LIBRARIES})
    endif()
    release_library(pc_host_sdl SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_front_end.cpp
                    LIBS pc_host ${sdl_libs} ZLIB::ZLIB ${CMAKE_DL_LIBS})
  endif()
  set(HOST_SDL_LIBS pc_host_sdl)
endif()

function(release_sdl_program name)
  cmake_parse_arguments(A "" "OUTPUT;DESTINATION" "LIBS" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  if(NOT HOST_SDL_LIBS)
    message(STATUS "${name}: not built, it needs SDL2 and zlib (make intro installs them)")
    return()
  endif()
  if(NOT A_DESTINATION)
    set(A_DESTINATION ${RELEASE_DIR})
  endif()
  release_host_executable(${name} MAIN ${HOST_SDL_MAIN} LIBS ${A_LIBS} EXTRA_LIBS ${HOST_SDL_LIBS}
                          OUTPUT ${A_OUTPUT} DESTINATION ${A_DESTINATION})
endfunction()
