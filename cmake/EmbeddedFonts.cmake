# The editor's typefaces, embedded as binary data so every machine draws the same glyphs.
#
# At build time scripts/make_fonts.py lists every character the product's sources can show
# ("scan", rerun whenever a source changes, rewrites its list only when the set changes), then
# extracts and subsets the faces to that list ("subset", rerun only when the list changes), and
# juceaide turns the faces into C++ arrays. This mirrors juce_add_binary_data, which needs its
# inputs to exist at configure time and does not rebuild when their contents change.
#
# Inputs: SORAVIK_FONT_TEXT_SOURCES (the files and folders whose texts the editor can show).
# Output: the static library target SoravikFonts with the header "FontData.h", namespace
# corvanile_font_data.

find_program(soravik_path_python python3 NO_CACHE)
set(soravik_font_python "")
foreach(candidate /usr/bin/python3 ${soravik_path_python})
    if(EXISTS "${candidate}")
        execute_process(COMMAND "${candidate}" -c "import fontTools"
            RESULT_VARIABLE soravik_python_has_fonttools OUTPUT_QUIET ERROR_QUIET)
        if(soravik_python_has_fonttools EQUAL 0)
            set(soravik_font_python "${candidate}")
            break()
        endif()
    endif()
endforeach()
if(NOT soravik_font_python)
    message(FATAL_ERROR "No python3 with fontTools: install python3-fonttools (scripts/setup.sh)")
endif()

function(soravik_find_font variable file_name package)
    find_file(${variable} ${file_name}
        PATHS /usr/share/fonts/opentype/noto /usr/share/fonts/opentype/urw-base35
              /usr/share/fonts/truetype/roboto/unhinted
        NO_DEFAULT_PATH)
    if(NOT ${variable})
        message(FATAL_ERROR "Font ${file_name} not found: install ${package} (scripts/setup.sh)")
    endif()
endfunction()

soravik_find_font(SORAVIK_FONT_CJK_REGULAR NotoSansCJK-Regular.ttc fonts-noto-cjk)
soravik_find_font(SORAVIK_FONT_CJK_BOLD NotoSansCJK-Bold.ttc fonts-noto-cjk)
soravik_find_font(SORAVIK_FONT_SANS_REGULAR NimbusSans-Regular.otf fonts-urw-base35)
soravik_find_font(SORAVIK_FONT_SANS_BOLD NimbusSans-Bold.otf fonts-urw-base35)
soravik_find_font(SORAVIK_FONT_CONDENSED_BOLD RobotoCondensed-Bold.ttf fonts-roboto-unhinted)

set(soravik_font_script "${CMAKE_CURRENT_LIST_DIR}/../scripts/make_fonts.py")
set(soravik_font_dir "${CMAKE_CURRENT_BINARY_DIR}/fonts")
set(soravik_font_characters "${soravik_font_dir}/characters.txt")
set(soravik_font_files
    "${soravik_font_dir}/InterfaceRegular.otf"
    "${soravik_font_dir}/InterfaceBold.otf"
    "${soravik_font_dir}/ReadoutRegular.otf"
    "${soravik_font_dir}/ReadoutBold.otf"
    "${soravik_font_dir}/TitleBold.ttf")

add_custom_command(OUTPUT "${soravik_font_characters}"
    COMMAND ${soravik_font_python} "${soravik_font_script}" scan --out "${soravik_font_characters}"
        ${SORAVIK_FONT_TEXT_SOURCES}
    DEPENDS "${soravik_font_script}" ${SORAVIK_FONT_TEXT_SOURCES}
    COMMENT "Listing the characters the editor can show"
    VERBATIM)

add_custom_command(OUTPUT ${soravik_font_files}
    COMMAND ${soravik_font_python} "${soravik_font_script}" subset
        --characters "${soravik_font_characters}" --out "${soravik_font_dir}"
        --face InterfaceRegular.otf "${SORAVIK_FONT_CJK_REGULAR}" "Noto Sans CJK TC"
        --face InterfaceBold.otf "${SORAVIK_FONT_CJK_BOLD}" "Noto Sans CJK TC"
        --face ReadoutRegular.otf "${SORAVIK_FONT_SANS_REGULAR}" "Nimbus Sans"
        --face ReadoutBold.otf "${SORAVIK_FONT_SANS_BOLD}" "Nimbus Sans"
        --face TitleBold.ttf "${SORAVIK_FONT_CONDENSED_BOLD}" "Roboto Condensed"
    DEPENDS "${soravik_font_script}" "${soravik_font_characters}"
    COMMENT "Subsetting the editor's typefaces"
    VERBATIM)

set(soravik_font_code_dir "${CMAKE_CURRENT_BINARY_DIR}/font_data")
set(soravik_font_list "${soravik_font_code_dir}/input_file_list")
set(soravik_font_code "${soravik_font_code_dir}/FontData.h")
list(LENGTH soravik_font_files soravik_font_count)
foreach(index RANGE 1 ${soravik_font_count})
    list(APPEND soravik_font_code "${soravik_font_code_dir}/BinaryData${index}.cpp")
endforeach()
list(JOIN soravik_font_files "\n" soravik_font_list_text)
file(MAKE_DIRECTORY "${soravik_font_code_dir}")
file(WRITE "${soravik_font_list}" "${soravik_font_list_text}\n")

add_custom_command(OUTPUT ${soravik_font_code}
    COMMAND juce::juceaide binarydata corvanile_font_data FontData.h "${soravik_font_code_dir}"
        "${soravik_font_list}"
    DEPENDS ${soravik_font_files} "${soravik_font_list}"
    COMMENT "Embedding the editor's typefaces"
    VERBATIM)

add_library(SoravikFonts STATIC ${soravik_font_code})
target_include_directories(SoravikFonts INTERFACE "${soravik_font_code_dir}")
target_compile_features(SoravikFonts PRIVATE cxx_std_17)
