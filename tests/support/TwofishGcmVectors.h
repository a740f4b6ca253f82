/*
 * Known-answer tests for Twofish in GCM with a 32-byte key, a 12-byte nonce and a 16-byte tag, all
 * given as hex strings. FromHex turns one string into bytes, PartsOf decodes a whole Vector into
 * Parts, and Key and Nonce hand out fixed-size spans of the decoded key and nonce. AsText views
 * bytes as a string_view for interfaces that take text.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavelmark::testing
{

inline std::vector<unsigned char> FromHex(std::string_view hex)
{
    std::vector<unsigned char> bytes;
    // Reads two hex digits at a time; "" gives an empty vector, as the empty associated data and
    // plaintexts need, and an odd final digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

inline std::string_view AsText(const std::vector<unsigned char>& bytes)
{
    // The view borrows the vector's storage, so it is valid only while that vector lives
    // unchanged.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Known answers computed outside the project, with libnettle's generic GCM over libnettle's
// Twofish and cross-checked with a GCM written from NIST SP 800-38D; each names its line in the
// vector file twofish-gcm.txt that they were copied from.
struct Vector
{
    const char* source;
    const char* key;
    const char* nonce;
    const char* aad;
    const char* plaintext;
    const char* ciphertext;
    const char* tag;
};
// Each ciphertext has as many hex digits as its plaintext, and each tag has 32, which is 16 bytes.
inline const Vector kGcmVectors[] = {
    {"twofish-gcm.txt:6, empty plaintext, empty associated data",
     "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "23d1247eff4ca8cbb378df118369821e"},
    {"twofish-gcm.txt:14, one block, no associated data",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "000102030405060708090a0b", "",
     "000102030405060708090a0b0c0d0e0f", "4e27bf83ebb18dc37495ae47fbdfab4e", "52e6277a57c3142f399e926c776a7d60"},
    {"twofish-gcm.txt:22, 37 bytes with 20 bytes of associated data",
     "6465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f80818283", "28292a2b2c2d2e2f30313233",
     "4b6176656c6d61726b2056302e34206865616465",
     "4b656e6e776f72742d446174656920e4f6fc3a205a65696c6520310d0a5a65696c652032",
     "0303230cd563925191ca5667458aeb87d0bba56d9790da52178c8dcbff74bfa2bf47dae4", "87b5e45024b53580c014d45fceb067d4"},
    {"twofish-gcm.txt:30, 80 bytes, 116 bytes of associated data",
     "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5", "3c3c3c3c3c3c3c3c3c3c3c3c",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f3031323334353637"
     "38393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f606162636465666768696a6b6c6d6e6f"
     "70717273",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f3031323334353637"
     "38393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f",
     "ccd29e12b2f47eaa5c07ed04695dd9ab62ae905cd874f3a0caa04005c8599c319742a538ad7ecbb19cbad921e0577d7bcbdb0f572a3f4ca3"
     "2d960405e05ff442b06aba3d15ae515cacdc334bb8086ab8",
     "38d05e7a9bc8d3135b8834e0efb25c40"},
};

struct Parts
{
    std::vector<unsigned char> key, nonce, aad, plaintext, ciphertext, tag;
};

inline Parts PartsOf(const Vector& vector)
{
    return {FromHex(vector.key),       FromHex(vector.nonce),      FromHex(vector.aad),
            FromHex(vector.plaintext), FromHex(vector.ciphertext), FromHex(vector.tag)};
}

inline std::span<const unsigned char, 32> Key(const Parts& parts)
{
    // The fixed extent assumes at least 32 decoded key bytes; every key in kGcmVectors has 64 hex
    // digits.
    return std::span<const unsigned char, 32>(parts.key.data(), 32);
}
inline std::span<const unsigned char, 12> Nonce(const Parts& parts)
{
    // Every nonce in kGcmVectors has 24 hex digits, which gives the 12 bytes this span assumes.
    return std::span<const unsigned char, 12>(parts.nonce.data(), 12);
}

} // namespace kavelmark::testing
