/*
 * Maps format names to choices, wraps the import so that it adds all or nothing, and writes and
 * reads export files with POSIX calls. The written file is owner-only, must be a regular file, is
 * synced, and is removed when a write fails. A read refuses files that are not regular and
 * anything over 256 MiB.
 */
#include "interchange/Transfer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/SecureMemory.h"

namespace kavelmark
{

std::optional<FormatChoice> FormatChoiceNamed(std::string_view name)
{
    // Names match exactly, case included, so "CSV" gives nothing.
    for (const auto& [known, choice] :
         {std::pair{"auto", FormatChoice::Auto}, std::pair{"csv", FormatChoice::Csv},
          std::pair{"keepass-xml", FormatChoice::KeePassXml}, std::pair{"bitwarden-json", FormatChoice::BitwardenJson}})
    {
        if (name == known)
        {
            return choice;
        }
    }
    return std::nullopt;
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name, bool spreadsheetSafe)
{
    if (name == "csv")
    {
        return spreadsheetSafe ? ExportFormat::CsvSpreadsheetSafe : ExportFormat::Csv;
    }
    // Spreadsheet safety exists only for CSV, so asking for it together with any other name gives
    // nothing.
    if (spreadsheetSafe)
    {
        return std::nullopt;
    }
    if (name == "keepass-xml")
    {
        return ExportFormat::KeePassXml;
    }
    if (name == "bitwarden-json")
    {
        return ExportFormat::BitwardenJson;
    }
    return std::nullopt;
}

bool AddAllImported(PasswordStore& store, const ImportPlan& plan, ImportCount& count, ImportProblem& problem)
{
    // An import only appends: what follows the old tail is what it added.
    PasswordStore::Position tail;
    // Walks to the last position. On an empty store tail keeps its default value, and the removal
    // below then starts at the head.
    for (auto pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        tail = pos;
    }
    ImportCount added;
    if (AddImported(store, plan, added, problem))
    {
        // count changes only on success; on failure it keeps whatever the caller had in it.
        count = added;
        return true;
    }
    for (auto pos = tail ? store.GetNextPosition(tail) : store.GetHeadPosition(); pos;)
    {
        // The next position is taken before RemoveAt, so that the walk never steps from a position
        // that was removed.
        const auto next = store.GetNextPosition(pos);
        store.RemoveAt(pos);
        pos = next;
    }
    return false;
}

ExportFileError WriteExportFile(const std::string& path, std::string_view text)
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, reported as Link. O_NONBLOCK keeps opening
    // a pipe from waiting for a reader. Mode 0600 applies only when the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
    {
        return errno == ELOOP ? ExportFileError::Link : ExportFileError::Open;
    }
    struct stat status = {};
    ExportFileError error = ExportFileError::None;
    // An existing file keeps its mode on open: narrowed before it is emptied and written.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        error = ExportFileError::NotRegular;
    }
    else if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0)
    {
        error = ExportFileError::Open;
    }
    for (std::size_t done = 0; error == ExportFileError::None && done < text.size();)
    {
        // A short write advances done and loops for the rest, and EINTR retries. Zero or any other
        // error ends the loop with Write, since a write of zero bytes would otherwise loop
        // forever.
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            error = ExportFileError::Write;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    // A complete write still counts as failed unless fsync reports that the data was flushed.
    if (error == ExportFileError::None && ::fsync(fd) != 0)
    {
        error = ExportFileError::Write;
    }
    if (::close(fd) != 0 && error == ExportFileError::None)
    {
        error = ExportFileError::Write;
    }
    // What did get written is some of the passwords in plain text, of no use to anyone but
    // a reader who should not have them. Only the file this export wrote goes, not one that
    // took its name meanwhile.
    struct stat named = {};
    // status comes from the fstat above, which succeeded whenever the error is Write, so its
    // device and inode identify the file this call opened.
    if (error == ExportFileError::Write && ::lstat(path.c_str(), &named) == 0 && named.st_dev == status.st_dev &&
        named.st_ino == status.st_ino)
    {
        ::unlink(path.c_str());
    }
    return error;
}

ImportFileError ReadImportFile(const std::string& path, SecureString& text)
{
    // 256 MiB. The check before each append keeps the text at or under this limit, however the
    // blocks fall.
    constexpr std::size_t kMaxSize = 256u << 20;
    // Non-blocking, so that a pipe without a writer cannot hang the program before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        return ImportFileError::Open;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return ImportFileError::NotRegular;
    }
    SecureString read;
    ImportFileError error = ImportFileError::None;
    char block[8192];
    for (;;)
    {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            error = ImportFileError::Read;
            break;
        }
        if (got == 0)
        {
            break;
        }
        if (read.size() + static_cast<std::size_t>(got) > kMaxSize)
        {
            error = ImportFileError::TooLarge;
            break;
        }
        read.append(std::string_view(block, static_cast<std::size_t>(got)));
    }
    // The stack block held plain file bytes, so it is wiped before the function returns.
    WipeBytes(block, sizeof block);
    ::close(fd);
    // On any error, text keeps its former content.
    if (error == ImportFileError::None)
    {
        text = std::move(read);
    }
    return error;
}

} // namespace kavelmark
