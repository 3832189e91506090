#pragma once

#include "app/AppContext.h"
#include "library/ThumbnailLoader.h"

#include <memory>
#include <vector>

/** The waveform cell of the file list: one file's waveform, or the members of a multi-mono set
    stacked in lanes. Files are read in the background into the shared thumbnail cache, so a file
    is analysed once and later drawn from the cache. */
class ThumbnailComponent : public juce::Component
{
public:
    /** One file to show: its path, and what the list knows of it (0 when unknown): its
        modification time, which tells a rewritten file, and its length, which sets the detail. */
    struct Source
    {
        juce::String path;
        juce::int64 modified = 0;
        juce::int64 lengthInFrames = 0;

        bool operator== (const Source& other) const noexcept
        {
            return path == other.path && modified == other.modified && lengthInFrames == other.lengthInFrames;
        }
    };

    explicit ThumbnailComponent (AppContext* context);
    ~ThumbnailComponent() override;

    /** Shows these files, in lane order. The same files again (same paths, compared exactly,
        and nothing the list knows changed) keep their thumbnails; anything else rebuilds them,
        from the cache where it has them. */
    void setFiles (const juce::Array<Source>& files);
    void setFiles (const juce::StringArray& paths);

    void paint (juce::Graphics&) override;
    void resized() override;

    class WaveformDraw : public juce::Component,
                         public juce::ChangeListener
    {
    public:
        WaveformDraw (AppContext* context, juce::Colour waveformColour, juce::Colour backgroundColour);
        ~WaveformDraw() override;

        void setFiles (const juce::Array<Source>& files);

        const juce::StringArray& getFiles() const noexcept { return files; }
        int getNumThumbnails() const noexcept { return thumbnails.size(); }
        juce::AudioThumbnail* getThumbnail (int index) const noexcept { return thumbnails[index]; }

        /** True while a file is still being read. */
        bool isLoading() const noexcept;

        void paint (juce::Graphics&) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** The span of lane i of n in an inner height, from the area's top. */
        static juce::Range<int> laneSpan (int index, int numLanes, int innerHeight);

    private:
        void clearThumbnails();

        AppContext* const context;
        const juce::Colour waveformColour;
        const juce::Colour backgroundColour;
        juce::StringArray files;
        juce::Array<Source> sources;
        juce::OwnedArray<juce::AudioThumbnail> thumbnails;
        std::vector<std::unique_ptr<ThumbnailLoader>> loaders;   // go before their thumbnails

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDraw)
    };

    WaveformDraw& getWaveformDraw() noexcept { return waveformDraw; }

private:
    WaveformDraw waveformDraw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailComponent)
};
