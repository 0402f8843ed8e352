# Completes the plug-in description that JUCE writes into the LV2 bundle (dsp.ttl): JUCE declares
# every effect as plain lv2:Plugin and writes the maker's e-mail as an IRI even when there is none,
# which readers resolve to the bundle's own file URI.
# Usage: cmake -DBUNDLE=<path to SORAVIK.lv2> -DPLUGIN_CLASS=<lv2 class> -P lv2-description.cmake
file(READ "${BUNDLE}/dsp.ttl" description)

string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin, lv2:${PLUGIN_CLASS} ;\n" description "${description}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" description "${description}")

if(NOT description MATCHES "lv2:${PLUGIN_CLASS} ;" OR description MATCHES "foaf:mbox <>")
    message(FATAL_ERROR "${BUNDLE}/dsp.ttl: the plug-in's class or maker were not where JUCE writes them")
endif()

# Written through a temporary file, so an interrupted build never leaves half a description.
file(WRITE "${BUNDLE}/dsp.ttl.tmp" "${description}")
file(RENAME "${BUNDLE}/dsp.ttl.tmp" "${BUNDLE}/dsp.ttl")
