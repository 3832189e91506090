#include "library/OwnFileDrag.h"
#include "app/FileDragUri.h"
#include "app/SafeFileOperations.h"

OwnFileDrag::OwnFileDrag() : state (std::make_shared<State>()) {}

OwnFileDrag::~OwnFileDrag() = default;

bool OwnFileDrag::start (const juce::Array<juce::File>& files, const Starter& starter, juce::String* refusal)
{
    if (state->running || files.isEmpty() || ! starter)
        return false;

    for (const auto& file : files)
        if (! namesAreText (checkNameIsText (file, false), refusal))
            return false;

    const auto generation = ++state->generation;
    state->files = files;
    state->running = true;

    // X11 starts no drag while one runs or when it cannot grab the pointer, and then never calls back.
    const bool started = starter (fileDragUris (files), [weak = std::weak_ptr<State> (state), generation]
    {
        auto s = weak.lock();

        if (s == nullptr || s->generation != generation)
            return;

        s->running = false;

        // A drop on the program's own window was posted before this end arrived: it runs first.
        juce::MessageManager::callAsync ([weak, generation]
        {
            if (auto later = weak.lock(); later != nullptr && later->generation == generation)
                later->files.clear();
        });
    });

    if (! started)
    {
        state->running = false;
        state->files.clear();
    }

    return started;
}

bool OwnFileDrag::isDropOfOwnFiles (const juce::StringArray& droppedPaths) const
{
    if (state->files.isEmpty() || droppedPaths.size() != state->files.size())
        return false;

    for (const auto& path : droppedPaths)
        if (! state->files.contains (juce::File::createFileWithoutCheckingPath (path)))
            return false;

    return true;
}
