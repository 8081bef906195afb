#pragma once
// Facts about the running machine and operating system, read afresh on every call from the
// kernel (sysinfo, uname, /proc/meminfo), /etc/os-release and the processor's CPUID instruction.
// Any thread.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace cantrevo {

// Memory figures in bytes (64-bit: large machines must not wrap).
struct MemoryFigures {
    int loadPercent = 0;
    std::int64_t totalPhysBytes = 0;
    std::int64_t availPhysBytes = 0;
    std::int64_t totalSwapBytes = 0;
    std::int64_t availSwapBytes = 0;
    std::int64_t totalVirtualBytes = 0; // the address space this process may use
    std::int64_t availVirtualBytes = 0; // of that, what it has not mapped yet
};

std::optional<MemoryFigures> readMemoryFigures();

// The distribution (os-release NAME and VERSION_ID) and the kernel (uname).
struct OsVersionInfo {
    QString distributionName;
    QString distributionVersion;
    QString kernelName;
    QString kernelRelease;
    QString kernelVersion;
};

std::optional<OsVersionInfo> readOsVersionInfo();

// NAME and VERSION_ID of an os-release file's text; NAME is "Linux" when the text has none.
void parseOsRelease(const QByteArray& text, OsVersionInfo& info);

int memoryPageSize();
int onlineProcessorCount();

// The processor generation as a number: 386, 486 or 586 (586 for every later x86); 0 for other
// architectures.
int processorTypeNumber();

struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// The registers of one CPUID leaf; empty when the processor has no CPUID instruction or does not
// have that leaf (and always on processors other than x86).
std::optional<CpuidRegisters> readCpuid(std::uint32_t leaf);

// The system's folder of programs (where a mixer is installed) and of shared libraries.
QString systemProgramsFolder();
QString systemLibraryFolder();

} // namespace cantrevo
