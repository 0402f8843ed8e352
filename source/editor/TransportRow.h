#pragma once

#include "FaceText.h"
#include "session/Session.h"

#include <memory>
#include <vector>

namespace corvanile
{
class Control;

// The transport row at the foot of the editor: host sync, restart, the tempo (a slider, or the host's
// tempo as a read-out while it leads), swing, stereo offset, mix and output. Its plate is drawn by the
// shell's face; clicks between its controls pass through to the canvas. Message thread only.
class TransportRow : public juce::Component
{
public:
    explicit TransportRow (Session& session);
    ~TransportRow() override;

    // Shows the tempo the face reads: the host's as a read-out while it leads, else the slider.
    void showTempo (const face::TempoReading&);

    juce::Button& restartButton() noexcept { return restart; }
    juce::Label& hostTempoLabel() noexcept { return hostTempo; }

    void resized() override;

private:
    Session& session;
    juce::ToggleButton sync{ "HOST SYNC" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    juce::Label hostTempo;
    juce::TextButton restart{ "RESTART" };
    std::vector<std::unique_ptr<Control>> controls; // tempo, swing, stereo offset, mix, output

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportRow)
};
} // namespace corvanile
