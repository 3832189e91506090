/*
 * Writes float audio to files in one of four formats, or to a set of mono WAV files, and can check
 * the written file afterwards. The static helpers pick a format from the file extension, a bit
 * depth the format supports, and an Ogg Vorbis quality that matches an existing file. open()
 * builds one writer per stream and records whether each channel's file holds floats. write() and
 * encodeFrames() then pass data through toIntChannels(), which converts integer channels into
 * reused buffers and hands float channels over as they are. close(), which the destructor also
 * calls, deletes the writers, and deleting them completes the files.
 */
#include "editor/WaveFileOutput.h"

#include "audiofiles/OggVorbisWriter.h"
#include "audiofiles/RegularFileInputStream.h"

#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatWriter.h"
#include "audiofiles/WavChannelLayout.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#if JUCE_USE_OGGVORBIS
 #define OV_EXCLUDE_STATIC_CALLBACKS
 #include <vorbis/vorbisfile.h>
#endif

WaveFileOutput::WaveFileOutput() = default;

WaveFileOutput::~WaveFileOutput()
{
    close();
}

std::unique_ptr<juce::AudioFormat> WaveFileOutput::createFormatForFile (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".wav" || ext == ".bwf")
        return std::make_unique<juce::mod::WavAudioFormat>();

    if (ext == ".aif" || ext == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();

   #if JUCE_USE_FLAC
    if (ext == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
   #endif

   #if JUCE_USE_OGGVORBIS
    if (ext == ".ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();
   #endif

    return {};
}

// For example, requesting 20 bits from depths {16, 24, 32} gives 24, and requesting 64 gives 32. A
// format that lists no depths gets the requested value back.
int WaveFileOutput::chooseBitDepth (juce::AudioFormat& fmt, int requestedBits)
{
    auto depths = fmt.getPossibleBitDepths();

    if (depths.isEmpty() || depths.contains (requestedBits))
        return requestedBits;

    // The shallowest depth that holds every value, else the deepest there is.
    depths.sort();

    for (auto d : depths)
        if (d > requestedBits)
            return d;

    return depths.getLast();
}

int WaveFileOutput::chooseQualityOption (juce::AudioFormat& fmt, const juce::File& existingFile)
{
   #if JUCE_USE_OGGVORBIS
    // The options of the other formats are not bit rates (FLAC's are compression levels).
    if (dynamic_cast<juce::OggVorbisAudioFormat*> (&fmt) == nullptr || ! existingFile.existsAsFile())
        return 0;

    // The nominal rate that the encoder stored for the quality it was given; the average of a
    // variable rate depends on the sound and would lower the quality with each save.
    OggVorbis_File file;

    if (ov_fopen (existingFile.getFullPathName().toRawUTF8(), &file) != 0)
        return 0;

    const auto* info = ov_info (&file, -1);
    // A missing info block or a zero nominal rate falls through to the measured average.
    auto bitsPerSecond = info != nullptr ? (double) info->bitrate_nominal : 0.0;

    if (bitsPerSecond <= 0.0)
        bitsPerSecond = (double) ov_bitrate (&file, -1);

    ov_clear (&file);

    if (bitsPerSecond <= 0.0)
        return 0;

    // The options name the rates of 44.1 kHz stereo; other layouts come within a few percent.
    const auto options = fmt.getQualityOptions();

    // getDoubleValue reads the number at the start of the option text as kbit/s. For a file with a
    // nominal rate of 160000, the threshold is 152000, so an option of "160" qualifies unless an
    // earlier one already did.
    for (int i = 0; i < options.size(); ++i)
        if (options[i].getDoubleValue() * 1000.0 >= 0.95 * bitsPerSecond)
            return i;

    // The rate is above every option, so the highest is used; with no options the result is 0.
    return juce::jmax (0, options.size() - 1);
   #else
    juce::ignoreUnused (fmt, existingFile);
    return 0;
   #endif
}

bool WaveFileOutput::open (std::unique_ptr<juce::AudioFormat> fmt,
                           std::vector<std::unique_ptr<juce::OutputStream>> streams,
                           double sampleRate, int channels, int bits, const juce::StringPairArray& metadata,
                           int qualityOptionIndex, const OggVorbisComments::List* vorbisComments)
{
    // One identical entry per stream, so the size check in the other overload always passes.
    const std::vector<WaveTargetFormat> same (streams.size(), WaveTargetFormat { bits, metadata });
    return open (std::move (fmt), std::move (streams), sampleRate, channels, same, qualityOptionIndex, vorbisComments);
}

bool WaveFileOutput::open (std::unique_ptr<juce::AudioFormat> fmt,
                           std::vector<std::unique_ptr<juce::OutputStream>> streams,
                           double sampleRate, int channels, const std::vector<WaveTargetFormat>& streamFormats,
                           int qualityOptionIndex, const OggVorbisComments::List* vorbisComments)
{
    // Writers from an earlier open() complete their files before any state is reused.
    close();
    format = std::move (fmt);
    numChannels = channels;
    // Taken from the first entry before validation, so getBitsPerSample() reports it even when
    // open() fails.
    bitsPerSample = streamFormats.empty() ? 0 : streamFormats.front().bitsPerSample;

    const auto perChannelFiles = streams.size() > 1;

    // A multi-mono set needs exactly one stream per channel.
    if (format == nullptr || channels <= 0 || streams.empty() || streamFormats.size() != streams.size()
        || (perChannelFiles && (int) streams.size() != channels))
        return false;

    for (size_t i = 0; i < streams.size(); ++i)
    {
        auto& stream = streams[i];
        const auto& [bits, metadata] = streamFormats[i];

        if (stream == nullptr)
            return false;

        // Each member of a multi-mono set is written as a mono file.
        const auto writerChannels = perChannelFiles ? 1u : (unsigned int) channels;
        std::unique_ptr<juce::AudioFormatWriter> writer;

        // A WAV file keeps the channel mask it was read with; the other formats know only counts.
        if (! perChannelFiles && dynamic_cast<juce::OggVorbisAudioFormat*> (format.get()) != nullptr)
            writer = OggVorbisWriter::create (stream.get(), sampleRate, channels, qualityOptionIndex,
                                              vorbisComments != nullptr ? *vorbisComments
                                                                        : OggVorbisComments::fromMetadata (metadata));
        else if (! perChannelFiles && dynamic_cast<juce::mod::WavAudioFormat*> (format.get()) != nullptr)
            writer.reset (format->createWriterFor (stream.get(), sampleRate,
                                                   juce::mod::wavChannelSetForMetadata (metadata, channels),
                                                   bits, metadata, qualityOptionIndex));
        else
            writer.reset (format->createWriterFor (stream.get(), sampleRate, writerChannels, bits, metadata,
                                                   qualityOptionIndex));

        if (writer == nullptr)
            return false;   // the stream is still ours and goes with the vector

        // The release happens only after the writer exists, so a stream whose writer failed is
        // still destroyed with the vector.
        stream.release();   // the writer owns it now
        writers.push_back (std::move (writer));
    }

    // Taken once: a writer on another thread may rewrite its header (and this flag) after a failure.
    floatChannels.assign ((size_t) channels, writers.front()->isFloatingPoint());

    if (perChannelFiles)
        for (size_t c = 0; c < writers.size(); ++c)
            floatChannels[c] = writers[c]->isFloatingPoint();

    // intChannels start empty and grow on the first write. pointers has one extra slot for the
    // null that ends the channel array the writers read.
    intChannels.assign ((size_t) channels, {});
    pointers.assign ((size_t) channels + 1, nullptr);
    return true;
}

// Worked values: 0.5 gives 1073741824, -1.0 gives -2147483648 exactly, and 1.0 clamps to
// 2147483520. The clamp comes before conversion because converting a value outside the int range
// has no defined result.
void WaveFileOutput::floatToInt (const float* source, int* dest, int numSamples) noexcept
{
    // x * 2^31 is exact in float; the largest float below 2^31 is 2^31 - 128.
    constexpr float scale = 2147483648.0f;
    constexpr float lowest = -2147483648.0f;
    constexpr float highest = 2147483520.0f;
    int i = 0;

   #if defined(__SSE2__)
    const auto vScale = _mm_set1_ps (scale);
    const auto vLow = _mm_set1_ps (lowest);
    const auto vHigh = _mm_set1_ps (highest);

    for (; i + 4 <= numSamples; i += 4)
    {
        auto x = _mm_loadu_ps (source + i);
        // An unordered compare gives an all-zero mask only for NaN lanes, so the AND clears those
        // lanes.
        x = _mm_and_ps (x, _mm_cmpord_ps (x, x));                  // NaN to 0
        x = _mm_min_ps (_mm_max_ps (_mm_mul_ps (x, vScale), vLow), vHigh);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_cvtps_epi32 (x));   // rounds to nearest
    }
   #endif

    // This loop handles the leftover samples, or every sample without SSE2. nearbyint uses the
    // same current rounding mode as the vector conversion, so both paths give equal results.
    for (; i < numSamples; ++i)
    {
        const auto x = source[i];

        if (std::isnan (x))
            dest[i] = 0;
        else
            dest[i] = (int) std::nearbyint (juce::jlimit (lowest, highest, x * scale));
    }
}

const int* const* WaveFileOutput::toIntChannels (const float* const* channels, int numFrames)
{
    for (int c = 0; c < numChannels; ++c)
    {
        if (floatChannels[(size_t) c])
        {
            // The writer takes float data through its integer interface, bit for bit.
            pointers[(size_t) c] = reinterpret_cast<const int*> (channels[c]);
        }
        else
        {
            auto& ints = intChannels[(size_t) c];

            // The buffers only grow, so later shorter blocks reuse them without reallocating.
            if ((int) ints.size() < numFrames)
                ints.resize ((size_t) numFrames);

            floatToInt (channels[c], ints.data(), numFrames);
            pointers[(size_t) c] = ints.data();
        }
    }

    // The null that ends the array at index numChannels.
    pointers[(size_t) numChannels] = nullptr;
    return pointers.data();
}

bool WaveFileOutput::write (const float* const* channels, int numFrames)
{
    if (writers.empty() || numFrames < 0)
        return false;

    if (numFrames == 0)
        return true;

    // The result is also kept in pointers, which both branches below read.
    toIntChannels (channels, numFrames);

    // A single file, whether interleaved or mono, takes every channel in one call.
    if (writers.size() == 1)
        return writers.front()->write (pointers.data(), numFrames);

    for (size_t i = 0; i < writers.size(); ++i)
    {
        // Writer i of a multi-mono set gets channel i as a one-channel array that ends with null.
        const int* mono[] = { pointers[i], nullptr };

        // Stops at the first writer that refuses; frames already given to earlier files stay in
        // them.
        if (! writers[i]->write (mono, numFrames))
            return false;
    }

    return true;
}

// Only a single file of the program's WAV format supports frame-level encoding; every other output
// gives null.
juce::mod::WavAudioFormatWriter* WaveFileOutput::getSingleWavWriter() const
{
    return writers.size() == 1 ? dynamic_cast<juce::mod::WavAudioFormatWriter*> (writers.front().get()) : nullptr;
}

int WaveFileOutput::getFrameBytes() const
{
    // For example, 2 channels at 24 bits give 6 bytes per frame.
    return getSingleWavWriter() != nullptr ? numChannels * bitsPerSample / 8 : 0;
}

void WaveFileOutput::encodeFrames (const float* const* channels, int numFrames, void* dest)
{
    // Does nothing for other outputs or when numFrames is not positive.
    if (auto* wav = getSingleWavWriter(); wav != nullptr && numFrames > 0)
        wav->encodeFrames (toIntChannels (channels, numFrames), numFrames, dest);
}

bool WaveFileOutput::writeFrames (const void* frames, int numFrames)
{
    auto* wav = getSingleWavWriter();
    return wav != nullptr && numFrames >= 0 && wav->writeFrames (frames, numFrames);
}

void WaveFileOutput::close()
{
    // The last one first, as the set writer does.
    while (! writers.empty())
        writers.pop_back();
}

// A mismatch in any checked property, or any failed read while opening, makes the result false.
bool WaveFileOutput::verifyFile (juce::AudioFormat& fmt, const juce::File& file, double sampleRate, int channels,
                                 juce::int64 numFrames)
{
    // Through a stream that tells a failed read from the end of the file, which the framework's
    // FLAC decoder would wait for for ever.
    auto stream = std::make_unique<RegularFileInputStream> (file);

    if (! stream->openedOk())
        return false;

    // The reference is kept before ownership passes, so failed reads can still be counted after
    // the reader owns the stream.
    auto& readStream = *stream;
    // The second argument makes the reader delete the stream, including when no reader is created.
    std::unique_ptr<juce::AudioFormatReader> reader (fmt.createReaderFor (stream.release(), true));

    // Rates are compared after truncation to whole numbers, so 44100.0 and 44100.4 count as equal.
    return reader != nullptr
        && readStream.getNumFailedReads() == 0
        && (juce::int64) reader->sampleRate == (juce::int64) sampleRate
        && (int) reader->numChannels == channels
        && reader->lengthInSamples == numFrames;
}
