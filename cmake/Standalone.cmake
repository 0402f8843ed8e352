# The stand-alone app's own code: its listening source and audio path (a library the tests link too)
# and its application, which replaces JUCE's default stand-alone application. None of it reaches the
# VST3 or LV2 binaries.

# The library's sources are every file under source/; the app's own code leaves it again here.
get_target_property(soravik_shared_sources Soravik SOURCES)
list(FILTER soravik_shared_sources EXCLUDE REGEX "/source/standalone/")
set_target_properties(Soravik PROPERTIES SOURCES "${soravik_shared_sources}")

add_library(soravik_standalone STATIC
    source/standalone/ListeningSource.cpp
    source/standalone/ListeningSource.h
    source/standalone/SourcedAudio.cpp
    source/standalone/SourcedAudio.h)
target_include_directories(soravik_standalone PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source/standalone")
# Private: the stand-alone target has its own plug-in wrapper definitions, which the core's must not
# override.
target_link_libraries(soravik_standalone PRIVATE soravik_core)

target_sources(Soravik_Standalone PRIVATE source/standalone/StandaloneApp.cpp)
target_compile_definitions(Soravik_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Soravik_Standalone PRIVATE soravik_standalone)

