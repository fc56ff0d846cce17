// The shared library as its callers see it: exactly the Zof functions are exported, and
// they work when the library is loaded at run time by name.

#include "FakeZofServer.h"

#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace att::zof::test {
namespace {

// The exact set of names expected in the dynamic symbol table. One test compares the file's
// exports to it for equality, and the other resolves each name with dlsym.
const std::set<std::string> kExports = {
    "ZofAddDenialSetting", "ZofAddFpUser", "ZofAddPOU", "ZofAddUserFromFile", "ZofChangeUserType",
    "ZofDeleteRAL", "ZofDeleteRALByDayPeriods", "ZofDeleteUser", "ZofEditDenialSetting", "ZofGetKelRALToZof",
    "ZofGetKelRALToZofByDayPeriods", "ZofGetKelUserToZof", "ZofGetZofFpUserTemplate",
    "ZofGetZofUserTemplateToFile", "ZofGetRALData", "ZofGetRALSize", "ZofGetSizeOfUserList", "ZofGetUserList",
    "ZofIdentifyUser", "ZofInitKel", "ZofInitialize", "ZofInitializeWithPassword", "ZofSecurityLevel",
    "ZofSendUserFromZofToKel", "ZofSetQM61Settings", "ZofSetKel", "ZofSetKelWithPorts", "ZofSetGroup",
    "ZofSyncTimeKel", "ZofTerminate", "ZofTurnOffQM61Alarm", "ZofUnlockKel",
};

// The names of the functions and data that the library file defines for others.
std::set<std::string> exportedSymbols(const std::string& path)
{
    // A missing or unreadable file gives an empty image and so an empty set, which fails the
    // comparison.
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, image.data(), sizeof eh);
    // Only a 64-bit ELF whose section header table lies inside the image is read; anything else
    // yields no names.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64
        || eh.e_shoff + std::size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > image.size())
        return names;
    auto section = [&](std::size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, image.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        return sh;
    };
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        // Only dynamic symbol tables are walked, each with its string table found through sh_link.
        // A link out of range is skipped.
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= eh.e_shnum)
            continue;
        const Elf64_Shdr strtab = section(sh.sh_link);
        for (std::size_t at = sh.sh_offset; at + sizeof(Elf64_Sym) <= sh.sh_offset + sh.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + at, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // Undefined symbols are imports, and local or hidden ones cannot be reached by
            // callers. Only defined global or weak symbols with default visibility count.
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)
                || ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT || sym.st_name >= strtab.sh_size)
                continue;
            // st_name is an offset into the string table, and the name runs up to its terminating
            // NUL.
            names.insert(image.c_str() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(ZofLibraryFile, ExportsExactlyTheZofFunctions)
{
    EXPECT_EQ(exportedSymbols(ZOF_LIBRARY_PATH), kExports);
}

TEST(ZofLibraryFile, WorksWhenLoadedByName)
{
    // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails here
    // rather than at the first call.
    void* lib = ::dlopen(ZOF_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    for (const std::string& name : kExports)
        EXPECT_NE(::dlsym(lib, name.c_str()), nullptr) << name;

    using Init = int (*)(const char*, int);
    using ByTerminal = int (*)(int);
    using NoArgs = int (*)();
    using Data = int (*)(unsigned char*, int);
    const auto init = reinterpret_cast<Init>(::dlsym(lib, "ZofInitialize"));
    const auto unlock = reinterpret_cast<ByTerminal>(::dlsym(lib, "ZofUnlockKel"));
    const auto terminate = reinterpret_cast<NoArgs>(::dlsym(lib, "ZofTerminate"));
    const auto data = reinterpret_cast<Data>(::dlsym(lib, "ZofGetRALData"));

    FakeZofServer server;
    unsigned char buf[17];
    // Called before ZofInitialize with a size of 0, the library is expected to refuse with 2010.
    EXPECT_EQ(data(buf, 0), 2010);
    // Points the library at the fake server's loopback port.
    ASSERT_EQ(init("127.0.0.1", server.port()), 0);
    EXPECT_EQ(unlock(3), 0);
    ASSERT_TRUE(server.waitForFrames(1));
    // The request for terminal 3 is command 0x90 with value 3 and no payload. Its sum is 0x40 +
    // 0x90 + 3 = 0xD3.
    EXPECT_EQ(server.frames()[0].bytes(), (Bytes{0x40, 0x90, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0xD3, 0x0D}));
    EXPECT_EQ(terminate(), 0);
    ::dlclose(lib);
}

}  // namespace
}  // namespace att::zof::test
