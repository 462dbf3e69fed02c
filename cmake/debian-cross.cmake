# Shared part of the cross toolchains for Debian's cross compilers. The file
# that includes this sets DEBIAN_TRIPLET (the compiler's prefix), and
# CMAKE_SYSTEM_PROCESSOR; the multiarch name comes from the compiler itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DEBIAN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DEBIAN_TRIPLET}-g++)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch
  OUTPUT_VARIABLE DEBIAN_MULTIARCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT DEBIAN_MULTIARCH)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} is missing: run scripts/test-targets --install as root")
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${DEBIAN_MULTIARCH})

# Libraries and packages come from the foreign architecture's multiarch folders
# (dpkg --add-architecture), never from the build machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${DEBIAN_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /usr/${DEBIAN_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
