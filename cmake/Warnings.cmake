# Warnings for our own code, and the instruction sets of the files built for wider vector units.

# Our own code builds with strict warnings; JUCE's sources keep their own (GCC 12 reports false
# dangling-pointer warnings from JUCE's listener lists).
set(SORAVIK_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
set_source_files_properties(${SORAVIK_SOURCES} PROPERTIES COMPILE_OPTIONS "${SORAVIK_WARNINGS}")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(Soravik PRIVATE -Wno-dangling-pointer)
endif()

# The crossovers' AVX2 and AVX-512 kernels: the only files built for those instruction sets, called
# only after the processor check. Everything else keeps the x86-64 baseline.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/source/crossover/CrossoverKernelsAvx2.cpp"
                 APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mfma)
    set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/source/crossover/CrossoverKernelsAvx512.cpp"
                 APPEND PROPERTY COMPILE_OPTIONS -mavx512f -mavx2 -mfma)
endif()

