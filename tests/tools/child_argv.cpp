// Test child: writes each of its arguments after the program name, each
// followed by a NUL byte, so that any bytes can be compared.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
    return 0;
}
