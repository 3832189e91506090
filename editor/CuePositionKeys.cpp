#include "editor/CuePositionKeys.h"

#include "audiofiles/AdtlListChunk.h"
#include "audiofiles/CueChunk.h"
#include "audiofiles/WavChunkData.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
using juce::mod::WavChunkData;

enum KindIndex { cues, labels, notes, regions, loops, numKinds };

// Field indices of the records that positions touch.
enum CueField { cueIdentifier = 0, cueOrder = 1, cueOffset = 5 };
enum ItemField { itemIdentifier = 0, regionSampleLength = 1 };
enum LoopField { loopStart = 2, loopEnd = 3 };

juce::int64 valueOf (const std::optional<juce::String>& field, juce::int64 defaultValue = 0)
{
    return field.has_value() ? WavChunkData::parseInteger (*field) : defaultValue;
}

juce::uint32 identifierOf (const std::optional<juce::String>& field)
{
    // The writer stores the identifier's low 32 bits; that is what a label refers to.
    return (juce::uint32) valueOf (field);
}

void setValue (std::optional<juce::String>& field, juce::int64 value)
{
    if (valueOf (field) != value)
        field = juce::String (value);
}

juce::int64 nextRunningOrder (juce::int64 running, juce::int64 order)
{
    const auto next = juce::jmax (running, order);
    return next == std::numeric_limits<juce::int64>::max() ? next : next + 1;
}

/** The index of a key "<prefix><index><field>" written as the encoders write it (decimal, no
    leading zeros), and the rest after the digits; -1 when the key is not of that form. */
int parseIndexedKey (const juce::String& key, const char* prefix, juce::String& rest)
{
    if (! key.startsWith (prefix))
        return -1;

    auto p = key.getCharPointer() + (int) std::strlen (prefix);

    if (! juce::CharacterFunctions::isDigit (*p) || (*p == '0' && juce::CharacterFunctions::isDigit (p[1])))
        return -1;

    juce::int64 index = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
    {
        index = index * 10 + (*p - '0');

        if (index > std::numeric_limits<int>::max())
            return -1;
    }

    rest = juce::String (p);
    return (int) index;
}
} // namespace

struct CuePositionKeys::Kind
{
    const char* countKey;
    const char* prefix;
    std::vector<const char*> fields;
    int maxCount;   // the most records the writer can write
};

CuePositionKeys::CuePositionKeys (const juce::StringPairArray& metadata)
{
    static const Kind kinds[numKinds] = {
        { "NumCuePoints", "Cue", { "Identifier", "Order", "ChunkID", "ChunkStart", "BlockStart", "Offset" },
          juce::mod::CueChunk::maxCuePoints },
        { "NumCueLabels", "CueLabel", { "Identifier", "Text" }, juce::mod::AdtlListChunk::maxItemsWritten },
        { "NumCueNotes", "CueNote", { "Identifier", "Text" }, juce::mod::AdtlListChunk::maxItemsWritten },
        { "NumCueRegions", "CueRegion",
          { "Identifier", "SampleLength", "Purpose", "Country", "Language", "Dialect", "CodePage", "Text" },
          juce::mod::AdtlListChunk::maxItemsWritten },
        // The reader takes as many loops as it takes cue points.
        { "NumSampleLoops", "Loop", { "Identifier", "Type", "Start", "End", "Fraction", "PlayCount" },
          juce::mod::CueChunk::maxCuePoints },
    };

    const auto& keys = metadata.getAllKeys();
    const auto& values = metadata.getAllValues();
    groups.resize (numKinds);

    for (int k = 0; k < numKinds; ++k)
    {
        auto& g = group (k);
        g.kind = &kinds[k];
        const auto index = keys.indexOf (kinds[k].countKey, false);

        if (index < 0)
            continue;

        original[keys[index]] = values[index];
        const auto count = juce::jlimit (0, kinds[k].maxCount, WavChunkData::parseCount (values[index]));
        g.records.resize ((size_t) count, Record { std::vector<std::optional<juce::String>> (kinds[k].fields.size()) });
    }

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys.getReference (i);

        if (! (key.startsWith ("Cue") || key.startsWith ("Loop")))
            continue;

        for (auto& g : groups)
        {
            juce::String rest;
            const auto index = parseIndexedKey (key, g.kind->prefix, rest);

            // Records beyond the count are not written; they are left alone.
            if (index < 0 || index >= (int) g.records.size())
                continue;

            for (size_t f = 0; f < g.kind->fields.size(); ++f)
            {
                if (rest == g.kind->fields[f])
                {
                    g.records[(size_t) index].fields[f] = values[i];
                    original[key] = values[i];
                    break;
                }
            }
        }
    }

    // The order each cue point is written with when its key is absent, as the writer counts it.
    juce::int64 running = 0;

    for (auto& cue : group (cues).records)
    {
        cue.order = valueOf (cue.fields[cueOrder], running);
        running = nextRunningOrder (running, cue.order);
    }
}

//==============================================================================
namespace
{
/** Moves a cue point to a new offset; its order goes along when it held the offset. */
template <typename RecordType>
void moveCue (RecordType& cue, juce::int64 newOffset)
{
    const auto offset = valueOf (cue.fields[cueOffset]);

    if (offset == newOffset)
        return;

    if (cue.order == offset)
    {
        cue.order = newOffset;
        setValue (cue.fields[cueOrder], newOffset);
    }

    setValue (cue.fields[cueOffset], newOffset);
}
} // namespace

std::map<juce::uint32, juce::int64> CuePositionKeys::cueOffsetsById() const
{
    std::map<juce::uint32, juce::int64> offsets;

    for (auto& cue : groups[cues].records)
        offsets.emplace (identifierOf (cue.fields[cueIdentifier]), valueOf (cue.fields[cueOffset]));   // the first one wins

    return offsets;
}

void CuePositionKeys::removeRange (juce::Range<juce::int64> range)
{
    if (range.isEmpty())
        return;

    juce::Array<juce::uint32> removedIds;
    moveCuesForRemoval (range, removedIds);

    // The offsets the surviving cue points had before this removal: regions count from them.
    std::map<juce::uint32, juce::int64> survivors;

    for (auto& cue : group (cues).records)
    {
        const auto offset = valueOf (cue.fields[cueOffset]);
        survivors.emplace (identifierOf (cue.fields[cueIdentifier]),
                           offset >= range.getStart() ? offset + range.getLength() : offset);
    }

    // Items whose identifier another cue point still carries stay with that one.
    for (auto& entry : survivors)
        removedIds.removeFirstMatchingValue (entry.first);

    removeItemsOf (removedIds);
    shrinkRegions (range, survivors);
    clipLoops (range);
}

void CuePositionKeys::moveCuesForRemoval (juce::Range<juce::int64> range, juce::Array<juce::uint32>& removedIds)
{
    auto& g = group (cues);
    std::vector<Record> kept;
    kept.reserve (g.records.size());

    for (auto& cue : g.records)
    {
        const auto offset = valueOf (cue.fields[cueOffset]);

        // A cue point exactly at the range's end stays: it marks the first frame after the range.
        if (range.contains (offset))
        {
            removedIds.addIfNotAlreadyThere (identifierOf (cue.fields[cueIdentifier]));
            continue;
        }

        if (offset >= range.getEnd())
            moveCue (cue, offset - range.getLength());

        kept.push_back (std::move (cue));
    }

    if (kept.size() != g.records.size())
        g.countChanged = true;

    g.records = std::move (kept);
}

void CuePositionKeys::removeItemsOf (const juce::Array<juce::uint32>& removedIds)
{
    if (removedIds.isEmpty())
        return;

    for (auto kind : { labels, notes, regions })
    {
        auto& g = group (kind);
        const auto before = g.records.size();

        g.records.erase (std::remove_if (g.records.begin(), g.records.end(), [&removedIds] (const Record& item)
                                         {
                                             return removedIds.contains (identifierOf (item.fields[itemIdentifier]));
                                         }),
                         g.records.end());

        if (g.records.size() != before)
            g.countChanged = true;
    }
}

void CuePositionKeys::shrinkRegions (juce::Range<juce::int64> range, const std::map<juce::uint32, juce::int64>& cueOffsets)
{
    for (auto& region : group (regions).records)
    {
        const auto cue = cueOffsets.find (identifierOf (region.fields[itemIdentifier]));

        // A region without its cue point has no position to follow.
        if (cue == cueOffsets.end())
            continue;

        const auto length = valueOf (region.fields[regionSampleLength]);
        const auto overlap = juce::Range<juce::int64> (cue->second, cue->second + length).getIntersectionWith (range).getLength();

        if (overlap > 0)
            setValue (region.fields[regionSampleLength], length - overlap);
    }
}

void CuePositionKeys::clipLoops (juce::Range<juce::int64> range)
{
    auto& g = group (loops);
    std::vector<Record> kept;
    kept.reserve (g.records.size());

    // A frame inside the range: a start goes to the first frame after it, an end to the last before it.
    const auto map = [range] (juce::int64 frame, bool isEnd)
    {
        if (frame < range.getStart())
            return frame;

        if (frame >= range.getEnd())
            return frame - range.getLength();

        return isEnd ? range.getStart() - 1 : range.getStart();
    };

    for (auto& loop : g.records)
    {
        const auto start = valueOf (loop.fields[loopStart]);
        const auto end = valueOf (loop.fields[loopEnd]);   // inclusive
        const auto wellFormed = start <= end;
        const auto newStart = map (start, false);
        const auto newEnd = map (end, wellFormed);

        if (wellFormed && newEnd < newStart)
            continue;   // nothing of it remains

        setValue (loop.fields[loopStart], newStart);
        setValue (loop.fields[loopEnd], newEnd);
        kept.push_back (std::move (loop));
    }

    if (kept.size() != g.records.size())
        g.countChanged = true;

    g.records = std::move (kept);
}

void CuePositionKeys::insertRange (juce::int64 position, juce::int64 length)
{
    if (length <= 0)
        return;

    const auto offsetsBefore = cueOffsetsById();

    for (auto& cue : group (cues).records)
    {
        const auto offset = valueOf (cue.fields[cueOffset]);

        if (offset >= position)
            moveCue (cue, offset + length);
    }

    for (auto& region : group (regions).records)
    {
        const auto cue = offsetsBefore.find (identifierOf (region.fields[itemIdentifier]));

        if (cue == offsetsBefore.end())
            continue;

        const auto regionLength = valueOf (region.fields[regionSampleLength]);

        if (cue->second < position && position < cue->second + regionLength)
            setValue (region.fields[regionSampleLength], regionLength + length);
    }

    for (auto& loop : group (loops).records)
    {
        for (auto field : { loopStart, loopEnd })
        {
            const auto frame = valueOf (loop.fields[(size_t) field]);

            if (frame >= position)
                setValue (loop.fields[(size_t) field], frame + length);
        }
    }
}

//==============================================================================
CuePositionKeys::Pairs CuePositionKeys::makeKeys() const
{
    Pairs keys;

    for (auto& g : groups)
    {
        if (g.countChanged)
            keys[g.kind->countKey] = juce::String ((int) g.records.size());
        else if (const auto found = original.find (g.kind->countKey); found != original.end())
            keys.insert (*found);

        for (size_t i = 0; i < g.records.size(); ++i)
        {
            const auto prefix = g.kind->prefix + juce::String ((int) i);

            for (size_t f = 0; f < g.kind->fields.size(); ++f)
                if (const auto& value = g.records[i].fields[f])
                    keys[prefix + g.kind->fields[f]] = *value;
        }
    }

    // Cue points keep their order: where the key is absent and the writer would now count another
    // order (a cue point before it was removed), the order is written out.
    juce::int64 running = 0;
    const auto& cueRecords = groups[cues].records;

    for (size_t i = 0; i < cueRecords.size(); ++i)
    {
        const auto& cue = cueRecords[i];

        if (! cue.fields[cueOrder].has_value() && cue.order != running)
            keys["Cue" + juce::String ((int) i) + "Order"] = juce::String (cue.order);

        running = nextRunningOrder (running, cue.order);
    }

    return keys;
}

CuePositionKeys::Change CuePositionKeys::getChange() const
{
    const auto now = makeKeys();
    Change change;

    for (auto& [key, value] : original)
    {
        const auto found = now.find (key);

        if (found == now.end() || found->second != value)
            change.before.emplace (key, value);
    }

    for (auto& [key, value] : now)
    {
        const auto found = original.find (key);

        if (found == original.end() || found->second != value)
            change.after.emplace (key, value);
    }

    return change;
}

void CuePositionKeys::apply (juce::StringPairArray& metadata, const Pairs& from, const Pairs& to)
{
    // Rebuilt in one pass: a cue list can bring hundreds of thousands of keys, and each set or
    // remove would search them all.
    std::map<juce::String, juce::String> kept;
    const auto& keys = metadata.getAllKeys();
    const auto& values = metadata.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys.getReference (i);

        if (from.count (key) == 0 || to.count (key) != 0)
            kept.emplace (key, values[i]);
    }

    for (auto& [key, value] : to)
        kept[key] = value;

    metadata.clear();
    metadata.addMap (kept);
}
