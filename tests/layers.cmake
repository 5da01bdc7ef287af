# The parts may include only the headers of the parts they link to, and only
# the platform sees the outside libraries it wraps. Each case compiles a probe
# that includes one header of its own part and one header it may not use, with
# exactly the include directories the part's library is built with: the
# compiler must not find the second header. The same probe compiled with the
# part's directories and those of a library that may use the header (the
# trainer, which sees every part; the platform, which links the outside
# libraries) must compile, so a probe fails only for the include it is about.
#
# Every pair of parts that has no link between them: platform <- pitch,
# localization <- trainer.
set(TRALINDO_LAYER_CASES
    "pitch pitch/capture.h trainer/program_state.h"
    "pitch pitch/capture.h localization/translation.h"
    "localization localization/translation.h trainer/program_state.h"
    "localization localization/translation.h pitch/capture.h"
    "platform platform/text.h pitch/capture.h"
    "platform platform/text.h localization/translation.h"
    "platform platform/text.h trainer/program_state.h")
# The outside libraries whose headers lie in folders of their own (SDL2,
# FreeType, minizip): the parts above the platform get no include directory
# for them. Headers that lie in the compiler's default path (libpng's, zlib's,
# Vorbis', OpenAL's) are found by any compile; scripts/lint refuses those.
set(TRALINDO_OUTSIDE_LIBRARY_CASES
    "pitch pitch/capture.h SDL.h" "pitch pitch/capture.h ft2build.h"
    "pitch pitch/capture.h unzip.h"
    "localization localization/translation.h SDL.h"
    "localization localization/translation.h ft2build.h"
    "localization localization/translation.h unzip.h"
    "trainer trainer/program_state.h SDL.h" "trainer trainer/program_state.h ft2build.h"
    "trainer trainer/program_state.h unzip.h")

# Adds the two compiles of one probe: PART's own header OWN, then the include
# line FORBIDDEN of header NAME, which CONTROL's include directories find.
function(tralindo_layer_probe part own forbidden name control)
  string(REGEX REPLACE "\\.h$" "" label ${name})
  string(REGEX REPLACE "/.*" "" label ${label})
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${part}_includes_${label}.cpp)
  file(WRITE ${probe} "#include \"${own}\"\n#include ${forbidden}\n")
  set(part_dirs "$<TARGET_PROPERTY:tralindo_${part},INCLUDE_DIRECTORIES>")
  set(control_dirs "$<TARGET_PROPERTY:tralindo_${control},INCLUDE_DIRECTORIES>")
  set(name_base layers_${part}_includes_${label})
  add_test(NAME ${name_base}_with_${part}_dirs
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${part_dirs},;-I>"
                   ${probe}
           COMMAND_EXPAND_LISTS)
  # GCC says "NAME: No such file or directory", clang "'NAME' file not found".
  string(REPLACE "." "\\." pattern ${name})
  set_tests_properties(${name_base}_with_${part}_dirs PROPERTIES LABELS unit
    PASS_REGULAR_EXPRESSION "${pattern}(: No such file or directory|' file not found)")
  add_test(NAME ${name_base}_with_${control}_dirs
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${part_dirs},;-I>"
                   "-I$<JOIN:${control_dirs},;-I>" ${probe}
           COMMAND_EXPAND_LISTS)
  set_tests_properties(${name_base}_with_${control}_dirs PROPERTIES LABELS unit)
endfunction()

foreach(layer_case ${TRALINDO_LAYER_CASES})
  separate_arguments(layer_case)
  list(GET layer_case 0 part)
  list(GET layer_case 1 own)
  list(GET layer_case 2 header)
  tralindo_layer_probe(${part} ${own} "\"${header}\"" ${header} trainer)
endforeach()
foreach(library_case ${TRALINDO_OUTSIDE_LIBRARY_CASES})
  separate_arguments(library_case)
  list(GET library_case 0 part)
  list(GET library_case 1 own)
  list(GET library_case 2 header)
  tralindo_layer_probe(${part} ${own} "<${header}>" ${header} platform)
endforeach()
