# The layers of the product's code, each its own target, so that the build itself keeps a lower
# layer from reaching a higher one:
#
#   soravik_signal   crossover, analyzer, parameter table, rhythm, conversation, stage, engine.
#                    JUCE's core, audio, DSP and graphics headers only: no GUI, no plug-in code.
#   soravik_session  session, state documents, presets: the model hosts and editors work on.
#   Soravik          the editor and the processor (the plug-in formats' shared code).
#
# Each layer compiles against an include root of its own that holds only the folders it may use
# (links into the source tree, made here), so an include of a higher layer fails to compile rather
# than slipping through. The two lower layers are object libraries built into the plug-in's
# shared-code archive: JUCE's modules are compiled into that archive once, and the layers' code
# needs them at link time, so separate archives would only form a link cycle.

set(SORAVIK_SIGNAL_FOLDERS crossover analyzer parameters rhythm conversation stage engine)
set(SORAVIK_SESSION_FOLDERS session state presets)
set(SORAVIK_SIGNAL_JUCE_MODULES juce_core juce_events juce_audio_basics juce_audio_formats juce_dsp juce_graphics)

set(layer_root "${CMAKE_BINARY_DIR}/layers")

# soravik_layer_root(<name> <folder of links> <targets...>): a folder of links named after targets.
function(soravik_layer_root folder source_dir)
    file(MAKE_DIRECTORY "${folder}")
    foreach(name ${ARGN})
        if(NOT EXISTS "${folder}/${name}")
            file(CREATE_LINK "${source_dir}/${name}" "${folder}/${name}" SYMBOLIC)
        endif()
    endforeach()
endfunction()

soravik_layer_root("${layer_root}/signal" "${CMAKE_CURRENT_SOURCE_DIR}/source" ${SORAVIK_SIGNAL_FOLDERS})
soravik_layer_root("${layer_root}/signal-juce" "${JUCE_MODULES_DIR}" ${SORAVIK_SIGNAL_JUCE_MODULES})
soravik_layer_root("${layer_root}/session" "${CMAKE_CURRENT_SOURCE_DIR}/source"
    ${SORAVIK_SIGNAL_FOLDERS} ${SORAVIK_SESSION_FOLDERS})

function(soravik_layer_sources variable)
    set(sources)
    foreach(folder ${ARGN})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${CMAKE_CURRENT_SOURCE_DIR}/source/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/source/${folder}/*.h")
        list(APPEND sources ${found})
    endforeach()
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

soravik_layer_sources(SORAVIK_SIGNAL_SOURCES ${SORAVIK_SIGNAL_FOLDERS})
soravik_layer_sources(SORAVIK_SESSION_SOURCES ${SORAVIK_SESSION_FOLDERS})

# soravik_add_layer(<target> <include root> <JUCE include root> <sources...>)
function(soravik_add_layer target include_root juce_root)
    add_library(${target} OBJECT ${ARGN})
    target_include_directories(${target} PRIVATE "${include_root}" "${juce_root}")
    # The same JUCE configuration as the shared code the objects join.
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Soravik,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags PkgConfig::FFTW3F)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()

soravik_add_layer(soravik_signal "${layer_root}/signal" "${layer_root}/signal-juce" ${SORAVIK_SIGNAL_SOURCES})
soravik_add_layer(soravik_session "${layer_root}/session" "${JUCE_MODULES_DIR}" ${SORAVIK_SESSION_SOURCES})

# The top layer, and the objects of the two below it, make the shared code.
set(SORAVIK_PLUGIN_SOURCES ${SORAVIK_SOURCES})
list(REMOVE_ITEM SORAVIK_PLUGIN_SOURCES ${SORAVIK_SIGNAL_SOURCES} ${SORAVIK_SESSION_SOURCES})
target_sources(Soravik PRIVATE ${SORAVIK_PLUGIN_SOURCES} $<TARGET_OBJECTS:soravik_signal>
    $<TARGET_OBJECTS:soravik_session>)
