#pragma once

// A reader of 32-bit little-endian ELF files held in memory: the file
// header, program headers, section headers and symbols, a line-by-line dump
// of the headers and a walk over the data objects (symbols of type object).
//
// The fixed 32-bit layouts are read at the offsets the header gives, little-
// endian whatever the header itself says; a 64-bit file is read as if it
// were a 32-bit one. Every header, table and symbol must lie inside the
// given bytes: one that does not, headers or a symbol table with entry
// size 0, or
// symbol tables claiming more symbols than the file has room for (16 bytes
// each) make parsing fail with a text naming them. A name offset beyond its
// string table gives an empty section name in the dump and leaves the
// object out of the walk.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace NS_UTLib {

struct Elf32_Ehdr
{
    unsigned char e_ident[16];
    unsigned short e_type;
    unsigned short e_machine;
    unsigned int e_version;
    unsigned int e_entry;
    unsigned int e_phoff;
    unsigned int e_shoff;
    unsigned int e_flags;
    unsigned short e_ehsize;
    unsigned short e_phentsize;
    unsigned short e_phnum;
    unsigned short e_shentsize;
    unsigned short e_shnum;
    unsigned short e_shstrndx;
};

struct Elf32_Phdr
{
    unsigned int p_type;
    unsigned int p_offset;
    unsigned int p_vaddr;
    unsigned int p_paddr;
    unsigned int p_filesz;
    unsigned int p_memsz;
    unsigned int p_flags;
    unsigned int p_align;
};

struct Elf32_Shdr
{
    unsigned int sh_name;
    unsigned int sh_type;
    unsigned int sh_flags;
    unsigned int sh_addr;
    unsigned int sh_offset;
    unsigned int sh_size;
    unsigned int sh_link;
    unsigned int sh_info;
    unsigned int sh_addralign;
    unsigned int sh_entsize;
};

struct Elf32_Sym
{
    unsigned int st_name;
    unsigned int st_value;
    unsigned int st_size;
    unsigned char st_info;
    unsigned char st_other;
    unsigned short st_shndx;
};

class QUILLON_EXPORT TELFParsing
{
    Q_DECLARE_TR_FUNCTIONS(NS_UTLib::TELFParsing)

public:
    TELFParsing();
    ~TELFParsing();

    // Forgets the previous tables and reads `bytes`; empty on success,
    // otherwise the error text ("size error 0" below 52 bytes) and no
    // tables. The file header keeps its previous values until they are
    // overwritten.
    QString parsing(QByteArray const& bytes);
    // The reading step; throws its error text as a QString.
    void doParsing(unsigned char const* data, int size);

    // One call per dump line: the line, true for a heading, `context`.
    // Afterwards each data object goes to the debug log as
    // "<name>,<size>,0x<ADDRESS>".
    void display(void (*callback)(QString const&, bool, void*), void* context) const;
    // One call per data object: its name, address, size and `context`.
    void pickupVariant(void (*callback)(QString const&, unsigned int, int, void*), void* context) const;

    Elf32_Ehdr const& header() const { return *m_header; }
    QList<Elf32_Phdr*> const& programHeaders() const { return m_programHeaders; }
    QList<Elf32_Shdr*> const& sectionHeaders() const { return m_sectionHeaders; }
    QList<Elf32_Sym*> const& symbols() const { return m_symbols; }

private:
    TELFParsing(TELFParsing const&) = delete;
    TELFParsing& operator=(TELFParsing const&) = delete;

    void clear();

    Elf32_Ehdr* m_header;
    QList<Elf32_Phdr*> m_programHeaders;
    QList<Elf32_Shdr*> m_sectionHeaders;
    QList<Elf32_Sym*> m_symbols;
    QByteArray m_sectionNames;
    QByteArray m_symbolNames;
};

} // namespace NS_UTLib
