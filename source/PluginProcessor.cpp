#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "parameters/ParameterRead.h"

namespace
{
constexpr int legacyLatencySamples = corvanile::Splitter::latency;
constexpr int legacyTailSamples = corvanile::Splitter::taps;

double settledSampleRate (double requested) noexcept
{
    if (!(requested > 0.0) || !std::isfinite (requested))
        return 48000.0;

    return juce::jlimit (8000.0, 384000.0, requested);
}
} // namespace

CorvanileProcessor::CorvanileProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , tree (*this, nullptr, "CorvanileState", layout())
    , hostBypass (
          std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "hostBypass", 1 }, "Bypass", false))
{
    hostCompensatesLatency = juce::PluginHostType().isArdour();

    cacheParameterPointers();

    for (auto& level : conversationLevel)
        level = 0.0f;

    setPresetMetadata (-1, "Init / Custom", false);

    forEachRangedParameter ([this] (juce::RangedAudioParameter& parameter)
                            { tree.addParameterListener (parameter.paramID, this); });

    preset (0);
    editHistory.attach (*this);
}

CorvanileProcessor::~CorvanileProcessor()
{
    forEachRangedParameter ([this] (juce::RangedAudioParameter& parameter)
                            { tree.removeParameterListener (parameter.paramID, this); });
}

void CorvanileProcessor::forEachRangedParameter (
    const std::function<void (juce::RangedAudioParameter&)>& visit)
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            visit (*ranged);
}

std::atomic<float>* CorvanileProcessor::pointerFor (const juce::String& id)
{
    if (auto* value = tree.getRawParameterValue (id))
        return value;

    return &zeroValue;
}

void CorvanileProcessor::cacheParameterPointers()
{
    using corvanile::maxSteps;

    globals.sync = pointerFor ("sync");
    globals.bpm = pointerFor ("bpm");
    globals.mix = pointerFor ("mix");
    globals.output = pointerFor ("output");
    globals.stereo = pointerFor ("stereo");
    globals.swing = pointerFor ("swing");

    for (size_t i = 0; i < globals.cut.size(); ++i)
        globals.cut[i] = pointerFor ("cut" + juce::String ((int) i + 1));

    globals.evolve = pointerFor ("evolve");
    globals.seed = pointerFor ("seed");
    globals.returnBars = pointerFor ("returnBars");
    globals.motion = pointerFor ("motion");
    globals.autoLevel = pointerFor ("autoLevel");
    globals.makeupMax = pointerFor ("makeupMax");

    for (size_t s = 0; s < corvanile::conversationSections.size(); ++s)
    {
        const juce::String section (corvanile::conversationSections[s]);
        globals.convOn[s] = pointerFor ("conv" + section + "On");
        globals.convAmount[s] = pointerFor ("conv" + section + "Amount");
    }

    globals.convStyle = pointerFor ("convStyle");
    globals.convCapacity = pointerFor ("convCapacity");
    globals.convBars = pointerFor ("convBars");
    globals.convForm = pointerFor ("convForm");
    globals.convPath = pointerFor ("convPath");
    globals.convTogether = pointerFor ("convTogether");
    globals.convLeader = pointerFor ("convLeader");
    globals.convTurn = pointerFor ("convTurn");

    for (size_t i = 0; i < corvanile::stageGlobalNames.size(); ++i)
        globals.stage[i] = pointerFor (corvanile::stageGlobalNames[i]);

    for (int b = 0; b < corvanile::numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        auto id = [b] (const juce::String& name) { return bandId (b, name); };

        band.num = pointerFor (id ("num"));
        band.den = pointerFor (id ("den"));
        band.steps = pointerFor (id ("steps"));
        band.phase = pointerFor (id ("phase"));
        band.width = pointerFor (id ("width"));
        band.attack = pointerFor (id ("attack"));
        band.release = pointerFor (id ("release"));
        band.depth = pointerFor (id ("depth"));
        band.gain = pointerFor (id ("gain"));
        band.solo = pointerFor (id ("solo"));
        band.mute = pointerFor (id ("mute"));
        band.relation = pointerFor (id ("relation"));
        band.source = pointerFor (id ("source"));
        band.interaction = pointerFor (id ("interaction"));
        band.reply = pointerFor (id ("reply"));
        band.stepMode = pointerFor (id ("stepMode"));
        band.rate = pointerFor (id ("rate"));
        band.convJoin = pointerFor (id ("convJoin"));
        band.convProtect = pointerFor (id ("convProtect"));
        band.convPriority = pointerFor (id ("convPriority"));

        for (size_t i = 0; i < corvanile::stageBandNames.size(); ++i)
            band.stage[i] = pointerFor (id (corvanile::stageBandNames[i]));

        for (int j = 0; j < maxSteps; ++j)
        {
            band.velocity[(size_t) j] = pointerFor (id ("s" + juce::String (j)));
            band.lock[(size_t) j] = pointerFor (id ("lock" + juce::String (j)));

            for (size_t n = 0; n < corvanile::stageStepNames.size(); ++n)
                band.stageSteps[n][(size_t) j] =
                    pointerFor (id (corvanile::stageStepNames[n] + juce::String (j)));

            evolvedVelocity[(size_t) b][(size_t) j] = band.velocity[(size_t) j]->load();
        }

        currentStep[(size_t) b] = 0;
        bandLevel[(size_t) b] = 0.0f;
    }
}

const juce::String CorvanileProcessor::getName() const
{
    return "SORAVIK";
}

juce::AudioProcessorParameter* CorvanileProcessor::getBypassParameter() const
{
    return hostBypass.get();
}

bool CorvanileProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1 &&
           layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
           layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void CorvanileProcessor::prepareToPlay (double requestedSampleRate, int)
{
    sampleRate = settledSampleRate (requestedSampleRate);
    currentSampleRate = (float) sampleRate;

    const std::array<double, 3> cutoffs{ corvanile::read (globals.cut[0]), corvanile::read (globals.cut[1]),
                                         corvanile::read (globals.cut[2]) };
    engine.prepare (sampleRate, cutoffs, corvanile::read (globals.mix),
                    corvanile::decibelsToGain (corvanile::read (globals.output)));
    precisionLatency = engine.latency (corvanile::Crossover::precision);
    updateLatency();
    reset();
}

void CorvanileProcessor::releaseResources() {}

void CorvanileProcessor::reset()
{
    engine.reset();

    makeupDb = 0.0f;
    clipEvent = false;
    inputActive = false;
    lastBlockMs = 0;

    for (int b = 0; b < corvanile::numBands; ++b)
    {
        currentStep[(size_t) b] = 0;
        bandLevel[(size_t) b] = 0.0f;
        conversationLevel[(size_t) b] = 0.0f;
    }

    conversationSpeaker = -1;
    conversationPrevious = -1;
    conversationBar = -1;
}

int CorvanileProcessor::activeLatencySamples() const noexcept
{
    return processingRevision.load() < 2 ? legacyLatencySamples : precisionLatency.load();
}

void CorvanileProcessor::updateLatency()
{
    // Recall (a host thread), the crossover-quality switch (message thread) and preparation all
    // report the latency; JUCE keeps it in a plain int, so our writers take turns.
    const juce::ScopedLock lock (latencyLock);
    setLatencySamples (activeLatencySamples());
}

void CorvanileProcessor::setProcessingRevision (int revision)
{
    const int folded = revision >= 2 ? 2 : 1;

    if (processingRevision.exchange (folded) != folded)
        presetModified = true;

    updateLatency();
}

double CorvanileProcessor::getTailLengthSeconds() const
{
    const int tailSamples = processingRevision.load() < 2
                                ? legacyTailSamples
                                : (engine.precisionSplitter().filterLength() > 0
                                       ? precisionLatency.load() + engine.precisionSplitter().filterLength()
                                       : 0);
    return tailSamples / std::max (1.0, getSampleRate());
}

void CorvanileProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, hostBypass->get());
}

void CorvanileProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

std::optional<corvanile::HostPosition> CorvanileProcessor::followHostTransport (int numSamples)
{
    std::optional<corvanile::PlayHeadReport> report;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            // juce::Optional and std::optional do not convert into each other.
            const auto copy = [] (const auto& from, auto& to)
            {
                if (from.hasValue())
                    to = *from;
            };

            auto& reported = report.emplace();
            copy (position->getBpm(), reported.position.bpm);
            copy (position->getPpqPosition(), reported.position.ppq);
            copy (position->getTimeInSamples(), reported.frame);
            copy (position->getBarCount(), reported.bar);
            reported.position.playing = position->getIsPlaying();

            if (const auto signature = position->getTimeSignature())
            {
                reported.position.numerator = signature->numerator;
                reported.position.denominator = signature->denominator;
            }
        }
    }

    return hostTransport.follow (report, numSamples, sampleRate, corvanile::read (globals.bpm));
}

juce::AudioProcessorEditor* CorvanileProcessor::createEditor()
{
    return new CorvanileEditor (*this);
}

void CorvanileProcessor::set (const juce::String& id, float value)
{
    if (!std::isfinite (value))
        return;

    if (auto* parameter = tree.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

int CorvanileProcessor::readAnalyzer (float* left, int maxSamples, float* right)
{
    return engine.analyzer().read (left, maxSamples, right);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvanileProcessor();
}
