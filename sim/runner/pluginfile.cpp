#include "runner/pluginfile.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

namespace sim {
namespace {

// What an ELF object says of the machine it is for: e_ident and the header's
// type and machine, which sit at the same offsets in 32- and 64-bit objects.
struct ElfKind {
    unsigned char elfClass = 0, encoding = 0;
    std::uint16_t type = 0, machine = 0;
};

bool readElfKind(const std::string& path, ElfKind* kind) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[20] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::memcmp(head, ELFMAG, SELFMAG) != 0) return false;
    kind->elfClass = head[EI_CLASS];
    kind->encoding = head[EI_DATA];
    const bool big = kind->encoding == ELFDATA2MSB;
    const auto half = [&](int at) {
        return static_cast<std::uint16_t>(big ? head[at] << 8 | head[at + 1] : head[at + 1] << 8 | head[at]);
    };
    kind->type = half(16);
    kind->machine = half(18);
    return true;
}

std::string machineName(const ElfKind& k) {
    const std::string bits = k.elfClass == ELFCLASS64 ? "64-bit" : "32-bit";
    const std::string order = k.encoding == ELFDATA2MSB ? "big-endian" : "little-endian";
    switch (k.machine) {
        case EM_X86_64:
            return "x86-64";
        case EM_386:
            return "i386";
        case EM_PPC:
            return "32-bit PowerPC";
        case EM_PPC64:
            return "64-bit " + order + " PowerPC";
        case EM_S390:
            return bits + " s390";
        case EM_ARM:
            return "32-bit ARM";
        case EM_AARCH64:
            return "64-bit ARM";
        case EM_RISCV:
            return bits + " RISC-V";
        default:
            return "machine " + std::to_string(k.machine) + " (" + bits + ", " + order + ")";
    }
}

}  // namespace

std::string pluginPath(const std::string& argument) {
    return argument.find('/') == std::string::npos ? "./" + argument : argument;
}

std::string whyNoPlugin(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::string();  // dlopen's "No such file" says it
    if (S_ISDIR(st.st_mode)) return "a folder, no plug-in";
    ElfKind plugin, own;
    if (!readElfKind(path, &plugin)) return "no plug-in: not an ELF object";
    if (plugin.type != ET_DYN) return "no plug-in: an ELF object, but no shared object";
    if (readElfKind("/proc/self/exe", &own) &&
        (plugin.machine != own.machine || plugin.elfClass != own.elfClass || plugin.encoding != own.encoding))
        return "built for " + machineName(plugin) + ", not " + machineName(own);
    return std::string();
}

}  // namespace sim
