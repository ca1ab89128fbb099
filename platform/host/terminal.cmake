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
  add_executable(${name} ${HOST_TERMINAL_MAIN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RELEASE_WARNINGS})
  list(JOIN A_LIBS "," group)
  target_link_libraries(${name} PRIVATE "$<LINK_GROUP:RESCAN,${group},pc_host>")
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT}
                        RUNTIME_OUTPUT_DIRECTORY ${A_DESTINATION})
endfunction()
