# The real-mode DOS build: -m16 g++, GNU ld with the small-model script,
# objcopy, then tools/mzwrite.
#
# add_dos_program(<target> OUTPUT <NAME.EXE> SOURCES <.cpp/.S files>
#                 [LAYOUT <layout file>] [DESTINATION <dir>] [STACK <bytes>]
#                 [DEPENDS <files or targets>] [INCLUDES <folders>])
#
# Compiles the sources with the DOS flags, links them with the DOS platform
# runtime (platform/dos/ and platform/exit_actions.cpp) and writes the MZ
# file into DESTINATION (default: the release folder). LAYOUT is a file
# layout for tools/mzwrite (see its README); list the blobs it places, or
# the targets that make them, in DEPENDS. STACK sets the stack on top of the
# data segment (default 8 KB). INCLUDES adds folders to the program's
# include path (generated headers). Nothing happens in the fuzz build.

set(DOS_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DOS_LINKER_SCRIPT ${DOS_PLATFORM_DIR}/small.ld)
set(DOS_RUNTIME_DIR ${CMAKE_BINARY_DIR}/platform/dos/runtime)

if(NOT RELEASE_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(DOS_CXX ${CMAKE_CXX_COMPILER})
  else()
    find_program(DOS_CXX NAMES g++ g++-12 REQUIRED)
  endif()
  find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
endif()

set(DOS_CXX_FLAGS
    -m16 -march=i386 -Os -std=c++20 -mregparm=3
    -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
    -fno-stack-protector -fcf-protection=none
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -fno-common -fomit-frame-pointer
    -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections -flto=auto
    -Wall -Wextra -Wno-missing-field-initializers
    -I${PROJECT_SOURCE_DIR})
# The whole program is optimised at link time, so the one-instruction helpers
# (ports, far memory) are inlined where they are used. Routines that GCC
# calls by itself (memcpy, the 64-bit division) stay ordinary objects: a
# call the code generator adds after the link-time pass would find them gone.
set(DOS_LIBCALL_SOURCES runtime.cpp divide.cpp)

set(DOS_RUNTIME_SOURCES
    ${DOS_PLATFORM_DIR}/start.S
    ${DOS_PLATFORM_DIR}/interrupt.S
    ${DOS_PLATFORM_DIR}/handler_stubs.S
    ${DOS_PLATFORM_DIR}/runtime.cpp
    ${DOS_PLATFORM_DIR}/divide.cpp
    ${DOS_PLATFORM_DIR}/machine.cpp
    ${DOS_PLATFORM_DIR}/handlers.cpp
    ${DOS_PLATFORM_DIR}/dos_calls.cpp
    ${DOS_PLATFORM_DIR}/bios_calls.cpp
    ${DOS_PLATFORM_DIR}/delay.cpp
    ${DOS_PLATFORM_DIR}/terminate.cpp
    ${DOS_PLATFORM_DIR}/foreign_stack.S
    ${DOS_PLATFORM_DIR}/layout_segments.S
    ${DOS_PLATFORM_DIR}/layout_segments.cpp
    ${DOS_PLATFORM_DIR}/program_image.cpp
    ${PROJECT_SOURCE_DIR}/platform/exit_actions.cpp)

# dos_object(<out-var> <object dir> <index> <source>): where a source's
# object goes; the runtime's sources have distinct names, a program's are
# numbered so that two a.cpp from different folders cannot collide.
function(dos_object out_var dir index source)
  get_filename_component(base ${source} NAME)
  if(dir STREQUAL DOS_RUNTIME_DIR)
    set(${out_var} ${dir}/${base}.o PARENT_SCOPE)
  else()
    set(${out_var} ${dir}/${index}_${base}.o PARENT_SCOPE)
  endif()
endfunction()

# dos_compile(<out-var> <object dir> <sources...>): one custom command per
# source; the object list goes to <out-var>.
function(dos_compile out_var dir)
  set(objects "")
  set(index 0)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(base ${source} NAME)
    dos_object(object ${dir} ${index} ${source})
    set(lto "")
    if(base IN_LIST DOS_LIBCALL_SOURCES AND dir STREQUAL DOS_RUNTIME_DIR)
      set(lto -fno-lto)
    endif()
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} ${lto} ${DOS_EXTRA_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source} ${DOS_EXTRA_DEPENDS}
      DEPFILE ${object}.d
      COMMENT "DOS compile ${base}"
      VERBATIM)
    list(APPEND objects ${object})
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()

# The runtime objects, built once (platform/dos/CMakeLists.txt makes the
# target) and linked into every DOS program.
function(dos_runtime_objects out_var)
  set(objects "")
  foreach(source ${DOS_RUNTIME_SOURCES})
    dos_object(object ${DOS_RUNTIME_DIR} 0 ${source})
    list(APPEND objects ${object})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()

function(add_dos_program name)
  cmake_parse_arguments(A "" "OUTPUT;LAYOUT;DESTINATION;STACK" "SOURCES;DEPENDS;INCLUDES" ${ARGN})
  if(RELEASE_FUZZ)
    return()
  endif()
  if(NOT A_OUTPUT OR NOT A_SOURCES)
    message(FATAL_ERROR "add_dos_program(${name}): OUTPUT and SOURCES are required")
  endif()
  set(destination ${RELEASE_DIR})
  if(A_DESTINATION)
    set(destination ${A_DESTINATION})
  endif()
  set(stack 8192)
  if(A_STACK)
    set(stack ${A_STACK})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos)
  file(MAKE_DIRECTORY ${work} ${destination})

  set(DOS_EXTRA_FLAGS "")
  foreach(folder ${A_INCLUDES})
    list(APPEND DOS_EXTRA_FLAGS -I${folder})
  endforeach()
  set(DOS_EXTRA_DEPENDS ${A_DEPENDS})  # generated headers among them
  dos_compile(objects ${work} ${A_SOURCES})
  dos_runtime_objects(runtime)

  set(layout_args "")
  set(layout_depends "")
  if(A_LAYOUT)
    get_filename_component(layout ${A_LAYOUT} ABSOLUTE)
    set(layout_args --layout ${layout})
    set(layout_depends ${layout})
  endif()
  set(exe ${destination}/${A_OUTPUT})
  add_custom_command(
    OUTPUT ${exe} ${work}/${name}.elf
    # --defsym before -T: the script's stack top is computed as the script
    # is read, so the size must be defined by then.
    COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} -nostdlib -nostartfiles -static
            -Wl,-m,elf_i386,--gc-sections,--orphan-handling=error,--build-id=none
            -Wl,--defsym=__stack_size=${stack} -Wl,-T,${DOS_LINKER_SCRIPT}
            -Wl,-Map,${work}/${name}.map
            -o ${work}/${name}.elf ${objects} ${runtime}
    COMMAND ${DOS_OBJCOPY} -O binary -j .text ${work}/${name}.elf ${work}/code.bin
    COMMAND ${DOS_OBJCOPY} -O binary -j .data ${work}/${name}.elf ${work}/data.bin
    COMMAND ${DOS_OBJCOPY} -O binary -j .mzmeta ${work}/${name}.elf ${work}/meta.bin
    COMMAND $<TARGET_FILE:mzwrite> --code ${work}/code.bin --data ${work}/data.bin
            --meta ${work}/meta.bin ${layout_args} -o ${exe}
    DEPENDS ${objects} ${runtime} ${DOS_LINKER_SCRIPT} ${layout_depends} ${A_DEPENDS} mzwrite
    COMMENT "DOS link ${A_OUTPUT}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})
  add_dependencies(${name} dos_runtime)
endfunction()
