# The product's shared code target and its plug-in formats (stand-alone app, VST3, LV2).

set(SORAVIK_LV2_URI "https://ostrelaudio.com/plugins/soravik")

# The plug-in's shared code target: one static library that holds all of the product's code and the
# JUCE modules, compiled exactly once, without any plug-in hosting code. The stand-alone app, the VST3
# and LV2 plug-ins, the tools, the tests and the benchmarks all link it.
juce_add_plugin(Soravik
    PRODUCT_NAME "SORAVIK"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Ostrel Audio"
    COMPANY_WEBSITE "https://ostrelaudio.com"
    BUNDLE_ID "com.ostrelaudio.soravik"
    PLUGIN_MANUFACTURER_CODE Ostr
    PLUGIN_CODE Srvk
    FORMATS Standalone VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    LV2URI "${SORAVIK_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Every product source, for the warnings and the fonts; cmake/Layers.cmake splits them into layers.
file(GLOB_RECURSE SORAVIK_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.h")

target_include_directories(Soravik PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")

target_compile_definitions(Soravik
    PUBLIC
        # Debian's JUCE drops the LV2URI argument; the URI is defined here so the manifest carries ours.
        JucePlugin_LV2URI="${SORAVIK_LV2_URI}"
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_FLAC=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_DSP_USE_STATIC_FFTW=1
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(Soravik
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        SoravikFonts
    PUBLIC
        PkgConfig::FFTW3F
        PkgConfig::SYSTEM_FLAC
        juce::juce_recommended_config_flags)

# Consumers of the shared code target (tests, tools, benchmarks) compile against the same JUCE
# configuration without recompiling the modules.
add_library(soravik_core INTERFACE)
target_link_libraries(soravik_core INTERFACE Soravik)
target_compile_definitions(soravik_core INTERFACE $<TARGET_PROPERTY:Soravik,COMPILE_DEFINITIONS>)
target_include_directories(soravik_core INTERFACE $<TARGET_PROPERTY:Soravik,INCLUDE_DIRECTORIES>)

