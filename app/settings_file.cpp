#include "app/settings_file.h"

#include <charconv>
#include <string>
#include <string_view>

#include "app/data_file.h"

namespace {
// Longer than any number the file can hold with blanks around it.
constexpr size_t kMostRead = 64;
constexpr char kBlanks[] = " \t\r\n";

std::optional<int32_t> ParseWord(std::string_view Text) {
    const size_t first = Text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    Text = Text.substr(first, Text.find_last_not_of(kBlanks) - first + 1);
    if (Text.starts_with('+')) Text.remove_prefix(1);
    int32_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || Text.front() == '-' || error != std::errc() || stop != end) return std::nullopt;
    return value;
}
}  // namespace

std::optional<int32_t> ReadSettingsFile(const std::filesystem::path& Dir) {
    const DataFileContents file = ReadDataFile(Dir / SettingsFileName, kMostRead);
    if (file.Status != DataFileStatus::Read) return std::nullopt;
    return ParseWord(std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()));
}

bool WriteSettingsFile(const std::filesystem::path& Dir, int32_t Code) {
    const std::string text = std::to_string(Code);
    // A fixed name in the working folder: a link found there is replaced, never written through.
    return WriteDataFile(Dir / SettingsFileName,
                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), LinkAtTarget::Replace);
}
