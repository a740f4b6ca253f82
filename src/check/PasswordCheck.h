#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SecureString.h"

namespace kavelmark
{

class PasswordStore;
class WordList;

// One entry as the check sees it, taken from the store before the check runs so that it can
// run away from the store's thread.
struct CheckEntry
{
    std::string categoryKey; // the record's fields (cp1252), to find the entry again
    std::string nameKey;
    std::string category; // UTF-8, as the entry list shows them: secrets in names masked
    std::string name;
    std::vector<SecureString> secrets; // the non-empty secret values, UTF-8
    std::vector<std::string> labels;   // their labels without "(*)", UTF-8
};

// The entries of the store in store order, each with its secret values (those whose label
// in the entry's category ends with "(*)").
std::vector<CheckEntry> CollectCheckEntries(const PasswordStore& store);

struct CheckFinding
{
    std::size_t entry = 0; // index into the checked entries
    bool breached = false;
    bool weak = false;
    bool reused = false;
    std::uint64_t breachedCount = 0;  // the highest count among the entry's values
    double weakestBits = 0;           // the lowest estimate among its weak values
    std::size_t reusedWith = 0;       // other entries that hold its most shared value
    std::vector<std::string> reasons; // German, UTF-8, one finding each; never a secret
};

// Shared with the thread that shows the progress: done counts up to total; cancel stops the
// check between two values.
struct CheckProgress
{
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> cancel{false};
};

enum class CheckOutcome
{
    Completed,
    Cancelled
};

struct CheckReport
{
    CheckOutcome outcome = CheckOutcome::Completed;
    // Entries with a finding, worst first: breached before weak before reused only; among
    // equals the lower estimate, then the higher breach count, then the wider reuse, then
    // category and name.
    std::vector<CheckFinding> findings;
    // What limited the check (a missing word list or breach list), German, UTF-8.
    std::vector<std::string> notes;
};

// Checks every secret value: its strength (with the German word list when `german` holds
// one), whether other entries hold the same value, and, when `breachedListPath` names one,
// whether the local list of breached passwords holds it. Equal values are looked at once.
CheckReport RunPasswordCheck(const std::vector<CheckEntry>& entries, const WordList* german,
                             const std::string& breachedListPath, CheckProgress* progress = nullptr);

} // namespace kavelmark
