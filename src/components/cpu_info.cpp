/*
 * Works out which processor the program runs on and how to name it. readCpuFacts collects the raw
 * CPUID registers, and identifyCpu turns such facts into names using only the static tables here,
 * so it gives the same result for the same facts on any machine. The vendor id picks a
 * VendorEntry, then family and model pick a row of its table. Without CPUID the generation number
 * alone decides. cxCPU runs both steps once in its constructor and keeps the strings.
 */
#include "components/cpu_info.h"

#include <cstdint>
#include <initializer_list>

namespace cantrevo {

namespace {

// One row of a vendor's table, matched on family and model together. The mmx flag is a property of
// the row and is not read from the processor.
struct ModelName {
    std::uint32_t family;
    std::uint32_t model;
    const char* cpu;
    bool mmx;
};

constexpr ModelName intelModels[] = {
    {4, 4, "80486SL", false},      {4, 7, "80486DX2", false},       {4, 8, "80486DX4", false},
    {5, 1, "Pentium (P5)", false}, {5, 2, "Pentium (P54C)", false}, {5, 3, "Pentium 486", false},
    {5, 4, "Pentium MMX", true},   {6, 1, "Pentium Pro", false},    {6, 3, "Pentium 2", true},
};

constexpr ModelName amdModels[] = {
    {4, 3, "486DX2", false},       {4, 7, "486DX4", false},       {4, 8, "5x86", false},
    {4, 14, "5x86", false},        {4, 15, "5x86", false},        {5, 0, "K5 (Model 0)", false},
    {5, 1, "K5 (Model 1)", false}, {5, 2, "K5 (Model 2)", false}, {5, 3, "K5 (Model 3)", false},
    {5, 6, "K6 MMX", true},
};

constexpr ModelName cyrixModels[] = {
    {4, 4, "Media GX", false}, {4, 9, "Cx5x86", false}, {5, 2, "Cx6x86", false},
    {5, 4, "GX6", false},      {6, 0, "6x86MX", true},
};

constexpr ModelName nexGenModels[] = {{5, 0, "Nx586", false}};
constexpr ModelName centaurModels[] = {{5, 4, "IDT C6 WinChip", false}};
constexpr ModelName umcModels[] = {{4, 1, "U5D (486DX)", false}, {4, 2, "U5S (486SX)", false}};

// Ties a CPUID vendor id to its names and model table. Entries may share a table, as both AMD ids
// do.
struct VendorEntry {
    const char* vendorId;
    const char* shortVendor;
    const char* vendor;
    const ModelName* models;
    std::size_t modelCount;
};

// Deduces N from the array, so modelCount follows when rows are added to a table.
template <std::size_t N>
constexpr VendorEntry vendor(const char* id, const char* shortName, const char* longName,
                             const ModelName (&models)[N]) {
    return {id, shortName, longName, models, N};
}

// "AMDisbetter!" is the id of early AMD K5 samples.
const VendorEntry vendors[] = {
    vendor("GenuineIntel", "Intel", "Intel Corporation", intelModels),
    vendor("AuthenticAMD", "AMD", "Advanced Micro Devices", amdModels),
    vendor("AMDisbetter!", "AMD", "Advanced Micro Devices", amdModels),
    vendor("CyrixInstead", "Cyrix", "Cyrix Corporation", cyrixModels),
    vendor("NexGenDriven", "NexGen", "NexGen Inc", nexGenModels),
    vendor("CentaurHauls", "IDT/Centaur", "IDT/Centaur", centaurModels),
    vendor("UMC UMC UMC ", "UMC", "United Microelectronics Corporation", umcModels),
};

// The match is exact over all 12 characters, so ids must keep their padding: the UMC id ends in a
// space. The result points into the static table, or is null for an unknown vendor.
const VendorEntry* findVendor(const QByteArray& vendorId) {
    for (const VendorEntry& entry : vendors) {
        if (vendorId == entry.vendorId)
            return &entry;
    }
    return nullptr;
}

// The model of a processor without CPUID, by the generation the system reports.
void identifyWithoutCpuid(int processorType, CpuIdentity& identity) {
    // The vendor fields stay empty here, since without CPUID there is no id to look up.
    switch (processorType) {
    case 386:
        identity.cpu = QStringLiteral("80386");
        break;
    case 486:
        identity.cpu = QStringLiteral("80486");
        break;
    case 586:
        identity.cpu = QStringLiteral("Pentium");
        break;
    case 686:
        identity.cpu = QStringLiteral("Pentium Pro");
        break;
    case 786:
        identity.cpu = QStringLiteral("Pentium II");
        break;
    default:
        identity.cpu = QStringLiteral("Unknown");
        identity.fullName = QStringLiteral("Unknown %1 class processor").arg(processorType);
        break;
    }
}

// Lowest byte first, the order in which CPUID packs text into registers: 0x756E6547 appends 47,
// 65, 6E, 75 hex, which reads "Genu".
void appendLittleEndian(QByteArray& text, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<char>((word >> shift) & 0xFF);
}

} // namespace

CpuIdentity identifyCpu(const CpuFacts& facts) {
    CpuIdentity identity;
    if (!facts.hasCpuid) {
        identifyWithoutCpuid(facts.processorType, identity);
        return identity;
    }
    // A signature of 0x1543 splits into type 1, family 5 and model 4. With the Intel id that finds
    // "Pentium MMX", and type 1 makes it "Pentium MMX OverDrive".
    const std::uint32_t eax = facts.signature.eax;
    const std::uint32_t typeBits = (eax >> 12) & 3;
    const std::uint32_t family = (eax >> 8) & 15;
    const std::uint32_t model = (eax >> 4) & 15;
    // The tables name processors from before the extended family and model fields; a later one
    // whose low bits happen to match is not one of them.
    const bool classicSignature = ((eax >> 16) & 0xFFF) == 0;

    const VendorEntry* entry = findVendor(facts.vendorId);
    if (!entry) {
        identity.shortVendor = QStringLiteral("Unknown");
        identity.vendor = QStringLiteral("Unknown Vendor");
        // With no vendor table to consult, the brand string is the best name left, then the bare
        // generation number.
        identity.cpu = facts.brandString.isEmpty() ? QString::number(facts.processorType) : facts.brandString;
        identity.fullName = QStringLiteral("Unknown %1 class processor").arg(facts.processorType);
        return identity;
    }
    identity.shortVendor = QString::fromLatin1(entry->shortVendor);
    identity.vendor = QString::fromLatin1(entry->vendor);
    bool listed = false;
    for (std::size_t i = 0; classicSignature && i < entry->modelCount; ++i) {
        const ModelName& name = entry->models[i];
        if (name.family == family && name.model == model) {
            identity.cpu = QString::fromLatin1(name.cpu);
            identity.mmx = name.mmx;
            listed = true;
            break;
        }
    }
    if (!listed)
        identity.cpu = facts.brandString;
    // Compares table addresses, not contents, to tell that the vendor is Intel. The suffix has to
    // be added before fullName is put together from cpu.
    if (entry->models == intelModels && typeBits == 1)
        identity.cpu += QStringLiteral(" OverDrive");
    identity.fullName = identity.shortVendor + QLatin1Char(' ') + identity.cpu;
    return identity;
}

CpuFacts readCpuFacts() {
    CpuFacts facts;
    // Read before the CPUID test, because it is the one fact identifyCpu has to go on when that
    // test fails.
    facts.processorType = processorTypeNumber();
    const std::optional<CpuidRegisters> leaf0 = readCpuid(0);
    if (!leaf0)
        return facts;
    facts.hasCpuid = true;
    // The vendor text lies in EBX, EDX, ECX, in that order. Appending in plain register order
    // would scramble the id and no table entry would match.
    appendLittleEndian(facts.vendorId, leaf0->ebx);
    appendLittleEndian(facts.vendorId, leaf0->edx);
    appendLittleEndian(facts.vendorId, leaf0->ecx);
    // If leaf 1 gives nothing, the zeroed signature means family 0, which no table lists, so
    // identifyCpu falls back to the brand string.
    facts.signature = readCpuid(1).value_or(CpuidRegisters{});
    // Asking for the last of the three brand leaves first keeps brandString empty unless the whole
    // text is available.
    if (readCpuid(0x80000004u)) {
        QByteArray brand;
        for (std::uint32_t leaf : {0x80000002u, 0x80000003u, 0x80000004u}) {
            const CpuidRegisters part = readCpuid(leaf).value_or(CpuidRegisters{});
            for (std::uint32_t word : {part.eax, part.ebx, part.ecx, part.edx})
                appendLittleEndian(brand, word);
        }
        // The 48 bytes may be padded with zeros, so the text ends at the first one.
        facts.brandString =
            QString::fromLatin1(brand.constData(), qstrnlen(brand.constData(), brand.size())).trimmed();
    }
    return facts;
}

cxCPU::cxCPU(QObject* owner) : QObject(owner) {
    DetectCPU();
}

void cxCPU::DetectCPU() {
    speed_ = 0;
    count_ = onlineProcessorCount();
    const CpuIdentity identity = identifyCpu(readCpuFacts());
    shortVendor_ = identity.shortVendor;
    vendor_ = identity.vendor;
    cpu_ = identity.cpu;
    fullName_ = identity.fullName;
    mmx_ = identity.mmx;
}

} // namespace cantrevo
