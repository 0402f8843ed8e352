#include "state/StateScreen.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace corvanile
{
namespace
{
// The scan treats a quoted run inside a tag as opaque, so a ">" in an attribute value does not end
// the tag; only the quote character that opened the run closes it. A "<" anywhere before the end
// (XML allows none inside a tag, quoted or not) gives npos: JUCE's parser gives up on such a tag
// and reads the markup after it as elements, which would let quoted runs hide any nesting depth.
std::string_view::size_type findTagEnd (std::string_view bytes, std::string_view::size_type from) noexcept
{
    char quote = 0;

    for (auto i = from; i < bytes.size(); ++i)
    {
        const char c = bytes[i];

        if (c == '<')
            return std::string_view::npos;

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
            return i;
        }
    }

    return std::string_view::npos;
}

bool startsWith (std::string_view text, std::string_view prefix) noexcept
{
    return text.substr (0, prefix.size()) == prefix;
}

// JUCE's parser reads past the end of the text on some malformed references and takes everything up
// to the next ";" as an entity name on others, markup included. Without a document type only the
// predefined entities and numeric references (to a character other than 0) mean anything, so
// every "&" in [from, to) must start one of those.
bool referencesAreWellFormed (std::string_view bytes, std::string_view::size_type from,
                              std::string_view::size_type to) noexcept
{
    for (auto ampersand = bytes.find ('&', from); ampersand < to; ampersand = bytes.find ('&', ampersand + 1))
    {
        const auto rest = bytes.substr (ampersand + 1, to - ampersand - 1);

        if (startsWith (rest, "amp;") || startsWith (rest, "lt;") || startsWith (rest, "gt;") ||
            startsWith (rest, "quot;") || startsWith (rest, "apos;"))
            continue;

        if (!startsWith (rest, "#"))
            return false;

        const bool hexadecimal = startsWith (rest, "#x");
        const int base = hexadecimal ? 16 : 10;
        const int maximumDigits = hexadecimal ? 6 : 7;
        std::string_view::size_type i = hexadecimal ? 2 : 1;
        juce::uint32 code = 0;
        int digits = 0;

        for (; i < rest.size() && rest[i] != ';'; ++i)
        {
            const int digit =
                juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) rest[i]);

            if (digit < 0 || digit >= base || ++digits > maximumDigits)
                return false;

            code = code * (juce::uint32) base + (juce::uint32) digit;
        }

        if (i == rest.size() || digits == 0 || code == 0 || code > 0x10ffff)
            return false;
    }

    return true;
}

bool numberFromVar (const juce::var& value, double& result)
{
    if (value.isString())
    {
        const auto text = value.toString();
        const char* begin = text.toRawUTF8();
        char* end = nullptr;
        result = std::strtod (begin, &end);
        return end != begin && end == begin + text.getNumBytesAsUTF8();
    }

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        result = (double) value;
        return true;
    }

    return false;
}
} // namespace

bool safeStateXml (const juce::String& text)
{
    const auto byteCount = text.getNumBytesAsUTF8();

    if (byteCount == 0 || byteCount > (size_t) maxStateTextBytes)
        return false;

    // JUCE strings keep malformed UTF-8 from outside as it came, and the XML parser steps over a
    // truncated multi-byte sequence past the end of the text: such text never reaches it.
    if (!juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) byteCount))
        return false;

    const std::string_view bytes (text.toRawUTF8(), byteCount);
    constexpr auto none = std::string_view::npos;

    std::string_view::size_type position = 0;
    int depth = 0;
    int tags = 0;

    for (;;)
    {
        const auto open = bytes.find ('<', position);

        if (!referencesAreWellFormed (bytes, position, open == none ? bytes.size() : open))
            return false;

        if (open == none)
            break;

        const auto remaining = bytes.size() - open;

        if (remaining >= 4 && bytes.compare (open, 4, "<!--") == 0)
        {
            const auto end = bytes.find ("-->", open + 4);

            if (end == none)
                return false;

            position = end + 3;
            continue;
        }

        if (remaining >= 2 && bytes[open + 1] == '?')
        {
            // Inside an element JUCE's parser loops forever on a processing instruction that text
            // follows; documents only carry their declaration before the root.
            if (depth > 0)
                return false;

            const auto end = bytes.find ("?>", open + 2);

            if (end == none)
                return false;

            position = end + 2;
            continue;
        }

        // Document types, entity declarations and CDATA sections are never part of a state.
        if (remaining >= 2 && bytes[open + 1] == '!')
            return false;

        if (remaining < 2)
            return false;

        const auto close = findTagEnd (bytes, open + 1);

        if (close == none || tags >= maxStateTags || !referencesAreWellFormed (bytes, open, close))
            return false;

        if (bytes[open + 1] == '/')
        {
            if (depth == 0)
                return false;

            --depth;
        }
        else
        {
            if (depth >= maxStateDepth)
                return false;

            if (bytes[close - 1] != '/')
                ++depth;
        }

        ++tags;
        position = close + 1;
    }

    return depth == 0 && tags > 0;
}

float factoryHeadroom (int index) noexcept
{
    switch (index)
    {
        case 0:
            return -2.3f;
        case 1:
            return -1.3f;
        case 2:
            return -3.6f;
        case 4:
            return -2.7f;
        case 6:
            return -3.6f;
        case 9:
            return -1.5f;
        case 16:
            return -0.7f;
        case 19:
            return -1.6f;
        case 23:
            return -0.3f;
        default:
            return 0.0f;
    }
}

bool readWholeNumber (const juce::var& value, int minimum, int maximum, int& result)
{
    double number = 0.0;

    if (!numberFromVar (value, number) || !std::isfinite (number))
        return false;

    if (number < (double) minimum || number > (double) maximum || number != std::floor (number))
        return false;

    result = (int) number;
    return true;
}

bool readFiniteNumber (const juce::var& value, double& result)
{
    return numberFromVar (value, result) && std::isfinite (result);
}
} // namespace corvanile
