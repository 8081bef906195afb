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

    const QString& About() const { return about_; }
    int Count() const { return count_; }
    const QString& CPU() const { return cpu_; }
    const QString& FullName() const { return fullName_; }
    bool MMX() const { return mmx_; }
    bool OverDrive() const { return overDrive_; }
    int Speed() const { return speed_; }
    const QString& Vendor() const { return vendor_; }

private:
    void DetectCPU();

    QString about_;
    int count_ = 0;
    QString fullName_;
    bool mmx_ = false;
    QString cpu_;
    bool overDrive_ = false;
    int speed_ = 0;
    QString shortVendor_;
    QString vendor_;
};

} // namespace cantrevo
