/*
 * Checks the facts read about the running system: its release, memory, processor count and CPUID.
 * The parser of the release text is fed fixed strings, so those results are the same on every
 * machine. The other tests compare live readings with sysinfo and sysconf or with limits that hold
 * on the supported hosts. The CPUID tests are chosen at compile time by processor family.
 */
#include "platform/system/system_facts.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace cantrevo {
namespace {

// PRETTY_NAME and the comment line both contain "NAME=", so a key has to match as a whole from the
// start of its line.
TEST(OsRelease, ReadsNameAndVersionWithTheirQuotes) {
    OsVersionInfo info;
    parseOsRelease("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                   "NAME=\"Debian GNU/Linux\"\n"
                   "VERSION_ID=\"12\"\n"
                   "# NAME=commented out\n"
                   "ID=debian\n",
                   info);
    EXPECT_EQ(info.distributionName, "Debian GNU/Linux");
    EXPECT_EQ(info.distributionVersion, "12");

    // The same record is parsed into again on purpose: old values must be replaced.
    parseOsRelease("NAME='Single Quoted'\nVERSION_ID=22.04\n", info);
    EXPECT_EQ(info.distributionName, "Single Quoted");
    EXPECT_EQ(info.distributionVersion, "22.04");

    parseOsRelease("NAME=\"Say \\\"hi\\\"\"\n", info);
    EXPECT_EQ(info.distributionName, "Say \"hi\"");
    // The record still held 22.04 from the parse before, so a text without VERSION_ID has to clear
    // the version.
    EXPECT_TRUE(info.distributionVersion.isEmpty());
}

TEST(OsRelease, DefaultsToLinux) {
    OsVersionInfo info;
    parseOsRelease("", info);
    EXPECT_EQ(info.distributionName, "Linux");
    EXPECT_TRUE(info.distributionVersion.isEmpty());
}

TEST(OsRelease, ComesWithTheKernel) {
    const std::optional<OsVersionInfo> info = readOsVersionInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kernelName, "Linux");
    EXPECT_FALSE(info->kernelRelease.isEmpty());
    EXPECT_FALSE(info->distributionName.isEmpty());
}

TEST(MemoryFigures, AgreeWithSysinfo) {
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    const std::optional<MemoryFigures> figures = readMemoryFigures();
    ASSERT_TRUE(figures);
    // sysinfo counts in units of mem_unit bytes. Widening before the multiplication keeps large
    // memories from overflowing.
    EXPECT_EQ(figures->totalPhysBytes, static_cast<std::int64_t>(info.totalram) * info.mem_unit);
    EXPECT_EQ(figures->totalSwapBytes, static_cast<std::int64_t>(info.totalswap) * info.mem_unit);
    EXPECT_GT(figures->availPhysBytes, 0);
    EXPECT_LE(figures->availPhysBytes, figures->totalPhysBytes);
    // The available figure counts reclaimable caches too, so it is at least what is plainly free.
    EXPECT_GE(figures->availPhysBytes, static_cast<std::int64_t>(info.freeram) * info.mem_unit / 2);
    // Multiplied before the integer division, which rounds down: 1000 in total with 250 available
    // gives 75.
    const std::int64_t usedPercent =
        (figures->totalPhysBytes - figures->availPhysBytes) * 100 / figures->totalPhysBytes;
    EXPECT_EQ(figures->loadPercent, usedPercent);
    EXPECT_GT(figures->totalVirtualBytes, figures->availVirtualBytes);
}

TEST(Processor, CountsAndPageSize) {
    EXPECT_EQ(onlineProcessorCount(), ::sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(memoryPageSize(), ::sysconf(_SC_PAGESIZE));
}

#if defined(__i386__) || defined(__x86_64__)
TEST(Processor, HasCpuidOnX86) {
    const std::optional<CpuidRegisters> leaf0 = readCpuid(0);
    ASSERT_TRUE(leaf0);
    // Leaf 0 returns the highest basic leaf in eax. At least 1 makes the read of leaf 1 below
    // valid, and eax + 1 is the first to be refused.
    EXPECT_GE(leaf0->eax, 1u);
    EXPECT_NE(leaf0->ebx, 0u);
    EXPECT_TRUE(readCpuid(1));
    EXPECT_FALSE(readCpuid(leaf0->eax + 1)) << "a leaf above the highest is refused";
    EXPECT_EQ(processorTypeNumber(), 586);
}
#else
TEST(Processor, HasNoCpuidElsewhere) {
    EXPECT_FALSE(readCpuid(0));
    EXPECT_EQ(processorTypeNumber(), 0);
}
#endif

} // namespace
} // namespace cantrevo
