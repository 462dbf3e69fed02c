// Test child: starts a grandchild, reports "pid=P pgid=G grandchild=C", then
// both wait (at most 30 seconds) to be ended.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main() {
    const pid_t grandchild = fork();
    if (grandchild < 0) return 65;
    alarm(30);
    if (grandchild == 0)
        for (;;) pause();
    std::printf("pid=%d pgid=%d grandchild=%d\n", getpid(), getpgrp(), grandchild);
    std::fflush(stdout);
    for (;;) pause();
}
