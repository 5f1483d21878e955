#include "demo/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gc {

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

bool write_whole_file(const std::string &path, std::string_view bytes, std::string &error) {
    // Beside the target, so that the rename never crosses file systems; the
    // process id keeps two players writing into one directory apart.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".partial";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int failure = fd < 0 ? errno : write_all(fd, bytes);
    if (fd >= 0 && close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        if (fd >= 0) {
            unlink(temporary.c_str());
        }
        error = "cannot write " + path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

} // namespace gc
