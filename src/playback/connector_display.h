#pragma once
// What a display linked to the connector offers it. Every call comes on the main thread; ShowData
// comes while the connector holds its lock.

#include "platform/wave_format.h"

namespace cantrevo {

class MMConnectorDisplay {
public:
    // Raises when the display cannot show the format.
    virtual void SetPCMFormat(const WaveFormatEx* format) = 0;
    // Clears what the display shows.
    virtual void ResetDisplay() = 0;
    // Shows BytesPerShow bytes of data in the last format set.
    virtual void ShowData(const void* data) = 0;
    virtual int BytesPerShow() const = 0;

protected:
    ~MMConnectorDisplay() = default;
};

} // namespace cantrevo
