// Files written whole or not at all: what a reader finds after a success and
// after each way a write can fail. The full disk itself is the demo tests'
// (tests/demos/outputs_test.sh), which can make one.
#include "demo/output.h"
#include "demo_file/demo_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gc {
namespace {

namespace fs = std::filesystem;

// Gives each test a new, empty directory, so that listing() shows just what the calls under test
// left there.
class WholeFile : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp overwrites the X's in place
        // with the name it chose.
        char name[] = "/tmp/gridcaster-output-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The names in the directory, so that a leftover temporary file shows.
    std::string listing() const {
        // Each name is followed by a space. The directory's order is unspecified, so the expected
        // strings hold one name at most.
        std::string names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
            names += entry.path().filename().string() + " ";
        }
        return names;
    }

    // Reads in binary, so NUL bytes and line ends come back unchanged. A file that cannot be
    // opened gives an empty string, the same as an empty file.
    static std::string contents(const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
};

TEST_F(WholeFile, ReplacesTheTargetAndLeavesNothingElse) {
    const std::string path = dir / "frame_000001.txt";
    std::string error;
    ASSERT_TRUE(write_whole_file(path, "an older, longer text\n", error)) << error;
    // The length is given because the text holds a NUL, at which a plain C string would end after
    // "one". These 8 bytes replace 22, so a tail of the older text would show.
    const std::string bytes("one\0two\n", 8);
    ASSERT_TRUE(write_whole_file(path, bytes, error)) << error;
    EXPECT_EQ(contents(path), bytes);
    EXPECT_EQ(listing(), "frame_000001.txt ");
}

TEST_F(WholeFile, GivesTheUsualPermissionsOfANewFile) {
    const std::string path = dir / "view.png";
    std::string error;
    // The mask is set for the test so that the result does not depend on the caller's: 0666
    // without 022 is 0644. It belongs to the whole process, so the old one is put back below.
    const mode_t mask = umask(022);
    ASSERT_TRUE(write_whole_file(path, "x", error)) << error;
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
}

TEST_F(WholeFile, InAMissingDirectoryNamesThePathAndTheReason) {
    const std::string path = dir / "missing" / "frame_000000.png";
    std::string error;
    EXPECT_FALSE(write_whole_file(path, "x", error));
    // The message names the path asked for, not that of a temporary file.
    EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
    EXPECT_EQ(listing(), "");
}

TEST_F(WholeFile, OverADirectoryLeavesItAndNoTemporaryFile) {
    // The rename is the step that fails: the bytes were written.
    const fs::path target = dir / "frame_000000.png";
    fs::create_directory(target);
    std::string error;
    EXPECT_FALSE(write_whole_file(target, "x", error));
    EXPECT_EQ(error, "cannot write " + target.string() + ": Is a directory");
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(listing(), "frame_000000.png ");
}

TEST_F(WholeFile, StreamedAppearsOnlyOnceClosedAndKept) {
    const std::string path = dir / "trace";
    std::string error;
    StreamedFile file;
    ASSERT_TRUE(open_streamed_file(file, path, error)) << error;
    ASSERT_TRUE(append_to_streamed_file(file, "frame 0\n", error)) << error;
    ASSERT_TRUE(append_to_streamed_file(file, "frame 1\n", error)) << error;
    EXPECT_FALSE(fs::exists(path)) << "not before it is whole";
    // The partial file stands beside its target, where a rename stays within one file system, and
    // carries the process id in its name.
    EXPECT_EQ(listing(), "trace." + std::to_string(getpid()) + ".partial ");
    // The flag says whether to keep the file: true gives it its final name, false removes it.
    ASSERT_TRUE(close_streamed_file(file, true, error)) << error;
    EXPECT_EQ(contents(path), "frame 0\nframe 1\n");
    EXPECT_EQ(listing(), "trace ");
}

TEST_F(WholeFile, StreamedNotKeptLeavesNothing) {
    std::string error;
    StreamedFile file;
    ASSERT_TRUE(open_streamed_file(file, dir / "trace", error)) << error;
    ASSERT_TRUE(append_to_streamed_file(file, "frame 0\n", error)) << error;
    // Discarding on request is a success, so the answer is true although no file remains.
    EXPECT_TRUE(close_streamed_file(file, false, error));
    EXPECT_EQ(listing(), "");
}

TEST_F(WholeFile, StreamedFailureIsReportedOnceAndNothingIsKept) {
    std::string error;
    StreamedFile file;
    // Opening /dev/full succeeds; it is writing to it that fails, with ENOSPC.
    ASSERT_TRUE(open_streamed_file(file, "/dev/full", error)) << error;
    // An empty temporary name means that the target itself is being written.
    if (!file.temporary.empty()) {
        // Never renamed over the device.
        close_streamed_file(file, false, error);
        FAIL() << "a device must be written directly";
    }
    // The error has to come from the append itself, so the bytes cannot wait in a buffer until the
    // file is closed.
    EXPECT_FALSE(append_to_streamed_file(file, "frame 0\n", error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    // Cleared so that a second report by the calls below would be seen.
    error.clear();
    EXPECT_FALSE(append_to_streamed_file(file, "frame 1\n", error)) << "nothing more after a failure";
    EXPECT_FALSE(close_streamed_file(file, true, error));
    EXPECT_EQ(error, "") << "already reported";
}

// A pipe (or a device) is written directly: a temporary file renamed over it
// would replace it with a regular file.
TEST_F(WholeFile, StreamedIntoAPipeWritesThePipe) {
    const std::string path = dir / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Held open for reading, so that opening it for writing does not wait.
    const int reader = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string error;
    StreamedFile file;
    ASSERT_TRUE(open_streamed_file(file, path, error)) << error;
    ASSERT_TRUE(append_to_streamed_file(file, "frame 0\n", error)) << error;
    ASSERT_TRUE(close_streamed_file(file, true, error)) << error;
    // Zeroed and longer than the 8 bytes expected, so the text is terminated when it is made into
    // a string.
    char got[16] = {};
    // The reader's open descriptor keeps the bytes in the pipe after the writer has closed. Being
    // non-blocking, the read fails at once instead of hanging if nothing arrived.
    EXPECT_EQ(read(reader, got, sizeof got), 8);
    EXPECT_EQ(std::string(got), "frame 0\n");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(listing(), "pipe ");
}

// write_all returns the error number itself, or 0 on success, so the caller need not read errno.
TEST(WriteAll, AnswersTheErrnoOfAFailedWrite) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(write_all(full, "x"), ENOSPC);
    close(full);
    const int readable = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(write_all(readable, "x"), EBADF);
    // The same descriptor refuses "x", so the 0 here means that empty input counts as written.
    EXPECT_EQ(write_all(readable, ""), 0);
    close(readable);
}

} // namespace
} // namespace gc
