/*
 * Loads a V0.3 or V0.4 password file into a store and refuses older versions, each refusal with
 * its message. ReadWhole opens the file, reads it through a digesting source, and checks whether
 * the file was written during the read. The store is replaced only after a whole, clean read. Each
 * attempt goes to ReadUntilSteady along with its written-while-read flag. A conflict copy is read
 * the same way, except that a final symbolic link is refused. Running out of memory is reported as
 * a damaged file.
 */
#include "file/OtherFile.h"

#include <new>

#include <sys/stat.h>

#include "file/DigestingStreams.h"
#include "file/FileError.h"
#include "file/LoadMessages.h"
#include "file/MainEntryFile.h"
#include "file/PasswordFile.h"
#include "file/RetryingFile.h"
#include "file/SteadyRead.h"

namespace kavelmark
{
namespace
{

// The seed only serves V0.2 files, which are refused whatever it gives.
constexpr std::uint64_t kNoLegacySeed = 0;

LoadResult ReadWhole(const std::string& path, const SecureString& password, PasswordStore& store, OtherFileRead& read,
                     bool sayWrongPassword, bool& writtenWhileRead,
                     RetryingFile::FinalLink finalLink = RetryingFile::FinalLink::Follow)
{
    // With FinalLink::Refuse the check uses lstat, so a symbolic link in the file's place is
    // refused too.
    if (RefuseIfNotRegularFile(path, finalLink == RetryingFile::FinalLink::Follow))
    {
        return LoadResult::Damaged;
    }
    RetryingFile file;
    int opened = file.OpenForReading(path, finalLink);
    if (opened != kFileOk)
    {
        // A missing file gets no message here; the caller learns of it from OpenFailure's result.
        if (opened != kFileNotFound)
        {
            ShowFileError(opened);
        }
        return OpenFailure(opened);
    }
    // Stat data only at first; source.Finish adds the digest once every byte has passed through
    // it.
    read.identity = StatOfOpenFile(file.Descriptor());
    const FileIdentity atOpen = read.identity;
    DigestingSource source(file);
    bool whole = false;
    // PasswordFile::Read calls this once the body is read and before the records reach a store.
    // The write check and the close therefore happen before any plaintext is handed on.
    auto allRead = [&]
    {
        writtenWhileRead = WrittenSince(atOpen, file.Descriptor());
        whole = source.Finish(read.identity);
        file.Close();
    };
    PasswordStore records;
    // Records gather here, so a failed read leaves the caller's store as it was.
    records.RemoveAll();
    auto [result, version] = PasswordFile::Read(source, password, kNoLegacySeed, records, allRead);
    // Only when allRead did not run and close the file.
    if (file.IsOpen())
    {
        writtenWhileRead = WrittenSince(atOpen, file.Descriptor());
    }
    file.Close();
    // No message here; a file changed under the read is reported as Damaged whatever the read
    // found.
    if (writtenWhileRead)
    {
        return LoadResult::Damaged;
    }
    // Checked before the result, so a V0.1 or V0.2 file is refused whatever its password gave.
    if (version == FileVersion::V01 || version == FileVersion::V02)
    {
        RefuseFile(path, Refusal::OlderVersion);
        return LoadResult::Damaged;
    }
    if (result == ReadResult::Declined)
    {
        return LoadResult::Refused;
    }
    if (result == ReadResult::WrongPassword)
    {
        if (sayWrongPassword)
        {
            ShowWrongPassword();
        }
        return LoadResult::Refused;
    }
    // whole is false when the digesting source could not account for the whole file.
    if (result != ReadResult::Done || !whole || version == FileVersion::Unknown)
    {
        RefuseFile(path, RefusalOf(result, version));
        return LoadResult::Damaged;
    }
    // Any version that reaches here and is not V0.4 is V0.3.
    read.format = version == FileVersion::V04 ? FileFormat::V04 : FileFormat::V03;
    store.RemoveAll();
    store.TakeAll(records);
    store.AddMissingBuiltInCategories();
    return LoadResult::Loaded;
}

} // namespace

LoadResult ReadOtherFile(const std::string& path, const SecureString& password, PasswordStore& store,
                         OtherFileRead& read, bool sayWrongPassword)
{
    try
    {
        return ReadUntilSteady(path, [&](bool& writtenWhileRead)
                               { return ReadWhole(path, password, store, read, sayWrongPassword, writtenWhileRead); });
    }
    catch (const std::bad_alloc&)
    {
        // Any allocation failure during the read or the retries ends as a damaged-file message.
        RefuseFile(path, Refusal::Damaged);
        return LoadResult::Damaged;
    }
}

LoadResult ReadConflictCopy(const std::string& path, const SecureString& password, PasswordStore& store,
                            OtherFileRead& read, bool sayWrongPassword)
{
    try
    {
        return ReadUntilSteady(path,
                               [&](bool& writtenWhileRead)
                               {
                                   return ReadWhole(path, password, store, read, sayWrongPassword, writtenWhileRead,
                                                    RetryingFile::FinalLink::Refuse);
                               });
    }
    catch (const std::bad_alloc&)
    {
        RefuseFile(path, Refusal::Damaged);
        return LoadResult::Damaged;
    }
}

} // namespace kavelmark
