/*
 * Checks the components that report facts about the machine against what the kernel, the C library
 * and Qt say on the same machine. Values that change between two reads, such as free memory or the
 * time, are held to bounds or to being non-empty, while stable ones are compared exactly.
 * Processor naming is split in two: cxCPU is tried on the processor at hand, and a table feeds
 * made-up CpuFacts to identifyCpu, so old and rare processors are covered without owning one. The
 * parts that format text are called directly with fixed input, because the real values differ from
 * machine to machine.
 */
#include "components/cpu_info.h"
#include "components/sysdir.h"
#include "components/system_info.h"
#include "platform/shell/mounts.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace cantrevo {
namespace {

TEST(Sysdir, ReportsExistingFoldersWithoutTrailingSeparator) {
    Sysdir folders;
    EXPECT_EQ(folders.WindowsDir(), "/usr/bin");
    EXPECT_TRUE(QFileInfo(folders.SystemDir()).isDir()) << folders.SystemDir().toStdString();
    EXPECT_FALSE(folders.SystemDir().endsWith('/'));
    // The C library serves as the landmark: the system folder must be the one that holds
    // libc.so.6, which differs between distributions, so no fixed path is expected.
    EXPECT_TRUE(QFileInfo(folders.SystemDir() + "/libc.so.6").exists()) << folders.SystemDir().toStdString();
    // Running the check again must leave an already valid folder as it was.
    folders.CheckWinDir();
    EXPECT_EQ(folders.WindowsDir(), "/usr/bin");
}

// The kernel counts totalram in units of mem_unit bytes, so the product is the size in bytes. The
// cast comes before the multiplication because totalram is an unsigned long, and with 32 bits the
// product could wrap. EXPECT is used since ASSERT cannot return from a function that gives a
// value.
std::int64_t sysinfoTotalRamBytes() {
    struct sysinfo info {};
    EXPECT_EQ(::sysinfo(&info), 0);
    return static_cast<std::int64_t>(info.totalram) * info.mem_unit;
}

TEST(tvAPIThing, ReportsUserMachineAndFolders) {
    const tvAPIThing facts;
    // The name belongs to the effective user id, which differs from the login name under sudo or a
    // set-user-id program.
    EXPECT_EQ(facts.UserName().toStdString(), ::getpwuid(::geteuid())->pw_name);
    EXPECT_EQ(facts.ComputerName(), QSysInfo::machineHostName());
    EXPECT_EQ(facts.WindowsDirectory(), "/usr/bin");
    EXPECT_EQ(facts.SystemDirectory(), Sysdir().SystemDir());
    EXPECT_EQ(facts.CurrentDirectory(), QDir::currentPath());
    // The path carries a trailing separator here, unlike SystemDir(), so a caller can append a
    // file name directly.
    EXPECT_EQ(facts.TempPath(), QDir::tempPath() + '/');
    const QStringList drives = facts.LogicalDrives();
    EXPECT_TRUE(drives.contains("/")) << drives.join(' ').toStdString();
    // Comparing with a sorted copy checks the order without knowing which drives this machine has.
    QStringList sorted = drives;
    sorted.sort();
    EXPECT_EQ(drives, sorted);
    EXPECT_FALSE(facts.LocalTime().isEmpty());
    EXPECT_FALSE(facts.SystemTime().isEmpty());
}

// The drives are the ones the drive combo box and the folder tree offer, read from the mount table
// without asking a (possibly dead) network file system.
TEST(tvAPIThing, LogicalDrivesAreTheMountedDrives) {
    QStringList mountPoints;
    for (const MountInfo& mount : localMounts())
        mountPoints.append(mount.mountPoint);
    // List equality includes the order, so the mount points have to come from localMounts() in the
    // same sorted order that the test above asks of LogicalDrives().
    EXPECT_EQ(tvAPIThing().LogicalDrives(), mountPoints);
}

TEST(tvAPIThing, ReportsProcessorFactsOnceMade) {
    const tvAPIThing facts;
    EXPECT_EQ(facts.PageSize(), ::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(facts.NumberOfProcessors(), ::sysconf(_SC_NPROCESSORS_ONLN));
#if defined(__i386__) || defined(__x86_64__)
    // An x86 build reports the 586 class however new the processor is, and processorTypeText turns
    // 586 into this name.
    EXPECT_EQ(facts.ProcessorType(), "Pentium");
#endif
}

TEST(tvAPIThing, NamesProcessorTypes) {
    EXPECT_EQ(tvAPIThing::processorTypeText(386), "386");
    EXPECT_EQ(tvAPIThing::processorTypeText(486), "486");
    EXPECT_EQ(tvAPIThing::processorTypeText(586), "Pentium");
    EXPECT_EQ(tvAPIThing::processorTypeText(4000), "MIPS");
    EXPECT_EQ(tvAPIThing::processorTypeText(21064), "ALPHA");
    // A number that has no name gives an empty text rather than a fallback such as "Unknown".
    EXPECT_EQ(tvAPIThing::processorTypeText(8664), "");
}

TEST(tvAPIThing, GivesTheOperatingSystemOnTwoLines) {
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    const QStringList lines = tvAPIThing().OSVersion().split('\n');
    // This has to be an ASSERT, because the lines below index both entries and would go out of
    // range on a shorter list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(" Version ")) << lines[0].toStdString();
    // With release 6.1.0-18-amd64 and sysname Linux, the second line has to start with " (Build
    // 6.1.0-18-amd64: Linux".
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(" (Build ") + names.release + ": " + names.sysname))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(')'));

    // Empty parts leave their separators in place: without a name the text starts with a space,
    // and without a detail it ends in ": )".
    EXPECT_EQ(tvAPIThing::formatOSVersion("", "4.0", "950", ""), " Version 4.0\n (Build 950: )");
    EXPECT_EQ(tvAPIThing::formatOSVersion("Debian GNU/Linux", "12", "6.1.0-18-amd64", "Linux #1 SMP"),
              "Debian GNU/Linux Version 12\n (Build 6.1.0-18-amd64: Linux #1 SMP)");
}

TEST(tvAPIThing, GivesMemoryInSixtyFourBitBytes) {
    const tvAPIThing facts;
    EXPECT_EQ(facts.dwTotalPhys(), sysinfoTotalRamBytes());
    // Free memory moves between two calls, so it is held between zero and the total instead of
    // being compared with a second reading.
    EXPECT_GT(facts.dwAvailPhys(), 0);
    EXPECT_LE(facts.dwAvailPhys(), facts.dwTotalPhys());
    EXPECT_GE(facts.dwMemoryLoad(), 0);
    EXPECT_LE(facts.dwMemoryLoad(), 100);
    // Equality is allowed because a machine without swap space may report zero for both.
    EXPECT_GE(facts.dwTotalPageFile(), facts.dwAvailPageFile());
    EXPECT_GT(facts.dwTotalVirtual(), 0);
    EXPECT_LE(facts.dwAvailVirtual(), facts.dwTotalVirtual());
    // MemoryStatus gives the same figures by index, and index 2 is the total physical memory.
    EXPECT_EQ(facts.MemoryStatus(2), facts.dwTotalPhys());
    // 0 and 8 are the nearest indexes outside the range on either side. Such an index gives 0 and
    // does not fail.
    for (const int outside : {-1, 0, 8, 100})
        EXPECT_EQ(facts.MemoryStatus(outside), 0) << outside;
}

TEST(cxCPU, IdentifiesThisProcessor) {
    const cxCPU cpu;
    EXPECT_EQ(cpu.Count(), ::sysconf(_SC_NPROCESSORS_ONLN));
    // Speed, OverDrive and About have fixed answers here, whatever the processor is.
    EXPECT_EQ(cpu.Speed(), 0);
    EXPECT_FALSE(cpu.OverDrive());
    EXPECT_TRUE(cpu.About().isEmpty());
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_FALSE(cpu.Vendor().isEmpty());
    EXPECT_FALSE(cpu.CPU().isEmpty()) << "a processor of today has a brand string";
    // For a vendor the tables know, FullName() is a short vendor name, a space and CPU(), so the
    // model text has to be its tail.
    EXPECT_TRUE(cpu.FullName().endsWith(cpu.CPU())) << cpu.FullName().toStdString();
#endif
}

// One row of the identification table: the label, then the facts put in (hasCpuid to
// processorType), then the identity expected. The rows fill it by position, so reordering the
// fields silently changes what they mean where the types match.
struct CpuCase {
    // Becomes the last part of the test name, so it must be unique and consist of letters, digits
    // and underscores.
    const char* label;
    bool hasCpuid;
    const char* vendorId;
    std::uint32_t eax;
    // Empty stands for a processor without a brand string. A brand is expected as the model name
    // where the signature has no match in the tables.
    const char* brand;
    // The class number, which names the processor when there is no CPUID (486 gives "80486") or
    // the vendor is unknown (586 gives "Unknown 586 class processor").
    int processorType;
    const char* vendor;
    const char* cpu;
    const char* fullName;
    bool mmx;
};

// GoogleTest prints a parameter through this operator. Without it a failure would show the raw
// bytes of the row.
std::ostream& operator<<(std::ostream& out, const CpuCase& row) {
    return out << row.label;
}

class CpuIdentification : public ::testing::TestWithParam<CpuCase> {};

// The signature decides by its fields. 0x1652 is type 1, family 6, model 5: Intel has no name for
// that model, but type 1 adds " OverDrive", giving "Intel  OverDrive" with two spaces. AMD's
// 0x1500 also has type 1 and gets no such suffix. 0x30631 has family 6 and model 3 like the
// Pentium 2 at 0x633, but its extended model 3 keeps it from matching, so the brand is used.
TEST_P(CpuIdentification, NamesVendorAndModel) {
    const CpuCase& row = GetParam();
    CpuFacts facts;
    facts.hasCpuid = row.hasCpuid;
    // The whole text counts, including case: "AMDisbetter!" is accepted as AMD, while
    // "AMDISBETTER" and "genuineintel" are unknown vendors.
    facts.vendorId = row.vendorId;
    facts.signature.eax = row.eax;
    facts.brandString = QString::fromLatin1(row.brand);
    facts.processorType = row.processorType;
    const CpuIdentity identity = identifyCpu(facts);
    EXPECT_EQ(identity.vendor, row.vendor);
    EXPECT_EQ(identity.cpu, row.cpu);
    // The short vendor name is put in front even when the brand already holds it, hence "Intel
    // Intel(R) Xeon(R) CPU". An unknown vendor keeps the class text here although its brand
    // appears as cpu.
    EXPECT_EQ(identity.fullName, row.fullName);
    // True is expected for listed models known to have it, such as 0x543. Rows named by their
    // brand expect false, so this is no general feature test.
    EXPECT_EQ(identity.mmx, row.mmx);
}

// eax of CPUID leaf 1: type bits 13-12, family 11-8, model 7-4; extended model 19-16 and family 27-20.
INSTANTIATE_TEST_SUITE_P(
    Tables, CpuIdentification,
    ::testing::Values(
        CpuCase{"IntelPentiumMmx", true, "GenuineIntel", 0x543, "", 586, "Intel Corporation", "Pentium MMX",
                "Intel Pentium MMX", true},
        CpuCase{"IntelPentium2", true, "GenuineIntel", 0x633, "", 586, "Intel Corporation", "Pentium 2",
                "Intel Pentium 2", true},
        CpuCase{"Intel486Dx4", true, "GenuineIntel", 0x480, "", 486, "Intel Corporation", "80486DX4",
                "Intel 80486DX4", false},
        CpuCase{"IntelUnlisted", true, "GenuineIntel", 0x652, "", 586, "Intel Corporation", "", "Intel ",
                false},
        CpuCase{"IntelUnlistedOverDrive", true, "GenuineIntel", 0x1652, "", 586, "Intel Corporation",
                " OverDrive", "Intel  OverDrive", false},
        CpuCase{"IntelPentiumOverDrive", true, "GenuineIntel", 0x1511, "", 586, "Intel Corporation",
                "Pentium (P5) OverDrive", "Intel Pentium (P5) OverDrive", false},
        CpuCase{"AmdK6", true, "AuthenticAMD", 0x562, "", 586, "Advanced Micro Devices", "K6 MMX",
                "AMD K6 MMX", true},
        CpuCase{"Amd5x86", true, "AuthenticAMD", 0x4E4, "", 486, "Advanced Micro Devices", "5x86", "AMD 5x86",
                false},
        CpuCase{"AmdTypeBitsAreNoOverDrive", true, "AuthenticAMD", 0x1500, "", 586, "Advanced Micro Devices",
                "K5 (Model 0)", "AMD K5 (Model 0)", false},
        CpuCase{"AmdEngineeringSample", true, "AMDisbetter!", 0x510, "", 586, "Advanced Micro Devices",
                "K5 (Model 1)", "AMD K5 (Model 1)", false},
        CpuCase{"CyrixMx", true, "CyrixInstead", 0x600, "", 586, "Cyrix Corporation", "6x86MX",
                "Cyrix 6x86MX", true},
        CpuCase{"NexGen", true, "NexGenDriven", 0x500, "", 586, "NexGen Inc", "Nx586", "NexGen Nx586", false},
        CpuCase{"Centaur", true, "CentaurHauls", 0x540, "", 586, "IDT/Centaur", "IDT C6 WinChip",
                "IDT/Centaur IDT C6 WinChip", false},
        CpuCase{"Umc", true, "UMC UMC UMC ", 0x420, "", 486, "United Microelectronics Corporation",
                "U5S (486SX)", "UMC U5S (486SX)", false},
        CpuCase{"UnknownVendor", true, "GenuineTMx86", 0x543, "", 586, "Unknown Vendor", "586",
                "Unknown 586 class processor", false},
        CpuCase{"UnknownVendorWithBrand", true, "HygonGenuine", 0x900F01, "Hygon C86 3185", 586,
                "Unknown Vendor", "Hygon C86 3185", "Unknown 586 class processor", false},
        CpuCase{"ShortAmdTextIsNoVendorId", true, "AMDISBETTER", 0x510, "", 586, "Unknown Vendor", "586",
                "Unknown 586 class processor", false},
        CpuCase{"VendorIdIsCaseSensitive", true, "genuineintel", 0x543, "", 586, "Unknown Vendor", "586",
                "Unknown 586 class processor", false},
        CpuCase{"ModernIntelByBrand", true, "GenuineIntel", 0x906EA,
                "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", 586, "Intel Corporation",
                "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "Intel Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz",
                false},
        CpuCase{"ModernIntelIsNoPentium2", true, "GenuineIntel", 0x30631, "Intel(R) Xeon(R) CPU", 586,
                "Intel Corporation", "Intel(R) Xeon(R) CPU", "Intel Intel(R) Xeon(R) CPU", false},
        CpuCase{"ModernAmdByBrand", true, "AuthenticAMD", 0xA00F11, "AMD EPYC 7B13 64-Core Processor", 586,
                "Advanced Micro Devices", "AMD EPYC 7B13 64-Core Processor",
                "AMD AMD EPYC 7B13 64-Core Processor", false},
        CpuCase{"NoCpuid486", false, "", 0, "", 486, "", "80486", "", false},
        CpuCase{"NoCpuid786", false, "", 0, "", 786, "", "Pentium II", "", false},
        CpuCase{"NoCpuidUnknownType", false, "", 0, "", 0, "", "Unknown", "Unknown 0 class processor",
                false}),
    [](const ::testing::TestParamInfo<CpuCase>& info) { return info.param.label; });

} // namespace
} // namespace cantrevo
