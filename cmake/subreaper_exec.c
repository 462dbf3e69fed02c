/* Runs a command as a child subreaper: orphans of its descendants come back to
 * it. The foreign test builds start each test program through this and then
 * the emulator, because qemu-user refuses the prctl that the tests' main makes
 * (the setting survives exec, so the emulated program keeps it). */
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: subreaper_exec COMMAND [ARG]...\n");
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("subreaper_exec: prctl");
        return 127;
    }
    execvp(argv[1], argv + 1);
    perror("subreaper_exec: exec");
    return 127;
}
