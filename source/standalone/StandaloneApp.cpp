// The stand-alone application: JUCE's stand-alone window and plug-in holder, with a listening source
// in front of the processor, chosen from the "Source" entry of the window's Options menu or by
// dropping an audio file on the window. Built into the stand-alone app alone, never into a plug-in.

#include "ListeningSource.h"
#include "SourcedAudio.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace corvanile
{
namespace
{
// Keys of the choice in the wrapper's settings file.
const juce::String kindKey = "listeningSource";
const juce::String fileKey = "listeningSourceFile";
const juce::String levelKey = "listeningSourceLevel";

// Zero is left out because the menu reports it when it is dismissed. The items after liveItem
// count on from it, 102 to 105, and the levels take 110 upward, one number for each entry of
// sourceLevelsDb, so a new fixed item must stay below 110.
enum MenuItem
{
    audioSettingsItem = 1, // the wrapper's own items keep the wrapper's numbers
    saveStateItem = 2,
    loadStateItem = 3,
    resetItem = 4,
    liveItem = 101,
    chordItem,
    noiseItem,
    fileItem,
    chooseFileItem,
    firstLevelItem = 110
};

// Rounds to whole decibels, so -12.0 reads "-12 dB" and a fraction would not show.
juce::String levelText (float decibels)
{
    return decibels == 0.0f ? juce::String ("0 dB") : juce::String (juce::roundToInt (decibels)) + " dB";
}

// Holds the user's choice (kind, level, loadedFile) on the message thread and copies it to the
// settings through remember. Files are decoded on the loader's thread and come back through
// fileLoaded. The audio callback may be registered only while the processor it points to is alive;
// the constructor, resetProcessor and the destructor keep this by the order of their steps.
class SourcedWindow final : public juce::StandaloneFilterWindow,
                            public juce::FileDragAndDropTarget,
                            private juce::Timer
{
public:
    SourcedWindow (const juce::String& title, juce::PropertySet* settings)
        : juce::StandaloneFilterWindow (title,
                                        juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                                            juce::ResizableWindow::backgroundColourId),
                                        settings, false)
        , audio (source, pluginHolder->muteInput)
    {
        // Done before the callback is registered, so the first block already plays the restored
        // kind and level.
        restoreChoice();
        // The wrapper's player gives the processor up to this path, which feeds it the source.
        pluginHolder->stopPlaying();
        audio.setProcessor (pluginHolder->processor.get());
        // When a device is already running, this calls audioDeviceAboutToStart at once, which
        // prepares the processor; the processor must therefore be set first.
        pluginHolder->deviceManager.addAudioCallback (&audio);
        startTimer (250);
    }

    ~SourcedWindow() override
    {
        stopTimer();
        // A decode in progress gets up to five seconds to end. A result that was already posted
        // finds its SafePointer null and is dropped.
        loader.removeAllJobs (true, 5000);
        // Removal also calls audioDeviceStopped on a running device, which releases the processor,
        // so the pointer is cleared only afterwards.
        pluginHolder->deviceManager.removeAudioCallback (&audio);
        audio.setProcessor (nullptr);
    }

    bool isInterestedInFileDrag (const juce::StringArray& files) override
    {
        for (const auto& path : files)
            if (isListeningFileName (path))
                return true;
        return false;
    }

    // Takes the first file with a suitable name and ignores the rest, since one file plays at a
    // time.
    void filesDropped (const juce::StringArray& files, int, int) override
    {
        for (const auto& path : files)
            if (isListeningFileName (path))
            {
                loadFile (juce::File (path), true);
                return;
            }
    }

private:
    // The Options button: the wrapper's menu with the "Source" entry added.
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (saveStateItem, TRANS ("Save current state..."));
        menu.addItem (loadStateItem, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addSubMenu ("Source", sourceMenu());
        menu.addSeparator();
        menu.addItem (resetItem, TRANS ("Reset to default state"));

        // The answer comes after this method has returned, when the window may be gone, hence the
        // SafePointer. A result of 0 means that nothing was chosen.
        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [safe = juce::Component::SafePointer<SourcedWindow> (this)] (int result)
                            {
                                if (safe != nullptr && result != 0)
                                    safe->menuChosen (result);
                            });
    }

    // Built anew for each click, so the ticks and the file name show the state of that moment.
    juce::PopupMenu sourceMenu() const
    {
        const auto kind = source.kind();
        juce::PopupMenu menu;
        menu.addItem (liveItem, "Live input", true, kind == SourceKind::live);
        menu.addItem (chordItem, "Built-in chord", true, kind == SourceKind::chord);
        menu.addItem (noiseItem, "Built-in noise", true, kind == SourceKind::noise);
        // Disabled until a file is known. After a start with a remembered file, loadedFile is set
        // before the decoding ends, so the entry is already enabled then.
        menu.addItem (fileItem,
                      loadedFile == juce::File() ? juce::String ("Audio file (none chosen)")
                                                 : "Audio file: " + loadedFile.getFileName(),
                      loadedFile != juce::File(), kind == SourceKind::file);
        menu.addItem (chooseFileItem, "Choose audio file... (or drop one on the window)");
        menu.addSectionHeader ("LEVEL OF THE CHORD, NOISE OR FILE");
        // The tick needs an exact match, so a restored level that is not in sourceLevelsDb leaves
        // all of these unticked.
        for (size_t i = 0; i < std::size (sourceLevelsDb); ++i)
            menu.addItem (firstLevelItem + (int) i, levelText (sourceLevelsDb[i]), true,
                          source.levelDb() == sourceLevelsDb[i]);
        return menu;
    }

    void menuChosen (int result)
    {
        switch (result)
        {
            case audioSettingsItem:
            case saveStateItem:
            case loadStateItem:
                handleMenuResult (result);
                return;
            // Not passed to handleMenuResult like the items above, because this path must let go
            // of the old processor before the wrapper replaces it.
            case resetItem:
                resetProcessor();
                return;
            case liveItem:
                choose (SourceKind::live);
                return;
            case chordItem:
                choose (SourceKind::chord);
                return;
            case noiseItem:
                choose (SourceKind::noise);
                return;
            case fileItem:
                choose (SourceKind::file);
                return;
            case chooseFileItem:
                chooseFile();
                return;
            default:
                break;
        }
        // What is left should be a level: 112 gives index 2. The bounds check drops any other
        // number.
        const int level = result - firstLevelItem;
        if (level >= 0 && level < (int) std::size (sourceLevelsDb))
        {
            source.setLevelDb (sourceLevelsDb[level]);
            remember();
        }
    }

    // The wrapper's reset makes a new processor and hands it to its own player; this path takes it
    // over again. The old processor is never played by two paths, nor after it is gone.
    void resetProcessor()
    {
        // The audio thread must be done with the old processor before resetToDefaultState deletes
        // it. Registering again at the end prepares the new one if a device is running.
        pluginHolder->deviceManager.removeAudioCallback (&audio);
        audio.setProcessor (nullptr);
        resetToDefaultState();
        pluginHolder->stopPlaying();
        audio.setProcessor (pluginHolder->processor.get());
        pluginHolder->deviceManager.addAudioCallback (&audio);
    }

    void choose (SourceKind kind)
    {
        source.setKind (kind);
        remember();
    }

    void chooseFile()
    {
        // launchAsync returns at once, so the chooser lives in a member; a local one would be
        // destroyed while its dialog is open.
        fileChooser = std::make_unique<juce::FileChooser> (
            "Choose an audio file to loop",
            loadedFile != juce::File() ? loadedFile
                                       : juce::File::getSpecialLocation (juce::File::userMusicDirectory),
            "*.wav;*.wave;*.aif;*.aiff;*.flac");
        fileChooser->launchAsync (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [safe = juce::Component::SafePointer<SourcedWindow> (this)] (const juce::FileChooser& chooser)
            {
                // An empty result means the user cancelled, which leaves the current file in
                // place.
                if (safe != nullptr && chooser.getResult() != juce::File())
                    safe->loadFile (chooser.getResult(), true);
            });
    }

    // Decodes off the message and audio threads; the file plays once it is read. A file that cannot
    // be read changes nothing (and, when the user chose it, says so).
    void loadFile (const juce::File& file, bool chosenByUser)
    {
        // The pool has a single thread, so files are decoded in the order they were asked for and
        // the latest request is the last to arrive.
        loader.addJob (
            [file, chosenByUser, safe = juce::Component::SafePointer<SourcedWindow> (this)]
            {
                juce::String error;
                // Shared because the function given to callAsync must be copyable, which a
                // captured unique_ptr would prevent.
                std::shared_ptr<LoadedAudio> decoded = loadListeningFile (file, error);
                juce::MessageManager::callAsync (
                    [safe, decoded, error, chosenByUser]() mutable
                    {
                        if (safe != nullptr)
                            safe->fileLoaded (std::move (decoded), error, chosenByUser);
                    });
            });
    }

    void fileLoaded (std::shared_ptr<LoadedAudio> decoded, const juce::String& error, bool chosenByUser)
    {
        if (decoded == nullptr)
        {
            if (chosenByUser)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Source",
                                                        error);
            else
            {
                // The remembered file is gone: forget it, and play the chord in its place.
                loadedFile = juce::File();
                // The user may have picked another source while the file was being decoded; that
                // choice stands.
                if (source.kind() == SourceKind::file)
                    source.setKind (SourceKind::chord);
                // Stores an empty path, so the next start does not try the file again.
                remember();
            }
            return;
        }
        // Read before the next line moves the contents out of decoded.
        loadedFile = decoded->file;
        source.setFile (std::make_unique<LoadedAudio> (std::move (*decoded)));
        // A remembered file leaves the kind alone: restoreChoice has already set it, and the user
        // may have changed it since.
        if (chosenByUser)
            source.setKind (SourceKind::file);
        remember();
    }

    // A stored kind that can be read wins over the state of the device. The kind is set at once,
    // while a remembered file arrives later through fileLoaded, which falls back to the chord if
    // decoding fails.
    void restoreChoice()
    {
        auto* settings = pluginHolder->settings.get();
        SourceKind kind = SourceKind::chord;
        if (settings == nullptr || !sourceKindFromName (settings->getValue (kindKey), kind))
        {
            // A first start: the live input when one is open and heard, the chord otherwise.
            const auto* device = pluginHolder->deviceManager.getCurrentAudioDevice();
            const bool inputOpen =
                device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
            kind = inputOpen && !pluginHolder->muteInput.load() ? SourceKind::live : SourceKind::chord;
        }
        source.setKind (kind);
        if (settings != nullptr)
        {
            source.setLevelDb ((float) settings->getDoubleValue (levelKey, 0.0));
            const auto path = settings->getValue (fileKey);
            // juce::File expects an absolute path, so a relative or damaged entry is treated as no
            // file at all.
            if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            {
                loadedFile = juce::File (path);
                loadFile (loadedFile, false);
            }
            else if (kind == SourceKind::file)
            {
                // The file kind was stored without a usable path, so there would be nothing to
                // play.
                source.setKind (SourceKind::chord);
            }
        }
        // Also stores the automatic pick of a first start, which later starts then find as the
        // chosen kind.
        remember();
    }

    // Does nothing without settings. With no file chosen the stored path is empty, which
    // restoreChoice reads as none.
    void remember()
    {
        if (auto* settings = pluginHolder->settings.get())
        {
            settings->setValue (kindKey, sourceKindName (source.kind()));
            settings->setValue (levelKey, source.levelDb());
            settings->setValue (fileKey, loadedFile.getFullPathName());
        }
    }

    void timerCallback() override { source.collectGarbage(); }

    // Declared before audio, which keeps a reference to it, so that it is built first and
    // destroyed last.
    ListeningSource source;
    SourcedAudio audio;
    juce::File loadedFile;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::ThreadPool loader{ 1 };
};

// Owns the settings and the window. The constructor sets the storage options, which must be in
// place before initialise asks for the user settings. The window only borrows those settings, so
// it has to be destroyed before them.
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // The wrapper's own settings file, in the place JUCE's default app keeps it.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<SourcedWindow> (getApplicationName(), properties.getUserSettings());
        window->setVisible (true);
    }

    void shutdown() override
    {
        // However the app ends (its close button, the desktop, an interrupt), the session is kept.
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        // The window's destructor still writes its position to the settings, so it must run before
        // they are saved.
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // Open dialogs are closed first and the quit is asked for again 100 ms later, once they
        // have had time to unwind; this repeats until none is left. The app is looked up afresh
        // because it may have ended in between.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<SourcedWindow> window;
};
} // namespace
} // namespace corvanile

juce::JUCEApplicationBase* juce_CreateApplication();
// JUCE's start-up code calls this by name and takes ownership of the object.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new corvanile::StandaloneApp();
}
