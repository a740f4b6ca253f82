/*
 * Computes HMACs for one-time codes with Nettle, choosing the hash context and functions by
 * OtpHash.
 */
#include "otp/OtpHash.h"

#include <nettle/hmac.h>

#include "platform/SecureMemory.h"

namespace kavelmark
{

namespace
{

// Runs one Nettle HMAC: set the key, feed the message, write digestSize bytes, then wipe the
// context that holds the keyed state.
template <class Context, class SetKey, class Update, class Digest>
SecureString Mac(std::size_t digestSize, std::string_view key, std::string_view message, SetKey setKey, Update update,
                 Digest digest)
{
    Context context;
    setKey(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    update(&context, message.size(), reinterpret_cast<const std::uint8_t*>(message.data()));
    // The digest is written straight into a secure string sized beforehand.
    SecureString mac(digestSize, '\0');
    digest(&context, digestSize, reinterpret_cast<std::uint8_t*>(mac.data()));
    WipeBytes(&context, sizeof context);
    return mac;
}

} // namespace

SecureString OtpHmac(OtpHash hash, std::string_view key, std::string_view message)
{
    switch (hash)
    {
    case OtpHash::Sha256:
        return Mac<hmac_sha256_ctx>(SHA256_DIGEST_SIZE, key, message, hmac_sha256_set_key, hmac_sha256_update,
                                    hmac_sha256_digest);
    case OtpHash::Sha512:
        return Mac<hmac_sha512_ctx>(SHA512_DIGEST_SIZE, key, message, hmac_sha512_set_key, hmac_sha512_update,
                                    hmac_sha512_digest);
    // Sha1 breaks out of the switch so SHA-1 also serves any value outside the listed cases.
    case OtpHash::Sha1:
        break;
    }
    return Mac<hmac_sha1_ctx>(SHA1_DIGEST_SIZE, key, message, hmac_sha1_set_key, hmac_sha1_update, hmac_sha1_digest);
}

} // namespace kavelmark
