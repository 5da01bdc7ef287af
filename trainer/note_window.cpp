#include "trainer/note_window.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t DrawNoteWindow(ProgramState&, Platform&) { return 0; }
int32_t DrawVoiceRange(ProgramState&, Platform&, int32_t) { return 0; }
}  // namespace tralindo
