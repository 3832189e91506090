/*
 * Tests BWF time-reference parsing and the document's metadata node: which sets make undo steps,
 * the keys listeners hear, and refusal while the undo manager undoes. The fixture loads a short
 * silent WAV carrying a time reference and records every key the node reports. The tests set
 * values through the node, then check them through the node, the document's metadata map and the
 * undo manager.
 */
#include "DocumentTestSupport.h"

using namespace document_test;

namespace
{
// Leading blanks are skipped, one optional sign is read, and digits are read up to the first other
// character. Values are clamped to the int64 range instead of wrapping: "12 34" gives 12, "+-5"
// gives 0, "9223372036854775808" gives the maximum.
TEST (MetadataNodeTimeReference, ParsesLikeASaturatingSignedDecimal)
{
    const struct { const char* text; juce::int64 value; } cases[] = {
        { "", 0 },
        { "86400000", 86400000 },
        { "  \t1728000000", 1728000000 },
        { "+42", 42 },
        { "-42", -42 },
        { "123abc", 123 },
        { "12 34", 12 },
        { "abc", 0 },
        { "-", 0 },
        { "+-5", 0 },
        { "9223372036854775807", std::numeric_limits<juce::int64>::max() },
        { "9223372036854775808", std::numeric_limits<juce::int64>::max() },
        { "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "-9223372036854775808", std::numeric_limits<juce::int64>::min() },
        { "-9223372036854775809", std::numeric_limits<juce::int64>::min() },
        { "-99999999999999999999999x", std::numeric_limits<juce::int64>::min() },
        { "0000000000000000000000000012", 12 },
    };

    for (auto& c : cases)
        EXPECT_EQ (parseBwfTimeReference (c.text), c.value) << "'" << c.text << "'";
}

class MetadataNodeTest : public DocumentFixture
{
protected:
    MetadataNodeTest()
    {
        // 100 frames of mono silence; the third argument is the time reference SetUndoAndRedo
        // reads back as 86400000.
        const auto file = writeFile ("meta.wav", silence (1, 100), "86400000");
        EXPECT_TRUE (document->loadFiles ({ file }).wasOk());
        // Registered after the load, so only the tests' own changes are recorded; removed in the
        // destructor while the document still exists.
        document->getMetadata().addListener (&metaListener);
    }

    ~MetadataNodeTest() override
    {
        document->getMetadata().removeListener (&metaListener);
    }

    struct KeyListener : MetadataNode::Listener
    {
        // Keeps every key reported, empty ones included, which is how an undo shows up.
        void metadataChanged (MetadataNode*, const juce::String& key) override { keys.add (key); }
        juce::StringArray keys;
    } metaListener;
};

TEST_F (MetadataNodeTest, SetUndoAndRedo)
{
    auto& node = document->getMetadata();
    EXPECT_TRUE (node.isLoaded());
    EXPECT_EQ (getBwfTimeReference (node), 86400000);

    struct Case
    {
        const char* key;
        const char* value;
        bool makesStep;
        const char* storedKey;   // the key as the map holds it after the set
        const char* before;      // the value before (null: absent)
    };

    const Case cases[] = {
        { "bwav time reference", "86400000", false, "bwav time reference", "86400000" },   // equal: no step
        { "BWAV TIME REFERENCE", "48000",    true,  "bwav time reference", "86400000" },   // other case: stored key kept
        { "IART",                "Someone",  true,  "IART",                nullptr },      // absent before: removed on undo
        { "LowNote",             "",         false, nullptr,               nullptr },      // absent set to empty: nothing
        { "bwav description",    "",         true,  "bwav description",    "test" },       // set to empty: still present
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        metaListener.keys.clear();
        // Cleared before each set so hasChangedSinceSaved reflects only this case, while the undo
        // count is measured just before the set.
        document->setChangedFlag (false);
        const auto stepsBefore = document->getUndoManager()->getUndoDescriptions().size();

        ASSERT_TRUE (node.setValue (c.key, c.value));
        EXPECT_EQ (node.getValue (c.key), c.value);
        EXPECT_EQ (document->getUndoManager()->getUndoDescriptions().size() - stepsBefore, c.makesStep ? 1 : 0);
        EXPECT_EQ (document->hasChangedSinceSaved(), c.makesStep);
        EXPECT_EQ (metaListener.keys, c.makesStep ? juce::StringArray (c.key) : juce::StringArray());

        if (! c.makesStep)
        {
            // Without a step the map holds the key only if it held it before: setting an absent
            // key to empty adds nothing.
            EXPECT_EQ (document->getMetadataValues().containsKey (c.key), c.before != nullptr);
            continue;
        }

        EXPECT_EQ (document->getUndoManager()->getUndoDescription(), "meta");

        // The document's undo: the node tells every listener with an empty key.
        ASSERT_TRUE (document->getUndoManager()->undo());
        EXPECT_EQ (node.getValue (c.key), c.before != nullptr ? c.before : "");
        EXPECT_EQ (document->getMetadataValues().containsKey (c.key), c.before != nullptr);
        // getAllKeys().contains compares letter case, unlike containsKey, so this checks the
        // stored spelling: a set of "BWAV TIME REFERENCE" keeps "bwav time reference".
        EXPECT_EQ (document->getMetadataValues().getAllKeys().contains (c.storedKey), c.before != nullptr);

        ASSERT_TRUE (document->getUndoManager()->redo());
        EXPECT_EQ (node.getValue (c.key), c.value);
        EXPECT_TRUE (document->getMetadataValues().getAllKeys().contains (c.storedKey));
    }
}

TEST_F (MetadataNodeTest, UndoRemovesAKeyThatWasAbsentAndKeepsStoredLetterCase)
{
    auto& node = document->getMetadata();

    // Through the document, which also tells the listeners.
    ASSERT_TRUE (document->cut ({ 0, 1 }));   // undo and redo need the temporary copy
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_TRUE (node.setValue ("HighNote", "72"));
    ASSERT_TRUE (node.setValue ("bwav TIME reference", "1"));
    metaListener.keys.clear();

    ASSERT_TRUE (document->undo());
    ASSERT_TRUE (document->undo());
    // Each undo reports one empty key rather than the key it restored.
    EXPECT_EQ (metaListener.keys, juce::StringArray ({ "", "" }));

    // The key is gone, not empty, so a writer no longer sees it.
    EXPECT_FALSE (document->getMetadataValues().containsKey ("HighNote"));
    EXPECT_EQ (node.getValue ("bwav time reference"), "86400000");

    ASSERT_TRUE (document->redo());
    ASSERT_TRUE (document->redo());
    // Lookups ignore letter case: "highnote" finds the value stored under HighNote.
    EXPECT_EQ (node.getValue ("highnote"), "72");
    EXPECT_EQ (node.getValue ("bwav time reference"), "1");
}

TEST_F (MetadataNodeTest, RefusedWhileTheUndoManagerUndoes)
{
    auto& node = document->getMetadata();
    // Makes IART present as "a", the value the refused set must leave in place.
    ASSERT_TRUE (node.setValue ("IART", "a"));

    // An action whose undo tries to set a value: the node must refuse and change nothing.
    struct Reentrant : juce::UndoableAction
    {
        MetadataNode* node;
        bool result = true;
        bool perform() override { return true; }
        bool undo() override { result = node->setValue ("IART", "b"); return true; }
    };

    // Once perform accepts the action the undo manager owns it; the raw pointer stays usable while
    // the manager keeps it in its history.
    auto* action = new Reentrant();
    action->node = &node;
    document->getUndoManager()->beginNewTransaction();
    ASSERT_TRUE (document->getUndoManager()->perform (action));
    metaListener.keys.clear();
    // Runs the action's undo, whose setValue must return false while the manager is undoing, so
    // IART keeps "a" and no listener is told.
    ASSERT_TRUE (document->getUndoManager()->undo());
    EXPECT_FALSE (action->result);
    EXPECT_EQ (node.getValue ("IART"), "a");
    EXPECT_TRUE (metaListener.keys.isEmpty());
}
} // namespace
