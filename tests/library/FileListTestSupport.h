#pragma once

#include "app/AppContext.h"
#include "library/FileListModelImpl.h"
#include "support/ScopedDataHome.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace filelist_test
{
struct WavShape
{
    int channels = 1;
    double sampleRate = 48000.0;
    int frames = 480;
    int bits = 16;
    bool isFloat = false;
    juce::StringPairArray info;   // RIFF INFO values by id ("ICMT", "CMNT", ...)
};

/** The bytes of a plain PCM or float WAV file, written by hand so that no reader of ours is involved. */
juce::MemoryBlock makeWav (const WavShape& shape);

/** Writes a WAV file; returns the file. */
juce::File writeWav (const juce::File& file, const WavShape& shape = {});

/** Writes a FLAC file through the framework's FLAC format. */
juce::File writeFlac (const juce::File& file, int channels, double sampleRate, int frames);

/** Registers the program's formats, as start-up does. */
void registerTestFormats (juce::AudioFormatManager& formats);

/** Every notice the hub posts, in order. */
struct NoticeRecorder : AppNotificationCenter::NotificationListener
{
    struct Notice
    {
        juce::String kind;
        juce::Array<juce::File> files;
        juce::Array<AppNotificationCenter::FilePair> moves;
    };

    void filesCreated (const juce::Array<juce::File>& f) override { notices.push_back ({ "created", f, {} }); }
    void filesDeleted (const juce::Array<juce::File>& f) override { notices.push_back ({ "deleted", f, {} }); }
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& m) override { notices.push_back ({ "moved", {}, m }); }
    void filesChanged (const juce::Array<juce::File>& f) override { notices.push_back ({ "changed", f, {} }); }

    std::vector<Notice> notices;
};

using testing_support::ScopedDataHome;

/** The index of the model's row with the name, or -1. */
inline int rowNamed (const FileListModel& model, const juce::String& name)
{
    for (int i = 0; i < model.getNumItems(); ++i)
        if (model.getItem (i)->name == name)
            return i;

    return -1;
}

/** Selects the rows with the names in the table as clicks do: the first plainly, the others as with Ctrl. */
inline void selectRowsNamed (juce::ListBox& table, const FileListModel& model, std::initializer_list<juce::String> names)
{
    table.deselectAllRows();

    for (const auto& name : names)
        table.selectRow (rowNamed (model, name), false, false);
}

/** A settings file and services of their own, and a model on them. */
class ModelFixture
{
public:
    ModelFixture();
    ~ModelFixture();

    /** Makes the model (again), reading the settings as start-up does. */
    FileListModelImpl& makeModel();
    void destroyModel() { model.reset(); }

    /** Lists the folder and waits until every file is read and the rows are regrouped. */
    void listAndWait (const juce::File& folder);
    bool waitIdle (int timeoutMs = 20000);

    /** Row names in display order. */
    juce::StringArray rowNames() const;
    int rowIndex (const juce::String& name) const;
    const FileListRow* row (const juce::String& name) const;

    testing_support::TempFolder settingsFolder;
    testing_support::TempFolder files;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<FileListModelImpl> model;
    juce::StringArray errors;   // what the model showed in its error box
};
} // namespace filelist_test


namespace filelist_test
{
namespace detail
{
inline void writeChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& data)
{
    out.write (id, 4);
    out.writeInt ((int) data.getSize());
    out.write (data.getData(), data.getSize());

    if (data.getSize() % 2 != 0)
        out.writeByte (0);
}
} // namespace detail

inline juce::MemoryBlock makeWav (const WavShape& shape)
{
    const auto bytesPerSample = shape.bits / 8;
    const auto blockAlign = shape.channels * bytesPerSample;

    juce::MemoryOutputStream fmt;
    fmt.writeShort ((short) (shape.isFloat ? 3 : 1));
    fmt.writeShort ((short) shape.channels);
    fmt.writeInt ((int) shape.sampleRate);
    fmt.writeInt ((int) shape.sampleRate * blockAlign);
    fmt.writeShort ((short) blockAlign);
    fmt.writeShort ((short) shape.bits);

    juce::MemoryOutputStream list;

    if (shape.info.size() > 0)
    {
        list.write ("INFO", 4);

        for (int i = 0; i < shape.info.size(); ++i)
        {
            const auto& value = shape.info.getAllValues()[i];
            // The size counts the pad byte, as writers of INFO lists do.
            juce::MemoryBlock text (value.toRawUTF8(), value.getNumBytesAsUTF8() + 1);

            if (text.getSize() % 2 != 0)
                text.append ("", 1);

            detail::writeChunk (list, shape.info.getAllKeys()[i].toRawUTF8(), text);
        }
    }

    juce::MemoryBlock data ((size_t) (shape.frames * blockAlign), true);

    // A little signal, so the files are not all silence.
    if (shape.bits == 16 && ! shape.isFloat)
        for (int i = 0; i < shape.frames * shape.channels; ++i)
            static_cast<juce::int16*> (data.getData())[i] = (juce::int16) ((i * 37) % 2000 - 1000);

    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    detail::writeChunk (body, "fmt ", fmt.getMemoryBlock());

    if (list.getDataSize() > 0)
        detail::writeChunk (body, "LIST", list.getMemoryBlock());

    detail::writeChunk (body, "data", data);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) body.getDataSize());
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

inline juce::File writeWav (const juce::File& file, const WavShape& shape)
{
    file.getParentDirectory().createDirectory();
    const auto bytes = makeWav (shape);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
    return file;
}

inline juce::File writeFlac (const juce::File& file, int channels, double sampleRate, int frames)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FlacAudioFormat flac;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
    {
        stream.release();
        juce::AudioBuffer<float> buffer (channels, frames);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    return file;
}

inline void registerTestFormats (juce::AudioFormatManager& formats)
{
    AppContext::registerAudioFormats (formats);
}

//==============================================================================
inline ModelFixture::ModelFixture()
{
    auto options = AppContext::makeSettingsOptions();
    context = std::make_unique<AppContext> (settingsFolder["settings.xml"], options, 16);
    registerTestFormats (context->formatManager);
}

inline ModelFixture::~ModelFixture()
{
    model.reset();
    context.reset();
}

inline FileListModelImpl& ModelFixture::makeModel()
{
    model.reset();
    model = std::make_unique<FileListModelImpl> (context.get());
    model->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
    return *model;
}

inline bool ModelFixture::waitIdle (int timeoutMs)
{
    return testing_support::pumpUntil ([this] { return model->isIdle(); }, timeoutMs);
}

inline void ModelFixture::listAndWait (const juce::File& folder)
{
    if (model == nullptr)
        makeModel();

    model->setFolder (folder);
    EXPECT_TRUE (waitIdle());
}

inline juce::StringArray ModelFixture::rowNames() const
{
    juce::StringArray names;

    for (int i = 0; i < model->getNumItems(); ++i)
        names.add (model->getItem (i)->name);

    return names;
}

inline int ModelFixture::rowIndex (const juce::String& name) const
{
    return rowNames().indexOf (name, false);
}

inline const FileListRow* ModelFixture::row (const juce::String& name) const
{
    return model->getItem (rowIndex (name));
}
} // namespace filelist_test

/** Compares two lists of texts and shows both on failure. */
#define EXPECT_TEXTS(a, b) EXPECT_EQ (juce::StringArray (a).joinIntoString (" | "), juce::StringArray (b).joinIntoString (" | "))
#define ASSERT_TEXTS(a, b) ASSERT_EQ (juce::StringArray (a).joinIntoString (" | "), juce::StringArray (b).joinIntoString (" | "))
