"""A virtual singer: the case reads each exercise the trainer announces,
works out the tone to sing and sings it (or not) into the microphone."""

import math
import time

import harness as h


@h.case("singer_lesson_grows", timeout=200, processors=3)
def lesson_grows(hx):
    """Singing each exercise's target makes it succeed within seconds (its
    cell of the lesson matrix rises by one), and enough successes grow the
    lesson by one scale step: the matrix is reset with one row more."""
    hx.start_all()
    trainer = hx.start_trainer()
    pos = 0
    grown = None
    for count in range(1, 16):
        exercise = trainer.wait_for_exercise(40, pos)
        h.check(exercise.tone_count == 2 and exercise.max_interval == 0,
                "%r: unexpected lesson (MaxTon %d, max-inter %d)"
                % (exercise, exercise.tone_count, exercise.max_interval))
        h.check(exercise.interval == 0, "%r: the start lesson holds primes only" % exercise)
        h.sing_target(hx, exercise)
        result = h.wait_for_result(trainer, exercise, 30)
        hx.feeder.silence()
        h.log("exercise %d: %r" % (count, result))
        h.check(result.delta == 1, "%r: singing the target gave %r, not a success"
                % (exercise, result))
        h.check(result.seconds < 12, "%r: the success took %.1f s, not well below the 25 s "
                "deadline" % (exercise, result.seconds))
        h.check_first_tone(hx, exercise)
        # A growth resets the lesson right after the result.
        following = trainer.wait_for_line(r"^(-{37}| lektions reset)$", 15, result.line.index)
        if following.text == " lektions reset":
            grown = following
            break
        pos = following.index
    h.check(grown is not None, "the lesson did not grow after 15 successes")
    reset = [m for i, m in h.matrices(trainer, result.line.index + 1) if i < grown.index]
    h.check(reset, "no matrix was printed by the reset")
    rows = reset[-1]
    h.log("matrix after the growth:", rows[:5])
    for r in range(4):
        h.check(rows[r] == [-1] + [9] * 9, "row %d after the growth is %r" % (r, rows[r]))
    for r in range(4, 10):
        h.check(rows[r] == [9] * 10, "row %d after the growth is %r" % (r, rows[r]))
    trainer.wait_for_line(r"^Summe: 12$", 5, grown.index)
    trainer.wait_for_line(r"^Noch zu machen: 12$", 5, grown.index)
    after = trainer.wait_for_exercise(20, grown.index)
    h.check(after.tone_count == 3, "the exercise after the growth reads MaxTon %d" % after.tone_count)


@h.case("singer_semitone_off", timeout=120, processors=3)
def semitone_off(hx):
    """Singing a semitone above the target all through the exercise makes it
    fail by its deadline: the cell falls and the scale figure is queued."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    exercise = trainer.wait_for_exercise(30)
    h.sing_target(hx, exercise, semitones=1)
    result = h.wait_for_result(trainer, exercise, 40)
    hx.feeder.silence()
    h.log(repr(result))
    h.check(result.delta == -1, "%r: singing a semitone off gave %r" % (exercise, result))
    h.check(result.seconds > 24.5, "the exercise ended after %.1f s, before its deadline"
            % result.seconds)
    trainer.wait_for_line(r"^0 0$", 5, result.line.index)


@h.case("singer_noise_and_clipping", timeout=120, processors=3)
def noise_and_clipping(hx):
    """A loud noise burst, a tone clipped at the rails and a microphone stuck
    at either rail neither end the program nor count as a success."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    exercise = trainer.wait_for_exercise(30)
    off = exercise.target_frequency(cents=600.0)  # a tritone from the target
    for sig, seconds in ((h.Silence(), 1.0), (h.NoiseBurst(), 1.0), (h.Silence(), 1.0),
                         (h.Clipped(off), 2.5), (h.Constant(32767), 1.5),
                         (h.Constant(-32768), 1.5), (h.NoiseBurst(level=1.0, seed=3), 0.5)):
        hx.feeder.sing(sig)
        time.sleep(seconds)
        h.check(trainer.running(), "the trainer ended during %s" % sig.describe())
    hx.feeder.silence()
    result = h.wait_for_result(trainer, exercise, 40)
    h.log(repr(result))
    h.check(result.delta == -1, "%r: noise and clipping gave %r, not a failure" % (exercise, result))
    h.check(result.seconds > 24.5, "the exercise ended after %.1f s, before its deadline"
            % result.seconds)
    # The program goes on with the next exercise.
    nxt = trainer.wait_for_exercise(15, result.line.index)
    h.check(trainer.running(), "the trainer ended")
    h.log("next exercise %r" % nxt)


def breathy_voice(hz, seed, breath_db=-20.0):
    """A voice whose breath noise (white) lies breath_db below the power of
    its tone."""
    voice = h.Voice(hz, seed=seed)
    tone_rms = math.sqrt(sum(v * v for v in voice.table) / len(voice.table))
    # The breath is uniform over +-noise/2 of full scale: its rms is
    # noise * 32767 / sqrt(12).
    voice.noise = tone_rms * 10.0 ** (breath_db / 20.0) * math.sqrt(12.0) / 32767.0
    return voice


def noise_level(dbfs):
    """The level of a NoiseBurst (uniform over +-level of full scale) whose
    rms lies dbfs below full scale."""
    return 10.0 ** (dbfs / 20.0) * math.sqrt(3.0)


@h.case("singer_noise_never_succeeds", timeout=170, processors=3)
def noise_never_succeeds(hx):
    """White noise at the microphone, at full strength and at -30 dBFS, is
    never taken for singing: each exercise fails by its deadline."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    pos = 0
    for level, seed in ((1.0, 11), (noise_level(-30.0), 12), (noise_level(-30.0), 13)):
        exercise = trainer.wait_for_exercise(40, pos)
        hx.feeder.sing(h.NoiseBurst(level=level, seed=seed))
        result = h.wait_for_result(trainer, exercise, 40)
        h.log("noise at level %.3f: %r" % (level, result))
        h.check(result.delta <= 0, "%r: noise at level %.3f gave %r, a success"
                % (exercise, level, result))
        h.check(result.seconds > 24.5, "%r: the noise ended the exercise after %.1f s, before "
                "its deadline" % (exercise, result.seconds))
        h.check(trainer.running(), "the trainer ended")
        pos = result.line.index
    hx.feeder.silence()


@h.case("singer_breathy_voice_succeeds", timeout=150, processors=3)
def breathy_voice_succeeds(hx):
    """A voice with harmonics and breath noise 20 dB below its tone still
    makes each exercise succeed within seconds."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    pos = 0
    for count in range(3):
        exercise = trainer.wait_for_exercise(40, pos)
        hx.feeder.sing(breathy_voice(exercise.target_frequency(), seed=exercise.start.index))
        result = h.wait_for_result(trainer, exercise, 30)
        hx.feeder.silence()
        h.log("exercise %d: %r" % (count + 1, result))
        h.check(result.delta == 1, "%r: the breathy voice gave %r, not a success"
                % (exercise, result))
        h.check(result.seconds < 12, "%r: the success took %.1f s" % (exercise, result.seconds))
        pos = result.line.index


if __name__ == "__main__":
    h.main()
