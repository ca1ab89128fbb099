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
    set(HOST_SDL_LIBS SDL2::SDL2 ZLIB::ZLIB)
  else()
    set(HOST_SDL_LIBS ${SDL2_LIBRARIES} ZLIB::ZLIB)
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
  add_executable(${name} ${HOST_SDL_MAIN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  list(JOIN A_LIBS "," group)
  target_link_libraries(${name} PRIVATE "$<LINK_GROUP:RESCAN,${group},pc_host>" ${HOST_SDL_LIBS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT}
                        RUNTIME_OUTPUT_DIRECTORY ${A_DESTINATION})
endfunction()
