// soravik-snapshot: feeds audio through the real processor, drives the editor's timer as the audio
// plays, and draws the editor into a PNG. The same inputs give the same picture.

#include "../render/Render.h"
#include "../render/RenderOptions.h"
#include "../render/Signals.h"

#include "Outline.h"
#include "editor/PluginEditor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
constexpr double tickSeconds = 0.033; // the editor's timer period while audio runs

// Returns the status it was given, so a caller can report and leave in one statement. Only usage
// mistakes add the usage line.
int fail (render::ExitStatus status, const juce::String& message)
{
    std::cerr << "soravik-snapshot: " << message << "\n";
    if (status == render::exitUsage)
        std::cerr << "usage: soravik-snapshot [render options] [--zoom Z] [--open PANEL] [--recipe N] "
                     "[--outline | --outline-only] INPUT OUTPUT.png\n";
    return status;
}

// Takes "--zoom Z", "--open PANEL", "--recipe N", "--outline" and "--outline-only" out of the arguments;
// the rest are the renderer's.
bool takeSnapshotOptions (juce::StringArray& arguments, float& zoom, juce::String& panel, int& recipe,
                          snapshot::OutlineMode& outline, juce::String& error)
{
    // Each recognised option is removed in place, so the index steps back after a removal and the
    // loop's ++i lands on the argument that slid into the gap. Without that step, the second of
    // two adjacent options would be skipped and reach the renderer's parser.
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--outline" || arguments[i] == "--outline-only")
        {
            outline = arguments[i] == "--outline" ? snapshot::OutlineMode::over : snapshot::OutlineMode::only;
            arguments.remove (i--);
            continue;
        }
        if (arguments[i] != "--zoom" && arguments[i] != "--open" && arguments[i] != "--recipe")
            continue;

        // Only a missing value is caught here; the next argument is taken as the value whatever it
        // looks like.
        if (i + 1 >= arguments.size())
        {
            error = arguments[i] + " expects a value";
            return false;
        }

        if (arguments[i] == "--zoom")
        {
            double value = 0.0;
            if (!render::parseNumber (arguments[i + 1], value) || value < 0.5 || value > 2.5)
            {
                error = "--zoom '" + arguments[i + 1] + "' must be a scale from 0.75 to 2.0";
                return false;
            }
            zoom = (float) value;
        }
        else if (arguments[i] == "--recipe")
        {
            // Parsed as a double and compared with its floor, so 3 is accepted and 2.5 is refused
            // before the cast to int could cut it to 2.
            double value = 0.0;
            if (!render::parseNumber (arguments[i + 1], value) || value < 1.0 || value > 6.0 ||
                value != std::floor (value))
            {
                error = "--recipe '" + arguments[i + 1] + "' must be a combination number from 1 to 6";
                return false;
            }
            recipe = (int) value;
        }
        else
        {
            // Any name is accepted at this point, because only the editor knows its panels; run
            // checks it once the editor exists.
            panel = arguments[i + 1];
        }

        arguments.removeRange (i, 2);
        --i;
    }
    return true;
}

// Draws the Manage menu as it opens under its button: the menu lives in a window of its own, so the
// editor's snapshot cannot contain it.
void paintPresetMenu (juce::Image& image, CorvanileEditor& editor)
{
    // Searches the whole component tree for the button by name. If there is none, the image is
    // left as it is.
    juce::Component* target = nullptr;
    // A std::function, because the lambda has to call itself by name to descend into the children.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (c.getName() == "preset_manage")
            target = &c;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (editor);
    if (target == nullptr)
        return;

    auto menu = editor.presetMenu();
    auto& look = editor.getLookAndFeel();
    const auto options = juce::PopupMenu::Options().withTargetComponent (target);

    struct Row
    {
        // Points into the `menu` local above, which must therefore stay alive and unchanged until
        // the rows are drawn.
        const juce::PopupMenu::Item* item;
        int height;
    };
    std::vector<Row> rows;
    int width = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const bool heading = item.isSectionHeader;
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, -1, w, h, options);
        // Headings get half as much height again and a quarter more width: an ideal size of 100 x
        // 20 becomes 125 x 30.
        if (heading)
        {
            h += h / 2;
            w += w / 4;
        }
        width = juce::jmax (width, w);
        rows.push_back ({ &item, h });
    }

    // The first pass only measured. The panel is as wide as its widest item and as tall as all
    // rows together, plus the border on both sides.
    const int border = look.getPopupMenuBorderSizeWithOptions (options);
    int height = 2 * border;
    for (const auto& row : rows)
        height += row.height;
    width += 2 * border;

    const auto below = editor.getLocalArea (target, target->getLocalBounds()).getBottomLeft().toFloat();
    juce::Graphics g (image);
    // Scaling comes first and the move second, so the button's position, already in editor
    // coordinates, is not scaled again. At zoom 1.5 with the button's corner at (100, 40), menu
    // point (10, 20) lands at (115, 70).
    g.addTransform (juce::AffineTransform::scale (editor.zoom).translated (below));
    g.reduceClipRegion (0, 0, width, height); // the background fills its whole graphics context
    look.drawPopupMenuBackgroundWithOptions (g, width, height, options);
    int y = border;
    for (const auto& row : rows)
    {
        const juce::Rectangle<int> area (border, y, width - 2 * border, row.height);
        // An item with a custom component is drawn as a section header titled with that
        // component's name. The other items are drawn with the highlight flag off, as if the mouse
        // were elsewhere.
        if (row.item->customComponent != nullptr)
            look.drawPopupMenuSectionHeaderWithOptions (g, area, row.item->customComponent->getName(),
                                                        options);
        else
            look.drawPopupMenuItemWithOptions (g, area, false, *row.item, options);
        y += row.height;
    }
}

// Takes the arguments by value because the snapshot options are cut out of them before the
// renderer's parser sees the rest.
int run (juce::StringArray arguments)
{
    float zoom = 1.0f;
    int recipe = 0;
    auto outline = snapshot::OutlineMode::none;
    juce::String panel, error;
    if (!takeSnapshotOptions (arguments, zoom, panel, recipe, outline, error))
        return fail (render::exitUsage, error);

    render::RenderOptions options;
    if (!render::parseArguments (arguments, options, error))
        return fail (render::exitUsage, error);
    if (options.input.isEmpty() || options.output.isEmpty())
        return fail (render::exitUsage, "INPUT and OUTPUT.png are required");

    // Declared before the processor and the editor, so JUCE's message system is up before them and
    // shut down only after both are destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    CorvanileProcessor processor;

    auto status = render::exitSuccess;
    auto source = render::openSource (options, error, status);
    if (source == nullptr)
        return fail (status, error);
    if (!render::configure (processor, options, error, status))
        return fail (status, error);
    // The option counts from 1 and the session from 0, so --recipe 3 applies index 2; 0 means the
    // option was not given. Coming after configure, the recipe is applied on top of the configured
    // state.
    if (recipe > 0) // the conversation panel's "TRY A COMBINATION..." item of that number
        processor.session().applyConversationRecipe (recipe - 1);

    const double rate = source->sampleRate();
    const int blockSize = options.blockSize;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // The processor is given only a raw pointer, so this owner has to outlive the last
    // processBlock call.
    std::unique_ptr<render::FixedTempoPlayHead> playHead;
    if (options.hostTempo.has_value())
    {
        playHead = std::make_unique<render::FixedTempoPlayHead> (*options.hostTempo, rate);
        processor.setPlayHead (playHead.get());
    }

    // A fresh instance at the chosen scale, as a restored session would open.
    processor.session().setInterfaceScale (zoom);
    processor.session().noteRestoredInterfaceScale();
    // The caller owns the returned editor; `editor` below is just a typed view of the same object.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<CorvanileEditor*> (base.get());
    if (editor == nullptr)
        return fail (render::exitInputOutput, "the processor did not create its editor");
    editor->applyZoom (zoom);

    // Overlays open before the audio plays, so the live ones (the conversation diagram) run with it.
    const bool menu = panel == "menu";
    if (panel.isNotEmpty() && !menu && !editor->openForSnapshot (panel))
        return fail (render::exitUsage, "--open '" + panel + "' is not a panel of this editor");

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = source->lengthInSamples();
    // Ticks are counted in samples, not wall-clock time, so they fall at the same points of the
    // audio on each run. At 44100 Hz the period is 1455 samples; with blocks of 512 the first tick
    // follows the third block, at 1536.
    const auto samplesPerTick = (juce::int64) (tickSeconds * rate);
    juce::int64 position = 0, nextTick = samplesPerTick;

    while (position < total)
    {
        const int count = (int) juce::jmin ((juce::int64) blockSize, total - position);
        // Only the last block can be shorter; the final flag lets the buffer shrink without
        // reallocating. 1000 samples in blocks of 512 give 512 and then 488.
        block.setSize (2, count, false, false, true);
        if (!source->read (block, count, error))
            return fail (render::exitInputOutput, error);
        // Set before the block is processed and before `position` advances, so the play head
        // reports the block's first sample.
        if (playHead != nullptr)
            playHead->setSamplePosition (position);
        processor.processBlock (block, midi);
        position += count;

        if (position >= nextTick)
        {
            editor->tick();
            nextTick += samplesPerTick;
        }
    }
    // Brings the editor up to date with audio played since the last tick, and gives an empty input
    // its one tick.
    editor->tick();

    // At scale 1.0 one image pixel is one editor unit, so the picture's size follows from the zoom
    // already applied to the editor.
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (menu)
        paintPresetMenu (image, *editor);
    if (outline == snapshot::OutlineMode::only) // a transparent layer to lay over a screenshot of the window
        image = juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    if (outline != snapshot::OutlineMode::none)
        snapshot::drawOutline (image, snapshot::viewOf (*editor, panel), editor->zoom);
    const auto outputFile = render::resolvePath (options.output);
    // The PNG goes to a temporary file that replaces the target only once complete, so a failed
    // write leaves an existing picture untouched. The inner braces close the stream before the
    // replacement.
    juce::TemporaryFile temporary (outputFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream (image, stream))
            return fail (render::exitInputOutput, "cannot write '" + outputFile.getFullPathName() + "'");
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return fail (render::exitInputOutput, "cannot write '" + outputFile.getFullPathName() + "'");

    std::cout << outputFile.getFullPathName() << ": " << image.getWidth() << " x " << image.getHeight()
              << "\n";
    base.reset(); // the editor tells the processor itself that it is going
    return render::exitSuccess;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    // Skips the program name and decodes the rest as UTF-8, so paths with non-ASCII characters
    // survive.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return run (arguments);
}
