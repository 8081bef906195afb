#pragma once
// Processor count, vendor and model, identified once when made from the CPUID instruction.
// Main thread.

#include "platform/system/system_facts.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace cantrevo {

// What the processor tells about itself.
struct CpuFacts {
    bool hasCpuid = false;
    QByteArray vendorId;      // the 12 characters of CPUID leaf 0
    CpuidRegisters signature; // CPUID leaf 1
    QString brandString;      // CPUID leaves 0x80000002 to 0x80000004, trimmed; empty when absent
    int processorType = 0;    // 386, 486, 586, ...
};

struct CpuIdentity {
    QString shortVendor;
    QString vendor;
    QString cpu;
    QString fullName;
    bool mmx = false;
};

// Names the processor: the classic models by vendor, family and model; a processor those tables
// do not list by its brand string when it has one.
CpuIdentity identifyCpu(const CpuFacts& facts);

CpuFacts readCpuFacts();

class cxCPU : public QObject {
public:
    explicit cxCPU(QObject* owner = nullptr);

    const QString& About() const { return FAbout; }
    int Count() const { return FCount; }
    const QString& CPU() const { return FCPU; }
    const QString& FullName() const { return FFullName; }
    bool MMX() const { return FMMX; }
    bool OverDrive() const { return FOverDrive; }
    int Speed() const { return FSpeed; }
    const QString& Vendor() const { return FVendor; }

private:
    void DetectCPU();

    QString FAbout;
    int FCount = 0;
    QString FFullName;
    bool FMMX = false;
    QString FCPU;
    bool FOverDrive = false;
    int FSpeed = 0;
    QString FShortVendor;
    QString FVendor;
};

} // namespace cantrevo
