// soravik-render: renders audio offline through the real processor, block by block, as a host does.

#include "Render.h"
#include "RenderOptions.h"
#include "Signals.h"
#include "state/PresetFiles.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Prints to the error stream, so standard output carries only the help, the listing or the
// summary, and hands the status back so that a caller can report and return in one statement.
int fail (render::ExitStatus status, const juce::String& message)
{
    std::cerr << "soravik-render: " << message << "\n";

    // Only a wrong command line earns the hint; a file failure prints its message alone.
    if (status == render::exitUsage)
        std::cerr << "run 'soravik-render --help' for usage\n";

    return status;
}

// Refused before anything is rendered or exported, so a bad OUTPUT never leaves a preset file behind.
bool outputIsWritable (const juce::File& output, juce::String& error)
{
    // An existing plain file passes both checks, since the render is meant to replace it.
    if (output.isDirectory())
    {
        error = "cannot write output '" + output.getFullPathName() + "': it is a folder";
        return false;
    }

    if (!output.getParentDirectory().isDirectory())
    {
        error = "cannot write output '" + output.getFullPathName() + "': its folder does not exist";
        return false;
    }

    return true;
}

int run (const juce::StringArray& arguments)
{
    render::RenderOptions options;
    juce::String error;

    if (!render::parseArguments (arguments, options, error))
        return fail (render::exitUsage, error);

    if (options.help)
    {
        std::cout << render::usageText();
        return render::exitSuccess;
    }

    // The parameter tree needs the message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    CorvanileProcessor processor;

    if (options.listParameters)
    {
        std::cout << render::describeParameters (processor);
        return render::exitSuccess;
    }

    // Stays null in an export-only run, so the early return for that case further down has to come
    // before the source is dereferenced.
    std::unique_ptr<render::SignalSource> source;
    const auto outputFile = render::resolvePath (options.output);

    if (!options.exportOnly())
    {
        // This status shadows nothing outside the block; it carries the reason the source could
        // not be opened to the exit code.
        auto status = render::exitSuccess;
        source = render::openSource (options, error, status);

        if (source == nullptr)
            return fail (status, error);

        if (!outputIsWritable (outputFile, error))
            return fail (render::exitInputOutput, error);
    }

    auto status = render::exitSuccess;

    // Comes before the export, because the preset file is written from the session that this call
    // has just set up.
    if (!render::configure (processor, options, error, status))
        return fail (status, error);

    if (options.exportFile.isNotEmpty())
    {
        juce::String message;

        if (!corvanile::writePresetFile (processor.session(), render::resolvePath (options.exportFile),
                                         message))
        {
            // The preset writer may fail without a text, and the user still needs a reason after
            // the file name.
            const auto reason = message.isNotEmpty() ? message : juce::String ("cannot be written");
            return fail (render::exitInputOutput, options.exportFile + ": " + reason);
        }
    }

    if (options.exportOnly())
        return render::exitSuccess;

    render::RenderResult result;

    if (!render::renderToFile (processor, *source, options, outputFile, result, error))
        return fail (render::exitInputOutput, error);

    std::cout << render::summaryLine (result, options.reportMemory) << std::endl;
    return render::exitSuccess;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return run (arguments);
}
