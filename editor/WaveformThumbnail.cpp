#include "editor/WaveformThumbnail.h"

#include "audiofiles/RegularFileInputStream.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int fillBlockFrames = 65536;      // a whole number of entries of levels 0 and 1
constexpr int fileBatchFrames = 65536;      // frames read at once for columns drawn from samples
constexpr double fillSliceSeconds = 0.02;

/** The framework's 8-bit level of a range of samples: a flat range still gets one step. */
WaveformThumbnail::Column quantize (juce::Range<float> range)
{
    WaveformThumbnail::Column c;
    c.min = juce::jlimit (-128, 127, juce::roundToInt (range.getStart() * 127.0f));
    c.max = juce::jlimit (-128, 127, juce::roundToInt (range.getEnd() * 127.0f));

    if (c.min == c.max)
    {
        if (c.max == 127)
            --c.min;
        else
            ++c.max;
    }

    return c;
}

/** The first frame of column j when length frames from start spread over width columns, exact in
    64 bits: start + j × length / width. */
struct ColumnMap
{
    ColumnMap (int w, juce::int64 s, juce::int64 len)
        : width (juce::jmax (1, w)), start (s), quotient (len / width), remainder (len % width)
    {
    }

    juce::int64 operator() (juce::int64 j) const noexcept
    {
        return start + j * quotient + (j * remainder) / width;
    }

    /** Column j's frames; at least one, as when columns are narrower than a frame. */
    juce::Range<juce::int64> frames (juce::int64 j) const noexcept
    {
        const auto a = (*this) (j);
        return { a, juce::jmax ((*this) (j + 1), a + 1) };
    }

    juce::int64 width, start, quotient, remainder;
};
} // namespace

//==============================================================================
class WaveformThumbnail::Filler : public juce::TimeSliceClient
{
public:
    Filler (WaveformThumbnail& o, std::unique_ptr<juce::AudioFormatReader> r)
        : owner (o), reader (std::move (r))
    {
        const auto channels = owner.numChannels;
        buffer.setSize (juce::jmax (1, channels), fillBlockFrames);
        pair.setSize (juce::jmax (1, channels), 2);
        pending.resize (owner.levels.size(), std::vector<juce::Range<float>> ((size_t) channels));
        hasPending.resize (owner.levels.size(), false);
    }

    /** Only while the client is off the thread. */
    void prepare (juce::Range<juce::int64> frames, bool isWholeFile)
    {
        position = frames.getStart();
        end = frames.getEnd();
        wholeFile = isWholeFile;
        std::fill (hasPending.begin(), hasPending.end(), false);
    }

    int useTimeSlice() override
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();

        while (position < end)
        {
            if (! fillNextBlock())
                break;

            if (juce::Time::getMillisecondCounterHiRes() - started > fillSliceSeconds * 1000.0)
                return 0;
        }

        if (wholeFile && position >= end)
            for (size_t k = 0; k < owner.levels.size(); ++k)
                owner.cache.storeThumb (*owner.levels[k], owner.hashes[k]);

        owner.filling = false;
        return -1;
    }

private:
    bool fillNextBlock()
    {
        if (reader == nullptr)
            return false;

        const auto n = (int) juce::jmin ((juce::int64) fillBlockFrames, end - position);

        // A block that fails to read ends the fill: what follows stays empty rather than flat, and
        // the levels, incomplete, are not cached.
        if (! reader->read (buffer.getArrayOfWritePointers(), owner.numChannels, position, n))
            return false;

        owner.levels[0]->addBlock (position, buffer, 0, n);

        // Coarser levels from chunks that never straddle an entry of level 1 (nor, so, of any coarser one).
        const auto chunkFrames = framesPerEntryAtLevel (1);

        for (auto c0 = position; owner.levels.size() > 1 && c0 < position + n;)
        {
            const auto c1 = juce::jmin (position + n, (c0 / chunkFrames + 1) * chunkFrames);

            for (size_t k = 1; k < owner.levels.size(); ++k)
            {
                for (int ch = 0; ch < owner.numChannels; ++ch)
                {
                    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch, (int) (c0 - position)),
                                                                                   (int) (c1 - c0));
                    auto& p = pending[k][(size_t) ch];
                    p = hasPending[k] ? p.getUnionWith (range) : range;
                }

                hasPending[k] = true;
                const auto entry = framesPerEntryAtLevel ((int) k);

                if (c1 % entry == 0 || c1 >= end)
                    emit ((int) k, (c1 - 1) / entry * entry);
            }

            c0 = c1;
        }

        position += n;
        return true;
    }

    /** One whole entry from its summary: two samples, the minimum and the maximum. */
    void emit (int level, juce::int64 entryStart)
    {
        for (int ch = 0; ch < owner.numChannels; ++ch)
        {
            pair.setSample (ch, 0, pending[(size_t) level][(size_t) ch].getStart());
            pair.setSample (ch, 1, pending[(size_t) level][(size_t) ch].getEnd());
        }

        owner.levels[(size_t) level]->addBlock (entryStart, pair, 0, 2);
        hasPending[(size_t) level] = false;
    }

    WaveformThumbnail& owner;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> buffer, pair;
    std::vector<std::vector<juce::Range<float>>> pending;
    std::vector<bool> hasPending;
    juce::int64 position = 0, end = 0;
    bool wholeFile = false;
};

//==============================================================================
WaveformThumbnail::WaveformThumbnail (const juce::File& f, juce::AudioFormatManager& fm,
                                      juce::AudioThumbnailCache& c)
    : file (f), formatManager (fm), cache (c)
{
    auto reader = RegularFileInputStream::createReaderFor (formatManager, file);

    if (reader != nullptr && reader->numChannels > 0 && reader->lengthInSamples > 0)
    {
        numChannels = (int) reader->numChannels;
        lengthInFrames = reader->lengthInSamples;
    }

    for (int k = 0; k < maxLevels && (k == 0 || framesPerEntryAtLevel (k) <= lengthInFrames); ++k)
    {
        const auto entry = framesPerEntryAtLevel (k);
        auto level = std::make_unique<juce::AudioThumbnail> ((int) entry, formatManager, cache);
        hashes.push_back (hashFor (file, k));

        // The level's rate is its entry size, so a time in it is an entry index.
        const auto stored = cache.loadThumb (*level, hashes.back());
        const auto storedTotal = (juce::int64) std::llround (level->getTotalLength() * (double) entry);

        if (! stored || level->getNumChannels() != numChannels || storedTotal < lengthInFrames
            || storedTotal > lengthInFrames + entry)
            level->reset (numChannels, (double) entry, lengthInFrames);

        levels.push_back (std::move (level));
    }

    filler = std::make_unique<Filler> (*this, std::move (reader));
}

WaveformThumbnail::~WaveformThumbnail()
{
    stopFilling();
}

juce::int64 WaveformThumbnail::framesPerEntryAtLevel (int level)
{
    juce::int64 frames = framesPerEntry;

    for (int k = 0; k < level; ++k)
        frames *= levelRatio;

    return frames;
}

juce::int64 WaveformThumbnail::hashFor (const juce::File& f, int level)
{
    auto hash = (juce::uint64) juce::FileInputSource (f, true).hashCode();
    hash ^= (juce::uint64) level * 0x9e3779b97f4a7c15ull;
    return (juce::int64) hash;
}

void WaveformThumbnail::addChangeListener (juce::ChangeListener* listener)
{
    for (auto& level : levels)
        level->addChangeListener (listener);
}

void WaveformThumbnail::removeChangeListener (juce::ChangeListener* listener)
{
    for (auto& level : levels)
        level->removeChangeListener (listener);
}

bool WaveformThumbnail::isBroadcaster (const juce::ChangeBroadcaster* source) const
{
    for (auto& level : levels)
        if (level.get() == source)
            return true;

    return false;
}

void WaveformThumbnail::startFilling()
{
    auto resume = lengthInFrames;

    for (auto& level : levels)
        resume = juce::jmin (resume, level->getNumSamplesFinished());

    if (resume >= lengthInFrames)
        return;

    // Coarse entries are written whole, so the fill restarts at an entry of the coarsest level.
    const auto coarsest = framesPerEntryAtLevel ((int) levels.size() - 1);
    resume = resume / coarsest * coarsest;

    stopFilling();
    filler->prepare ({ resume, lengthInFrames }, true);
    filling = true;
    cache.getTimeSliceThread().addTimeSliceClient (filler.get());
}

void WaveformThumbnail::startFilling (juce::Range<juce::int64> frames)
{
    const auto start = juce::jlimit ((juce::int64) 0, lengthInFrames, frames.getStart() / framesPerEntry * framesPerEntry);
    const auto end = juce::jlimit (start, lengthInFrames, frames.getEnd());

    stopFilling();

    if (start >= end)
        return;

    filler->prepare ({ start, end }, false);
    filling = true;
    cache.getTimeSliceThread().addTimeSliceClient (filler.get());
}

void WaveformThumbnail::stopFilling()
{
    cache.getTimeSliceThread().removeTimeSliceClient (filler.get());
    filling = false;
}

bool WaveformThumbnail::isFullyLoaded() const
{
    for (auto& level : levels)
        if (level->getNumSamplesFinished() < lengthInFrames)
            return false;

    return true;
}

void WaveformThumbnail::storeAs (const juce::File& sameSamples) const
{
    for (size_t k = 0; k < levels.size(); ++k)
        cache.storeThumb (*levels[k], hashFor (sameSamples, (int) k));
}

int WaveformThumbnail::chooseLevel (double framesPerColumn) const
{
    // The coarsest level whose entries are at most an eighth of a column, so that an entry drawn
    // in the column where it starts moves a peak by no more than that. Reading the samples costs
    // a paint as much as the column's frames, so the finest level takes over from them at
    // 512 frames per column, with entries of a quarter column there.
    if (framesPerColumn < (double) samplesBelowFramesPerColumn)
        return -1;

    int chosen = 0;

    for (int k = 1; k < (int) levels.size(); ++k)
        if ((double) entriesPerColumnAtLeast * (double) framesPerEntryAtLevel (k) <= framesPerColumn)
            chosen = k;

    return chosen;
}

WaveformThumbnail::Column WaveformThumbnail::getStoredLevels (int level, int channel, juce::int64 startFrame,
                                                              juce::int64 endFrame) const
{
    if (! juce::isPositiveAndBelow (level, (int) levels.size()) || endFrame <= startFrame || startFrame < 0)
        return {};

    const auto entry = framesPerEntryAtLevel (level);
    return getStoredEntries (level, channel, startFrame / entry, (endFrame + entry - 1) / entry);
}

WaveformThumbnail::Column WaveformThumbnail::getStoredEntries (int level, int channel, juce::int64 first,
                                                               juce::int64 end) const
{
    Column column;

    if (end <= first)
        return column;

    // Times in the level are entry indices; half an entry in, so the framework's index arithmetic
    // lands on first and end - 1 whatever the rounding.
    float mn = 0, mx = 0;
    levels[(size_t) level]->getApproximateMinMax ((double) first + 0.5, (double) end - 1.5, channel, mn, mx);
    column.min = juce::roundToInt (mn * 128.0f);
    column.max = juce::roundToInt (mx * 128.0f);
    return column;
}

std::vector<std::vector<WaveformThumbnail::Column>> WaveformThumbnail::getColumns (int width, juce::int64 startFrame,
                                                                                   juce::int64 endFrame, int firstColumn,
                                                                                   int endColumn)
{
    firstColumn = juce::jmax (0, firstColumn);
    endColumn = juce::jmin (width, endColumn);
    std::vector<std::vector<Column>> out ((size_t) numChannels,
                                          std::vector<Column> ((size_t) juce::jmax (0, endColumn - firstColumn)));

    if (numChannels <= 0 || width <= 0 || endFrame <= startFrame || endColumn <= firstColumn)
        return out;

    const auto length = endFrame - startFrame;
    auto level = chooseLevel ((double) length / width);

    if (level < 0)
    {
        if (drawReader == nullptr)
            drawReader = RegularFileInputStream::createReaderFor (formatManager, file);

        if (drawReader != nullptr && (int) drawReader->numChannels == numChannels)
        {
            readColumnsFromFile (out, width, startFrame, length, firstColumn, endColumn);
            return out;
        }

        level = 0;
    }

    readColumnsFromLevel (out, level, width, startFrame, length, firstColumn, endColumn);
    return out;
}

void WaveformThumbnail::readColumnsFromFile (std::vector<std::vector<Column>>& out, int width, juce::int64 startFrame,
                                             juce::int64 length, int firstColumn, int endColumn)
{
    const ColumnMap map (width, startFrame, length);
    juce::AudioBuffer<float> samples (numChannels, fileBatchFrames + 1);

    for (int j0 = firstColumn; j0 < endColumn;)
    {
        // Whole columns, at most a batch of frames (a column holds at most 128).
        const auto f0 = map (j0);
        auto j1 = j0 + 1;

        while (j1 < endColumn && map.frames (j1).getEnd() - f0 <= fileBatchFrames)
            ++j1;

        const auto f1 = juce::jmin (map.frames (j1 - 1).getEnd(), lengthInFrames);

        // Columns whose samples cannot be read stay empty: a flat line would pass for silence.
        if (f1 > f0 && ! drawReader->read (samples.getArrayOfWritePointers(), numChannels, f0, (int) (f1 - f0)))
        {
            // A decoder that failed once keeps failing; a new reader reads again once the disk is back.
            drawReader.reset();
            return;
        }

        for (int j = j0; j < j1; ++j)
        {
            const auto frames = map.frames (j);

            if (frames.getStart() >= lengthInFrames)
                continue;   // past the file: nothing, as the framework draws

            const auto offset = (int) (frames.getStart() - f0);
            const auto count = (int) (juce::jmin (frames.getEnd(), lengthInFrames) - frames.getStart());

            for (int ch = 0; ch < numChannels; ++ch)
                out[(size_t) ch][(size_t) (j - firstColumn)]
                    = quantize (juce::FloatVectorOperations::findMinAndMax (samples.getReadPointer (ch, offset), count));
        }

        j0 = j1;
    }
}

void WaveformThumbnail::readColumnsFromLevel (std::vector<std::vector<Column>>& out, int level, int width,
                                              juce::int64 startFrame, juce::int64 length, int firstColumn,
                                              int endColumn) const
{
    const ColumnMap map (width, startFrame, length);
    const auto entry = framesPerEntryAtLevel (level);

    // Each entry is drawn in one column, the one where it starts, so a peak never spills into a
    // neighbour; the first column also takes the entry it starts inside of.
    auto firstEntryOf = [&] (int j)
    {
        const auto a = map (j);
        return j == 0 ? a / entry : (a + entry - 1) / entry;
    };

    for (int j = firstColumn; j < endColumn; ++j)
    {
        const auto first = firstEntryOf (j);
        const auto end = j + 1 < width ? firstEntryOf (j + 1) : (startFrame + length + entry - 1) / entry;

        for (int ch = 0; ch < numChannels; ++ch)
            out[(size_t) ch][(size_t) (j - firstColumn)] = getStoredEntries (level, ch, first, end);
    }
}

void WaveformThumbnail::drawChannels (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 startFrame,
                                      juce::int64 endFrame, juce::Range<int> columns)
{
    columns = columns.getIntersectionWith ({ area.getX(), area.getRight() });

    if (columns.isEmpty() || numChannels <= 0)
        return;

    const auto data = getColumns (area.getWidth(), startFrame, endFrame, columns.getStart() - area.getX(),
                                  columns.getEnd() - area.getX());

    juce::RectangleList<float> waveform;
    waveform.ensureStorageAllocated (columns.getLength() * numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The channels share the height as the framework's drawChannels stacks them.
        const auto topY = (float) (area.getY() + (ch * area.getHeight()) / numChannels);
        const auto bottomY = (float) (area.getY() + ((ch + 1) * area.getHeight()) / numChannels);
        const auto midY = (topY + bottomY) * 0.5f;
        const auto vscale = (bottomY - topY) / 256.0f;
        auto x = columns.getStart();

        for (auto& column : data[(size_t) ch])
        {
            if (! column.isEmpty())
            {
                const auto top = juce::jmax (midY - (float) column.max * vscale - 0.3f, topY);
                const auto bottom = juce::jmin (midY - (float) column.min * vscale + 0.3f, bottomY);
                waveform.addWithoutMerging ({ (float) x, top, 1.0f, bottom - top });
            }

            ++x;
        }
    }

    g.fillRectList (waveform);
}
