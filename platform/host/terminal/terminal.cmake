# release_terminal_program(<target> OUTPUT <name> LIBS <program libraries>
#                          [DESTINATION <dir>])
# The program on the virtual PC with the terminal front end: a Linux program
# that runs in the terminal it is started from, placed in the release folder
# (or DESTINATION). The program libraries define pc::ProgramMain, which
# pc_host calls, so they are linked as a group.
set(HOST_TERMINAL_MAIN ${CMAKE_CURRENT_LIST_DIR}/terminal_main.cpp
    CACHE INTERNAL "Entry point of the terminal programs")

function(release_terminal_program name)
  cmake_parse_arguments(A "" "OUTPUT;DESTINATION" "LIBS" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  if(NOT A_DESTINATION)
    set(A_DESTINATION ${RELEASE_DIR})
  endif()
  release_host_executable(${name} MAIN ${HOST_TERMINAL_MAIN} LIBS ${A_LIBS}
                          OUTPUT ${A_OUTPUT} DESTINATION ${A_DESTINATION})
endfunction()
