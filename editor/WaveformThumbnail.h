#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <vector>

/** The waveform of one audio file as the editor's canvas draws it.

    It keeps levels of min/max entries at 128 × 64^k frames per entry, each level a
    juce::AudioThumbnail that this class fills itself (reset and addBlock, whose frame positions are
    64-bit) from a time-slice client on the cache's thread, reading through a reader of its own. A
    finished level is stored in the cache under the file's hash (path and modification time) and
    taken from there the next time the file is shown.

    Drawing maps a range of the file's frames linearly onto the columns of an area and draws only
    the columns asked for: from the coarsest level whose entries are at most an eighth of a column
    (a quarter for the finest level), each entry in the one column where it starts, or, below
    4 × 128 frames per column, from the file's own samples read through a second reader on the
    calling (message) thread. Entries, frames and columns are all addressed in 64 bits.
*/
class WaveformThumbnail
{
public:
    static constexpr int framesPerEntry = 128;
    static constexpr int levelRatio = 64;
    static constexpr int maxLevels = 4;
    /** A column is drawn from a coarser level only when it spans at least this many of its entries. */
    static constexpr int entriesPerColumnAtLeast = 8;
    /** Narrower columns are drawn from the file's samples. */
    static constexpr int samplesBelowFramesPerColumn = 4 * framesPerEntry;

    WaveformThumbnail (const juce::File& file, juce::AudioFormatManager& formatManager,
                       juce::AudioThumbnailCache& cache);
    ~WaveformThumbnail();

    const juce::File& getFile() const noexcept { return file; }
    /** 0 when the file cannot be read. */
    int getNumChannels() const noexcept { return numChannels; }
    juce::int64 getLengthInFrames() const noexcept { return lengthInFrames; }
    int getNumLevels() const noexcept { return (int) levels.size(); }
    static juce::int64 framesPerEntryAtLevel (int level);

    /** Change messages arrive as the levels fill. */
    void addChangeListener (juce::ChangeListener* listener);
    void removeChangeListener (juce::ChangeListener* listener);
    bool isBroadcaster (const juce::ChangeBroadcaster* source) const;

    /** Fills every level over the whole file, continuing after what the cache already held. */
    void startFilling();
    /** Fills the levels over the frames of the range only (its start taken down to a whole entry). */
    void startFilling (juce::Range<juce::int64> frames);
    /** Stops the fill; returns once the fill thread has left it. */
    void stopFilling();
    bool isFilling() const noexcept { return filling.load(); }
    /** Every level holds the whole file. */
    bool isFullyLoaded() const;

    /** Stores the levels in the cache under the hash of another file with the same samples (a
        temporary copy), so that its thumbnail starts from them instead of reading it. */
    void storeAs (const juce::File& sameSamples) const;

    /** The cache key of a level of a file. */
    static juce::int64 hashFor (const juce::File& file, int level);

    /** One column of one channel in the thumbnail's 8-bit units (-128..127); empty when min > max. */
    struct Column
    {
        int min = 1, max = 0;
        bool isEmpty() const noexcept { return max <= min; }
    };

    /** The frames [startFrame, endFrame) mapped onto width columns: the levels of columns
        [firstColumn, endColumn) of every channel, channel by channel. */
    std::vector<std::vector<Column>> getColumns (int width, juce::int64 startFrame, juce::int64 endFrame,
                                                 int firstColumn, int endColumn);

    /** Draws the channels, stacked in equal heights, with the frames [startFrame, endFrame) mapped
        onto the area's columns; only the columns in the range (absolute x) are drawn. */
    void drawChannels (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 startFrame,
                       juce::int64 endFrame, juce::Range<int> columns);

    /** The min and max stored at a level over the entries covering [startFrame, endFrame). */
    Column getStoredLevels (int level, int channel, juce::int64 startFrame, juce::int64 endFrame) const;

    /** Which level a column of framesPerColumn frames is drawn from, or -1 for the file's samples. */
    int chooseLevel (double framesPerColumn) const;

private:
    class Filler;

    /** The min and max of the entries [first, end) of a level. */
    Column getStoredEntries (int level, int channel, juce::int64 first, juce::int64 end) const;
    void readColumnsFromFile (std::vector<std::vector<Column>>& out, int width, juce::int64 startFrame,
                              juce::int64 length, int firstColumn, int endColumn);
    void readColumnsFromLevel (std::vector<std::vector<Column>>& out, int level, int width, juce::int64 startFrame,
                               juce::int64 length, int firstColumn, int endColumn) const;

    const juce::File file;
    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache& cache;
    int numChannels = 0;
    juce::int64 lengthInFrames = 0;
    std::vector<std::unique_ptr<juce::AudioThumbnail>> levels;
    std::vector<juce::int64> hashes;
    std::unique_ptr<juce::AudioFormatReader> drawReader;
    std::unique_ptr<Filler> filler;
    std::atomic<bool> filling { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformThumbnail)
};
