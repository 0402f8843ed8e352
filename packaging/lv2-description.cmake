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

# Every parameter is an atom:Float, but JUCE prints whole numbers without a decimal point
# ("lv2:maximum 3"), which Turtle reads as xsd:integer: validators flag each one and some hosts take
# the port for an integer one. Ranges, defaults and scale point values become decimals ("3.0").
set(soravik_lv2_number_keys "lv2:default|lv2:minimum|lv2:maximum|rdf:value")
string(REGEX REPLACE "(${soravik_lv2_number_keys}) (-?[0-9]+)([ \t\n;])" "\\1 \\2.0\\3"
       description "${description}")
if(description MATCHES "(${soravik_lv2_number_keys}) -?[0-9]+[ \t\n;]")
    message(FATAL_ERROR "${BUNDLE}/dsp.ttl: a range or default is still written as an integer")
endif()

# Written through a temporary file, so an interrupted build never leaves half a description.
file(WRITE "${BUNDLE}/dsp.ttl.tmp" "${description}")
file(RENAME "${BUNDLE}/dsp.ttl.tmp" "${BUNDLE}/dsp.ttl")
