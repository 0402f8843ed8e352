/*
 * Builds the row's child components once, binds them to the session's parameters, and then only
 * places them or swaps the tempo display. The constructor creates the controls in a fixed order,
 * and both showTempo and resized find them again by index. Layout rectangles are turned into the
 * row's own coordinates before use.
 */
#include "TransportRow.h"

#include "Control.h"
#include "Fonts.h"
#include "Guidance.h"
#include "Layout.h"
#include "Palette.h"

namespace corvanile
{
TransportRow::TransportRow (Session& sessionToUse)
    : session (sessionToUse)
{
    setName ("transport_row");
    setInterceptsMouseClicks (false, true);

    sync.setName ("host_sync");
    sync.setTooltip (guidance::text ("host_sync"));
    // Declared after the button in the class, so it is destroyed first and never refers to a dead
    // button.
    syncAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (session.tree(), "sync", sync);
    addAndMakeVisible (sync);

    hostTempo.setFont (fonts::readout (16.0f));
    hostTempo.setColour (juce::Label::textColourId, palette::text);
    hostTempo.setJustificationType (juce::Justification::centred);
    hostTempo.setTooltip (guidance::text ("host_tempo"));
    // Added hidden: the read-out appears only once showTempo reports a synced host.
    addChildComponent (hostTempo);

    restart.onClick = [this] { session.requestRestart(); };
    restart.setTooltip (guidance::text ("restart"));
    addAndMakeVisible (restart);

    // The order is a contract: index 0 is the tempo that showTempo changes, 0 to 3 take the global
    // layout slots, and 4 takes the output slot.
    for (const auto& [id, caption] : { std::pair{ "bpm", "INTERNAL TEMPO" }, std::pair{ "swing", "SWING" },
                                       std::pair{ "stereo", "STEREO OFFSET / steps" },
                                       std::pair{ "mix", "MIX" }, std::pair{ "output", "OUTPUT / dB" } })
    {
        controls.push_back (std::make_unique<Control> (session, id, caption));
        addAndMakeVisible (*controls.back());
    }
}

// Defined here because the header only forward-declares Control, and deleting the controls needs
// the complete type.
TransportRow::~TransportRow() = default;

void TransportRow::showTempo (const face::TempoReading& reading)
{
    auto& tempo = *controls[0];
    tempo.caption.setText (reading.hostSynced ? "HOST TEMPO" : "INTERNAL TEMPO", juce::dontSendNotification);
    tempo.slider.setVisible (!reading.hostSynced);
    hostTempo.setVisible (reading.hostSynced);
    // One decimal place, so 120 reads "120.0"; the text is set even while the label is hidden.
    hostTempo.setText (juce::String (reading.bpm, 1), juce::dontSendNotification);
}

void TransportRow::resized()
{
    const auto origin = layout::transportRow.getPosition();
    sync.setBounds (layout::sync - origin);
    restart.setBounds (layout::restart - origin);
    hostTempo.setBounds (layout::hostTempo - origin);
    for (int k = 0; k < 4; ++k)
        controls[(size_t) k]->setBounds (layout::global (k) - origin);
    controls[4]->setBounds (layout::output - origin);
}
} // namespace corvanile
