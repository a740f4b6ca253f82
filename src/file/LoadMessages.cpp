/*
 * Turns a load's failures into error messages that name the file. A refusal picks its text, the
 * path is appended, and the message is shown as an error. Regular-file checks run before any open.
 */
#include "file/LoadMessages.h"

#include <sys/stat.h>

#include "file/FileTexts.h"
#include "platform/Messages.h"

namespace kavelmark
{

void RefuseFile(const std::string& path, Refusal refusal)
{
    // Damaged is the default text, and its own case keeps it.
    const char* text = kDamagedFileText;
    switch (refusal)
    {
    case Refusal::UnknownFormat:
        text = kUnknownFormatText;
        break;
    case Refusal::TooLarge:
        text = kTooLargeFileText;
        break;
    case Refusal::NotARegularFile:
        text = kNotARegularFileText;
        break;
    case Refusal::OlderVersion:
        text = kOlderVersionText;
        break;
    case Refusal::WrittenWhileRead:
        text = kWrittenWhileReadText;
        break;
    case Refusal::Damaged:
        break;
    }
    ShowMessage(text + path, kLoadErrorCaption, MessageIcon::Error);
}

bool RefuseIfNotRegularFile(const std::string& path, bool followLink)
{
    struct stat info = {};
    // A failed stat, such as for a missing file, refuses nothing and returns false.
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0 && !S_ISREG(info.st_mode))
    {
        RefuseFile(path, Refusal::NotARegularFile);
        return true;
    }
    return false;
}

Refusal RefusalOf(ReadResult read, FileVersion version)
{
    if (read == ReadResult::TooLarge)
    {
        return Refusal::TooLarge;
    }
    // Only a completed read of an unknown version is an unknown format. ShortRead, or Done with a
    // known version, falls to Damaged.
    return read == ReadResult::Done && version == FileVersion::Unknown ? Refusal::UnknownFormat : Refusal::Damaged;
}

void ShowWrongPassword()
{
    ShowMessage(kWrongPasswordText, kWrongPasswordCaption, MessageIcon::Error);
}

} // namespace kavelmark
