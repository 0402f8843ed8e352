#include "state/StateScreen.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::String repeated (const juce::String& piece, int count)
{
    juce::String text;
    text.preallocateBytes ((size_t) (piece.getNumBytesAsUTF8() * (size_t) count + 1));

    for (int i = 0; i < count; ++i)
        text << piece;

    return text;
}

// A root element holding `tagCount` tags in all (open and close of the root included).
juce::String documentWithTags (int tagCount)
{
    return "<r>" + repeated ("<p/>", tagCount - 2) + "</r>";
}

juce::String paddedTo (const juce::String& document, int bytes, const juce::String& tail = {})
{
    const int padding = bytes - (int) document.getNumBytesAsUTF8() - (int) tail.getNumBytesAsUTF8();
    return document + juce::String::repeatedString (" ", padding) + tail;
}

struct ScreenCase
{
    const char* name;
    juce::String text;
    bool accepted;
};

TEST (StateScreen, AcceptsOnlyBoundedPlainDocuments)
{
    const ScreenCase cases[]{
        { "empty text", "", false },
        { "text without tags", "no markup here", false },
        { "one self-closing element", "<a/>", true },
        { "state-like document", "<CorvanileState x=\"1\"><PARAM id=\"mix\" value=\"1\"/></CorvanileState>",
          true },
        { "unclosed element", "<a>", false },
        { "closing tag first", "</a><a>", false },
        { "xml declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>", true },
        { "unterminated processing instruction", "<?xml version=\"1.0\"<a/>", false },
        { "comment", "<!-- saved by a host --><a/>", true },
        { "comment holding markup", "<a><!-- <b> <!DOCTYPE --></a>", true },
        { "unterminated comment", "<a/><!-- open", false },
        { "comment closer must follow the opener", "<!-->", false },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
        { "entity declaration", "<!ENTITY e \"x\"><a/>", false },
        { "cdata section", "<a><![CDATA[<b/>]]></a>", false },
        { "short declaration at the end", "<a/><!-", false },
        { "closing bracket inside quotes", "<a x='>' y=\"a>b\"/>", true },
        { "other quote inside quotes", "<a x=\"it's\"/>", true },
        { "unterminated quote", "<a x='/>", false },
        { "lone bracket at the end", "<a/><", false },
        { "bracket inside a quoted value", "<r><a x=\"1<2\"/></r>", false },
        { "quotes hiding nested tags", "<r><a\"<b><b><b><b><b>\"/></r>", false },
        { "bracket inside a tag", "<r><a<b>></r>", false },
        { "processing instruction inside an element", "<e><??>]</e>", false },
        { "processing instruction after the root", "<a/><?after?>", true },
        { "predefined and numeric references", "<a t=\"&quot;&amp;&#38;&#x26;\">&lt;&gt;&apos;&#1114111;</a>",
          true },
        { "reference without semicolon", "<e>&</e>", false },
        { "reference swallowing markup", "<i><b>&</b><c>;</c></i>", false },
        { "undeclared entity", "<a>&nbsp;</a>", false },
        { "reference in a value", "<a t=\"&x\"/>", false },
        { "reference to character 0", "<a>&#0;</a>", false },
        { "reference beyond Unicode", "<a>&#x110000;</a>", false },
        { "overlong numeric reference", "<a>&#00000065;</a>", false },
        { "references inside comments are text", "<a><!-- & --></a>", true },
        { "text with greater-than", "<a>1 > 0</a>", true },
        { "four levels", "<a><b><c><d></d></c></b></a>", true },
        { "self-closing fourth level", "<a><b><c><d/></c></b></a>", true },
        { "five levels", "<a><b><c><d><e/></d></c></b></a>", false },
        { "8192 tags", documentWithTags (8192), true },
        { "8193 tags", documentWithTags (8193), false },
        { "2,097,152 bytes", paddedTo ("<a/>", 2097152), true },
        { "2,097,153 bytes", paddedTo ("<a/>", 2097153), false },
        { "Chinese text", juce::String::fromUTF8 ("<a t=\"\xe9\x9f\xb3\">\xe5\xa0\xb4</a>"), true },
        { "malformed UTF-8", juce::String::fromUTF8 ("<a>\xff\xff</a>", 9), false },
        { "truncated UTF-8 sequence at the end", juce::String::fromUTF8 ("<a/>\xe9\x9f", 6), false },
        { "2,097,153 bytes in fewer characters",
          paddedTo ("<a/>", 2097153, juce::String::fromUTF8 ("\xc3\xa9")), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (corvanile::safeStateXml (c.text), c.accepted) << c.name;
}

TEST (StateScreen, HeadroomTableCoversTheBankOnly)
{
    const std::map<int, float> offsets{ { 0, -2.3f },  { 1, -1.3f },  { 2, -3.6f },
                                        { 4, -2.7f },  { 6, -3.6f },  { 9, -1.5f },
                                        { 16, -0.7f }, { 19, -1.6f }, { 23, -0.3f } };

    for (int index = -2; index <= 25; ++index)
    {
        const auto found = offsets.find (index);
        EXPECT_FLOAT_EQ (corvanile::factoryHeadroom (index), found == offsets.end() ? 0.0f : found->second)
            << "index " << index;
    }
}

TEST (StateScreen, WholeNumbersAreReadStrictly)
{
    struct Case
    {
        juce::var text;
        bool accepted;
        int value;
    };

    const Case cases[]{
        { "5", true, 5 },      { "5.0", true, 5 }, { "-1", true, -1 },  { " 7", true, 7 },
        { 3, true, 3 },        { 2.0, true, 2 },   { "5.5", false, 0 }, { "5 ", false, 0 },
        { "5x", false, 0 },    { "", false, 0 },   { "nan", false, 0 }, { "inf", false, 0 },
        { "1e999", false, 0 }, { "11", false, 0 }, { "-2", false, 0 },  { juce::var(), false, 0 },
    };

    for (const auto& c : cases)
    {
        int value = 0;
        EXPECT_EQ (corvanile::readWholeNumber (c.text, -1, 10, value), c.accepted) << c.text.toString();

        if (c.accepted)
            EXPECT_EQ (value, c.value) << c.text.toString();
    }
}
} // namespace
