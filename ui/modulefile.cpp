// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/modulefile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/nativepath.h"
#include "output/systemerror.h"

namespace ui {

namespace {

// This program's own word size, byte order and machine, as its ELF header has them.
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif
// None where the machine is not known here; the loader then judges it alone.
#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned kMachine = EM_S390;
#elif defined(__mips__)
constexpr unsigned kMachine = EM_MIPS;
#else
constexpr unsigned kMachine = EM_NONE;
#endif

// A machine without a case here is still reported, by its ELF number, so the message can always
// name the file's architecture.
QString MachineName(unsigned machine)
{
    switch (machine) {
    case EM_X86_64:
        return QStringLiteral("x86-64");
    case EM_386:
        return QStringLiteral("x86 de 32 bits");
    case EM_AARCH64:
        return QStringLiteral("ARM de 64 bits");
    case EM_ARM:
        return QStringLiteral("ARM de 32 bits");
    case EM_RISCV:
        return QStringLiteral("RISC-V");
    case EM_PPC64:
        return QStringLiteral("POWER de 64 bits");
    case EM_S390:
        return QStringLiteral("IBM Z");
    case EM_MIPS:
        return QStringLiteral("MIPS");
    default:
        return QStringLiteral("la máquina ELF n.º %1").arg(machine);
    }
}

// Closes the file on every return path of the check. Zero is a valid descriptor, so only negative
// numbers, from a failed open, are skipped.
struct Descriptor {
    int number;
    ~Descriptor()
    {
        if (number >= 0)
            ::close(number);
    }
};

// Reads `size` bytes at `offset`; false when the file has fewer there.
bool ReadAt(int descriptor, std::uint64_t offset, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        // pread may deliver fewer bytes than asked for, so the loop advances pointer and offset
        // until the whole size is in. A call interrupted by a signal is repeated; zero means the
        // end of the file.
        const ssize_t n = ::pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `count` entries of `entrySize` bytes from `offset` lie within `fileSize`, without overflow.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize)
{
    // Must come first: with an offset past the end, the unsigned subtraction below would wrap to a
    // huge number.
    if (offset > fileSize)
        return false;
    // Dividing the remaining space avoids a product that could overflow. With offset 64, entries
    // of 56 bytes and a file of 1000, 936 / 56 gives 16, so 16 entries fit and 17 do not.
    return entrySize == 0 || count <= (fileSize - offset) / entrySize;
}

} // namespace

// Returns the first problem found, as text for the user, or nullopt if no check fails. The order
// matters: each step relies on what the earlier ones established about the header.
std::optional<QString> ModuleFileProblem(const QString& path)
{
    const QString shown = QStringLiteral("«%1»").arg(output::DisplayPath(path));
    const auto its = [&shown](const QString& what) { return QStringLiteral("su módulo, %1, %2").arg(shown, what); };

    // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the file type check
    // below then turns such a path away.
    const Descriptor file{::open(output::NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.number < 0) {
        if (errno == ENOENT)
            return QStringLiteral("falta su módulo, %1").arg(output::DisplayPath(path));
        return QStringLiteral("no se puede leer su módulo, %1: %2").arg(shown, output::SystemErrorText(errno));
    }
    struct stat info {};
    if (::fstat(file.number, &info) != 0)
        return QStringLiteral("no se puede leer su módulo, %1: %2").arg(shown, output::SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return its(QStringLiteral("no es un archivo"));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const auto cut = [&](std::uint64_t needed) {
        return its(QStringLiteral("está cortado: tiene %1 bytes, y sus partes llegan hasta el byte %2")
                       .arg(size)
                       .arg(needed));
    };

    ElfW(Ehdr) header{};
    // The magic bytes are read on their own, so a file too short for a whole header is still told
    // apart from one that isn't ELF at all.
    if (!ReadAt(file.number, 0, header.e_ident, SELFMAG) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return its(QStringLiteral("no es una biblioteca: no empieza con la cabecera ELF"));
    if (!ReadAt(file.number, 0, &header, sizeof header))
        return cut(sizeof header);
    // The identification bytes are laid out alike in every ELF file. The other fields are read
    // with this program's own layout, so they mean something only once class and byte order match.
    if (header.e_ident[EI_CLASS] != kClass)
        return its(QStringLiteral("es para procesadores de %1 bits, y este programa de %2")
                       .arg(header.e_ident[EI_CLASS] == ELFCLASS32 ? 32 : 64)
                       .arg(kClass == ELFCLASS32 ? 32 : 64));
    if (header.e_ident[EI_DATA] != kByteOrder)
        return its(QStringLiteral("es para procesadores que ordenan los bytes al revés que este"));
    if (kMachine != EM_NONE && header.e_machine != kMachine)
        return its(QStringLiteral("es para otra arquitectura, %1, y este programa para %2")
                       .arg(MachineName(header.e_machine), MachineName(kMachine)));
    if (header.e_type != ET_DYN)
        return its(QStringLiteral("no es una biblioteca compartida"));
    // The table is read below straight into an array of Phdr, so the entry size must be exact.
    // Section headers may be absent, and their entry size counts only if there are some.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0
        || (header.e_shnum != 0 && header.e_shentsize != sizeof(ElfW(Shdr))))
        return its(QStringLiteral("está dañado: su cabecera ELF no describe una biblioteca"));
    if (!Within(header.e_phoff, header.e_phnum, header.e_phentsize, size))
        return cut(header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize);
    // Linkers usually put the section headers at the end of the file, so this also notices a file
    // that lost only its tail.
    if (header.e_shnum != 0 && !Within(header.e_shoff, header.e_shnum, header.e_shentsize, size))
        return cut(header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize);

    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(file.number, header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr))))
        return cut(header.e_phoff + segments.size() * sizeof(ElfW(Phdr)));
    for (const ElfW(Phdr) & segment : segments) {
        // A loaded segment may be larger in memory, where the rest is filled with zeros, but never
        // smaller.
        if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz)
            return its(QStringLiteral("está dañado: un segmento ocupa más en el archivo que en memoria"));
        // Segments with no bytes in the file are passed over. In a file of 10000 bytes, a segment
        // of 8192 at offset 4096 is reported as reaching byte 12288.
        if (segment.p_filesz > 0 && !Within(segment.p_offset, 1, segment.p_filesz, size))
            return cut(segment.p_offset + segment.p_filesz);
    }
    return std::nullopt;
}

} // namespace ui
