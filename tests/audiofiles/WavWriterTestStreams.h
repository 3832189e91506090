#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace testing_support
{
/** An output stream that counts every byte but keeps only the first ones, so files of many
    gigabytes can be written without a disk. It can refuse seeks or fail writes past a limit. */
class HeadKeepingOutputStream : public juce::OutputStream
{
public:
    explicit HeadKeepingOutputStream (size_t headBytesToKeep = 1 << 16) : headLimit (headBytesToKeep) {}

    void flush() override {}

    bool setPosition (juce::int64 newPosition) override
    {
        if (! seekable && (juce::uint64) newPosition != position)
            return false;

        if (newPosition < 0 || (juce::uint64) newPosition > size)
            return false;

        position = (juce::uint64) newPosition;
        return true;
    }

    juce::int64 getPosition() override { return (juce::int64) position; }

    bool write (const void* data, size_t numBytes) override
    {
        ++writeCalls;

        if (position + numBytes > failWritesBeyond)
            return false;

        if (position < headLimit)
        {
            const auto toKeep = std::min ((juce::uint64) numBytes, (juce::uint64) headLimit - position);

            if (head.size() < position + toKeep)
                head.resize ((size_t) (position + toKeep));

            std::memcpy (head.data() + position, data, (size_t) toKeep);
        }

        position += numBytes;
        size = std::max (size, position);
        return true;
    }

    juce::uint32 u32At (size_t offset) const { return juce::ByteOrder::littleEndianInt (head.data() + offset); }
    juce::uint16 u16At (size_t offset) const { return juce::ByteOrder::littleEndianShort (head.data() + offset); }
    juce::uint64 u64At (size_t offset) const { return juce::ByteOrder::littleEndianInt64 (head.data() + offset); }
    juce::String idAt (size_t offset) const { return juce::String (reinterpret_cast<const char*> (head.data() + offset), 4); }

    const size_t headLimit;
    std::vector<juce::uint8> head;
    juce::uint64 position = 0, size = 0;
    juce::uint64 failWritesBeyond = std::numeric_limits<juce::uint64>::max();
    bool seekable = true;
    int writeCalls = 0;
};

/** Hands everything to a stream it does not own, so a test can inspect that stream after the
    writer that owned this one is gone. */
class ForwardingOutputStream : public juce::OutputStream
{
public:
    explicit ForwardingOutputStream (juce::OutputStream& targetStream) : target (targetStream) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};

/** An input stream over a head of real bytes followed by zeros up to a given total length: reads
    back what HeadKeepingOutputStream kept, at the size the file would have on disk. */
class HeadAndZerosInputStream : public juce::InputStream
{
public:
    HeadAndZerosInputStream (std::vector<juce::uint8> headBytes, juce::uint64 totalLength)
        : head (std::move (headBytes)), length (totalLength) {}

    juce::int64 getTotalLength() override { return (juce::int64) length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return (juce::int64) position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = (juce::uint64) juce::jlimit ((juce::int64) 0, (juce::int64) length, newPosition);
        return true;
    }

    int read (void* dest, int numBytes) override
    {
        const auto n = (int) std::min ((juce::uint64) juce::jmax (0, numBytes), length - position);
        auto* d = static_cast<juce::uint8*> (dest);

        for (int i = 0; i < n; ++i)
        {
            const auto p = position + (juce::uint64) i;
            d[i] = p < head.size() ? head[(size_t) p] : 0;
        }

        position += (juce::uint64) n;
        return n;
    }

private:
    std::vector<juce::uint8> head;
    juce::uint64 length, position = 0;
};
} // namespace testing_support
