# The stored screens: screencc compiles the screen sources into a C++ file in
# the build tree, which joins the viewer's sources (both machines).
set(STORED_SCREEN_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/main.screen
    ${CMAKE_CURRENT_LIST_DIR}/help.screen
    ${CMAKE_CURRENT_LIST_DIR}/closing.screen)
set(STORED_SCREENS_CPP ${CMAKE_CURRENT_BINARY_DIR}/stored_screens_data.cpp)
add_custom_command(
  OUTPUT ${STORED_SCREENS_CPP}
  COMMAND $<TARGET_FILE:screencc> --out ${STORED_SCREENS_CPP} ${STORED_SCREEN_SOURCES}
  DEPENDS screencc ${STORED_SCREEN_SOURCES}
  COMMENT "Compiling the stored screens"
  VERBATIM)
list(APPEND VIEWER_SOURCES ${STORED_SCREENS_CPP})
