"""Sound devices that go away and come back while the trainer runs: after
the microphone has been unloaded and loaded again, after it has been
replaced by another one, and after the sound server has been killed and
started again, the trainer hears (and plays) again within seconds, and a
correctly sung exercise succeeds."""

import time

import harness as h


def sing_and_succeed(hx, trainer, exercise, since, within):
    """Sings the exercise's target; it must succeed, at most `within`
    seconds after the time `since`."""
    h.sing_target(hx, exercise)
    result = h.wait_for_result(trainer, exercise, 40)
    hx.feeder.silence()
    took = result.line.time - since
    h.log("%r: %r, %.1f s after the devices came back" % (exercise, result, took))
    h.check(result.delta == 1, "%r: singing the target gave %r, not a success" % (exercise, result))
    h.check(took < within, "%r: the success came %.1f s after the devices came back, not "
            "within %d s" % (exercise, took, within))
    return result


@h.case("devices_microphone_reloaded", timeout=150, processors=3)
def microphone_reloaded(hx):
    """The pipe source is unloaded while an exercise listens and loaded
    again two seconds later: the same exercise, sung from then on, succeeds
    within seconds, and so does the next one."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    first = trainer.wait_for_exercise(30)
    result = sing_and_succeed(hx, trainer, first, first.lines[-1].time, 15)

    second = trainer.wait_for_exercise(20, result.line.index)
    time.sleep(1.0)
    h.unload_microphone(hx)
    time.sleep(2.0)
    h.check(trainer.running(), "the trainer ended when the microphone went away")
    h.reload_microphone(hx)
    back = time.monotonic()
    result = sing_and_succeed(hx, trainer, second, back, 10)

    third = trainer.wait_for_exercise(20, result.line.index)
    sing_and_succeed(hx, trainer, third, third.lines[-1].time, 15)


def check_monitor_is_default(hx, sink=h.PulseServer.SINK):
    """The sound server's default input is the monitor of the output `sink`;
    gives that monitor's name."""
    monitor = sink + ".monitor"
    h.check(h.default_source(hx) == monitor, "the default source is %r, not %s's monitor"
            % (h.default_source(hx), sink))
    return monitor


def check_recorded_from(watch, expected):
    """The trainer recorded from the sources `expected`, in this order, and
    from nothing else."""
    sources = watch.sources()
    h.log("the trainer recorded from", sources)
    check_no_monitor(watch)
    h.check(sources == expected, "the trainer recorded from %r, not %r" % (sources, expected))


def check_no_monitor(watch):
    sources = watch.sources()
    h.check(not [s for s in sources if s.endswith(".monitor")], "the trainer recorded from a "
            "monitor (%r)" % sources)


def replace_microphone(hx, trainer, watch, away, bring):
    """Sings the first exercise, which must succeed; unloads the microphone
    a second into the next one, which leaves the speaker's monitor as the
    default for `away` seconds, while the trainer goes on and records
    nothing from it; then `bring(hx)` brings a microphone, and that
    exercise, sung into it, succeeds within 10 s. Gives that result."""
    first = trainer.wait_for_exercise(30)
    result = sing_and_succeed(hx, trainer, first, first.lines[-1].time, 15)

    second = trainer.wait_for_exercise(20, result.line.index)
    time.sleep(1.0)
    h.unload_microphone(hx)
    check_monitor_is_default(hx)
    time.sleep(away)
    h.check(trainer.running(), "the trainer ended when the microphone went away")
    check_no_monitor(watch)
    bring(hx)
    return sing_and_succeed(hx, trainer, second, time.monotonic(), 10)


@h.case("devices_microphone_replaced", timeout=150, processors=3)
def microphone_replaced(hx):
    """The pipe source is unloaded while an exercise listens, which leaves
    the speaker's monitor as the sound server's default for three seconds;
    then another pipe source, of another description, is loaded and made the
    default. The same exercise, sung into the new one from then on, succeeds
    within seconds, and so does the next one; the trainer never records
    from the monitor."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    watch = h.CaptureWatch(hx, trainer.pid)
    try:
        result = replace_microphone(hx, trainer, watch, 3.0, h.load_other_microphone)

        third = trainer.wait_for_exercise(20, result.line.index)
        sing_and_succeed(hx, trainer, third, third.lines[-1].time, 15)
    finally:
        watch.stop()
    sources = watch.sources()
    h.log("the trainer recorded from", sources)
    h.check(sources[:1] == [h.PulseServer.SOURCE], "the trainer first recorded from %r, not "
            "from the first microphone" % sources)
    h.check(h.OTHER_SOURCE in sources, "the trainer never recorded from the other "
            "microphone (%r)" % sources)
    check_no_monitor(watch)


@h.case("devices_no_microphone_at_start", timeout=150, processors=3)
def no_microphone_at_start(hx):
    """Started on a computer with no microphone, where the sound server's
    default input is the speaker's monitor: the trainer starts and its first
    exercise runs, but it records nothing from the monitor (which would let
    it hear its own piano and judge a prime it plays itself a success).
    Then a headset is plugged in, whose microphone is described after its
    output ("USB Headset Microphone" beside "USB Headset"), and made the
    default: the same exercise, sung into it, succeeds within seconds, and
    so does the next one."""
    hx.start_all(recorder=False, microphone=False)
    check_monitor_is_default(hx)
    trainer = hx.start_trainer()
    watch = h.CaptureWatch(hx, trainer.pid)
    try:
        first = trainer.wait_for_exercise(30)
        # The first tone sounds and the exercise listens for six seconds.
        time.sleep(6.0)
        h.check(trainer.running(), "the trainer ended with no microphone")
        check_no_monitor(watch)
        h.plug_in_headset(hx)
        plugged = time.monotonic()
        result = sing_and_succeed(hx, trainer, first, plugged, 10)

        second = trainer.wait_for_exercise(20, result.line.index)
        sing_and_succeed(hx, trainer, second, second.lines[-1].time, 15)
    finally:
        watch.stop()
    check_recorded_from(watch, [h.HEADSET_SOURCE])


@h.case("devices_combined_output_and_no_microphone", timeout=150, processors=3)
def combined_output_and_no_microphone(hx):
    """The default output is a combined output over the speaker (the
    desktop's "simultaneous output") and there is no microphone: the sound
    server's default input is then the combined output's monitor, which
    PulseAudio describes as "Monitor Source of ..." rather than "Monitor of
    ...". The trainer records nothing from it, so with nobody singing the
    first exercise, whose tone the monitor would carry back, is no success.
    Then a headset is plugged in and made the default: the next exercise,
    sung into it, succeeds within seconds."""
    hx.start_all(recorder=False, microphone=False, combined_output=True)
    monitor = check_monitor_is_default(hx, h.PulseServer.COMBINED_SINK)
    description = h.source_description(hx, monitor)
    h.log("the default source is described as %r" % description)
    h.check(description is not None and description.startswith("Monitor Source of "),
            "the combined output's monitor is described as %r" % description)
    trainer = hx.start_trainer()
    watch = h.CaptureWatch(hx, trainer.pid)
    try:
        first = trainer.wait_for_exercise(30)
        result = h.wait_for_result(trainer, first, 40)
        h.log("%r, unsung: %r" % (first, result))
        h.check(result.delta != 1, "%r: nobody sang, yet it was a success" % first)
        check_no_monitor(watch)
        h.plug_in_headset(hx)
        second = trainer.wait_for_exercise(20, result.line.index)
        sing_and_succeed(hx, trainer, second, second.lines[-1].time, 15)
    finally:
        watch.stop()
    check_recorded_from(watch, [h.HEADSET_SOURCE])


@h.case("devices_unnamed_microphone_lost", timeout=150, processors=3)
def unnamed_microphone_lost(hx):
    """A microphone described by no words, which OpenAL Soft names by none
    and leaves out of its list, is heard from the start. Unloaded while an
    exercise listens, it leaves the speaker's monitor as the default for
    four seconds, which the trainer never records from; loaded again, it is
    heard again: the exercise sung into it succeeds within seconds."""
    hx.start_all(recorder=False, microphone_description="")
    trainer = hx.start_trainer()
    watch = h.CaptureWatch(hx, trainer.pid)
    try:
        replace_microphone(hx, trainer, watch, 4.0,
                           lambda hx: h.reload_microphone(hx, description=""))
    finally:
        watch.stop()
    check_recorded_from(watch, [h.PulseServer.SOURCE])


@h.case("devices_microphone_named_after_output", timeout=90, processors=3)
def microphone_named_after_output(hx):
    """A headset's microphone described after the headset's output, the
    trainer's speaker ("USB Headset Microphone" beside "USB Headset"), is
    the default input at start-up: it is heard, and the exercise sung into
    it succeeds."""
    hx.start_all(recorder=False, sink_description="USB Headset",
                 microphone_description="USB Headset Microphone")
    trainer = hx.start_trainer()
    watch = h.CaptureWatch(hx, trainer.pid)
    try:
        first = trainer.wait_for_exercise(30)
        sing_and_succeed(hx, trainer, first, first.lines[-1].time, 15)
    finally:
        watch.stop()
    check_recorded_from(watch, [h.PulseServer.SOURCE])


@h.case("devices_server_restarted", timeout=150, processors=3)
def server_restarted(hx):
    """The sound server is killed while an exercise listens and started
    again a second later: the exercise, sung from then on, succeeds within
    seconds; the next exercise's first tone sounds at the speaker again and
    that exercise succeeds too."""
    hx.start_all()
    trainer = hx.start_trainer()
    first = trainer.wait_for_exercise(30)
    h.check_first_tone(hx, first)
    result = sing_and_succeed(hx, trainer, first, first.lines[-1].time, 15)

    second = trainer.wait_for_exercise(20, result.line.index)
    time.sleep(1.5)
    h.kill_sound_server(hx)
    time.sleep(1.0)
    h.check(trainer.running(), "the trainer ended when the sound server went away")
    h.start_sound_server_again(hx)
    back = time.monotonic()
    result = sing_and_succeed(hx, trainer, second, back, 10)

    third = trainer.wait_for_exercise(20, result.line.index)
    h.check_first_tone(hx, third)
    sing_and_succeed(hx, trainer, third, third.lines[-1].time, 15)


@h.case("devices_output_rests", timeout=90)
def output_rests(hx):
    """While nothing sounds, the trainer's one output stream rests (it is
    corked at the sound server): after the exercise's first tone, and again
    after a tone asked for with the A key, which sounds at once."""
    hx.start_all()
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    exercise = trainer.wait_for_exercise(30)
    h.check_first_tone(hx, exercise)
    # The 1.5 s tone ends; one stream, and it rests.
    h.wait_for_streams(hx, trainer.pid, [True], 8, "after the first tone")
    for k in range(2):
        pressed = time.monotonic()
        hx.key(win, "a")
        heard = hx.recorder.first_note(pressed, pressed + 1.5)
        h.check(heard is not None and heard[1] is not None, "the A key sounded nothing")
        expected = h.SAMPLE0_MIDI + exercise.played + 12
        midi = h.frequency_to_midi(heard[1])
        h.log("A key %d: %s %.0f ms after the key" % (k, h.midi_name(midi), 1000 * (heard[0] - pressed)))
        h.check(abs(midi - expected) < 0.5, "the A key played %s, not %s"
                % (h.midi_name(midi), h.midi_name(expected)))
        h.check(heard[0] - pressed < 0.8, "the tone came %.2f s after the key" % (heard[0] - pressed))
        h.wait_for_streams(hx, trainer.pid, [True], 8, "after the A key's tone")


if __name__ == "__main__":
    h.main()
