// Every text the editor can show is drawn with real glyphs of the face that draws it.

#include "editor/EditorTexts.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"
#include "support/GlyphRecorder.h"

#include <gtest/gtest.h>

namespace
{
using corvanile::fonts::hasGlyph;

// "origin: characters" when `font` lacks any character of `text`.
juce::String lackingGlyphs (const juce::String& origin, const juce::String& text, const juce::Font& font)
{
    // The check runs against the typeface; the size of the font passed in does not matter.
    auto typeface = font.getTypefacePtr();
    juce::String lacking;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // Advances by whole code points, so a character that takes several bytes in UTF-8 is
        // looked up once.
        const auto c = p.getAndAdvance();
        // Control characters such as line breaks are skipped, because they are layout and not
        // something a face has to draw.
        if (c >= 0x20 && !hasGlyph (*typeface, c))
            lacking << juce::String::charToString (c) << " U+" << juce::String::toHexString ((int) c) << " ";
    }
    // An empty result means that nothing is lacking, and callers test for exactly that. Otherwise
    // the message names the origin and the typeface, then lists every character with its code,
    // such as "力 U+529b".
    return lacking.isEmpty() ? juce::String() : origin + " (" + typeface->getName() + "): " + lacking;
}

// The texts a component holds, whether or not it is visible now, with the font that draws each:
// label texts, button texts, combo box items and headings, and tooltips.
void collectHeldTexts (juce::Component& component, juce::StringArray& problems)
{
    auto& look = component.getLookAndFeel();
    const auto where = component.getName().isNotEmpty() ? component.getName() : juce::String ("unnamed");
    // Collects problems instead of failing at the first one, so a single run lists them all.
    const auto check =
        [&problems] (const juce::String& origin, const juce::String& text, const juce::Font& font)
    {
        if (const auto lacking = lackingGlyphs (origin, text, font); lacking.isNotEmpty())
            problems.add (lacking);
    };

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        check ("label " + where, label->getText(), look.getLabelFont (*label));

    // The button's font is chosen here by its name prefix and not asked from the look and feel, so
    // a change to the fonts buttons are drawn with has to be repeated here. The same holds for the
    // tooltip font below.
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        check ("button " + where, button->getButtonText(),
               button->getName().startsWith ("select_") ? corvanile::fonts::readout (12.0f, true)
                                                        : corvanile::fonts::interface (12.0f));

    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        check ("combo box " + where, box->getTextWhenNothingSelected(), look.getComboBoxFont (*box));
        // Passing true makes the iterator descend into submenus as well.
        for (juce::PopupMenu::MenuItemIterator items (*box->getRootMenu(), true); items.next();)
            check ("combo item " + where, items.getItem().text, look.getPopupMenuFont());
    }

    // Separate from the checks above because a component can be both, as a button with a tooltip
    // is.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        check ("tooltip " + where, client->getTooltip(), corvanile::fonts::interface (12.5f));

    // Visits hidden children too, so texts that wait for another state are checked without
    // bringing it about.
    for (auto* child : component.getChildren())
        collectHeldTexts (*child, problems);
}

// Paints the editor, with its static face, into a recorder.
void paintInto (CorvanileEditor& editor, soravik::test::GlyphRecorder& recorder)
{
    // The static face is painted by a separate call, so its texts are recorded along with those of
    // the component tree.
    juce::Graphics g (recorder);
    CorvanileEditorTestAccess::paintStaticFace (editor, g);
    editor.paintEntireComponent (g, true);
}

struct EditorFixture : ::testing::Test
{
    CorvanileProcessor processor;
    // The processor hands out a new editor through its base class and the pointer takes ownership.
    // The cast holds only as long as createEditor returns this type.
    std::unique_ptr<CorvanileEditor> editor{ static_cast<CorvanileEditor*> (processor.createEditor()) };
    juce::Image image{ juce::Image::ARGB, corvanile::canvasWidth, corvanile::canvasHeight, true };
};

using GlyphCoverage = EditorFixture;
} // namespace

TEST (GlyphCheck, FindsCharactersAFaceLacks)
{
    // The two embedded faces must differ here: the interface face covers Chinese, the readout face
    // does not. A Chinese text drawn in the readout face is therefore a real error that the later
    // tests can catch.
    auto interface = corvanile::fonts::interfaceTypeface();
    auto readout = corvanile::fonts::readoutTypeface();
    EXPECT_TRUE (hasGlyph (*interface, 'A'));
    EXPECT_TRUE (hasGlyph (*interface, 0x529b));  // 力
    EXPECT_FALSE (hasGlyph (*interface, 0xac00)); // Hangul, never shown
    EXPECT_TRUE (hasGlyph (*readout, 'A'));
    EXPECT_FALSE (hasGlyph (*readout, 0x529b));

    // A face the product does not embed goes through the outline comparison.
    juce::MemoryBlock dejaVu;
    // Needs this font installed on the machine; the test stops here if the file cannot be read.
    ASSERT_TRUE (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").loadFileAsData (dejaVu));
    auto system = juce::Typeface::createSystemTypefaceFor (dejaVu.getData(), dejaVu.getSize());
    ASSERT_NE (system, nullptr);
    for (const juce::juce_wchar present :
         { (juce::juce_wchar) 'A', (juce::juce_wchar) 0xe9, (juce::juce_wchar) 0x2013 })
        EXPECT_TRUE (hasGlyph (*system, present)) << (int) present;
    for (const juce::juce_wchar absent : { (juce::juce_wchar) 0x529b, (juce::juce_wchar) 0x3002 })
        EXPECT_FALSE (hasGlyph (*system, absent)) << (int) absent;

    // The recorder reports what a face lacks when it is drawn.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    soravik::test::GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        g.setFont (corvanile::fonts::readout (14.0f));
        // The three escaped bytes are the UTF-8 form of U+529B, a character the readout face has
        // just been shown to lack.
        g.drawSingleLineText (juce::String::fromUTF8 ("AB \xe5\x8a\x9b"), 2, 20);
    }
    const auto missing = recorder.missingGlyphs();
    // One entry is expected for the whole drawing: A and B have glyphs, and the space is not
    // reported either.
    ASSERT_EQ (missing.size(), 1);
    EXPECT_TRUE (missing[0].contains ("U+529b")) << missing[0];
    EXPECT_FALSE (missing[0].contains ("U+41"));
}

TEST (EditorTexts, EveryListedTextHasRealGlyphs)
{
    const auto interface = corvanile::fonts::interface (12.0f);
    juce::StringArray problems;
    const auto texts = corvanile::editorTexts();
    // An empty list would skip the loop and pass without checking anything.
    ASSERT_FALSE (texts.empty());
    for (const auto& shown : texts)
    {
        // An empty text lacks no glyph, so it needs a check of its own.
        EXPECT_TRUE (shown.text.isNotEmpty()) << shown.origin;
        if (const auto lacking = lackingGlyphs (shown.origin, shown.text, interface); lacking.isNotEmpty())
            problems.add (lacking);
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (GlyphCoverage, EveryTextHeldByTheEditorsComponentsHasRealGlyphs)
{
    juce::StringArray problems;
    // Motion changes which texts the controls hold, so both states are collected. The update is
    // called directly so that the texts have changed before they are read.
    for (const bool motion : { false, true })
    {
        processor.session().set ("motion", motion ? 1.0f : 0.0f);
        editor->updateMotionControls();
        collectHeldTexts (*editor, problems);
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (GlyphCoverage, EveryPaintedTextHasRealGlyphs)
{
    soravik::test::GlyphRecorder recorder (image);
    auto& canvas = CorvanileEditorTestAccess::canvas (*editor);

    for (const bool motion : { false, true })
    {
        processor.session().set ("motion", motion ? 1.0f : 0.0f);
        for (int band = 0; band < 4; ++band)
        {
            editor->chooseBand (band);
            // The handler is called directly and acts as a toggle: the first call opens the band's
            // advanced view for painting, the second closes it before the next band is chosen.
            auto& advanced =
                soravik::test::named<juce::TextButton> (canvas, "advanced_toggle_" + juce::String (band));
            advanced.onClick();
            paintInto (*editor, recorder);
            advanced.onClick();
        }
        // One more painting with every advanced view closed again.
        paintInto (*editor, recorder);
    }

    for (const auto* panel : { "browser", "guide", "about", "conversation", "relation:0", "relation:3" })
    {
        // An unknown panel name stops the test, so a renamed panel cannot drop out of the
        // coverage.
        ASSERT_TRUE (editor->openForSnapshot (panel)) << panel;
        paintInto (*editor, recorder);
    }

    // Guards against a recorder that saw next to nothing, which would also report no missing
    // glyphs. One recorder gathers all the paintings above, so both checks cover them together.
    EXPECT_GT (recorder.drawnCharacters(), 60);
    const auto missing = recorder.missingGlyphs();
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");
}
