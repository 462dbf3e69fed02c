# What the builds for other machines add to the top-level CMakeLists.txt:
#   preset box      the plug-in alone for the box (cmake/powerpc-linux-gnu.cmake)
#   preset powerpc  the whole suite on the box's machine, under qemu-user
#   preset s390x    the whole suite, 64-bit big-endian, under qemu-user
#   preset i386     the whole suite, 32-bit little-endian
# scripts/test-targets builds and runs them (cmake/boxmachine.cmake: the box's two).

# The box build compiles the stand-in's sources as objects, never linked or
# shipped: the contract check reads the host's symbols from them as this
# compiler names them.
if(PLUGIN_ONLY)
  set(HOSTSIM_KIND OBJECT)
else()
  set(HOSTSIM_KIND SHARED)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/boxmachine.cmake)

# The plug-in's own compile and link flags on every target.
function(plugin_target_flags objects module)
  if(PORTABILITY_WARNINGS)
    # Faults of word size, byte order and alignment that x86-64 hides.
    target_compile_options(${objects} PRIVATE -Wconversion -Wsign-conversion -Wcast-align=strict -Wformat=2)
  endif()
  # Only libraries the object calls become NEEDED entries, and plugin_exec is
  # its only export (cmake/plugin_exports.map). The classic hash table beside
  # the GNU one: older loaders, the box's among them maybe, read only DT_HASH.
  set(map ${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map)
  target_link_options(${module} PRIVATE -Wl,--as-needed -Wl,--hash-style=both "-Wl,--version-script=${map}")
  set_property(TARGET ${module} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# qemu-user cannot make a program a child subreaper, which every test program
# is (tests/support/testmain.cpp): the emulator is started through a small
# program of the build machine that sets it, and keeps it across exec.
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT PLUGIN_ONLY)
  set(CHILD_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(wrapper ${CMAKE_BINARY_DIR}/subreaper_exec)
  if(NOT EXISTS ${wrapper})
    execute_process(COMMAND cc -O2 -o ${wrapper} ${CMAKE_CURRENT_LIST_DIR}/subreaper_exec.c RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot build ${wrapper} with the build machine's cc")
    endif()
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wrapper} ${CHILD_EMULATOR})
  if(EMULATOR_ROOT)  # the loader's root (powerpc): a path, kept apart from the words
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${EMULATOR_ROOT})
  endif()
endif()

# A foreign test build runs under qemu-user, which cannot follow an exec into
# another foreign program; the stand-in and the tests' child runner start
# their children through the emulator instead (sim/process/emulator.h).
function(children_through_emulator target)
  if(CHILD_EMULATOR)
    list(JOIN CHILD_EMULATOR " " command)
    target_compile_definitions(${target} PRIVATE "SIM_CHILD_EMULATOR=\"${command}\"")
    if(EMULATOR_ROOT)
      string(REPLACE "\\" "\\\\" root "${EMULATOR_ROOT}")
      string(REPLACE "\"" "\\\"" root "${root}")
      target_compile_definitions(${target} PRIVATE "SIM_CHILD_EMULATOR_ROOT=\"${root}\"")
    endif()
  endif()
endfunction()

# The decoder command plays through libao where it is found; elsewhere (the foreign builds)
# it has its paced output only, which is what every test uses.
function(decoder_sound_output target)
  get_target_property(sources ${target} SOURCES)
  if(TARGET PkgConfig::AO)
    list(FILTER sources EXCLUDE REGEX "/ao_absent\\.cpp$")
    target_link_libraries(${target} PRIVATE PkgConfig::AO)
  else()
    message(STATUS "libao not found: the decoder command is built without sound output")
    list(FILTER sources EXCLUDE REGEX "/ao_output\\.cpp$")
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
endfunction()

# Without the drawn screen (the foreign test builds, whose machines would need
# cairo, pango, SDL2 and libmpeg2 and all they pull in) boxsim runs headless,
# and shows the terminal front end where BOXSIM_TTY asks for it and ncursesw is
# there (the box's sysroot has it): the terminal needs neither cairo nor pango.
# The window and snapshots say they are left out. BOXSIM_HAS_TTY tells the
# tests which.
function(screen_left_out)
  set(dir ${PROJECT_SOURCE_DIR}/sim/screen)
  add_library(screen STATIC ${dir}/absent/no_drawn.cpp ${dir}/videoplane.cpp)
  target_link_libraries(screen PUBLIC hostsim)
  if(BOXSIM_TTY AND NOT TARGET PkgConfig::NCURSESW)
    pkg_check_modules(NCURSESW IMPORTED_TARGET ncursesw)
  endif()
  if(BOXSIM_TTY AND TARGET PkgConfig::NCURSESW)
    foreach(part hoststatus keymap keytable textfit textgrid tracklength ttyfrontend ttykeys ttylayout ttylook)
      target_sources(screen PRIVATE ${dir}/${part}.cpp)
    endforeach()
    target_link_libraries(screen PUBLIC PkgConfig::NCURSESW PkgConfig::TREMOR)  # TREMOR: the status line's track length
    set(BOXSIM_HAS_TTY ON PARENT_SCOPE)
  else()
    if(BOXSIM_TTY)
      message(STATUS "ncursesw not found: boxsim is built without its terminal front end")
    endif()
    target_sources(screen PRIVATE ${dir}/absent/no_tty.cpp)
    set(BOXSIM_HAS_TTY OFF PARENT_SCOPE)
  endif()
  # Ahead of sim/ for boxsim and what follows: "screen/render.h" is then the
  # cairo-free declaration.
  include_directories(BEFORE ${dir}/absent/include)
endfunction()

# A test or a suite that cannot be built or run here still shows in CTest's
# report, as skipped with its reason.
function(test_left_out name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"$1\"; exit 77" sh "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
function(suite_left_out name reason)
  test_left_out(${name}_tests_left_out "${reason}")
endfunction()
