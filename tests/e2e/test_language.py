"""The language flag of the running trainer: each click switches the
buttons, the voice names and the title word to the next language, and the
manual handed to the desktop follows the language."""

import time

import harness as h

FLAG = (620, 30)

# Regions of the window (x, y, width, height) whose texts are translated.
REGIONS = {
    "title word": (10, 70, 328, 52),
    "voice names": (40, 583, 440, 14),
    "help button": (500, 500, 126, 69),
    "first-tone button": (500, 100, 126, 69),
}

# Language, manual, in the order of the clicks.
LANGUAGES = [("English", "English"), ("Swedish", "English"), ("Czech", "Czech"),
             ("Deutsch", "Deutsch")]


@h.case("language_flag_cycle", timeout=120)
def flag_cycle(hx):
    hx.fake_desktop()
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(0.6)
    german = hx.screenshot(win, "Deutsch")

    def press_f1():
        hx.key(win, "F1")

    h.check_manual_handover(hx, press_f1, "Deutsch", "Deutsch")
    previous = german
    for language, manual in LANGUAGES:
        start = trainer.line_count()
        hx.click(win, *FLAG)
        trainer.wait_for_line(r"^%s$" % language, 10, start)
        time.sleep(0.6)  # the next redraw shows the new texts
        shot = hx.screenshot(win, language)
        for name, (x, y, w, hh) in REGIONS.items():
            h.check(shot.region(x, y, w, hh) != previous.region(x, y, w, hh),
                    "the %s did not change when switching to %s (%s)" % (name, language, shot.path))
        h.check_manual_handover(hx, press_f1, manual, language)
        previous = shot
    # Back in German: the title word, the voice names and the help button
    # look as at the start.
    for name in ("title word", "voice names", "help button"):
        x, y, w, hh = REGIONS[name]
        h.check(previous.region(x, y, w, hh) == german.region(x, y, w, hh),
                "the %s differs after the round of languages (%s)" % (name, previous.path))
    h.check(trainer.running(), "the trainer ended")


if __name__ == "__main__":
    h.main()
