// Under LeakSanitizer: fontconfig keeps its font cache, allocated once for
// pango's font map, until the process ends and never frees it. That is not a
// leak of ours; everything else still counts.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
