/*
 * Reads every Vorbis comment of an Ogg file through libvorbisfile, which reads a
 * RegularFileInputStream through callbacks, and builds comment lists from the framework's metadata
 * keys. read() opens only the stream headers and treats any failed read of the underlying file as
 * a failure. It copies each comment with its stored length, so embedded zero bytes survive.
 * fromMetadata() maps the eight framework keys to their Vorbis names.
 */
#include "audiofiles/OggVorbisComments.h"
#include "audiofiles/RegularFileInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstring>
#include <vorbis/vorbisfile.h>

namespace
{
size_t readCallback (void* dest, size_t size, size_t count, void* stream)
{
    // Returns the number of whole items read, as fread does; a request is capped at 2^30 bytes so
    // it fits the stream's int argument, and a size of 0 returns 0 instead of dividing by zero.
    return size == 0 ? 0 : (size_t) static_cast<RegularFileInputStream*> (stream)->read (dest, (int) juce::jmin ((size_t) 1 << 30, size * count)) / size;
}

int seekCallback (void* stream, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<RegularFileInputStream*> (stream);

    // Offsets from the current position or from the end are turned into absolute ones, and
    // setPosition clamps a negative result to 0.
    if (whence == SEEK_CUR)
        offset += in->getPosition();
    else if (whence == SEEK_END)
        offset += in->getTotalLength();

    return in->setPosition (offset) ? 0 : -1;
}

long tellCallback (void* stream)
{
    return (long) static_cast<RegularFileInputStream*> (stream)->getPosition();
}
} // namespace

bool OggVorbisComments::isOggFile (const juce::File& file)
{
    RegularFileInputStream in (file);
    char magic[4] {};
    return in.openedOk() && in.read (magic, 4) == 4 && std::memcmp (magic, "OggS", 4) == 0;
}

bool OggVorbisComments::read (const juce::File& file, List& comments)
{
    comments.clear();
    RegularFileInputStream in (file);

    if (! in.openedOk())
        return false;

    // There is no close callback because the stream lives in this stack frame and closes itself
    // when the function returns.
    const ov_callbacks callbacks { readCallback, seekCallback, nullptr, tellCallback };
    OggVorbis_File vf;

    // Only the headers: the comments are the second of them.
    if (ov_test_callbacks (&in, &vf, nullptr, 0, callbacks) != 0)
        return false;

    // The headers may parse from the bytes that did arrive, so any failed read while parsing makes
    // the result untrusted.
    bool ok = in.getNumFailedReads() == 0;

    if (const auto* vc = ok ? ov_comment (&vf, -1) : nullptr)
    {
        for (int i = 0; i < vc->comments; ++i)
            comments.emplace_back (vc->user_comments[i], (size_t) juce::jmax (0, vc->comment_lengths[i]));
    }
    else
    {
        ok = false;
    }

    // Frees what libvorbisfile allocated, on both paths once the open succeeded.
    ov_clear (&vf);
    return ok;
}

OggVorbisComments::List OggVorbisComments::fromMetadata (const juce::StringPairArray& metadata)
{
    using Format = juce::OggVorbisAudioFormat;
    const std::pair<const char*, const char*> names[] = {
        { Format::encoderName, "ENCODER" }, { Format::id3title, "TITLE" }, { Format::id3artist, "ARTIST" },
        { Format::id3album, "ALBUM" }, { Format::id3comment, "COMMENT" }, { Format::id3date, "DATE" },
        { Format::id3genre, "GENRE" }, { Format::id3trackNumber, "TRACKNUMBER" }
    };

    List comments;

    for (const auto& [key, name] : names)
    {
        const auto value = metadata[key];

        // Empty values are skipped; for example, metadata with only a title and an artist gives a
        // TITLE entry, then an ARTIST entry, in this table's order.
        if (value.isNotEmpty())
            comments.push_back (std::string (name) + "=" + value.toStdString());
    }

    return comments;
}
