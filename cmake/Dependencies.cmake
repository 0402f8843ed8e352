# Packages the product builds against, all from Debian's archive.
# Debian's JUCE package ships an exact-version config file, so no version is requested here.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(SYSTEM_FLAC REQUIRED IMPORTED_TARGET flac)

