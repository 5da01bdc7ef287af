# The screen benchmark drives the window's presenting through SDL itself.
target_link_libraries(screen_bench PRIVATE PkgConfig::SDL2)
