# 32-bit i386 (long and pointers 32 bits, as on the box); runs natively.
set(DEBIAN_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
