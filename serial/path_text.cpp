/*
 * Splits '/'-separated path names into directory, name and extension, and converts 32-bit integers
 * to and from decimal text. The extension dot is the last '.' at or after the name start, so a dot
 * inside a directory never counts as one.
 */
#include "serial/path_text.h"

#include <charconv>
#include <filesystem>

namespace {
constexpr char kDelimiter = '/';
constexpr size_t kMaxFileName = 255;

// Where the file name starts.
size_t NameStart(std::string_view PathName) {
    const size_t slash = PathName.rfind(kDelimiter);
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The dot of the file name's extension, or npos.
size_t ExtensionDot(std::string_view Name) {
    const size_t dot = Name.rfind('.');
    // A dot before the name start lies in a directory: for "a.b/c", dot 1 is below start 4, so
    // npos.
    return dot == std::string_view::npos || dot < NameStart(Name) ? std::string_view::npos : dot;
}

bool EndsInDelimiter(std::string_view S) { return !S.empty() && S.back() == kDelimiter; }
}  // namespace

std::string Long2StrZ(int32_t L) { return std::to_string(L); }

bool Str2LongZ(std::string_view S, int32_t& L) {
    while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
    if (!S.empty() && S.front() == '+') {
        S.remove_prefix(1);
        // from_chars takes no '+', so it is skipped here; without this digit check "+-5" would
        // pass as -5.
        if (S.empty() || S.front() < '0' || S.front() > '9') return false;
    }
    int32_t value = 0;
    const auto [end, err] = std::from_chars(S.data(), S.data() + S.size(), value);
    // Empty text, a value outside int32_t, or trailing characters such as "12x" all fail here,
    // leaving L untouched.
    if (err != std::errc() || end != S.data() + S.size()) return false;
    L = value;
    return true;
}

std::string JustPathnameZ(std::string_view PathName) {
    const size_t start = NameStart(PathName);
    if (start == 0) return {};
    // The root keeps its '/'.
    return std::string(PathName.substr(0, start == 1 ? 1 : start - 1));
}

std::string JustFilenameZ(std::string_view PathName) {
    return std::string(PathName.substr(NameStart(PathName), kMaxFileName));
}

std::string JustExtensionZ(std::string_view Name) {
    const size_t dot = ExtensionDot(Name);
    return dot == std::string_view::npos ? std::string() : std::string(Name.substr(dot + 1));
}

std::string StrStCopy(std::string_view S, size_t Pos, size_t Count) {
    // substr throws when Pos exceeds the size, so an out-of-range Pos gives an empty string
    // instead.
    return Pos >= S.size() ? std::string() : std::string(S.substr(Pos, Count));
}

std::string AddSlashZ(std::string_view DirName) {
    std::string s(DirName);
    if (!s.empty() && !EndsInDelimiter(s)) s.push_back(kDelimiter);
    return s;
}

bool ExistFileZ(const std::string& FName) {
    std::error_code ec;
    // The error_code overload does not throw; any error, such as a missing path, counts as no
    // file.
    const auto status = std::filesystem::status(FName, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string ForceExtensionZ(std::string_view Name, std::string_view Ext) {
    const size_t dot = ExtensionDot(Name);
    // With no extension, dot is npos and the whole name is kept: "a.txt" with "bak" gives "a.bak",
    // and "f" gives "f.bak".
    std::string s(Name.substr(0, dot));
    return s.append(".").append(Ext);
}

std::string DefaultExtensionZ(std::string_view Name, std::string_view Ext) {
    return ExtensionDot(Name) == std::string_view::npos ? ForceExtensionZ(Name, Ext) : std::string(Name);
}

std::string JustName(std::string_view PathName) {
    const std::string_view name = PathName.substr(NameStart(PathName));
    // Cuts at the first dot, unlike JustExtensionZ: "a.tar.gz" gives "a".
    return std::string(name.substr(0, name.find('.')));
}

std::string AddSlash(std::string_view DirName) {
    if (DirName.empty() || DirName.back() != '"') return AddSlashZ(DirName);
    std::string s = AddSlashZ(DirName.substr(0, DirName.size() - 1));
    return s.append("\"");
}
