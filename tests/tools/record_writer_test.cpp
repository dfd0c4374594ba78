/*
 * Checks that RecordWriter leaves an existing file untouched until Begin, writes the header on
 * Begin and each Append to the file at once, and on a full disc drops a record whole while the
 * ones before it stay.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/recorder/record_writer.h"

namespace {
std::string Text(const std::filesystem::path& File) {
    const std::vector<uint8_t> bytes = FileBytes(File);
    return {bytes.begin(), bytes.end()};
}

// Files of this process cannot grow past Size bytes, as on a disc that
// fills up in the middle of a record.
class FillsAt {
public:
    // Lowers only the soft file-size limit and ignores SIGXFSZ, so a write past Size fails with an
    // error instead of ending the process.
    explicit FillsAt(rlim_t Size) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = Size;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the limit and the signal handler, so later tests write freely.
    ~FillsAt() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldSignal_);
    }
    // Not copyable: two copies would each restore the saved state.
    FillsAt(const FillsAt&) = delete;
    FillsAt& operator=(const FillsAt&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldSignal_;
};

TEST(RecordWriter, TheOlderFileStaysWholeUntilTheRecordingBeginsAndEveryRecordIsInTheFileAtOnce) {
    TempDir dir("record_writer");
    const auto file = dir / "run.rec";
    std::ofstream(file, std::ios::binary) << "older";
    RecordWriter writer;
    ASSERT_TRUE(writer.Prepare(file, "HEAD"));
    EXPECT_EQ(Text(file), "older");
    writer.Close();
    EXPECT_EQ(Text(file), "older");
    // Close after Prepare alone leaves no other file in the directory.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});

    ASSERT_TRUE(writer.Prepare(file, "HEAD"));
    ASSERT_TRUE(writer.Begin());
    EXPECT_EQ(Text(file), "HEAD");
    for (const std::string record : {"one", "two"}) {
        ASSERT_TRUE(writer.Append(record));
        EXPECT_TRUE(Text(file).ends_with(record));
    }
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Text(file), "HEADonetwo");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
}

TEST(RecordWriter, ARecordThatDoesNotFitIsCutOffWholeAndTheRecordsBeforeItStay) {
    TempDir dir("record_writer_full");
    const auto file = dir / "full.csv";
    RecordWriter writer;
    ASSERT_TRUE(writer.Prepare(file, "HEAD\r\n"));
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.Append("1.0\r\n"));
    {
        // Room for 2 more bytes while "2.0\r\n" needs 5: the Append fails and none of its bytes
        // stay.
        FillsAt full(std::filesystem::file_size(file) + 2);
        EXPECT_FALSE(writer.Append("2.0\r\n"));
    }
    writer.Close();
    EXPECT_EQ(Text(file), "HEAD\r\n1.0\r\n");
}
}  // namespace
