/*
 * Connects the host to the model, which holds the parameters, and to the engine, which renders the
 * audio. Preparation sets up the engine and its latency before resetting; after that each block
 * follows the transport, resolves a clock, reads the settings from the model, processes in place
 * and publishes a status record. The processing revision selects the crossover and with it the
 * latency and tail. Saved sessions are checked in full before they touch the model.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "session/BlockReading.h"
#include "state/SessionDocument.h"

namespace
{
constexpr int legacyLatencySamples = corvanile::Splitter::latency;
constexpr int legacyTailSamples = corvanile::Splitter::taps;

// The negated comparison also catches NaN, which fails every ordering test. Thus 0, NaN and
// infinity give 48000, while 4000 becomes 8000 and 768000 becomes 384000.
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
    , model (*this)
    , hostBypass (
          std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "hostBypass", 1 }, "Bypass", false))
{
    // Looked up once here; render() copies it into each block's settings to say whether the host's
    // position already allows for latency.
    hostCompensatesLatency = juce::PluginHostType().isArdour();
    // Changing the revision changes which crossover's latency applies, so the host has to be told
    // again.
    model.onProcessingRevisionChanged = [this] { updateLatency(); };

    // Until the first block, the steps play as saved.
    for (int b = 0; b < corvanile::numBands; ++b)
        for (int j = 0; j < corvanile::maxSteps; ++j)
            published.evolvedVelocity[(size_t) b][(size_t) j] = model.band (b).velocity[(size_t) j].value();

    model.publishStatus (published);
}

CorvanileProcessor::~CorvanileProcessor() = default;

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

// The block size is ignored. The order matters: the engine must be prepared before its latency is
// read, and that latency stored before updateLatency() reports it.
void CorvanileProcessor::prepareToPlay (double requestedSampleRate, int)
{
    sampleRate = settledSampleRate (requestedSampleRate);

    const auto& globals = model.global();
    const std::array<double, 3> cutoffs{ globals.cut[0].value(), globals.cut[1].value(),
                                         globals.cut[2].value() };
    // The engine gets the current cutoffs, mix and linear output gain as its starting values.
    engine.prepare (sampleRate, cutoffs, globals.mix.value(),
                    corvanile::decibelsToGain (globals.output.value()));
    precisionLatency = engine.latency (corvanile::Crossover::precision);
    updateLatency();
    reset();
}

void CorvanileProcessor::releaseResources() {}

// Evolved velocities and the clip count are left out on purpose of this list's scope: they keep
// their last published values through a reset.
void CorvanileProcessor::reset()
{
    engine.reset();

    // The board shows the reset at once, not only after the next block.
    published.sampleRate = (float) sampleRate;
    published.makeupDb = 0.0f;
    published.inputActive = false;
    published.lastBlockMs = 0;
    published.currentStep = {};
    published.bandLevel = {};
    published.conversationLevel = {};
    published.conversationSpeaker = -1;
    published.conversationPrevious = -1;
    published.conversationBar = -1;
    model.publishStatus (published);
}

int CorvanileProcessor::activeLatencySamples() const noexcept
{
    return model.processingRevision() < 2 ? legacyLatencySamples : precisionLatency.load();
}

void CorvanileProcessor::updateLatency()
{
    // Recall (a host thread), the crossover-quality switch (message thread) and preparation all
    // report the latency; JUCE keeps it in a plain int, so our writers take turns.
    const juce::ScopedLock lock (latencyLock);
    // The value is worked out inside the lock, so a writer that had to wait reports the latency as
    // it is then, not as it was before waiting.
    setLatencySamples (activeLatencySamples());
}

double CorvanileProcessor::getTailLengthSeconds() const
{
    // The precision tail is latency plus filter length, for instance 100 + 201 = 301 samples, or 0
    // while the filter length is 0. The legacy tail is the tap count alone.
    const int tailSamples = model.processingRevision() < 2
                                ? legacyTailSamples
                                : (engine.precisionSplitter().filterLength() > 0
                                       ? precisionLatency.load() + engine.precisionSplitter().filterLength()
                                       : 0);
    // A room keeps sounding after the gates close: the Stage's tail when it is longer.
    corvanile::StageBlock stage;
    if (model.global().stageMaster.on())
        corvanile::readStageBlock (model, stage);

    // JUCE's sample rate is 0 until the host sets one, so the divisor is held at 1 or more.
    return std::max (tailSamples / std::max (1.0, getSampleRate()), corvanile::Stage::tailSeconds (stage));
}

void CorvanileProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, hostBypass->get());
}

void CorvanileProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bypass still goes through render(), so the transport, engine and published status keep
    // advancing; only the flag handed to the engine differs.
    render (buffer, true);
}

// Call this only while a block is being processed, since JUCE's play head is valid only then.
// Values the host omits keep their defaults in the report.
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

    // Without a play head or position the report is empty, but the follower is still called, so it
    // accounts for this block's samples too.
    return hostTransport.follow (report, numSamples, sampleRate, model.global().bpm.value());
}

void CorvanileProcessor::render (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    using namespace corvanile;

    const juce::ScopedNoDenormals noDenormals;

    const int revision = model.processingRevision();

    // The revisions use different crossovers, so the engine is reset before the new one renders.
    // This comes before the empty-block return, so even a block without samples registers the
    // change.
    if (revision != previousBlockRevision)
    {
        reset();
        previousBlockRevision = revision;
    }

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    // Taken after the empty-block return, so a request stays pending until a block has samples to
    // render.
    if (model.takeRestartRequest())
        engine.restart();

    // The transport is followed even while sync is off, so that switching sync on finds it.
    const auto host = followHostTransport (numSamples);
    const bool followsHost = host.has_value() && model.global().sync.on();
    // The beat position must be read before process() runs, so that the clock describes the start
    // of this block.
    const auto clock = resolveBlockClock (engine.beatPosition(), model.global().bpm.value(),
                                          followsHost ? &*host : nullptr, sampleRate);

    auto settings = readBlockSettings (model, clock);
    settings.crossover = revision < 2 ? Crossover::legacy : Crossover::precision;
    settings.bypassed = bypassed;
    settings.positionIsCompensated = hostCompensatesLatency;

    // Both counts are capped by the buffer and the bus layout as well as by 2, so the engine is
    // never given a channel the buffer lacks.
    const int processedChannels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int writtenChannels = std::min ({ buffer.getNumChannels(), getTotalNumOutputChannels(), 2 });

    // With two inputs and a four-channel buffer, channels 2 and 3 are silenced here and the engine
    // handles 0 and 1.
    for (int c = processedChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    engine.process (settings, clock, buffer.getArrayOfWritePointers(), processedChannels, writtenChannels,
                    numSamples);
    // JUCE may treat a buffer flagged as clear as silence, so the flag must be off once the engine
    // has written through raw pointers.
    buffer.setNotClear();
    publishStatus (engine.status(), clock);
}

void CorvanileProcessor::publishStatus (const corvanile::EngineStatus& status,
                                        const corvanile::BlockClock& clock) noexcept
{
    // This is a reference, not a copy: fields persist between blocks, which lets the clip count
    // accumulate.
    auto& record = published;
    record.tempo = (float) clock.tempo;
    record.hostSynced = clock.hostSynced;
    record.hostStopped = clock.hostStopped;
    record.sampleRate = (float) sampleRate;
    record.currentStep = status.currentStep;
    record.evolvedVelocity = status.evolvedVelocity;
    record.phraseBar = status.phraseBar;
    record.phraseLength = status.phraseLength;
    record.bandLevel = status.bandLevel;
    record.makeupDb = status.makeupDb;
    // A block adds at most one, however many of its samples clipped.
    record.clipCount += status.clipped ? 1u : 0u;
    record.inputActive = status.inputActive;
    record.lastBlockMs = juce::Time::getMillisecondCounter();
    record.conversationSpeaker = status.conversationSpeaker;
    record.conversationPrevious = status.conversationPrevious;
    record.conversationBar = status.conversationBar;
    record.conversationLevel = status.conversationLevel;
    record.stagePosition = status.stagePosition;
    model.publishStatus (record);
}

void CorvanileProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // If no XML is produced, the host's block is left untouched.
    if (auto xml = corvanile::sessionDocument (model, hostBypass->get()).createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvanileProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    using namespace corvanile;

    // Refused unless the document is read, checked and applied below.
    model.setRecallStatus (RecallStatus::refused);

    bool bypassed = false;
    const auto document = readSessionBlob (data, sizeInBytes, bypassed);

    if (!document.has_value())
        return;

    const auto outcome = checkDocument (*document, DocumentOrigin::hostSession, model.interfaceScale());

    if (!outcome.state.has_value())
        return;

    // Every step that can refuse the document is behind us, so a refusal changes neither the sound
    // nor the bypass, only the recall status.
    applyCheckedState (model, *outcome.state, DocumentOrigin::hostSession);
    hostBypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
}

juce::AudioProcessorEditor* CorvanileProcessor::createEditor()
{
    // The caller takes ownership of the editor, which keeps a reference to this processor and must
    // be deleted before it.
    return new CorvanileEditor (*this);
}

int CorvanileProcessor::readAnalyzer (float* left, int maxSamples, float* right)
{
    return engine.analyzer().read (left, maxSamples, right);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvanileProcessor();
}
