/*
 * Gives each test a folder under the test framework's temporary directory, named by the test's
 * name and the process id. The constructor clears what an earlier run left there and makes the
 * folder, the destructor removes it, and paths inside it are built with operator/. FileBytes and
 * WriteFileBytes read and write a file's bytes whole.
 */
#pragma once
// A folder of its own for a test's files, removed with everything in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
public:
    explicit TempDir(const std::string& Name)
        : path_(std::filesystem::path(testing::TempDir()) / (Name + "-" + std::to_string(getpid()))) {
        // A folder left by an earlier process with the same id is removed first, so a test always
        // starts on an empty folder.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code form does not throw, so a folder that cannot be removed does not throw
        // out of a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // Not copyable: two copies would each remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& Name) const { return path_ / Name; }
    const std::filesystem::path& Path() const { return path_; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The directory iterator gives no set order, hence the sort before returning.
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& File) {
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& File, const std::vector<uint8_t>& Bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement.
    std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
}
