// Whether two names given to a program lead to one file.
#pragma once

#include <string>

// True when both names lead to one file: the same file where both exist (through other
// spellings, symbolic links or hard links), else the same path once made absolute, its links
// followed as far as they lead and its "." and ".." taken out.
bool NameOneFile(const std::string& first, const std::string& second);
