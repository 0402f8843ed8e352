/*
 * Runs one audio block from host buffer to published status. render first deals with a pending
 * reset or restart, then resolves the block's clock, gathers the parameters into one settings
 * value and lets the engine process the buffer in place; afterwards the engine's status is copied
 * into members for other code to read. The clock has to come before the settings, because band
 * timing and the derived band values are computed from its tempo. A parameter changed while the
 * engine is processing reaches it with a later block.
 */
#include "PluginProcessor.h"

#include "parameters/ParameterRead.h"

// The processor's side of each block: parameters and the play head become the engine's settings
// and clock, and the engine's status becomes the published atomics. Audio thread.

corvanile::BlockSettings
CorvanileProcessor::readBlockSettings (const corvanile::BlockClock& clock) const noexcept
{
    using namespace corvanile;

    BlockSettings settings;
    settings.motion = readSwitch (globals.motion);
    settings.swing = read (globals.swing);
    settings.stereo = read (globals.stereo);
    // With motion off, the evolution amount, the conversation targets and the band relations are
    // all set to neutral values here. The stored parameters stay untouched and apply again once
    // motion is switched back on.
    settings.evolution.amount = settings.motion ? read (globals.evolve) : 0.0f;
    settings.evolution.seed = (uint32_t) readWhole (globals.seed, 1, 999);
    // The choice indexes the table directly, so phraseLengths needs an entry for each of 0 to 3.
    // The same holds for replySteps below.
    settings.evolution.phraseLength = phraseLengths[(size_t) readWhole (globals.returnBars, 0, 3)];
    settings.autoLevel = readSwitch (globals.autoLevel);
    // Decibels to linear gain: 6 gives 10^(6/20), about 1.995, and 0 gives 1.
    settings.maximumMakeup = std::pow (10.0f, read (globals.makeupMax) / 20.0f);
    settings.cutoffs = { read (globals.cut[0]), read (globals.cut[1]), read (globals.cut[2]) };
    settings.mix = read (globals.mix);
    settings.outputGain = decibelsToGain (read (globals.output));
    settings.conversationTargets = conversationTargets (settings.motion);
    settings.conversation = readConversationOptions();

    // Solo acts across bands, so it must be known whether any band is soloed before the first
    // audible flag is set.
    bool anySolo = false;

    for (auto& band : bands)
        anySolo = anySolo || readSwitch (band.solo);

    for (int b = 0; b < numBands; ++b)
    {
        const auto& pointers = bands[(size_t) b];
        auto& band = settings.bands[(size_t) b];

        band.timing = makeBandTiming (read (pointers.steps), read (pointers.num), read (pointers.den),
                                      read (pointers.stepMode), read (pointers.rate), read (pointers.phase),
                                      clock.tempo);
        band.width = read (pointers.width);
        band.attackMs = read (pointers.attack);
        band.releaseMs = read (pointers.release);
        band.depth = read (pointers.depth);
        band.gain = decibelsToGain (read (pointers.gain));
        // Mute wins over solo: a band with both switches on is not audible. With no solo anywhere,
        // mute alone decides.
        band.audible = !readSwitch (pointers.mute) && (!anySolo || readSwitch (pointers.solo));

        for (int j = 0; j < maxSteps; ++j)
        {
            band.velocity[(size_t) j] = read (pointers.velocity[(size_t) j]);
            band.locked[(size_t) j] = readSwitch (pointers.lock[(size_t) j]);
        }

        // The cast ties the parameter's numbers to the values of Relation, so reordering that
        // enumeration would change what existing settings select.
        band.relation = settings.motion ? static_cast<Relation> (readWhole (pointers.relation, 0, 3))
                                        : Relation::independent;
        band.source = readWhole (pointers.source, 0, 3);
        band.amount = read (pointers.interaction);
        band.replySteps = replySteps[(size_t) readWhole (pointers.reply, 0, 3)];

        band.joined = readSwitch (pointers.convJoin);
        band.keepRhythm = readSwitch (pointers.convProtect);
        band.priority = read (pointers.convPriority);
    }

    // Comes after the loop because it is handed the settings with the bands already filled in.
    deriveBandSettings (settings, clock.tempo);
    return settings;
}

// A bypassed block takes the same path as an active one; bypass is only a flag in the settings, so
// the transport is still followed and the status still published.
void CorvanileProcessor::render (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    using namespace corvanile;

    const juce::ScopedNoDenormals noDenormals;

    // Loaded once, so the reset decision and the crossover choice below agree even if the value
    // changes during the block.
    const int revision = processingRevision.load();

    // Any change of revision resets before audio is processed under it, even one from 2 to 3 that
    // keeps the same crossover.
    if (revision != previousBlockRevision)
    {
        reset();
        previousBlockRevision = revision;
    }

    const int numSamples = buffer.getNumSamples();

    // Leaving before the restart request is consumed keeps it pending for the next block that has
    // samples.
    if (numSamples <= 0)
        return;

    // Reading and clearing in one atomic step means a request arriving just afterwards is kept for
    // the next block.
    if (restartRequest.exchange (false))
        engine.restart();

    // The transport is followed even while sync is off, so that switching sync on finds it.
    const auto host = followHostTransport (numSamples);
    const bool followsHost = host.has_value() && readSwitch (globals.sync);
    // Without a host position, or with sync off, the host pointer is null and the clock is
    // resolved from the engine's own beat position and the bpm parameter.
    const auto clock = resolveBlockClock (engine.beatPosition(), read (globals.bpm),
                                          followsHost ? &*host : nullptr, sampleRate);
    currentTempo = (float) clock.tempo;
    hostSynced = clock.hostSynced;
    hostStopped = clock.hostStopped;

    auto settings = readBlockSettings (clock);
    // readBlockSettings leaves these three fields alone. Revision 1 selects the legacy crossover,
    // 2 and above the precision one.
    settings.crossover = revision < 2 ? Crossover::legacy : Crossover::precision;
    settings.bypassed = bypassed;
    settings.positionIsCompensated = hostCompensatesLatency;

    // With mono input, stereo output and a two-channel buffer, processedChannels is 1 and
    // writtenChannels is 2.
    const int processedChannels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int writtenChannels = std::min ({ buffer.getNumChannels(), getTotalNumOutputChannels(), 2 });

    // Channels without input may hold leftover data. They are cleared before the engine runs,
    // since clearing afterwards would erase its output.
    for (int c = processedChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    engine.process (settings, clock, buffer.getArrayOfWritePointers(), processedChannels, writtenChannels,
                    numSamples);
    buffer.setNotClear();
    publishStatus (engine.status());
    lastBlockMs = juce::Time::getMillisecondCounter();
}

void CorvanileProcessor::publishStatus (const corvanile::EngineStatus& status) noexcept
{
    using corvanile::maxSteps;
    using corvanile::numBands;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        bandLevel[b] = status.bandLevel[b];
        // Relaxed order keeps each value whole but does not promise a reader that steps and
        // velocities come from the same block.
        currentStep[b].store (status.currentStep[b], std::memory_order_relaxed);
        conversationLevel[b] = status.conversationLevel[b];

        for (size_t j = 0; j < (size_t) maxSteps; ++j)
            evolvedVelocity[b][j].store (status.evolvedVelocity[b][j], std::memory_order_relaxed);
    }

    makeupDb = status.makeupDb;

    // Latched: a block without clipping does not take the flag back, so a reader that polls less
    // often than blocks run still sees the event.
    if (status.clipped)
        clipEvent = true;

    inputActive = status.inputActive;
    phraseBar = status.phraseBar;
    phraseLength = status.phraseLength;
    conversationSpeaker = status.conversationSpeaker;
    conversationPrevious = status.conversationPrevious;
    conversationBar = status.conversationBar;
}

std::array<float, 5> CorvanileProcessor::conversationTargets (bool motion) const noexcept
{
    std::array<float, 5> targets{};

    if (!motion)
        return targets;

    for (size_t s = 0; s < targets.size(); ++s)
        targets[s] =
            corvanile::readSwitch (globals.convOn[s]) ? corvanile::read (globals.convAmount[s]) : 0.0f;

    return targets;
}

corvanile::ConversationOptions CorvanileProcessor::readConversationOptions() const noexcept
{
    using namespace corvanile;

    constexpr int phraseBarChoices[]{ 2, 4, 8 };
    constexpr double turnChoices[]{ 0.5, 1.0, 2.0 };

    // The section amounts are not filled in here; they travel separately in conversationTargets.
    ConversationOptions options;
    options.relayStyle = readWhole (globals.convStyle, 0, 2);
    // The parameter counts from 0 and the option from 1, so choice 0 allows one voice and choice 3
    // allows four.
    options.pocketVoices = readWhole (globals.convCapacity, 0, 3) + 1;
    options.phraseBars = phraseBarChoices[readWhole (globals.convBars, 0, 2)];
    options.phraseForm = readWhole (globals.convForm, 0, 2);
    options.handoffPath = readWhole (globals.convPath, 0, 2);
    options.ensembleMode = readWhole (globals.convTogether, 0, 2);
    options.leader = readWhole (globals.convLeader, 0, 3);
    options.turnBars = turnChoices[readWhole (globals.convTurn, 0, 2)];
    return options;
}
