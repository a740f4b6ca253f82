#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "merge/MergeBase.h"
#include "merge/RecordKeys.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// What this computer knows of one password file's history, as keyed hashes only: stretches of
// its own saves, each with the version it received from elsewhere (or loaded) before them. That
// version is the last one the other computers may share with these saves, so it is the base for
// merging a conflict copy when the copy or the file is one of these saves. The version written
// elsewhere meanwhile is taken to descend from it, as it does where two computers share the file;
// where neither is a save of this computer's, nothing is known of their common past.
class SyncLineage
{
public:
    // Hashes under key; a lineage read back must be keyed alike.
    explicit SyncLineage(const SipHashKey& key);

    // A version loaded or read from elsewhere. Starts a new stretch unless it is one of the
    // current stretch (this computer's own save coming back, or the same version again).
    void Received(const PasswordStore& store);
    // A version this computer wrote.
    void Saved(const PasswordStore& store);

    // The base for merging a copy into the version last received or saved: the received version
    // of the oldest stretch that either was saved in, as a base that may be older than their last
    // common version. None when neither is a save of this computer's.
    std::optional<MergeBase> BaseFor(const PasswordStore& copy) const;

    // The stretches as bytes, and back; false (and nothing taken) for bytes that are not such.
    std::string Serialized() const;
    bool TakeSerialized(std::string_view bytes);

    // Kept at most: older stretches are forgotten first, older saves of a stretch likewise.
    static constexpr std::size_t kStretchesKept = 3;
    static constexpr std::size_t kSavesKept = 32;
    // Records of one version at most, as in a password file.
    static constexpr std::size_t kRecordsKept = 1'000'000;

private:
    struct Stretch
    {
        std::optional<RecordKeyList> received;
        std::uint64_t receivedDigest = 0;
        std::vector<std::uint64_t> saved;

        bool SavedHere(std::uint64_t digest) const;
        bool Holds(std::uint64_t digest) const;
    };

    std::uint64_t DigestOf(const RecordKeyList& sortedKeys) const;

    RecordKeyer keyer_;
    std::vector<Stretch> stretches_;
    std::optional<std::uint64_t> lastDigest_;
};

} // namespace kavelmark
