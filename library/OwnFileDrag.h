#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** The files of an operating-system drag that a pane started. On X11 the program's own window is a
    drop target too, so a pane's own drag can come back to it as a drop; the pane asks here whether a
    drop is that drag. The framework hands the drop over from the message queue, where it may come
    after the system reported the drag's end, so the files are kept until the queue has moved on. */
class OwnFileDrag
{
public:
    /** Starts the system's drag of the URIs; false when no drag started. It calls finished once the
        drag has ended. */
    using Starter = std::function<bool (const juce::StringArray& uris, std::function<void()> finished)>;

    OwnFileDrag();
    ~OwnFileDrag();

    /** Starts a drag of the files through the starter unless one runs; false when none started.
        Another program would be handed a path that names another file, or none: a path that holds
        a name that is not valid UTF-8 starts no drag, and the refusal goes to `refusal` where given. */
    bool start (const juce::Array<juce::File>& files, const Starter& starter, juce::String* refusal = nullptr);

    /** From the start until the system reports the end. */
    bool isRunning() const noexcept { return state->running; }

    /** The files of the running drag, or of the one that has just ended while its drop may still be
        on its way; empty otherwise. */
    const juce::Array<juce::File>& getFiles() const noexcept { return state->files; }

    /** True when the dropped paths are exactly getFiles, in any order. */
    bool isDropOfOwnFiles (const juce::StringArray& droppedPaths) const;

private:
    struct State
    {
        juce::Array<juce::File> files;
        bool running = false;
        int generation = 0;
    };

    // Shared with the completion, which may come after the owner has gone.
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnFileDrag)
};
