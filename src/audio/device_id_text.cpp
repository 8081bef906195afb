/*
 * Converts device numbers to and from text; both directions search deviceIdNames before they turn
 * to decimal digits, so a further named number needs only an entry there.
 */
#include "audio/device_id_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cantrevo {

namespace {

struct DeviceIdName {
    MMDeviceId id;
    std::string_view name;
};

constexpr DeviceIdName deviceIdNames[] = {{badDeviceId, "badDeviceId"}, {MapperId, "MapperId"}};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, which a plain char may hold.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string deviceIdToText(MMDeviceId id) {
    for (const auto& entry : deviceIdNames) {
        if (entry.id == id)
            return std::string(entry.name);
    }
    return std::to_string(id);
}

std::optional<MMDeviceId> deviceIdFromText(std::string_view text) {
    for (const auto& entry : deviceIdNames) {
        if (equalIgnoringCase(text, entry.name))
            return entry.id;
    }
    MMDeviceId id = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, id);
    // Empty text sets error, and so does a number too large for 32 bits; "12a" parses as 12 but
    // stops short of end.
    if (error != std::errc() || next != end)
        return std::nullopt;
    return id;
}

} // namespace cantrevo
