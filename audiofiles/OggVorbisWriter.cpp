/*
 * Encodes float samples to Ogg Vorbis with libvorbis and writes the pages to the stream that the
 * writer owns. create() sets up VBR encoding, stores the given comments byte for byte, starts the
 * analysis and stream state, and writes the three header packets at once. write() copies each
 * channel into the encoder's buffer at its Vorbis position, and encode() turns finished blocks
 * into packets and full pages. The destructor marks the end with a zero-sample encode that flushes
 * the last page. The ok flag goes false at the first refused page and makes every later write
 * fail.
 */
#include "audiofiles/OggVorbisWriter.h"
#include "audiofiles/VorbisChannelOrder.h"

#include <cstring>
#include <vorbis/vorbisenc.h>

// Holds the libvorbis and libogg state; started records whether the analysis, block and stream
// states were initialised, since only then may they be cleared.
struct OggVorbisWriter::Encoder
{
    Encoder() { vorbis_info_init (&info); }

    ~Encoder()
    {
        // When create() fails before analysis init, only info and comment exist, so the other
        // states must not be cleared.
        if (started)
        {
            ogg_stream_clear (&stream);
            vorbis_block_clear (&block);
            vorbis_dsp_clear (&dsp);
        }

        vorbis_comment_clear (&comment);
        vorbis_info_clear (&info);
    }

    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool started = false;
};

OggVorbisWriter::OggVorbisWriter (juce::OutputStream* stream, double rate, int channels)
    : juce::AudioFormatWriter (stream, "Ogg-Vorbis file", rate, (unsigned int) channels, 32),
      encoder (std::make_unique<Encoder>())
{
    // The samples arrive as 32-bit float values carried in the int arrays.
    usesFloatingPointData = true;
    // It is initialised here so the Encoder destructor can always clear it, even when create()
    // gives up.
    vorbis_comment_init (&encoder->comment);
}

std::unique_ptr<OggVorbisWriter> OggVorbisWriter::create (juce::OutputStream* stream, double sampleRate, int numChannels,
                                                          int qualityOptionIndex, const OggVorbisComments::List& comments)
{
    // Rejects input that libvorbis cannot take before any writer exists, so the caller keeps the
    // stream.
    if (stream == nullptr || numChannels <= 0 || numChannels > 255 || sampleRate <= 0.0)
        return {};

    std::unique_ptr<OggVorbisWriter> writer (new OggVorbisWriter (stream, sampleRate, numChannels));
    auto& e = *writer->encoder;

    // Example: quality option 4 gives 0.4; option 10 and above is clamped to 1.0, and a negative
    // option to 0.
    if (vorbis_encode_init_vbr (&e.info, numChannels, (long) sampleRate,
                                juce::jlimit (0.0f, 1.0f, (float) qualityOptionIndex * 0.1f)) != 0)
    {
        // Clearing output keeps the base class destructor from deleting the stream on this
        // failure.
        writer->output = nullptr;   // still the caller's
        return {};
    }

    // Each one whole, with its length: a value may hold any byte, a second "=" or a line break.
    for (const auto& c : comments)
    {
        const auto index = (size_t) e.comment.comments;
        // Adding an empty entry reserves the slot and its length field, and its buffer is then
        // grown to hold the raw bytes.
        vorbis_comment_add (&e.comment, "");
        auto* stored = static_cast<char*> (_ogg_realloc (e.comment.user_comments[index], c.size() + 1));

        // If the reallocation fails, the empty entry stays in place, so that comment is written as
        // empty.
        if (stored == nullptr)
            continue;

        std::memcpy (stored, c.data(), c.size());
        stored[c.size()] = 0;
        e.comment.user_comments[index] = stored;
        e.comment.comment_lengths[index] = (int) c.size();
    }

    vorbis_analysis_init (&e.dsp, &e.info);
    vorbis_block_init (&e.dsp, &e.block);
    // Each stream gets a random serial number.
    ogg_stream_init (&e.stream, juce::Random::getSystemRandom().nextInt());
    e.started = true;

    ogg_packet identification, commentPacket, setup;
    vorbis_analysis_headerout (&e.dsp, &e.comment, &identification, &commentPacket, &setup);
    ogg_stream_packetin (&e.stream, &identification);
    ogg_stream_packetin (&e.stream, &commentPacket);
    ogg_stream_packetin (&e.stream, &setup);

    // write() uses this map when it is present and the identity order when it is null.
    writer->channelMap = VorbisChannelOrder::vorbisIndices (numChannels);
    // Flushing puts the header packets into pages of their own before any audio page.
    writer->ok = writer->writePages (true);
    return writer;
}

OggVorbisWriter::~OggVorbisWriter()
{
    // Only a started encoder holds packets to finish; after a failed create(), output is null and
    // nothing is touched.
    if (encoder->started)
    {
        // No more samples: the last packets and the page that ends the stream.
        if (ok)
            encode (0);

        output->flush();
    }
}

bool OggVorbisWriter::write (const int** samplesToWrite, int numSamples)
{
    if (! ok || numSamples < 0)
        return false;

    if (numSamples == 0)
        return true;

    // The encoder's buffer has one float array per channel, each at least numSamples long.
    auto** buffer = vorbis_analysis_buffer (&encoder->dsp, numSamples);

    for (int c = 0; c < (int) numChannels; ++c)
    {
        auto* dest = buffer[channelMap != nullptr ? channelMap[c] : c];

        // A null channel becomes silence at its mapped place.
        if (const auto* source = samplesToWrite[c])
            std::memcpy (dest, source, sizeof (float) * (size_t) numSamples);
        else
            juce::zeromem (dest, sizeof (float) * (size_t) numSamples);
    }

    return encode (numSamples);
}

bool OggVorbisWriter::encode (int numSamples)
{
    auto& e = *encoder;
    // Passing zero samples tells libvorbis that the input has ended.
    vorbis_analysis_wrote (&e.dsp, numSamples);

    // Each full block is analysed and its packets are pushed into the stream, and complete pages
    // go out as soon as they exist.
    while (vorbis_analysis_blockout (&e.dsp, &e.block) == 1)
    {
        vorbis_analysis (&e.block, nullptr);
        vorbis_bitrate_addblock (&e.block);

        ogg_packet packet;

        while (vorbis_bitrate_flushpacket (&e.dsp, &packet) == 1)
            ogg_stream_packetin (&e.stream, &packet);

        if (! writePages (false))
            return ok = false;
    }

    // The end of the stream leaves its last page unfinished until flushed.
    if (numSamples == 0 && ! writePages (true))
        return ok = false;

    return true;
}

bool OggVorbisWriter::writePages (bool flush)
{
    ogg_page page;

    // pageout returns only full pages, while flush forces out whatever is buffered, which both the
    // headers and the end of the stream need.
    while ((flush ? ogg_stream_flush (&encoder->stream, &page) : ogg_stream_pageout (&encoder->stream, &page)) != 0)
        if (! output->write (page.header, (size_t) page.header_len) || ! output->write (page.body, (size_t) page.body_len))
            return false;

    return true;
}
