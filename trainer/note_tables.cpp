#include "trainer/note_tables.h"

#include "trainer/program_state.h"

namespace tralindo {
int32_t InitNoteTables(ProgramState&) { return 0; }
}  // namespace tralindo
