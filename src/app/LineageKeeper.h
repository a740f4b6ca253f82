#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crypto/KeyDerivation.h"
#include "crypto/SipHash.h"
#include "merge/MergeBase.h"
#include "merge/SyncLineage.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// Keeps the lineage of the session's password file in the user's state folder
// ($XDG_STATE_HOME/kavelmark, 0600), so that a conflict copy found after a restart still has its
// base. The file holds keyed hashes under a record key of its own, which it keeps wrapped under
// a key that only the file's password gives: for a hardened file an Argon2id derivation of the
// same cost as the file's, so that guesses against it cost what guesses against the file cost.
// A state file that does not open under the password (another password, damaged, tampered
// with) is replaced by a new lineage: merges then fall back to keeping either side.
class LineageKeeper
{
public:
    LineageKeeper();
    ~LineageKeeper();
    LineageKeeper(const LineageKeeper&) = delete;
    LineageKeeper& operator=(const LineageKeeper&) = delete;

    // A version of the file at path that was loaded or read from elsewhere; one this computer
    // wrote. Each writes the state file anew.
    void Received(const std::string& path, const PasswordStore& store, const SecureString& password, bool hardened);
    void Saved(const std::string& path, const PasswordStore& store, const SecureString& password, bool hardened);
    // The base for merging a conflict copy into the file at path (see SyncLineage::BaseFor).
    std::optional<MergeBase> BaseFor(const std::string& path, const PasswordStore& copy) const;
    // Drops everything held in memory; the state file stays.
    void Forget();

    // Where the state of the file at path is kept.
    static std::string StatePathFor(const std::string& path);

private:
    bool Open(const std::string& path, const SecureString& password, bool hardened);
    bool ReadState(const std::string& statePath, const SecureString& password, bool hardened);
    bool MakeWrapKey(const SecureString& password, bool hardened);
    void WriteState() const;

    std::string path_;
    std::unique_ptr<SyncLineage> lineage_;
    SipHashKey recordKey_{};
    // What the record key is wrapped under, and what that was made from.
    SipHashKey wrapKey_{};
    bool wrapHardened_ = false;
    std::array<unsigned char, 16> salt_{};
    Argon2idCost cost_{};
    SecureString wrapPassword_;
    bool wrapReady_ = false;
};

} // namespace kavelmark
