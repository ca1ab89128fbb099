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
  if(TARGET SDL2::SDL2)
    set(HOST_SDL_LIBS SDL2::SDL2 ZLIB::ZLIB ${CMAKE_DL_LIBS})
  else()
    set(HOST_SDL_LIBS ${SDL2_LIBRARIES} ZLIB::ZLIB ${CMAKE_DL_LIBS})
  endif()
endif()

function(release_sdl_program name)
  cmake_parse_arguments(A "" "OUTPUT;DESTINATION" "LIBS" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  if(NOT HOST_SDL_LIBS)
    message(WARNING "release_sdl_program(${name}): SDL2 or zlib not found; not built")
    return()
  endif()
  if(NOT A_DESTINATION)
    set(A_DESTINATION ${RELEASE_DIR})
  endif()
  release_host_executable(${name} MAIN ${HOST_SDL_MAIN} LIBS ${A_LIBS} EXTRA_LIBS ${HOST_SDL_LIBS}
                          OUTPUT ${A_OUTPUT} DESTINATION ${A_DESTINATION})
endfunction()
