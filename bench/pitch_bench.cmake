# The reference transform of the pitch benchmark comes from FFTW (single
# precision); bench/CMakeLists.txt leaves the benchmark out without it.
target_link_libraries(pitch_bench PRIVATE PkgConfig::FFTW3F)
