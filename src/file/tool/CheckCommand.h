#pragma once

#include <string>

namespace kavelmark
{

// kavelmark-file check FILE [--breached PATH] [--json]: the password check of the program on
// FILE (password on the first line of standard input), printed as text or JSON: the entries
// with a finding, worst first, with their reasons, never a secret value. PATH is a local list
// of breached passwords (a sorted file or a folder of range files). 0 when nothing was found,
// 3 when something was, 1 when the file could not be loaded.
int CheckCommand(const std::string& path, const std::string& breachedPath, bool json);

} // namespace kavelmark
