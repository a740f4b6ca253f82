/*
 * Turns a store into plain entries and checks their secret values. CollectCheckEntries runs first,
 * on the store's side, and copies each entry's keys, display texts and secret values with their
 * labels. RunPasswordCheck then works only on that copy. It sorts references to the values so that
 * equal values lie together, and judges each distinct value once for strength, presence in the
 * breach list and use by several entries. It spreads the resulting German reason lines over the
 * entries holding the value and orders the entries worst first. CheckProgress is shared through
 * atomics: total and done count distinct values, and cancel is read before each one.
 */
#include "check/PasswordCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string_view>
#include <tuple>

#include "check/BreachedList.h"
#include "check/CheckTexts.h"
#include "check/Strength.h"
#include "check/WordList.h"
#include "platform/Cp1252.h"
#include "store/PasswordStore.h"

namespace kavelmark
{
namespace
{

// Replaces the first "%1" in text with the number, grouped in threes from the right. Inserting
// from the right end leaves the positions still to come unshifted. For example, 1234567 gives
// "1234567", then a dot at 4 gives "1234.567", then a dot at 1 gives "1.234.567". Numbers of three
// digits or fewer start at 0 or below and get no dot.
std::string WithNumber(std::string text, std::uint64_t number)
{
    // Thousands grouped with dots, as German readers write them.
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    {
        digits.insert(static_cast<std::size_t>(at), 1, '.');
    }
    text.replace(text.find("%1"), 2, digits);
    return text;
}

// Drops the last three characters, the secret mark, and then any spaces before it, so "PIN (*)"
// becomes "PIN". Only labels that IsSecretLabel accepted reach this.
std::string LabelWithoutMark(std::string_view label)
{
    label.remove_suffix(3);
    while (!label.empty() && label.back() == ' ')
    {
        label.remove_suffix(1);
    }
    return Cp1252ToUtf8(label);
}

// Points at one secret by entry index and index within that entry's secrets, so sorting and
// grouping move indices rather than secret text.
struct ValueRef
{
    std::size_t entry;
    std::size_t value;
};

// What is learnt about one distinct value, shared by every entry that holds it.
struct ValueResult
{
    Strength strength;
    BreachedLookup breached;
    std::size_t sharedBy = 0; // distinct entries that hold the value
};

// Keeps notes unique, so a condition met for many values, such as a failed breach-list read, is
// reported once.
void AddNote(CheckReport& report, const std::string& note)
{
    if (std::find(report.notes.begin(), report.notes.end(), note) == report.notes.end())
    {
        report.notes.push_back(note);
    }
}

} // namespace

std::vector<CheckEntry> CollectCheckEntries(const PasswordStore& store)
{
    std::vector<CheckEntry> entries;
    // An empty position asks for the first entry, and a false position ends the walk, so entries
    // come in store order.
    for (PasswordStore::Position pos = store.FindNextEntry({}); pos; pos = store.FindNextEntry(pos))
    {
        CheckEntry entry;
        const SecureString categoryKey = store.GetEntryCategory(pos);
        const SecureString nameKey = store.GetEntryName(pos);
        entry.categoryKey.assign(categoryKey.data(), categoryKey.size());
        entry.nameKey.assign(nameKey.data(), nameKey.size());
        // An entry whose category is not found keeps its name but gets no secrets, because the
        // slot loop's condition fails at once.
        const PasswordStore::Position category = store.FindCategory(categoryKey);
        entry.category = Cp1252ToUtf8(categoryKey);
        entry.name = Cp1252ToUtf8(store.ExpandDisplayText(pos, nameKey, category));
        // Slots 1 to 3 pair the category's label k with the entry's value k. A value counts only
        // if its label is marked secret and it is not empty.
        for (int k = 1; k <= 3 && category; ++k)
        {
            const SecureString label = store.GetCategoryLabel(category, k);
            const SecureString value = store.GetEntryValue(pos, k);
            if (PasswordStore::IsSecretLabel(label) && !value.empty())
            {
                entry.secrets.push_back(Cp1252ToUtf8Secret(value));
                entry.labels.push_back(LabelWithoutMark(label));
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

CheckReport RunPasswordCheck(const std::vector<CheckEntry>& entries, const WordList* german,
                             const std::string& breachedListPath, CheckProgress* progress)
{
    CheckReport report;
    // A null or empty word list still lets the check run on the estimator alone; the note tells
    // the user the German reading was left out.
    if (!german || german->Size() == 0)
    {
        AddNote(report, kNoGermanWordsText);
    }
    std::unique_ptr<BreachedList> breached;
    // Only a missing or unreadable list adds a note. With no path given, the check runs without
    // breach lookups and says nothing. Later code consults the list only when the pointer holds
    // one.
    switch (OpenBreachedList(breachedListPath, breached))
    {
    case BreachedListOpen::Missing:
        AddNote(report, kBreachedMissingText + breachedListPath);
        break;
    case BreachedListOpen::NotReadable:
        AddNote(report, kBreachedUnreadableText + breachedListPath);
        break;
    case BreachedListOpen::Opened:
    case BreachedListOpen::NoPath:
        break;
    }

    // Equal values next to each other, compared where they lie: no copy of a secret is made.
    std::vector<ValueRef> refs;
    for (std::size_t e = 0; e < entries.size(); ++e)
    {
        for (std::size_t v = 0; v < entries[e].secrets.size(); ++v)
        {
            refs.push_back({e, v});
        }
    }
    auto valueOf = [&](const ValueRef& ref) { return std::string_view(entries[ref.entry].secrets[ref.value]); };
    // Ordering by value first puts equal secrets next to each other. Ordering by entry second puts
    // an entry's repeats of one value next to each other, which the counting of sharedBy and the
    // skip of repeats below rely on. For example, entry 0 holding "x" twice and entry 2 holding
    // "x" give (0,0), (0,1), (2,0).
    std::sort(refs.begin(), refs.end(),
              [&](const ValueRef& a, const ValueRef& b)
              { return std::tuple(valueOf(a), a.entry) < std::tuple(valueOf(b), b.entry); });
    // Each start marks the first reference of a new distinct value. Their count is the number of
    // values to judge, and so the progress total.
    std::vector<std::size_t> groupStarts;
    for (std::size_t i = 0; i < refs.size(); ++i)
    {
        if (i == 0 || valueOf(refs[i]) != valueOf(refs[i - 1]))
        {
            groupStarts.push_back(i);
        }
    }
    if (progress)
    {
        progress->total = groupStarts.size();
    }

    std::vector<CheckFinding> byEntry(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e)
    {
        byEntry[e].entry = e;
    }
    for (std::size_t g = 0; g < groupStarts.size(); ++g)
    {
        // Checked before each value. A cancelled report carries the notes gathered so far but no
        // findings, because findings are only moved into the report after the last value.
        if (progress && progress->cancel)
        {
            report.outcome = CheckOutcome::Cancelled;
            return report;
        }
        const std::size_t begin = groupStarts[g];
        const std::size_t end = g + 1 < groupStarts.size() ? groupStarts[g + 1] : refs.size();
        const std::string_view value = valueOf(refs[begin]);

        ValueResult result;
        // Strength and the breach lookup run once per distinct value, however many entries hold
        // it. The list is keyed by the SHA-1 of the value's UTF-8 bytes.
        result.strength = EstimateStrength(value, german);
        if (breached)
        {
            result.breached = breached->Look(Sha1(value));
            if (result.breached.status == BreachedStatus::ReadFailed)
            {
                AddNote(report, kBreachedIncompleteText);
            }
        }
        for (std::size_t i = begin; i < end; ++i)
        {
            // Counts distinct entries in the group. Because an entry's refs are adjacent, a ref
            // adds one only when its entry differs from the previous ref's. In the example above,
            // (0,0), (0,1), (2,0) give 2.
            result.sharedBy += i == begin || refs[i].entry != refs[i - 1].entry ? 1 : 0;
        }

        for (std::size_t i = begin; i < end; ++i)
        {
            const CheckEntry& entry = entries[refs[i].entry];
            CheckFinding& finding = byEntry[refs[i].entry];
            // With more than one secret value the line names the value's label.
            const std::string prefix = entry.secrets.size() > 1 ? entry.labels[refs[i].value] + ": " : std::string();
            if (i > begin && refs[i].entry == refs[i - 1].entry)
            {
                continue; // the same value twice in one entry says nothing new
            }
            if (result.breached.status == BreachedStatus::Listed)
            {
                finding.breached = true;
                // An entry with several breached values keeps the highest count, and each value
                // still adds its own reason line.
                finding.breachedCount = std::max(finding.breachedCount, result.breached.count);
                finding.reasons.push_back(prefix + (result.breached.count == 1
                                                        ? std::string(kBreachedOnceText)
                                                        : WithNumber(kBreachedText, result.breached.count)));
            }
            if (result.strength.level == StrengthClass::Weak)
            {
                const double bits = result.strength.bits;
                // The first weak value sets the entry's lowest estimate directly, since
                // weakestBits starts at 0 and would otherwise win every min.
                finding.weakestBits = finding.weak ? std::min(finding.weakestBits, bits) : bits;
                finding.weak = true;
                std::string line =
                    prefix + WithNumber(kWeakFindingText, static_cast<std::uint64_t>(std::floor(std::max(bits, 0.0))));
                if (!result.strength.reason.empty())
                {
                    line += ": " + result.strength.reason;
                }
                finding.reasons.push_back(line);
            }
            if (result.sharedBy > 1)
            {
                // The entry itself is taken out of the count, so a value held by three entries
                // reports two others to each.
                const std::size_t others = result.sharedBy - 1;
                finding.reused = true;
                finding.reusedWith = std::max(finding.reusedWith, others);
                finding.reasons.push_back(
                    prefix + (others == 1 ? std::string(kReusedOneText) : WithNumber(kReusedText, others)));
            }
        }
        if (progress)
        {
            progress->done = g + 1;
        }
    }

    // Entries with no reason line are dropped. The rest keep store order here, which stable_sort
    // keeps for full ties.
    for (CheckFinding& finding : byEntry)
    {
        if (!finding.reasons.empty())
        {
            report.findings.push_back(std::move(finding));
        }
    }
    // Weights make any breached entry outrank any unbreached one, and weak outrank reused only.
    // For example, breached and reused scores 5, while weak and reused scores 3.
    auto rank = [](const CheckFinding& f) { return (f.breached ? 4 : 0) + (f.weak ? 2 : 0) + (f.reused ? 1 : 0); };
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [&](const CheckFinding& a, const CheckFinding& b)
                     {
                         const CheckEntry& ea = entries[a.entry];
                         const CheckEntry& eb = entries[b.entry];
                         // Entries without a weak value get an infinite estimate so they never
                         // sort before a weak one on bits. Rank is negated, and the breach count
                         // and reuse width are negated, so larger values come first in an
                         // ascending tuple compare.
                         const double bitsA = a.weak ? a.weakestBits : HUGE_VAL;
                         const double bitsB = b.weak ? b.weakestBits : HUGE_VAL;
                         return std::tuple(-rank(a), bitsA, -static_cast<double>(a.breachedCount),
                                           -static_cast<double>(a.reusedWith), std::string_view(ea.category),
                                           std::string_view(ea.name)) <
                                std::tuple(-rank(b), bitsB, -static_cast<double>(b.breachedCount),
                                           -static_cast<double>(b.reusedWith), std::string_view(eb.category),
                                           std::string_view(eb.name));
                     });
    return report;
}

} // namespace kavelmark
