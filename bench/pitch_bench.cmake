# The reference transform of the pitch benchmark comes from FFTW (single precision).
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(pitch_bench PRIVATE PkgConfig::FFTW3F)
