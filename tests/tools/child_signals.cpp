// Test child: reports its blocked and ignored signals, the SigBlk and SigIgn
// lines of /proc/self/status.
#include <cstdio>
#include <cstring>

int main() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 65;
    char line[512];
    while (std::fgets(line, sizeof line, status))
        if (!std::strncmp(line, "SigBlk:", 7) || !std::strncmp(line, "SigIgn:", 7)) std::fputs(line, stdout);
    std::fclose(status);
    return 0;
}
