#pragma once
// Opening a file that is to be read as a file. A pipe, a device or a folder under its name is
// refused at once, so that nobody waits for a pipe's writer or reads a device that never ends.
// Any thread.

#include "platform/files/file_descriptor.h"

#include <string>

namespace cantrevo {

// Opens the file for reading without waiting on a pipe, then makes reads block again. Anything but
// a regular file is closed and refused: the descriptor is invalid and errno says why (EISDIR for a
// folder, EINVAL for a pipe, a device or a socket).
FileDescriptor openRegularFile(const char* nativeName);

// The words for an errno that openRegularFile set.
std::string openFailureText(int error);

} // namespace cantrevo
