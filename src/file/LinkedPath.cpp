/*
 * Remembers, for each path as named (its folder resolved, its last name kept), the file its links
 * led to when last looked at, in one map for the life of the process. Later calls compare a target
 * found now against that memory or against the path's own folder.
 */
#include "file/LinkedPath.h"

#include <map>

#include "file/FileIdentity.h"

namespace kavelmark
{
namespace
{

std::map<std::string, std::string>& LedTo()
{
    static std::map<std::string, std::string> targets;
    return targets;
}

} // namespace

std::string NamedFilePath(const std::string& path)
{
    return InRealFolder(path);
}

void RememberWhereItLeads(const std::string& path)
{
    const std::string target = ResolvedFilePath(path);
    if (target.empty())
    {
        // Links that loop or cannot be read leave no entry, so the path afterwards counts as
        // leading nowhere else.
        LedTo().erase(NamedFilePath(path));
        return;
    }
    LedTo()[NamedFilePath(path)] = target;
}

bool LeadsElsewhereSince(const std::string& path, const std::string& target)
{
    auto found = LedTo().find(NamedFilePath(path));
    // A path with nothing remembered never counts as led elsewhere.
    return found != LedTo().end() && found->second != target;
}

bool LeadsOutOfItsFolder(const std::string& path, const std::string& target)
{
    // For example, "/a/x" leading to "/b/y" compares "/a" with "/b" and gives true.
    return FolderOf(NamedFilePath(path)) != FolderOf(target);
}

} // namespace kavelmark
