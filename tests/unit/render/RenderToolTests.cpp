// Runs the built soravik-render tool as a user would and checks what it writes, prints and returns.

#include "PluginProcessor.h"
#include "editor/ParameterValues.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Exit status and captured text of one run. The status is -1 when the shell that ran the tool did
// not exit normally.
struct ToolRun
{
    int status = -1;
    juce::String out;
    juce::String err;
};

// A decoded audio file together with the format facts that its header gives, so tests can check
// both the samples and how they were stored.
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
};

// Single quotes make the shell take the text literally. A quote inside the text closes the string,
// adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
std::string shellQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''").toStdString() + "'";
}

// Returns null when the file cannot be opened or none of the basic formats recognises it, so
// callers have to check the result.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

// Returns false and leaves audio as it was when no reader can be made. Otherwise the buffer takes
// its channel count and length from the file, and integer formats are converted to float samples.
bool readAudio (const juce::File& file, Audio& audio)
{
    auto reader = openReader (file);

    if (reader == nullptr)
        return false;

    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = reader->bitsPerSample;
    audio.floatingPoint = reader->usesFloatingPointData;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (audio.samples.getArrayOfWritePointers(), (int) reader->numChannels, 0,
                         (int) reader->lengthInSamples);
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here is
// recorded, but the calling test goes on until one of its own assertions stops it.
void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& samples,
                 double sampleRate, int bits)
{
    // This stream appends to a file that is already there, so the path has to be a new one or the
    // result would hold two files in a row.
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    const auto channels = (unsigned int) samples.getNumChannels();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created, so the pointer must let go or the
    // stream would be deleted twice. Releasing it before the null check would leak it when no
    // writer could be made.
    stream.release();
    // The writer finishes the file when it is destroyed on leaving this function, so the caller
    // can read the file straight afterwards.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

float maxDifference (const float* a, const float* b, int numSamples)
{
    float difference = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        difference = juce::jmax (difference, std::abs (a[i] - b[i]));

    return difference;
}

// Compares channel by channel. Buffers of different shape give infinity, which fails an upper
// bound instead of reading past the end of the shorter one.
float maxDifference (const Audio& a, const Audio& b)
{
    if (a.samples.getNumChannels() != b.samples.getNumChannels() ||
        a.samples.getNumSamples() != b.samples.getNumSamples())
        return INFINITY;

    float difference = 0.0f;

    for (int channel = 0; channel < a.samples.getNumChannels(); ++channel)
        difference = juce::jmax (difference, maxDifference (a.samples.getReadPointer (channel),
                                                            b.samples.getReadPointer (channel),
                                                            a.samples.getNumSamples()));

    return difference;
}

// Reported latency from the summary line, or -1.
int summaryLatency (const juce::String& summary)
{
    std::smatch match;
    // The match keeps iterators into this string, so it has to be a named variable that outlives
    // the search. A temporary would leave match[1] pointing at freed memory.
    const auto text = summary.toStdString();
    return std::regex_search (text, match, std::regex ("latency (\\d+) samples")) ? std::stoi (match[1]) : -1;
}

// Gives each test a private folder: root holds the captured text, and work below it holds the
// files that the tool reads and writes. Tests call run when they want the status and the messages,
// and render when the run should succeed and the audio matters.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // Unique per process: CTest runs the tests of this fixture in parallel processes.
        root = temp.getChildFile ("soravik-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory());
        work = root.getChildFile ("work");
        ASSERT_TRUE (work.createDirectory());
    }

    // Also runs after a failed assertion, so failing tests do not leave their folders behind.
    void TearDown() override { root.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return work.getChildFile (name); }

    // Runs the tool; stdout and stderr are captured outside the work folder so that its listing
    // shows only what the tool wrote.
    // onTerminal runs the tool on a pseudo-terminal (util-linux script), whose output, standard
    // output and error together, lands in out.
    ToolRun run (const juce::StringArray& arguments, bool onTerminal = false) const
    {
        const auto outFile = root.getChildFile ("stdout.txt");
        const auto errFile = root.getChildFile ("stderr.txt");
        auto command = shellQuoted (tool.getFullPathName());

        // Each argument is quoted by itself, so a preset name or a path with spaces reaches the
        // tool as one argument.
        for (const auto& argument : arguments)
            command += " " + shellQuoted (argument);

        // The finished command, quotes included, is quoted once more because script takes it as a
        // single argument and passes it to a shell of its own. The -e option hands on the tool's
        // exit status, without which the status checks would see that of script.
        if (onTerminal)
            command = "script -qefc " + shellQuoted (command) + " /dev/null </dev/null";

        // Added after the script wrapping, so the redirections apply to script itself when it is
        // used. They truncate the files, and each run therefore sees only its own text.
        command += " >" + shellQuoted (outFile.getFullPathName());
        command += " 2>" + shellQuoted (errFile.getFullPathName());

        ToolRun result;
        const auto raw = std::system (command.c_str());
        // The raw value is a wait status, not the exit code: on Linux an exit code of 2 arrives as
        // 512. The macros unpack it.
        result.status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -1;
        result.out = outFile.loadFileAsString();
        result.err = errFile.loadFileAsString();
        return result;
    }

    // Renders and reads the output back; fails the test when the tool fails.
    Audio render (const juce::StringArray& arguments, const juce::String& outputName = "out.wav",
                  ToolRun* runResult = nullptr) const
    {
        // The output path goes last, behind the signal or input file that ends the caller's
        // arguments. Callers must not add an output of their own.
        auto withOutput = arguments;
        withOutput.add (file (outputName).getFullPathName());
        const auto result = run (withOutput);
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
        // After a failure the test goes on and may get an empty buffer back.
        EXPECT_EQ (result.status, 0) << result.err;

        if (runResult != nullptr)
            *runResult = result;

        Audio audio;
        EXPECT_TRUE (readAudio (file (outputName), audio)) << withOutput.joinIntoString (" ");
        return audio;
    }

    // Searches subfolders too and lists folders as well as files, so anything left behind shows
    // up. Names are relative to work, and the set makes the comparison independent of the order in
    // which the file system lists them.
    std::set<juce::String> workListing() const
    {
        std::set<juce::String> names;

        for (const auto& entry : work.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.insert (entry.getRelativePathFrom (work));

        return names;
    }

    juce::File root, work;
    // The build supplies the path through the macro. It is not const because one test points it at
    // a renamed copy of the tool.
    juce::File tool{ SORAVIK_RENDER_TOOL };
};

TEST_F (RenderTool, FileInputRoundTripsThroughTheBypassedPathAlignedAtTheFileRate)
{
    struct Case
    {
        const char* extension;
        int channels;
        int bits;
    };

    // The cases cover mono and stereo, and a 32 bit as well as two 24 bit files.
    const Case cases[]{ { "wav", 2, 32 }, { "aiff", 1, 24 }, { "flac", 2, 24 } };
    constexpr double rate = 44100.0;
    constexpr int length = 11025;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extension);

        juce::AudioBuffer<float> samples (c.channels, length);
        // The fixed seed repeats the same samples on each run. The sine reaches 0.4 and the noise
        // adds at most 0.025, so the peak stays near 0.425 and the integer formats do not clip.
        juce::Random random (7);

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < length; ++i)
                samples.setSample (channel, i,
                                   0.4f * std::sin (0.01f * (float) i * (float) (channel + 1)) +
                                       0.05f * (random.nextFloat() - 0.5f));

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (c.extension);
        ASSERT_NE (format, nullptr);

        const auto input = file (juce::String ("in.") + c.extension);
        writeAudio (*format, input, samples, rate, c.bits);
        // The expected samples are read back from the file instead of taken from the generated
        // buffer, so rounding to 24 bits does not count as an error of the tool.
        Audio decoded;
        ASSERT_TRUE (readAudio (input, decoded));

        const auto output = render ({ "--bypass", "--align", "--quiet", input.getFullPathName() });

        // No rate is passed to the tool, so 44100 has to come from the input file. The output is
        // 32 bit float and stereo whatever the format and channel count of the input.
        EXPECT_EQ (output.sampleRate, rate);
        EXPECT_TRUE (output.floatingPoint);
        EXPECT_EQ (output.bitsPerSample, 32u);
        ASSERT_EQ (output.samples.getNumChannels(), 2);
        ASSERT_EQ (output.samples.getNumSamples(), length);

        // A mono file feeds both channels; a stereo file keeps its sides.
        for (int channel = 0; channel < 2; ++channel)
        {
            // For the mono file the index is capped at 0, so both output channels are compared
            // with the one input channel. For stereo, channel 1 is compared with channel 1.
            const auto* expected = decoded.samples.getReadPointer (juce::jmin (channel, c.channels - 1));
            EXPECT_LE (maxDifference (output.samples.getReadPointer (channel), expected, length), 1.0e-6f);
        }
    }
}

TEST_F (RenderTool, ImpulseWithMixZeroIsDelayedByTheReportedLatencyOrAlignedWithAlign)
{
    struct Case
    {
        const char* crossover;
        int expectedLatency;
    };

    for (const auto& c : { Case{ "legacy", 256 }, Case{ "precision", 1088 } })
    {
        SCOPED_TRACE (c.crossover);
        // Mix 0 leaves the delayed input times the output gain, which factory sounds may lower.
        const juce::StringArray common{ "--crossover", c.crossover, "--set", "mix=0",  "--set",
                                        "output=0",    "--seconds", "1",     "impulse" };

        // This run leaves out --quiet and --align: the summary line has to report the latency, and
        // the audio has to show it.
        ToolRun raw;
        const auto delayed = render (common, "raw.wav", &raw);
        const auto latency = summaryLatency (raw.out);
        ASSERT_EQ (latency, c.expectedLatency) << raw.out;

        auto alignedArguments = common;
        alignedArguments.insert (0, "--align");
        const auto aligned = render (alignedArguments, "aligned.wav");

        // The impulse sits half a second in, at sample 24000. Unaligned it appears at 24256 with
        // the legacy crossover and at 25088 with the precision one; aligned it is back at 24000.
        const std::pair<const Audio*, int> impulses[]{ { &delayed, 24000 + latency }, { &aligned, 24000 } };

        for (const auto& [audio, position] : impulses)
        {
            ASSERT_EQ (audio->samples.getNumSamples(), 48000);
            ASSERT_EQ (audio->samples.getNumChannels(), 2);

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto* samples = audio->samples.getReadPointer (channel);
                EXPECT_NEAR (samples[position], 1.0f, 1.0e-5f);

                // The peak alone would not reveal a smeared impulse or a second copy of it, so the
                // rest of the file has to be close to silent as well.
                float elsewhere = 0.0f;

                for (int i = 0; i < 48000; ++i)
                    if (i != position)
                        elsewhere = juce::jmax (elsewhere, std::abs (samples[i]));

                EXPECT_LT (elsewhere, 1.0e-5f) << "channel " << channel;
            }
        }
    }
}

// Runs each bad command twice, once with no output file and once with an earlier render in its
// place. In both passes the status, the message and an unchanged work folder are checked.
TEST_F (RenderTool, BadInputGivesAMessageAStatusAndWritesNothing)
{
    struct Case
    {
        const char* problem;
        juce::StringArray arguments; // "@" stands for the work folder
        int status;
        const char* message;
        // Off for the case that brings its own output path, which would otherwise be followed by a
        // second one.
        bool appendOutput = true;
    };

    // Status 2 stands for a command line that is wrong in itself, 1 for a file that cannot be read
    // or written. A rate given with a file input yields 2 even though that file is not audio
    // either, so the options are judged before the file. The message is a fragment that standard
    // error has to contain.
    const Case cases[]{
        { "unknown option", { "--frobnicate", "silence" }, 2, "--frobnicate" },
        { "unknown identifier", { "--set", "nosuch=1", "silence" }, 2, "nosuch" },
        { "value above the range", { "--set", "mix=1.5", "silence" }, 2, "mix" },
        { "value below the range", { "--set", "output=-30", "silence" }, 2, "output" },
        { "choice index past the end", { "--set", "b0_den=3", "silence" }, 2, "b0_den" },
        { "switch not 0 or 1", { "--set", "sync=0.5", "silence" }, 2, "sync" },
        { "value not a number", { "--set", "mix=loud", "silence" }, 2, "loud" },
        { "missing input file", { "@/missing.wav" }, 1, "missing.wav" },
        { "input file not audio", { "@/notaudio.wav" }, 1, "notaudio.wav" },
        { "rate 4000", { "--rate", "4000", "silence" }, 2, "4000" },
        { "rate 500000", { "--rate", "500000", "silence" }, 2, "500000" },
        { "rate for a file input", { "--rate", "48000", "@/notaudio.wav" }, 2, "--rate" },
        { "crossover word", { "--crossover", "medium", "silence" }, 2, "medium" },
        { "preset index", { "--preset", "24", "silence" }, 2, "24" },
        { "preset name", { "--preset", "No Such Sound", "silence" }, 2, "No Such Sound" },
        { "sine frequency",
          {
              "sine:abc",
          },
          2,
          "abc" },
        { "sine above half the rate", { "--rate", "8000", "sine:4000" }, 2, "4000" },
        { "block size", { "--block", "0", "silence" }, 2, "--block" },
        { "automation without points", { "--automate", "mix", "silence" }, 2, "--automate expects" },
        { "automation point without a time", { "--automate", "mix=0.5", "silence" }, 2, "'0.5'" },
        { "automation times falling", { "--automate", "mix=1:0,0.5:1", "silence" }, 2, "rise" },
        { "automation value out of range", { "--automate", "cut1=0:220,1:900", "silence" }, 2, "cut1" },
        { "automation of an unknown parameter", { "--automate", "nosuch=0:1", "silence" }, 2, "nosuch" },
        { "one parameter automated twice",
          { "--automate", "mix=0:1", "--automate", "mix=0:0", "silence" },
          2,
          "already automated" },
        { "missing state file",
          { "--state", "@/absent.corvanile", "silence" },
          1,
          "File is missing or too large. Choose another preset." },
        { "state file of another kind",
          { "--state", "@/other.corvanile", "silence" },
          1,
          "Choose a valid .corvanile preset file." },
        { "output folder missing", { "silence", "@/nowhere/x.wav" }, 1, "nowhere", false },
    };

    ASSERT_TRUE (file ("notaudio.wav").replaceWithText ("this is not audio"));
    ASSERT_TRUE (file ("other.corvanile").replaceWithText ("<?xml version=\"1.0\"?>\n<OtherDocument/>\n"));
    // Taken after both fixture files are written, so that they count as expected and only
    // additions by the tool make a difference.
    const auto fixtures = workListing();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.problem);

        for (const bool outputExists : { false, true })
        {
            const auto output = file ("out.wav");
            const juce::String previous ("an earlier render");

            if (outputExists)
                ASSERT_TRUE (output.replaceWithText (previous));

            // Every command also asks for an export. If the tool wrote it before noticing the
            // mistake, exported.corvanile would turn up in the listing below.
            juce::StringArray arguments{ "--export", file ("exported.corvanile").getFullPathName() };

            for (const auto& argument : c.arguments)
                arguments.add (argument.replace ("@", work.getFullPathName()));

            if (c.appendOutput)
                arguments.add (output.getFullPathName());

            const auto result = run (arguments);

            EXPECT_EQ (result.status, c.status) << result.err;
            EXPECT_TRUE (result.err.contains (c.message)) << result.err;
            EXPECT_TRUE (result.out.isEmpty()) << result.out;

            auto expected = fixtures;

            if (outputExists)
            {
                // The earlier render has to keep its content, so the tool may not open or truncate
                // the output before it has accepted all its input.
                EXPECT_EQ (output.loadFileAsString(), previous);
                expected.insert ("out.wav");
            }

            EXPECT_EQ (workListing(), expected);
            // Puts the folder back to the fixtures alone, which the next pass relies on. Without
            // it the pass that expects no output file would find this one.
            output.deleteFile();
        }
    }
}

TEST_F (RenderTool, ListsEveryParameterInLayoutOrderWithoutInputOrOutput)
{
    const auto result = run ({ "--list-parameters" });
    ASSERT_EQ (result.status, 0) << result.err;

    juce::StringArray lines;
    // Trimming the end keeps the final line break from producing an empty extra line, which would
    // upset the count.
    lines.addLines (result.out.trimEnd());
    ASSERT_EQ (lines.size(), corvanile::coreParameterCount + corvanile::conversationParameterCount +
                                 corvanile::stageParameterCount);
    EXPECT_TRUE (lines[0].startsWith ("sync\t")) << lines[0];

    // A processor built in the test serves as the reference: line i of the listing has to describe
    // its parameter i, so the order is checked along with the content.
    CorvanileProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), lines.size());

    for (int i = 0; i < lines.size(); ++i)
    {
        juce::StringArray fields;
        fields.addTokens (lines[i], "\t", "");
        ASSERT_EQ (fields.size(), 4) << lines[i];

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (fields[0], ranged->getParameterID());
        // The large limit keeps getName from shortening the name, since the tool prints it in
        // full.
        EXPECT_EQ (fields[1], ranged->getName (1024));
        // The processor holds the default as a value from 0 to 1, while the listing prints it in
        // the parameter's own units, so it is converted before the comparison.
        EXPECT_NEAR (fields[3].getDoubleValue(), ranged->convertFrom0to1 (ranged->getDefaultValue()), 1.0e-6);
    }

    // The range column is not compared in the loop. These three complete lines pin its form for a
    // plain number, a choice with its words, and a switch.
    EXPECT_TRUE (result.out.contains ("mix\tMix\t0 .. 1\t1\n"));
    EXPECT_TRUE (result.out.contains ("b0_den\tBand 1 Meter denominator\t0 .. 2 choice 4|8|16\t1\n"));
    EXPECT_TRUE (result.out.contains ("sync\tHost sync\t0 .. 1 switch\t1\n"));
}

// Bypassed and aligned, the output is the built-in input itself.
TEST_F (RenderTool, DeterministicSignalsArriveSampleExactThroughTheBypassedPath)
{
    struct Case
    {
        const char* signal;
        double rate;
        // The value that sample i should have, the same for both channels.
        std::function<double (int)> expected;
    };

    const Case cases[]{
        { "silence", 48000.0, [] (int) { return 0.0; } },
        { "dc", 48000.0, [] (int) { return 0.5; } },
        { "impulse", 48000.0, [] (int i) { return i == 24000 ? 1.0 : 0.0; } },
        { "sine:1000", 8000.0, [] (int i) { return 0.5 * std::sin (twoPi * 1000.0 * i / 8000.0); } },
    };

    // At 48 kHz this is 28800 samples, enough to take in the impulse at sample 24000; at 8 kHz it
    // is 4800.
    constexpr double seconds = 0.6;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.signal);
        const auto audio = render ({ "--bypass", "--align", "--rate", juce::String (c.rate), "--seconds",
                                     juce::String (seconds), c.signal });

        EXPECT_EQ (audio.sampleRate, c.rate);
        // Rounds instead of truncating, because a product such as 0.6 times the rate may land just
        // below the whole number.
        ASSERT_EQ (audio.samples.getNumSamples(), (int) std::lround (seconds * c.rate));
        ASSERT_EQ (audio.samples.getNumChannels(), 2);

        double error = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < audio.samples.getNumSamples(); ++i)
                error = std::max (error, std::abs (audio.samples.getSample (channel, i) - c.expected (i)));

        EXPECT_LE (error, 1.0e-6);
    }
}

TEST_F (RenderTool, NoiseIsIndependentPerChannelAndTheChordIsAStereoTriad)
{
    const auto noise = render ({ "--bypass", "--align", "--seconds", "0.6", "noise" }, "noise.wav");
    const auto chord = render ({ "--bypass", "--align", "--seconds", "0.6", "chord" }, "chord.wav");
    const auto n = noise.samples.getNumSamples();
    ASSERT_EQ (n, 28800);
    ASSERT_EQ (chord.samples.getNumSamples(), n);

    // Uniform over ±0.5: peak -6 dBFS, RMS 0.5 / sqrt 3, and the two sides uncorrelated.
    double product = 0.0;

    for (int i = 0; i < n; ++i)
        product += (double) noise.samples.getSample (0, i) * noise.samples.getSample (1, i);

    // The mean product of the two sides divided by the variance of the noise, 0.25 / 3 or about
    // 0.083, is their correlation. Independent sides over 28800 samples give values around 0.006,
    // while identical ones would give 1.
    EXPECT_LT (std::abs (product / n) / (0.25 / 3.0), 0.05);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LE (noise.samples.getMagnitude (channel, 0, n), 0.5f);
        // The peak has to come close to the bound as well as stay below it, or quieter noise would
        // pass.
        EXPECT_GT (noise.samples.getMagnitude (channel, 0, n), 0.49f);
        EXPECT_NEAR (noise.samples.getRMSLevel (channel, 0, n), 0.5f / std::sqrt (3.0f), 0.01f);
    }

    // The chord fades in from 0, stays within -6 dBFS, sounds on both sides with different harmonic
    // phases, and carries each note's fundamental at the same level.
    EXPECT_EQ (chord.samples.getSample (0, 0), 0.0f);
    EXPECT_LE (chord.samples.getMagnitude (0, n), 0.5f);
    EXPECT_GT (maxDifference (chord.samples.getReadPointer (0), chord.samples.getReadPointer (1), n), 0.01f);

    // Sums the signal against a rotating phasor at the note's frequency; twice the magnitude over
    // the number of samples is the amplitude of that sine. The second half is used to keep clear
    // of the fade-in. Its 0.3 s separate frequencies a few hertz apart, and the notes are over 40
    // Hz apart. The expected amplitude is about 0.112.
    for (const auto noteHz : { 220.0, 261.6256, 329.6276 })
    {
        std::complex<double> sum;

        for (int i = n / 2; i < n; ++i)
            sum += (double) chord.samples.getSample (0, i) * std::polar (1.0, -twoPi * noteHz * i / 48000.0);

        EXPECT_NEAR (2.0 * std::abs (sum) / (n / 2), 0.5 / (3.0 * 1.4914), 0.01) << noteHz << " Hz";
    }
}

TEST_F (RenderTool, SummaryReportsLengthLatencyPeakAndClip)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* expected;
    };

    // The summary is matched in pieces because its speed figure changes from run to run. A
    // constant 0.5 is -6.02 dBFS; with 12 dB of output gain it becomes 5.98 dBFS, which is above
    // full scale and so reported as a clip.
    const Case cases[]{
        { { "--bypass", "--align", "--crossover", "legacy" }, "rendered 0.500 s at 48000 Hz, " },
        { { "--bypass", "--align", "--crossover", "legacy" },
          "latency 256 samples, peak -6.02 dBFS, clip no" },
        { { "--set", "mix=0", "--set", "output=12" }, "peak 5.98 dBFS, clip yes" },
        { { "--report-memory" }, " MiB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        auto arguments = c.arguments;
        arguments.addArray ({ "--seconds", "0.5", "dc", file ("out.wav").getFullPathName() });
        const auto result = run (arguments);

        ASSERT_EQ (result.status, 0) << result.err;
        EXPECT_TRUE (result.out.contains (c.expected)) << result.out;
        // Only the form of the speed figure can be checked, as its value depends on the machine.
        const std::regex factor ("[0-9.]+x real time");
        EXPECT_TRUE (std::regex_search (result.out.toStdString(), factor)) << result.out;
    }
}

TEST_F (RenderTool, ShowsProgressOnATerminalForRendersLongerThanASecondUnlessQuiet)
{
    struct Case
    {
        const char* seconds;
        bool quiet;
        bool onTerminal;
        bool progress;
    };

    // Progress needs a terminal, more than a second of audio and no --quiet. The first case meets
    // all three conditions, and each of the others drops one of them.
    const Case cases[]{
        { "1.5", false, true, true },
        { "1.5", true, true, false },
        { "0.5", false, true, false },
        { "1.5", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.seconds) + (c.quiet ? " quiet" : "") +
                      (c.onTerminal ? " terminal" : " file"));
        juce::StringArray arguments{ "--crossover", "legacy",  "--seconds",
                                     c.seconds,     "silence", file ("out.wav").getFullPathName() };

        if (c.quiet)
            arguments.insert (0, "--quiet");

        const auto result = run (arguments, c.onTerminal);
        ASSERT_EQ (result.status, 0) << result.err;
        // On the pseudo-terminal standard error arrives mixed into out, so that is where progress
        // has to be looked for. Without a terminal the two stay apart.
        const auto& terminalOrError = c.onTerminal ? result.out : result.err;
        EXPECT_EQ (terminalOrError.contains ("rendering 100 %"), c.progress) << terminalOrError;
        EXPECT_TRUE (result.out.contains ("x real time")) << "the summary line stays: " << result.out;

        if (!c.onTerminal)
            EXPECT_TRUE (result.err.isEmpty()) << "no progress in a log: " << result.err;
    }
}

TEST_F (RenderTool, BlockSizeDoesNotChangeTheAlignedOutput)
{
    const juce::StringArray common{ "--align", "--set", "motion=0", "--seconds", "0.5", "chord" };
    auto withBlock = [&] (const char* size, const char* name)
    {
        juce::StringArray arguments{ "--block", size };
        arguments.addArray (common);
        return render (arguments, name);
    };

    const auto reference = withBlock ("512", "512.wav");

    // A block of 1 puts a boundary at every sample, 333 does not divide the 24000 samples evenly,
    // and 4096 is larger than the reference. State that is updated per block instead of per sample
    // would show up as a difference.
    for (const auto* size : { "1", "333", "4096" })
    {
        SCOPED_TRACE (size);
        EXPECT_LE (maxDifference (withBlock (size, "other.wav"), reference), 1.0e-5f);
    }
}

TEST_F (RenderTool, HostTempoDrivesTheClockWhileSyncIsOn)
{
    const juce::StringArray common{ "--seconds", "1", "chord" };
    auto with = [&] (const juce::StringArray& extra, const char* name)
    {
        auto arguments = extra;
        arguments.addArray (common);
        return render (arguments, name);
    };

    // Four renders of the same chord: tempo 90 from the host, tempo 90 set inside, the default
    // tempo, and a host at 90 that should be ignored because sync is off.
    const auto host90 = with ({ "--host-tempo", "90" }, "host90.wav");
    const auto internal90 = with ({ "--set", "bpm=90" }, "internal90.wav");
    const auto internal120 = with ({}, "internal120.wav");
    const auto host90SyncOff = with ({ "--host-tempo", "90", "--set", "sync=0" }, "host90off.wav");

    // A host playing from ppq 0 at 90 bpm clocks the gates like the internal tempo at 90 bpm.
    EXPECT_LE (maxDifference (host90, internal90), 1.0e-4f);
    // The control for the comparison above: if neither tempo setting had any effect, the first two
    // renders would also agree.
    EXPECT_GT (maxDifference (host90, internal120), 0.01f);
    EXPECT_LE (maxDifference (host90SyncOff, internal120), 1.0e-6f);
}

TEST_F (RenderTool, PresetsStateFilesAndExportReproduceTheSameSound)
{
    const auto exported = file ("sound.corvanile");
    // Exporting needs neither a signal nor an output file, so run is called directly; render would
    // add an output path.
    const auto exportRun =
        run ({ "--preset", "5", "--set", "mix=0.8", "--export", exported.getFullPathName() });
    ASSERT_EQ (exportRun.status, 0) << exportRun.err;
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_TRUE (exported.loadFileAsString().contains ("CORVANILE_PRESET"));

    const juce::StringArray signal{ "--seconds", "0.5", "chord" };
    auto with = [&] (juce::StringArray arguments, const char* name)
    {
        arguments.addArray (signal);
        return render (arguments, name);
    };

    const auto fromOptions = with ({ "--preset", "5", "--set", "mix=0.8" }, "options.wav");
    const auto fromState = with ({ "--state", exported.getFullPathName() }, "state.wav");
    // Exactly 0 rather than a tolerance: the exported file has to restore the very same parameter
    // values, and equal values have to give equal samples.
    EXPECT_EQ (maxDifference (fromOptions, fromState), 0.0f);
    // Makes sure that the preset differs audibly from the default sound. Otherwise the equal
    // renders would also come from options that are ignored.
    EXPECT_GT (maxDifference (fromOptions, with ({}, "default.wav")), 0.01f);

    const auto name = corvanile::presetName (5);
    const auto byName = with ({ "--preset", name, "--set", "mix=0.8" }, "name.wav");
    EXPECT_EQ (maxDifference (fromOptions, byName), 0.0f);

    // Whatever the order on the command line: the preset first, then the state file, --set last.
    const auto state = exported.getFullPathName();
    // Preset 0 comes later on the command line, yet the result still equals the state file's
    // sound, which shows that the state is applied on top of the preset.
    const auto presetAfterState = with ({ "--state", state, "--preset", "0" }, "preset-after-state.wav");
    EXPECT_EQ (maxDifference (presetAfterState, fromState), 0.0f);

    // With mix 0 and 0 dB only the delayed input remains, whichever sound was loaded.
    const auto setBeforeState =
        with ({ "--align", "--set", "mix=0", "--set", "output=0", "--state", state }, "set-before-state.wav");
    const auto dryDefault = with ({ "--align", "--set", "mix=0", "--set", "output=0" }, "dry-default.wav");
    EXPECT_LE (maxDifference (setBeforeState, dryDefault), 1.0e-6f);
}
// Largest difference between neighbouring samples of either channel, from sample `from` on.
float largestStep (const juce::AudioBuffer<float>& samples, int from = 1)
{
    float largest = 0.0f;

    // Starts at sample 1 at the earliest because each step looks back by one sample. With fewer
    // than two samples there is no step and the result is 0.
    for (int c = 0; c < samples.getNumChannels(); ++c)
        for (int n = std::max (1, from); n < samples.getNumSamples(); ++n)
            largest =
                juce::jmax (largest, std::abs (samples.getSample (c, n) - samples.getSample (c, n - 1)));

    return largest;
}

TEST_F (RenderTool, AutomationMovesParametersAtBlockStartsAndHoldsAfterTheLastPoint)
{
    // Output gain automated from 0 dB down to -20 dB over the first second, mix at 0 so the output is
    // the aligned dry signal times the gain: the ramp appears block by block, then holds.
    const auto output = render (
        { "--align", "--quiet", "--seconds", "2", "--set", "mix=0", "--automate", "output=0:0,1:-20", "dc" });
    // The same path at a steady 0 dB. Dividing by its level gives the gain alone, without assuming
    // what level the built-in signal has.
    const auto unity =
        render ({ "--align", "--quiet", "--seconds", "0.2", "--set", "mix=0", "--set", "output=0", "dc" },
                "unity.wav");
    ASSERT_EQ (output.samples.getNumSamples(), 96000);

    const float dc = unity.samples.getSample (0, 4800);
    ASSERT_GT (dc, 0.1f);
    auto gainAt = [&] (double seconds)
    { return output.samples.getSample (0, (int) (seconds * 48000.0)) / dc; };

    // The gain falls in a straight line in decibels, 20 dB per second, so 0.1 s gives -2 dB and
    // 0.5 s gives -10 dB. A lag of 15 ms is worth 0.3 dB on the slope, hence the wide tolerance
    // there; once the gain holds, 0.01 dB is enough.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (0.1)), -2.0f, 0.3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (0.5)), -10.0f, 0.3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (1.5)), -20.0f, 0.01f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (1.99)), -20.0f, 0.01f);

    // The same automation reaches the same output at another block size, up to the 15 ms ramps
    // between the block starts' values.
    const auto smallBlocks = render ({ "--align", "--quiet", "--seconds", "2", "--block", "64", "--set",
                                       "mix=0", "--automate", "output=0:0,1:-20", "dc" },
                                     "small.wav");
    EXPECT_LT (maxDifference (smallBlocks, output), 0.01f);
}

TEST_F (RenderTool, CrossoverSweptUnderNoiseStepsNoFurtherThanTheInput)
{
    // Gates open and the bass and the high-mid band 24 dB down, so the output is the noise
    // shaped by where the crossovers lie. All three swept across their ranges and back: the kernels
    // glide, so the output never jumps by more than the noise itself does.
    const auto input = render ({ "--quiet", "--seconds", "4", "--bypass", "noise" }, "input.wav");
    // The yardstick for the sweeps, taken from the bypassed noise. The assertion makes sure that
    // the noise really has large steps, since an input that was nearly silent would make the limit
    // meaningless.
    const float inputStep = largestStep (input.samples);
    ASSERT_GT (inputStep, 0.5f);

    const juce::StringArray shaped{ "--set", "b0_depth=0", "--set", "b1_depth=0",  "--set", "b2_depth=0",
                                    "--set", "b3_depth=0", "--set", "b0_gain=-24", "--set", "b2_gain=-24" };
    const juce::StringArray sweeps{ "--automate", "cut1=0:60,2:800,4:60",
                                    "--automate", "cut2=0:900,2:5000,4:900",
                                    "--automate", "cut3=0:5500,2:16000,4:5500" };

    for (const auto* crossover : { "precision", "legacy" })
    {
        SCOPED_TRACE (crossover);
        juce::StringArray common{ "--quiet", "--seconds", "4", "--crossover", crossover };
        common.addArray (shaped);

        // The steady run differs from the swept one only in the automation, so whatever sets the
        // two apart comes from the moving crossovers.
        auto steadyArguments = common;
        steadyArguments.add ("noise");
        const auto steady = render (steadyArguments, "steady.wav");

        auto sweptArguments = common;
        sweptArguments.addArray (sweeps);
        sweptArguments.add ("noise");
        const auto swept = render (sweptArguments);

        // Without this check, automation that had no effect would pass the step limit below with
        // ease.
        EXPECT_GT (maxDifference (swept, steady), 0.1f) << "the sweep moves the sound";
        EXPECT_LE (largestStep (swept.samples), inputStep);
    }
}

TEST_F (RenderTool, SweptMixOutputAndDepthAreClickFree)
{
    // A 100 Hz sine moves by at most 0.0066 per sample. Mix and output jump between two block
    // starts and the low band's depth sweeps within a tenth of a second: the 15 ms ramps and the
    // band gain smoothing keep every step of the output near the sine's own.
    const auto sine = render ({ "--quiet", "--seconds", "1.5", "--bypass", "sine:100" }, "sine.wav");
    const float sineStep = largestStep (sine.samples);

    // Each list holds time and value pairs. Mix and output change between 0.5 s and 0.5001 s,
    // which is about 5 samples and as good as a jump; the depth takes 0.1 s. Each parameter moves
    // away and back, so both directions are tested.
    for (const auto* automation :
         { "mix=0:1,0.5:1,0.5001:0,1:0,1.0001:1", "output=0:0,0.5:0,0.5001:-24,1:-24,1.0001:0",
           "b0_depth=0:1,0.5:1,0.6:0,1:0,1.1:1" })
    {
        SCOPED_TRACE (automation);
        const auto output = render (
            { "--quiet", "--seconds", "1.5", "--set", "b0_gain=0", "--automate", automation, "sine:100" });
        // The output is not aligned here, so the first 2048 samples are left out: they cover the
        // 1088 samples of latency and the onset of the sine after it. Twice the sine's own step
        // leaves room for the slope of the ramps, while a bare jump would exceed it.
        EXPECT_LE (largestStep (output.samples, 2048), 2.0f * sineStep);
    }
}
} // namespace

// Hosts are told apart by the name of their program. Under a name that says Ardour, a host that
// hands over the position of the output samples, the renderer's gates lead its usual ones by the
// latency: a constant input lets only the bass band through, so the output traces its gate (level
// compensation is off: its running averages would remember the different start).
TEST_F (RenderTool, UnderAHostThatCompensatesLatencyTheGatesLeadByIt)
{
    const juce::StringArray arguments{ "--quiet",     "--host-tempo", "120", "--align", "--set",
                                       "autoLevel=0", "--seconds",    "1.5", "dc" };
    const auto usual = render (arguments, "usual.wav");

    // The copy lies in root and not in work, beside the captured text. Only its file name differs
    // from the usual tool, so a change in the output has to come from that name.
    const auto asArdour = root.getChildFile ("ardour-render");
    ASSERT_TRUE (tool.copyFileTo (asArdour));
    ASSERT_TRUE (asArdour.setExecutePermission (true));
    // The run method reads this member, so later renders in this test use the copy. Other tests
    // are not affected, because each gets a fixture object of its own.
    tool = asArdour;
    ToolRun summary;
    const auto compensated = render (arguments, "compensated.wav", &summary);
    const int latency = summaryLatency (summary.out);
    ASSERT_EQ (latency, 1088);

    // Half a second from the middle of the file, past the start, where the two runs begin their
    // gates at different points. The last sample read from the usual render is below 49088, well
    // inside its 72000.
    const int from = 24000, length = 24000;
    ASSERT_GE (usual.samples.getNumSamples(), from + latency + length);
    ASSERT_EQ (compensated.samples.getNumSamples(), usual.samples.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        // Sample 24000 of the compensated render is matched with sample 25088 of the usual one:
        // the same point of the gate arrives 1088 samples earlier.
        const auto* ahead = compensated.samples.getReadPointer (channel, from);
        EXPECT_LT (maxDifference (ahead, usual.samples.getReadPointer (channel, from + latency), length),
                   1e-3f)
            << "channel " << channel;
        EXPECT_GT (maxDifference (ahead, usual.samples.getReadPointer (channel, from), length), 0.05f)
            << "the gates move: the comparison can see a shift";
    }
}

TEST_F (RenderTool, StageParametersTakeSetAndAutomate)
{
    const juce::StringArray common{ "--align", "--seconds", "1", "chord" };
    auto withArguments = [&] (juce::StringArray arguments, const char* name)
    {
        arguments.addArray (common);
        return render (arguments, name);
    };

    const auto plain = withArguments ({}, "plain.wav");
    // The position -1 puts the band at the far left. The sweep below uses the same settings but
    // takes the position from -1 to 1 within half a second, so it starts where this render stays.
    const auto left = withArguments ({ "--set", "stageMaster=1", "--set", "panOnly=1", "--set",
                                       "b1_spaceRule=0", "--set", "b1_x0=-1", "--set", "b1_panWidth=0" },
                                     "left.wav");
    const auto swept =
        withArguments ({ "--set", "stageMaster=1", "--set", "panOnly=1", "--set", "b1_spaceRule=0", "--set",
                         "b1_panWidth=0", "--automate", "b1_x0=0:-1,0.5:1" },
                       "swept.wav");

    // Placed left, the body band leaves the right channel; swept, it crosses over.
    EXPECT_GT (maxDifference (left, plain), 0.01f);
    EXPECT_GT (maxDifference (swept, left), 0.01f);

    // Uses run because render expects success. The position 2 lies outside the range, and the
    // message has to name the parameter so that the user can find the mistake.
    const auto refused = run ({ "--set", "b1_x0=2", "chord", file ("bad.wav").getFullPathName() });
    EXPECT_NE (refused.status, 0);
    EXPECT_TRUE (refused.err.contains ("b1_x0")) << refused.err;
}
