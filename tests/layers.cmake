# The parts may include only the headers of the parts they link to. Each case
# compiles a probe that includes one header of its own part and one of a part
# it may not use, with exactly the include directories the part's library is
# built with: the compiler must not find the second header. The same probe
# compiled with the trainer's include directories, which see every part, must
# compile, so a probe fails only for the include it is about.
set(TRALINDO_LAYER_CASES
    "pitch pitch/capture.h trainer/program_state.h"
    "pitch pitch/capture.h localization/translation.h"
    "localization localization/translation.h trainer/program_state.h"
    "localization localization/translation.h pitch/capture.h"
    "platform platform/text.h pitch/capture.h"
    "platform platform/text.h trainer/program_state.h")
foreach(layer_case ${TRALINDO_LAYER_CASES})
  separate_arguments(layer_case)
  list(GET layer_case 0 part)
  list(GET layer_case 1 own)
  list(GET layer_case 2 forbidden)
  get_filename_component(forbidden_part ${forbidden} DIRECTORY)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${part}_includes_${forbidden_part}.cpp)
  file(WRITE ${probe} "#include \"${own}\"\n#include \"${forbidden}\"\n")
  foreach(library ${part} trainer)
    set(dirs "$<TARGET_PROPERTY:tralindo_${library},INCLUDE_DIRECTORIES>")
    set(name layers_${part}_includes_${forbidden_part}_with_${library}_dirs)
    add_test(NAME ${name}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${dirs},;-I>" ${probe}
             COMMAND_EXPAND_LISTS)
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endforeach()
  set_tests_properties(layers_${part}_includes_${forbidden_part}_with_${part}_dirs PROPERTIES
                       PASS_REGULAR_EXPRESSION "${forbidden}: No such file or directory")
endforeach()
