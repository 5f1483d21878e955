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

// Writes every byte of `bytes` to the descriptor, through short writes and
// interrupted calls. Answers 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes);

} // namespace gc
