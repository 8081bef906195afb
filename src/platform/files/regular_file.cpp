/*
 * Opens a name first and judges afterwards what was opened, then words the failures.
 */
#include "platform/files/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace cantrevo {

FileDescriptor openRegularFile(const char* nativeName) {
    FileDescriptor file(::open(nativeName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        return file;
    struct stat status {};
    // Asks the descriptor, not the name, so the answer holds for the very file that was opened.
    if (::fstat(file.get(), &status) != 0)
        return FileDescriptor(-1);
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return FileDescriptor(-1);
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return FileDescriptor(-1);
    return file;
}

std::string openFailureText(int error) {
    // The system's text for EINVAL would speak of an invalid argument.
    if (error == EINVAL)
        return "not a regular file";
    return std::strerror(error);
}

} // namespace cantrevo
