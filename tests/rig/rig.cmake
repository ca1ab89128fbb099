# The differential test of a program: the same script and fixture run in
# DOSBox (the .EXE under RIG.EXE) and in the virtual PC (the program's
# headless build); the results folders must be identical.
#
# add_differential_test(<name> DOS <path of the .EXE> HOST <headless target>
#                       SCRIPT <file> ROOT <folder mounted as C:>
#                       [CWD <folder inside ROOT>] [DOS_SCRIPT <file>]
#                       [EXPECT_DIFFERENT] [NO_SOUND_CARD] [SOUND_CARD_AT <port,irq>]
#                       [ADAPTER vga|ega|cga|mda] [RUN_TIMEOUT <seconds>])
#
# DOS_SCRIPT gives DOSBox another script; EXPECT_DIFFERENT inverts the
# verdict (the test passes only if the results differ), to prove that the
# comparison can fail. NO_SOUND_CARD runs both machines without the Sound
# Blaster; SOUND_CARD_AT puts it elsewhere on both (240,5: port 240h, IRQ 5).
# ADAPTER gives both the display adapter (DOSBox: its machine type, a
# Hercules card for mda). RUN_TIMEOUT is the scripted run's timeout (20 s).
# Results stay in <build>/<name>/{dosbox,host}.

set(RIG_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The differential rig's scripts")
find_program(RIG_PYTHON NAMES python3)

function(add_differential_test name)
  cmake_parse_arguments(A "EXPECT_DIFFERENT;NO_SOUND_CARD" "DOS;HOST;SCRIPT;ROOT;CWD;DOS_SCRIPT;RUN_TIMEOUT;SOUND_CARD_AT;ADAPTER" "" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  foreach(required DOS HOST SCRIPT ROOT)
    if(NOT A_${required})
      message(FATAL_ERROR "add_differential_test(${name}): ${required} is required")
    endif()
  endforeach()
  get_filename_component(script ${A_SCRIPT} ABSOLUTE)
  get_filename_component(root ${A_ROOT} ABSOLUTE)
  set(arguments --rig ${RIG_EXE} --dos ${A_DOS} --host $<TARGET_FILE:${A_HOST}>
      --script ${script} --root ${root} --work ${CMAKE_CURRENT_BINARY_DIR}/${name})
  if(A_CWD)
    list(APPEND arguments --cwd ${A_CWD})
  endif()
  if(A_DOS_SCRIPT)
    get_filename_component(dos_script ${A_DOS_SCRIPT} ABSOLUTE)
    list(APPEND arguments --dos-script ${dos_script})
  endif()
  if(A_EXPECT_DIFFERENT)
    list(APPEND arguments --expect-different)
  endif()
  if(A_NO_SOUND_CARD)
    list(APPEND arguments --no-sound-card)
  endif()
  if(A_SOUND_CARD_AT)
    list(APPEND arguments --sound-card-at ${A_SOUND_CARD_AT})
  endif()
  if(A_ADAPTER)
    list(APPEND arguments --adapter ${A_ADAPTER})
  endif()
  set(run_timeout 20)
  if(A_RUN_TIMEOUT)
    set(run_timeout ${A_RUN_TIMEOUT})
  endif()
  list(APPEND arguments --timeout ${run_timeout})
  add_test(NAME ${name} COMMAND ${RIG_PYTHON} ${RIG_TOOLS_DIR}/differential.py ${arguments})
  math(EXPR limit "${run_timeout} * 2 + 60")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit} LABELS dosbox)
endfunction()
