// Test child: ignores SIGTERM, says "ready" once it does, then waits (at most
// 30 seconds, so that a failed test leaves nothing behind for long).
#include <signal.h>
#include <unistd.h>

int main() {
    signal(SIGTERM, SIG_IGN);
    if (write(1, "ready\n", 6) != 6) return 65;
    alarm(30);
    for (;;) pause();
}
