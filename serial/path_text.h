#pragma once
// Text functions for file names and numbers. Directories are separated by
// '/'; the '/' of the root stays with the directory part.
#include <cstdint>
#include <string>
#include <string_view>

std::string Long2StrZ(int32_t L);
// Optional blanks, an optional sign and decimal digits, nothing else; false
// (L unchanged) for anything else or a number outside 32 bits.
bool Str2LongZ(std::string_view S, int32_t& L);

// The directory part before the last '/' ("" when there is none).
std::string JustPathnameZ(std::string_view PathName);
// The part after the last '/', at most 255 characters.
std::string JustFilenameZ(std::string_view PathName);
// The file name's extension without its dot, or "".
std::string JustExtensionZ(std::string_view Name);
// At most Count characters of S from the 0-based Pos on.
std::string StrStCopy(std::string_view S, size_t Pos, size_t Count);
// DirName with '/' appended, unless it is empty or ends in '/'.
std::string AddSlashZ(std::string_view DirName);
// Whether FName names a file (a directory is none).
bool ExistFileZ(const std::string& FName);
// Name with its extension (if any) replaced by "." and Ext.
std::string ForceExtensionZ(std::string_view Name, std::string_view Ext);
// The same only when Name has no extension; else Name unchanged.
std::string DefaultExtensionZ(std::string_view Name, std::string_view Ext);

// The file name without directory, cut before its first '.'.
std::string JustName(std::string_view PathName);
// As AddSlashZ; a name that ends in a double quote gets the '/' before it.
std::string AddSlash(std::string_view DirName);
