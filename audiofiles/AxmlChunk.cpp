/*
 * Reads and writes an ISRC held in the EBU Core XML of an "axml" chunk. Reading first rejects text
 * nested deeper than maxNestingDepth using a lexical scan. It then parses the text and follows the
 * first coreMetadata, identifier and dc:identifier children to the text after "ISRC:". Writing
 * builds a fixed document around the escaped code. Both the byte and stream overloads end in the
 * text overload.
 */
#include "audiofiles/AxmlChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
namespace
{
    const char* const isrcKey = "international standard recording code";
    const char* const shortIsrcKey = "ISRC";

    // Returns length when the pattern is not found. Callers that add the pattern's length then
    // step past the end, and the scan stops.
    size_t findFrom (const char* text, size_t length, size_t from, const char* pattern)
    {
        const auto patternLength = std::strlen (pattern);

        for (size_t i = from; i + patternLength <= length; ++i)
            if (std::memcmp (text + i, pattern, patternLength) == 0)
                return i;

        return length;
    }

    bool startsWith (const char* text, size_t length, size_t at, const char* pattern)
    {
        const auto patternLength = std::strlen (pattern);
        return at + patternLength <= length && std::memcmp (text + at, pattern, patternLength) == 0;
    }

    /*  The framework's XML parser recurses once per element level, so a hostile chunk could exhaust
        the stack. This scan follows the same lexical rules (comments, CDATA, processing instructions,
        quoted attribute values) and never under-counts the nesting the parser would reach before it
        stops at an error or at the end of the outermost element. */
    bool isNestedDeeperThan (const juce::String& xml, int limit)
    {
        const auto* text = xml.toRawUTF8();
        const auto length = xml.getNumBytesAsUTF8();
        int depth = 0;
        size_t i = 0;

        while (i < length)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            // Comments and CDATA are tested before the plain tag case, and their contents,
            // including any '<', are skipped whole.
            if (startsWith (text, length, i, "<!--"))
            {
                i = findFrom (text, length, i + 4, "-->") + 3;
            }
            else if (startsWith (text, length, i, "<![CDATA["))
            {
                i = findFrom (text, length, i + 9, "]]>") + 3;
            }
            else if (startsWith (text, length, i, "<?"))
            {
                i = findFrom (text, length, i + 2, "?>") + 2;
            }
            else if (startsWith (text, length, i, "<!DOCTYPE"))
            {
                // Brackets track an internal subset, so a '>' inside "[...]" does not end the
                // declaration.
                int brackets = 0;

                for (++i; i < length; ++i)
                {
                    if (text[i] == '[')
                        ++brackets;
                    else if (text[i] == ']')
                        --brackets;
                    else if (text[i] == '>' && brackets <= 0)
                        break;
                }

                ++i;
            }
            else if (startsWith (text, length, i, "</"))
            {
                // The parser stops once the outermost element is closed.
                if (--depth <= 0)
                    return false;

                i = findFrom (text, length, i + 2, ">") + 1;
            }
            else
            {
                // An opening tag. With "<a><b/></a>", "<a" gives depth 1 and "<b/>" rises to 2 and
                // drops back to 1. Then "</a>" reaches 0 and the scan returns false.
                if (++depth > limit)
                    return true;

                char quote = 0;
                bool selfClosing = false;

                for (++i; i < length; ++i)
                {
                    const auto c = text[i];

                    // A '>' inside a quoted attribute value does not end the tag.
                    if (quote != 0)
                    {
                        if (c == quote)
                            quote = 0;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
                    }
                    else if (c == '>')
                    {
                        selfClosing = text[i - 1] == '/';
                        break;
                    }
                }

                ++i;

                // A self-closing outermost element is the whole document, so depth reaching 0
                // stops the scan.
                if (selfClosing && --depth <= 0)
                    return false;
            }
        }

        // Text that ends with elements still open never passed the limit.
        return false;
    }

    const juce::XmlElement* firstChildWithTag (const juce::XmlElement& parent, const char* tag)
    {
        // Only the first matching element child counts; later siblings with the same tag are not
        // searched.
        for (auto* child : parent.getChildIterator())
            if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }

    juce::String escapeText (const juce::String& text)
    {
        // "&" is replaced first so that the "&" of the entities added after it is not escaped
        // again.
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
    }
}

void AxmlChunk::addToMetadata (juce::StringPairArray& values, const juce::String& xmlText)
{
    if (xmlText.isEmpty() || isNestedDeeperThan (xmlText, maxNestingDepth))
        return;

    const auto root = juce::parseXML (xmlText);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("ebucore:ebuCoreMain"))
        return;

    const auto* element = root.get();

    // Each step replaces element with its first child of that tag, compared ignoring case. A
    // missing step ends the call with no keys set.
    for (const auto* tag : { "ebucore:coreMetadata", "ebucore:identifier", "dc:identifier" })
        if ((element = firstChildWithTag (*element, tag)) == nullptr)
            return;

    // The ignore-case search also matches "isrc:". "ISRC:ABC123" gives "ABC123", while text
    // without the prefix gives empty text and sets no key.
    const auto code = element->getAllSubText().fromFirstOccurrenceOf ("ISRC:", false, true);

    if (code.isNotEmpty())
    {
        values.set (isrcKey, code);
        values.set (shortIsrcKey, code);
    }
}

void AxmlChunk::addToMetadata (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    addToMetadata (values, WavChunkData::readText (data, numBytes));
}

void AxmlChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, WavChunkData::maxTextBytes));
    addToMetadata (values, block.getData(), block.getSize());
}

juce::MemoryBlock AxmlChunk::createFrom (const WavChunkData::Lookup& keys)
{
    const auto* longCode = keys.find (isrcKey);
    // The long key wins whenever it is present, even when empty; only otherwise is "ISRC" used.
    const auto code = longCode != nullptr ? *longCode : keys.get (shortIsrcKey);

    if (code.isEmpty())
        return {};

    const juce::String xml =
        "<ebucore:ebuCoreMain xmlns:dc=\" http://purl.org/dc/elements/1.1/\""
        " xmlns:ebucore=\"urn:ebu:metadata-schema:ebuCore_2012\">"
        "<ebucore:coreMetadata>"
        "<ebucore:identifier typeLabel=\"GUID\" typeDefinition=\"Globally Unique Identifier\""
        " formatLabel=\"ISRC\" formatDefinition=\"International Standard Recording Code\""
        " formatLink=\"http://www.ebu.ch/metadata/cs/ebu_IdentifierTypeCodeCS.xml#3.7\">"
        "<dc:identifier>ISRC:" + escapeText (code) + "</dc:identifier>"
        "</ebucore:identifier>"
        "</ebucore:coreMetadata>"
        "</ebucore:ebuCoreMain>";

    const auto numBytes = xml.getNumBytesAsUTF8();
    // The block is twice the text's UTF-8 length and zero-filled, so the text is followed by as
    // many zero bytes.
    juce::MemoryBlock block (numBytes * 2, true);
    block.copyFrom (xml.toRawUTF8(), 0, numBytes);
    return block;
}
} // namespace juce::mod
