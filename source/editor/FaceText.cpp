/*
 * Turns the values the processor publishes into meter levels and status lines for the face.
 * Nothing is kept between calls: nextMeterLevel expects its own last result back as previous, and
 * the Session overload of tempoReading gathers live values and hands them to the plain one. Where
 * several states hold at once, the order of the tests decides which text is shown.
 */
#include "FaceText.h"

#include "session/Session.h"

#include <cmath>

namespace corvanile::face
{
bool audioIsFresh (juce::uint32 nowMs, juce::uint32 lastBlockMs) noexcept
{
    // The subtraction wraps with the counter: a last block at 4294967290 and a clock at 20 give 26
    // ms, which is fresh.
    return (juce::uint32) (nowMs - lastBlockMs) < freshAudioMs;
}

float nextMeterLevel (float previous, float published, bool fresh) noexcept
{
    const float fallen = meterFall * previous;
    // A louder peak shows at once, a quieter one only after the fall: from 1.0 with 0.2 published,
    // the level goes 0.65, 0.4225, 0.275, 0.2. With stale audio the published peak is ignored.
    const float level = fresh ? std::fmax (published, fallen) : std::fmax (0.0f, fallen);
    return level < meterFloor ? 0.0f : level;
}

int litMeterSegments (float level) noexcept
{
    float db = level > 0.0f ? 20.0f * std::log10 (level) : -80.0f;
    if (db <= -80.0f)
        db = -80.0f;

    // Thresholds rise from -60 dB in steps of 7.5 dB. A level of 0.1 is -20 dB, above the sixth
    // threshold (-22.5) but not the seventh (-15), so six segments light.
    int lit = 0;
    for (int segment = 0; segment < 8; ++segment)
        if (db > -60.0f + 7.5f * (float) segment)
            lit = segment + 1;
    return lit;
}

juce::String sessionStatus (int recallStatus)
{
    if (recallStatus == 2)
        return "SESSION RECALL FAILED / PREVIOUS SOUND RETAINED";
    if (recallStatus == 1)
        return "SESSION RECOVERED / CHECK PARAMETERS";
    return "4-BAND RHYTHM PROCESSOR";
}

TempoReading tempoReading (bool audioRuns, float publishedTempo, bool hostSynced, bool hostStopped,
                           float internalTempo) noexcept
{
    if (audioRuns)
        return { publishedTempo, hostSynced, hostStopped };
    return { internalTempo, false, false };
}

TempoReading tempoReading (Session& session)
{
    const auto& status = session.status();
    return tempoReading (audioIsFresh (juce::Time::getMillisecondCounter(), status.lastBlockMs), status.tempo,
                         status.hostSynced, status.hostStopped, session.global().bpm.value());
}

juce::String tempoScreen (bool hostStopped, bool hostSynced, float tempo)
{
    const juce::String source = hostStopped ? "SYNC / LIVE" : hostSynced ? "HOST SYNC" : "INTERNAL TEMPO";
    return source + " / " + juce::String (tempo, 1) + " BPM";
}

juce::String bandStatus (const BandStatusInputs& in)
{
    if (in.conversationEligible)
        return "CONVERSATION LIVE / ORIGINAL GRID SAVED";
    if (in.motion && in.relation == 2 && in.interaction > 0.99f)
        return "ANSWER 100%: rhythm and velocity follow the source";
    return "VELOCITY / CLICK HEIGHT OR DRAG";
}

juce::String motionStatus (const MotionStatusInputs& in)
{
    if (!in.motion)
        return "MOTION OFF";
    if (!in.audioActive)
        return "WAITING FOR AUDIO";
    if (in.conversation)
        return "CONVERSATION LIVE";
    if (in.evolve <= 0.0f)
        return "EVOLUTION OFF";
    // phraseBar counts from zero, so bar 0 of 8 reads "BAR 1 / 8 BARS".
    return "BAR " + juce::String (in.phraseBar + 1) + " / " + juce::String (in.phraseLength) + " BARS";
}

juce::String autoLevelStatus (bool autoLevel, bool audioActive, float makeupDb)
{
    if (!autoLevel)
        return "AUTO LEVEL OFF";
    if (audioActive)
        return "+" + juce::String (makeupDb, 1) + " dB";
    return "WAITING FOR AUDIO";
}

juce::String versionLine (int processingRevision)
{
    return juce::String (JucePlugin_VersionString) +
           (processingRevision < 2 ? " / LEGACY FIR" : " / SORAVIK");
}
} // namespace corvanile::face
