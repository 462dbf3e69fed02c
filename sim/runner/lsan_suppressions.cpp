// Under LeakSanitizer: fontconfig keeps its font cache, allocated once for
// pango's font map, until the process ends and never frees it; SDL keeps the
// D-Bus library's global state once the window front end has started (SDL 2.26
// does not shut it down at SDL_Quit), found when boxsim ends by the plug-in's
// return. Neither is a leak of ours; everything else still counts.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
