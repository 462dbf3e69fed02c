# Builds for the box's machine (presets box and powerpc): what they share.
# BOX_SYSROOT is the box's root; by default scripts/make-box-sysroot makes it
# from the pinned sources (BOX_SYSROOT_MAKE). With a box vendor's own sysroot,
# set BOX_SYSROOT to it and BOX_SYSROOT_MAKE to OFF.
option(BOX_SYSROOT_MAKE "Build BOX_SYSROOT with scripts/make-box-sysroot" ON)
set(BOX_THIRD_PARTY "$ENV{BOX_THIRD_PARTY}" CACHE PATH
  "The pinned sources of the box's libraries, with their SHA256SUMS (default: the checkout's third-party/)")

# One imported library of the sysroot, under the name the pkg-config lookup of
# the other builds gives it (the sysroot's path may hold blanks and quotes,
# which pkg-config's output cannot carry).
function(box_import name library)
  find_library(BOX_${name}_LIBRARY ${library} PATHS ${BOX_SYSROOT}/usr/lib ${BOX_SYSROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT BOX_${name}_LIBRARY)
    message(FATAL_ERROR "lib${library} is missing from the box sysroot ${BOX_SYSROOT}")
  endif()
  add_library(PkgConfig::${name} SHARED IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES IMPORTED_LOCATION ${BOX_${name}_LIBRARY})
  target_include_directories(PkgConfig::${name} INTERFACE ${BOX_SYSROOT}/usr/include ${ARGN})
  set(${name}_LINK_LIBRARIES ${BOX_${name}_LIBRARY} PARENT_SCOPE)
endfunction()

# The libraries of the box: libsigc++ 3 and libvorbisidec (the host's process
# has them; the plug-in names them as NEEDED), and for the test builds the
# encoder the fixtures are made with.
macro(box_sysroot_libraries)
  if(NOT BOX_SYSROOT)
    message(FATAL_ERROR "a build for the box needs BOX_SYSROOT (the presets box and powerpc set it)")
  endif()
  if(BOX_SYSROOT_MAKE)
    set(make_sysroot ${PROJECT_SOURCE_DIR}/scripts/make-box-sysroot)
    set(sources_option)
    if(BOX_THIRD_PARTY)
      set(sources_option --sources ${BOX_THIRD_PARTY})
    endif()
    execute_process(COMMAND ${make_sysroot} ${sources_option} ${BOX_SYSROOT} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "scripts/make-box-sysroot failed")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${make_sysroot})
  endif()
  box_import(SIGC sigc-3.0 ${BOX_SYSROOT}/usr/include/sigc++-3.0 ${BOX_SYSROOT}/usr/lib/sigc++-3.0/include)
  box_import(TREMOR vorbisidec)
  if(NOT PLUGIN_ONLY)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
      message(FATAL_ERROR "the box's machine suite runs under qemu-ppc-static: run scripts/test-targets --install as root")
    endif()
    box_import(OGG ogg)
    box_import(VORBIS vorbis)
    box_import(VORBISENC vorbisenc)
    add_library(PkgConfig::VORBISENC_ALL INTERFACE IMPORTED GLOBAL)
    target_link_libraries(PkgConfig::VORBISENC_ALL INTERFACE PkgConfig::VORBISENC PkgConfig::VORBIS PkgConfig::OGG)
    set(GTest_DIR ${BOX_SYSROOT}/usr/lib/cmake/GTest CACHE PATH "GoogleTest of the box sysroot")
    # boxsim's terminal, static: a vendor's sysroot may lack it, and boxsim is
    # then built without it (cmake/targets.cmake).
    find_library(BOX_NCURSESW_LIBRARY libncursesw.a PATHS ${BOX_SYSROOT}/usr/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(BOX_NCURSESW_LIBRARY)
      add_library(PkgConfig::NCURSESW STATIC IMPORTED GLOBAL)
      set_target_properties(PkgConfig::NCURSESW PROPERTIES IMPORTED_LOCATION ${BOX_NCURSESW_LIBRARY})
      target_include_directories(PkgConfig::NCURSESW INTERFACE ${BOX_SYSROOT}/usr/include)
      target_compile_definitions(PkgConfig::NCURSESW INTERFACE _DEFAULT_SOURCE _XOPEN_SOURCE=600)
    endif()
  endif()
  # Everything for the box has 64-bit file offsets: with 32-bit ones readdir
  # fails with EOVERFLOW on file systems with 64-bit inode numbers (network
  # shares among them), and a folder of music would show as empty.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
  # The linker finds what the sysroot's libraries need (libogg) there too.
  add_link_options("-Wl,-rpath-link,${BOX_SYSROOT}/usr/lib")
endmacro()

# The box's object is the one the powerpc suite runs: both builds make it
# with the same flags (plugin_target_flags, and these), which a test of the
# powerpc suite holds them to (tests/contract).
function(box_object module)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    message(FATAL_ERROR "builds for the box are Release builds: the box's object and the one the suite runs are built alike")
  endif()
  # No path of this machine in the object the box gets.
  set_target_properties(${module} PROPERTIES SKIP_BUILD_RPATH ON)
endfunction()

# The fixture encoder of the box's machine test build is the build machine's
# own: the PowerPC libm runs mffscrni (a POWER9 instruction) at the start of
# sincos, exp and others, before it looks at what the CPU can do, and qemu-ppc
# raises SIGILL for it under every 32-bit CPU model it has. The plug-in, the host and
# the decoder never reach those paths (the object has no floating point at
# all); libvorbis's encoder does. Encoded files are the same bytes whichever
# machine made them.
function(native_fixture_encoder target source output)
  find_program(NATIVE_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -std=c++17 -O2 -Wall -Wextra -Werror -o \"$1\" \"$2\" $(pkg-config --cflags --libs vorbisenc vorbis ogg)"
      ${NATIVE_CXX} ${output} ${source}
    DEPENDS ${source} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
