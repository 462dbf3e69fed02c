# The box: 32-bit big-endian PowerPC Linux (Debian's g++-powerpc-linux-gnu).
# Used by the `box` preset (the plug-in alone) and the `powerpc` preset (the
# whole suite, under qemu-user). BOX_SYSROOT is the box's root: its libraries
# for the link and, under the emulator, its loader and everything it loads
# (scripts/make-box-sysroot, cmake/boxmachine.cmake).
set(DEBIAN_TRIPLET powerpc-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BOX_SYSROOT)
if(BOX_SYSROOT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${BOX_SYSROOT})
  find_program(QEMU_PPC qemu-ppc-static)
  if(QEMU_PPC)
    # A classic 32-bit CPU model (the G3), fixed rather than whatever this qemu
    # defaults to: the C library picks its code paths from the CPU features the
    # emulator reports, and those stay the same from one qemu to the next.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PPC};-cpu;750)
    # The loader's root, apart from the words above: the path may hold blanks.
    set(EMULATOR_ROOT ${BOX_SYSROOT})
  endif()
endif()
