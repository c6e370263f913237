// The executable exports the web-log entry points by name: they are in its
// dynamic symbol table as defined functions, where dlsym finds them.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace {

// The names of the functions an ELF64 file defines in its dynamic symbol table.
std::set<std::string> exportedFunctions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), {});
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, image.data() + header.e_shoff + i * sizeof section, sizeof section);
        if (section.sh_type != SHT_DYNSYM)
            continue;
        Elf64_Shdr strings;
        std::memcpy(&strings, image.data() + header.e_shoff + section.sh_link * sizeof strings,
                    sizeof strings);
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + section.sh_offset + at, sizeof symbol);
            if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_shndx != SHN_UNDEF)
                names.insert(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(ExportsTest, TheExecutableExportsTheWebLogEntryPointsAsPlainNames) {
    const std::set<std::string> names = exportedFunctions(COPPERLEAF_SETUP_PATH);
    ASSERT_FALSE(names.empty());
    for (const char* name : {"CreateExportObj", "DestroyExportObj", "NSISLog"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
