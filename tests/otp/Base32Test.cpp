#include <gtest/gtest.h>

#include <string>

#include "otp/Base32.h"

namespace kavelmark
{
namespace
{

struct Base32Case
{
    const char* text;
    Base32Error error;
    std::string bytes;
};

// The vectors of RFC 4648 section 10, then the forms key URIs use, then broken ones.
const Base32Case kCases[] = {
    {"", Base32Error::None, ""},
    {"MY======", Base32Error::None, "f"},
    {"MZXQ====", Base32Error::None, "fo"},
    {"MZXW6===", Base32Error::None, "foo"},
    {"MZXW6YQ=", Base32Error::None, "foob"},
    {"MZXW6YTB", Base32Error::None, "fooba"},
    {"MZXW6YTBOI======", Base32Error::None, "foobar"},
    // Unpadded and in small letters, as sites write them.
    {"MZXW6YTBOI", Base32Error::None, "foobar"},
    {"mzxw6ytboi", Base32Error::None, "foobar"},
    {"JBSWY3DPEHPK3PXP", Base32Error::None, std::string("Hello!\xDE\xAD\xBE\xEF")},
    // Digits 0, 1, 8 and 9 are not in the alphabet; nor are spaces or hyphens.
    {"MZXW6YT1", Base32Error::BadCharacter, ""},
    {"MZXW0YTB", Base32Error::BadCharacter, ""},
    {"MZXW 6YTB", Base32Error::BadCharacter, ""},
    {"MZXW-6YTB", Base32Error::BadCharacter, ""},
    {"MY==A===", Base32Error::BadCharacter, ""},
    // A last group of 1, 3 or 6 characters cannot end on a byte; padding must fill the group.
    {"M", Base32Error::BadLength, ""},
    {"MZX", Base32Error::BadLength, ""},
    {"MZXW6Y", Base32Error::BadLength, ""},
    {"MY=====", Base32Error::BadLength, ""},
    {"MZXW6YTB========", Base32Error::BadLength, ""},
};

TEST(Base32Test, DecodesTheStandardVectorsAndRefusesBrokenText)
{
    for (const Base32Case& c : kCases)
    {
        SecureString bytes("left over");
        EXPECT_EQ(DecodeBase32(c.text, bytes), c.error) << c.text;
        EXPECT_EQ(std::string_view(bytes), c.bytes) << c.text;
    }
}

} // namespace
} // namespace kavelmark
