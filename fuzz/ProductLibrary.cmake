# The product's code and the JUCE modules it uses as one static library, for the sanitizer trees
# (fuzzing, ThreadSanitizer) that compile everything with their own instrumentation. The product's
# own build stays on its compiler; these trees only share its sources.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(SYSTEM_FLAC REQUIRED IMPORTED_TARGET flac)

# soravik_add_product_library(<target> <source root> INSTRUMENT <compile options...>) defines
# <target> (the static library, compiled with the given instrumentation) and <target>_core (an
# interface target to link consumers against without recompiling JUCE).
function(soravik_add_product_library target source_root)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "INSTRUMENT")

    file(GLOB_RECURSE product_sources CONFIGURE_DEPENDS "${source_root}/*.cpp" "${source_root}/*.h")
    # The stand-alone app's own code belongs to the app alone, as in the product's tree.
    list(FILTER product_sources EXCLUDE REGEX "/standalone/")
    add_library(${target} STATIC ${product_sources})
    target_include_directories(${target} PUBLIC "${source_root}")
    target_compile_options(${target} PRIVATE ${arg_INSTRUMENT})

    # The editor's embedded typefaces, built as in the product's own tree.
    if(NOT TARGET SoravikFonts)
        set(SORAVIK_FONT_TEXT_SOURCES ${product_sources})
        include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../cmake/EmbeddedFonts.cmake")
    endif()

    # The Stage's measurement data, libmysofa and its AVX2 kernel, as in the product's own tree.
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../cmake/Stage.cmake")
    soravik_use_stage(${target} "${source_root}")

    # The crossovers' AVX2 and AVX-512 files, built for their instruction sets as in the product's
    # own tree (their code runs only after the processor check).
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set_property(SOURCE "${source_root}/crossover/CrossoverKernelsAvx2.cpp"
                     APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mfma)
        set_property(SOURCE "${source_root}/crossover/CrossoverKernelsAvx512.cpp"
                     APPEND PROPERTY COMPILE_OPTIONS -mavx512f -mavx2 -mfma)
    endif()

    # Drawing and window code never runs in these trees; left plain, it no longer dominates the
    # build (the instrumented GUI module alone takes minutes).
    foreach(module juce_graphics juce_gui_basics juce_gui_extra)
        set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp"
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
    endforeach()

    # The editor shows the product's name, maker and version, which the plug-in build defines from
    # juce_add_plugin (cmake/PluginFormats.cmake) and project(); these trees take them from the same
    # lines.
    file(READ "${source_root}/../CMakeLists.txt" root_project)
    file(READ "${source_root}/../cmake/PluginFormats.cmake" plugin_formats)
    string(REGEX MATCH "PRODUCT_NAME \"([^\"]*)\"" _ "${plugin_formats}")
    set(product_name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "COMPANY_NAME \"([^\"]*)\"" _ "${plugin_formats}")
    set(company_name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "project\\([A-Za-z_]+ VERSION ([0-9.]+)" _ "${root_project}")
    set(product_version "${CMAKE_MATCH_1}")
    if(product_name STREQUAL "" OR company_name STREQUAL "" OR product_version STREQUAL "")
        message(FATAL_ERROR "the product's name, maker or version was not found in the root project's CMake files")
    endif()

    target_compile_definitions(${target}
        PUBLIC
            JucePlugin_Name="${product_name}"
            JucePlugin_Manufacturer="${company_name}"
            JucePlugin_VersionString="${product_version}"
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
            JUCE_STANDALONE_APPLICATION=0
            JUCE_USE_CURL=0
            JUCE_WEB_BROWSER=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_USE_OGGVORBIS=0
            JUCE_USE_FLAC=1
            JUCE_INCLUDE_FLAC_CODE=0
            JUCE_DSP_USE_STATIC_FFTW=1
            JUCE_PLUGINHOST_VST3=0
            JUCE_PLUGINHOST_LV2=0
            JUCE_PLUGINHOST_LADSPA=0
            JUCE_JACK=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_STRICT_REFCOUNTEDPOINTER=1)

    target_link_libraries(${target}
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
            PkgConfig::SYSTEM_FLAC)

    add_library(${target}_core INTERFACE)
    target_link_libraries(${target}_core INTERFACE ${target})
    target_compile_definitions(${target}_core INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target}_core INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
endfunction()
