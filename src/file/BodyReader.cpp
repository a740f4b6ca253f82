#include "file/BodyReader.h"

#include <array>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace kavelmark
{
namespace
{

constexpr std::size_t kBlock = CipherEngine::kBlockSize;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// A ring of slices between the reading thread and the decrypting ones. The reader fills the
// slices in turn, any thread decrypts a filled one, and the reader hands them on in turn once
// decrypted. Handing over is a flag each way: waking a sleeping thread costs more than a slice
// takes to decrypt, so that the reader decrypts slices itself while it waits.
class SliceRing
{
public:
    SliceRing(const SliceDecrypt& decrypt, unsigned threads, std::size_t sliceSize)
        : decrypt_(decrypt), slots_(2 * threads)
    {
        for (Slot& slot : slots_)
        {
            slot.bytes.resize(sliceSize);
        }
        for (unsigned i = 1; i < threads; ++i)
        {
            try
            {
                workers_.emplace_back([this] { Work(); });
            }
            catch (const std::system_error&)
            {
                break; // fewer threads: the reader does more of the work
            }
        }
    }

    ~SliceRing()
    {
        Stop();
    }

    std::size_t Size() const
    {
        return slots_.size();
    }

    // The slice's bytes and carry once whoever decrypts it is done with them.
    std::string_view AwaitDecrypted(std::size_t index, BodyBlock& carry)
    {
        Slot& slot = slots_[index];
        while (slot.state.load(std::memory_order_acquire) != State::Decrypted)
        {
            if (!DecryptOne())
            {
                Pause();
            }
        }
        carry = slot.carry;
        return {slot.bytes.data(), slot.length};
    }

    // Room for the next slice's ciphertext in an empty slot.
    char* Fill(std::size_t index)
    {
        return slots_[index].bytes.data();
    }

    void Hand(std::size_t index, std::size_t length, std::uint64_t offset, const BodyBlock& carry)
    {
        Slot& slot = slots_[index];
        slot.length = length;
        slot.offset = offset;
        slot.carry = carry;
        slot.state.store(State::Filled, std::memory_order_release);
    }

    void Empty(std::size_t index)
    {
        slots_[index].state.store(State::Empty, std::memory_order_release);
    }

    // Waits for the slices out with the workers and lets the workers go.
    void Stop()
    {
        for (std::size_t i = 0; i < slots_.size(); ++i)
        {
            if (slots_[i].state.load(std::memory_order_acquire) != State::Empty)
            {
                BodyBlock ignored{};
                AwaitDecrypted(i, ignored);
            }
        }
        closing_.store(true, std::memory_order_release);
        for (std::thread& worker : workers_)
        {
            worker.join();
        }
        workers_.clear();
    }

private:
    enum class State
    {
        Empty,
        Filled,
        Taken,
        Decrypted,
    };

    struct Slot
    {
        SecureString bytes;
        std::size_t length = 0;
        std::uint64_t offset = 0;
        BodyBlock carry{};
        std::atomic<State> state{State::Empty};
    };

    // Takes one filled slot and decrypts it; false when none is waiting.
    bool DecryptOne()
    {
        for (Slot& slot : slots_)
        {
            State expected = State::Filled;
            if (slot.state.load(std::memory_order_relaxed) == State::Filled &&
                slot.state.compare_exchange_strong(expected, State::Taken, std::memory_order_acquire))
            {
                auto* bytes = reinterpret_cast<unsigned char*>(slot.bytes.data());
                decrypt_(bytes, slot.length, slot.offset, slot.carry);
                slot.state.store(State::Decrypted, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    void Work()
    {
        // A reader held up by a slow disk leaves the core to others after a while.
        constexpr unsigned kSpinsBeforeYield = 4096;
        unsigned idle = 0;
        while (!closing_.load(std::memory_order_acquire))
        {
            if (DecryptOne())
            {
                idle = 0;
            }
            else if (++idle < kSpinsBeforeYield)
            {
                Pause();
            }
            else
            {
                std::this_thread::yield();
            }
        }
        CbcDecryptor::WipeThreadStack();
    }

    const SliceDecrypt& decrypt_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::atomic<bool> closing_{false};
};

BodySlicing& Slicing()
{
    static BodySlicing slicing;
    return slicing;
}

} // namespace

BodySlicing SetBodySlicing(BodySlicing slicing)
{
    const BodySlicing previous = Slicing();
    Slicing() = slicing;
    return previous;
}

bool ReadDecryptedSlices(ByteSource& source, std::uint64_t length, const SliceDecrypt& decrypt,
                         const SliceConsume& consume)
{
    if (length > source.Remaining())
    {
        return false;
    }
    const BodySlicing slicing = Slicing();
    const std::size_t sliceSize = slicing.sliceSize;
    const unsigned threads =
        slicing.threads != 0 ? slicing.threads : CipherEngine::DecryptThreadsFor(static_cast<std::size_t>(length));
    SliceRing ring(decrypt, threads, sliceSize);
    const std::size_t slices = static_cast<std::size_t>((length + sliceSize - 1) / sliceSize);
    BodyBlock previous{};
    // Slice n goes into slot n % Size(), whose last slice n - Size() is handed on first.
    for (std::size_t n = 0; n < slices + ring.Size(); ++n)
    {
        const std::size_t slot = n % ring.Size();
        if (n >= ring.Size() && n - ring.Size() < slices)
        {
            BodyBlock carry{};
            const std::string_view plain = ring.AwaitDecrypted(slot, carry);
            const bool wanted = consume(plain, carry);
            ring.Empty(slot);
            if (!wanted)
            {
                return false;
            }
        }
        if (n < slices)
        {
            const std::uint64_t offset = std::uint64_t{n} * sliceSize;
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, length - offset));
            char* bytes = ring.Fill(slot);
            if (source.Read(bytes, size) != size)
            {
                return false;
            }
            ring.Hand(slot, size, offset, previous);
            // Only a whole slice has a slice after it.
            if (size == sliceSize)
            {
                std::memcpy(previous.data(), bytes + size - kBlock, kBlock);
            }
        }
    }
    return true;
}

bool ReadDecryptedBody(ByteSource& source, std::uint64_t length, const CbcDecryptor& cipher,
                       const std::function<bool(std::string_view)>& consume)
{
    if (length % kBlock != 0)
    {
        return false;
    }
    // The first block's initial value is zero: the carry of the first slice.
    const SliceDecrypt decrypt = [&cipher](unsigned char* bytes, std::size_t size, std::uint64_t, BodyBlock& carry)
    { cipher.DecryptBlocks(bytes, bytes, size, carry.data()); };
    return ReadDecryptedSlices(source, length, decrypt,
                               [&consume](std::string_view plain, const BodyBlock&) { return consume(plain); });
}

} // namespace kavelmark
