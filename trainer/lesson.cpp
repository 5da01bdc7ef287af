#include "trainer/lesson.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t ResetLesson(ProgramState& state, Platform&) {
  state.lesson.LessonTotal = 9;
  state.lesson.LessonRemaining = 9;
  return 0;
}
int32_t RecordResult(ProgramState&, Platform&, int32_t) { return 0; }
int32_t CurrentCell(const ProgramState&) { return 0; }
int32_t CountOutstanding(ProgramState&, Platform&) { return 0; }
}  // namespace tralindo
