// What the demo player writes, written so that no failure passes for
// success. A file is whole or absent: a reader (a viewer, a script, a test)
// never finds one cut short by a full disk. Its bytes go to a temporary file
// beside it, every write and the close are checked, and only then is the
// temporary file renamed over it, which the file system does in one step.
#pragma once

#include <string>
#include <string_view>

namespace gc {

// Writes `bytes` as the file `path`, with the permissions a new file gets.
// On failure removes the temporary file, leaves `path` as it was and answers
// false with "cannot write PATH: REASON" in `error`.
bool write_whole_file(const std::string &path, std::string_view bytes, std::string &error);

// A file written a piece at a time, too long to hold in memory first, and
// still whole or absent: its pieces go to the temporary file, which
// close_streamed_file renames over `path` once every write has succeeded. A path
// that already names a device or a pipe is written directly, as a file renamed
// over it would replace it.
struct StreamedFile {
    std::string path;
    std::string temporary; // empty when `path` is written directly
    int fd;
    int failure; // the errno of the first failure, or 0
};

// Opens the file, or answers false with "cannot write PATH: REASON".
bool open_streamed_file(StreamedFile &file, const std::string &path, std::string &error);
// Appends `bytes`; after a failure it writes nothing more. Answers false with
// "cannot write PATH: REASON" for the write that failed.
bool append_to_streamed_file(StreamedFile &file, std::string_view bytes, std::string &error);
// Closes the file and, when `keep` is set and nothing failed, renames it over
// `path`; otherwise removes the temporary file. Answers false, with "cannot
// write PATH: REASON" once, when the file was meant to be kept and is not.
bool close_streamed_file(StreamedFile &file, bool keep, std::string &error);

} // namespace gc
