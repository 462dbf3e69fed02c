# The box: 32-bit big-endian PowerPC Linux (Debian's g++-powerpc-linux-gnu).
# Used by the `box` preset, which builds the plug-in alone.
set(DEBIAN_TRIPLET powerpc-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
