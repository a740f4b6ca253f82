/*
 * Checks how TOTP keys are stored as password entries. AddTotpEntry files a parsed otpauth URI
 * under a category it creates on first use, TotpValueIndex finds the value that holds a usable
 * URI, and EntryTotpCode computes a code from it. A label outside ASCII is stored converted in the
 * name and account, while the stored URI keeps its percent escapes. A label or parameter the
 * record cannot hold is refused and leaves the store unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "otp/TotpEntry.h"

namespace kavelmark
{
namespace
{

// The ASCII key of RFC 6238's SHA-1 vectors, in base32.
constexpr const char* kRfcUri = "otpauth://totp/RFC:tester?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8";

// Counts categories with this name by resuming FindCategory after each hit, until it returns an
// empty position.
std::size_t CategoriesNamed(const PasswordStore& store, std::string_view name)
{
    std::size_t count = 0;
    for (PasswordStore::Position p = store.FindCategory(name); p;
         p = store.FindCategory(name, store.GetNextPosition(p)))
    {
        ++count;
    }
    return count;
}

// Uses EXPECT rather than ASSERT, so a failed parse is reported but AddTotpEntry is still tried
// and its position returned.
PasswordStore::Position Add(PasswordStore& store, std::string_view text)
{
    TotpUri uri;
    EXPECT_EQ(ParseTotpUri(text, uri), TotpUriError::None) << text;
    PasswordStore::Position added;
    EXPECT_EQ(AddTotpEntry(store, text, uri, added), TotpStoreError::None) << text;
    return added;
}

TEST(TotpEntryTest, TheFirstAdditionAddsTheCategoryOnce)
{
    PasswordStore store;
    ASSERT_FALSE(store.FindCategory("Zwei-Faktor"));
    // From the label "RFC:tester", the part before the colon becomes the name and value 3, and the
    // part after it becomes value 1. The whole URI is stored in value 2.
    const PasswordStore::Position first = Add(store, kRfcUri);
    Add(store, "otpauth://totp/alice?secret=JBFHX9CSUMMI2IFV");
    ASSERT_EQ(CategoriesNamed(store, "Zwei-Faktor"), 1u);
    const PasswordStore::Position category = store.FindCategory("Zwei-Faktor");
    EXPECT_EQ(std::string_view(store.GetCategoryLabel(category, 1)), "Konto");
    EXPECT_EQ(std::string_view(store.GetCategoryLabel(category, 2)), "Schl\xFCssel (*)");
    EXPECT_EQ(std::string_view(store.GetCategoryLabel(category, 3)), "Aussteller");

    EXPECT_EQ(std::string_view(store.GetEntryCategory(first)), "Zwei-Faktor");
    EXPECT_EQ(std::string_view(store.GetEntryName(first)), "RFC");
    EXPECT_EQ(std::string_view(store.GetEntryValue(first, 1)), "tester");
    EXPECT_EQ(std::string_view(store.GetEntryValue(first, 2)), kRfcUri);
    EXPECT_EQ(std::string_view(store.GetEntryValue(first, 3)), "RFC");
    EXPECT_EQ(TotpValueIndex(store, first), 2);
    // RFC 6238 Appendix B, SHA-1 at 59 s: one second left.
    TotpCode code;
    // At 59 seconds with a 30-second period the code comes from step 1, which ends at 60, so
    // 60-59=1 second is left.
    ASSERT_TRUE(EntryTotpCode(store, first, 59, code));
    EXPECT_EQ(std::string_view(code.code), "94287082");
    EXPECT_EQ(code.secondsLeft, 1);
}

TEST(TotpEntryTest, OnlyAUriInASecretValueShowsCodes)
{
    PasswordStore store;
    // FTP: User, Password (*), Host.
    const PasswordStore::Position secret = store.AddEntry("FTP", "a", "", "user", kRfcUri, "host");
    // The same URI in the third value, which is not the secret one, gives index 0.
    const PasswordStore::Position open = store.AddEntry("FTP", "b", "", "user", "pw", kRfcUri);
    // A URI in the secret value but without a secret parameter also gives 0.
    const PasswordStore::Position plain = store.AddEntry("FTP", "c", "", "user", "otpauth://totp/x", "host");
    EXPECT_EQ(TotpValueIndex(store, secret), 2);
    EXPECT_EQ(TotpValueIndex(store, open), 0);
    EXPECT_EQ(TotpValueIndex(store, plain), 0);
    TotpCode code;
    EXPECT_FALSE(EntryTotpCode(store, plain, 59, code));
    // When there is no code, the code field stays empty.
    EXPECT_TRUE(code.code.empty());
}

TEST(TotpEntryTest, ALabelBeyondAsciiIsKeptEscapedAndInCodePage1252)
{
    PasswordStore store;
    const PasswordStore::Position entry = Add(store, "otpauth://totp/M\xC3\xBCller?secret=JBFHX9CSUMMI2IFV");
    // The UTF-8 label is stored as the single byte escaped here, both in the account and in the
    // name.
    EXPECT_EQ(std::string_view(store.GetEntryValue(entry, 1)), "M\xFCller");
    EXPECT_EQ(std::string_view(store.GetEntryName(entry)), "M\xFCller");
    EXPECT_EQ(std::string_view(store.GetEntryValue(entry, 2)), "otpauth://totp/M%C3%BCller?secret=JBFHX9CSUMMI2IFV");
    EXPECT_EQ(TotpValueIndex(store, entry), 2);
}

TEST(TotpEntryTest, WhatTheFileCannotHoldIsRefusedAndNothingStored)
{
    const char* const refused[] = {
        "otpauth://totp/a_%7C_b?secret=JBFHX9CSUMMI2IFV",                  // the record separator
        "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&issuer=Bank_%7C",        // ends in half of it
        "otpauth://totp/%D0%98%D0%B2%D0%B0%D0%BD?secret=JBFHX9CSUMMI2IFV", // Cyrillic
        "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&image=a_|_b",
    };
    for (const char* text : refused)
    {
        PasswordStore store;
        // Compares with the count before the call rather than with zero, since a new store may
        // already hold records.
        const std::size_t before = store.GetCount();
        TotpUri uri;
        ASSERT_EQ(ParseTotpUri(text, uri), TotpUriError::None) << text;
        PasswordStore::Position added;
        EXPECT_EQ(AddTotpEntry(store, text, uri, added), TotpStoreError::NotStorable) << text;
        // On refusal, the returned position stays empty.
        EXPECT_FALSE(added) << text;
        EXPECT_EQ(store.GetCount(), before) << text;
    }
}

} // namespace
} // namespace kavelmark
