#pragma once
// A name for tcsim's pseudo-terminal that stays the same from run to run: a
// symbolic link made when the line is served and removed when it ends, so
// that the program can keep one port path while tcsim is started anew.
#include <string>

class ServedLink {
public:
    // Links Path to the pseudo-terminal Target. A symbolic link that an
    // earlier run left behind, to a pseudo-terminal that is gone, is
    // replaced; anything else at Path stays as it is, and std::runtime_error
    // says why no link was made.
    ServedLink(std::string Path, std::string Target);
    // Removes the link, if Path is still the one made here.
    ~ServedLink();
    ServedLink(const ServedLink&) = delete;
    ServedLink& operator=(const ServedLink&) = delete;

private:
    std::string path_;
    std::string target_;
};
