#pragma once

#include "EditorShell.h"
#include "session/Session.h"

#include <array>
#include <memory>
#include <vector>

// The overlay that sets up the conversation engine: the motion switch, ready-made combinations, the
// five sections, the shared timing, one card per band and, in place of the live diagram, one band's
// inline relationship editor. Message thread only: it reads raw parameter values and the session's
// published conversation status, and writes parameters through attachments, `set` and the recipes.
struct CorvanileEditorTestAccess;

namespace corvanile
{
class Control;
class RelationshipEditor;

class ConversationPanel : public juce::Component
{
public:
    // The live diagram: one card per band, lit by the published conversation levels, with a line from
    // the previous speaker to the current one while Relay runs. A click chooses the starting band.
    class Diagram : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Diagram (ConversationPanel& panel);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        // The texts the diagram paints now: a band card's status word and the bottom line.
        juce::String statusWord (int band) const;
        juce::String bottomLine() const;

    private:
        // What the engine publishes, as far as the diagram shows it.
        struct Live
        {
            bool lights = false;
            int speaker = -1;
            int previous = -1;
            bool relayDisplay = false;
        };
        Live live() const;

        ConversationPanel& panel;
    };

    // Section words, as used in parameter identifiers and component names.
    static constexpr std::array<const char*, 5> sections{ "Relay", "Pocket", "Phrase", "Handoff",
                                                          "Ensemble" };

    explicit ConversationPanel (Session& session, EditorShell& shell);
    ~ConversationPanel() override;

    // Asks the shell to show the panel; the shell then shows the overview with the keyboard focus.
    void open();
    void showRelationship (int band);
    void refresh();

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Tests draw the cached plate straight into a recording context.
    friend struct ::CorvanileEditorTestAccess;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    float raw (const char* id) const;
    bool motionOn() const { return raw ("motion") > 0.5f; }
    bool sectionOn (int section) const { return sectionSwitches[(size_t) section].getToggleState(); }
    bool relayWarning() const;
    void paintStaticLayer (juce::Graphics&);
    void chooseRecipe();

    Session& session;
    EditorShell& shell;
    int eligibleCount = 0;
    std::array<std::unique_ptr<RelationshipEditor>, 4> relationshipEditors;
    int shownRelationship = -1;
    Diagram diagram{ *this };
    juce::TextButton closeButton{ "CLOSE" };
    juce::ToggleButton motionSwitch{ "MOTION ON" };
    juce::ComboBox recipeBox;
    juce::ComboBox leaderBox, turnBox, barsBox;
    std::array<juce::ToggleButton, 5> sectionSwitches;
    std::array<std::unique_ptr<Control>, 5> sectionAmounts;
    std::array<juce::ComboBox, 5> sectionModes;
    std::array<juce::ToggleButton, 4> joinSwitches;
    std::array<juce::ToggleButton, 4> protectSwitches;
    std::array<juce::TextButton, 4> advancedButtons;
    juce::Label notice;
    std::array<std::unique_ptr<Control>, 4> priorityControls;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> boxAttachments;

    // The plate, cards and fixed texts at the scale they were drawn for; the parts that follow the
    // parameters are painted over it. `paintedState` holds those parts' inputs at the last repaint.
    juce::Image staticLayer;
    float staticLayerScale = 0.0f;
    int paintedState = -1;
};
} // namespace corvanile
