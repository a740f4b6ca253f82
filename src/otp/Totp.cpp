/*
 * Turns a key and counter into an HOTP code, and a time into the counter and remaining seconds of
 * a TOTP code.
 */
#include "otp/Totp.h"

#include "platform/SecureMemory.h"

namespace kavelmark
{

SecureString HotpCode(OtpHash hash, std::string_view key, std::uint64_t counter, int digits)
{
    char message[8];
    // The counter is written as eight bytes, most significant first.
    for (int i = 7; i >= 0; --i)
    {
        message[i] = static_cast<char>(counter & 0xFFu);
        counter >>= 8;
    }
    const SecureString mac = OtpHmac(hash, key, std::string_view(message, sizeof message));
    const auto byte = [&mac](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(mac[i])); };
    // The low four bits of the last MAC byte pick an offset from 0 to 15, so offset + 3 is at most
    // 18, inside even SHA-1's 20 bytes.
    const std::size_t offset = byte(mac.size() - 1) & 0x0Fu;
    std::uint32_t value =
        ((byte(offset) & 0x7Fu) << 24) | (byte(offset + 1) << 16) | (byte(offset + 2) << 8) | byte(offset + 3);
    SecureString code(static_cast<std::size_t>(digits), '0');
    // Filling from the right keeps value modulo 10^digits, with leading zeros.
    for (int i = digits - 1; i >= 0; --i)
    {
        code[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    WipeBytes(&value, sizeof value);
    return code;
}

TotpCode ComputeTotp(OtpHash hash, std::string_view key, int digits, std::uint32_t period, std::int64_t unixTime)
{
    const std::uint64_t seconds = unixTime < 0 ? 0 : static_cast<std::uint64_t>(unixTime);
    TotpCode result;
    result.code = HotpCode(hash, key, seconds / period, digits);
    // With period 30, time 59 gives counter 1 and 1 second left; time 60 gives counter 2 and 30
    // seconds.
    result.secondsLeft = static_cast<int>(period - seconds % period);
    return result;
}

} // namespace kavelmark
