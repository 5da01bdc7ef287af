"""Mouse and keys of the running trainer: the replay buttons, an interval
button, the voice-range slider, the manual, the audio driver screen; and the
installer path when the OpenAL library is missing."""

import os
import stat
import time

import harness as h

# Centres of the buttons (top-left corner + half of 126 by 69).
FIRST_TONE_BUTTON = (563, 134)
REPLAY_BUTTON = (563, 234)
HELP_BUTTON = (563, 534)
PRIME_BUTTON = (413, 534)
# The slider's knob: 16 pixels wide, 22 pixels right of RangeSliderX (192 at
# start, key note c in the middle octave); 16 pixels a semitone.
KNOB = (222, 600)


def interrupted_result(trainer, exercise, start):
    """The lesson matrix printed by the result of an exercise that a reset
    interrupted (the last matrix before the failure's scale figure) and the
    figure's first slot line."""
    figure = trainer.wait_for_line(r"^0 0$", 8, start)
    found = [m for i, m in h.matrices(trainer, start) if i < figure.index]
    h.check(len(found) >= 2, "the reset and the result did not both print the matrix")
    return found[-1], figure


@h.case("input_replay_buttons", timeout=120, processors=3)
def replay_buttons(hx):
    """"Anspielen" plays the exercise's first tone; "Vorspielen" replays the
    exercise: the first tone and then the other tone 21 times, 150 ms apart
    (for the start lesson's primes, 22 times the same tone)."""
    hx.start_all()
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    exercise = trainer.wait_for_exercise(30)
    h.check(exercise.interval == 0, "the start lesson holds primes only: %r" % exercise)
    time.sleep(2.0)  # the exercise's own first tone fades
    start = trainer.line_count()
    clicked = time.monotonic()
    hx.click(win, *FIRST_TONE_BUTTON)
    trainer.wait_for_line(r"^2$", 5, start)
    heard = hx.recorder.first_note(clicked, clicked + 1.5)
    h.check(heard is not None and heard[1] is not None, "the first-tone button sounded nothing")
    expected = h.SAMPLE0_MIDI + exercise.played + 12
    midi = h.frequency_to_midi(heard[1])
    h.log("first-tone button: %s %.2f s after the click" % (h.midi_name(midi), heard[0] - clicked))
    h.check(abs(midi - expected) < 0.5, "the first-tone button played %s, not %s"
            % (h.midi_name(midi), h.midi_name(expected)))
    h.check(heard[0] - clicked < 0.8, "the first tone came %.2f s after the click" % (heard[0] - clicked))
    time.sleep(1.5)
    start = trainer.line_count()
    clicked = time.monotonic()
    hx.click(win, *REPLAY_BUTTON)
    trainer.wait_for_line(r"^4$", 5, start)
    hx.recorder.wait_until(clicked + 4.2)
    samples = hx.recorder.samples_between(clicked, clicked + 4.2)
    hx.save_audio("replay", samples)
    # The tones fade from full volume to a tenth: a lower threshold than for
    # the scale figure, and room for the 150 ms plus a frame between them.
    onsets = h.note_onsets(samples, relative=0.07, refractory=0.1)
    times = [p / h.RATE for p in onsets]
    h.log("replay onsets:", ["%.2f" % t for t in times])
    h.check(len(onsets) >= 19, "the replay sounded %d tones, not 22" % len(onsets))
    h.check(len(onsets) <= 23, "the replay sounded %d tones, not 22" % len(onsets))
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    median = gaps[len(gaps) // 2]
    h.check(0.13 < median < 0.19, "the replay's tones came %.3f s apart, not 150 ms" % median)
    pitches = [h.estimate_pitch(samples[pos + 900:pos + 900 + int(0.11 * h.RATE)])
               for pos in onsets[:6]]
    h.log("replay pitches:", ["%.1f" % hz if hz else "-" for hz in pitches])
    faults = h.judge_repeated_tone(pitches, expected)
    h.check(not faults, "the replay: " + "; ".join(faults))
    h.check(trainer.running(), "the trainer ended")


@h.case("input_interval_button", timeout=120)
def interval_button(hx):
    """A click on the prime button ends the listening at once and resets the
    lesson; the interrupted exercise fails on the refilled lesson."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    exercise = trainer.wait_for_exercise(30)
    time.sleep(2.0)
    start = trainer.line_count()
    clicked = time.monotonic()
    hx.click(win, *PRIME_BUTTON)
    trainer.wait_for_line(r"^10$", 5, start)
    reset = trainer.wait_for_line(r"^ lektions reset$", 5, start)
    h.log("lesson reset %.2f s after the click" % (reset.time - clicked))
    matrix, figure = interrupted_result(trainer, exercise, start)
    h.check(figure.time - clicked < 3, "the exercise went on listening after the click")
    h.check(matrix[exercise.lower_step()][0] == -2,
            "the interrupted exercise did not fail on the refilled lesson: %r" % matrix[:3])
    nxt = trainer.wait_for_exercise(15, figure.index)
    h.check((nxt.tone_count, nxt.max_interval) == (2, 0),
            "after the prime button the lesson reads MaxTon %d, max-inter %d"
            % (nxt.tone_count, nxt.max_interval))


@h.case("input_slider", timeout=120)
def slider(hx):
    """Dragging the knob five semitones up and letting go resets the lesson
    and makes f the key note: the scale figure of the interrupted exercise
    and the next exercise are in f."""
    hx.start_all()
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    exercise = trainer.wait_for_exercise(30)
    time.sleep(1.5)
    start = trainer.line_count()
    hx.drag(win, KNOB[0], KNOB[1], KNOB[0] + 5 * 16, KNOB[1])
    released = time.monotonic()
    reset = trainer.wait_for_line(r"^ lektions reset$", 5, start)
    h.log("lesson reset %.2f s after the release" % (reset.time - released))
    matrix, figure = interrupted_result(trainer, exercise, start)
    h.check(matrix[exercise.lower_step()][0] == -2,
            "the interrupted exercise did not fail on the refilled lesson: %r" % matrix[:3])
    h.check_scale_figure(hx, figure.time, key_note=5)
    nxt = trainer.wait_for_exercise(15, figure.index)
    h.log("next exercise %r" % nxt)
    h.check(nxt.key_note == 5, "after the slider the key note is %d, not 5 (f)" % nxt.key_note)
    h.check_first_tone(hx, nxt)
    time.sleep(0.5)
    shot = hx.screenshot(win, "slider")
    # The knob, drawn untinted at RangeSliderX + 22 = 294, no longer at 214.
    h.check(shot.region(214, 586, 16, 34) != shot.region(294, 586, 16, 34),
            "the knob looks the same at its old and new place (%s)" % shot.path)


@h.case("input_manual", timeout=90)
def manual(hx):
    """F1 and the help button hand the German manual to the desktop."""
    hx.fake_desktop()
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(0.5)

    def press_f1():
        hx.key(win, "F1")

    def click_help_button():
        start = trainer.line_count()
        hx.click(win, *HELP_BUTTON)
        trainer.wait_for_line(r"^1$", 5, start)

    for how, hand_over in (("F1", press_f1), ("help button", click_help_button)):
        h.check_manual_handover(hx, hand_over, "Deutsch", how)
    h.check(trainer.running(), "the trainer ended")


@h.case("input_driver_screen", timeout=90)
def driver_screen(hx):
    """A digit key opens the audio driver screen: a pale yellow panel over
    the exercise screen that closes by itself after 3 s."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(0.5)
    h.check(hx.screenshot(win, "before").pixel(100, 100) != h.DRIVER_PANEL,
            "the panel colour shows before the key")
    start = trainer.line_count()
    pressed = time.monotonic()
    hx.key(win, "1")
    trainer.wait_for_line(r"^Null$", 5, start)
    # The panel shows once the switch to the driver is made.
    while True:
        shot = hx.screenshot(win, "driver-screen")
        if shot.pixel(100, 100) == h.DRIVER_PANEL or time.monotonic() - pressed > 2.5:
            break
        time.sleep(0.1)
    h.check(shot.pixel(100, 100) == h.DRIVER_PANEL, "the driver screen's panel is not at (100, 100): "
            "%r (%s)" % (shot.pixel(100, 100), shot.path))
    h.check(shot.pixel(91, 300) == (1, 1, 1), "the panel's frame is not at x 91")
    names = [l.text for l in trainer.lines[start:]]
    h.log("drivers listed:", names[:names.index("Null") + 1])
    h.check(any(n.startswith("OpenAL ") for n in names), "no OpenAL driver was listed")
    key = trainer.wait_for_line(r"^Taste \d+$", 6, start)
    h.log("%s after %.1f s" % (key.text, key.time - pressed))
    h.check(key.text == "Taste 1", "the screen ended with %r, not by its time-out" % key.text)
    h.check(2.5 < key.time - pressed < 4.5, "the screen closed %.1f s after the key, not after 3 s"
            % (key.time - pressed))
    time.sleep(0.6)
    h.check(hx.screenshot(win, "after").pixel(100, 100) != h.DRIVER_PANEL,
            "the panel stayed after the screen closed")
    h.check(trainer.running(), "the trainer ended")


def _escape_ends_after_the_exercise(hx, trainer, pressed):
    """The program ends with status 0 once the exercise that was running at
    `pressed`, its feedback and its pause are over, before another exercise
    is announced."""
    status = trainer.wait_exit(45)
    took = time.monotonic() - pressed
    h.check(status is not None, "the program did not end within 45 s of Escape")
    h.log("ended %.1f s after Escape with status %s" % (took, status))
    h.check(status == 0, "exit status %s after Escape, not 0" % status)
    h.check(len(trainer.find_lines(r"^-{37}$")) == 1, "another exercise was announced after Escape")


def _open_driver_screen(hx, trainer, win):
    """Types the digit 1 in the exercise screen; returns the line "Null" of
    the driver screen's list."""
    start = trainer.line_count()
    hx.key(win, "1")
    return trainer.wait_for_line(r"^Null$", 5, start)


@h.case("input_escape_before_driver_screen", timeout=120)
def escape_before_driver_screen(hx):
    """Escape pressed during an exercise, then a digit that opens the audio
    driver screen: the screen drops the waiting characters but not the
    Escape press, and the program ends after the exercise."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(1.0)
    hx.key(win, "Escape")
    pressed = time.monotonic()
    time.sleep(0.3)
    listed = _open_driver_screen(hx, trainer, win)
    taste = trainer.wait_for_line(r"^Taste \d+$", 6, listed.index)
    h.check(taste.text == "Taste 1", "the screen ended with %r, not by its time-out" % taste.text)
    h.check(trainer.running(), "the trainer ended before the exercise was over")
    _escape_ends_after_the_exercise(hx, trainer, pressed)


@h.case("input_escape_in_driver_screen", timeout=120)
def escape_in_driver_screen(hx):
    """Escape typed inside the audio driver screen closes the screen and, as
    anywhere in an exercise, ends the program after that exercise."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(1.0)
    listed = _open_driver_screen(hx, trainer, win)
    h.wait_until_driver_screen_waits(hx, win)
    hx.key(win, "Escape")
    pressed = time.monotonic()
    taste = trainer.wait_for_line(r"^Taste \d+$", 4, listed.index)
    h.log("%s %.2f s after Escape" % (taste.text, taste.time - pressed))
    h.check(taste.text == "Taste 27", "the screen ended with %r, not Escape's 27" % taste.text)
    h.check(taste.time - pressed < 2.0, "Escape did not close the screen")
    time.sleep(0.8)
    shot = hx.screenshot(win, "after")
    h.check(shot.pixel(100, 100) != h.DRIVER_PANEL, "the panel still shows after the screen closed")
    h.check(trainer.running(), "the trainer ended before the exercise was over")
    _escape_ends_after_the_exercise(hx, trainer, pressed)


def _wait_for_box(hx, trainer, timeout=20):
    """A top-level window captioned with the title: a notice (the program
    shows each in a window of its own, which may reuse the id of the one
    before)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        boxes = hx.top_level_windows_named("Quillon")
        if boxes:
            return boxes[0]
        h.check(trainer.running(), "the trainer ended (status %s) before showing a notice"
                % trainer.process.popen.returncode)
        time.sleep(0.1)
    raise h.CaseFailure("no notice appeared within %d s" % timeout)


def _confirm_box(hx, wid, confirmed, what):
    """Presses Return in the notice until `confirmed()` holds (there is no
    window manager: the key goes to the window directly)."""
    for attempt in range(5):
        if attempt % 2 == 0:
            hx.xdotool("key", "--window", wid, "Return", check_status=False)
        else:
            hx.xdotool("windowfocus", wid, check_status=False)
            hx.xdotool("key", "Return", check_status=False)
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            if confirmed():
                return
            time.sleep(0.05)
    raise h.CaseFailure("the %s could not be confirmed" % what)


@h.case("input_installer", timeout=90)
def installer(hx):
    """Without the OpenAL library: the German manual goes to the desktop,
    two German notices frame the archive's installer, which runs, no window
    opens, and the program ends with status 0. The library, bound over with
    an empty file, is still listed by ldconfig, so the installer installs it
    again; it runs as root inside `unshare` and calls the package manager
    itself, for which a recorder that refuses stands in."""
    record = hx.fake_desktop()
    apt_get = os.path.join(hx.workdir, "fake-bin", "apt-get")
    with open(apt_get, "w") as f:
        f.write("#!/bin/sh\n"
                "printf '%%s\\n' \"$@\" > \"%s/apt-get-$(date +%%s%%N).args\"\n"
                "exit 100\n" % record)
    os.chmod(apt_get, 0o755)
    hx.start_all(recorder=False)
    script = 'mount --bind /dev/null %s && exec "$0"' % h.OPENAL_LIBRARY
    wrapper = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
    seen = hx.watch_windows()
    trainer = hx.start_trainer(wrapper=wrapper + ["sh", "-c", script])
    first, title = _wait_for_box(hx, trainer)
    h.log("first notice %#x %r" % (first, title))
    first_title = title
    h.check(title.startswith("Quillon Music Education Software") and len(title) == 97,
            "the notice is not captioned with the title: %r" % title)
    width, height = hx.window_geometry(first)
    h.check((width, height) != (660, 760), "the notice has the main window's size")
    # The watcher polls, and a notice confirmed at once can open and close
    # between two of its looks: the notices found here count as seen.
    seen.add((first, title, width, height))
    arg, copy = hx.wait_for_document(0)
    h.check(os.path.basename(arg) == "Anleitung.PDF" and h.same_file(copy, h.asset_path("Deutsch.pdf")),
            "the German manual was not handed to the desktop before the first notice")
    trainer.wait_for_line(r"^ergebniss: Zuerst OpenAl Treiber installieren oder Handbuch lesen$", 5)
    hx.screenshot(first, "first-notice")
    h.check(not trainer.find_lines(r"^Tralindo: "), "the installer ran before the notice was confirmed")
    _confirm_box(hx, first, lambda: trainer.find_lines(r"^Tralindo: ") or not trainer.running(),
                 "first notice")
    ran = trainer.wait_for_line(r"^Tralindo: ", 20)
    h.log("the installer said %r" % ran.text)
    second, title = _wait_for_box(hx, trainer)
    h.check(title == first_title, "the second notice is captioned %r" % title)
    calls = [open(os.path.join(record, n)).read().split() for n in sorted(os.listdir(record))
             if n.startswith("apt-get-")]
    h.check(calls == [["install", "-y", "--reinstall", "libopenal1"]],
            "the installer did not install the broken library again: %r" % calls)
    seen.add((second, title) + hx.window_geometry(second))
    trainer.wait_for_line(r"^ergebniss: Jetzt bitte Tralindo erneut starten!$", 5)
    hx.screenshot(second, "second-notice")
    h.check(trainer.running(), "the program ended before the second notice was confirmed")
    _confirm_box(hx, second, lambda: not trainer.running(), "second notice")
    status = trainer.wait_exit(10)
    h.check(status == 0, "the installer path ended with status %s, not 0" % status)
    time.sleep(0.3)
    h.log("windows seen:", sorted(seen))
    h.check(all(w[2:] != (660, 760) for w in seen), "the main window opened: %r" % sorted(seen))
    h.check(seen and all(w[1] == first_title for w in seen),
            "a window besides the notices opened: %r" % sorted(seen))
    h.check(not trainer.find_lines(r"^-{37}$"), "an exercise was announced")
    # The copies the program made stay in its private folder.
    temp = os.path.join(hx.workdir, "trainer-temp")
    folders = [os.path.join(temp, d) for d in os.listdir(temp)]
    installers = [os.path.join(d, "oalinst.exe") for d in folders
                  if os.path.exists(os.path.join(d, "oalinst.exe"))]
    h.check(len(installers) == 1, "the installer copy is not in one private folder: %r" % folders)
    mode = os.stat(installers[0]).st_mode
    h.check(mode & stat.S_IXUSR and not mode & (stat.S_IRWXG | stat.S_IRWXO),
            "the installer copy has mode %o" % (mode & 0o777))
    h.check(h.same_file(installers[0], h.asset_path("oalinst.exe")),
            "the installer copy differs from the archive's oalinst.exe")


if __name__ == "__main__":
    h.main()
