/*
 * Holds the sound as parameters and tells whether it still matches the preset it came from.
 * Construction builds the tree, binds the typed handles to it, listens for edits, loads the first
 * factory preset and only then attaches the edit history. Single edits go through a gesture and
 * mark the sound as modified through parameterChanged. Whole sounds go through applySound, which
 * silences that marking with the restoring flag, writes under the owner's callback lock and asks
 * the engine to restart. The conversation queries read the bound handles and leave the verdict to
 * free rule functions.
 */
#include "session/Session.h"

#include "conversation/Recipes.h"
#include "presets/FactoryBank.h"
#include "rhythm/Rules.h"

namespace corvanile
{
Session::Session (juce::AudioProcessor& processor)
    : owner (processor)
    , parameterTree (processor, nullptr, treeType, createParameterLayout())
{
    // Comes first because later members read through the handles, which hold null pointers until
    // they are bound.
    bindHandles();

    for (auto* parameter : rangedParameters())
        parameterTree.addParameterListener (parameter->paramID, this);

    setPresetIdentity (-1, "Init / Custom", false);
    loadFactoryPreset (0);
    // Attached after the first load, so the history starts with a complete sound and a valid
    // preset identity in place.
    editHistory.attach (
        owner,
        [this] {
            return EditHistory::Identity{ indexFlag.load(), presetTitle(), modifiedFlag.load() };
        },
        [this] (const EditHistory::Identity& identity)
        {
            // Has to be worked out before setPresetIdentity overwrites the current index and
            // title. If an undo goes from preset 5 back to preset 3, the stored modified flag
            // comes back with it; if both sides are preset 3, the flag stays as it is now.
            const bool presetChanges =
                !(identity == EditHistory::Identity{ indexFlag.load(), presetTitle() });
            setPresetIdentity (identity.index, identity.title,
                               presetChanges ? identity.modified : modifiedFlag.load());
        });
}

Session::~Session()
{
    // The tree holds a plain pointer to this listener, so it is taken off while the tree still
    // exists; members are destroyed only after this body.
    for (auto* parameter : rangedParameters())
        parameterTree.removeParameterListener (parameter->paramID, this);
}

void Session::bindHandles()
{
    // Replaces a default handle with one of the same type built on the parameter and its raw
    // value. Both are dereferenced, so each identifier used below must exist in the tree; the
    // assertion reports a missing one in debug builds only.
    const auto bind = [this] (auto& handle, const juce::String& id)
    {
        auto* parameter = parameterTree.getParameter (id);
        auto* raw = parameterTree.getRawParameterValue (id);
        jassert (parameter != nullptr && raw != nullptr);
        handle = std::decay_t<decltype (handle)> (*parameter, *raw);
    };

    bind (globals.sync, "sync");
    bind (globals.bpm, "bpm");
    bind (globals.mix, "mix");
    bind (globals.output, "output");
    bind (globals.stereo, "stereo");
    bind (globals.swing, "swing");

    // Crossover identifiers count from 1, so cut[0] is bound to "cut1"; the step identifiers
    // further down count from 0.
    for (size_t i = 0; i < globals.cut.size(); ++i)
        bind (globals.cut[i], "cut" + juce::String ((int) i + 1));

    bind (globals.evolve, "evolve");
    bind (globals.seed, "seed");
    bind (globals.returnBars, "returnBars");
    bind (globals.motion, "motion");
    bind (globals.autoLevel, "autoLevel");
    bind (globals.makeupMax, "makeupMax");

    for (size_t s = 0; s < conversationSections.size(); ++s)
    {
        const juce::String section (conversationSections[s]);
        bind (globals.sections[s].on, "conv" + section + "On");
        bind (globals.sections[s].amount, "conv" + section + "Amount");
    }

    bind (globals.relayStyle, "convStyle");
    bind (globals.pocketBudget, "convCapacity");
    bind (globals.phraseBars, "convBars");
    bind (globals.phraseForm, "convForm");
    bind (globals.handoffPath, "convPath");
    bind (globals.ensembleMode, "convTogether");
    bind (globals.leader, "convLeader");
    bind (globals.turnLength, "convTurn");
    bind (globals.stageMaster, "stageMaster");
    bind (globals.spaceMode, "spaceMode");
    bind (globals.space3d, "space3d");
    bind (globals.panOnly, "panOnly");

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        const auto id = [b] (const juce::String& name)
        { return juce::String (bandParameterId (b, name.toStdString())); };

        bind (band.numerator, id ("num"));
        bind (band.denominator, id ("den"));
        bind (band.steps, id ("steps"));
        bind (band.phase, id ("phase"));
        bind (band.width, id ("width"));
        bind (band.attack, id ("attack"));
        bind (band.release, id ("release"));
        bind (band.depth, id ("depth"));
        bind (band.gain, id ("gain"));
        bind (band.solo, id ("solo"));
        bind (band.mute, id ("mute"));
        bind (band.relation, id ("relation"));
        bind (band.source, id ("source"));
        bind (band.interaction, id ("interaction"));
        bind (band.reply, id ("reply"));
        bind (band.stepMode, id ("stepMode"));
        bind (band.rate, id ("rate"));
        bind (band.joined, id ("convJoin"));
        bind (band.keepRhythm, id ("convProtect"));
        bind (band.priority, id ("convPriority"));
        bind (band.renderer, id ("renderer"));
        bind (band.panWidth, id ("panWidth"));
        bind (band.space, id ("space"));
        bind (band.tonePreserve, id ("tonePreserve"));
        bind (band.nearRange, id ("nearRange"));
        bind (band.spaceRule, id ("spaceRule"));
        bind (band.spaceSeed, id ("spaceSeed"));
        bind (band.spaceRandom, id ("spaceRandom"));
        bind (band.heightEnable, id ("heightEnable"));
        bind (band.heightOffset, id ("heightOffset"));
        bind (band.orbitRadius, id ("orbitRadius"));
        bind (band.orbitTilt, id ("orbitTilt"));
        bind (band.orbitHeading, id ("orbitHeading"));
        bind (band.orbitReverse, id ("orbitReverse"));

        for (int j = 0; j < maxSteps; ++j)
        {
            bind (band.velocity[(size_t) j], id ("s" + juce::String (j)));
            bind (band.lock[(size_t) j], id ("lock" + juce::String (j)));
            bind (band.x[(size_t) j], id ("x" + juce::String (j)));
            bind (band.y[(size_t) j], id ("y" + juce::String (j)));
            bind (band.z[(size_t) j], id ("z" + juce::String (j)));
            bind (band.extent[(size_t) j], id ("e" + juce::String (j)));
        }
    }
}

juce::ValueTree Session::copyTree() const
{
    // copyState only flushes the parameters into the tree under the tree's own lock; the sound is
    // left as it is, so a const session may be copied.
    return const_cast<juce::AudioProcessorValueTreeState&> (parameterTree).copyState();
}

const BandParameters& Session::band (int index) const noexcept
{
    // An index outside the bands gives the nearest one, so -1 reads band 0.
    return bands[(size_t) juce::jlimit (0, numBands - 1, index)];
}

void Session::set (const juce::String& id, float value)
{
    if (!std::isfinite (value))
        return;

    if (auto* parameter = parameterTree.getParameter (id))
    {
        parameter->beginChangeGesture();
        // The conversion also snaps the value to the parameter's range and step, so a value above
        // the maximum is written as the maximum.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

std::vector<juce::RangedAudioParameter*> Session::rangedParameters() const
{
    std::vector<juce::RangedAudioParameter*> ranged;

    for (auto* parameter : owner.getParameters())
        if (auto* asRanged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.push_back (asRanged);

    return ranged;
}

PresetIdentity Session::presetIdentity() const
{
    return { indexFlag.load(), presetTitle(), modifiedFlag.load(), recallStatus(), scale.load() };
}

juce::String Session::presetTitle() const
{
    const juce::ScopedLock lock (titleLock);
    return title;
}

void Session::setPresetIdentity (int index, const juce::String& newTitle, bool modified)
{
    {
        const juce::ScopedLock lock (titleLock);
        // An empty title is shown as "Custom", so the stored title is never empty.
        title = newTitle.isEmpty() ? juce::String ("Custom") : newTitle.substring (0, maxPresetTitleLength);
    }

    // Anything outside the factory bank is stored as -1, including an index equal to
    // factoryPresetCount.
    indexFlag.store (index >= 0 && index < factoryPresetCount ? index : -1);
    modifiedFlag.store (modified);
}

void Session::setProcessingRevision (int newRevision)
{
    // 2 and above become 2, everything below becomes 1: 7 gives 2, and 0 gives 1.
    const int folded = newRevision >= 2 ? 2 : 1;

    // The exchange returns the previous revision, so asking for the one already in use doesn't
    // mark the sound.
    if (revision.exchange (folded) != folded)
        modifiedFlag.store (true);

    if (onProcessingRevisionChanged)
        onProcessingRevisionChanged();
}

void Session::withoutMarking (const std::function<void()>& write)
{
    // The tree calls parameterChanged during the write itself, so the flag needs to be up only
    // while `write` runs.
    restoring.store (true);
    write();
    restoring.store (false);
}

std::vector<float> Session::soundFromTargets (const std::vector<ParameterTarget>& targets) const
{
    const auto& parameterList = owner.getParameters();
    // Normalised values run from 0 to 1, so -1 can't be mistaken for one. Parameters without a
    // target keep it, and applySound then leaves them alone.
    std::vector<float> values ((size_t) parameterList.size(), -1.0f);

    // Targets may come in any order, since each value is stored at its parameter's own index;
    // identifiers the tree doesn't know are skipped.
    for (const auto& target : targets)
        if (auto* parameter = parameterTree.getParameter (juce::String (target.id)))
            values[(size_t) parameter->getParameterIndex()] = parameter->convertTo0to1 (target.value);

    return values;
}

void Session::applySound (const std::vector<float>& normalisedValues, int index, const juce::String& newTitle)
{
    const auto& parameterList = owner.getParameters();
    const juce::ScopedLock lock (owner.getCallbackLock());

    withoutMarking (
        [&]
        {
            legacyHeightFlag.store (false);

            for (auto* entry : parameterList)
            {
                const auto at = (size_t) entry->getParameterIndex();
                // A list shorter than the parameters is allowed: the ones past its end read as -1
                // and stay unchanged.
                const auto value = at < normalisedValues.size() ? normalisedValues[at] : -1.0f;

                // Values already in place are skipped, which spares the host a notification for
                // them.
                if (value >= 0.0f && value != entry->getValue())
                    entry->setValueNotifyingHost (value);
            }

            setPresetIdentity (index, newTitle, false);
        });

    recallFlag.store ((int) RecallStatus::recalled);
    // Raised after the values and the identity are written, while the lock is still held, so a
    // block that takes the request finds the complete new sound.
    restartRequested.store (true);
}

void Session::loadFactoryPreset (int index)
{
    index = juce::jlimit (0, factoryPresetCount - 1, index);

    // Built before the callback lock is taken, so the audio thread waits only for the writes.
    const auto values = soundFromTargets (factoryTargets (index));
    // The name is read as UTF-8, so characters beyond ASCII survive in the title.
    applySound (values, index, juce::CharPointer_UTF8 (factoryName (index)));
}

bool Session::conversationEnabled() const noexcept
{
    std::array<float, conversationSections.size()> amounts{};

    // A section that is switched off counts as 0 whatever its amount: off at 0.8 gives 0, on at
    // 0.8 gives 0.8.
    for (size_t s = 0; s < amounts.size(); ++s)
        amounts[s] = globals.sections[s].on.on() ? globals.sections[s].amount.value() : 0.0f;

    return conversationActive (globals.motion.on(), amounts);
}

bool Session::conversationBandEligible (int index) const noexcept
{
    const auto& pointers = band (index);
    std::array<BandVoicing, numBands> voicing{};

    // Every band is collected, because a solo on one band can decide whether another is heard.
    for (int b = 0; b < numBands; ++b)
        voicing[(size_t) b] = { bands[(size_t) b].solo.on(), bands[(size_t) b].mute.on() };

    const int steps = pointers.steps.whole();
    bool hasNotes = false, hasUnprotectedStep = false;

    // Only the steps in use count, and the step parameter's maximum must not exceed maxSteps, the
    // size of these arrays. The two findings may come from different steps: with 4 steps, a
    // velocity of 0.8 on step 2 alone and a lock on all but step 1, both are true.
    for (int j = 0; j < steps; ++j)
    {
        hasNotes = hasNotes || pointers.velocity[(size_t) j].value() > 0.01f;
        hasUnprotectedStep = hasUnprotectedStep || !pointers.lock[(size_t) j].on();
    }

    return turnEligible (audibleWithSolo (voicing, juce::jlimit (0, numBands - 1, index)), hasNotes,
                         hasUnprotectedStep, pointers.joined.on(), pointers.keepRhythm.on());
}

bool Session::relationActive (int index) const noexcept
{
    const int own = juce::jlimit (0, numBands - 1, index);
    const auto& parameters = bands[(size_t) own];
    std::array<BandVoicing, numBands> voicing{};

    for (int b = 0; b < numBands; ++b)
        voicing[(size_t) b] = { bands[(size_t) b].solo.on(), bands[(size_t) b].mute.on() };

    // The choice's index serves directly as a band index, so the choices must follow the order of
    // the bands.
    const int source = parameters.source.whole();
    // The namespace is needed because this method hides the free function of the same name.
    // Audibility is asked for the source band, not for this one.
    return corvanile::relationActive (globals.motion.on(), parameters.relation.choice(), own, source,
                                      audibleWithSolo (voicing, source), parameters.interaction.value());
}

void Session::applyConversationRecipe (int index)
{
    for (const auto& value : conversationRecipe (index))
        set (value.id, value.value);

    // Runs after the recipe's values, so every band ends up independent even if the recipe wrote a
    // relation.
    for (const auto& band : bands)
        band.relation.set (Relation::independent);

    // Set outright, because writing values that were already in place need not reach
    // parameterChanged.
    modifiedFlag.store (true);
}

void Session::parameterChanged (const juce::String&, float)
{
    // Runs on whichever thread changed the parameter, host automation included, hence the atomic
    // flags.
    if (!restoring.load())
        modifiedFlag.store (true);
}
} // namespace corvanile
