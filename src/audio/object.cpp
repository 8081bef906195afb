/*
 * Supplies message texts by number and the change notices of the audio objects. An update bracket
 * is a counter: BeginUpdate and EndUpdate call SetUpdating at the outermost level only, and
 * Changed stays silent while the counter is above 0. MMCutList builds its own notices on this.
 * ChangeDesigning hands a flag down a tree of components.
 */
#include "audio/object.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace cantrevo {

namespace {

struct Message {
    uint16_t number;
    std::string_view text;
};

// Sorted by number.
constexpr Message messages[] = {
    {6, "Unknown"},
    {60, "Change to property while device was open"},
    {61, "Invalid DeviceID"},
    {62, "Invalid WaveFormat"},
    {64, "Unable to allocate memory for wave header"},
    {65, "Unable to free header memory"},
    {70, "The actual device can''t play this format"},
    {80, "Unable to start device"},
    {81, "Error filling wave buffer"},
    {86, "Specified error number is out of range (unknown error)"},
    {88, "Could not create thread"},
    {89, "Invalid wave format"},
    {130, "Error reading wave file"},
    {131, "Can't write to MemoryWave"},
    {133, "Invalid wave file..."},
    {134, "Invalid param passed!"},
    {137, "Unable to setup file IO buffer"},
    {138, "Unable to open wave file"},
    {139, "Unable to create wave file"},
    {142, "Unable to convert wave file"},
    {143, "Conversion aborted"},
    {144, "This wave file is not valid for conversion"},
    {147, "Error seeking file position"},
    {161, "No wave audio playing device found"},
    {162, "Unable to open device"},
    {163, "Unable to close device"},
};

} // namespace

std::string MMLoadStr(int n) {
    // Only the low 16 bits count, so 65542 finds message 6.
    const auto number = static_cast<uint16_t>(n);
    // The binary search relies on the table's order; an entry out of place could be missed.
    const auto found = std::lower_bound(std::begin(messages), std::end(messages), number,
                                        [](const Message& m, uint16_t wanted) { return m.number < wanted; });
    // lower_bound stops at the first number not below the wanted one: 63 lands on 64, so equality
    // must be tested too.
    if (found == std::end(messages) || found->number != number)
        return {};
    return std::string(found->text);
}

void MMObject::Assign(const MMObject& source) {
    // The base class can copy nothing and throws for any source. The type names in the text are
    // whatever the compiler's typeid supplies.
    throw std::invalid_argument(std::string("cannot assign ") + typeid(source).name() + " to " +
                                typeid(*this).name());
}

void MMObject::BeginUpdate() {
    // Two nested brackets lead to one call with true and one with false.
    if (updateCount_ == 0)
        SetUpdating(true);
    ++updateCount_;
}

void MMObject::EndUpdate() {
    // An unmatched EndUpdate would otherwise silence every later notice.
    if (updateCount_ == 0)
        return;
    --updateCount_;
    if (updateCount_ == 0)
        SetUpdating(false);
}

void MMObject::SetUpdating(bool updating) {
    // By default only the closing of a bracket is announced; a class that must also announce the
    // opening overrides this.
    if (!updating)
        Changed();
}

void MMObject::Changed() {
    if (updateCount_ == 0 && OnChange)
        OnChange(*this);
}

void MMComponent::ChangeDesigning(bool value) {
    designing_ = value;
    // The search covers direct children and the recursion the levels below, so a component is
    // reached only through an unbroken chain of MMComponent parents.
    for (auto* owned : findChildren<MMComponent*>(Qt::FindDirectChildrenOnly))
        owned->ChangeDesigning(value);
}

} // namespace cantrevo
