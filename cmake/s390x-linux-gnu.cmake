# 64-bit big-endian s390x, to run the whole suite on a big-endian machine.
# Its programs run under qemu-user: CTest starts each test through the
# emulator, and the stand-in and the tests start their s390x children through
# it as well (no binfmt_misc handler is registered).
set(DEBIAN_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
find_program(QEMU_S390X qemu-s390x-static REQUIRED)
# -L /: the s390x loader and libraries are the multiarch ones under /.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_S390X};-L;/)
