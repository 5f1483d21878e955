/*
 * Writes output so that a regular target changes only once its bytes are written and the
 * descriptor is closed. A StreamedFile goes through open, appends and one close, and its failure
 * field carries the first errno along and decides whether close renames or deletes the temporary
 * file. Whole-file writing is that same sequence.
 */
#include "demo/output.h"

#include "demo_file/demo_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gc {

namespace {

// Keeps the first errno, so a later failure cannot hide the cause, and returns false so that
// callers can return its result directly.
bool failed(StreamedFile &file, int failure, std::string &error) {
    file.failure = file.failure != 0 ? file.failure : failure;
    error = "cannot write " + file.path + ": " + std::strerror(file.failure);
    return false;
}

} // namespace

bool open_streamed_file(StreamedFile &file, const std::string &path, std::string &error) {
    struct stat status {};
    // A path that does not exist fails stat and takes the temporary route: in process 42, out.txt
    // is written as out.txt.42.partial.
    const bool direct = stat(path.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
    // Beside the target, so that the rename never crosses file systems; the
    // process id keeps two players writing into one directory apart.
    file = StreamedFile{path, direct ? std::string() : path + "." + std::to_string(getpid()) + ".partial", -1, 0};
    file.fd = direct ? open(path.c_str(), O_WRONLY | O_CLOEXEC)
                     : open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return file.fd >= 0 || failed(file, errno, error);
}

bool append_to_streamed_file(StreamedFile &file, std::string_view bytes, std::string &error) {
    if (file.failure != 0) {
        return false;
    }
    const int failure = write_all(file.fd, bytes);
    return failure == 0 || failed(file, failure, error);
}

bool close_streamed_file(StreamedFile &file, bool keep, std::string &error) {
    // Tells a failure whose message an append has already given from one that arises here, in
    // close or rename.
    const bool reported = file.failure != 0;
    if (close(file.fd) != 0 && file.failure == 0) {
        file.failure = errno;
    }
    file.fd = -1;
    if (keep && file.failure == 0 && !file.temporary.empty() &&
        std::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
        file.failure = errno;
    }
    if ((!keep || file.failure != 0) && !file.temporary.empty()) {
        unlink(file.temporary.c_str());
    }
    // Discarding on request succeeds even after a failed write, so write_whole_file must also test
    // appended.
    if (!keep || file.failure == 0) {
        return true;
    }
    return !reported && failed(file, file.failure, error);
}

bool write_whole_file(const std::string &path, std::string_view bytes, std::string &error) {
    StreamedFile file;
    if (!open_streamed_file(file, path, error)) {
        return false;
    }
    const bool appended = append_to_streamed_file(file, bytes, error);
    return close_streamed_file(file, appended, error) && appended;
}

} // namespace gc
