#pragma once
// What a display linked to the connector offers it. Every call comes on the main thread; showData
// comes while the connector holds its lock.

#include "platform/wave_format.h"

namespace cantrevo {

class MMConnectorDisplay {
public:
    // Raises when the display cannot show the format.
    virtual void setPCMFormat(const WaveFormatEx* format) = 0;
    // Clears what the display shows.
    virtual void resetDisplay() = 0;
    // Shows bytesPerShow bytes of data in the last format set.
    virtual void showData(const void* data) = 0;
    virtual int bytesPerShow() const = 0;
    // Once after every run of shows (a pass of the refresh loop, a buffer's arrival, a trigger): a
    // display brings its picture up to date here rather than at every show.
    virtual void showsDone() {}

protected:
    ~MMConnectorDisplay() = default;
};

} // namespace cantrevo
