# The Stage's binaural response bank: libmysofa reads the MIT KEMAR measurements, both linked into
# the product so that the plug-ins stay self-contained.
#
# libmysofa comes from Debian (libmysofa-dev, which ships a static archive; it needs zlib, linked statically too). The
# measurement file comes from libmysofa1 and is embedded at build time with juceaide, as the fonts
# are, into the static library target SoravikStageData (header "StageData.h", namespace
# corvanile_stage_data, array MIT_KEMAR_normal_pinna_sofa).
#
# soravik_use_stage(<target> <source root>) links both into a product library and builds the
# Stage's AVX2 kernel for its instruction set (its code runs only after the processor check).

if(NOT TARGET SoravikStageData)
    find_path(SORAVIK_MYSOFA_INCLUDE_DIR mysofa.h)
    find_library(SORAVIK_MYSOFA_STATIC libmysofa.a)
    find_library(SORAVIK_ZLIB_STATIC libz.a)
    if(NOT SORAVIK_MYSOFA_INCLUDE_DIR OR NOT SORAVIK_MYSOFA_STATIC OR NOT SORAVIK_ZLIB_STATIC)
        message(FATAL_ERROR "libmysofa's static archive not found: install libmysofa-dev and zlib1g-dev (scripts/setup.sh)")
    endif()

    find_file(SORAVIK_KEMAR_SOFA MIT_KEMAR_normal_pinna.sofa PATHS /usr/share/libmysofa NO_DEFAULT_PATH)
    if(NOT SORAVIK_KEMAR_SOFA)
        message(FATAL_ERROR "MIT_KEMAR_normal_pinna.sofa not found: install libmysofa1 (scripts/setup.sh)")
    endif()

    add_library(SoravikMysofa STATIC IMPORTED)
    set_target_properties(SoravikMysofa PROPERTIES
        IMPORTED_LOCATION "${SORAVIK_MYSOFA_STATIC}"
        INTERFACE_INCLUDE_DIRECTORIES "${SORAVIK_MYSOFA_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${SORAVIK_ZLIB_STATIC};m")

    set(soravik_stage_data_dir "${CMAKE_CURRENT_BINARY_DIR}/stage_data")
    set(soravik_stage_data_list "${soravik_stage_data_dir}/input_file_list")
    set(soravik_stage_data_code "${soravik_stage_data_dir}/StageData.h" "${soravik_stage_data_dir}/BinaryData1.cpp")
    file(MAKE_DIRECTORY "${soravik_stage_data_dir}")
    file(WRITE "${soravik_stage_data_list}" "${SORAVIK_KEMAR_SOFA}\n")

    add_custom_command(OUTPUT ${soravik_stage_data_code}
        COMMAND juce::juceaide binarydata corvanile_stage_data StageData.h "${soravik_stage_data_dir}"
            "${soravik_stage_data_list}"
        DEPENDS "${SORAVIK_KEMAR_SOFA}" "${soravik_stage_data_list}"
        COMMENT "Embedding the KEMAR measurements"
        VERBATIM)

    add_library(SoravikStageData STATIC ${soravik_stage_data_code})
    target_include_directories(SoravikStageData INTERFACE "${soravik_stage_data_dir}")
    target_compile_features(SoravikStageData PRIVATE cxx_std_17)
endif()

# layer: the object library that compiles the Stage's sources, when it is not <target> itself.
function(soravik_use_stage target source_root)
    target_link_libraries(${target} PRIVATE SoravikStageData SoravikMysofa)
    if(ARGC GREATER 2)
        target_include_directories(${ARGV2} PRIVATE $<TARGET_PROPERTY:SoravikStageData,INTERFACE_INCLUDE_DIRECTORIES>
            $<TARGET_PROPERTY:SoravikMysofa,INTERFACE_INCLUDE_DIRECTORIES>)
        add_dependencies(${ARGV2} SoravikStageData)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set_property(SOURCE "${source_root}/stage/StageKernelsAvx2.cpp" APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mfma)
    endif()
endfunction()
