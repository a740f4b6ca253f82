// Every test process keeps the state that the program writes beside the user's settings (the
// lineage of password files) in a folder of its own, removed at the end: a test neither reads
// what another one left nor writes into the home of the user who runs it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class PrivateStateFolder
{
public:
    PrivateStateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavelmark-state-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            folder_ = pattern;
            ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
        }
    }
    ~PrivateStateFolder()
    {
        std::error_code ignored;
        if (!folder_.empty())
        {
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    PrivateStateFolder(const PrivateStateFolder&) = delete;
    PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

private:
    std::string folder_;
};

const PrivateStateFolder privateStateFolder;

} // namespace
